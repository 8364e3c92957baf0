// The trading screen while the disk of the user folder does not answer (its file system
// frozen, as fsfreeze does to it): after a parked order gives the folder a write that
// the disk holds, quotes go on updating the screen, 选项设置 opens, a working order is
// cancelled at the broker, the trader hears once that the disk does not answer and once
// that it answers again, and what was held is written then. Local orders the disk holds
// are told unrecorded within seconds, and, recorded once the disk writes again (slowly),
// named after a kill; a saved configuration loads meanwhile, one that is damaged is set
// aside while the screen goes on, and while the disk holds the read of one, or of the
// server list saved from the login box, the windows go on, as they do while it holds the
// setting aside of an unreadable server list at the server dialog's open; the exit's box is drawn and
// answered while the disk holds a write, and the disk not answering is told at once over
// an open dialog. And the log on a full disk: its lines that
// cannot be written are told once, and written once there is room.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>

#include "Desk.h"
#include "FrozenUserFolder.h"
#include "FullUserFolder.h"
#include "Trader.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogMessageBox.h"
#include "log/Logger.h"
#include "login/BrokerFile.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "settings/Config.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "settings/Folders.h"
#include "settings/UserFolder.h"
#include "skin/list/ListImpl.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderParked.h"
#include "views/ViewQuoteList.h"

namespace StorageStallJourney {
namespace {

using namespace Journey;
using Platform::HWND;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Count(const std::vector<std::string>& messages, const std::string& part) {
    int n = 0;
    for (const std::string& message : messages) n += Contains(message, part);
    return n;
}

// Every open of a file of the user folder made to wait, as a disk that holds a read does:
// the desk's process (another than the terminal's) holds a write lease on it ("Lease"
// with the path), which the kernel breaks only after its lease-break time (45 s as
// shipped) unless the desk lets it go ("Unlease"). Leases need to be enabled, and the
// file to be the desk's own (or the capability to lease); Available says whether they
// can be taken here, and else why not.
class LeasedFile {
public:
    explicit LeasedFile(Desk& desk) {
        const std::string probe = desk.UserFile("lease-probe");
        Platform::WriteFileAtomic(probe, "probe\n");
        if (!Take(probe)) why_ = "a write lease cannot be taken on a file of the user folder: " + why_;
        Release();
        std::filesystem::remove(probe);
        std::ifstream breakTime("/proc/sys/fs/lease-break-time");
        int seconds = 0;
        if (why_.empty() && (!(breakTime >> seconds) || seconds < 20))
            why_ = "the kernel breaks a lease after " + std::to_string(seconds) +
                   " s (/proc/sys/fs/lease-break-time), too soon to tell a held screen";
        desk.OnRequest("Lease", [this](const std::vector<std::string>& args) {
            return !args.empty() && Take(args[0]) ? std::string("ok") : why_;
        });
        desk.OnRequest("Unlease", [this](const std::vector<std::string>&) {
            Release();
            return std::string("ok");
        });
    }
    ~LeasedFile() { Release(); }
    bool Available() const { return why_.empty(); }
    const std::string& Why() const { return why_; }

private:
    bool Take(const std::string& path) {
        Release();
        // The kernel tells the holder that an open waits with SIGIO, whose default ends
        // the process: the desk hears nothing of it, and holds on.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGIO, &ignore, &signal_);
        ignoring_ = true;
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0) return true;
        why_ = std::string(std::strerror(errno)) + " (leases enabled: /proc/sys/fs/leases-enable)";
        return false;
    }
    void Release() {
        if (fd_ >= 0) {
            ::fcntl(fd_, F_SETLEASE, F_UNLCK);
            ::close(fd_);
            fd_ = -1;
        }
        if (ignoring_) ::sigaction(SIGIO, &signal_, nullptr);
        ignoring_ = false;
    }

