// Filling the report's data set and computing its figures.
#include "dialogs/data/ReportDataSet.h"

#include <cmath>
#include <cstdio>

#include "dialogs/data/SettlementTextParser.h"

using namespace VxDataType;

namespace {

// A volume as whole lots: unset counts 0, the fraction is dropped, huge values are capped.
int WholeLots(double volume) {
    // The limits are tested before the cast, because converting a double outside the int range is
    // undefined. 2.9 lots become 2 and -2.9 become -2.
    if (!IsValidNumber(volume)) return 0;
    if (volume >= 2147483647.0) return 2147483647;
    if (volume <= -2147483647.0) return -2147483647;
    return static_cast<int>(volume);
}

// Sums of lots stay within the 32-bit counters.
int AddLots(int a, int b) {
    // Added in 64 bits so that the sum cannot overflow before it is compared: 2147483647 + 1 gives
    // 2147483647 again.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > 2147483647LL) return 2147483647;
    if (sum < -2147483647LL) return -2147483647;
    return static_cast<int>(sum);
}

double ValueOrZero(double value) { return IsValidNumber(value) ? value : 0.0; }

// Money in whole fen: totals are made of the figures as shown, never of their fractions.
long long Fen(double yuan) {
    // The cap of 1e16 yuan keeps the product at 1e18 or less, which fits a long long. Halves are
    // rounded away from zero, and an unset amount adds nothing.
    if (!IsValidNumber(yuan)) return 0;
    const double capped = std::fmax(-1e16, std::fmin(1e16, yuan));
    return std::llround(capped * 100);
}

// The way back from Fen: 12345 fen give 123.45. Totals kept as doubles go through Fen again before
// more is added to them.
double Yuan(long long fen) { return static_cast<double>(fen) / 100.0; }

CVxTypeMoney MoneyOfFen(long long fen) { return CVxTypeMoney(Yuan(fen)); }

// The profit of `volume` lots of a side from price `from` to price `to`, to the fen.
long long ProfitFen(const CVxEnumDirection& side, double from, double to, double volume, double multiple) {
    // A bought lot gains when the price rises; any other direction code is reckoned as sold. Two
    // lots bought at 3500 and valued at 3520 with a contract size of 10 give 20 * 2 * 10 = 400
    // yuan, returned as 40000. The callers check both prices first; an unset volume counts as 0.
    const double move = side.code == CVxEnumDirection::Buy ? to - from : from - to;
    return Fen(move * ValueOrZero(volume) * multiple);
}

}  // namespace

// Both profits are rounded to fen before they are added, so the sum stays a whole number of fen.
// The volume is capped by AddLots, the count is not.
TradeStatGroup& TradeStatGroup::operator+=(const TradeStatGroup& other) {
    volume = AddLots(volume, other.volume);
    count += other.count;
    profit = Yuan(Fen(profit) + Fen(other.profit));
    return *this;
}

// Works on a copy, so the stored winners stay as they are.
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

// Lots with equal keys replace each other in the maps, so a lot reported twice is counted once.
// The trade ids keep apart lots that agree in dates, contract and direction. The close date stands
// first, which makes it the first thing the maps sort by.
ReportDataSet::CloseKey ReportDataSet::KeyOf(const CloseDetail& lot) {
    return CloseKey(lot.CloseDate, lot.OpenDate, lot.InstrumentID, lot.Direction, lot.TradeIDs[0], lot.TradeIDs[1]);
}

// Assigning a fresh object gives every member its declared initial value, so a new member needs no
// line here.
void ReportDataSet::Reset() { *this = ReportDataSet(); }

