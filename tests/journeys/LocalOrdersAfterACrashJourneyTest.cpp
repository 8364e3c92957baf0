// What the next log-in tells of the local orders a terminal left when it did not end
// cleanly, judged by the broker's own records: conditions triggered together whose
// requests the API's pace held in the terminal when it was killed are each named sent
// (the broker has it) or not sent, and none goes out twice; one cut into pieces and
// killed between them is told by its lots, those the broker holds and those it never
// got; ones gone out on an earlier trading day are never called sent; a damaged
// localorders.txt is told whole, line by line, and kept aside as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Desk.h"
#include "FrozenUserFolder.h"
#include "Trader.h"
#include "api/ApiGateway.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dialogs/DialogMessageBox.h"
#include "orderentry/DialogOrderCondition.h"
#include "platform/AtomicFile.h"
#include "platform/MessageCore.h"
#include "platform/ui/Window.h"
#include "settings/UserFolder.h"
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

// A local condition typed into the order panel and its condition dialog: rb2705, buy
// `lots` at `price` once 最新价 is above `trigger`.
void TypeCondition(Trader& trader, const std::string& price, const std::string& trigger, int lots = 1) {
    auto& kept = trader.App().m_pViewOrderParked->List();
    const int before = kept.GetItemCount();
    HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", lots, price);
    trader.WhenDialog([&](HWND dialog) {
        trader.ClickButton(dialog, "条件(本地)，当行情满足以下条件时");
        trader.TypeInto(Platform::GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER), trigger);
        trader.ClickButton(dialog, "确定");
    });
    trader.ClickButton(panel, "预埋/条件");
    ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == before + 1; }, 5000)) << "no row for " << price;
}

// The line of the message that names a condition TypeCondition typed.
std::string ConditionLine(const std::string& price, const std::string& trigger, int lots = 1) {
    return "条件单(本地) rb2705 买 开仓 " + std::to_string(lots) + "手 " + price + " 当最新价＞" + trigger + "时发出";
}

// rb2705's book moved `ticks` above `q.last`: above every trigger TypeCondition was given
// below that (the stock 80 ticks: below `q.last` + 60 ticks).
void MoveAboveTheTriggers(Trader& trader, const Trader::BrokerQuote& q, int ticks = 80) {
    const double high = q.last + ticks * q.tick;
    ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", Trader::PriceText(high, q.tick), Trader::PriceText(high - q.tick, q.tick),
                                          "50", Trader::PriceText(high + q.tick, q.tick), "50"}),
              "ok");
}

// The last message the box holds with `part`, shown or behind a newer one; empty when
// none does.
std::string Queued(Trader& trader, const std::string& part) {
    std::string found;
    for (const auto& message : trader.App().m_pDlgMessageBox->Queue())
        if (Contains(message.text, part)) found = message.text;
    return found;
}

// The message of the log-in about the local orders the last run left: looked for behind
// newer ones too (a disk slow under load is told when it is late, whenever that is).
std::string ToldAtTheLogIn(Trader& trader) {
    std::string told;
    EXPECT_TRUE(trader.WaitFor([&] { return !(told = Queued(trader, "上次运行结束")).empty(); }, 20000))
        << trader.ShownMessage();
    return told;
}

