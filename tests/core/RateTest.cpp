// Rate changes: a new margin rate revalues the details, positions and working orders of
// its instrument and hedge flag (and combination orders with it as a leg); a new
// commission rate re-prices frozen commissions and the day's trades; the account takes
// the differences; unchanged rates change nothing.
#include "CoreFixture.h"

namespace CoreTest {
namespace {

class Rates : public CoreFixture {
protected:
    void SetUp() override {
        AddInstrument("rb2410", 1, 10);
        AddInstrument("rb2501", 1, 10);
        AddInstrument("SP rb2410&rb2501", 1, 10, CVxEnumProductClass::Combination);
        AddInstrument("SR409", 3, 10);
        SetQuote("rb2410", 3000, 3000);
        SetQuote("rb2501", 2900, 2900);
        SetQuote("SR409", 3000, 3000);
    }

    static CVxStructMarginRate Margin(const char* id, double byMoney, int hedge = CVxEnumHedgeFlag::Speculation) {
        CVxStructMarginRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = id;
        rate.HedgeFlag = hedge;
        rate.LongMarginRatioByMoney = byMoney;
        rate.LongMarginRatioByVolume = 0;
        rate.ShortMarginRatioByMoney = byMoney;
        rate.ShortMarginRatioByVolume = 0;
        return rate;
    }

