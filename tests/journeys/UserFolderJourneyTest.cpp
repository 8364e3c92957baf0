// The trader's files on a user folder that fails them, each through the one door of the
// folder: a settings file and a server list kept as symbolic links (their targets are
// written), a folder that cannot be read at the start (the trader's settings are kept
// once it can), a folder that cannot be written at the start (the terminal takes it once
// it can, so a second start brings the first forward), a local order placed while the disk
// is full (told at once, written once there is room, told as lost after a kill), the exit
// and the desktop's logout on a full disk (重试; nobody is asked at a logout), and a server
// list that cannot be saved (the dialog stays with what was typed). The unreadable and
// unwritable folders are made so for the installed copy's own, unprivileged user: root
// ignores a folder's modes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Desk.h"
#include "FullUserFolder.h"
#include "ShippedFiles.h"
#include "TestSupport.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "settings/ProductName.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderParked.h"

namespace UserFolderJourney {
namespace {

using namespace Journey;
namespace fs = std::filesystem;
using Platform::HWND;

std::string ReadText(const std::string& path) {
    std::string text;
    Platform::ReadWholeFile(path, text);
    return text;
}

int Count(const std::vector<std::string>& boxes, const std::string& part) {
    int n = 0;
    for (const std::string& box : boxes) n += box.find(part) != std::string::npos;
    return n;
}

// Ticks or clears "隐藏撤单按钮" in the options: a setting the trader changes.
void ToggleHideCancelButton(Trader& trader) {
    HWND options = trader.OpenOptions({"撤单及改单", "常规"});
    HWND hide = Trader::FindChildByText(options, "隐藏撤单按钮");
    ASSERT_NE(hide, 0) << "the page did not show";
    trader.Click(hide);
    trader.ClickButton(options, "确定");
}

bool LoginShown(Trader& trader) {
    return trader.WaitFor([&] { return Platform::IsWindowVisible(trader.LoginDialog()) != Platform::FALSE; });
}

// The trader's own installed copy, run as its own unprivileged user; false (the journey
// is marked skipped) where that user cannot install from this build.
bool InstallForTheTrader(Desk& desk) {
    if (!desk.CanInstall()) return false;
    const Desk::CommandOutput install = desk.Install();
    EXPECT_EQ(install.status, 0) << install.text;
    return install.status == 0;
}

Desk::Options InstalledCopy() {
    Desk::Options options;
    options.installed = true;
    return options;
}

// The settings file and the server list are links into the trader's dotfiles: after the
// trader changed both, they are still links, and the files they lead to hold the changes.
TEST(UserFolder, ASettingsFileAndServerListKeptAsLinksStayLinksAndTheirFilesAreWritten) {
    Desk desk;
    const std::string config = desk.UserFile("config.xml"), brokers = desk.UserFile("brokers.xml");
    const std::string dotfiles = desk.Home() + "/dotfiles";
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.Quit();
    }));
    fs::create_directories(dotfiles);
    fs::rename(config, dotfiles + "/config.xml");
    fs::rename(brokers, dotfiles + "/brokers.xml");
    fs::create_symlink(dotfiles + "/config.xml", config);
    fs::create_symlink("../home/dotfiles/brokers.xml", brokers);  // a relative link
    ASSERT_EQ(fs::canonical(brokers), fs::canonical(dotfiles + "/brokers.xml"));

    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(LoginShown(trader));
        trader.WhenDialog([&](HWND dialog) {
            trader.TypeInto(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_BROKER_NAME), "模拟期货甲");
            trader.ClickButton(dialog, "确定");
        });
        trader.ChooseInCombo(Platform::GetDlgItem(trader.LoginDialog(), CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        ASSERT_FALSE(trader.Boxes().empty());
        EXPECT_EQ(trader.Boxes().back().text, "服务器配置已发生改动，是否保存？");
        trader.LogIn();
        ToggleHideCancelButton(trader);
        EXPECT_TRUE(trader.WaitFor([&] { return ReadText(config).find("<m_bHideCancelButton>1<") != std::string::npos; },
                                   10000))
            << "the setting was not written while the terminal ran";
        trader.Quit();
    }));
    EXPECT_TRUE(fs::is_symlink(config)) << "the settings file's link was replaced by a file";
    EXPECT_TRUE(fs::is_symlink(brokers)) << "the server list's link was replaced by a file";
    EXPECT_NE(ReadText(dotfiles + "/config.xml").find("<m_bHideCancelButton>1<"), std::string::npos);
    EXPECT_NE(Platform::GbkToUtf8(ReadText(dotfiles + "/brokers.xml")).find("模拟期货甲"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(dotfiles))
        EXPECT_TRUE(entry.path().filename() == "config.xml" || entry.path().filename() == "brokers.xml")
            << "left beside them: " << entry.path();
}

