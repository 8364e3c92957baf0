// Each product's own trading hours at the broker with the trading hours on: through the
// evening, past midnight and the next day, which products' orders the broker takes and
// what status it publishes for each product and exchange; the evening before a holiday
// and the holiday itself hold no session. Every futures product listed has its hours.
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
            if (returns.back().OrderSubmitStatus != OrderSubmitStatus::InsertRejected)
                taken.insert(product);
            else
                EXPECT_EQ(Platform::GbkToUtf8(returns.back().StatusMsg),
                          std::string("已撤单报单被拒绝") + Sim::HoursOf(product)->exchange + ":当前状态禁止此项操作");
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
    Sim::TimeMs clock = 0;
};

}  // namespace

// Tuesday 2026-12-08 from 20:30 (the trading day 20261209) to Wednesday afternoon.
TEST_F(TradingHoursTest, EachProductTakesOrdersAndIsShownTradingOnlyInItsOwnSessions) {
    clock = Sim::FromChina(2026, 12, 8, 20, 30);
    StartAt(clock);
    Expect(2026, 12, {
        {8, 20, 59, "", ""},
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

TEST(TradingHours, EveryFutureProductListedHasItsHoursAtItsExchange) {
    const Sim::Universe universe = Sim::Universe::Build("20261209");
    for (const Sim::Instrument& in : universe.All()) {
        if (!in.IsFuture()) continue;
        const Sim::ProductHours* hours = Sim::HoursOf(in.productId);
        ASSERT_NE(hours, nullptr) << in.productId;
        EXPECT_EQ(in.exchange, hours->exchange) << in.productId;
    }
}
