// Account values under each floating-profit rule, with zero and negative equity.
#include "datatype/VxAccount.h"

#include <gtest/gtest.h>

using namespace VxDataType;

namespace {

CVxStructAccount Account() {
    CVxStructAccount a;
    a.PreBalance.value = 100000;
    a.PreCredit.value = 1000;
    a.PreMortgage.value = 2000;
    a.Deposit.value = 5000;
    a.Withdraw.value = 2000;  // static equity 100000
    a.CurrMargin.value = 30000;
    a.MarginAdjust.value = 1000;  // margin 29000
    a.Commission.value = 150;
    a.CommissionAdjust.value = 50;  // commission 100
    a.FrozenMargin.value = 4000;
    a.FrozenCommission.value = 10;
    a.Credit.value = 500;
    a.DeliveryMargin.value = 1000;
    return a;
}

}  // namespace

TEST(Account, EquitiesAndMargin) {
    CVxStructAccount a = Account();
    a.CloseProfit.value = 800;
    a.PositionProfit.value = -300;
    EXPECT_EQ(a.GetStaticEquity().ToString(), "100,000.00");
    EXPECT_EQ(a.GetMargin().ToString(), "29,000.00");
    EXPECT_EQ(a.GetCommission().ToString(), "100.00");
    EXPECT_EQ(a.GetDynamicEquity().ToString(), "100,400.00");
    EXPECT_EQ(a.GetOrderFrozen().ToString(), "4,010.00");
    a.FromApi = 1;
    a.Balance.value = 123;
    a.Available.value = 45;
    EXPECT_EQ(a.GetDynamicEquity().value, 123);
    EXPECT_EQ(a.GetAvailable().value, 45);
}

TEST(Account, AvailableUnderEachFloatingProfitRule) {
    struct Case {
        int rule;
        double floating;
        double available;
    };
    // Without floating profit: 100000 + 800 + f − 100 − 29000 − 4000 − 10 + 500 − 1000 = 67190 + f,
    // less the floating part the rule leaves out.
    const Case cases[] = {
        {'1', 500, 67690},  {'1', -500, 66690}, {'1', 0, 67190},
        {'2', 500, 67190},  {'2', -500, 66690}, {'2', 0, 67190},
        {'3', 500, 67690},  {'3', -500, 67190}, {'3', 0, 67190},
        {'4', 500, 67190},  {'4', -500, 67190}, {'4', 0, 67190},
    };
    for (const Case& c : cases) {
        CVxStructAccount a = Account();
        a.FloatProfitAlgorithm = c.rule;
        a.CloseProfit.value = 800;
        a.PositionProfit.value = c.floating;
        EXPECT_DOUBLE_EQ(a.GetAvailable().value, c.available) << char(c.rule) << ' ' << c.floating;
        EXPECT_TRUE(a.GetAvailable().grouping);
    }
}

TEST(Account, CloseProfitCountsOnlyWhenAvailable) {
    CVxStructAccount a = Account();
    a.FloatProfitAlgorithm = CVxEnumFloatProfitAlgorithm::ProfitAndLoss;
    a.CloseProfit.value = 800;
    double with = a.GetAvailable().value;
    a.CloseProfitAvailable = 0;
    EXPECT_DOUBLE_EQ(a.GetAvailable().value, with - 800);
    EXPECT_EQ(CVxStructAccount().FloatProfitAlgorithm, '2');
    EXPECT_EQ(CVxStructAccount().CloseProfitAvailable, 1);
}

TEST(Account, RiskWithZeroAndNegativeEquity) {
    CVxStructAccount a = Account();
    EXPECT_DOUBLE_EQ(a.GetRisk().value, (1000.0 + 29000) / 99900);
    OldRiskAlgFlag = false;
    EXPECT_EQ(a.GetRisk().ToString(), "30.0%");

    CVxStructAccount empty;
    EXPECT_EQ(empty.GetRisk().value, kNoValue);  // equity 0
    EXPECT_EQ(empty.GetRisk().ToString(), "-");
    CVxStructAccount broke = Account();
    broke.PositionProfit.value = -200000;  // equity negative
    EXPECT_EQ(broke.GetRisk().value, kNoValue);
    EXPECT_LT(broke.GetAvailable().value, 0);
    OldRiskAlgFlag = true;
    EXPECT_EQ(broke.GetRisk().ToString(), "-");
    EXPECT_EQ(a.GetRisk().ToString(), "333.0%");
    OldRiskAlgFlag = false;
}
