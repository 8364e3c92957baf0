// Core storage: storing records under their keys with their index entries, lookups,
// get-or-create, field setters and the changed sets.
#include "core/CoreStorage.h"

#include "core/CoreLog.h"
#include "core/RecordLink.h"
#include "log/Logger.h"

using namespace VxDataType;

namespace {

bool PricesDiffer(const CVxTypePrice& a, const CVxTypePrice& b) {
    const double diff = a.value - b.value;
    return !(diff > -0.001 && diff < 0.001);
}

}  // namespace

// ---- Store operations.

CCoreStorage::Order* CCoreStorage::StoreOrder(const Order& order) {
    auto it = m_Orders.find(order.UniqueID);
    Order* stored;
    if (it != m_Orders.end()) {
        const Order before = it->second;
        stored = &it->second;
        *stored = order;
        stored->OrderSeqID = before.OrderSeqID;
        IndexOrder(stored, &before);
    } else {
        const int sequence = static_cast<int>(m_Orders.size()) + 1;
        stored = m_Orders.Set(order);
        stored->OrderSeqID = sequence;
        IndexOrder(stored, nullptr);
    }
    m_ChangedOrders.Insert(stored);
    return stored;
}

void CCoreStorage::IndexOrder(Order* order, const Order* before) {
    // An order stored again mostly keeps its number, instrument and type: its entries
    // stay as they are, and only a change moves them.
    const bool sameNumber = before && before->OrderID == order->OrderID && before->ExchangeID == order->ExchangeID;
    if (before && !sameNumber) {
        // The entry of the order's former exchange number no longer applies.
        auto entry = m_OrdersBySysID.find(OrderSysKey(before->OrderID, before->ExchangeID.code));
        if (entry != m_OrdersBySysID.end() && entry->second == order) m_OrdersBySysID.erase(entry);
    }
    // The order stored last with the number.
    if (!order->OrderID.IsEmpty()) m_OrdersBySysID[OrderSysKey(order->OrderID, order->ExchangeID.code)] = order;
    const bool sameInstrument = before && before->InstrumentID == order->InstrumentID;
    if (!sameInstrument) {
        if (before) m_InstrumentOrders[before->InstrumentID].erase(order);
        m_InstrumentOrders[order->InstrumentID].insert(order);
    }
    if (order->OrderType == CVxEnumOrderType::Combination) {
        m_CombinationOrders[order->UniqueID] = order;
    } else if (before && before->OrderType == CVxEnumOrderType::Combination) {
        m_CombinationOrders.erase(order->UniqueID);
    }
}

CCoreStorage::Trade* CCoreStorage::StoreTrade(const Trade& trade) {
    Trade* stored = m_Trades.Set(trade);
    m_InstrumentTrades[stored->InstrumentID].insert(stored);
    m_ChangedTrades.Insert(stored);
    return stored;
}

CCoreStorage::Detail* CCoreStorage::StoreDetail(const Detail& detail, Detail* existing) {
    const Detail::Key key = detail.GetKey();
    TouchDiscountCZCE(detail);
    if (!existing) {
        auto it = m_Details.find(key);
        if (it == m_Details.end()) {
            Detail* stored = m_Details.Set(detail);
            IndexDetail(stored);
            m_ChangedDetails.Insert(stored);
            return stored;
        }
        existing = &it->second;
    }
    const Detail::Key oldKey = existing->GetKey();
    if (key != oldKey && m_Details.count(key)) {
        // Another detail holds the new key: keep both records as they are.
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CORE",
                                   "持仓明细 " + detail.InstrumentID.ToString() + " " + detail.TradeID.ToString() +
                                       " 的新索引已被占用, 未更新");
        return existing;
    }
    TouchDiscountCZCE(*existing);
    // A detail stored again mostly keeps its key and position (a close changes only its
    // volume): its index entries are those it has, and taking them out to put them back
    // would only free and remake their nodes.
    const bool sameEntries =
        key == oldKey && detail.HedgeFlag == existing->HedgeFlag && detail.ExchangeID == existing->ExchangeID;
    if (!sameEntries) UnindexDetail(existing, oldKey);
    if (key != oldKey) {
        // Move the list node itself, so that the record keeps its address.
        auto node = m_Details.extract(oldKey);
        node.key() = key;
        node.mapped() = detail;
        m_Details.insert(std::move(node));
    } else {
        *existing = detail;
    }
    IndexDetail(existing);
    m_ChangedDetails.Insert(existing);
    return existing;
}

