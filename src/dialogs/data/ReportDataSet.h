// The data set of a period report of the trading account and every figure computed from
// it: the accounts of the days (from statements and, for the current trading day, from
// the trading core), the lots closed in the period, the lots delivered in it (held into
// their contract's last trading day), the lots held at its end, the balances, the equity
// curve and the results per instrument and side.
//
// Money is added up in whole fen, so that every total is the sum of the figures shown.
// The lots' profits are measured from their open prices (closed lots to the close price,
// delivered lots to the delivery price, lots held to the price their row shows); the
// account's total profit is marked to market day by day. The two differ by what the lots
// held at the start of the period had already made by then (valued at the settlement
// price before the period), so that
//     TotalProfit = CloseProfit + DeliveryProfit + FloatProfit - StartFloatProfit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "datatype/VxAccount.h"
#include "datatype/VxPosition.h"

class SettlementTextParser;

struct ReportStatistics {
    VxDataType::CVxTypeMoney StartBalance;
    VxDataType::CVxTypeMoney EndBalance;
    VxDataType::CVxTypeMoney UseMargin;
    VxDataType::CVxTypeMoney Frozen;
    VxDataType::CVxTypeMoney Commission;
    VxDataType::CVxTypeMoney CashInOut;
    VxDataType::CVxTypeMoney Available;
    VxDataType::CVxTypeMoney CloseProfit;  // the closed lots', from their open prices
    VxDataType::CVxTypeMoney DeliveryProfit;  // the delivered lots', from their open prices
    VxDataType::CVxTypeMoney FloatProfit;  // the lots held at the end, from their open prices
    VxDataType::CVxTypeVolume ClosedVolume{0};
    VxDataType::CVxTypeMoney TotalProfit;
    // What the lots held at the start of the period had made by then, from their open
    // prices to the settlement price before the period.
    VxDataType::CVxTypeMoney StartFloatProfit;
    // What the end balance holds beyond the start, commission, profit and money moved.
    VxDataType::CVxTypeMoney Others;
};

// One group of closed lots: whole lots, lots counted, profit to the fen; per trade and
// per lot 0 when nothing was counted.
struct TradeStatGroup {
    int volume = 0;
    int count = 0;
    double profit = 0;

    TradeStatGroup& operator+=(const TradeStatGroup& other);
    double PerTrade() const { return count ? profit / count : 0.0; }
    double PerHand() const { return volume ? profit / volume : 0.0; }
};

struct TradeStatEntry {
    TradeStatGroup longWinners, longLosers, shortWinners, shortLosers;

    TradeStatGroup Long() const;
    TradeStatGroup Short() const;
    TradeStatGroup Total() const;
};

class ReportDataSet {
public:
    using CloseKey = std::tuple<VxDataType::CVxTypeDateTime, VxDataType::CVxTypeDateTime, VxDataType::CVxTypeInstrumentID,
                                VxDataType::CVxEnumDirection, VxDataType::CVxTypeTradeID, VxDataType::CVxTypeTradeID>;
    using Account = VxDataType::CVxStructAccount;
    using Detail = VxDataType::CVxStructPositionDetail;
    using CloseDetail = VxDataType::CVxStructCloseDetail;
    // The contract size of an instrument id; false when unknown.
    using MultipleLookup = std::function<bool(const VxDataType::CVxTypeInstrumentID& id, double& multiple)>;

    static CloseKey KeyOf(const CloseDetail& lot);

    // Empties everything and zeroes the figures.
    void Reset();
    // The current trading day from the trading core: its account, its open lots (valued at
    // their last price), its frozen money and the lots it closed. From then on statements
    // never set the lots held.
    void AddCurrentDay(const Account& account, const std::vector<Detail>& details,
                       const std::vector<CloseDetail>& closedLots);
    // One parsed statement. The lots held at the end come from the latest-dated statement
    // that carries an account (an empty table there means nothing was held); a day
    // without a statement (a holiday) changes nothing.
    void MergeStatement(const SettlementTextParser& parser);
    // The statement of the day before the period, which begins with the current day: only
    // the lots it held count, as those the current day began from (Compute), once the
    // current day is added.
    void MergeDayBefore(const SettlementTextParser& parser);