    static CVxStructCommissionRate Commission(const char* id, double byVolume) {
        CVxStructCommissionRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = id;
        rate.OpenRatioByMoney = rate.CloseRatioByMoney = rate.CloseTodayRatioByMoney = 0;
        rate.OpenRatioByVolume = rate.CloseRatioByVolume = rate.CloseTodayRatioByVolume = byVolume;
        return rate;
    }
};

TEST_F(Rates, MarginRateRevaluesDetailsPositionsAndOrdersOfItsHedgeFlag) {
    center.ApplyMarginRates({Margin("rb2410", 0.1), Margin("rb2410", 0.1, CVxEnumHedgeFlag::Hedge)});
    CVxStructPositionDetail* speculation = ApplyDetail(Detail("rb2410", 1, 2, 3000, Yesterday(), "Y1"));
    CVxStructPositionDetail* hedge =
        ApplyDetail(Detail("rb2410", 1, 1, 3000, Yesterday(), "Y2", CVxEnumHedgeFlag::Hedge));
    CVxStructOrder order = Order(0x4001, "rb2410", 1, 0, CVxEnumOrderStatus::NoTrade, 1, 3000);
    CVxStructOrder* working = ApplyOrder(order);
    EXPECT_DOUBLE_EQ(6000 + 3000, storage.GetAccount().CurrMargin.value);
    EXPECT_DOUBLE_EQ(3000, storage.GetAccount().FrozenMargin.value);

    storage.ClearChanged();
    center.ApplyMarginRates({Margin("rb2410", 0.2)});
    EXPECT_DOUBLE_EQ(12000, speculation->Margin.value);
    EXPECT_DOUBLE_EQ(3000, hedge->Margin.value);
    EXPECT_DOUBLE_EQ(12000, FindPosition("rb2410", 1, 1)->Margin.value);
    EXPECT_DOUBLE_EQ(3000, FindPosition("rb2410", 1, 1, CVxEnumHedgeFlag::Hedge)->Margin.value);
    EXPECT_DOUBLE_EQ(12000 + 3000, storage.GetAccount().CurrMargin.value);
    EXPECT_DOUBLE_EQ(6000, working->FrozenMargin.value);
    EXPECT_DOUBLE_EQ(6000, storage.GetAccount().FrozenMargin.value);
    EXPECT_TRUE(storage.ChangedDetails().Contains(speculation));
    EXPECT_FALSE(storage.ChangedDetails().Contains(hedge));
}

// After a log-in the rates come one a second: until every held lot's margin rate and the
// commission rate of every working order and trade of the day are in, the account, the
// positions and the details say which of their figures were worked out without them.
TEST_F(Rates, FiguresWorkedOutWithoutTheirRatesAreMarkedUntilTheRatesCome) {
    center.ApplyMarginRates({Margin("SR409", 0.1)});
    ApplyDetail(Detail("rb2410", 1, 2, 3000, Yesterday(), "Y1"));
    ApplyDetail(Detail("SR409", 1, 1, 3000, Yesterday(), "Y2"));
    ApplyOrder(Order(0x4001, "SR409", 1, 0, CVxEnumOrderStatus::NoTrade, 1, 3000));
    center.MarkFiguresAwaitingRates();
    const CVxStructAccount& account = storage.GetAccount();
    EXPECT_TRUE(account.AwaitsMarginRates());
    EXPECT_TRUE(account.AwaitsCommissionRates());  // the working order's
    EXPECT_TRUE(FindPosition("rb2410", 1, 1)->AwaitsMarginRate());
    EXPECT_FALSE(FindPosition("SR409", 1, 3)->AwaitsMarginRate());
    for (const auto& [key, detail] : storage.Details())
        EXPECT_EQ(detail.AwaitsMarginRate(), detail.InstrumentID == CVxTypeInstrumentID("rb2410"));

    // Nothing changed: nothing is marked again.
    storage.ClearChanged();
    center.MarkFiguresAwaitingRates();
    EXPECT_TRUE(storage.ChangedAccount().empty());
    EXPECT_TRUE(storage.ChangedPositions().empty());

    center.ApplyCommissionRates({Commission("SR409", 2)});
    center.MarkFiguresAwaitingRates();
    EXPECT_FALSE(account.AwaitsCommissionRates());
    EXPECT_TRUE(account.AwaitsMarginRates());
    center.ApplyMarginRates({Margin("rb2410", 0.1)});
    storage.ClearChanged();
    center.MarkFiguresAwaitingRates();
    EXPECT_FALSE(account.AwaitsRates());
    EXPECT_FALSE(FindPosition("rb2410", 1, 1)->AwaitsMarginRate());
    EXPECT_TRUE(storage.ChangedAccount().Contains(&account));
    EXPECT_TRUE(storage.ChangedPositions().Contains(FindPosition("rb2410", 1, 1)));

    // An order return of an instrument without rates: its figures wait again.
    center.OnOrder(Order(0x4002, "rb2501", 1, 0, CVxEnumOrderStatus::NoTrade, 1, 2900));
    center.MarkFiguresAwaitingRates();
    EXPECT_TRUE(account.AwaitsMarginRates());
    EXPECT_TRUE(account.AwaitsCommissionRates());
    center.ApplyMarginRates({Margin("rb2501", 0.1)});
    center.ApplyCommissionRates({Commission("rb2501", 2), Commission("rb2410", 2)});
    center.MarkFiguresAwaitingRates();
    EXPECT_FALSE(account.AwaitsRates());

    // A new day's rates are asked afresh: the held lots wait for them again.
    storage.ClearRateLists();
    center.MarkFiguresAwaitingRates();
    EXPECT_TRUE(account.AwaitsMarginRates());
}

TEST_F(Rates, UnchangedRatesChangeNothing) {
    center.ApplyMarginRates({Margin("rb2410", 0.1)});
    center.ApplyCommissionRates({Commission("rb2410", 2)});
    ApplyDetail(Detail("rb2410", 1, 2, 3000, Yesterday(), "Y1"));
    storage.ClearChanged();
    center.ApplyMarginRates({Margin("rb2410", 0.1)});
    center.ApplyCommissionRates({Commission("rb2410", 2)});
    EXPECT_TRUE(storage.ChangedDetails().empty());
    EXPECT_TRUE(storage.ChangedPositions().empty());
    EXPECT_TRUE(storage.ChangedAccount().empty());
}

TEST_F(Rates, LegRateRepricesWorkingCombinationOrders) {
    center.ApplyMarginRates({Margin("rb2410", 0.1), Margin("rb2501", 0.1)});
    CVxStructOrder order = Order(0x4001, "SP rb2410&rb2501", 1, 0, CVxEnumOrderStatus::NoTrade, 1, 100);
    order.OrderType = CVxEnumOrderType::Combination;
    CVxStructOrder* working = ApplyOrder(order);
    EXPECT_DOUBLE_EQ(3000 + 2900, working->FrozenMargin.value);
    center.ApplyMarginRates({Margin("rb2501", 0.2)});
    EXPECT_DOUBLE_EQ(3000 + 5800, working->FrozenMargin.value);
    EXPECT_DOUBLE_EQ(3000 + 5800, storage.GetAccount().FrozenMargin.value);
}

TEST_F(Rates, CommissionRateRepricesTheDaysTrades) {
    center.ApplyMarginRates({Margin("rb2410", 0.1)});
    ApplyTrade(Trade("rb2410", "T1", 1, CVxEnumOffsetFlag::Open, 2, 3000));
    ApplyTrade(Trade("rb2410", "T2", 2, CVxEnumOffsetFlag::CloseToday, 1, 3010));
    EXPECT_EQ(0.0, storage.GetAccount().Commission.value);  // no rate yet

    center.ApplyCommissionRates({Commission("rb2410", 3)});
    double sum = 0;
    for (const auto& [key, trade] : storage.Trades()) {
        EXPECT_DOUBLE_EQ(3 * trade.Volume.value, trade.Commission.value);
        sum += trade.Commission.value;
    }
    EXPECT_DOUBLE_EQ(9, sum);
    EXPECT_DOUBLE_EQ(9, storage.GetAccount().Commission.value);

    CVxStructOrder* working = ApplyOrder(Order(0x4001, "rb2410", 1, 0, CVxEnumOrderStatus::NoTrade, 2, 3000));
    EXPECT_DOUBLE_EQ(6, working->FrozenCommission.value);
    center.ApplyCommissionRates({Commission("rb2410", 5)});
    EXPECT_DOUBLE_EQ(15, storage.GetAccount().Commission.value);
    EXPECT_DOUBLE_EQ(10, working->FrozenCommission.value);
    EXPECT_DOUBLE_EQ(10, storage.GetAccount().FrozenCommission.value);
}

TEST_F(Rates, CzceDiscountFollowsNewMargins) {
    storage.SetDiscountCZCE(1);
    center.ApplyMarginRates({Margin("SR409", 0.1)});
    ApplyDetail(Detail("SR409", 1, 2, 3000, Yesterday(), "L1"));
    ApplyDetail(Detail("SR409", 2, 1, 3000, Yesterday(), "S1"));
    EXPECT_DOUBLE_EQ(3000, storage.GetAccount().MarginAdjust.value);
    center.ApplyMarginRates({Margin("SR409", 0.2)});
    EXPECT_DOUBLE_EQ(6000, storage.GetAccount().MarginAdjust.value);
}

}  // namespace
}  // namespace CoreTest