    int fd_ = -1;
    struct sigaction signal_ {};
    bool ignoring_ = false;
    std::string why_;
};

// Saves the current configuration under `name` from the menu; its file is written.
void SaveConfiguration(Trader& trader, const std::string& name, const std::string& file) {
    trader.WhenDialog([&](HWND dialog) {
        trader.TypeInto(Platform::GetDlgItem(dialog, 1283), name);
        trader.ClickButton(dialog, "确定");
    });
    trader.ChooseMenu({"选项", "保存当前配置"});
    ASSERT_TRUE(trader.WaitFor([&] { return std::filesystem::exists(file); }, 10000)) << "the configuration was not saved";
}

// A local parked order of m2705 at `price`, placed from the order panel (its write given).
void PlaceParked(Trader& trader, const std::string& price) {
    HWND panel = trader.FillOrderPanel("m2705", "买入", "开仓", 2, price);
    trader.WhenDialog([&](HWND dialog) {
        trader.ClickButton(dialog, "预埋(本地)，手动发出");
        trader.ClickButton(dialog, "确定");
    });
    trader.ClickButton(panel, "预埋/条件");
}

// The market moved at the broker shows in the quote table within seconds.
::testing::AssertionResult QuotesGoOn(Trader& trader) {
    auto& quotes = trader.App().m_pViewQuoteList->List();
    const Trader::BrokerQuote cu = trader.Quote("cu2705");
    const double moved = cu.last + 200 * cu.tick;
    const std::string asked = trader.AskDesk("SetQuote", {"cu2705", Trader::PriceText(moved, cu.tick), Trader::PriceText(moved - cu.tick, cu.tick),
                                                          "10", Trader::PriceText(moved + cu.tick, cu.tick), "10"});
    if (asked != "ok") return ::testing::AssertionFailure() << "the broker did not move the market: " << asked;
    const bool shown = trader.WaitFor(
        [&] {
            const int row = Trader::FindRow(quotes, "合约", "cu2705");
            if (row < 0) return false;
            const std::string last = Trader::Cell(quotes, row, "最新价");
            return !last.empty() && std::fabs(std::stod(last) - moved) <= 10 * cu.tick;
        },
        5000);
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the quotes stopped";
}

// The message the box holds (shown, or behind a newer one) with `part`, the last of them;
// empty when none does.
std::string MessageWith(Trader& trader, const std::string& part) {
    std::string found;
    for (const auto& message : trader.App().m_pDlgMessageBox->Queue())
        if (Contains(message.text, part)) found = message.text;
    return found;
}

// Whether the box holds a message with `part` within `ms`.
bool Told(Trader& trader, const std::string& part, int ms) {
    return trader.WaitFor([&] { return !MessageWith(trader, part).empty(); }, ms);
}

TEST(StorageStall, TradingGoesOnWhileTheUserFoldersDiskDoesNotAnswerAndTheTraderIsToldOnce) {
    Desk desk;
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string kept = user.Folder() + "/localorders.txt";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string resting = Trader::PriceText(q.bid - 20 * q.tick, q.tick);
        trader.OrderByPanel("rb2705", "买入", "开仓", 1, resting);
        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 1; })) << "no working order";
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");

        // A parked order: its write is held by the disk.
        auto& parked = trader.App().m_pViewOrderParked->List();
        PlaceParked(trader, "3000");
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 1; }, 5000)) << "no parked order";

        // Quotes go on: the market moved at the broker shows in the quote table.
        EXPECT_TRUE(QuotesGoOn(trader)) << "while the disk held a write";
        // The options open, and close again.
        HWND options = trader.OpenOptions({"下单", "常规"});
        EXPECT_TRUE(Platform::IsWindowVisible(options));
        trader.ClickButton(options, "取消");
        // A cancel reaches the broker.
        trader.ShowPane("未成交单");
        const Platform::RECT cell = Trader::CellRect(working, 0, "合约");
        trader.ConfirmNext();
        trader.DoubleClickAt(working.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        EXPECT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Orders", {"000001"}) == "rb2705 5 0 1 " + resting + "\n"; },
                                   5000))
            << "the cancel did not reach the broker: " << trader.AskDesk("Orders", {"000001"});

        // Told once that the disk does not answer, and once that it does again.
        ASSERT_TRUE(Told(trader, "起没有响应", 15000)) << trader.ShownMessage();
        // The parked order the disk holds is named as not recorded.
        EXPECT_TRUE(Told(trader, "本地预埋单和条件单无法记录", 5000)) << trader.ShownMessage();
        EXPECT_TRUE(Contains(MessageWith(trader, "本地预埋单和条件单无法记录"), "m2705 买 开仓 2手 3000 "))
            << MessageWith(trader, "本地预埋单和条件单无法记录");
        trader.Wait(5000);  // two more looks at the disk
        EXPECT_EQ(Count(trader.ReadMessages(), "起没有响应"), 1);
        trader.CloseMessages();
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        EXPECT_TRUE(trader.WaitForMessage("已恢复响应", 10000)) << trader.ShownMessage();
        EXPECT_EQ(Count(trader.ReadMessages(), "起没有响应"), 0) << "the stall told again";
        trader.CloseMessages();
        EXPECT_TRUE(trader.WaitFor([&] {
            std::string text;
            return Platform::ReadWholeFile(kept, text) && Contains(text, "预埋单 m2705");
        }))
            << "the parked order was not written once the disk answered";
        trader.Quit();
    }));
}

