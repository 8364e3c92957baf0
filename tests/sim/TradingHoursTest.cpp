// Each product's own trading hours at the broker with the trading hours on: through the
// evening, past midnight and the next day, which products' orders the broker takes, what
// the refusals of the others say (that the product does not trade now, and when it
// opens), and what status it publishes for each product and exchange; the evening before
// a holiday and the holiday itself hold no session. While a product does not trade, its
// quotes stand still and none is published. Every futures product listed has its hours.
#include <iterator>
#include <map>
#include <set>

#include "ShippedCalendar.h"
#include "TradingHelpers.h"
#include "sim/TradingHours.h"
#include "sim/Universe.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

const char* const kProducts[] = {"cu", "au", "rb", "wr", "m", "jd", "SR", "AP", "IF", "T"};
const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX"};

class TradingHoursTest : public BrokerTest {
protected:
    // A broker keeping the products' hours and the shipped calendar, its clock at `start`.
    void StartAt(Sim::TimeMs start) {
        Sim::BrokerOptions o = Options();
        o.clockStart = start;
        o.core.tradingHours = true;
        o.core.calendar = VxTest::ShippedCalendar();
        o.config.investors[0].initialDeposit = 1e9;  // every order taken is covered
        StartBroker(o);
        client = LoggedIn();
        broker->Run([&](Sim::BrokerCore& core) {
            for (const char* product : kProducts)
                for (const Sim::Instrument& in : core.GetUniverse().All())
                    if (in.productId == product && in.IsFuture()) {
                        instruments[product] = {in.id, core.GetMarket().Get(in.index).preSettlement};
                        break;
                    }
        });
        ASSERT_EQ(instruments.size(), std::size(kProducts));
    }

    // Moves the clock to `t` and sends an order of one lot for each product: the products
    // whose orders were taken, and the status the returns published so far give each
    // product and exchange (a product's is the latest return naming it or its exchange),
    // read once every order was answered, so after the statuses sent before them.
    std::pair<std::set<std::string>, std::map<std::string, char>> At(Sim::TimeMs t) {
        broker->AdvanceTime(t - clock);
        clock = t;
        std::set<std::string> taken;
        for (const char* product : kProducts) {
            const auto& [id, price] = instruments[product];
            const std::string ref = Send(*client, {id, Direction::Buy, OffsetFlag::Open, price, 1});
            EXPECT_TRUE(client->rec.WaitFor([&](const std::vector<Event>& ev) {
                for (const Event& e : ev)
                    if (e.name == "OnRtnOrder" && ref == e.As<CThostFtdcOrderField>().OrderRef &&
                        e.As<CThostFtdcOrderField>().OrderStatus != OrderStatus::Unknown)
                        return true;
                return false;
            })) << product;
            const auto returns = OrderReturns(*client, ref);
            if (returns.empty()) continue;
            if (returns.back().OrderSubmitStatus != OrderSubmitStatus::InsertRejected) {
                taken.insert(product);
                continue;
            }
            refusals[product] = Platform::GbkToUtf8(returns.back().StatusMsg);
            EXPECT_EQ(refusals[product].rfind(std::string("已撤单报单被拒绝") + Sim::HoursOf(product)->exchange + ":" +
                                                  product + " 当前不在交易时段，",
                                              0),
                      0u)
                << refusals[product];
        }
        std::map<std::string, char> shown;
        for (const Event& e : client->rec.All("OnRtnInstrumentStatus")) {
            const auto f = e.As<CThostFtdcInstrumentStatusField>();
            if (f.InstrumentID[0]) {
                shown[f.InstrumentID] = f.InstrumentStatus;
                continue;
            }
            shown[f.ExchangeID] = f.InstrumentStatus;
            for (const Sim::ProductHours& h : Sim::AllProductHours())
                if (std::string(f.ExchangeID) == h.exchange) shown[h.product] = f.InstrumentStatus;
        }
        return {taken, shown};
    }

    // A moment of a month: the products taking orders and the exchanges trading then,
    // each a space-separated list.
    struct Moment {
        int day, hour, minute;
        const char* products;
        const char* exchanges;
    };

    // Checks the moments of the month one after the other.
    void Expect(int year, int month, std::initializer_list<Moment> moments) {
        for (const Moment& m : moments) {
            SCOPED_TRACE(std::to_string(m.day) + " " + std::to_string(m.hour) + ":" + std::to_string(m.minute));
            Expect(Sim::FromChina(year, month, m.day, m.hour, m.minute), m.products, m.exchanges);
        }
    }