// Sets the proxy in 代理及服务器配置, opened from the login box: a setting of the
// trader's that the start keeps in config.xml.
void SetProxy(Trader& trader, const std::string& host) {
    trader.WhenDialog([&](HWND dialog) {
        HWND use = Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_USE_PROXY);
        if (Platform::SendMessage(use, Platform::BM_GETCHECK, 0, 0) != Platform::BST_CHECKED) trader.Click(use);
        trader.ChooseInCombo(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_PROXY_TYPE), "socks5");
        trader.TypeInto(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_PROXY_HOST), host);
        trader.TypeInto(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_PROXY_PORT), "1080");
        trader.ClickButton(dialog, "确定");
    });
    trader.ChooseInCombo(Platform::GetDlgItem(trader.LoginDialog(), CDialogLogin::IDC_SERVER), "代理及服务器配置...");
}

// The user folder cannot be read when the terminal starts (mode 000): it starts with the
// defaults and says so. The trader changes the proxy meanwhile; the folder, mended while
// the terminal runs, keeps the trader's settings file as it is, not written over with
// the defaults, and the trader is told once.
TEST(UserFolder, ASettingsFileUnreadableAtTheStartIsKeptOnceItCanBeRead) {
    Desk desk(InstalledCopy());
    if (!InstallForTheTrader(desk)) return;
    const std::string folder = desk.Home() + "/.local/share/VxTerminal", config = desk.UserFile("config.xml");
    desk.OnRequest("Mend", [&](const std::vector<std::string>&) {
        fs::permissions(folder, fs::perms::owner_all);
        return std::string();
    });
    // The trader's settings: the proxy the trader uses.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        ASSERT_TRUE(LoginShown(trader));
        SetProxy(trader, "proxy.trader.example");
        trader.ClickButton(trader.LoginDialog(), "退出");
    }));
    const std::string kept = ReadText(config);
    ASSERT_NE(kept.find(">proxy.trader.example<"), std::string::npos) << kept;

    fs::permissions(folder, fs::perms::none);
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(LoginShown(trader));
        SetProxy(trader, "proxy.elsewhere.example");
        trader.Wait(3000);  // ticks of the settings timer, while the folder cannot be read
        trader.AskDesk("Mend");
        EXPECT_TRUE(trader.WaitForMessage("启动时无法读取", 10000)) << "the kept files were not told: " << trader.ShownMessage();
        EXPECT_EQ(trader.ShownMessage(),
                  "提示: 用户文件夹中的 config.xml、datas.xml、skin.xml 启动时无法读取，现在可以读取了。\n"
                  "为了不覆盖其中的内容，它们保持原样，下次启动时使用；本次运行中的修改没有写入它们。");
        trader.Wait(3000);
        EXPECT_EQ(ReadText(config), kept) << "written over with the defaults";
        trader.CloseMessages();
        trader.ClickButton(trader.LoginDialog(), "退出");
    }));
    EXPECT_EQ(ReadText(config), kept) << "written over at the exit";
    EXPECT_FALSE(fs::exists(config + ".bad"));
    EXPECT_EQ(Count(desk.ShownBoxes(), "警告: 设置无法读取：用户文件夹 " + folder + "/ 不能读取（"), 1);
    EXPECT_EQ(Count(desk.ShownBoxes(), "启动时无法读取"), 0) << "told again at the exit";
    EXPECT_EQ(Count(desk.ShownBoxes(), "保存失败"), 0) << "the kept files were named unsaved at the exit";
}

// The data folder cannot be written when the terminal starts, so the user folder cannot
// be made. Mended while the terminal runs, the terminal takes the folder: started again,
// the program gives way to it and brings it forward instead of opening a second terminal
// on the same folder.
TEST(UserFolder, ASecondStartOnAFolderMendedMeanwhileBringsTheFirstTerminalForward) {
    Desk desk(InstalledCopy());
    if (!InstallForTheTrader(desk)) return;
    const std::string share = desk.Home() + "/.local/share", folder = share + "/VxTerminal";
    ASSERT_EQ(desk.RunAsTrader("chmod a-w '" + share + "'").status, 0);
    desk.OnRequest("Mend", [&](const std::vector<std::string>&) {
        fs::permissions(share, fs::perms::owner_write, fs::perm_options::add);
        return std::string();
    });
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(LoginShown(trader));
        trader.AskDesk("Mend");
        EXPECT_TRUE(trader.WaitFor([&] { return fs::exists(folder + "/vxterminal.lock"); }, 10000))
            << "the folder was not taken once it could be";
        HWND login = trader.LoginDialog();
        Platform::Testing::MinimizeFromTitleBar(login);
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsIconic(login) != Platform::FALSE; }, 5000));

        // Started again from the desktop (the same user, the same folders).
        const Desk::CommandOutput second = desk.StartAgain(30);
        EXPECT_EQ(second.status, 0) << "the second start did not give way: " << second.text;
        EXPECT_NE(second.text.find(std::string(Utility::kProductName) + "已在运行"), std::string::npos) << second.text;
        EXPECT_TRUE(trader.WaitFor([&] { return !Platform::IsIconic(login) && Platform::IsWindowVisible(login); }, 5000))
            << "the running terminal did not come forward";
        trader.ClickButton(login, "退出");
    }));
}

