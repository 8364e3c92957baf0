// Trades: the details an opening trade makes, which details a closing trade takes on each
// exchange, close profit by date and by trade with its closed-slice records, trade
// commission, and the counters of today's opens closed again the same day.
#include "CoreFixture.h"
#include "DayTradeCases.h"

namespace CoreTest {
namespace {

class Trades : public CoreFixture {
protected:
    void SetUp() override {
        for (const auto& [id, exchange] :
             {std::pair<const char*, int>{"rb2410", 1}, {"m2409", 2}, {"SR409", 3}, {"IF2406", 4}}) {
            AddInstrument(id, exchange, 10);
            SetQuote(id, 3010, 3000);
            SetMarginRate(id, 0.1, 0, 0.1, 0);
            SetCommissionRate(id, 0.0001, 0, 0.0001, 0, 0.0002, 0);
        }
    }

    double Held(const char* id, int direction, int exchange, bool today) {
        CVxStructPosition* position = FindPosition(id, direction, exchange);
        if (!position) return 0;
        return today ? position->TodayVolume.value : position->YdVolume.value;
    }
};

TEST_F(Trades, OpeningTradeMakesADetailAndChargesCommission) {
    CVxStructTrade* stored = ApplyTrade(Trade("rb2410", "T1", 1, 0, 2, 3000, Today("09:31:05"), "S1"));
    ASSERT_NE(nullptr, stored);
    EXPECT_DOUBLE_EQ(6, stored->Commission.value);  // 2 × 10 × 3000 × 0.0001
    EXPECT_DOUBLE_EQ(6, storage.GetAccount().Commission.value);

    ASSERT_EQ(1u, storage.Details().size());
    const CVxStructPositionDetail& detail = storage.Details().begin()->second;
    EXPECT_EQ("T1", detail.TradeID.ToString());
    EXPECT_EQ("S1", detail.OrderSysID.ToString());
    EXPECT_EQ(Today("09:31:05"), detail.OpenDateTime);
    EXPECT_EQ(CVxTypeDateTime::KindDateTime, detail.OpenDateTime.kind);
    EXPECT_DOUBLE_EQ(2, detail.OpenVolume.value);
    EXPECT_EQ(CVxEnumPositionDate::Today, detail.PositionDate.code);

    CVxStructPosition* position = FindPosition("rb2410", 1, 1);
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(2, position->TodayVolume.value);
    EXPECT_DOUBLE_EQ(2, position->ClosableToday.value);  // SHFE keeps today's apart
    EXPECT_DOUBLE_EQ(2, position->TodayOpenRemain.value);
    EXPECT_DOUBLE_EQ(6000, storage.GetAccount().CurrMargin.value);
}

TEST_F(Trades, ShfeClosesTodayAndOlderDetailsApart) {
    ApplyDetail(Detail("rb2410", 1, 2, 3005, Today("09:30:00"), "D1"));
    ApplyDetail(Detail("rb2410", 1, 5, 2990, Yesterday(), "Y1"));

    // A close-today of 3 finds only the 2 opened today; the rest closes nothing.
    ApplyTrade(Trade("rb2410", "C1", 2, CVxEnumOffsetFlag::CloseToday, 3, 3020));
    EXPECT_DOUBLE_EQ(0, Held("rb2410", 1, 1, true));
    EXPECT_DOUBLE_EQ(5, Held("rb2410", 1, 1, false));
    EXPECT_EQ(1u, storage.CloseDetails().size());

    // Any other close takes only older details, whatever the offset says.
    for (int offset : {CVxEnumOffsetFlag::Close, CVxEnumOffsetFlag::CloseYesterday}) {
        ApplyTrade(Trade("rb2410", "C" + std::to_string(offset + 10), 2, offset, 2, 3020));
    }
    EXPECT_DOUBLE_EQ(1, Held("rb2410", 1, 1, false));
    EXPECT_DOUBLE_EQ(1, FindPosition("rb2410", 1, 1)->Position.value);
    EXPECT_DOUBLE_EQ(1, FindPosition("rb2410", 1, 1)->ClosableOlder.value);
}

TEST_F(Trades, ClosingTradeReportsWhetherDetailsSufficed) {
    ApplyDetail(Detail("rb2410", 1, 2, 3005, Today(), "D1"));
    CAlgorithm& shfe = Algorithm(11);
    CVxStructTrade trade = Trade("rb2410", "C1", 2, CVxEnumOffsetFlag::CloseToday, 3, 3020);
    LinkRecord(storage, trade);
    EXPECT_FALSE(shfe.ClosePosition(trade));
    ApplyDetail(Detail("rb2410", 1, 2, 3005, Today("10:30:00"), "D2"));
    trade.Volume.value = 1;
    EXPECT_TRUE(shfe.ClosePosition(trade));
}

TEST_F(Trades, OtherExchangesCloseOldestFirstWhateverTheDate) {
    ApplyDetail(Detail("m2409", 2, 2, 3005, Today("09:30:00"), "D1"));
    ApplyDetail(Detail("m2409", 2, 1, 2990, Yesterday(), "Y1"));
    // The short closes the long position: the yesterday detail first.
    ApplyTrade(Trade("m2409", "C1", 1, CVxEnumOffsetFlag::CloseToday, 2, 3020));
    const CVxStructPosition* position = FindPosition("m2409", 2, 2);
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(0, position->YdVolume.value);
    EXPECT_DOUBLE_EQ(1, position->TodayVolume.value);
    ASSERT_EQ(2u, storage.CloseDetails().size());
    EXPECT_EQ("Y1", storage.CloseDetails().front().TradeIDs[0].ToString());
    EXPECT_EQ("D1", storage.CloseDetails().back().TradeIDs[0].ToString());
}

TEST_F(Trades, CloseProfitByDateAndByTrade) {
    ApplyDetail(Detail("rb2410", 1, 1, 2990, Yesterday(), "Y1"));
    ApplyTrade(Trade("rb2410", "C1", 2, CVxEnumOffsetFlag::Close, 1, 3050, Today("10:00:00")));

    ASSERT_EQ(1u, storage.CloseDetails().size());
    const CVxStructCloseDetail& slice = storage.CloseDetails().front();
    EXPECT_DOUBLE_EQ(500, slice.CloseProfit.value);         // against the settlement 3000
    EXPECT_DOUBLE_EQ(600, slice.CloseProfitByTrade.value);  // against the open price 2990
    EXPECT_DOUBLE_EQ(3000, slice.PreSettlementPrice.value);
    EXPECT_DOUBLE_EQ(3050, slice.TradePrice.value);
    EXPECT_DOUBLE_EQ(1, slice.Volume.value);
    EXPECT_EQ("C1", slice.TradeIDs[1].ToString());
    EXPECT_EQ(Today("10:00:00"), slice.CloseDate);
    EXPECT_EQ(Yesterday(), slice.OpenDate);
    EXPECT_NE(nullptr, slice.Instrument);

    const CVxStructPositionDetail& detail = storage.Details().begin()->second;
    EXPECT_DOUBLE_EQ(0, detail.Volume.value);
    EXPECT_DOUBLE_EQ(1, detail.CloseVolume.value);
    EXPECT_DOUBLE_EQ(500, detail.CloseProfit.value);
    EXPECT_DOUBLE_EQ(500, storage.GetAccount().CloseProfit.value);
    EXPECT_DOUBLE_EQ(500, FindPosition("rb2410", 1, 1)->CloseProfit.value);
    EXPECT_DOUBLE_EQ(0, storage.GetAccount().CurrMargin.value);
}

TEST_F(Trades, OlderDetailWithoutSettlementClosesAgainstItsOpenPrice) {
    CVxStructQuote quote = *storage.GetQuote("m2409");
    quote.PreSettlementPrice = CVxTypePrice();  // unset
    storage.StoreQuote(quote);
    ApplyDetail(Detail("m2409", 1, 1, 2990, Yesterday(), "Y1"));
    ApplyTrade(Trade("m2409", "C1", 2, CVxEnumOffsetFlag::Close, 1, 3050));
    EXPECT_DOUBLE_EQ(600, storage.CloseDetails().front().CloseProfit.value);
    EXPECT_DOUBLE_EQ(600, storage.GetAccount().CloseProfit.value);
}

TEST_F(Trades, CffexCountsTodaysOpensClosedAgain) {
    ApplyDetail(Detail("IF2406", 1, 2, 2990, Yesterday(), "Y1"));
    ApplyTrade(Trade("IF2406", "O1", 1, CVxEnumOffsetFlag::Open, 3, 3000));
    ApplyTrade(Trade("IF2406", "C1", 2, CVxEnumOffsetFlag::Close, 5, 3100));
    const CVxStructPosition* position = FindPosition("IF2406", 1, 4);
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(3, position->RoundTripVolume.value);
    EXPECT_DOUBLE_EQ(3 * 10 * 3100, position->RoundTripAmount.value);
    EXPECT_DOUBLE_EQ(0, position->TodayOpenRemain.value);
    EXPECT_DOUBLE_EQ(0, position->Position.value);

    // Elsewhere no turnover is kept.
    ApplyTrade(Trade("m2409", "O2", 1, CVxEnumOffsetFlag::Open, 1, 3000));
    ApplyTrade(Trade("m2409", "C2", 2, CVxEnumOffsetFlag::Close, 1, 3100));
    EXPECT_DOUBLE_EQ(1, FindPosition("m2409", 1, 2)->RoundTripVolume.value);
    EXPECT_DOUBLE_EQ(0, FindPosition("m2409", 1, 2)->RoundTripAmount.value);
}

TEST_F(Trades, CloseCommissionFollowsTheOffset) {
    ApplyDetail(Detail("rb2410", 1, 4, 3000, Today(), "D1"));
    ApplyDetail(Detail("rb2410", 1, 4, 3000, Yesterday(), "Y1"));
    EXPECT_DOUBLE_EQ(12, ApplyTrade(Trade("rb2410", "C1", 2, CVxEnumOffsetFlag::CloseToday, 2, 3000))
                             ->Commission.value);  // close-today ratio 0.0002
    EXPECT_DOUBLE_EQ(6, ApplyTrade(Trade("rb2410", "C2", 2, CVxEnumOffsetFlag::Close, 2, 3000))->Commission.value);
    EXPECT_DOUBLE_EQ(18, storage.GetAccount().Commission.value);
}

// Two closes of one lot each after a lot was bought today, both taking the older lot
// first: CFFEX and DCE charge the first at the close-today ratio (the day's open not yet
// counted) and the second, which takes today's lot, at the close ratio; CZCE charges each
// by its lot's day. Fees and profits as worked out below (3.0305, 6.061; 305, 255).
TEST_F(Trades, CffexAndDceCountCloseTodayByTheDaysOpensCzceByTheLotsDay) {
    const struct {
        const char* id;
        double firstFee, secondFee;
    } cases[] = {{"IF2406", 6.06, 3.03}, {"m2409", 6.06, 3.03}, {"SR409", 3.03, 6.06}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ApplyDetail(Detail(c.id, 1, 1, 2990, Yesterday(), "Y1"));
        ApplyTrade(Trade(c.id, "D1", 1, CVxEnumOffsetFlag::Open, 1, 3005, Today("09:30:00")));
        const CVxStructTrade* first = ApplyTrade(Trade(c.id, "C1", 2, CVxEnumOffsetFlag::Close, 1, 3030.5));
        ASSERT_NE(nullptr, first);
        EXPECT_DOUBLE_EQ(c.firstFee, first->Commission.value);
        const CVxStructTrade* second = ApplyTrade(Trade(c.id, "C2", 2, CVxEnumOffsetFlag::Close, 1, 3030.5));
        ASSERT_NE(nullptr, second);
        EXPECT_DOUBLE_EQ(c.secondFee, second->Commission.value);
        std::vector<double> profits;
        for (const CVxStructCloseDetail& slice : storage.CloseDetails())
            if (slice.InstrumentID == c.id) profits.push_back(slice.CloseProfit.value);
        EXPECT_EQ((std::vector<double>{305, 255}), profits);
    }
}

// What a close takes and costs, from one lot held since the day before (opened at 2990,
// settled at 3000) and one bought today at 3005, closed at 3030.5 with multiple 10: a lot
// costs 3.0305 at the close ratio 0.0001 and 6.061 at the close-today ratio 0.0002; one
// fee per trade, in whole fen. Close profit 305 on the older lot, 255 on today's.
struct CloseCase {
    const char* id;
    int exchange;
    int offset;
    double volume;
    double fee, closeProfit, earlierLeft, todayLeft;
};

class ExchangeCloses : public Trades, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ExchangeCloses, TakeTheExchangesLotsAtTheirDaysRatios) {
    const CloseCase& c = GetParam();
    ApplyDetail(Detail(c.id, 1, 1, 2990, Yesterday(), "Y1"));
    const CVxStructTrade* open = ApplyTrade(Trade(c.id, "D1", 1, CVxEnumOffsetFlag::Open, 1, 3005, Today("09:30:00")));
    ASSERT_NE(nullptr, open);
    const CVxStructTrade* trade = ApplyTrade(Trade(c.id, "C1", 2, c.offset, c.volume, 3030.5));
    ASSERT_NE(nullptr, trade);
    EXPECT_DOUBLE_EQ(c.fee, trade->Commission.value);
    EXPECT_DOUBLE_EQ(open->Commission.value + c.fee, storage.GetAccount().Commission.value);
    double closeProfit = 0;
    for (const CVxStructCloseDetail& slice : storage.CloseDetails()) closeProfit += slice.CloseProfit.value;
    EXPECT_DOUBLE_EQ(c.closeProfit, closeProfit);
    EXPECT_DOUBLE_EQ(c.earlierLeft, Held(c.id, 1, c.exchange, false));
    EXPECT_DOUBLE_EQ(c.todayLeft, Held(c.id, 1, c.exchange, true));