    // One moment: exactly the products listed take orders and are shown trading, and
    // exactly the exchanges listed are shown trading.
    void Expect(Sim::TimeMs t, const std::string& products, const std::string& exchanges) {
        const auto [taken, shown] = At(t);
        std::string takenText;
        for (const char* p : kProducts)
            if (taken.count(p)) takenText += (takenText.empty() ? "" : " ") + std::string(p);
        EXPECT_EQ(takenText, products);
        auto listed = [](const std::string& list, const std::string& name) {
            const bool in = (" " + list + " ").find(" " + name + " ") != std::string::npos;
            return in ? InstrumentStatus::Continous : InstrumentStatus::NoTrading;
        };
        auto shownOf = [&shown = shown](const std::string& name) {
            auto it = shown.find(name);
            return it == shown.end() ? '\0' : it->second;
        };
        for (const char* p : kProducts) EXPECT_EQ(shownOf(p), listed(products, p)) << p;
        for (const char* ex : kExchanges) EXPECT_EQ(shownOf(ex), listed(exchanges, ex)) << ex;
    }

    std::unique_ptr<TraderClient> client;
    std::map<std::string, std::pair<std::string, double>> instruments;  // product -> (instrument, price)
    std::map<std::string, std::string> refusals;  // product -> the text its latest order was refused with
    Sim::TimeMs clock = 0;
};

}  // namespace

// Tuesday 2026-12-08 from 20:30 (the trading day 20261209) to Wednesday afternoon.
TEST_F(TradingHoursTest, EachProductTakesOrdersAndIsShownTradingOnlyInItsOwnSessions) {
    clock = Sim::FromChina(2026, 12, 8, 20, 30);
    StartAt(clock);
    Expect(2026, 12, {{8, 20, 59, "", ""}});
    EXPECT_EQ(refusals["rb"], "已撤单报单被拒绝SHFE:rb 当前不在交易时段，21:00 开始交易");
    EXPECT_EQ(refusals["jd"], "已撤单报单被拒绝DCE:jd 当前不在交易时段，12月9日 9:00 开始交易");
    EXPECT_EQ(refusals["T"], "已撤单报单被拒绝CFFEX:T 当前不在交易时段，12月9日 9:30 开始交易");
    Expect(2026, 12, {
        {8, 21, 0, "cu au rb m SR", "SHFE DCE CZCE"},
        {8, 22, 59, "cu au rb m SR", "SHFE DCE CZCE"},
        {8, 23, 0, "cu au", "SHFE"},
        {9, 0, 59, "cu au", "SHFE"},
        {9, 1, 0, "au", "SHFE"},
        {9, 2, 29, "au", "SHFE"},
        {9, 2, 30, "", ""},
        {9, 10, 15, "IF T", "CFFEX"},  // the commodity exchanges' break; CFFEX has none
        {9, 15, 0, "T", "CFFEX"},      // treasury futures trade to 15:15
        {9, 15, 14, "T", "CFFEX"},
        {9, 15, 15, "", ""},
    });
    EXPECT_EQ(broker->TradingDay(), "20261209");
}

// Thursday 2026-09-24 is the last trading day before 中秋 (Friday to Sunday): its evening
// holds no night session, the holiday no session at all; Monday trades again.
TEST_F(TradingHoursTest, TheEveningBeforeAHolidayAndTheHolidayHoldNoSession) {
    clock = Sim::FromChina(2026, 9, 24, 20, 30);
    StartAt(clock);
    EXPECT_EQ(broker->TradingDay(), "20260928");
    Expect(2026, 9, {
        {24, 21, 0, "", ""},
        {25, 0, 30, "", ""},
        {25, 10, 0, "", ""},
        {27, 21, 0, "", ""},
        {28, 10, 0, "cu au rb wr m jd SR AP IF T", "SHFE DCE CZCE CFFEX"},
    });
}

