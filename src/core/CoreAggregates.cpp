// Core storage: the totals the position algorithms add deltas into (positions, combined
// positions, the account), the searches they use when closing, and the combination pair
// ids and orders.
#include "core/CoreStorage.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

using namespace VxDataType;

namespace {

void Add(CVxTypeNumber& total, const CVxTypeNumber& delta) { total.value += delta.value; }

}  // namespace

bool CCoreStorage::ApplyPositionChange(const Position& delta) {
    Position* position = GetOrCreatePosition(delta.GetKey());
    const bool held = !IsZeroNumber(position->Position.value);
    Add(position->Position, delta.Position);
    if (held == IsZeroNumber(position->Position.value)) ++m_HeldGeneration;
    Add(position->YdVolume, delta.YdVolume);
    Add(position->TodayVolume, delta.TodayVolume);
    Add(position->ClosableToday, delta.ClosableToday);
    Add(position->ClosableOlder, delta.ClosableOlder);
    Add(position->PendingCloseToday, delta.PendingCloseToday);
    Add(position->PendingClose, delta.PendingClose);
    Add(position->CombineFrozen, delta.CombineFrozen);
    Add(position->OpenCost, delta.OpenCost);
    Add(position->PositionCost, delta.PositionCost);
    Add(position->FloatProfit, delta.FloatProfit);
    Add(position->PositionProfit, delta.PositionProfit);
    Add(position->CloseProfit, delta.CloseProfit);
    Add(position->Margin, delta.Margin);
    if (delta.Margin.value != 0.0) TouchDiscountCZCE(*position);
    Add(position->TodayOpenVolume, delta.TodayOpenVolume);
    Add(position->TodayCloseVolume, delta.TodayCloseVolume);

    const double total = position->Position.value;
    if (IsZeroNumber(total)) {
        position->OpenPrice = CVxTypePrice(0.0, 3);
        position->PositionPrice = CVxTypePrice(0.0, 3);
    } else {
        position->OpenPrice = CVxTypePrice(position->OpenCost.value / total, 3);
        position->PositionPrice = CVxTypePrice(position->PositionCost.value / total, 3);
    }
    m_ChangedPositions.Insert(position);
    return true;
}

void CCoreStorage::ApplyPositionChanges(const std::vector<Position>& deltas) {
    for (const Position& delta : deltas) ApplyPositionChange(delta);
}

bool CCoreStorage::StoreCombinePosition(const Combine& record) {
    if (IsZeroNumber(record.Volume.value)) return false;
    auto it = m_Combines.find(record.GetKey());
    if (it == m_Combines.end()) {
        m_ChangedCombines.Insert(m_Combines.Set(record));
        m_MarginDiscountCZCE.AddCombination(record.Leg1InstrumentID, record.Leg2InstrumentID);
        return true;
    }
    Combine& stored = it->second;
    const double volume = stored.Volume.value + record.Volume.value;
    const double price = IsZeroNumber(volume) ? kNoValue
                                              : (record.OpenPrice.value * record.Volume.value +
                                                 stored.Volume.value * stored.OpenPrice.value) / volume;
    stored.OpenPrice = CVxTypePrice(price, 2);
    stored.Volume.value = volume;
    m_ChangedCombines.Insert(&stored);
    return true;
}

void CCoreStorage::AddCombineVolume(Combine* combine, double delta) {
    combine->Volume.value += delta;
    m_ChangedCombines.Insert(combine);
}

void CCoreStorage::ApplyAccountDelta(const Account& delta) {
    Add(m_Account.FrozenMargin, delta.FrozenMargin);
    Add(m_Account.FrozenCommission, delta.FrozenCommission);
    Add(m_Account.CurrMargin, delta.CurrMargin);
    Add(m_Account.Commission, delta.Commission);
    Add(m_Account.CloseProfit, delta.CloseProfit);
    Add(m_Account.PositionProfit, delta.PositionProfit);
    m_ChangedAccount.Insert(&m_Account);
}

CCoreStorage::Combine* CCoreStorage::FindCombine(const InstrumentID& id, int direction, int hedge) {
    auto it = m_Combines.find(Combine::Key(id, direction, hedge));
    return it == m_Combines.end() ? nullptr : &it->second;
}