// Thirteen local conditions on rb2705 that one move of the market triggers together: the
// API's pace (six a second) lets six out at once and holds the others in the terminal,
// which is killed then, before it handles any answer of the broker's. At the next log-in
// each condition the broker has is named sent, with what the broker holds of it, each
// other one not sent; none is sent again by itself, and 预埋单 stays empty. The file kept
// every condition the broker never got.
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
        // Every condition is on disk before the market moves: from the trigger on, the
        // terminal handles nothing more, its writes of the file included.
        const std::string path = desk.UserFile("localorders.txt");
        ASSERT_TRUE(trader.WaitFor(
            [&] {
                const std::string kept = ReadText(path);
                std::istringstream each(prices);
                for (std::string price; each >> price;)
                    if (!Contains(kept, " 1手 " + price + " 当")) return false;
                return true;
            },
            10000))
            << ReadText(path);
        CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
        ASSERT_NO_FATAL_FAILURE(MoveAboveTheTriggers(trader, q));
        // The terminal handles its messages one by one only until the quote triggered the
        // conditions and the pace held some back, and none from then on: an answer of the
        // broker's that the terminal handled would take its order out of the file (it went
        // out, and the trader sees what became of it), and how many did so before the kill
        // would depend on the machine's speed.
        ASSERT_TRUE(Platform::PumpUntil([&] { return gateway.PacedRequestCount() > 0; }, std::chrono::seconds(10)))
            << "the pace held none back: " << trader.AskDesk("Orders", {"000001"});
        const int letOut = kConditions - static_cast<int>(gateway.PacedRequestCount());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Count(BrokerOrdersByPrice(trader, q.tick)) < letOut && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(Count(BrokerOrdersByPrice(trader, q.tick)), letOut) << "the requests let out did not reach the broker";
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
        const std::string told = ToldAtTheLogIn(trader);
        const std::string notSent = Part(told, "尚未发出, 已失效:"), sent = Part(told, "已发出, 不会再次发出:");
        int toldSent = 0, toldNotSent = 0;
        for (const std::string& price : prices) {
            const int at = atTheBroker.count(price) ? atTheBroker.at(price) : 0;
            EXPECT_LE(at, 1) << price << " sent twice";
            const std::string line = ConditionLine(price, trigger);
            EXPECT_EQ(Contains(sent, line + "\n    经纪公司已收到: "), at == 1) << price << ":\n" << told;
            EXPECT_EQ(Contains(notSent, line + "\n"), at == 0) << price << ":\n" << told;
            (at == 1 ? toldSent : toldNotSent) += 1;
        }
        EXPECT_GT(toldNotSent, 0) << "none was held in the terminal when it was killed";
        EXPECT_GT(toldSent, 0) << "none reached the broker before the kill";
        trader.CloseMessages();
        // Nothing goes out by itself; 预埋单 holds none of them again.
        trader.Wait(3000);
        EXPECT_EQ(BrokerOrdersByPrice(trader, tick), atTheBroker) << "sent again after the log-in";
        EXPECT_EQ(trader.App().m_pViewOrderParked->List().GetItemCount(), 0);
        trader.Quit();
    }));
}

// The lots the broker holds at a price.
int BrokerLotsAt(Trader& trader, const std::string& price, double tick) {
    int lots = 0;
    std::istringstream lines(trader.AskDesk("Orders", {"000001"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string instrument, status;
        int traded = 0, total = 0;
        double at = 0;
        if (fields >> instrument >> status >> traded >> total >> at && Trader::PriceText(at, tick) == price) lots += total;
    }
    return lots;
}

// A local condition for rb2705 1,200 lots, above the exchange's largest order (500): it
// goes out in pieces, the first reaches the broker and the next is never answered, and
// the terminal is killed the moment the broker got the first, between them. The next
// log-in names the lots the broker holds of it as sent, with its orders, and the lots it
// never got as not sent.
TEST(LocalOrdersAfterACrash, AConditionKilledBetweenItsPiecesIsToldByItsLots) {
    Desk::Options options;
    options.firstDeposit = 1e8;  // 1,200 lots of margin
    Desk desk(options);
    constexpr int kLots = 1200;
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string trigger = Trader::PriceText(q.last + 60 * q.tick, q.tick);
        const std::string price = Trader::PriceText(q.bid - 30 * q.tick, q.tick);
        ASSERT_NO_FATAL_FAILURE(TypeCondition(trader, price, trigger, kLots));
        trader.AskDesk("Note", {"price", price});
        trader.AskDesk("Note", {"trigger", trigger});
        trader.AskDesk("Note", {"tick", std::to_string(q.tick)});
        ASSERT_EQ(trader.AskDesk("Unanswered", {"ReqOrderInsert", "1"}), "ok");
        ASSERT_NO_FATAL_FAILURE(MoveAboveTheTriggers(trader, q));
        // Killed at once: the condition was typed just now, and its first piece went out
        // only once the file held it as going out.
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Requests", {"ReqOrderInsert"}) != "0"; }, 10000))
            << "the first piece did not go out: " << trader.AskDesk("Orders", {"000001"});
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        const std::string price = trader.AskDesk("Recall", {"price"});
        const std::string line = ConditionLine(price, trader.AskDesk("Recall", {"trigger"}), kLots);
        const int sent = BrokerLotsAt(trader, price, std::stod(trader.AskDesk("Recall", {"tick"})));
        ASSERT_EQ(sent, 500) << "the broker holds not only the first piece";
        trader.LogIn();
        const std::string told = ToldAtTheLogIn(trader);
        EXPECT_TRUE(Contains(Part(told, "尚未发出, 已失效:"), line + " 中的 700手 (其余已发出)\n")) << told;
        const std::string namedSent = Part(told, "已发出, 不会再次发出:");
        EXPECT_TRUE(Contains(namedSent, line + "\n    经纪公司已收到: 委托 ")) << told;
        EXPECT_TRUE(Contains(namedSent, " 500手 未成交\n    其余 700手未发出, 已失效")) << told;
        trader.CloseMessages();
        trader.Quit();
    }));
}

