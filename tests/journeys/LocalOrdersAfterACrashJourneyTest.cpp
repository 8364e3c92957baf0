// What the next log-in tells of the local orders a terminal left when it did not end
// cleanly, judged by the broker's own records: conditions triggered together whose
// requests the API's pace held in the terminal when it was killed are each named sent
// (the broker has it) or not sent, and none goes out twice; a damaged localorders.txt
// is told whole, line by line, and kept aside as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Desk.h"
#include "Trader.h"
#include "api/ApiGateway.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "orderentry/DialogOrderCondition.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "skin/list/ListImpl.h"
#include "views/ViewOrderParked.h"

namespace LocalOrdersAfterACrashJourney {
namespace {

using namespace Journey;
using Platform::HWND;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadText(const std::string& path) {
    std::string text;
    Platform::ReadWholeFile(path, text);
    return text;
}

// The part of a message from a heading up to the next empty line.
std::string Part(const std::string& message, const std::string& heading) {
    const std::size_t at = message.find(heading);
    if (at == std::string::npos) return std::string();
    const std::size_t end = message.find("\n\n", at);
    return message.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// How many orders the broker holds at each price.
std::map<std::string, int> BrokerOrdersByPrice(Trader& trader, double tick) {
    std::map<std::string, int> byPrice;
    std::istringstream lines(trader.AskDesk("Orders", {"000001"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string instrument, status;
        int traded = 0, total = 0;
        double price = 0;
        if (fields >> instrument >> status >> traded >> total >> price) ++byPrice[Trader::PriceText(price, tick)];
    }
    return byPrice;
}

int Count(const std::map<std::string, int>& byPrice) {
    int n = 0;
    for (const auto& [price, count] : byPrice) n += count;
    return n;
}

// A local condition typed into the order panel and its condition dialog: rb2705, buy one
// lot at `price` once 最新价 is above `trigger`.
void TypeCondition(Trader& trader, const std::string& price, const std::string& trigger) {
    auto& kept = trader.App().m_pViewOrderParked->List();
    const int before = kept.GetItemCount();
    HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, price);
    trader.WhenDialog([&](HWND dialog) {
        trader.ClickButton(dialog, "条件(本地)，当行情满足以下条件时");
        trader.TypeInto(Platform::GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER), trigger);
        trader.ClickButton(dialog, "确定");
    });
    trader.ClickButton(panel, "预埋/条件");
    ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == before + 1; }, 5000)) << "no row for " << price;
}

