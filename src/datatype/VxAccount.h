// The funds account and the values the funds view and banner show, under each of the
// broker's rules for counting floating profit.
#pragma once

#include "datatype/VxChangeMark.h"
#include "datatype/VxEnums.h"
#include "datatype/VxTypes.h"

namespace VxDataType {

struct CVxStructAccount {
    mutable CVxChangeMark ChangeMark;  // of the storage's changed sets
    int FromApi = 0;  // the figures came from the API's account reply
    CVxEnumFloatProfitAlgorithm FloatProfitAlgorithm = CVxEnumFloatProfitAlgorithm::LossOnly;
    int CloseProfitAvailable = 1;  // close profit counts as available funds
    CVxTypeMoney PreBalance;
    CVxTypeMoney PreCredit;
    CVxTypeMoney PreMortgage;
    CVxTypeMoney Interest;
    CVxTypeMoney Deposit;
    CVxTypeMoney Withdraw;
    CVxTypeMoney FrozenMargin;
    CVxTypeMoney FrozenCommission;
    CVxTypeMoney CurrMargin;
    CVxTypeMoney Commission;
    CVxTypeMoney CloseProfit;
    CVxTypeMoney PositionProfit;
    CVxTypeMoney MarginAdjust;      // taken off CurrMargin (the CZCE margin discount)
    CVxTypeMoney CommissionAdjust;  // taken off Commission
    CVxTypeMoney Balance;           // dynamic equity as the API gives it
    CVxTypeMoney Available;         // available funds as the API gives them
    CVxTypeMoney WithdrawQuota;
    CVxTypeMoney Reserve;
    CVxTypeMoney Credit;
    CVxTypeMoney DeliveryMargin;
    CVxTypeMoney Mortgage;
    CVxTypeDateTime DateTime;  // the trading day, set by the trading core
    // Set by the trading core while figures are worked out without some of the rates they
    // need: the margins (a held lot or a working order without its margin rate), the
    // commissions (a trade of the day or a working order without its commission rate).
    // What is built from them is provisional until they clear.
    bool MarginRatesAwaited = false;
    bool CommissionRatesAwaited = false;

    CVxTypeMoney GetStaticEquity() const;   // "静态权益"
    CVxTypeMoney GetMargin() const;         // "占用保证金"
    CVxTypeMoney GetCommission() const;     // "手续费"
    CVxTypeMoney GetDynamicEquity() const;  // "动态权益"
    CVxTypeMoney GetAvailable() const;      // "可用资金"
    CVxTypeMoney GetOrderFrozen() const;    // "下单冻结"
    // "风险度": (delivery margin + margin) / dynamic equity; no value when the equity is
    // not positive.
    CVxTypeAccountRisk GetRisk() const;

    bool AwaitsMarginRates() const { return MarginRatesAwaited; }
    bool AwaitsCommissionRates() const { return CommissionRatesAwaited; }
    bool AwaitsRates() const { return MarginRatesAwaited || CommissionRatesAwaited; }
};

}  // namespace VxDataType