// Two local conditions on rb2705, recorded, and the disk of the user folder then holding
// its writes while each is triggered. A request of a condition does not leave the terminal
// while the disk holds the condition's record as going out: killed then, the terminal
// would leave at the broker an order that the next start knows nothing of. The first,
// the disk held past its 5 s, waits no longer (as a stop must not) and goes out with the
// disk still held, the trader told that the disk does not answer. The second, of 600
// lots, goes out once the disk answers again and its record is written; the terminal is
// killed the moment the broker got its first piece (the next is never answered), and the
// next log-in names that piece sent and the rest not.
TEST(LocalOrdersAfterACrash, AConditionGoesOutOnceTheDiskHoldsItsRecordOrAnswersNoMore) {
    Desk::Options options;
    options.firstDeposit = 1e8;  // 600 lots of margin
    Desk desk(options);
    FrozenUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    const std::string path = user.Folder() + "/localorders.txt";
    constexpr int kLots = 600;
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string late = Trader::PriceText(q.bid - 30 * q.tick, q.tick);
        const std::string held = Trader::PriceText(q.bid - 31 * q.tick, q.tick);
        const std::string heldTrigger = Trader::PriceText(q.last + 100 * q.tick, q.tick);
        ASSERT_NO_FATAL_FAILURE(TypeCondition(trader, late, Trader::PriceText(q.last + 60 * q.tick, q.tick)));
        ASSERT_NO_FATAL_FAILURE(TypeCondition(trader, held, heldTrigger, kLots));
        trader.AskDesk("Note", {"line", ConditionLine(held, heldTrigger, kLots)});
        ASSERT_TRUE(trader.WaitFor([&] { return Contains(ReadText(path), " " + held + " "); }, 10000)) << ReadText(path);
        // The late one's insert and the held one's first piece are answered.
        ASSERT_EQ(trader.AskDesk("Unanswered", {"ReqOrderInsert", "2"}), "ok");
        CParkedOrderBook& book = trader.App().m_pViewOrderParked->Book();
        const auto requests = [&] { return trader.AskDesk("Requests", {"ReqOrderInsert"}); };
        // Triggered with the disk holding the record: watched for a second, well within
        // the 5 s after which the terminal stops waiting for the disk.
        const auto heldBack = [&](const std::string& before) {
            if (!trader.WaitFor([&] { return !book.GoingOut().empty(); }, 10000))
                return ::testing::AssertionFailure() << "not triggered";
            if (trader.WaitFor([&] { return requests() != before; }, 1000))
                return ::testing::AssertionFailure() << "went out while the disk held its record";
            return ::testing::AssertionSuccess();
        };

        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        ASSERT_NO_FATAL_FAILURE(MoveAboveTheTriggers(trader, q));
        EXPECT_TRUE(heldBack("0"));
        // The terminal looks at the disk every two seconds.
        EXPECT_TRUE(trader.WaitFor([&] { return requests() == "1"; }, (Utility::CUserFolder::kStallSeconds + 10) * 1000))
            << "held while the disk does not answer";
        EXPECT_EQ(trader.AskDesk("Frozen"), "yes");
        EXPECT_TRUE(trader.WaitFor([&] { return !Queued(trader, "起没有响应").empty(); }, 10000)) << trader.ShownMessage();
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        // Its request answered, the file is written without it: what the disk holds from
        // now on is given at the next trigger.
        ASSERT_TRUE(trader.WaitFor([&] { return book.GoingOut().empty() && !Contains(ReadText(path), " " + late + " "); },
                                   10000))
            << ReadText(path);
        trader.CloseMessages();

        ASSERT_EQ(trader.AskDesk("Freeze"), "ok");
        ASSERT_NO_FATAL_FAILURE(MoveAboveTheTriggers(trader, q, 120));
        EXPECT_TRUE(heldBack("1"));
        ASSERT_EQ(trader.AskDesk("Thaw"), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return requests() != "1"; }, 10000)) << "not sent once the disk answered";
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        const std::string line = trader.AskDesk("Recall", {"line"});
        trader.LogIn();
        const std::string told = ToldAtTheLogIn(trader);
        EXPECT_TRUE(Contains(Part(told, "尚未发出, 已失效:"), line + " 中的 100手 (其余已发出)\n")) << told;
        EXPECT_TRUE(Contains(Part(told, "已发出, 不会再次发出:"), line + "\n    经纪公司已收到: 委托 ")) << told;
        trader.CloseMessages();
        trader.Quit();
    }));
}

