// One investor's account for one trading day: the funds at the start of the day, the
// position details (as they stood at the start and as they stand now), the day's orders
// and trades, transfers and the settlement confirmation, and the money rules that value
// them. The day changes only through Apply* calls, so replaying a day's recorded events
// on its start-of-day state rebuilds exactly the same account; what the Apply* calls of
// one change did can be taken back (Save, then Undo or Keep).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "sim/ChunkedVector.h"
#include "sim/Delivery.h"
#include "sim/FlowLog.h"
#include "sim/Market.h"
#include "sim/OpenLots.h"
#include "sim/OrderStore.h"
#include "sim/PasswordHash.h"
#include "sim/SimConfig.h"
#include "sim/Universe.h"
#include "tradeapi/TradeApiStruct.h"

namespace Sim {

// One open lot of a position.
struct Detail {
    std::string instrument;
    std::string exchange;
    char direction = '0';  // '0' long (bought), '1' short (sold)
    char hedge = '1';
    std::string openDate;  // YYYYMMDD
    std::string tradeId;
    int volume = 0;        // still open
    int openVolume = 0;    // opened (today's details) or held at the start of the day
    double openPrice = 0;
    double lastSettlement = 0;  // previous settlement price
    bool today = false;         // opened on this trading day
    int closeVolume = 0;
    double closeAmount = 0;
    double closeProfitByDate = 0;
    double closeProfitByTrade = 0;

    // Profit and margin reference: the open price for today's lots, else the previous
    // settlement price.
    double Reference() const { return today ? openPrice : lastSettlement; }
};

// A lot closed today, for the settlement statement.
struct CloseRecord {
    std::string closeDate;
    std::string instrument;
    std::string exchange;
    char closingDirection;  // side of the closing trade
    char hedge;
    int volume;
    double openPrice;
    double lastSettlement;
    double closePrice;
    double profitByDate;
    double profitByTrade;
    std::string openDate;
    std::string tradeId;  // of the closing trade
};

struct Money {
    double preBalance = 0, preMargin = 0;
    double deposit = 0, withdraw = 0;
    double closeProfit = 0, positionProfit = 0, commission = 0;
    double currMargin = 0, frozenMargin = 0, frozenCommission = 0;
    double balance = 0, available = 0, withdrawQuota = 0;
};

// Volumes a position can still close, after what working close orders hold.
struct Closable {
    int today = 0;      // today's lots
    int yesterday = 0;  // earlier lots
    int Total() const { return today + yesterday; }
};

class Account {
public:
    Account(const InvestorConfig& config, const std::string& brokerId);

    const InvestorConfig& Config() const { return config_; }
    const std::string& Id() const { return config_.id; }
    const std::string& BrokerId() const { return brokerId_; }

    // Credentials outlive trading days; bank balances are kept with each day's start and
    // moved by the day's transfers.
    Secret password, fundPassword;
    std::map<std::string, double> bankBalances;  // by bank account number

    // ------------------------------------------------------------ the day
    // Starts a trading day from its start-of-day state; `settledDay` is the day whose
    // statement it begins from ("" when that is not known: a start an earlier version kept),
    // `deliveries` the lots its change of day delivered (those whose last day is
    // `settledDay`) and the lots delivered before that the investor was not told of yet.
    void BeginDay(const std::string& tradingDay, double preBalance, std::vector<Detail> details,
                  const std::string& settledDay = "", std::vector<Delivery> deliveries = {});
    const std::string& TradingDay() const { return tradingDay_; }
    const std::string& SettledDay() const { return settledDay_; }
    double PreBalance() const { return preBalance_; }
    const std::vector<Detail>& StartDetails() const { return startDetails_; }
    // Open lots (partly closed ones included), oldest first, and the lots closed out today.
    const OpenLots::List& Details() const { return lots_.All(); }
    const ChunkedVector<Detail>& ClosedDetails() const { return closedDetails_; }
    const OrderStore& Orders() const { return orders_; }
    const TradeStore& Trades() const { return trades_; }
    const ChunkedVector<CloseRecord>& Closes() const { return closes_; }
    // The lots delivered at the change of day into this day.
    const std::vector<Delivery>& Deliveries() const { return deliveries_; }
    // The delivered lots no session of the investor has been told of yet: this day's and
    // those of earlier days nobody asked for then.
    const std::vector<Delivery>& Untold() const { return untold_; }
    const std::vector<TradeApi::CThostFtdcTransferSerialField>& Transfers() const { return transfers_; }
    const TradeApi::CThostFtdcSettlementInfoConfirmField* Confirmation() const {
        return confirmed_ ? &confirmation_ : nullptr;
    }

    // Records the order's new state (matched by FrontID, SessionID and OrderRef) and
    // moves its frozen money and volumes; returns the order's place among the day's.
    // `wire`, when given, is the order's wire form (kept packed once it finished).
    std::size_t ApplyOrder(const TradeApi::CThostFtdcOrderField& order, const Universe& universe, const Market& market,
                           const unsigned char* wire = nullptr);
    // Opens or closes lots, counts commission and close profit. `wire`, when given, is
    // the trade's wire form.
    void ApplyTrade(const TradeApi::CThostFtdcTradeField& trade, const Universe& universe,
                    const Market& market, const unsigned char* wire = nullptr);
    void ApplyTransfer(const TradeApi::CThostFtdcTransferSerialField& transfer);
    void ApplyConfirmation(const TradeApi::CThostFtdcSettlementInfoConfirmField& confirm);
    // A session of the investor received the notice of these delivered lots.
    void ApplyDeliveriesTold(const std::vector<Delivery>& lots);

