// Contributions of orders and details to positions and the account: frozen money of
// working orders, pending close volumes, detail totals, replacement without double
// counting, and the CZCE margin discount.
#include "CoreFixture.h"

#include "core/RecalcPasses.h"

namespace CoreTest {
namespace {

class Contribution : public CoreFixture {
protected:
    void SetUp() override {
        AddInstrument("rb2410", 1, 10);
        SetQuote("rb2410", 3010, 3000);
        SetMarginRate("rb2410", 0.1, 0, 0.1, 0);
        SetCommissionRate("rb2410", 0.0001, 0, 0.0001, 0, 0.0001, 0);
    }
};

TEST_F(Contribution, WorkingOpenOrderFreezesMoneyUntilItEnds) {
    CVxStructOrder order = Order(1, "rb2410", 1, 0, 3, 2, 3000);
    ApplyOrder(order);
    const CVxStructAccount& account = storage.GetAccount();
    EXPECT_DOUBLE_EQ(6000, account.FrozenMargin.value);
    EXPECT_DOUBLE_EQ(6, account.FrozenCommission.value);

    order.OrderStatus = CVxEnumOrderStatus::PartTraded;
    order.VolumeTotal.value = 1;
    ApplyOrder(order);
    EXPECT_DOUBLE_EQ(3000, account.FrozenMargin.value);
    EXPECT_DOUBLE_EQ(3, account.FrozenCommission.value);

    order.OrderStatus = CVxEnumOrderStatus::Canceled;
    CVxStructOrder* stored = ApplyOrder(order);
    EXPECT_EQ(0.0, account.FrozenMargin.value);
    EXPECT_EQ(0.0, account.FrozenCommission.value);
    EXPECT_EQ(0.0, stored->FrozenMargin.value);

    // A finished order never changes again.
    order.OrderStatus = CVxEnumOrderStatus::NoTrade;
    EXPECT_EQ(stored, ApplyOrder(order));
    EXPECT_EQ(CVxEnumOrderStatus::Canceled, stored->OrderStatus.code);
    EXPECT_EQ(0.0, account.FrozenMargin.value);
}

TEST_F(Contribution, WorkingCloseOrdersHoldPendingVolume) {
    AddInstrument("m2409", 2, 10);
    AddInstrument("SP rb2410&rb2501", 1, 10, CVxEnumProductClass::Combination);
    struct Case {
        const char* name;
        const char* instrument;
        int exchange, offset, orderType;
        double pendingToday, pending;
    };
    const Case cases[] = {
        {"SHFE close today", "rb2410", 1, 3, 1, 3, 0},
        {"SHFE close", "rb2410", 1, 1, 1, 0, 3},
        {"SHFE close yesterday", "rb2410", 1, 4, 1, 0, 3},
        {"DCE close today is a plain close", "m2409", 2, 3, 1, 0, 3},
    };
    unsigned id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVxStructOrder order = Order(id++, c.instrument, 2, c.offset, 3, 3, 3000);
        ApplyOrder(order);
        CVxStructPosition* position = FindPosition(c.instrument, 1, c.exchange);  // the long side
        ASSERT_NE(nullptr, position);
        EXPECT_DOUBLE_EQ(c.pendingToday, position->PendingCloseToday.value);
        EXPECT_DOUBLE_EQ(c.pending, position->PendingClose.value);
        EXPECT_EQ(0.0, storage.GetAccount().FrozenMargin.value);
        order.OrderStatus = CVxEnumOrderStatus::AllTraded;
        order.VolumeTotal.value = 0;
        ApplyOrder(order);
        EXPECT_EQ(0.0, position->PendingCloseToday.value);
        EXPECT_EQ(0.0, position->PendingClose.value);
    }

