// Requests the terminal makes on its own while the trading API's pace holds some of them
// (six a second), on a desktop with a window manager (openbox), worked through the X
// server and judged by the broker's own records: conditional orders triggered together
// when the broker is lost go out once each or wait in 预埋单, told so, and can be
// withdrawn there, never told failed and sent later; 一键清仓 of many positions while the
// market runs away prices each close from the quote of the moment it leaves, and the
// account is flat at the broker right after the last one. A measured run (disabled, run by
// hand) prints the times of 全撤 and 一键清仓 of a hundred orders through the door beside
// the pace's floor.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Desk.h"
#include "NullPeer.h"
#include "SimControl.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XHand.h"
#include "api/ApiGateway.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "sim/BrokerCore.h"
#include "sim/Market.h"
#include "sim/TradingEngine.h"
#include "sim/Universe.h"
#include "skin/list/ListImpl.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderParked.h"
#include "views/ViewPosition.h"

namespace {

using namespace Journey;
using namespace Platform;

// ---------------------------------------------------------------- the broker's side

// One lot of each of `count` futures of SHFE, DCE and CZCE delivered from 2027 on with room
// to fall within the day's band, those taking the least margin first, bought by the investor's other terminal: at once through
// the book ("open"), or resting 30 ticks under it ("rest"). The instruments, a line each.
std::string BuyOneOfEach(Sim::Broker& broker, int count, bool rest) {
    std::string bought;
    broker.Run([&](Sim::BrokerCore& core) {
        Sim::Account* account = core.FindAccount("000001");
        if (!account) return;
        std::vector<std::pair<double, const Sim::Instrument*>> byMargin;
        for (const Sim::Instrument& in : core.GetUniverse().All()) {
            if (!in.IsFuture() || in.exchange == "CFFEX" || in.deliveryYear < 2027) continue;
            core.CatchUp(in.index);
            const Sim::Quote& q = core.GetMarket().Get(in.index);
            // Room for the market to fall 40 ticks within the day's band.
            if (q.ask > 0 && q.bid - 40 * in.tick > q.lower) byMargin.emplace_back(q.ask * in.multiple * in.marginRatio, &in);
        }
        std::sort(byMargin.begin(), byMargin.end());
        // Another terminal of the investor's: its returns reach the terminal through the private flow.
        VxTest::NullPeer session("the investor's other terminal");
        const Sim::SessionRef ref{1, core.NewSessionId(), "000001", "other"};
        for (const auto& [margin, in] : byMargin) {
            if (count == 0) break;
            const Sim::Quote& q = core.GetMarket().Get(in->index);
            TradeApi::CThostFtdcInputOrderField order{};
            std::snprintf(order.BrokerID, sizeof order.BrokerID, "9999");
            std::snprintf(order.InvestorID, sizeof order.InvestorID, "000001");
            std::snprintf(order.InstrumentID, sizeof order.InstrumentID, "%s", in->id.c_str());
            order.Direction = '0';
            order.CombOffsetFlag[0] = '0';
            order.CombHedgeFlag[0] = '1';
            order.OrderPriceType = '2';
            order.LimitPrice = rest ? q.bid - 30 * in->tick : q.ask + 10 * in->tick;
            order.TimeCondition = '3';
            order.VolumeCondition = '1';
            order.VolumeTotalOriginal = 1;
            order.ContingentCondition = '1';
            order.ForceCloseReason = '0';
            const std::size_t before = account->Orders().size();
            core.Engine().Insert(*account, session, ref, order, 0);
            if (account->Orders().size() == before) continue;  // refused
            bought += in->id + "\n";
            --count;
        }
    });
    return bought;
}

// Moves the market of each instrument down by `ticks`. Answers the number of orders the
// investor's day held at that instant, then a line "instrument bid tick" of each
// instrument's best bid before the move. The terminal is let have the new quotes before
// it hears the answer.
std::string MoveDown(Sim::Broker& broker, const std::vector<std::string>& instruments, int ticks) {
    std::ostringstream out;
    broker.Run([&](Sim::BrokerCore& core) {
        Sim::Account* account = core.FindAccount("000001");
        out << (account ? account->Orders().size() : 0) << "\n";
        for (const std::string& id : instruments) {
            const Sim::Instrument* in = core.GetUniverse().Find(id);
            if (!in) continue;
            core.CatchUp(in->index);
            const Sim::Quote q = core.GetMarket().Get(in->index);
            const double step = ticks * in->tick;
            Sim::Testing::SetQuote(core, id, q.last - step, q.bid - step, q.bidVolume, q.ask - step, q.askVolume);
            out << id << " " << q.bid << " " << in->tick << "\n";
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return out.str();
}

// A desk whose trader set F8 as the key of 一键清仓, closing at 对手价+5T (a step of the
// broker's market moves its bid by at most three ticks: a close priced from the quote it
// leaves at trades), and does not confirm panel orders, with the requests that open lots
// and move the market.
void PrepareDesk(Desk& desk) {
    const std::string settings = desk.UserFile("config/default.xml");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(settings, text));
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<m_CleanAllPositionsKey><![CDATA[ ]]>", "<m_CleanAllPositionsKey>F8"},
          {"<m_OrderPanelNeedConfirm>1<", "<m_OrderPanelNeedConfirm>0<"},
          {"PriceAdjust=\"2\"", "PriceAdjust=\"5\""}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    ASSERT_TRUE(WriteFileAtomic(settings, text));
    desk.OnRequest("BuyOneOfEach", [&desk](const std::vector<std::string>& args) {
        return BuyOneOfEach(*desk.GetBroker(), std::stoi(args.at(0)), args.at(1) == "rest");
    });
    desk.OnRequest("MoveDown", [&desk](const std::vector<std::string>& args) {
        return MoveDown(*desk.GetBroker(), std::vector<std::string>(args.begin() + 1, args.end()), std::stoi(args.at(0)));
    });
}

// ---------------------------------------------------------------- the trader's side

struct BrokerOrder {
    std::string instrument;
    char status = 0;
    int traded = 0;
    double price = 0;
};

std::vector<BrokerOrder> AtTheBroker(Trader& trader) {
    std::vector<BrokerOrder> orders;
    std::istringstream lines(trader.AskDesk("Orders", {"000001"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        BrokerOrder order;
        std::string status;
        int total = 0;
        fields >> order.instrument >> status >> order.traded >> total >> order.price;
        order.status = status.empty() ? 0 : status[0];
        orders.push_back(order);
    }
    return orders;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The positions the broker says are open.
std::size_t OpenLots(Trader& trader) { return Lines(trader.AskDesk("Lots", {"000001"})).size(); }

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A local condition typed into the standard panel and its condition dialog: rb2705, 最新价
// above `trigger`, then buy one lot at `price`.
void TypeCondition(Trader& trader, XHand& hand, const std::string& price, const std::string& trigger) {
    HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
    hand.Press(XK_Return);
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice), price));
    trader.WhenDialog([&](HWND dialog) {
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
            << "设置触发条件 did not open in front with the keyboard";
        hand.ClickButton(dialog, "条件(本地)，当行情满足以下条件时");
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(dialog, 1251), trigger));
        hand.ClickToClose(dialog, "确定");
    });
    hand.ClickButton(panel, "预埋/条件");
}

// The rows of 预埋单 by their price, with their state.
std::map<std::string, std::string> RowStates(ListCtrl::CListImpl& kept) {
    std::map<std::string, std::string> states;
    for (int row = 0; row < kept.GetItemCount(); ++row)
        states[Trader::Cell(kept, row, "报单价格")] = Trader::Cell(kept, row, "状态");
    return states;
}

// Thirteen local conditions on rb2705 (最新价 above a price the market is far under) buying
// a lot each at prices of their own, under the market. One move of the market triggers
// them all; the pace lets six out; the broker goes down while it holds the others, and
// comes back. Each condition either reached the broker once while its row reads 已发送,
// or its row waited (已触发待发), the trader told that it waits in 预埋单, never that it
// failed, and went out once after the log-in; a waiting one deleted never goes out.
TEST(DesktopXPace, ConditionsTriggeredTogetherWhenTheBrokerIsLostAreSentOnceOrWaitAsTold) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        auto& kept = trader.App().m_pViewOrderParked->List();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string trigger = Trader::PriceText(q.last + 60 * q.tick, q.tick);
        constexpr int kConditions = 13;
        std::vector<std::string> prices;
        for (int i = 0; i < kConditions; ++i) {
            prices.push_back(Trader::PriceText(q.bid - (30 + i) * q.tick, q.tick));
            ASSERT_NO_FATAL_FAILURE(TypeCondition(trader, hand, prices.back(), trigger));
            ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == i + 1; }, 10000)) << "no row for " << prices.back();
        }
        EXPECT_EQ(Trader::Cell(kept, 0, "触发条件"), "当最新价＞" + trigger + "时发出");
        ASSERT_NO_FATAL_FAILURE(ShowPane(trader, hand, "预埋单"));

        // The market leaps over the trigger; the broker goes down while the pace holds some.
        CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
        const double high = q.last + 80 * q.tick;
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", Trader::PriceText(high, q.tick), Trader::PriceText(high - q.tick, q.tick),
                                              "50", Trader::PriceText(high + q.tick, q.tick), "50"}),
                  "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return AtTheBroker(trader).size() >= 6 && gateway.PacedRequestCount() > 0; }, 10000))
            << "the pace held none back: " << AtTheBroker(trader).size() << " at the broker";
        EXPECT_EQ(trader.AskDesk("StopBroker"), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return !gateway.IsTradeLoggedIn(); }, 20000)) << "the lost front went unnoticed";
        trader.HandleQueued();

        // What waits says so, in its row and in a message naming 预埋单.
        std::vector<std::string> waiting;
        for (const auto& [price, state] : RowStates(kept))
            if (state == "已触发待发") waiting.push_back(price);
        EXPECT_FALSE(waiting.empty()) << "no row waits";
        std::size_t toldWaiting = 0;
        for (const std::string& message : trader.ReadMessages()) {
            EXPECT_EQ(message.find("下单失败"), std::string::npos) << message;
            if (message.rfind("预埋单等待发出: ", 0) == 0 && message.find("预埋单中等待发出") != std::string::npos)
                ++toldWaiting;
        }
        EXPECT_EQ(toldWaiting, waiting.size());
        trader.CloseMessages();

        // The trader deletes one that waits: it never goes out.
        ASSERT_FALSE(waiting.empty());
        const std::string withdrawn = waiting.front();
        const int row = Trader::FindRow(kept, "报单价格", withdrawn);
        ASSERT_GE(row, 0);
        const RECT cell = Trader::CellRect(kept, row, "报单价格");
        hand.Click(kept.m_hWnd, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        hand.Click(GetDlgItem(trader.App().m_pViewOrderParked->m_hWnd, 3502));  // 删除
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::FindRow(kept, "报单价格", withdrawn) < 0; }, 5000))
            << "the waiting row was not deleted";

        // The broker is back; the terminal logs in again by itself.
        trader.Wait(2000);
        EXPECT_EQ(trader.AskDesk("StartBroker"), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return gateway.IsTradeLoggedIn(); }, 60000)) << "no log-in after the restart";
        const auto allSent = [&] {
            for (const auto& [price, state] : RowStates(kept))
                if (state != "已发送") return false;
            return AtTheBroker(trader).size() >= static_cast<std::size_t>(kConditions - 1);
        };
        EXPECT_TRUE(trader.WaitFor(allSent, 20000)) << trader.AskDesk("Orders", {"000001"});
        trader.Wait(2000);

        // The broker's records: each row that remains once, the deleted one never.
        std::map<std::string, int> atTheBroker;
        for (const BrokerOrder& order : AtTheBroker(trader)) ++atTheBroker[Trader::PriceText(order.price, q.tick)];
        for (const std::string& price : prices) EXPECT_EQ(atTheBroker[price], price == withdrawn ? 0 : 1) << price;
        EXPECT_EQ(kept.GetItemCount(), kConditions - 1);
        for (const std::string& message : trader.ReadMessages()) EXPECT_EQ(message.find("下单失败"), std::string::npos) << message;
        trader.CloseMessages();
        hand.Quit();
    }, WindowManager::Openbox, PrepareDesk));
}

