// The file of the waiting local orders as the trader's own unprivileged user meets it: a
// file that cannot be read at the start (read once it can, the orders placed meanwhile
// told at once and then written with it), a file kept as a link (still one after its
// orders were told), the orders the trader deleted at the exit (none told as lost at the
// next log-in), and a folder that two terminals wait for (the one logged in keeps it; of two
// logged in, the one logged in first).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Desk.h"
#include "ShippedFiles.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "views/ViewOrderParked.h"

namespace LocalOrderFileJourney {
namespace {

using namespace Journey;
namespace fs = std::filesystem;
using Platform::HWND;

constexpr char kOldOrder[] = "条件单(本地) rb2705 卖 平仓 1手 3600 当最新价≥3650时发出";

std::string ReadText(const std::string& path) {
    std::string text;
    Platform::ReadWholeFile(path, text);
    return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Count(const std::vector<std::string>& boxes, const std::string& part) {
    int n = 0;
    for (const std::string& box : boxes) n += Contains(box, part);
    return n;
}

Desk::Options InstalledCopy() {
    Desk::Options options;
    options.installed = true;
    return options;
}

// The trader's own installed copy, its user folder holding a server list that names the
// desk's broker; false (the journey is marked skipped) where the trader's user cannot
// install from this build.
bool InstallForTheTrader(Desk& desk) {
    if (!desk.CanInstall()) return false;
    const Desk::CommandOutput install = desk.Install();
    EXPECT_EQ(install.status, 0) << install.text;
    const std::string own = desk.UserFile("brokers.xml");
    EXPECT_EQ(desk.RunAsTrader("mkdir -p \"$(dirname '" + own + "')\"").status, 0);
    VxTest::WriteShippedBrokerList(own, "tcp://127.0.0.1:" + std::to_string(desk.TradePort()),
                                   "tcp://127.0.0.1:" + std::to_string(desk.MdPort()));
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    }
    return install.status == 0;
}

// A parked order kept by the terminal until the trader sends it: 预埋(本地) from the panel.
void ParkLocally(Trader& trader, const std::string& instrument, const std::string& price) {
    auto& parked = trader.App().m_pViewOrderParked->List();
    const int before = parked.GetItemCount();
    HWND panel = trader.FillOrderPanel(instrument, "买入", "开仓", 2, price);
    trader.WhenDialog([&](HWND dialog) {
        trader.ClickButton(dialog, "预埋(本地)，手动发出");
        trader.ClickButton(dialog, "确定");
    });
    trader.ClickButton(panel, "预埋/条件");
    ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == before + 1; }, 5000)) << "no kept order";
}

// The trader's installed copy whose user folder cannot be written (mode 500) until a
// session asks the desk to mend it ("Mend"); false where it cannot be installed.
bool InstallOnAFolderThatCannotBeWritten(Desk& desk) {
    if (!InstallForTheTrader(desk)) return false;
    const std::string folder = desk.Home() + "/.local/share/VxTerminal";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    desk.OnRequest("Mend", [folder](const std::vector<std::string>&) {
        fs::permissions(folder, fs::perms::owner_all);
        return std::string();
    });
    return true;
}

// A parked order the folder cannot take: told at once that it is not recorded.
void ParkUnrecorded(Trader& trader, const std::string& instrument) {
    ParkLocally(trader, instrument, "3000");
    ASSERT_TRUE(trader.WaitForMessage("无法记录", 5000)) << "not told at once: " << trader.ShownMessage();
    trader.CloseMessages();
}

// Lets the terminal run until the other terminal of the journey noted `name` at the desk.
bool WaitForNote(Trader& trader, const std::string& name) {
    for (int i = 0; i < 300; ++i) {
        if (!trader.AskDesk("Recall", {name}).empty()) return true;
        trader.Wait(200);
    }
    return false;
}

