// The account's derived values.
#include "datatype/VxAccount.h"

namespace VxDataType {

CVxTypeMoney CVxStructAccount::GetStaticEquity() const {
    return PreBalance - PreCredit - PreMortgage + Deposit - Withdraw;
}

CVxTypeMoney CVxStructAccount::GetMargin() const { return CurrMargin - MarginAdjust; }

CVxTypeMoney CVxStructAccount::GetCommission() const { return Commission - CommissionAdjust; }

CVxTypeMoney CVxStructAccount::GetDynamicEquity() const {
    if (FromApi) return Balance;
    return GetStaticEquity() + CloseProfit + PositionProfit - GetCommission();
}

CVxTypeMoney CVxStructAccount::GetAvailable() const {
    if (FromApi) return Available;
    // The floating part the broker's rule leaves out of the available funds.
    const double floating = PositionProfit.value;
    bool counted = false;
    switch (FloatProfitAlgorithm.code) {
        case CVxEnumFloatProfitAlgorithm::ProfitAndLoss: counted = true; break;
        case CVxEnumFloatProfitAlgorithm::ProfitOnly: counted = floating > 0; break;
        case CVxEnumFloatProfitAlgorithm::LossOnly: counted = floating < 0; break;
        default: break;
    }
    const double excludedFloating = counted ? 0.0 : floating;
    const double excludedClose = CloseProfitAvailable ? 0.0 : CloseProfit.value;
    CVxTypeMoney available = GetDynamicEquity();
    available.value = available.value - GetMargin().value - FrozenMargin.value - FrozenCommission.value +
                      Credit.value - excludedFloating - excludedClose - DeliveryMargin.value;
    return available;
}

CVxTypeMoney CVxStructAccount::GetOrderFrozen() const { return FrozenMargin + FrozenCommission; }

CVxTypeAccountRisk CVxStructAccount::GetRisk() const {
    double equity = GetDynamicEquity().value;
    if (!(equity >= 1e-10)) return CVxTypeAccountRisk(kNoValue);
    return CVxTypeAccountRisk((DeliveryMargin.value + GetMargin().value) / equity);
}

}  // namespace VxDataType