// Within the commodity exchanges' morning break rb does not trade: its quote stands still
// and is not published, while the treasury futures trade on; from 10:30 rb moves again.
TEST_F(TradingHoursTest, WhileAProductDoesNotTradeItsQuoteStandsStillAndIsNotPublished) {
    clock = Sim::FromChina(2026, 12, 9, 10, 14);
    StartAt(clock);
    const std::string rb = instruments["rb"].first, t = instruments["T"].first;
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    ASSERT_TRUE(md.Login());
    ASSERT_EQ(md.Subscribe({rb, t}), 0);
    ASSERT_TRUE(md.rec.WaitCount("OnRspSubMarketData", 2));
    // Moves the clock to `to` a few seconds at a time (a longer move publishes only its
    // last step): rb's quote then, and the quotes of rb and T published so far, counted
    // once all arrived (a request's answer comes after what was sent before it).
    struct Seen {
        CThostFtdcDepthMarketDataField rb;
        std::size_t rbQuotes, tQuotes;
    };
    int probes = 0;
    auto seenAt = [&](Sim::TimeMs to) {
        for (; clock < to; clock += 5000) broker->AdvanceTime(5000);
        const std::size_t answered = md.rec.Count("OnRspUnSubMarketData");
        md.Subscribe({"probe" + std::to_string(++probes)}, false);
        EXPECT_TRUE(md.rec.WaitCount("OnRspUnSubMarketData", answered + 1));
        return Seen{QuoteOf(*client, rb), md.Ticks(rb), md.Ticks(t)};
    };
    const Seen atBreak = seenAt(Sim::FromChina(2026, 12, 9, 10, 15));
    EXPECT_GT(atBreak.rbQuotes, 100u);  // two a second until 10:15
    const Seen inBreak = seenAt(Sim::FromChina(2026, 12, 9, 10, 29));
    EXPECT_EQ(inBreak.rbQuotes, atBreak.rbQuotes);
    EXPECT_GT(inBreak.tQuotes, atBreak.tQuotes + 100);
    EXPECT_DOUBLE_EQ(inBreak.rb.LastPrice, atBreak.rb.LastPrice);
    EXPECT_DOUBLE_EQ(inBreak.rb.BidPrice1, atBreak.rb.BidPrice1);
    EXPECT_EQ(inBreak.rb.AskVolume1, atBreak.rb.AskVolume1);
    EXPECT_EQ(inBreak.rb.Volume, atBreak.rb.Volume);
    EXPECT_DOUBLE_EQ(inBreak.rb.OpenInterest, atBreak.rb.OpenInterest);
    EXPECT_STREQ(inBreak.rb.UpdateTime, atBreak.rb.UpdateTime);
    const Seen reopened = seenAt(Sim::FromChina(2026, 12, 9, 10, 31));
    EXPECT_GT(reopened.rbQuotes, inBreak.rbQuotes + 100);
    EXPECT_STRNE(reopened.rb.UpdateTime, atBreak.rb.UpdateTime);
}

// When a product next opens, from moments outside its sessions: after a break, the night
// session, the next day (the Friday night session ending, a product without one), over
// the weekend and over a holiday.
TEST(TradingHours, TheNextOpeningIsTheFirstMinuteAProductTradesAgain) {
    const Calendar::TradingCalendar calendar = VxTest::ShippedCalendar();
    const struct {
        const char* product;
        int month, day, hour, minute;  // of 2026
        int opensMonth, opensDay, opensHour, opensMinute;
    } cases[] = {
        {"rb", 12, 9, 10, 20, 12, 9, 10, 30},   {"rb", 12, 9, 15, 0, 12, 9, 21, 0},
        {"IF", 12, 9, 11, 30, 12, 9, 13, 0},    {"jd", 12, 9, 15, 0, 12, 10, 9, 0},
        {"rb", 12, 11, 23, 0, 12, 14, 9, 0},    {"cu", 12, 12, 1, 0, 12, 14, 9, 0},
        {"au", 12, 12, 2, 30, 12, 14, 9, 0},    {"m", 12, 13, 22, 0, 12, 14, 9, 0},
        {"rb", 9, 24, 21, 0, 9, 28, 9, 0},      {"T", 9, 30, 15, 15, 10, 8, 9, 30},
        {"rb", 12, 9, 9, 0, 12, 9, 9, 0},  // trading: now
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.product) + " " + std::to_string(k.month) + "-" + std::to_string(k.day) + " " +
                     std::to_string(k.hour) + ":" + std::to_string(k.minute));
        const Sim::TimeMs opens =
            Sim::NextOpening(*Sim::HoursOf(k.product), Sim::FromChina(2026, k.month, k.day, k.hour, k.minute, 30), calendar);
        EXPECT_EQ(Sim::DateText(opens) + " " + Sim::TimeText(opens),
                  Sim::DateText(Sim::FromChina(2026, k.opensMonth, k.opensDay)) + " " +
                      Sim::TimeText(Sim::FromChina(2026, 1, 1, k.opensHour, k.opensMinute)));
    }
}

TEST(TradingHours, EveryFutureProductListedHasItsHoursAtItsExchange) {
    const Sim::Universe universe = Sim::Universe::Build("20261209");
    for (const Sim::Instrument& in : universe.All()) {
        if (!in.IsFuture()) continue;
        const Sim::ProductHours* hours = Sim::HoursOf(in.productId);
        ASSERT_NE(hours, nullptr) << in.productId;
        EXPECT_EQ(in.exchange, hours->exchange) << in.productId;
    }
}