// Two conditions triggered whose requests the broker never took, the terminal killed, and
// the next start on the next trading day: its orders cannot show whether they went out,
// so neither is called sent; each is named with its day and its lots, to be checked on
// that day's statement.
TEST(LocalOrdersAfterACrash, ConditionsGoneOutOnAnEarlierDayAreNotCalledSent) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string trigger = Trader::PriceText(q.last + 60 * q.tick, q.tick);
        const std::string one = Trader::PriceText(q.bid - 30 * q.tick, q.tick);
        const std::string three = Trader::PriceText(q.bid - 31 * q.tick, q.tick);
        ASSERT_NO_FATAL_FAILURE(TypeCondition(trader, one, trigger));
        ASSERT_NO_FATAL_FAILURE(TypeCondition(trader, three, trigger, 3));
        trader.AskDesk("Note", {"lines", ConditionLine(one, trigger) + "\n" + ConditionLine(three, trigger, 3)});
        ASSERT_EQ(trader.AskDesk("Unanswered", {"ReqOrderInsert", "0", "2"}), "ok");
        ASSERT_NO_FATAL_FAILURE(MoveAboveTheTriggers(trader, q));
        // Both went out and the file says on which day.
        const std::string file = desk.UserFile("localorders.txt");
        ASSERT_TRUE(trader.WaitFor(
            [&] {
                const std::string kept = ReadText(file);
                return trader.AskDesk("Requests", {"ReqOrderInsert"}) == "2" &&
                       kept.find("\t20261214") != kept.rfind("\t20261214");
            },
            10000))
            << ReadText(file);
        trader.AskDesk(kKillTerminal);
    }));
    desk.RollToNextDay();
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        std::istringstream lines(trader.AskDesk("Recall", {"lines"}));
        trader.LogIn();
        const std::string told = ToldAtTheLogIn(trader);
        EXPECT_FALSE(Contains(told, "已发出")) << told;
        const std::string unknown = Part(told, "无法确定是否发出:");
        int lots = 1;
        for (std::string line; std::getline(lines, line); lots = 3)
            EXPECT_TRUE(Contains(unknown, line + " (交易日 20261214 开始发出, " + std::to_string(lots) + "手是否发出无法核对)\n"))
                << told;
        EXPECT_TRUE(Contains(unknown, "请查看该交易日的结算单; 未发出的如仍需要, 请重新下达。")) << told;
        trader.CloseMessages();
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