    // Copies of the stored orders; none when unknown.
    std::optional<OrderEntry> FindOrder(int frontId, int sessionId, const std::string& orderRef) const;
    std::optional<OrderEntry> FindOrderBySysId(const std::string& exchange, const std::string& orderSysId) const;
    bool OrderRefUsed(int frontId, int sessionId, const char* orderRef) const;
    int MaxOrderRef() const { return maxOrderRef_; }

    // A change of the day begins: what Apply* does until Keep can be taken back by Undo.
    void Save();
    void Undo();
    void Keep();

    // ------------------------------------------------------------ valuation
    Money Funds(const Universe& universe, const Market& market) const;
    Closable ClosableVolume(const std::string& instrument, char positionDirection, char hedge) const;
    // Calls f(instrument id) for each instrument of which lots are open (once per side).
    template <class F>
    void ForEachHeldInstrument(F&& f) const {
        lots_.ForEachInstrument(f);
    }
    // Margin and commission of `volume` lots at `price` (what an order freezes, what a
    // lot occupies), in whole fen; the commission at the rates of the offset.
    static double MarginFor(const Instrument& in, double price, int volume);
    static double CommissionFor(const Instrument& in, char offset, double price, int volume);
    // A lot's profit marked to `price` against its reference price, in whole fen.
    static double PositionProfit(const Detail& detail, double price, int multiple);

    TradeApi::CThostFtdcTradingAccountField AccountField(const Universe& universe, const Market& market) const;
    std::vector<TradeApi::CThostFtdcInvestorPositionField> PositionFields(const Universe& universe,
                                                                         const Market& market) const;
    // A lot as a position detail, valued at the market; false for a lot neither open nor
    // closed today (nothing to show).
    bool DetailField(const Detail& d, const Universe& universe, const Market& market,
                     TradeApi::CThostFtdcInvestorPositionDetailField& f) const;
    TradeApi::CThostFtdcInvestorField InvestorField() const;

    // ------------------------------------------------------------ private flow
    // Frames of the day's private flow, each carrying its sequence number (1, 2, ...).
    FlowLog& Flow() { return flow_; }
    const FlowLog& Flow() const { return flow_; }

private:
    using PositionKey = std::tuple<std::string, char, char>;  // instrument, detail direction, hedge
    // An opening trade of the day (its place among the day's trades) and how many of its
    // lots no close has counted yet.
    struct UnmatchedOpen {
        std::size_t trade;
        int left;
    };

    void Contribute(const OrderEntry& entry, int sign);
    // Counts up to `volume` lots of a close against the day's opens on the side it
    // closes, oldest first; returns how many it counted. Where the exchange charges the
    // opens of day trades at the day-trade rate, each open counted is charged anew.
    int CountDaysOpens(const PositionKey& key, int volume, const Instrument* in);
    // A step of a change on the day's opens that no close has counted yet.
    struct OpenStep {
        enum class Kind { Added, Changed, Removed } kind;
        std::deque<UnmatchedOpen>* opens;
        UnmatchedOpen first;  // Changed, Removed: the first as it was before the step
    };

    // What Undo puts back (the open lots take back their own steps). Transfers and the
    // confirmation are never part of a change.
    struct Savepoint {
        bool active = false;
        std::vector<OpenStep> opens;
        std::size_t closedDetails = 0, closes = 0, trades = 0;
        int maxOrderRef = 0;
        double closeProfit = 0, commission = 0;
        double frozenMargin = 0, frozenCommission = 0;
        std::map<PositionKey, std::pair<int, int>> pendingClose;
        std::map<std::size_t, double> commissions;  // earlier trades charged anew: their fee before
    };

    InvestorConfig config_;
    std::string brokerId_;
    std::string tradingDay_;
    std::string settledDay_;
    double preBalance_ = 0;
    std::vector<Detail> startDetails_;
    OpenLots lots_;
    ChunkedVector<Detail> closedDetails_;
    OrderStore orders_;
    TradeStore trades_;
    ChunkedVector<CloseRecord> closes_;
    std::vector<Delivery> deliveries_;
    std::vector<Delivery> untold_;
    std::vector<TradeApi::CThostFtdcTransferSerialField> transfers_;
    bool confirmed_ = false;
    TradeApi::CThostFtdcSettlementInfoConfirmField confirmation_{};
    FlowLog flow_;
    int maxOrderRef_ = 0;
    double deposit_ = 0, withdraw_ = 0, closeProfit_ = 0, commission_ = 0;
    double frozenMargin_ = 0, frozenCommission_ = 0;
    // Volumes held by working close orders: position key -> (today, yesterday).
    std::map<PositionKey, std::pair<int, int>> pendingClose_;
    // Where the exchange counts close today by the day's opens (CFFEX, DCE): the day's
    // opening trades on each side with lots that no close has counted yet, oldest first.
    std::map<PositionKey, std::deque<UnmatchedOpen>> daysOpens_;
    Savepoint saved_;
};

}  // namespace Sim