// The disk stops answering while the trader is in a dialog run modally (保存当前配置): the
// notice comes at once, over the dialog, without taking the keyboard from it.
TEST(StorageStall, TheDiskNotAnsweringIsToldAtOnceOverAnOpenDialog) {
    Desk desk;
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        auto& parked = trader.App().m_pViewOrderParked->List();
        PlaceParked(trader, "3000");
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 1; }, 5000)) << "no parked order";
        bool asked = false;
        trader.WhenDialog([&](HWND dialog) {
            asked = true;
            // Told within its 5 s and the next look at the disk (every 2 s); the parked
            // order's notice may come after it, in front.
            EXPECT_TRUE(trader.WaitFor(
                [&] { return Platform::IsWindowVisible(trader.MessageWindow()) && !MessageWith(trader, "起没有响应").empty(); },
                20000))
                << "the notices waited behind the dialog: " << MessageWith(trader, "起没有响应");
            EXPECT_TRUE(Platform::IsWindowVisible(dialog)) << "the dialog went";
            EXPECT_EQ(Platform::GetActiveWindow(), dialog) << "the notice took the keyboard";
            trader.ClickButton(dialog, "取消");
        });
        trader.ChooseMenu({"选项", "保存当前配置"});
        EXPECT_TRUE(asked) << "no dialog";
        trader.CloseMessages();
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        EXPECT_TRUE(trader.WaitForMessage("已恢复响应", 10000)) << trader.ShownMessage();
        trader.CloseMessages();
        trader.Quit();
    }));
}

// Local orders placed while the user folder's disk holds its writes: within seconds the
// trader is told, naming each, that they are not recorded yet (a crash now would lose them
// without a word); the disk then writes again, slowly, each write taking seconds, the
// orders are recorded first, and after a kill -9 the next log-in names each of them.
TEST(StorageStall, LocalOrdersTheDiskHoldsAreToldUnrecordedWithinSecondsAndNamedAfterAKill) {
    Desk desk;
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string kept = user.Folder() + "/localorders.txt";
    const std::vector<std::string> prices = {"3000", "3001", "3002"};
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        auto& parked = trader.App().m_pViewOrderParked->List();
        for (const std::string& price : prices) PlaceParked(trader, price);
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 3; }, 5000)) << "the parked orders did not show";
        // The terminal looks at the disk every two seconds.
        const int within = (Utility::CUserFolder::kStallSeconds + 5) * 1000;
        ASSERT_TRUE(Told(trader, "本地预埋单和条件单无法记录", within)) << trader.ShownMessage();
        const std::string told = MessageWith(trader, "本地预埋单和条件单无法记录");
        EXPECT_TRUE(Contains(told, "起还没有写入")) << told;
        for (const std::string& price : prices) EXPECT_TRUE(Contains(told, "m2705 买 开仓 2手 " + price + " ")) << told;
        trader.CloseMessages();

        ASSERT_EQ(trader.AskDesk("Slow"), "ok");
        EXPECT_TRUE(trader.WaitFor(
            [&] {
                std::string text;
                if (!Platform::ReadWholeFile(kept, text)) return false;
                for (const std::string& price : prices)
                    if (!Contains(text, " " + price + " ")) return false;
                return true;
            },
            30000))
            << "the orders were not recorded on the slow disk";
        trader.AskDesk(kKillTerminal);
    }));
    user.Thaw();
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(Told(trader, "上次运行结束", 20000)) << trader.ShownMessage();
        const std::string told = MessageWith(trader, "上次运行结束");
        for (const std::string& price : prices) EXPECT_TRUE(Contains(told, "m2705 买 开仓 2手 " + price + " ")) << told;
        trader.CloseMessages();
        trader.Quit();
    }));
}