// 一键清仓 (F8) of many one-lot positions; right after the first six closes went out the
// market falls 20 ticks under every position. Each close that left afterwards is priced
// from the fallen quote (对手价+5T of its moment), not from the quote at the key, and the
// account is flat at the broker within a few seconds of the last close sent. Returns the
// seconds from the key to the last close at the broker and to flat.
void CloseEveryPositionInAFallingMarket(Trader& trader, XHand& hand, int positions, double& lastSent, double& flat) {
    const std::vector<std::string> instruments = Lines(trader.AskDesk("BuyOneOfEach", {std::to_string(positions), "open"}));
    ASSERT_EQ(instruments.size(), static_cast<std::size_t>(positions)) << "the broker opened fewer";
    ASSERT_TRUE(trader.WaitFor([&] { return OpenLots(trader) == instruments.size(); }, 10000));
    auto& rows = trader.App().m_pViewPosition->PositionList();
    CVxCore& core = CVxCore::GetInstance();
    ASSERT_TRUE(trader.WaitFor([&] { return rows.GetItemCount() == positions; }, 30000)) << rows.GetItemCount() << " rows";
    // The quotes of the log-in's snapshot are old: each instrument's market is followed
    // once a quote came after its position did.
    std::map<std::string, std::int64_t> snapshot;
    for (const std::string& id : instruments)
        if (const VxDataType::CVxStructQuote* quote = core.GetQuote(id)) snapshot[id] = quote->UpdateTime.time * 1000 + quote->UpdateTime.milliseconds;
    const auto followed = [&] {
        for (const std::string& id : instruments) {
            const VxDataType::CVxStructQuote* quote = core.GetQuote(id);
            if (!quote || !quote->BidPrice1.IsValid() || quote->UpdateTime.time * 1000 + quote->UpdateTime.milliseconds == snapshot[id])
                return false;
        }
        return true;
    };
    ASSERT_TRUE(trader.WaitFor(followed, 30000)) << "no quotes of the positions' instruments";
    const std::size_t before = AtTheBroker(trader).size();

    CThostApiGateway& gateway = *core.GetGateway();
    hand.Click(trader.App().m_pViewPosition->PositionList().m_hWnd);
    const auto key = std::chrono::steady_clock::now();
    hand.Press(XK_F8);
    // The first closes are at the broker, the others wait for the pace: the market falls.
    const auto firstOut = [&] {
        return AtTheBroker(trader).size() - before + gateway.PacedRequestCount() == instruments.size() &&
               gateway.PacedRequestCount() > 0;
    };
    ASSERT_TRUE(trader.WaitFor(firstOut, 5000)) << "no close waits for the pace";
    std::vector<std::string> args{"20"};
    args.insert(args.end(), instruments.begin(), instruments.end());
    const std::vector<std::string> moved = Lines(trader.AskDesk("MoveDown", args));
    ASSERT_EQ(moved.size(), instruments.size() + 1);
    const std::size_t atTheMove = std::stoul(moved[0]);
    std::map<std::string, std::pair<double, double>> bidBefore;  // instrument: bid, tick
    for (std::size_t i = 1; i < moved.size(); ++i) {
        std::istringstream fields(moved[i]);
        std::string id;
        double bid = 0, tick = 0;
        fields >> id >> bid >> tick;
        bidBefore[id] = {bid, tick};
    }

    const auto allSent = [&] { return AtTheBroker(trader).size() == before + instruments.size(); };
    ASSERT_TRUE(trader.WaitFor(allSent, 60000)) << AtTheBroker(trader).size() - before << " closes at the broker";
    lastSent = Seconds(key);
    EXPECT_TRUE(trader.WaitFor([&] { return OpenLots(trader) == 0; }, 5000))
        << "not flat a few seconds after the last close:\n" << trader.AskDesk("Orders", {"000001"});
    flat = Seconds(key);
    const std::vector<BrokerOrder> orders = AtTheBroker(trader);
    for (std::size_t i = atTheMove; i < orders.size(); ++i) {
        const auto& [bid, tick] = bidBefore[orders[i].instrument];
        EXPECT_LT(orders[i].price, bid - 10 * tick)
            << orders[i].instrument << " closed at the price of the key, not of its moment (bid before the fall " << bid << ")";
    }
    EXPECT_TRUE(trader.WaitFor([&] { return rows.GetItemCount() == 0; }, 10000)) << rows.GetItemCount();
}