// localorders.txt cannot be read when the terminal starts (mode 000): an order placed is
// told at once as not recorded, and nothing calls the file readable while it is not. The
// file mended while the terminal runs is read: the order it held is told as lost, the new
// one is written, and after a kill the next log-in names the new one.
TEST(LocalOrderFile, AFileUnreadableAtTheStartIsReadOnceItCanBeAndTheOrderPlacedMeanwhileWritten) {
    Desk desk(InstalledCopy());
    if (!InstallForTheTrader(desk)) return;
    const std::string kept = desk.UserFile("localorders.txt");
    ASSERT_EQ(desk.RunAsTrader("printf '%s\\n' '" + std::string(kOldOrder) + "' > '" + kept + "' && chmod 000 '" + kept + "'")
                  .status,
              0);
    desk.OnRequest("Mend", [&](const std::vector<std::string>&) {
        fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
        return std::string();
    });
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ParkLocally(trader, "m2705", "3000");
        ASSERT_TRUE(trader.WaitForMessage("无法记录", 5000)) << "not told at once: " << trader.ShownMessage();
        const std::string told = trader.ShownMessage();
        EXPECT_TRUE(Contains(told, "预埋单 m2705")) << "the order is not named: " << told;
        EXPECT_TRUE(Contains(told, kept)) << told;
        trader.CloseMessages();
        trader.Wait(3000);  // a tick of the settings timer, the file still unreadable
        EXPECT_EQ(trader.ShownMessage(), "") << "told while nothing changed";

        trader.AskDesk("Mend");
        ASSERT_TRUE(trader.WaitForMessage("已失效", 10000)) << "the file's order was not told: " << trader.ShownMessage();
        EXPECT_TRUE(Contains(trader.ShownMessage(), kOldOrder)) << trader.ShownMessage();
        trader.CloseMessages();
        // The file is written on the folder's own thread: it may first hold the found order
        // beside the new one (kept so until told, so a kill before the box names it again),
        // and then the new one alone, once the told order is let go.
        EXPECT_TRUE(trader.WaitFor([&] { return Contains(ReadText(kept), "预埋单 m2705"); }, 10000))
            << "the order placed meanwhile was not written: " << ReadText(kept);
        EXPECT_TRUE(trader.WaitFor([&] { return !Contains(ReadText(kept), kOldOrder); }, 10000))
            << "kept after it was told: " << ReadText(kept);
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_EQ(Count(desk.ShownBoxes(), "现在可以读取了"), 0) << "the file was called readable";
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(trader.WaitForMessage("已失效")) << trader.ShownMessage();
        EXPECT_TRUE(Contains(trader.ShownMessage(), "预埋单 m2705")) << trader.ShownMessage();
        EXPECT_FALSE(Contains(trader.ShownMessage(), kOldOrder)) << "told twice: " << trader.ShownMessage();
        trader.CloseMessages();
        trader.Quit();
    }));
}

// localorders.txt is a link into the trader's dotfiles: the order it held is told at the
// log-in, and the link stays a link; the order placed then is written to the file it leads
// to. The trader quits, answering 确定 to "退出…后将全部删除!": the next log-in tells no
// order as lost, and the link is still one.
TEST(LocalOrderFile, ALinkedFileStaysALinkAndOrdersDeletedAtTheExitStayDeleted) {
    Desk desk(InstalledCopy());
    if (!InstallForTheTrader(desk)) return;
    const std::string link = desk.UserFile("localorders.txt"), target = desk.Home() + "/dotfiles/localorders.txt";
    ASSERT_EQ(desk.RunAsTrader("mkdir -p '" + desk.Home() + "/dotfiles' && printf '%s\\n' '" + kOldOrder + "' > '" +
                               target + "' && ln -s '" + target + "' '" + link + "'")
                  .status,
              0);
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(trader.WaitForMessage("已失效")) << trader.ShownMessage();
        EXPECT_TRUE(Contains(trader.ShownMessage(), kOldOrder)) << trader.ShownMessage();
        trader.CloseMessages();
        EXPECT_TRUE(trader.WaitFor([&] { return !Contains(ReadText(target), kOldOrder); }, 10000))
            << "kept after it was told";
        EXPECT_TRUE(fs::is_symlink(link)) << "the link was deleted";
        ParkLocally(trader, "m2705", "3000");
        EXPECT_TRUE(trader.WaitFor([&] { return Contains(ReadText(target), "预埋单 m2705"); }, 10000))
            << "not written through the link: " << ReadText(target);
        EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
        trader.Quit();  // 确定 to "退出…后将全部删除!"
    }));
    EXPECT_EQ(Count(desk.ShownBoxes(), "后将全部删除"), 1);
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was deleted at the exit";
    EXPECT_FALSE(Contains(ReadText(link), "预埋单 m2705")) << "the deleted order was kept";
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        EXPECT_FALSE(trader.WaitForMessage("已失效", 3000)) << "a deleted order told as lost: " << trader.ShownMessage();
        trader.Quit();
    }));
}

