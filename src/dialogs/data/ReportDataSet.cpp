// Filling the report's data set and computing its figures.
#include "dialogs/data/ReportDataSet.h"

#include <cmath>
#include <cstdio>

#include "dialogs/data/SettlementTextParser.h"

using namespace VxDataType;

namespace {

// A volume as whole lots: unset counts 0, the fraction is dropped, huge values are capped.
int WholeLots(double volume) {
    if (!IsValidNumber(volume)) return 0;
    if (volume >= 2147483647.0) return 2147483647;
    if (volume <= -2147483647.0) return -2147483647;
    return static_cast<int>(volume);
}

// Sums of lots stay within the 32-bit counters.
int AddLots(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > 2147483647LL) return 2147483647;
    if (sum < -2147483647LL) return -2147483647;
    return static_cast<int>(sum);
}

double ValueOrZero(double value) { return IsValidNumber(value) ? value : 0.0; }

}  // namespace

TradeStatGroup& TradeStatGroup::operator+=(const TradeStatGroup& other) {
    volume = AddLots(volume, other.volume);
    count += other.count;
    profit += other.profit;
    return *this;
}

TradeStatGroup TradeStatEntry::Long() const {
    TradeStatGroup g = longWinners;
    return g += longLosers;
}

TradeStatGroup TradeStatEntry::Short() const {
    TradeStatGroup g = shortWinners;
    return g += shortLosers;
}

TradeStatGroup TradeStatEntry::Total() const {
    TradeStatGroup g = Long();
    return g += Short();
}

ReportDataSet::CloseKey ReportDataSet::KeyOf(const CloseDetail& lot) {
    return CloseKey(lot.CloseDate, lot.OpenDate, lot.InstrumentID, lot.Direction, lot.TradeIDs[0], lot.TradeIDs[1]);
}

void ReportDataSet::Reset() { *this = ReportDataSet(); }

void ReportDataSet::AddCurrentDay(const Account& account, const std::vector<Detail>& details,
                                  const std::vector<CloseDetail>& closedLots) {
    m_bCurrentDay = true;
    m_Accounts[account.DateTime.Day()] = account;
    for (const Detail& d : details) m_Positions[d.GetKey()] = d;
    m_Stat.Frozen = CVxTypeMoney(account.FrozenMargin.value + account.FrozenCommission.value,
                                 account.FrozenMargin.decimals, account.FrozenMargin.grouping);
    for (const CloseDetail& lot : closedLots) m_Closed[KeyOf(lot)] = lot;
}

void ReportDataSet::MergeStatement(const SettlementTextParser& parser) {
    if (parser.HasAccount()) m_Accounts[parser.Account().DateTime.Day()] = parser.Account();
    if (parser.HasClosedLots()) {
        for (const CloseDetail& lot : parser.ClosedLots()) m_Closed[KeyOf(lot)] = lot;
    }
    if (m_bCurrentDay || !parser.HasAccount()) return;
    const std::int64_t day = parser.Account().DateTime.Day();
    if (m_bStatementPositions && day < m_PositionsDay) return;
    m_bStatementPositions = true;
    m_PositionsDay = day;
    m_Positions.clear();
    for (const Detail& d : parser.Positions()) m_Positions[d.GetKey()] = d;
}

void ReportDataSet::Compute(const MultipleLookup& multipleOf) {
    ComputeBalances(multipleOf);
    ComputeInstrumentStats();
}

