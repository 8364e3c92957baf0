// The day's orders and trades.
#include "sim/OrderStore.h"

#include <cstring>
#include <string_view>

#include "tradeapi/TradeApiCodes.h"

namespace Sim {

namespace Code = TradeApi;
using TradeApi::Wire::FieldId;

namespace {

template <std::size_t N>
void CopyText(std::array<char, N>& to, const char* text) {
    to.fill(0);
    for (std::size_t i = 0; i + 1 < N && text[i]; ++i) to[i] = text[i];
}

template <std::size_t N>
std::string_view View(const std::array<char, N>& a) {
    return std::string_view(a.data(), N);
}

}  // namespace

bool OrderEntry::Working() const {
    char s = field.OrderStatus;
    return field.VolumeTotal > 0 &&
           (s == Code::OrderStatus::Unknown || s == Code::OrderStatus::NoTradeQueueing ||
            s == Code::OrderStatus::PartTradedQueueing);
}

bool OrderEntry::WaitingForCondition() const { return field.OrderStatus == Code::OrderStatus::NotTouched; }

bool OrderEntry::Finished() const {
    char s = field.OrderStatus;
    return s == Code::OrderStatus::AllTraded || s == Code::OrderStatus::Canceled ||
           s == Code::OrderStatus::PartTradedNotQueueing || s == Code::OrderStatus::NoTradeNotQueueing;
}

// ---------------------------------------------------------------- keys

bool OrderStore::RefKey::operator==(const RefKey& o) const {
    return frontId == o.frontId && sessionId == o.sessionId && ref == o.ref;
}

bool OrderStore::SysKey::operator==(const SysKey& o) const { return exchange == o.exchange && sysId == o.sysId; }

std::size_t OrderStore::KeyHash::operator()(const RefKey& k) const {
    std::size_t h = std::hash<std::string_view>()(View(k.ref));
    return h ^ (static_cast<std::size_t>(static_cast<unsigned>(k.sessionId)) * 0x9E3779B97F4A7C15ull) ^
           static_cast<std::size_t>(static_cast<unsigned>(k.frontId));
}

std::size_t OrderStore::KeyHash::operator()(const SysKey& k) const {
    return std::hash<std::string_view>()(View(k.sysId)) ^ std::hash<std::string_view>()(View(k.exchange)) * 31;
}

OrderStore::RefKey OrderStore::RefOf(int frontId, int sessionId, const char* orderRef) {
    RefKey k{frontId, sessionId, {}};
    CopyText(k.ref, orderRef);
    return k;
}

OrderStore::SysKey OrderStore::SysOf(const char* exchange, const char* orderSysId) {
    SysKey k{};
    CopyText(k.exchange, exchange);
    CopyText(k.sysId, orderSysId);
    return k;
}

// ---------------------------------------------------------------- orders

OrderStore::OrderStore() : packed_(FieldId::CThostFtdcOrderField) {}

OrderEntry OrderStore::operator[](std::size_t index) const {
    const Slot& slot = slots_[index];
    if (slot.packed == kLive) return live_.at(index);
    // A finished order holds no money.
    OrderEntry e{};
    packed_.Get(slot.packed, &e.field);
    e.instrument = slot.instrument;
    e.index = index;
    return e;
}

const OrderEntry* OrderStore::FindLive(std::size_t index) const {
    if (slots_[index].packed != kLive) return nullptr;
    return &live_.at(index);
}

std::optional<std::size_t> OrderStore::FindByRef(int frontId, int sessionId, const char* orderRef) const {
    auto it = byRef_.find(RefOf(frontId, sessionId, orderRef));
    if (it == byRef_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::size_t> OrderStore::FindBySysId(const char* exchange, const char* orderSysId) const {
    auto it = bySysId_.find(SysOf(exchange, orderSysId));
    if (it == bySysId_.end()) return std::nullopt;
    return it->second;
}

void OrderStore::Put(const OrderEntry& entry, const unsigned char* wire) {
    const std::size_t index = entry.index;
    const auto number = static_cast<std::uint32_t>(index);
    // Whether the order as it stands is found by this OrderSysID already: most changes of an
    // order (its fills, its cancel) keep the number it was given, and the index by number is
    // not looked up again for them.
    bool numbered = false;
    if (index >= slots_.size()) {
        slots_.emplace_back();
        byRef_.try_emplace(RefOf(entry.field.FrontID, entry.field.SessionID, entry.field.OrderRef), number);
    } else if (slots_[index].packed == kLive) {
        const OrderEntry& now = live_.at(index);
        numbered = std::strncmp(now.field.OrderSysID, entry.field.OrderSysID, sizeof now.field.OrderSysID) == 0 &&
                   std::strncmp(now.field.ExchangeID, entry.field.ExchangeID, sizeof now.field.ExchangeID) == 0;
        if (saving_ && index < savedSize_ && !before_.count(index)) before_.emplace(index, Before{slots_[index], now});
    } else if (saving_ && index < savedSize_ && !before_.count(index)) {
        before_.emplace(index, Before{slots_[index], std::nullopt});
    }
    if (entry.field.OrderSysID[0] && !numbered)
        bySysId_.try_emplace(SysOf(entry.field.ExchangeID, entry.field.OrderSysID), number);
    Slot& slot = slots_[index];
    slot.instrument = entry.instrument;
    if (entry.Working() || entry.WaitingForCondition()) {
        slot.packed = kLive;
        OrderEntry& live = live_[index];
        live = entry;
        live.index = index;
    } else {
        slot.packed = static_cast<std::uint32_t>(packed_.Add(&entry.field, wire));
        live_.erase(index);
    }
}

void OrderStore::Forget(const OrderEntry& entry) {
    auto ref = byRef_.find(RefOf(entry.field.FrontID, entry.field.SessionID, entry.field.OrderRef));
    if (ref != byRef_.end() && ref->second == entry.index) byRef_.erase(ref);
    if (!entry.field.OrderSysID[0]) return;
    auto sys = bySysId_.find(SysOf(entry.field.ExchangeID, entry.field.OrderSysID));
    if (sys != bySysId_.end() && sys->second == entry.index) bySysId_.erase(sys);
}

void OrderStore::Clear() {
    slots_.clear();
    live_.clear();
    packed_.Clear();
    byRef_.clear();
    bySysId_.clear();
    saving_ = false;
    before_.clear();
}

void OrderStore::Save() {
    saving_ = true;
    savedSize_ = slots_.size();
    savedPacked_ = packed_.Size();
    before_.clear();
}

void OrderStore::Undo() {
    if (!saving_) return;
    for (std::size_t i = savedSize_; i < slots_.size(); ++i) {
        Forget((*this)[i]);
        live_.erase(i);
    }
    slots_.Truncate(savedSize_);
    for (auto& [index, was] : before_) {
        // An order changed by the change kept its OrderRef; its OrderSysID may be new.
        OrderEntry now = (*this)[index];
        if (now.field.OrderSysID[0]) {
            auto sys = bySysId_.find(SysOf(now.field.ExchangeID, now.field.OrderSysID));
            if (sys != bySysId_.end() && sys->second == index) bySysId_.erase(sys);
        }
        slots_[index] = was.slot;
        if (was.live)
            live_[index] = *was.live;
        else
            live_.erase(index);
        OrderEntry old = (*this)[index];
        if (old.field.OrderSysID[0])
            bySysId_.emplace(SysOf(old.field.ExchangeID, old.field.OrderSysID), static_cast<std::uint32_t>(index));
    }
    packed_.Truncate(savedPacked_);
    Keep();
}

void OrderStore::Keep() {
    saving_ = false;
    before_.clear();
}

// ---------------------------------------------------------------- trades

TradeStore::TradeStore() : fields_(FieldId::CThostFtdcTradeField) {}

TradeInfo TradeStore::operator[](std::size_t index) const {
    TradeInfo t{};
    fields_.Get(index, &t.field);
    const Money& m = money_[index];
    t.commission = m.commission;
    t.closeProfitByDate = m.closeProfitByDate;
    t.closeProfitByTrade = m.closeProfitByTrade;
    return t;
}

void TradeStore::Add(const TradeInfo& trade, const unsigned char* wire) {
    fields_.Add(&trade.field, wire);
    money_.push_back({trade.commission, trade.closeProfitByDate, trade.closeProfitByTrade});
}

void TradeStore::Truncate(std::size_t size) {
    if (size >= money_.size()) return;
    fields_.Truncate(size);
    money_.Truncate(size);
}

void TradeStore::Clear() {
    fields_.Clear();
    money_.clear();
}

}  // namespace Sim