// A saved configuration is loaded while the disk holds the write of a parked order: the
// load reads the file without waiting for that write, and the quotes go on.
TEST(StorageStall, ASavedConfigurationLoadsWhileTheDiskHoldsAWrite) {
    Desk desk;
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_NO_FATAL_FAILURE(SaveConfiguration(trader, "盘前", user.Folder() + "/盘前.vxcfg"));
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        auto& parked = trader.App().m_pViewOrderParked->List();
        PlaceParked(trader, "3000");
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 1; }, 5000)) << "no parked order";
        trader.Wait(500);  // the door's thread has taken the write, which the disk holds

        trader.ChooseMenu({"选项", "加载保存的配置", "盘前"});
        // The disk thaws by itself only after a minute: a load that waited for the write
        // ends after that.
        EXPECT_EQ(trader.AskDesk("Frozen"), "yes") << "the load waited until the disk answered";
        EXPECT_TRUE(QuotesGoOn(trader)) << "after the load";
        EXPECT_EQ(MessageWith(trader, "加载配置失败"), "");
        trader.CloseMessages();
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        trader.Quit();
    }));
}

// A saved configuration that is no configuration is loaded while the disk does not answer:
// setting it aside as .bad waits for the disk off the windows' thread, the quotes go on,
// and once the disk answers it is kept as .bad and the trader is told why it was not loaded.
TEST(StorageStall, ADamagedSavedConfigurationIsSetAsideWhileTheScreenGoesOn) {
    Desk desk;
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string saved = user.Folder() + "/盘前.vxcfg";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_NO_FATAL_FAILURE(SaveConfiguration(trader, "盘前", saved));
        ASSERT_TRUE(Platform::WriteFileAtomic(saved, "<root><unclosed></root>"));
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");

        trader.ChooseMenu({"选项", "加载保存的配置", "盘前"});
        EXPECT_TRUE(QuotesGoOn(trader)) << "while the disk held the setting aside";
        // The disk thaws by itself only after a minute: a screen that waited for the rename
        // went on only after that.
        EXPECT_EQ(trader.AskDesk("Frozen"), "yes") << "the screen waited until the disk answered";
        const auto told = [&] {
            for (const Box& box : trader.Boxes())
                if (Contains(box.text, "加载配置失败")) return true;
            return false;
        };
        EXPECT_FALSE(told()) << "told before the file could be set aside";
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        EXPECT_TRUE(trader.WaitFor(told, 20000)) << "not told once the disk answered";
        EXPECT_TRUE(std::filesystem::exists(saved + ".bad")) << "the damaged configuration was not kept as .bad";
        EXPECT_FALSE(std::filesystem::exists(saved));
        trader.Quit();
    }));
}

// A saved configuration is loaded while every open of its file waits (a disk that holds
// the read): the trading screen goes on meanwhile, the quotes moving on it, and the
// configuration loads once the file is let go.
TEST(StorageStall, TheTradingScreenGoesOnWhileTheDiskHoldsTheReadOfASavedConfiguration) {
    Desk desk;
    LeasedFile lease(desk);
    if (!lease.Available()) GTEST_SKIP() << lease.Why();
    const std::string saved = desk.UserFile("盘前.vxcfg");
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_NO_FATAL_FAILURE(SaveConfiguration(trader, "盘前", saved));
        CConfig& config = trader.App().GetConfig();
        const bool prompt = config.m_bPromptTrade;
        config.m_bPromptTrade = !prompt;  // the configuration sets it back
        ASSERT_EQ(trader.AskDesk("Lease", {saved}), "ok");

        trader.ChooseMenu({"选项", "加载保存的配置", "盘前"});
        EXPECT_TRUE(QuotesGoOn(trader)) << "while the read of the configuration was held";
        // A screen that waited for the read went on only once the kernel broke the lease.
        EXPECT_EQ(config.m_bPromptTrade, !prompt) << "the configuration loaded before its file was let go";
        ASSERT_EQ(trader.AskDesk("Unlease"), "ok");
        EXPECT_TRUE(trader.WaitFor([&] { return config.m_bPromptTrade == prompt; }, 10000))
            << "the configuration did not load once its file was let go";
        EXPECT_EQ(MessageWith(trader, "加载配置失败"), "");
        trader.Quit();
    }));
}