    // A combination close order holds volume on both legs: the first leg opposite the
    // order, the second in its direction.
    CVxStructOrder spread = Order(id++, "SP rb2410&rb2501", 1, 1, 3, 2, 50);
    spread.OrderType = CVxEnumOrderType::Combination;
    ApplyOrder(spread);
    CVxStructPosition* leg1 = FindPosition("rb2410", 2, 1);
    CVxStructPosition* leg2 = FindPosition("rb2501", 1, 1);
    ASSERT_NE(nullptr, leg1);
    ASSERT_NE(nullptr, leg2);
    for (const CVxStructPosition* leg : {leg1, leg2}) {
        EXPECT_DOUBLE_EQ(2, leg->PendingClose.value);
        EXPECT_DOUBLE_EQ(2, leg->CombineFrozen.value);
    }
}

TEST_F(Contribution, DetailsMakeUpTheirPosition) {
    CVxStructPositionDetail* today = ApplyDetail(Detail("rb2410", 1, 2, 2990, Today(), "1"));
    CVxStructPositionDetail* older = ApplyDetail(Detail("rb2410", 1, 3, 2950, Yesterday(), "2"));
    CVxStructPosition* position = FindPosition("rb2410", 1, 1);
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(5, position->Position.value);
    EXPECT_DOUBLE_EQ(2, position->TodayVolume.value);
    EXPECT_DOUBLE_EQ(3, position->YdVolume.value);
    EXPECT_DOUBLE_EQ(2, position->ClosableToday.value);  // SHFE separates today's
    EXPECT_DOUBLE_EQ(3, position->ClosableOlder.value);
    EXPECT_DOUBLE_EQ((2 * 2990 + 3 * 2950) / 5.0, position->OpenPrice.value);
    // Older details are held at the previous settlement.
    EXPECT_DOUBLE_EQ((2 * 2990 + 3 * 3000) / 5.0, position->PositionPrice.value);
    const double profit = 2 * 10 * (3010 - 2990) + 3 * 10 * (3010 - 3000);
    EXPECT_DOUBLE_EQ(profit, position->PositionProfit.value);
    EXPECT_DOUBLE_EQ(2 * 10 * 20 + 3 * 10 * 60, position->FloatProfit.value);
    // Margined at the open price for today's detail, the previous settlement for older.
    const double margin = 2 * 10 * 2990 * 0.1 + 3 * 10 * 3000 * 0.1;
    EXPECT_DOUBLE_EQ(margin, position->Margin.value);
    EXPECT_DOUBLE_EQ(margin, storage.GetAccount().CurrMargin.value);
    EXPECT_DOUBLE_EQ(profit, storage.GetAccount().PositionProfit.value);

    // Replacing a detail first takes away what it added.
    CVxStructPositionDetail closing = *older;
    closing.Volume.value = 1;
    closing.CloseVolume.value = 2;
    closing.CloseProfit.value = 500;
    ApplyDetail(closing, older);
    EXPECT_DOUBLE_EQ(3, position->Position.value);
    EXPECT_DOUBLE_EQ(1, position->YdVolume.value);
    EXPECT_DOUBLE_EQ(2, position->TodayCloseVolume.value);
    EXPECT_DOUBLE_EQ(500, position->CloseProfit.value);
    EXPECT_DOUBLE_EQ(500, storage.GetAccount().CloseProfit.value);
    EXPECT_DOUBLE_EQ(2 * 10 * 2990 * 0.1 + 1 * 10 * 3000 * 0.1, storage.GetAccount().CurrMargin.value);
    EXPECT_EQ(today, storage.FindPositionDetail(today->GetKey()));
}

// Storing a detail again without naming the stored one replaces it: its volume is not
// counted twice.
TEST_F(Contribution, DetailStoredAgainReplacesTheOldOne) {
    const CVxStructPositionDetail detail = Detail("rb2410", 2, 4, 3020, Today(), "7");
    CVxStructPositionDetail* first = ApplyDetail(detail);
    EXPECT_EQ(first, ApplyDetail(detail));
    CVxStructPosition* position = FindPosition("rb2410", 2, 1);
    EXPECT_DOUBLE_EQ(4, position->Position.value);
    EXPECT_DOUBLE_EQ(4 * 10 * 3020 * 0.1, storage.GetAccount().CurrMargin.value);
}

// A detail is removed with the today flag it was added with, also when the trading
// day moved in between (a login on the next day).
TEST_F(Contribution, RemovalUndoesTheAdditionAfterTheTradingDayMoved) {
    CVxStructPositionDetail* detail = ApplyDetail(Detail("rb2410", 1, 2, 2990, Today(), "1"));
    CVxStructPosition* position = FindPosition("rb2410", 1, 1);
    storage.SetTradingDay(CVxTypeDateTime("20240604", "00:00:00", 3));
    CVxStructPositionDetail relinked = *detail;
    ApplyDetail(relinked, detail);
    EXPECT_DOUBLE_EQ(2, position->Position.value);
    EXPECT_DOUBLE_EQ(0, position->TodayVolume.value);
    EXPECT_DOUBLE_EQ(2, position->YdVolume.value);
    EXPECT_DOUBLE_EQ(0, position->ClosableToday.value);
    EXPECT_DOUBLE_EQ(2, position->ClosableOlder.value);
}

// One detail with an unset price must not wipe out the position's sums.
TEST_F(Contribution, UnsetPricesDoNotSwampTheSums) {
    ApplyDetail(Detail("rb2410", 1, 2, 2990, Today(), "1"));
    CVxStructPositionDetail* broken = ApplyDetail(Detail("rb2410", 1, 1, kNoValue, Today(), "2"));
    CVxStructPositionDetail removed = *broken;
    removed.Volume.value = 0;
    ApplyDetail(removed, broken);
    CVxStructPosition* position = FindPosition("rb2410", 1, 1);
    EXPECT_DOUBLE_EQ(2 * 2990, position->OpenCost.value);
    EXPECT_DOUBLE_EQ(2990, position->OpenPrice.value);
}

TEST_F(Contribution, CZCEMarginDiscount) {
    AddInstrument("SR409", 3, 10);
    SetQuote("SR409", 3000, 3000);
    SetMarginRate("SR409", 0.1, 0, 0.1, 0);
    storage.SetMarginAlgorithm('1');
    storage.SetDiscountCZCE(1);
    ApplyDetail(Detail("SR409", 1, 2, 3000, Today(), "1"));  // margin 6000
    EXPECT_EQ(0.0, storage.GetAccount().MarginAdjust.value);
    CVxStructQuote* quote = storage.GetQuote("SR409");
    quote->PreSettlementPrice.value = 2900;  // the short side margined at 2900
    ApplyDetail(Detail("SR409", 2, 1, 3000, Today(), "2"));
    const CVxStructAccount& account = storage.GetAccount();
    EXPECT_EQ("2,900.00", account.MarginAdjust.ToString());
    EXPECT_DOUBLE_EQ(6000 + 2900 - 2900, account.GetMargin().value);

    storage.SetDiscountCZCE(0);
    UpdateCZCEMarginDiscount(storage);
    EXPECT_EQ(0.0, account.MarginAdjust.value);
    EXPECT_DOUBLE_EQ(8900, account.GetMargin().value);
}

TEST_F(Contribution, CZCEDiscountLeavesCombinationLegsOut) {
    AddInstrument("SR409", 3, 10);
    SetQuote("SR409", 3000, 3000);
    SetMarginRate("SR409", 0.1, 0, 0.1, 0);
    storage.SetMarginAlgorithm('1');
    storage.SetDiscountCZCE(1);
    ApplyDetail(Detail("SR409", 1, 2, 3000, Today(), "1"));  // 6000
    ApplyDetail(Detail("SR409", 2, 1, 3000, Today(), "2"));  // 3000
    EXPECT_DOUBLE_EQ(3000, storage.GetAccount().MarginAdjust.value);

    CVxStructPositionDetail leg = Detail("SR409", 2, 1, 3000, Today(), "3");
    leg.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
    leg.CombTradeID = "10000";
    leg.ExchangeID = 3;
    ApplyDetail(leg);  // the short side now 6000, of which 3000 on a leg
    EXPECT_DOUBLE_EQ(6000, storage.GetAccount().MarginAdjust.value);
    // Once the leg belongs to a combined position its margin is not discounted again.
    CVxStructPositionCombine combine;
    combine.InstrumentID = "SPD SR409&SR501";
    combine.Leg1InstrumentID = "SR409";
    combine.Leg2InstrumentID = "SR501";
    combine.Volume.value = 1;
    storage.StoreCombinePosition(combine);
    UpdateCZCEMarginDiscount(storage);
    EXPECT_DOUBLE_EQ(3000, storage.GetAccount().MarginAdjust.value);
}

}  // namespace
}  // namespace CoreTest
