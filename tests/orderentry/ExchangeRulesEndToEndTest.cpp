// Each exchange's close rules through the broker and the terminal together: a lot bought
// on one day, the terminal started on the next, a lot bought that day, then a close of
// the kind the exchange takes. The broker's fee and close profit, the terminal's, and the
// position's yesterday and today volumes in the terminal agree with the exchange's rules:
// SHFE closes 平今 from today's lots and 平仓 from earlier ones; DCE, CZCE and CFFEX close
// first opened, first closed whatever the offset; a lot opened that day is charged at
// the close-today rate, an earlier one at the close rate, except that CFFEX and DCE
// charge at the close-today rate as many lots as are left of the day's opens, whichever
// it took, and DCE charges the opens so counted at that (day-trade) rate too.
#include <map>
#include <string>

#include "SimControl.h"
#include "SimTerminal.h"
#include "sim/BrokerCore.h"

namespace OrderTest {
namespace {

struct CloseCase {
    const char* instrument;
    int exchange;
    int offset;  // as the trader gives it
    double volume;
    bool openedToday;  // a lot is bought on the second day too
    // Prices: bought on the first day, settled, bought on the second day, closed.
    double old, settle, fresh, price;
    double tick;
    // Expected, worked out by hand from the broker's rates.
    double fee, closeProfit, earlierLeft, todayLeft;
};

// IF 3523.4 × 300 × 0.00023 (close today) = 243.1146, × 0.000023 (close) = 24.31146,
// both in one trade 267.42606; jm 1625.5 × 60 × 0.0001 = 9.753, with × 0.00014 = 13.6542
// 23.4072; AP 5 (close) and 20 (close today) a lot; MA 2 (close) and 6 (close today) a
// lot; cu 68330 × 5 × 0.0001 = 34.165 and × 0.00005 = 17.0825. Close profit against
// today's open price, or the settlement price: IF (3523.4 - 3510) × 300 = 4020 for the
// lot held from before, (3523.4 - 3520) × 300 = 1020 for today's; MA (2533 - 2510) × 10 =
// 230 and (2533 - 2520) × 10 = 130.
const CloseCase kCases[] = {
    {"cu2405", CVxEnumExchangeType::SHFE, CVxEnumOffsetFlag::CloseToday, 1, true, 68000, 68100, 68200, 68330, 10,
     34.17, 650, 1, 0},
    {"cu2406", CVxEnumExchangeType::SHFE, CVxEnumOffsetFlag::Close, 1, true, 68000, 68100, 68200, 68330, 10, 17.08,
     1150, 0, 1},
    // The lot held from before goes, charged at the close-today rate: a lot was bought today.
    {"IF2401", CVxEnumExchangeType::CFFEX, CVxEnumOffsetFlag::Close, 1, true, 3500, 3510, 3520, 3523.4, 0.2, 243.11,
     4020, 0, 1},
    {"IF2402", CVxEnumExchangeType::CFFEX, CVxEnumOffsetFlag::Close, 2, true, 3500, 3510, 3520, 3523.4, 0.2, 267.43,
     5040, 0, 0},
    // The trader's 平今 goes out as 平仓, as CFFEX takes it; with no lot bought that day
    // it closes the earlier one at the close rate.
    {"IF2403", CVxEnumExchangeType::CFFEX, CVxEnumOffsetFlag::CloseToday, 1, false, 3500, 3510, 3520, 3523.4, 0.2,
     24.31, 4020, 0, 0},
    // The lot held from before goes, charged at the day-trade rate: a lot was bought
    // today (and that buy is charged at the day-trade rate too).
    {"jm2405", CVxEnumExchangeType::DCE, CVxEnumOffsetFlag::Close, 1, true, 1600, 1610, 1620, 1625.5, 0.5, 13.65, 930,
     0, 1},
    {"jm2409", CVxEnumExchangeType::DCE, CVxEnumOffsetFlag::Close, 2, true, 1600, 1610, 1620, 1625.5, 0.5, 23.41,
     1260, 0, 0},
    {"AP405", CVxEnumExchangeType::CZCE, CVxEnumOffsetFlag::Close, 1, true, 8000, 8010, 8020, 8033, 1, 5, 230, 0, 1},
    {"AP410", CVxEnumExchangeType::CZCE, CVxEnumOffsetFlag::Close, 2, true, 8000, 8010, 8020, 8033, 1, 25, 360, 0, 0},
    // Methanol is charged by the lot.
    {"MA405", CVxEnumExchangeType::CZCE, CVxEnumOffsetFlag::Close, 2, true, 2500, 2510, 2520, 2533, 1, 8, 360, 0, 0},
};

class ExchangeRules : public SimTerminal {
protected:
    // Puts the book at `price` on the side the order takes and waits for the trade.
    void Trade(const CloseCase& c, int direction, int offset, double volume, double price) {
        const bool buy = direction == CVxEnumDirection::Buy;
        const double other = buy ? price - c.tick : price + c.tick;
        ASSERT_TRUE(
            Sim::Testing::SetQuote(*broker, c.instrument, price, buy ? other : price, 50, buy ? price : other, 50));
        const std::size_t before = Core().Trades().size();
        service->MakeOrderByPanel(c.instrument, direction, offset, CVxDescriptorPrice(CVxTypePrice(price)),
                                  CVxDescriptorVolume(CVxTypeVolume(volume)), '1');
        ASSERT_TRUE(Wait([&] { return Core().Trades().size() > before && ChannelsDone(); })) << c.instrument;
    }
    // The broker's fee and close profit of the account's last trade in the instrument.
    std::pair<double, double> BrokerTrade(const std::string& instrument) {
        std::pair<double, double> out;
        broker->Run([&](Sim::BrokerCore& core) {
            for (const Sim::TradeInfo& t : core.FindAccount("000001")->Trades())
                if (instrument == t.field.InstrumentID) out = {t.commission, t.closeProfitByDate};
        });
        return out;
    }
};

TEST_F(ExchangeRules, EachExchangesCloseTakesItsLotsAtTheirDaysRatesInBrokerAndTerminalAlike) {
    ConfirmRecorder confirm;
    confirm.answer = 1;
    LogIn();
    service = std::make_unique<ServiceUserOrderAction>();
    for (const CloseCase& c : kCases) Trade(c, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 1, c.old);
    for (const CloseCase& c : kCases)
        ASSERT_TRUE(
            Sim::Testing::SetQuote(*broker, c.instrument, c.settle, c.settle - c.tick, 50, c.settle + c.tick, 50));
    // The broker settles the day at these prices and begins the next.
    broker->Run([](Sim::BrokerCore& core) { core.RollTo("20240103"); });
    ASSERT_EQ(broker->TradingDay(), "20240103");

    StartAgain();
    service = std::make_unique<ServiceUserOrderAction>();
    for (const CloseCase& c : kCases) {
        SCOPED_TRACE(c.instrument);
        if (c.openedToday) Trade(c, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 1, c.fresh);
        Trade(c, CVxEnumDirection::Sell, c.offset, c.volume, c.price);

        // The terminal's own figures of the closing trade.
        const CVxStructTrade* closing = nullptr;
        for (const auto& [key, trade] : Core().Trades())
            if (trade.InstrumentID == c.instrument && trade.Offset != CVxEnumOffsetFlag::Open) closing = &trade;
        ASSERT_NE(nullptr, closing);
        EXPECT_EQ(c.exchange == CVxEnumExchangeType::SHFE ? c.offset : int(CVxEnumOffsetFlag::Close),
                  closing->Offset.code);
        double closeProfit = 0;
        for (const CVxStructCloseDetail& slice : Core().CloseDetails())
            if (slice.InstrumentID == c.instrument && slice.TradeIDs[1] == closing->TradeID)
                closeProfit += slice.CloseProfit.value;
        // The terminal asks for the instrument's rates when it first needs them; the
        // trade is charged once they are in.
        EXPECT_TRUE(Wait([&] { return closing->Commission.value > 0; }));
        const auto [brokerFee, brokerProfit] = BrokerTrade(c.instrument);
        EXPECT_DOUBLE_EQ(c.fee, brokerFee);
        EXPECT_DOUBLE_EQ(c.fee, closing->Commission.value);
        EXPECT_DOUBLE_EQ(c.closeProfit, brokerProfit);
        EXPECT_DOUBLE_EQ(c.closeProfit, closeProfit);
        const CVxStructPosition* position = Core().FindPosition(
            CVxStructPosition::Key(c.instrument, CVxEnumDirection::Buy, '1', c.exchange));
        ASSERT_NE(nullptr, position);
        EXPECT_DOUBLE_EQ(c.earlierLeft, position->YdVolume.value);
        EXPECT_DOUBLE_EQ(c.todayLeft, position->TodayVolume.value);
    }
    // The day's fees, trade by trade (a DCE buy charged anew when a close counted it) and
    // in the account, the terminal's as the broker's.
    double brokerFees = 0;
    std::map<std::string, double> brokerTrades;
    broker->Run([&](Sim::BrokerCore& core) {
        for (const Sim::TradeInfo& t : core.FindAccount("000001")->Trades()) {
            brokerFees += t.commission;
            brokerTrades[std::string(t.field.InstrumentID) + "/" + t.field.TradeID] = t.commission;
        }
    });
    ASSERT_EQ(brokerTrades.size(), Core().Trades().size());
    for (const auto& [key, trade] : Core().Trades()) {
        const std::string id = trade.InstrumentID.ToString() + "/" + trade.TradeID.ToString();
        ASSERT_EQ(brokerTrades.count(id), 1u) << id;
        EXPECT_DOUBLE_EQ(brokerTrades[id], trade.Commission.value) << id;
    }
    EXPECT_NEAR(brokerFees, Core().GetAccount().Commission.value, 1e-6);
}

}  // namespace
}  // namespace OrderTest