void CCoreStorage::IndexDetail(Detail* detail) {
    m_CloseOrder[detail->GetKey()] = detail;
    m_InstrumentDetails[detail->InstrumentID].insert(detail);
    m_PositionDetails[Position::Key(detail->InstrumentID, detail->Direction, detail->HedgeFlag, detail->ExchangeID)]
        .insert(detail);
    if (CInstrumentPositions* positions = m_InstrumentPositions.find(detail->InstrumentID)) positions->MarkStale();
}

void CCoreStorage::UnindexDetail(Detail* detail, const Detail::Key& oldKey) {
    auto entry = m_CloseOrder.find(oldKey);
    if (entry != m_CloseOrder.end() && entry->second == detail) m_CloseOrder.erase(entry);
    auto byInstrument = m_InstrumentDetails.find(detail->InstrumentID);
    if (byInstrument != m_InstrumentDetails.end()) byInstrument->second.erase(detail);
    auto byPosition = m_PositionDetails.find(
        Position::Key(detail->InstrumentID, detail->Direction, detail->HedgeFlag, detail->ExchangeID));
    if (byPosition != m_PositionDetails.end()) byPosition->second.erase(detail);
    if (CInstrumentPositions* positions = m_InstrumentPositions.find(detail->InstrumentID)) positions->MarkStale();
}

CCoreStorage::Position* CCoreStorage::StorePosition(const Position& position) {
    Position* stored = m_Positions.Set(position);
    m_InstrumentPositions[stored->InstrumentID].insert(stored, &m_PositionDetails[stored->GetKey()]);
    m_ChangedPositions.Insert(stored);
    TouchDiscountCZCE(*stored);
    return stored;
}

CCoreStorage::QuoteStoreResult CCoreStorage::StoreQuote(const Quote& quote) {
    QuoteStoreResult result{nullptr, true, true};
    if (Quote* stored = GetQuote(quote.InstrumentID)) {
        result.preSettlementChanged = PricesDiffer(stored->PreSettlementPrice, quote.PreSettlementPrice);
        result.lastPriceChanged = PricesDiffer(stored->LastPrice, quote.LastPrice);
        *stored = quote;
        result.quote = stored;
    } else {
        result.quote = m_Quotes.Set(quote);
        m_QuoteIndex.Set(result.quote);
    }
    m_ChangedQuotes.Insert(result.quote);
    return result;
}

void CCoreStorage::NoteSettlementDifference(const Detail& detail, const CVxTypePrice& quoted) {
    if (!m_SettlementDifferences.emplace(detail.InstrumentID, detail.PreSettlementPrice.value, quoted.value).second)
        return;
    CoreLog(VxLog::LevelWarning, detail.InstrumentID.ToString() + " 行情的昨结算 " + quoted.ToString() +
                                     " 与结算单的昨结算 " + detail.PreSettlementPrice.ToString() +
                                     " 不同: 持仓按结算单的 " + detail.PreSettlementPrice.ToString() + " 计算");
}

CCoreStorage::CloseDetail* CCoreStorage::StoreCloseDetail(const CloseDetail& closeDetail) {
    m_CloseDetails.push_back(closeDetail);
    LinkRecord(*this, m_CloseDetails.back());
    return &m_CloseDetails.back();
}

// ---- Lookups.

CCoreStorage::Order* CCoreStorage::FindOrder(CVxOrderUniqueID id) {
    auto it = m_Orders.find(id);
    return it == m_Orders.end() ? nullptr : &it->second;
}

CCoreStorage::Order* CCoreStorage::FindOrderBySysID(const CVxTypeOrderSysID& sysID, CVxEnumExchangeType exchange) {
    if (sysID.IsEmpty()) return nullptr;
    auto it = m_OrdersBySysID.find(OrderSysKey(sysID, exchange.code));
    return it == m_OrdersBySysID.end() ? nullptr : it->second;
}

CCoreStorage::Instrument* CCoreStorage::FindInstrument(const InstrumentID& id) {
    return m_InstrumentIndex.Find(id);
}