// Belongs before the statements are merged: m_Positions is added to without being cleared, and
// m_bCurrentDay is what keeps NoteStatementPositions from putting a statement's lots into it.
void ReportDataSet::AddCurrentDay(const Account& account, const std::vector<Detail>& details,
                                  const std::vector<CloseDetail>& closedLots) {
    m_bCurrentDay = true;
    const std::int64_t day = m_CurrentDay = account.DateTime.Day();
    m_Accounts[day] = account;
    for (const Detail& d : details) {
        m_Positions[d.GetKey()] = d;
        // AddTodaysDeliveries takes a contract missing from this set as delivered, so held and
        // closed lots must both be entered.
        m_CurrentDayContracts.insert(d.InstrumentID.ToString());
        NotePreSettlement(day, d.OpenDateTime, d.InstrumentID, d.PreSettlementPrice);
    }
    m_Stat.Frozen = CVxTypeMoney(account.FrozenMargin.value + account.FrozenCommission.value,
                                 account.FrozenMargin.decimals, account.FrozenMargin.grouping);
    for (const CloseDetail& lot : closedLots) {
        m_Closed[KeyOf(lot)] = lot;
        m_CurrentDayContracts.insert(lot.InstrumentID.ToString());
        NotePreSettlement(day, lot.OpenDate, lot.InstrumentID, lot.PreSettlementPrice);
    }
}

// Filed by day because ComputeLotProfits needs the prices of the first day, which is not known
// until all statements are merged. An unset or zero price is left out, so that its lots count as
// unvalued rather than as valued at 0. Lots of one instrument share an entry, and the last price
// noted stays.
void ReportDataSet::NotePreSettlement(std::int64_t day, const CVxTypeDateTime& opened, const CVxTypeInstrumentID& id,
                                      const CVxTypePrice& price) {
    // Only a lot opened before the day is reckoned from the settlement before it.
    if (opened.Day() < day && IsValidNumber(price.value) && !IsZeroNumber(price.value))
        m_PreSettlement[day][id.ToString()] = price.value;
}

// The statements may come in any order of days: accounts and settlement prices are filed by day,
// lots by their key, and NoteStatementPositions keeps the latest held lots.
void ReportDataSet::MergeStatement(const SettlementTextParser& parser) {
    const std::int64_t day = parser.Account().DateTime.Day();
    if (parser.HasAccount()) m_Accounts[day] = parser.Account();
    if (parser.HasClosedLots()) {
        for (const CloseDetail& lot : parser.ClosedLots()) {
            m_Closed[KeyOf(lot)] = lot;
            NotePreSettlement(day, lot.OpenDate, lot.InstrumentID, lot.PreSettlementPrice);
        }
    }
    for (const CloseDetail& lot : parser.Deliveries()) {
        m_Delivered[KeyOf(lot)] = lot;
        NotePreSettlement(day, lot.OpenDate, lot.InstrumentID, lot.PreSettlementPrice);
    }
    // Noted even if a later statement supplies the held lots, since this one may turn out to be
    // the first day of the period.
    for (const Detail& d : parser.Positions()) NotePreSettlement(day, d.OpenDateTime, d.InstrumentID, d.PreSettlementPrice);
    NoteStatementPositions(parser);
}

// The account is deliberately not stored: m_Accounts.begin() would then be the day before, and the
// start balance, the curve and the totals would begin a day early.
void ReportDataSet::MergeDayBefore(const SettlementTextParser& parser) {
    if (m_bCurrentDay) NoteStatementPositions(parser);
}

void ReportDataSet::NoteStatementPositions(const SettlementTextParser& parser) {
    const std::int64_t day = parser.Account().DateTime.Day();
    if (!parser.HasAccount()) return;
    // With the 5th merged before the 3rd, the 3rd stops here. A second statement of the same day
    // passes and replaces the first.
    if (m_bStatementPositions && day < m_PositionsDay) return;
    m_bStatementPositions = true;
    m_PositionsDay = day;
    m_StatementPositions = parser.Positions();
    // The lots were still kept in m_StatementPositions, which AddTodaysDeliveries compares with
    // the current day; m_Positions belongs to the trading core then.
    if (m_bCurrentDay) return;
    m_Positions.clear();
    for (const Detail& d : parser.Positions()) m_Positions[d.GetKey()] = d;
}