// The server list is saved from the login box while every open of brokers.xml waits (a
// disk that holds the read): the windows go on meanwhile, the dialog asks nothing before
// the list on disk could be read, and once the file is let go the list is saved and the
// login box offers it.
TEST(StorageStall, TheWindowsGoOnWhileTheDiskHoldsTheReadOfTheServerList) {
    Desk desk;
    LeasedFile lease(desk);
    if (!lease.Available()) GTEST_SKIP() << lease.Why();
    const std::string list = desk.UserFile("brokers.xml");
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(login) != Platform::FALSE; }, 10000));
        // The longest the windows' thread went without its timer, from the click on.
        using Clock = std::chrono::steady_clock;
        Clock::time_point tick{};
        Clock::duration longest{};
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, now - tick);
            tick = now;
        });
        trader.WhenDialog([&](HWND dialog) {
            trader.TypeInto(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_BROKER_NAME), "模拟期货甲");
            ASSERT_EQ(trader.AskDesk("Lease", {list}), "ok");
            timer.start(100);
            tick = Clock::now();
            trader.ClickButton(dialog, "确定");
            trader.Wait(1000);
            // A dialog that read the list here went on only once the kernel broke the lease.
            EXPECT_TRUE(trader.Boxes().empty()) << "the dialog asked before the list on disk could be read";
            EXPECT_TRUE(Platform::IsWindowVisible(dialog)) << "the dialog ended before the list on disk could be read";
            ASSERT_EQ(trader.AskDesk("Unlease"), "ok");
        });
        trader.ChooseInCombo(Platform::GetDlgItem(login, CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        timer.stop();
        // The kernel breaks a lease after 20 s or more (LeasedFile): a thread held by the
        // read missed its timer for that long; one that went on, for moments.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(longest).count(), 15)
            << "the windows waited for the read of the server list";
        ASSERT_EQ(trader.Boxes().size(), 1u);
        EXPECT_EQ(trader.Boxes().back().text, "服务器配置已发生改动，是否保存？");
        bool offered = false;
        for (const BrokerConfig& broker : trader.App().m_pDlgLogin->GetBrokers())
            offered = offered || broker.BrokerName == "模拟期货甲";
        EXPECT_TRUE(offered) << "the login box does not offer the list saved";
        BrokerFile saved;
        ASSERT_TRUE(ReadBrokerFile(list, saved));
        bool written = false;
        for (const auto& entry : saved.brokers) written = written || entry.second.BrokerName == "模拟期货甲";
        EXPECT_TRUE(written) << "the list was not saved";
        trader.LogIn();
        trader.Quit();
    }));
}