TEST(DesktopXPace, ClosingEveryPositionPricesEachCloseFromTheQuoteOfItsMoment) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        double lastSent = 0, flat = 0;
        ASSERT_NO_FATAL_FAILURE(CloseEveryPositionInAFallingMarket(trader, hand, 32, lastSent, flat));
        std::printf("一键清仓 of 32 positions: the last close at the broker %.1f s after the key, flat at %.1f s\n",
                    lastSent, flat);
        for (const std::string& message : trader.ReadMessages()) EXPECT_EQ(message.find("失败"), std::string::npos) << message;
        trader.CloseMessages();
        hand.Quit();
    }, WindowManager::Openbox, PrepareDesk));
}

// How long a gesture's requests took through the door: from the moment the first of them
// had to wait for the pace (the first six went at once) to the moment the door was empty,
// the pace's own measure (its floor for a hundred: 16.0 s), and from the key to the last
// of them at the broker. The door is watched in the terminal itself, so that asking the
// broker does not hold the terminal's loop while the door works.
struct DoorTimes {
    double door = 0, atTheBroker = 0;
};

void TimeTheDoor(Trader& trader, std::chrono::steady_clock::time_point key, const std::function<bool()>& atTheBroker,
                 DoorTimes& times) {
    CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
    ASSERT_TRUE(trader.WaitFor([&] { return gateway.PacedRequestCount() > 0; }, 10000)) << "nothing waited for the pace";
    const auto firstWaited = std::chrono::steady_clock::now();
    ASSERT_TRUE(trader.WaitFor([&] { return gateway.PacedRequestCount() == 0; }, 60000));
    times.door = Seconds(firstWaited);
    ASSERT_TRUE(trader.WaitFor(atTheBroker, 60000));
    times.atTheBroker = Seconds(key);
}

