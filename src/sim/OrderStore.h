// The orders and trades of an account's day, kept small: an order still working or
// waiting for its condition is kept as it stands (the trading engine matches or watches
// it), the others and every trade are packed (PackedFields). Orders are found by their session's (FrontID, SessionID, OrderRef) and
// by the exchange's (ExchangeID, OrderSysID). Reading gives copies. What one change of
// the day did to them can be taken back (Save, then Undo or Keep).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/ChunkedVector.h"
#include "sim/PackedFields.h"
#include "tradeapi/TradeApiStruct.h"

namespace Sim {

struct OrderEntry {
    TradeApi::CThostFtdcOrderField field;
    int instrument = -1;     // index in the day's universe
    double frozenMargin = 0;
    double frozenCommission = 0;
    std::size_t index = 0;   // its place among the day's orders

    bool Working() const;    // waiting at the exchange with volume left
    bool Finished() const;   // all traded, cancelled or rejected
    // A conditional order held at the counter until the market meets its condition.
    bool WaitingForCondition() const;
};

struct TradeInfo {
    TradeApi::CThostFtdcTradeField field;
    double commission = 0;
    double closeProfitByDate = 0;
    double closeProfitByTrade = 0;
};

// Copies of stored records, one after the other: for (const OrderEntry& o : orders).
template <class Store, class Record>
class RecordIterator {
public:
    RecordIterator(const Store* store, std::size_t at) : store_(store), at_(at) {}
    Record operator*() const { return (*store_)[at_]; }
    RecordIterator& operator++() {
        ++at_;
        return *this;
    }
    bool operator!=(const RecordIterator& other) const { return at_ != other.at_; }

private:
    const Store* store_;
    std::size_t at_;
};

class OrderStore {
public:
    OrderStore();

    std::size_t size() const { return slots_.size(); }
    OrderEntry operator[](std::size_t index) const;
    RecordIterator<OrderStore, OrderEntry> begin() const { return {this, 0}; }
    RecordIterator<OrderStore, OrderEntry> end() const { return {this, size()}; }
    // The orders working or waiting for their condition, by their place.
    const std::map<std::size_t, OrderEntry>& Live() const { return live_; }
    // The order at `index` as it stands while it works or waits for its condition; null
    // once it finished. Valid until the next Put.
    const OrderEntry* FindLive(std::size_t index) const;
    int InstrumentOf(std::size_t index) const { return slots_[index].instrument; }

    std::optional<std::size_t> FindByRef(int frontId, int sessionId, const char* orderRef) const;
    std::optional<std::size_t> FindBySysId(const char* exchange, const char* orderSysId) const;
    // Keeps an order's new state: at `entry.index`, or with the next number when that is
    // size() (a new order). `wire`, when given, is the order's wire form.
    void Put(const OrderEntry& entry, const unsigned char* wire = nullptr);
    void Clear();

    // Until Keep or Undo, what Put does can be taken back.
    void Save();
    void Undo();
    void Keep();

private:
    static constexpr std::uint32_t kLive = 0xFFFFFFFFu;

    // Where an order is: in live_ (kLive) or its number in packed_, and its instrument.
    struct Slot {
        std::uint32_t packed = kLive;
        std::int32_t instrument = -1;
    };
    struct RefKey {
        int frontId, sessionId;
        std::array<char, sizeof(TradeApi::CThostFtdcOrderField::OrderRef)> ref;
        bool operator==(const RefKey& o) const;
    };
    struct SysKey {
        std::array<char, sizeof(TradeApi::CThostFtdcOrderField::ExchangeID)> exchange;
        std::array<char, sizeof(TradeApi::CThostFtdcOrderField::OrderSysID)> sysId;
        bool operator==(const SysKey& o) const;
    };
    struct KeyHash {
        std::size_t operator()(const RefKey& k) const;
        std::size_t operator()(const SysKey& k) const;
    };
    // An order as it was before the change.
    struct Before {
        Slot slot;
        std::optional<OrderEntry> live;
    };

    static RefKey RefOf(int frontId, int sessionId, const char* orderRef);
    static SysKey SysOf(const char* exchange, const char* orderSysId);
    void Forget(const OrderEntry& entry);

    ChunkedVector<Slot> slots_;
    std::map<std::size_t, OrderEntry> live_;
    PackedFields packed_;
    std::unordered_map<RefKey, std::uint32_t, KeyHash> byRef_;
    std::unordered_map<SysKey, std::uint32_t, KeyHash> bySysId_;

    bool saving_ = false;
    std::size_t savedSize_ = 0, savedPacked_ = 0;
    std::map<std::size_t, Before> before_;
};

class TradeStore {
public:
    TradeStore();

    std::size_t size() const { return money_.size(); }
    TradeInfo operator[](std::size_t index) const;
    TradeInfo back() const { return (*this)[size() - 1]; }
    RecordIterator<TradeStore, TradeInfo> begin() const { return {this, 0}; }
    RecordIterator<TradeStore, TradeInfo> end() const { return {this, size()}; }
    // `wire`, when given, is the trade's wire form.
    void Add(const TradeInfo& trade, const unsigned char* wire = nullptr);
    // A trade's fee charged anew (an open that a later close made a day trade).
    void SetCommission(std::size_t index, double commission) { money_[index].commission = commission; }
    // Forgets the trades from `size` on.
    void Truncate(std::size_t size);
    void Clear();

private:
    struct Money {
        double commission, closeProfitByDate, closeProfitByTrade;
    };
    PackedFields fields_;
    ChunkedVector<Money> money_;
};

}  // namespace Sim
