// The futures-account text of the text box.
#include "dialogs/data/AccountText.h"

#include <cstdio>

using namespace VxDataType;

std::string PositionProfitNote(CVxEnumFloatProfitAlgorithm rule, double positionProfit) {
    const bool left = rule.code == CVxEnumFloatProfitAlgorithm::Neither ||
                      (rule.code == CVxEnumFloatProfitAlgorithm::LossOnly && positionProfit > 0) ||
                      (rule.code == CVxEnumFloatProfitAlgorithm::ProfitOnly && positionProfit < 0);
    return left ? "(不计入可用资金)" : "";
}

std::string FormatAccountText(const CVxStructAccount& a, CVxEnumFloatProfitAlgorithm rule) {
    const std::string equals(42, '='), hyphens(42, '-');
    // Each label with its sign and full-width blanks fills nine full-width characters.
    const std::pair<const char*, CVxTypeMoney> lines[] = {
        {"  上次结算准备金：　", a.PreBalance},      {"- 上次信用额度：　　", a.PreCredit},
        {"- 上次质押金额：　　", a.PreMortgage},     {"+ 质押金额：　　　　", a.Mortgage},
        {"- 今日出金：　　　　", a.Withdraw},        {"+ 今日入金：　　　　", a.Deposit},
        {nullptr, {}},                               {"= 静态权益：　　　　", a.GetStaticEquity()},
        {"+ 平仓盈亏：　　　　", a.CloseProfit},     {"+ 持仓盈亏：　　　　", a.PositionProfit},
        {"- 手续费：　　　　　", a.GetCommission()}, {nullptr, {}},
        {"= 动态权益：　　　　", a.GetDynamicEquity()}, {"- 占用保证金：　　　", a.GetMargin()},
        {"- 冻结保证金：　　　", a.FrozenMargin},    {"- 冻结手续费：　　　", a.FrozenCommission},
        {"- 交割保证金：　　　", a.DeliveryMargin},  {"+ 信用金额：　　　　", a.Credit},
        {nullptr, {}},                               {"= 可用资金：　　　　", a.GetAvailable()},
    };
    auto line = [](const char* label, const CVxTypeMoney& value) {
        char padded[64];
        std::snprintf(padded, sizeof padded, "%20s", value.ToString().c_str());
        return std::string(label) + padded;
    };
    std::string out = equals + "\r\n";
    for (const auto& [label, value] : lines) {
        if (!label) {
            out += hyphens + "\r\n";
            continue;
        }
        out += line(label, value);
        if (&value == &lines[9].second) out += PositionProfitNote(rule, a.PositionProfit.value);
        out += "\r\n";
    }
    out += equals + "\r\n\r\n" + equals + "\r\n";
    out += line("  保底资金：　　　　", a.Reserve) + "\r\n";
    out += line("  可取资金：　　　　", a.WithdrawQuota) + "\r\n";
    out += equals + "\r\n\t\t\t  ";
    return out;
}