// A measured run, by hand (--gtest_also_run_disabled_tests): 全撤 of 100 resting orders
// and 一键清仓 of 100 positions through the door, beside the floor the API's six requests
// a second set (six at once, the hundredth 16.0 s later).
TEST(DesktopXPace, DISABLED_AHundredCancelsAndClosesBesideTheApisPace) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        // 全撤 by its key.
        ASSERT_EQ(Lines(trader.AskDesk("BuyOneOfEach", {"100", "rest"})).size(), 100u) << "fewer than 100 instruments";
        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 100; }, 30000)) << working.GetItemCount();
        const auto resting = [&] {
            std::size_t count = 0;
            for (const BrokerOrder& order : AtTheBroker(trader)) count += order.status == '3';
            return count;
        };
        DoorTimes cancels;
        const auto key = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(CancelAllByItsKey(trader, hand));
        ASSERT_NO_FATAL_FAILURE(TimeTheDoor(trader, key, [&] { return resting() == 0; }, cancels));
        std::printf("全撤 of 100 resting orders: the door %.2f s (%.3f of the pace), the last at the broker %.2f s after the key\n",
                    cancels.door, 16.0 / cancels.door, cancels.atTheBroker);
        trader.CloseMessages();

        // 一键清仓 by its key, the market standing.
        const std::vector<std::string> instruments = Lines(trader.AskDesk("BuyOneOfEach", {"100", "open"}));
        ASSERT_EQ(instruments.size(), 100u) << "the broker opened fewer";
        auto& rows = trader.App().m_pViewPosition->PositionList();
        ASSERT_TRUE(trader.WaitFor([&] { return rows.GetItemCount() == 100; }, 30000)) << rows.GetItemCount() << " rows";
        trader.Wait(2000);  // the positions' quotes
        const std::size_t before = AtTheBroker(trader).size();
        hand.Click(rows.m_hWnd);
        DoorTimes closes;
        const auto closeKey = std::chrono::steady_clock::now();
        hand.Press(XK_F8);
        ASSERT_NO_FATAL_FAILURE(
            TimeTheDoor(trader, closeKey, [&] { return AtTheBroker(trader).size() == before + 100; }, closes));
        EXPECT_TRUE(trader.WaitFor([&] { return OpenLots(trader) == 0; }, 10000)) << "not flat";
        std::printf("一键清仓 of 100 positions: the door %.2f s (%.3f of the pace), the last at the broker %.2f s after the key\n",
                    closes.door, 16.0 / closes.door, closes.atTheBroker);
        trader.CloseMessages();
        hand.Quit();
    }, WindowManager::Openbox, PrepareDesk));
}

}  // namespace
