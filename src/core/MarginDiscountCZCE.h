// The broker's CZCE margin discount, kept pair by pair. For each CZCE instrument held long
// and short under one hedge flag, the smaller of the two margins is not charged (each
// side less the margin of its combination-leg details when the instrument is a leg of a
// combined position). The storage names the instruments whose positions, details or
// combined positions changed; an update recomputes the pairs of those instruments only,
// and the total is the sum of the pairs in position-key order: the very number a
// recomputation of every pair gives.
#pragma once

#include <set>
#include <vector>

#include "core/KeyOrder.h"
#include "datatype/VxPosition.h"

class CCoreStorage;

class CMarginDiscountCZCE {
public:
    using InstrumentID = VxDataType::CVxTypeInstrumentID;
    using Position = VxDataType::CVxStructPosition;

    // A margin, a detail or a position of the instrument changed.
    void Touch(const InstrumentID& id) {
        if (!m_Valid) return;
        // The changes of one instrument come one after another.
        if (m_Touched.empty() || !SameInstrumentID(m_Touched.back(), id)) m_Touched.push_back(id);
    }
    // A combined position of these legs was stored: their margins on legs no longer count.
    void AddCombination(const InstrumentID& leg1, const InstrumentID& leg2);
    // The positions were cleared or the broker's switch turned: the next update
    // recomputes every pair.
    void Invalidate();
    // The discount of the stored positions; 0 with the broker's switch off.
    double Update(CCoreStorage& storage);

private:
    struct Pair {
        Position::Key longSide;
        double discount;
    };

    void Rebuild(CCoreStorage& storage);
    // Replaces the pairs of the instrument; false when they came out as they were.
    bool Recompute(CCoreStorage& storage, const InstrumentID& id);
    // The pair of a CZCE position of any direction but short: false when it is none.
    bool PairOf(CCoreStorage& storage, const Position& longSide, Pair& pair) const;
    double Sum() const;

    bool m_Valid = false;  // the pairs, legs and total describe the stored positions
    std::vector<InstrumentID> m_Touched;
    std::set<InstrumentID, CInstrumentIDLess> m_Legs;  // of every stored combined position
    std::vector<Pair> m_Pairs;                         // in the order of the positions list
    std::vector<Pair> m_Fresh;                         // room for one instrument's recomputed pairs
    double m_Total = 0.0;
};