// Two terminals start on a user folder that cannot be written (mode 500); the trader logs
// in to the first and parks an order there, told at once that it is not recorded. The
// folder mended, the second terminal, still at its login box, takes it first (it saves the
// server list at once): asked by the first, it gives the folder up and ends, saying so, and
// the first records its order and is told nothing more.
TEST(LocalOrderFile, TheTerminalLoggedInKeepsAFolderMendedWhileAnotherWaitedAtItsLoginBox) {
    Desk desk(InstalledCopy());
    if (!InstallOnAFolderThatCannotBeWritten(desk)) return;
    const std::string kept = desk.UserFile("localorders.txt");
    const auto loggedIn = [&](Trader& trader) {
        trader.LogIn();
        ParkUnrecorded(trader, "m2705");
        ASSERT_TRUE(WaitForNote(trader, "waiting"));
        trader.AskDesk("Note", {"parked", "yes"});
        EXPECT_TRUE(trader.WaitFor([&] { return Contains(ReadText(kept), "预埋单 m2705"); }, 15000))
            << "the order was not recorded once the folder could be written";
        trader.Wait(3000);  // ticks of the settings timer
        EXPECT_EQ(trader.ShownMessage(), "") << "told as the terminal that must close";
        trader.Quit();
    };
    const auto atItsLoginBox = [&](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(login) != Platform::FALSE; }));
        trader.AskDesk("Note", {"waiting", "yes"});
        ASSERT_TRUE(WaitForNote(trader, "parked"));
        trader.AskDesk("Mend");
        trader.WhenDialog([&](HWND dialog) {
            trader.TypeInto(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_BROKER_NAME), "模拟期货甲");
            trader.ClickButton(dialog, "确定");
        });
        trader.ChooseInCombo(Platform::GetDlgItem(login, CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        EXPECT_TRUE(trader.WaitFor([&] { return !Platform::IsWindow(trader.MainFrame()); }, 15000))
            << "the terminal not logged in did not give the folder up";
    };
    EXPECT_TRUE(desk.RunTerminals({loggedIn, atItsLoginBox}));
    EXPECT_EQ(Count(desk.ShownBoxes(), "本终端还没有登录，现在退出，并切换到那个终端"), 1);
    EXPECT_EQ(Count(desk.ShownBoxes(), "另一个终端已在使用用户文件夹"), 0);
}

// Two terminals start on a user folder that cannot be written, the trader logs in to both
// and parks an order in each. The folder mended, the one logged in later takes it at once
// (it saves its settings right away); asked by the one logged in first, it gives the folder
// up: the first records its order, the later one is told that another terminal holds the
// folder and, by name, that its order is not recorded and will not be.
TEST(LocalOrderFile, OfTwoTerminalsLoggedInTheFirstKeepsTheFolderAndTheLaterNamesItsOrders) {
    Desk desk(InstalledCopy());
    if (!InstallOnAFolderThatCannotBeWritten(desk)) return;
    const std::string kept = desk.UserFile("localorders.txt");
    // One types after the other: two terminals selecting text at once on one display race
    // for its selection.
    const auto session = [&](const std::string& instrument, const std::string& other, bool first) {
        return [&, instrument, other, first](Trader& trader) {
            if (!first) {
                ASSERT_TRUE(WaitForNote(trader, other));
            }
            trader.LogIn();
            ParkUnrecorded(trader, instrument);
            trader.AskDesk("Note", {instrument, "parked"});
            ASSERT_TRUE(WaitForNote(trader, other));
            if (!first) {
                // Mended, the folder is taken by the later terminal's next save, now.
                trader.AskDesk("Mend");
                CConfig::GetInstance().NoteChange();
                trader.App().KeepChangedSettings();
            }
            const std::string order = "预埋单 " + instrument;
            if (first) {
                // The later terminal's order may stand in the file for a moment: it wrote
                // it before it gave the folder up.
                EXPECT_TRUE(trader.WaitFor([&] { return Contains(ReadText(kept), order) && !Contains(ReadText(kept), "预埋单 " + other); },
                                           15000))
                    << "the terminal logged in first did not record its order alone: " << ReadText(kept);
                trader.Wait(3000);  // ticks of the settings timer
                EXPECT_EQ(trader.ShownMessage(), "") << "told as the terminal that must close";
            } else {
                EXPECT_TRUE(trader.WaitForMessage("本终端不再记录它们", 15000)) << trader.ShownMessage();
                EXPECT_TRUE(Contains(trader.ShownMessage(), order)) << "the order is not named: " << trader.ShownMessage();
                EXPECT_TRUE(trader.WaitFor([&] { return Count(trader.ReadMessages(), "本终端从现在起不再保存任何文件") == 1; }, 5000))
                    << "not told once that it saves nothing";
                trader.CloseMessages();
            }
            trader.AskDesk("Note", {"done " + instrument, "yes"});
            ASSERT_TRUE(WaitForNote(trader, "done " + other));
            trader.Quit();
        };
    };
    EXPECT_TRUE(desk.RunTerminals({session("m2705", "c2705", true), session("c2705", "m2705", false)}));
    EXPECT_EQ(Count(desk.ShownBoxes(), "本终端还没有登录"), 0) << "a terminal logged in ended";
}

}  // namespace
}  // namespace LocalOrderFileJourney