void ReportDataSet::ComputeBalances(const MultipleLookup& multipleOf) {
    if (m_Accounts.empty()) return;
    const Account& first = m_Accounts.begin()->second;
    const Account& last = m_Accounts.rbegin()->second;
    m_Stat.StartBalance = first.PreBalance;
    m_FirstDate = first.DateTime.Format("%Y%m%d");
    m_Stat.EndBalance = last.GetDynamicEquity();
    m_Stat.UseMargin = last.GetMargin();
    m_Stat.FloatProfit = last.PositionProfit;
    m_Stat.Available = last.GetAvailable();
    m_LastDate = last.DateTime.Format("%Y%m%d");

    m_Stat.CashInOut = CVxTypeMoney();
    m_Stat.Commission = CVxTypeMoney();
    m_Stat.TotalProfit = CVxTypeMoney();
    for (const auto& [day, account] : m_Accounts) {
        m_Stat.CashInOut.value += account.Deposit.value - account.Withdraw.value;
        m_Stat.Commission.value += account.GetCommission().value;
        m_Stat.TotalProfit.value += account.CloseProfit.value;
        m_Stat.TotalProfit.value += account.PositionProfit.value;
    }

    m_Stat.CloseProfit = CVxTypeMoney();
    m_Stat.ClosedVolume = CVxTypeVolume(0);
    for (auto& [key, lot] : m_Closed) {
        double multiple = 0;
        const bool priced = IsValidNumber(lot.TradePrice.value) && IsValidNumber(lot.OpenPrice.value);
        if (IsZeroNumber(lot.CloseProfitByTrade.value) && priced && multipleOf && multipleOf(lot.InstrumentID, multiple)) {
            const double move = lot.Direction.code == CVxEnumDirection::Buy ? lot.TradePrice.value - lot.OpenPrice.value
                                                                            : lot.OpenPrice.value - lot.TradePrice.value;
            lot.CloseProfitByTrade = CVxTypeMoney(move * ValueOrZero(lot.Volume.value) * multiple);
        }
        m_Stat.CloseProfit.value += lot.CloseProfitByTrade.value;
        m_Stat.ClosedVolume.value += ValueOrZero(lot.Volume.value);
    }

    m_EquityMin = m_EquityMax = m_Stat.StartBalance.value;
    for (const auto& [day, account] : m_Accounts) {
        const double equity = account.GetDynamicEquity().value;
        if (equity < m_EquityMin) m_EquityMin = equity;
        if (equity > m_EquityMax) m_EquityMax = equity;
    }
    if (m_EquityMax - m_EquityMin < 100) m_EquityMax += 100;

    const double range = m_EquityMax - m_EquityMin;
    const double n = static_cast<double>(m_Accounts.size());
    char point[96];
    std::snprintf(point, sizeof point, "%.2f,%.2f ", 10.0, (m_EquityMax - m_Stat.StartBalance.value) / range * 80 + 10);
    m_Curve = point;
    int i = 0;
    for (const auto& [day, account] : m_Accounts) {
        ++i;
        std::snprintf(point, sizeof point, "%.2f,%.2f ", i / n * 100 + 10,
                      (m_EquityMax - account.GetDynamicEquity().value) / range * 80 + 10);
        m_Curve += point;
    }
}

void ReportDataSet::ComputeInstrumentStats() {
    for (const auto& [key, lot] : m_Closed) {
        const double p = lot.CloseProfitByTrade.value;
        TradeStatEntry& entry = m_InstrumentStats[lot.InstrumentID.ToString()];
        TradeStatGroup* group = nullptr;
        if (lot.Direction.code == CVxEnumDirection::Buy) group = p >= 0 ? &entry.longWinners : &entry.longLosers;
        else if (lot.Direction.code == CVxEnumDirection::Sell) group = p >= 0 ? &entry.shortWinners : &entry.shortLosers;
        if (!group) continue;
        group->volume = AddLots(group->volume, WholeLots(lot.Volume.value));
        group->count += 1;
        group->profit += std::trunc(p);
    }
}

double ReportDataSet::AverageProfitPerTrade() const {
    return m_Closed.empty() ? 0.0 : m_Stat.CloseProfit.value / static_cast<double>(m_Closed.size());
}

double ReportDataSet::AverageProfitPerHand() const {
    return IsZeroNumber(m_Stat.ClosedVolume.value) ? 0.0 : m_Stat.CloseProfit.value / m_Stat.ClosedVolume.value;
}