void ReportDataSet::AddTodaysDeliveries() {
    // The comparison needs a statement from before the current day. One of the current day itself
    // lists its own deliveries, so nothing is inferred.
    if (!m_bCurrentDay || !m_bStatementPositions || m_PositionsDay >= m_CurrentDay) return;
    // The account is there, because AddCurrentDay filed it under m_CurrentDay together with
    // setting the flag.
    const CVxTypeDateTime& today = m_Accounts.at(m_CurrentDay).DateTime;
    for (const Detail& d : m_StatementPositions) {
        // Decided per contract, not per lot: one lot of a contract held or closed today keeps all
        // its lots out of the deliveries.
        if (IsZeroNumber(ValueOrZero(d.Volume.value)) || m_CurrentDayContracts.count(d.InstrumentID.ToString())) continue;
        CloseDetail lot;
        lot.CloseDate = today;
        lot.CloseDate.kind = CVxTypeDateTime::KindCompactDate;
        lot.OpenDate = d.OpenDateTime;
        lot.ExchangeID = d.ExchangeID;
        lot.InstrumentID = d.InstrumentID;
        lot.Direction = d.Direction;
        lot.HedgeFlag = d.HedgeFlag;
        lot.Volume = d.Volume;
        lot.OpenPrice = d.OpenPrice;
        // Delivered at the settlement price the statement valued it at, and from its open
        // price what its floating profit there was.
        lot.PreSettlementPrice = d.LastPrice;
        lot.TradePrice = d.LastPrice;
        if (IsValidNumber(d.FloatProfit.value)) lot.CloseProfitByTrade = d.FloatProfit;
        lot.TradeIDs[0] = d.TradeID;
        m_Delivered[KeyOf(lot)] = lot;
        // Delivery and start value use the same price, so they cancel when the period begins
        // today. One lot bought at 3500 and settled at 3520 with size 10 adds 200 to
        // DeliveryProfit and 200 to StartFloatProfit, hence nothing to the period's profit.
        NotePreSettlement(m_CurrentDay, lot.OpenDate, lot.InstrumentID, lot.PreSettlementPrice);
    }
}

// The order matters: inferred deliveries must exist before lots are valued, and the instrument
// figures need the finished lot profits to tell winners from losers. Meant to run once per
// filling, as ComputeInstrumentStats adds to the entries it finds.
void ReportDataSet::Compute(const MultipleLookup& multipleOf) {
    AddTodaysDeliveries();
    ComputeLotProfits(multipleOf);
    ComputeBalances();
    ComputeCurve();
    ComputeInstrumentStats();
}

