// The CZCE margin discount: the pairs of long and short positions recomputed where
// something changed, and their sum.
#include "core/MarginDiscountCZCE.h"

#include <algorithm>

#include "core/CoreStorage.h"

using namespace VxDataType;

namespace {

// The margin of a position less that of its combination legs when the instrument is a
// leg of a combined position.
double Chargeable(CCoreStorage& storage, const CVxStructPosition& position, bool isLeg) {
    double margin = position.Margin.value;
    if (isLeg) {
        for (const CVxStructPositionDetail* detail : storage.PositionDetails(position.GetKey())) {
            if (detail->CombineType == CVxEnumPositionDetailCombineType::CombinationLeg) margin -= detail->Margin.value;
        }
    }
    return margin;
}

}  // namespace

void CMarginDiscountCZCE::AddCombination(const InstrumentID& leg1, const InstrumentID& leg2) {
    if (!m_Valid) return;
    for (const InstrumentID* leg : {&leg1, &leg2}) {
        if (m_Legs.insert(*leg).second) Touch(*leg);
    }
}

void CMarginDiscountCZCE::Invalidate() {
    m_Valid = false;
    m_Touched.clear();
    m_Legs.clear();
    m_Pairs.clear();
    m_Total = 0.0;
}

double CMarginDiscountCZCE::Update(CCoreStorage& storage) {
    if (!storage.GetDiscountCZCE()) {
        Invalidate();
        return 0.0;
    }
    if (!m_Valid) {
        Rebuild(storage);
        return m_Total;
    }
    if (m_Touched.empty()) return m_Total;
    std::sort(m_Touched.begin(), m_Touched.end(), CInstrumentIDLess());
    m_Touched.erase(std::unique(m_Touched.begin(), m_Touched.end(), SameInstrumentID), m_Touched.end());
    bool changed = false;
    for (const InstrumentID& id : m_Touched) {
        if (Recompute(storage, id)) changed = true;
    }
    m_Touched.clear();
    if (changed) m_Total = Sum();
    return m_Total;
}

void CMarginDiscountCZCE::Rebuild(CCoreStorage& storage) {
    m_Legs.clear();
    for (const auto& [key, combine] : storage.Combines()) {
        m_Legs.insert(combine.Leg1InstrumentID);
        m_Legs.insert(combine.Leg2InstrumentID);
    }
    m_Pairs.clear();
    Pair pair;
    for (const auto& [key, position] : storage.Positions()) {
        if (PairOf(storage, position, pair)) m_Pairs.push_back(pair);
    }
    m_Touched.clear();
    m_Valid = true;
    m_Total = Sum();
}

bool CMarginDiscountCZCE::Recompute(CCoreStorage& storage, const InstrumentID& id) {
    const CCoreStorage::PositionList::key_compare keyLess;
    auto byKey = [&keyLess](const Pair& a, const Pair& b) { return keyLess(a.longSide, b.longSide); };
    m_Fresh.clear();
    Pair pair;
    for (const CInstrumentPositions::Entry& entry : storage.InstrumentPositions(id)) {
        if (PairOf(storage, *entry.position, pair)) m_Fresh.push_back(pair);
    }
    std::sort(m_Fresh.begin(), m_Fresh.end(), byKey);

    // The instrument's pairs lie together: the key begins with the instrument id.
    auto first = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), id,
                                  [](const Pair& a, const InstrumentID& b) { return std::get<0>(a.longSide) < b; });
    auto last = std::upper_bound(first, m_Pairs.end(), id,
                                 [](const InstrumentID& a, const Pair& b) { return a < std::get<0>(b.longSide); });
    auto same = [](const Pair& a, const Pair& b) { return a.longSide == b.longSide && a.discount == b.discount; };
    if (std::equal(first, last, m_Fresh.begin(), m_Fresh.end(), same)) return false;
    first = m_Pairs.erase(first, last);
    m_Pairs.insert(first, m_Fresh.begin(), m_Fresh.end());
    return true;
}

bool CMarginDiscountCZCE::PairOf(CCoreStorage& storage, const Position& longSide, Pair& pair) const {
    if (longSide.ExchangeID != CVxEnumExchangeType::CZCE || longSide.Direction == CVxEnumDirection::Sell) return false;
    const CVxStructPosition* shortSide = storage.FindPosition(
        Position::Key(longSide.InstrumentID, CVxEnumDirection::Sell, longSide.HedgeFlag, longSide.ExchangeID));
    if (!shortSide) return false;
    const bool isLeg = m_Legs.count(longSide.InstrumentID) > 0;
    pair.longSide = longSide.GetKey();
    pair.discount = std::min(Chargeable(storage, longSide, isLeg), Chargeable(storage, *shortSide, isLeg));
    return true;
}

double CMarginDiscountCZCE::Sum() const {
    double total = 0.0;
    for (const Pair& pair : m_Pairs) total += pair.discount;
    return total;
}