// The server dialog is opened from the login box while the trader's own brokers.xml does
// not parse and the disk does not answer: setting it aside as .bad waits for the disk off
// the windows' thread, the dialog opens meanwhile with the shipped servers, and once the
// disk answers the list is kept as brokers.xml.bad.
TEST(StorageStall, TheServerDialogOpensWhileTheDiskHoldsTheSettingAsideOfAnUnreadableList) {
    Desk desk;
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string list = user.Folder() + "/brokers.xml";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(login) != Platform::FALSE; }, 10000));
        ASSERT_EQ(GetUserBrokerFilePath(), list);
        BrokerFile shipped;
        ASSERT_TRUE(ReadBrokerFile(ShippedBrokerListPath(), shipped));
        ASSERT_FALSE(shipped.brokers.empty());
        // Damaged after the login box read the list at the start, which found it sound.
        ASSERT_TRUE(Platform::WriteFileAtomic(list, "<root><unclosed></root>"));
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        // The longest the windows' thread went without its timer, from the choice on.
        using Clock = std::chrono::steady_clock;
        Clock::time_point tick = Clock::now();
        Clock::duration longest{};
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, now - tick);
            tick = now;
        });
        timer.start(100);
        tick = Clock::now();
        trader.WhenDialog([&](HWND dialog) {
            // The disk thaws by itself only after a minute: a dialog that waited for the
            // rename opened only after that.
            EXPECT_EQ(trader.AskDesk("Frozen"), "yes") << "the dialog opened only once the disk answered";
            Platform::CComboBox brokers(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_BROKER));
            std::vector<std::string> offered;
            for (int i = 0; i < brokers.GetCount(); ++i) offered.push_back(brokers.GetLBText(i));
            std::vector<std::string> keys;
            for (const auto& entry : shipped.brokers) keys.push_back(entry.first);
            std::sort(offered.begin(), offered.end());
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(offered, keys) << "the dialog does not offer the shipped servers";
            trader.Wait(1000);
            EXPECT_TRUE(std::filesystem::exists(list)) << "set aside while the disk did not answer";
            ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
            // Kept under the new name first, and then the old name goes.
            EXPECT_TRUE(trader.WaitFor([&] { return !std::filesystem::exists(list); }, 20000))
                << "the unreadable list was not set aside once the disk answered";
            EXPECT_TRUE(std::filesystem::exists(list + ".bad")) << "the unreadable list was not kept as brokers.xml.bad";
            trader.ClickButton(dialog, "取消");
        });
        trader.ChooseInCombo(Platform::GetDlgItem(login, CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        timer.stop();
        // The disk thaws by itself after a minute: a thread held by the rename missed its
        // timer for that long; one that went on, for moments.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(longest).count(), 15)
            << "the windows waited for the setting aside of the server list";
        EXPECT_TRUE(trader.Boxes().empty()) << trader.Boxes().front().text;
        trader.LogIn();
        trader.Quit();
    }));
}

// The exit while the user folder's disk holds a write: the box "保存失败" that names what is
// not saved is drawn, takes the keyboard and is answered by a click while the disk still
// holds the write; the terminal then ends (once the disk lets its writer go).
TEST(DesktopXStorageStall, TheExitsBoxWhileTheDiskHoldsAWriteIsDrawnAndAClickClosesIt) {
    Desk desk(WithWindowManager());
    GuideFinished(desk);
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    // What the box said, as the session saw it while the disk still held the write.
    std::string seen;
    desk.OnRequest("Seen", [&](const std::vector<std::string>& args) {
        seen = args.empty() ? std::string() : args[0];
        return std::string("ok");
    });
    // The hand outlives the session's journey: the exit's box comes after it, once the
    // terminal's loop has ended, as it does for the trader.
    std::unique_ptr<XHand> hand;
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        hand = std::make_unique<XHand>(trader);
        hand->LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, *hand));
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        auto& parked = trader.App().m_pViewOrderParked->List();
        PlaceParked(trader, "3000");
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 1; }, 5000)) << "no parked order";
        trader.Wait(500);  // the door's thread has taken the write, which the disk holds
        // The question of the parked order is answered 确定: it leaves the file.
        ASSERT_NO_FATAL_FAILURE(hand->Quit());
        hand->AnswerNextBox("取消", [&trader] {
            std::string shown = "no box";
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The keyboard can come before the box's first expose on a busy machine:
                // the expose is given 3 s. A box the folder's lock keeps black stays so
                // for as long as the disk holds the write (minutes), and is still told.
                const QPointer<QMessageBox> shownBox = box;
                const bool drawn = trader.WaitFor(
                    [&] { return shownBox && shownBox->windowHandle() && shownBox->windowHandle()->isExposed(); }, 3000);
                shown = !shownBox ? std::string("the box closed unanswered")
                                  : box->windowTitle().toStdString() + ": " + box->text().toStdString() +
                                        (drawn ? "" : " (not drawn)");
            }
            trader.AskDesk("Seen", {trader.AskDesk("Frozen") == "yes" ? shown : "the disk answered first: " + shown});
            // The process ends once every thread of it has left the disk.
            trader.AskDesk("ThawIn", {"3"});
        });
    }));
    EXPECT_EQ(seen.rfind("保存失败: 退出时以下内容没有保存", 0), 0u) << seen;
    EXPECT_FALSE(Contains(seen, "(not drawn)")) << seen;
}