// A parked order kept locally while the user folder's disk is full: the trader is told at
// once that it could not be written, it is written by itself once there is room, and a
// terminal killed then has the next start tell it as lost.
TEST(UserFolder, ALocalOrderPlacedOnAFullDiskIsToldWrittenOnceThereIsRoomAndToldAfterAKill) {
    Desk desk;
    FullUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string kept = user.Folder() + "/localorders.txt";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        trader.AskDesk("FillDisk");
        HWND panel = trader.FillOrderPanel("m2705", "买入", "开仓", 2, "3000");
        trader.WhenDialog([&](HWND dialog) {
            trader.ClickButton(dialog, "预埋(本地)，手动发出");
            trader.ClickButton(dialog, "确定");
        });
        trader.ClickButton(panel, "预埋/条件");
        auto& parked = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 1; }, 5000)) << "no kept order";
        ASSERT_TRUE(trader.WaitForMessage("无法记录", 5000)) << "not told at once: " << trader.ShownMessage();
        const std::string told = trader.ShownMessage();
        trader.Picture(trader.MessageWindow(), "not-kept");
        HWND text = Platform::GetDlgItem(trader.MessageWindow(), 7501);
        Platform::RECT shown{};
        Platform::GetClientRect(text, &shown);
        EXPECT_GE(shown.bottom, Platform::StaticTextHeight(text)) << "the message is cut off";
        EXPECT_EQ(told.rfind("警告: 本地预埋单和条件单无法记录到用户文件夹:\n保存本地预埋单和条件单失败: 无法写入 " + kept + ": 磁盘已满\n", 0),
                  0u)
            << told;
        EXPECT_FALSE(fs::exists(kept));
        trader.CloseMessages();
        trader.AskDesk("MakeRoom");
        EXPECT_TRUE(trader.WaitFor([&] { return ReadText(kept).find("预埋单 m2705") != std::string::npos; }, 10000))
            << "not written once there was room";
        // The settings the order's gestures change are saved to the same full disk, and
        // their failure may be told in a box of its own, at a moment of the windows' own
        // (after this one under the sanitizers): a box about another file. What must not
        // come again is the local orders' warning.
        for (const std::string& box : trader.ReadMessages())
            EXPECT_EQ(box.find("本地预埋单和条件单"), std::string::npos) << "told again: " << box;
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(trader.WaitForMessage("已失效")) << trader.ShownMessage();
        EXPECT_NE(trader.ShownMessage().find("预埋单 m2705"), std::string::npos) << trader.ShownMessage();
        trader.CloseMessages();
        trader.Quit();
    }));
}

// The trader quits while the disk is full: the box names what is unsaved and since when
// (the settings saved earlier in the run are on disk), and offers 重试; the trader makes
// room and answers 重试, and the change is saved.
TEST(UserFolder, TheExitOnAFullDiskNamesWhatIsUnsavedAndRetrySavesIt) {
    Desk desk;
    FullUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string config = user.Folder() + "/config.xml";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ToggleHideCancelButton(trader);
        ASSERT_TRUE(trader.WaitFor([&] { return ReadText(config).find("<m_bHideCancelButton>1<") != std::string::npos; },
                                   10000));
        trader.AskDesk("FillDisk");
        ToggleHideCancelButton(trader);
        EXPECT_TRUE(trader.WaitForMessage("没有保存", 10000)) << "the failed save was not told";
        trader.CloseMessages();
        trader.Quit();
        // The exit's box: the trader makes room, then answers 重试.
        trader.AnswerBoxes([&](const Box& box) {
            if (box.caption != "保存失败") return Platform::IDOK;
            trader.AskDesk("MakeRoom");
            return Platform::IDRETRY;
        });
    }));
    ASSERT_EQ(Count(desk.ShownBoxes(), "保存失败: 退出时"), 1) << "asked again after 重试";
    std::string box;
    for (const std::string& shown : desk.ShownBoxes())
        if (shown.rfind("保存失败: 退出时", 0) == 0) box = shown;
    EXPECT_EQ(box.rfind("保存失败: 退出时以下内容没有保存，磁盘上仍是之前保存的内容:\n设置（config.xml）：", 0), 0u) << box;
    EXPECT_NE(box.find(" 以后的修改没有保存（无法写入 " + config + ": 磁盘已满）"), std::string::npos) << box;
    EXPECT_NE(box.find("点“重试”再保存一次"), std::string::npos) << box;
    EXPECT_NE(ReadText(config).find("<m_bHideCancelButton>0<"), std::string::npos) << "重试 did not save";
}