    // Balances, curve and lot profits, then the results per instrument. A closed or
    // delivered lot without its profit by trade, and a lot held without its floating
    // profit, are valued with the instrument's contract size. With the current day, the
    // lots the latest statement held in contracts of which the day has no lot, held or
    // closed, were delivered at the change of day into it (its statement, which will list
    // them, is not made yet): they count as delivered at that statement's settlement price.
    void Compute(const MultipleLookup& multipleOf);

    const std::map<std::int64_t, Account>& Accounts() const { return m_Accounts; }
    const std::map<CloseKey, CloseDetail>& ClosedLots() const { return m_Closed; }
    const std::map<CloseKey, CloseDetail>& DeliveredLots() const { return m_Delivered; }
    const std::map<Detail::Key, Detail>& Positions() const { return m_Positions; }
    const std::map<std::string, TradeStatEntry>& InstrumentStats() const { return m_InstrumentStats; }
    const ReportStatistics& Statistics() const { return m_Stat; }
    // The lots held are the core's, valued at their last price, rather than a statement's
    // at the settlement price.
    bool IncludesCurrentDay() const { return m_bCurrentDay; }
    // Lots held at the start of the period whose value then is unknown (no settlement
    // price before the period or no contract size): StartFloatProfit leaves them out.
    int UnvaluedStartLots() const { return m_UnvaluedStartLots; }

    // Derived when the report is written.
    int TradeCount() const { return static_cast<int>(m_Closed.size()); }
    double AverageProfitPerTrade() const;
    double AverageProfitPerHand() const;
    // Dates of the first and the last account ("%Y%m%d"), the equity range (max widened to
    // at least 100 above min) and the curve points "x,y " over 10..110 and 10..90.
    const std::string& FirstDateText() const { return m_FirstDate; }
    const std::string& LastDateText() const { return m_LastDate; }
    double EquityMin() const { return m_EquityMin; }
    double EquityMax() const { return m_EquityMax; }
    const std::string& CurveText() const { return m_Curve; }
    // The curve's equities: the first day's start (its previous balance with the money it
    // moved), then each day's end.
    const std::vector<double>& CurveValues() const { return m_CurveValues; }

private:
    // The lots held at the end of a statement's day, when no later statement's are known.
    void NoteStatementPositions(const SettlementTextParser& parser);
    void ComputeBalances();
    void ComputeLotProfits(const MultipleLookup& multipleOf);
    // The current day's deliveries at the change of day into it (see Compute).
    void AddTodaysDeliveries();
    void ComputeCurve();
    void ComputeInstrumentStats();
    // The previous settlement prices of the instruments on a day, as its statement (or
    // the core) gives them for the lots opened before it.
    void NotePreSettlement(std::int64_t day, const VxDataType::CVxTypeDateTime& opened,
                           const VxDataType::CVxTypeInstrumentID& id, const VxDataType::CVxTypePrice& price);

    std::map<std::int64_t, Account> m_Accounts;  // by China calendar day
    std::map<CloseKey, CloseDetail> m_Closed;
    std::map<CloseKey, CloseDetail> m_Delivered;
    std::map<Detail::Key, Detail> m_Positions;
    std::vector<Detail> m_StatementPositions;  // of the latest statement with an account
    std::map<std::string, TradeStatEntry> m_InstrumentStats;
    ReportStatistics m_Stat;
    bool m_bCurrentDay = false;
    std::int64_t m_CurrentDay = 0;
    std::set<std::string> m_CurrentDayContracts;  // of the current day's lots, held or closed
    bool m_bStatementPositions = false;
    std::int64_t m_PositionsDay = 0;
    std::map<std::int64_t, std::map<std::string, double>> m_PreSettlement;
    int m_UnvaluedStartLots = 0;
    std::string m_FirstDate, m_LastDate, m_Curve;
    std::vector<double> m_CurveValues;
    double m_EquityMin = 0, m_EquityMax = 0;
};