    // Rates that change later (the login's rates arrive after its trades) charge the
    // trade by the same lots.
    auto rates = [&](double close, double today) {
        CVxStructCommissionRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = c.id;
        rate.OpenRatioByMoney = 0.0001;
        rate.OpenRatioByVolume = rate.CloseRatioByVolume = rate.CloseTodayRatioByVolume = 0;
        rate.CloseRatioByMoney = close;
        rate.CloseTodayRatioByMoney = today;
        center.ApplyCommissionRates({rate});
    };
    rates(0, 0);
    EXPECT_DOUBLE_EQ(0, trade->Commission.value);
    rates(0.0001, 0.0002);
    EXPECT_DOUBLE_EQ(c.fee, trade->Commission.value);
    EXPECT_DOUBLE_EQ(open->Commission.value + c.fee, storage.GetAccount().Commission.value);
}

INSTANTIATE_TEST_SUITE_P(
    EachExchange, ExchangeCloses,
    ::testing::Values(
        // SHFE: 平今 only today's lot, 平仓 only the older one.
        CloseCase{"rb2410", 1, CVxEnumOffsetFlag::CloseToday, 1, 6.06, 255, 1, 0},
        CloseCase{"rb2410", 1, CVxEnumOffsetFlag::Close, 1, 3.03, 305, 0, 1},
        // CFFEX: the older lot first, whatever the offset, charged at the close-today
        // ratio while the lot bought today is not yet counted.
        CloseCase{"IF2406", 4, CVxEnumOffsetFlag::Close, 1, 6.06, 305, 0, 1},
        CloseCase{"IF2406", 4, CVxEnumOffsetFlag::CloseToday, 1, 6.06, 305, 0, 1},
        CloseCase{"IF2406", 4, CVxEnumOffsetFlag::Close, 2, 9.09, 560, 0, 0},
        // DCE and CZCE: first opened, first closed, whatever the offset; DCE counts the
        // close against the day's open as CFFEX does.
        CloseCase{"m2409", 2, CVxEnumOffsetFlag::CloseToday, 1, 6.06, 305, 0, 1},
        CloseCase{"m2409", 2, CVxEnumOffsetFlag::Close, 2, 9.09, 560, 0, 0},
        CloseCase{"SR409", 3, CVxEnumOffsetFlag::Close, 1, 3.03, 305, 0, 1}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        return std::string(info.param.id) + (info.param.offset == CVxEnumOffsetFlag::CloseToday ? "_CloseToday" : "_Close") +
               std::to_string(static_cast<int>(info.param.volume));
    });

// DCE charges both legs of each day trade at its day-trade (close-today) ratio, the
// closes counted against the day's opens in time order: each trade's fee at the end of
// the day and the account's, for the cases of DayTradeCases.h, as the broker charges
// them; and the same again when the rates come after the trades, as at a log-in.
class DayTrades : public Trades, public ::testing::WithParamInterface<VxTest::DayTradeCase> {};

TEST_P(DayTrades, DceChargesBothLegsAtTheDayTradeRatio) {
    const VxTest::DayTradeCase& c = GetParam();
    AddInstrument(c.instrument, CVxEnumExchangeType::DCE, c.multiple);
    SetQuote(c.instrument, 1500, 1500);
    SetMarginRate(c.instrument, 0.2, 0, 0.2, 0);
    auto rates = [&](double scale) {
        CVxStructCommissionRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = c.instrument;
        rate.OpenRatioByMoney = c.openRate * scale;
        rate.CloseRatioByMoney = c.closeRate * scale;
        rate.CloseTodayRatioByMoney = c.dayTradeRate * scale;
        rate.OpenRatioByVolume = rate.CloseRatioByVolume = rate.CloseTodayRatioByVolume = 0;
        center.ApplyCommissionRates({rate});
    };
    rates(1);
    if (c.held > 0) ApplyDetail(Detail(c.instrument, 1, c.held, 1500, Yesterday(), "Y1"));
    std::vector<const CVxStructTrade*> trades;
    for (const VxTest::DayTradeStep& step : c.steps) {
        trades.push_back(ApplyTrade(Trade(c.instrument, "T" + std::to_string(trades.size() + 1), step.open ? 1 : 2,
                                          step.open ? CVxEnumOffsetFlag::Open : CVxEnumOffsetFlag::Close, step.volume,
                                          step.price)));
        ASSERT_NE(nullptr, trades.back());
    }
    auto expectFees = [&] {
        for (std::size_t i = 0; i < trades.size(); ++i)
            EXPECT_NEAR(c.steps[i].fee, trades[i]->Commission.value, 1e-9) << "trade " << i;
        EXPECT_NEAR(c.total, storage.GetAccount().Commission.value, 1e-9);
    };
    expectFees();
    rates(0);
    EXPECT_NEAR(0, storage.GetAccount().Commission.value, 1e-9);
    rates(1);
    expectFees();
}

INSTANTIATE_TEST_SUITE_P(Cases, DayTrades, ::testing::ValuesIn(VxTest::DayTradeCases()),
                         [](const ::testing::TestParamInfo<VxTest::DayTradeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace CoreTest