// The desktop logs out while the disk is full and a change is unsaved: the terminal ends
// without asking anybody (nothing answers its boxes here), within the desk's patience.
TEST(UserFolder, ALogoutWhileASaveFailsEndsTheTerminalWithoutAsking) {
    Desk desk;
    FullUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    EXPECT_TRUE(desk.RunTerminal(
        [&](Trader& trader) {
            trader.LogIn();
            trader.AskDesk("FillDisk");
            ToggleHideCancelButton(trader);
            EXPECT_TRUE(trader.WaitForMessage("没有保存", 10000)) << "the failed save was not told";
            trader.CloseMessages();
            trader.BoxesByHand(true);  // nobody is at the screen
            HWND frame = trader.MainFrame();
            trader.AskDesk("EndSession");
            EXPECT_TRUE(trader.WaitFor([&] { return !Platform::IsWindow(frame); }, 10000)) << "the terminal did not end";
        },
        std::string(), 90));
    EXPECT_EQ(Count(desk.ShownBoxes(), "保存失败"), 0) << "somebody was asked";
}

// The user folder cannot be written: a server list saved in 代理及服务器配置 fails, the
// dialog stays open with what was typed and says that the file on disk did not change;
// the log-in that follows tells nothing more about it.
TEST(UserFolder, AServerListThatCannotBeSavedKeepsTheDialogWithWhatWasTyped) {
    Desk desk(InstalledCopy());
    if (!InstallForTheTrader(desk)) return;
    // The trader's own list points at the desk's broker; then the folder is made read-only.
    const std::string folder = desk.Home() + "/.local/share/VxTerminal", own = desk.UserFile("brokers.xml");
    ASSERT_EQ(desk.RunAsTrader("mkdir -p '" + folder + "'").status, 0);
    VxTest::WriteShippedBrokerList(own, "tcp://127.0.0.1:" + std::to_string(desk.TradePort()),
                                   "tcp://127.0.0.1:" + std::to_string(desk.MdPort()));
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    const std::string list = ReadText(own);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(LoginShown(trader));
        trader.WhenDialog([&](HWND dialog) {
            HWND name = Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_BROKER_NAME);
            trader.TypeInto(name, "模拟期货甲");
            trader.ClickButton(dialog, "确定");
            // The save is made off the windows' thread: its failure is told when it comes back.
            ASSERT_TRUE(trader.WaitFor(
                [&] { return !trader.Boxes().empty() && trader.Boxes().back().text.rfind("保存失败！", 0) == 0; }, 20000))
                << "the failed save was not told";
            const std::string failed = trader.Boxes().back().text;
            EXPECT_EQ(failed.rfind("保存失败！\n", 0), 0u) << failed;
            EXPECT_NE(failed.find("磁盘上的服务器配置文件没有改变: " + own), std::string::npos) << failed;
            EXPECT_TRUE(Platform::IsWindowVisible(dialog)) << "the dialog closed";
            EXPECT_EQ(Platform::GetWindowText(name), "模拟期货甲") << "what was typed is gone";
            trader.ClickButton(dialog, "取消");
        });
        trader.ChooseInCombo(Platform::GetDlgItem(trader.LoginDialog(), CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        trader.LogIn();
        trader.Wait(5000);  // ticks of the settings timer: the settings cannot be saved either
        EXPECT_EQ(trader.ShownMessage(), "") << "told again";
        trader.AnswerBoxes([](const Box& box) { return box.caption == "保存失败" ? Platform::IDCANCEL : Platform::IDOK; });
        trader.Quit();
        trader.AnswerBoxes([](const Box& box) { return box.caption == "保存失败" ? Platform::IDCANCEL : Platform::IDOK; });
    }));
    EXPECT_EQ(ReadText(own), list) << "the server list changed";
    EXPECT_EQ(Count(desk.ShownBoxes(), "保存失败！"), 1) << "the failed save was told more than once";
    fs::permissions(folder, fs::perms::owner_all);
}

}  // namespace
}  // namespace UserFolderJourney