std::vector<CCoreStorage::Detail*> CCoreStorage::SelectOpenDetails(const InstrumentID& id, int direction, int hedge,
                                                                    int date) {
    // The smallest key of the instrument and direction: every later field at its least.
    const Detail::Key first(id, direction, INT_MIN,
                            CVxTypeDateTime(std::numeric_limits<std::int64_t>::min(), INT_MIN), CVxTypeTradeID(),
                            CVxTypeTradeID(), INT_MIN);
    std::vector<Detail*> selected;
    std::vector<Detail::Key> emptied;
    for (auto it = m_CloseOrder.lower_bound(first); it != m_CloseOrder.end(); ++it) {
        const Detail* detail = it->second;
        if (std::get<0>(it->first) != id || std::get<1>(it->first).code != direction) break;
        if (detail->HedgeFlag.code != hedge || (date != -1 && detail->PositionDate.code != date)) continue;
        if (IsZeroNumber(detail->Volume.value)) {
            emptied.push_back(it->first);
        } else {
            selected.push_back(it->second);
        }
    }
    for (const Detail::Key& key : emptied) m_CloseOrder.erase(key);
    return selected;
}

CCoreStorage::Detail* CCoreStorage::FindPairedLegDetail(const Detail& leg) {
    for (auto& [key, detail] : m_Details) {
        if (detail.CombTradeID == leg.CombTradeID && detail.ExchangeID == leg.ExchangeID &&
            detail.CombineType == CVxEnumPositionDetailCombineType::CombinationLeg && detail.TradeID != leg.TradeID &&
            detail.OpenDateTime.IsSameDay(leg.OpenDateTime)) {
            return &detail;
        }
    }
    return nullptr;
}

namespace {

// Moves the list's nodes into the retired lists (a moved container keeps its nodes) and
// leaves it empty.
template <class List>
void Retire(List& list, std::list<List>& retired) {
    if (list.empty()) return;
    retired.push_back(std::move(list));
    list.clear();
}

}  // namespace

void CCoreStorage::ClearPositionLists() {
    m_ChangedPositions.Clear();
    m_ChangedDetails.Clear();
    m_ChangedCombines.Clear();
    m_MarginDiscountCZCE.Invalidate();
    ++m_HeldGeneration;
    Retire(m_Positions, m_RetiredPositions);
    Retire(m_Details, m_RetiredDetails);
    Retire(m_Combines, m_RetiredCombines);
    Retire(m_CloseDetails, m_RetiredCloseDetails);
    m_InstrumentPositions.clear();
    m_InstrumentDetails.clear();
    m_PositionDetails.clear();
    m_CloseOrder.clear();
}

void CCoreStorage::ClearDayRecords() {
    m_ChangedOrders.Clear();
    m_ChangedTrades.Clear();
    Retire(m_Orders, m_RetiredOrders);
    Retire(m_Trades, m_RetiredTrades);
    m_OrdersBySysID.clear();
    m_CombinationOrders.clear();
    m_InstrumentOrders.clear();
    m_InstrumentTrades.clear();
    m_DaysUnmatchedOpens.clear();
    ClearPositionLists();
}

CVxTypeTradeID CCoreStorage::MakeComTradeID(CVxTypeTradeID text) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(m_ComTradeIDCounter++));
    const std::string_view old = text.View();
    std::string made = digits;
    if (made.size() < old.size()) {
        made += '_';
        made.append(old.substr(made.size()));
    }
    text = CVxTypeTradeID(made);
    return text;
}

std::vector<CCoreStorage::Order*> CCoreStorage::CombinationOrdersWithLeg(const InstrumentID& legID) {
    std::vector<Order*> orders;
    for (const auto& [id, order] : m_CombinationOrders) {
        const Instrument* instrument = order->Instrument ? order->Instrument : FindInstrument(order->InstrumentID);
        if (!instrument) continue;
        if (instrument->Leg1InstrumentID == legID || instrument->Leg2InstrumentID == legID) orders.push_back(order);
    }
    return orders;
}