void ReportDataSet::ComputeLotProfits(const MultipleLookup& multipleOf) {
    // Without an account the lots keep the profits they came with.
    if (m_Accounts.empty()) return;
    // Tests the lookup itself first, since calling an empty std::function throws. Without one,
    // every contract size counts as unknown.
    auto multiple = [&](const CVxTypeInstrumentID& id, double& value) {
        return multipleOf && multipleOf(id, value);
    };
    // The period starts with its first day; a lot opened before it was held into the
    // period and had made by then what the settlement price before that day gives.
    const std::int64_t firstDay = m_Accounts.begin()->first;
    // Gives the reference below something to refer to when the first day has no prices, without
    // adding an entry to m_PreSettlement.
    static const std::map<std::string, double> kNone;
    const auto day = m_PreSettlement.find(firstDay);
    const std::map<std::string, double>& preSettlement = day == m_PreSettlement.end() ? kNone : day->second;
    long long startFen = 0;
    m_UnvaluedStartLots = 0;
    auto heldIntoPeriod = [&](const CVxTypeInstrumentID& id, const CVxEnumDirection& side, const CVxTypeDateTime& opened,
                              double openPrice, double volume) {
        if (opened.Day() >= firstDay || IsZeroNumber(ValueOrZero(volume))) return;
        const auto price = preSettlement.find(id.ToString());
        double size = 0;
        // Such a lot is counted instead of estimated, and UnvaluedStartLots tells how many
        // StartFloatProfit lacks.
        if (price == preSettlement.end() || !IsValidNumber(openPrice) || !multiple(id, size)) {
            ++m_UnvaluedStartLots;
            return;
        }
        // One lot bought at 3500 before the period, settled at 3520 before its first day and
        // closed at 3550 with size 10: its close profit is 500, 200 of it is start value, and the
        // period itself made 300.
        startFen += ProfitFen(side, openPrice, price->second, volume, size);
    };

    // A lot that ended in the period, closed or delivered: its profit from the open price
    // (valued with the contract size when it came without), in whole fen.
    auto ended = [&](CloseDetail& lot) {
        double size = 0;
        const bool priced = IsValidNumber(lot.TradePrice.value) && IsValidNumber(lot.OpenPrice.value);
        // A profit of zero is taken as missing. A lot that really ended at its open price is
        // worked out again and comes to 0 once more.
        if (IsZeroNumber(lot.CloseProfitByTrade.value) && priced && multiple(lot.InstrumentID, size))
            lot.CloseProfitByTrade = MoneyOfFen(ProfitFen(lot.Direction, lot.OpenPrice.value, lot.TradePrice.value,
                                                          lot.Volume.value, size));
        heldIntoPeriod(lot.InstrumentID, lot.Direction, lot.OpenDate, lot.OpenPrice.value, lot.Volume.value);
        return Fen(lot.CloseProfitByTrade.value);
    };
    long long closeFen = 0;
    m_Stat.ClosedVolume = CVxTypeVolume(0);
    for (auto& [key, lot] : m_Closed) {
        closeFen += ended(lot);
        m_Stat.ClosedVolume.value += ValueOrZero(lot.Volume.value);
    }
    m_Stat.CloseProfit = MoneyOfFen(closeFen);
    long long deliveredFen = 0;
    // Delivered volume stays out of ClosedVolume, so the averages per trade and per hand cover
    // closed lots alone.
    for (auto& [key, lot] : m_Delivered) deliveredFen += ended(lot);
    m_Stat.DeliveryProfit = MoneyOfFen(deliveredFen);

    long long floatFen = 0;
    // Taken by reference: a floating profit worked out here is stored in the lot, so the row shows
    // the figure that went into the total.
    for (auto& [key, d] : m_Positions) {
        if (IsZeroNumber(ValueOrZero(d.Volume.value))) continue;
        double size = 0;
        // A statement without the floating profit: from the price the row shows.
        if (!IsValidNumber(d.FloatProfit.value)) {
            const bool priced = IsValidNumber(d.LastPrice.value) && IsValidNumber(d.OpenPrice.value);
            d.FloatProfit = priced && multiple(d.InstrumentID, size)
                                ? MoneyOfFen(ProfitFen(d.Direction, d.OpenPrice.value, d.LastPrice.value,
                                                       d.Volume.value, size))
                                : CVxTypeMoney();
        }
        floatFen += Fen(d.FloatProfit.value);
        heldIntoPeriod(d.InstrumentID, d.Direction, d.OpenDateTime, d.OpenPrice.value, d.Volume.value);
    }
    m_Stat.FloatProfit = MoneyOfFen(floatFen);
    m_Stat.StartFloatProfit = MoneyOfFen(startFen);
}