// Thirteen local conditions on rb2705 that one move of the market triggers together: the
// API's pace (six a second) lets six out at once and holds the others in the terminal,
// which is killed then. At the next log-in each condition the broker has is named sent,
// with what the broker holds of it, each other one not sent; none is sent again by
// itself, and 预埋单 stays empty. The file kept every condition the broker never got.
TEST(LocalOrdersAfterACrash, ConditionsHeldByThePaceWhenKilledAreEachNamedSentOrNotSent) {
    Desk desk;
    constexpr int kConditions = 13;
    // Each session is a process of its own: what the second needs of the first is noted
    // at the desk.
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string trigger = Trader::PriceText(q.last + 60 * q.tick, q.tick);
        std::string prices;
        for (int i = 0; i < kConditions; ++i) {
            const std::string price = Trader::PriceText(q.bid - (30 + i) * q.tick, q.tick);
            prices += price + " ";
            ASSERT_NO_FATAL_FAILURE(TypeCondition(trader, price, trigger));
        }
        trader.AskDesk("Note", {"prices", prices});
        trader.AskDesk("Note", {"trigger", trigger});
        trader.AskDesk("Note", {"tick", std::to_string(q.tick)});
        CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
        const double high = q.last + 80 * q.tick;
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", Trader::PriceText(high, q.tick), Trader::PriceText(high - q.tick, q.tick),
                                              "50", Trader::PriceText(high + q.tick, q.tick), "50"}),
                  "ok");
        ASSERT_TRUE(trader.WaitFor(
            [&] { return Count(BrokerOrdersByPrice(trader, q.tick)) >= 6 && gateway.PacedRequestCount() > 0; }, 10000))
            << "the pace held none back: " << trader.AskDesk("Orders", {"000001"});
        trader.AskDesk(kKillTerminal);
    }));
    const std::string file = ReadText(desk.UserFile("localorders.txt"));

    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        std::vector<std::string> prices;
        std::istringstream noted(trader.AskDesk("Recall", {"prices"}));
        for (std::string price; noted >> price;) prices.push_back(price);
        ASSERT_EQ(prices.size(), static_cast<std::size_t>(kConditions));
        const std::string trigger = trader.AskDesk("Recall", {"trigger"});
        const double tick = std::stod(trader.AskDesk("Recall", {"tick"}));
        const std::map<std::string, int> atTheBroker = BrokerOrdersByPrice(trader, tick);
        for (const std::string& price : prices) {
            if (atTheBroker.count(price)) continue;
            EXPECT_TRUE(Contains(file, " 1手 " + price + " 当")) << "not kept while it waited to be sent: " << price;
        }
        trader.LogIn();
        ASSERT_TRUE(trader.WaitForMessage("上次运行结束")) << trader.ShownMessage();
        std::string told;
        for (const std::string& message : trader.ReadMessages())
            if (Contains(message, "上次运行结束")) told = message;
        const std::string notSent = Part(told, "尚未发出, 已失效:"), sent = Part(told, "已发出, 不会再次发出:");
        int toldSent = 0, toldNotSent = 0;
        for (const std::string& price : prices) {
            const int at = atTheBroker.count(price) ? atTheBroker.at(price) : 0;
            EXPECT_LE(at, 1) << price << " sent twice";
            const std::string line = "条件单(本地) rb2705 买 开仓 1手 " + price + " 当最新价＞" + trigger + "时发出";
            // One the broker has is named sent, or not at all where the broker's first
            // answer came, and its entry left the file, before the kill (a slow machine);
            // one the broker has not is named not sent.
            const bool namedSent = Contains(sent, line + "\n    经纪公司已收到: ");
            if (namedSent) {
                EXPECT_EQ(at, 1) << price << " named sent:\n" << told;
            }
            EXPECT_EQ(Contains(notSent, line + "\n"), at == 0) << price << ":\n" << told;
            toldSent += namedSent;
            toldNotSent += at == 0;
        }
        EXPECT_GT(toldNotSent, 0) << "none was held in the terminal when it was killed";
        // How many are named sent depends on how many answers landed before the kill.
        std::printf("named sent: %d, not sent: %d\n", toldSent, toldNotSent);
        trader.CloseMessages();
        // Nothing goes out by itself; 预埋单 holds none of them again.
        trader.Wait(3000);
        EXPECT_EQ(BrokerOrdersByPrice(trader, tick), atTheBroker) << "sent again after the log-in";
        EXPECT_EQ(trader.App().m_pViewOrderParked->List().GetItemCount(), 0);
        trader.Quit();
    }));
}

// localorders.txt left with a NUL byte and garbled lines among good ones: the next log-in
// names every order in it, the NUL as its picture and each garbled line as it stands, up
// to the last line; the file is kept aside as it was, and once told the file is gone.
TEST(LocalOrdersAfterACrash, ADamagedFileIsToldWholeAndKeptAside) {
    Desk desk;
    const std::string path = desk.UserFile("localorders.txt");
    const std::string bytes = std::string("预埋单 m2705 买 开仓 2手 3000 手动发出\n") + "条件单(本地) rb2705 卖 平今 1手 3800" +
                              '\0' + " 当最新价≤3790时发出\n" + "预埋单 c2705 \xff\xfe 买 开仓 1手\n" +
                              "条件单(本地) i2705 买 开仓 1手 当最新价≥900时发出\tnot a mark\n" +
                              "条件单(本地) j2705 卖 平仓 1手 2000 当最新价≤1990时发出\tVxL00000000000000bb\n";
    ASSERT_TRUE(Platform::WriteFileAtomic(path, bytes, nullptr, 0600));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(trader.WaitForMessage("已失效")) << trader.ShownMessage();
        const std::string told = trader.ShownMessage();
        for (const std::string& order :
             {"预埋单 m2705 买 开仓 2手 3000 手动发出\n", "条件单(本地) rb2705 卖 平今 1手 3800␀ 当最新价≤3790时发出\n",
              "预埋单 c2705 �� 买 开仓 1手\n", "条件单(本地) i2705 买 开仓 1手 当最新价≥900时发出␉not a mark\n",
              "条件单(本地) j2705 卖 平仓 1手 2000 当最新价≤1990时发出\n"})
            EXPECT_TRUE(Contains(told, order)) << "not told whole: " << order << "\n" << told;
        EXPECT_TRUE(Contains(told, "原文件已保留为 " + path + ".bad")) << told;
        trader.CloseMessages();
        EXPECT_TRUE(trader.WaitFor([&] { return !std::filesystem::exists(path); }, 10000)) << "kept after it was told";
        trader.Quit();
    }));
    EXPECT_EQ(ReadText(path + ".bad"), bytes) << "the damaged file was not kept as it was";
}

}  // namespace
}  // namespace LocalOrdersAfterACrashJourney