const CCoreStorage::Instrument* CCoreStorage::FindInstrument(const InstrumentID& id) const {
    return const_cast<CCoreStorage*>(this)->FindInstrument(id);
}

bool CCoreStorage::GetInstrument(const InstrumentID& id, Instrument& out) const {
    const Instrument* instrument = FindInstrument(id);
    if (!instrument) return false;
    out = *instrument;
    return true;
}

CCoreStorage::Quote* CCoreStorage::GetQuote(const InstrumentID& id) { return m_QuoteIndex.Find(id); }

CVxTypePrice CCoreStorage::GetPreSettlementPrice(const InstrumentID& id) const {
    const Quote* quote = m_QuoteIndex.Find(id);
    return quote ? quote->PreSettlementPrice : CVxTypePrice(0.0, 2);
}

CCoreStorage::Detail* CCoreStorage::FindPositionDetail(const Detail::Key& key) {
    auto it = m_Details.find(key);
    return it == m_Details.end() ? nullptr : &it->second;
}

CCoreStorage::Position* CCoreStorage::FindPosition(const Position::Key& key) {
    auto it = m_Positions.find(key);
    return it == m_Positions.end() ? nullptr : &it->second;
}

// ---- Get-or-create.

CCoreStorage::Instrument* CCoreStorage::GetOrCreateInstrument(const InstrumentID& id) {
    if (Instrument* instrument = FindInstrument(id)) return instrument;
    Instrument instrument;
    instrument.InstrumentID = id;
    return StoreInstrument(instrument);
}

CCoreStorage::Quote* CCoreStorage::GetOrCreateQuote(const InstrumentID& id) {
    if (Quote* quote = GetQuote(id)) return quote;
    Quote quote;
    quote.InstrumentID = id;
    LinkRecord(*this, quote);
    Quote* stored = m_Quotes.Set(quote);
    m_QuoteIndex.Set(stored);
    m_ChangedQuotes.Insert(stored);
    return stored;
}

CCoreStorage::Position* CCoreStorage::GetOrCreatePosition(const Position::Key& key) {
    if (Position* position = FindPosition(key)) return position;
    return StorePosition(MakePosition(key));
}

CCoreStorage::Position CCoreStorage::MakePosition(const Position::Key& key) {
    Position position;
    position.InstrumentID = std::get<0>(key);
    position.Direction = std::get<1>(key);
    position.HedgeFlag = std::get<2>(key);
    position.ExchangeID = std::get<3>(key);
    LinkRecord(*this, position);
    // The link takes the exchange from the instrument; the key's own stays.
    position.ExchangeID = std::get<3>(key);
    position.LastPrice = position.Quote->LastPrice;
    return position;
}

// ---- Indexes.

std::set<CCoreStorage::Order*>& CCoreStorage::InstrumentOrders(const InstrumentID& id) {
    return m_InstrumentOrders[id];
}

std::set<CCoreStorage::Trade*>& CCoreStorage::InstrumentTrades(const InstrumentID& id) {
    return m_InstrumentTrades[id];
}

std::set<CCoreStorage::Detail*>& CCoreStorage::InstrumentPositionDetails(const InstrumentID& id) {
    return m_InstrumentDetails[id];
}

const std::set<CCoreStorage::Quote*>& CCoreStorage::LegCombinationQuotes(const InstrumentID& legID) const {
    static const std::set<Quote*> kNone;
    auto it = m_LegCombinationQuotes.find(legID);
    return it == m_LegCombinationQuotes.end() ? kNone : it->second;
}

const CPointerSet<CCoreStorage::Detail>& CCoreStorage::PositionDetails(const Position::Key& key) {
    return m_PositionDetails[key];
}

// ---- The account and the changed sets.

void CCoreStorage::SetAccount(const Account& account) {
    m_Account = account;
    m_ChangedAccount.Insert(&m_Account);
}

void CCoreStorage::ClearChanged() {
    m_ChangedQuotes.Clear();
    m_ChangedAccount.Clear();
    m_ChangedTrades.Clear();
    m_ChangedOrders.Clear();
    m_ChangedDetails.Clear();
    m_ChangedPositions.Clear();
    m_ChangedCombines.Clear();
}