void ReportDataSet::ComputeBalances() {
    if (m_Accounts.empty()) return;
    const Account& first = m_Accounts.begin()->second;
    // The map is sorted by day, so its two ends are the first and last day whatever the merging
    // order was.
    const Account& last = m_Accounts.rbegin()->second;
    m_Stat.StartBalance = first.PreBalance;
    m_FirstDate = first.DateTime.Format("%Y%m%d");
    m_Stat.EndBalance = last.GetDynamicEquity();
    m_Stat.UseMargin = last.GetMargin();
    m_Stat.Available = last.GetAvailable();
    m_LastDate = last.DateTime.Format("%Y%m%d");

    long long cash = 0, commission = 0, total = 0;
    for (const auto& [day, account] : m_Accounts) {
        cash += Fen(account.Deposit.value) - Fen(account.Withdraw.value);
        commission += Fen(account.GetCommission().value);
        total += Fen(account.CloseProfit.value) + Fen(account.PositionProfit.value);
    }
    m_Stat.CashInOut = MoneyOfFen(cash);
    m_Stat.Commission = MoneyOfFen(commission);
    m_Stat.TotalProfit = MoneyOfFen(total);
    m_Stat.Others = m_Stat.EndBalance;
    // Start 100000, commission 50, profit 300 and 1000 paid in lead to 101250. An end balance of
    // 101245 therefore leaves Others at -5. The copy above supplies the number format; only the
    // value is replaced.
    m_Stat.Others.value = Yuan(Fen(m_Stat.EndBalance.value) - (Fen(m_Stat.StartBalance.value) - commission + total + cash));
}

void ReportDataSet::ComputeCurve() {
    if (m_Accounts.empty()) return;
    // The curve starts where the first day started trading: its previous balance with the
    // money moved that day (an account opened with a deposit starts at the deposit).
    const Account& first = m_Accounts.begin()->second;
    m_CurveValues.assign(1, Yuan(Fen(first.PreBalance.value) + Fen(first.Deposit.value) - Fen(first.Withdraw.value)));
    for (const auto& [day, account] : m_Accounts) m_CurveValues.push_back(account.GetDynamicEquity().value);

    m_EquityMin = m_EquityMax = m_CurveValues.front();
    for (double equity : m_CurveValues) {
        if (equity < m_EquityMin) m_EquityMin = equity;
        if (equity > m_EquityMax) m_EquityMax = equity;
    }
    // Keeps the range above zero for the division below. A flat equity of 5000 gets the maximum
    // 5100 and is drawn along y = 90.
    if (m_EquityMax - m_EquityMin < 100) m_EquityMax += 100;

    const double range = m_EquityMax - m_EquityMin;
    const double n = static_cast<double>(m_Accounts.size());
    char point[96];
    m_Curve.clear();
    // There is one value more than there are accounts, so i / n runs from 0 to 1: two accounts
    // give x = 10, 60 and 110. y grows downwards, with the maximum at 10 and the minimum at 90.
    for (std::size_t i = 0; i < m_CurveValues.size(); ++i) {
        std::snprintf(point, sizeof point, "%.2f,%.2f ", static_cast<double>(i) / n * 100 + 10,
                      (m_EquityMax - m_CurveValues[i]) / range * 80 + 10);
        m_Curve += point;
    }
}

void ReportDataSet::ComputeInstrumentStats() {
    for (const auto& [key, lot] : m_Closed) {
        const double p = lot.CloseProfitByTrade.value;
        TradeStatEntry& entry = m_InstrumentStats[lot.InstrumentID.ToString()];
        TradeStatGroup* group = nullptr;
        // A lot closed without gain or loss counts as a winner. The side is the one the lot was
        // opened on.
        if (lot.Direction.code == CVxEnumDirection::Buy) group = p >= 0 ? &entry.longWinners : &entry.longLosers;
        else if (lot.Direction.code == CVxEnumDirection::Sell) group = p >= 0 ? &entry.shortWinners : &entry.shortLosers;
        if (!group) continue;
        group->volume = AddLots(group->volume, WholeLots(lot.Volume.value));
        group->count += 1;
        group->profit = Yuan(Fen(group->profit) + Fen(p));
    }
}

double ReportDataSet::AverageProfitPerTrade() const {
    return m_Closed.empty() ? 0.0 : m_Stat.CloseProfit.value / static_cast<double>(m_Closed.size());
}

double ReportDataSet::AverageProfitPerHand() const {
    // Tests the volume rather than the number of lots, because it is the divisor.
    return IsZeroNumber(m_Stat.ClosedVolume.value) ? 0.0 : m_Stat.CloseProfit.value / m_Stat.ClosedVolume.value;
}
