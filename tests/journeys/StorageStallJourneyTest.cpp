// The trading screen while the disk of the user folder does not answer (its file system
// frozen, as fsfreeze does to it): after a parked order gives the folder a write that
// the disk holds, quotes go on updating the screen, 选项设置 opens, a working order is
// cancelled at the broker, the trader hears once that the disk does not answer and once
// that it answers again, and what was held is written then. And the log on a full disk:
// its lines that cannot be written are told once, and written once there is room.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Desk.h"
#include "FrozenDisk.h"
#include "FullUserFolder.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "settings/Folders.h"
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

// A desk whose user folder is a disk of its own that a session freezes and thaws through
// the desk ("Freeze", "Thaw"): the program folder is made an installed copy's, so that
// the trader's files go to the data folder, where the disk is mounted.
class FrozenUserFolder {
public:
    explicit FrozenUserFolder(Desk& desk) : folder_(InstalledUserFolder(desk)), disk_(folder_) {
        if (!disk_.Mounted()) return;
        desk.OnRequest("Freeze", [this](const std::vector<std::string>&) { return disk_.Freeze() ? "ok" : disk_.Why(); });
        desk.OnRequest("Thaw", [this](const std::vector<std::string>&) {
            disk_.Thaw();
            return std::string("ok");
        });
    }
    bool Mounted() const { return disk_.Mounted(); }
    const std::string& Why() const { return disk_.Why(); }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    VxTest::FrozenDisk disk_;
};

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
        HWND panel = trader.FillOrderPanel("m2705", "买入", "开仓", 2, "3000");
        trader.WhenDialog([&](HWND dialog) {
            trader.ClickButton(dialog, "预埋(本地)，手动发出");
            trader.ClickButton(dialog, "确定");
        });
        trader.ClickButton(panel, "预埋/条件");
        ASSERT_TRUE(trader.WaitFor([&] { return parked.GetItemCount() == 1; }, 5000)) << "no parked order";

        // Quotes go on: the market moved at the broker shows in the quote table.
        auto& quotes = trader.App().m_pViewQuoteList->List();
        const Trader::BrokerQuote cu = trader.Quote("cu2705");
        const double moved = cu.last + 200 * cu.tick;
        ASSERT_EQ(trader.AskDesk("SetQuote", {"cu2705", Trader::PriceText(moved, cu.tick), Trader::PriceText(moved - cu.tick, cu.tick),
                                              "10", Trader::PriceText(moved + cu.tick, cu.tick), "10"}),
                  "ok");
        EXPECT_TRUE(trader.WaitFor(
            [&] {
                const int row = Trader::FindRow(quotes, "合约", "cu2705");
                if (row < 0) return false;
                const std::string last = Trader::Cell(quotes, row, "最新价");
                return !last.empty() && std::fabs(std::stod(last) - moved) <= 10 * cu.tick;
            },
            5000))
            << "the quotes stopped while the disk held a write";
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
        ASSERT_TRUE(trader.WaitForMessage("秒没有响应", 15000)) << trader.ShownMessage();
        trader.Wait(5000);  // two more looks at the disk
        EXPECT_EQ(Count(trader.ReadMessages(), "所在的磁盘已有"), 1);
        trader.CloseMessages();
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        EXPECT_TRUE(trader.WaitForMessage("已恢复响应", 10000)) << trader.ShownMessage();
        EXPECT_EQ(Count(trader.ReadMessages(), "所在的磁盘已有"), 0) << "the stall told again";
        trader.CloseMessages();
        EXPECT_TRUE(trader.WaitFor([&] {
            std::string text;
            return Platform::ReadWholeFile(kept, text) && Contains(text, "预埋单 m2705");
        }))
            << "the parked order was not written once the disk answered";
        trader.Quit();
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