// The same on the desktop: while the trader types in a dialog run modally, the notice that
// the disk does not answer is on the screen at once, and the keys go on into the dialog.
TEST(DesktopXStorageStall, TheDiskNotAnsweringIsToldAtOnceOverAnOpenDialogWhichKeepsTheKeyboard) {
    Desk desk(WithWindowManager());
    GuideFinished(desk);
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        auto& parked = trader.App().m_pViewOrderParked->List();
        PlaceParked(trader, "3000");
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 1; }, 5000)) << "no parked order";
        bool asked = false;
        trader.WhenDialog([&](HWND dialog) {
            asked = true;
            XDesktop& x = hand.X();
            const xcb_window_t box = XHand::Window(trader.MessageWindow());
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(dialog); }, 10000)) << "the dialog has not the keyboard";
            const HWND field = XHand::Edit(Platform::GetDlgItem(dialog, 1283));  // the name
            Platform::SetFocus(field);
            EXPECT_TRUE(trader.WaitFor([&] { return x.Viewable(box) && !MessageWith(trader, "起没有响应").empty(); }, 20000))
                << "the notices waited behind the dialog: " << MessageWith(trader, "起没有响应");
            EXPECT_TRUE(hand.HasKeyboard(dialog)) << "the notice took the keyboard: the active window is " << x.ActiveWindow();
            x.Type("pm");
            EXPECT_TRUE(hand.Reads(field, "pm")) << "the keys went elsewhere";
            // Esc, the keys' way out: the notice may cover the dialog's buttons.
            hand.Press(XK_Escape);
        });
        trader.ChooseMenu({"选项", "保存当前配置"});
        EXPECT_TRUE(asked) << "no dialog";
        trader.CloseMessages();
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        EXPECT_TRUE(trader.WaitForMessage("已恢复响应", 10000)) << trader.ShownMessage();
        trader.CloseMessages();
        hand.Quit();
    }));
}

// The user folder's disk is full while the terminal runs: the lines of its log cannot be
// written, and the trader is told once, however many more come; with room again they
// are written, that failure among them.
TEST(StorageStall, ALogThatCannotBeWrittenIsToldOnce) {
    Desk desk;
    FullUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string log = user.Folder() + "/vxclient.log";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        // Whatever goes wrong, the exit gives up what it cannot save.
        trader.AnswerBoxes([](const Box& box) { return box.caption == "保存失败" ? Platform::IDCANCEL : Platform::IDOK; });
        trader.AskDesk("FillDisk");
        // More than the room left in the log file's last block.
        const auto logRecords = [&](int from, int to) {
            for (int i = from; i < to; ++i)
                VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "GLOBAL",
                                        "a record of the session " + std::to_string(i) + std::string(100, '.'));
        };
        logRecords(0, 100);
        ASSERT_TRUE(trader.WaitForMessage("保存日志失败", 10000)) << trader.ShownMessage();
        EXPECT_TRUE(Contains(trader.ShownMessage(), "保存日志失败: 无法写入 " + log + ": 磁盘已满")) << trader.ShownMessage();
        for (int round = 0; round < 3; ++round) {
            logRecords(100 + 100 * round, 200 + 100 * round);
            trader.Wait(2000);
        }
        EXPECT_EQ(Count(trader.ReadMessages(), "保存日志失败"), 1) << "told again";
        trader.CloseMessages();
        trader.AskDesk("MakeRoom");
        EXPECT_TRUE(trader.WaitFor([&] {
            std::string text;
            return Platform::ReadWholeFile(log, text) && Contains(text, "a record of the session 399.") &&
                   Contains(text, "保存日志失败: 无法写入 " + log);
        }))
            << "the log's lines were not written once there was room";
        trader.Quit();
    }));
}

}  // namespace
}  // namespace StorageStallJourney
