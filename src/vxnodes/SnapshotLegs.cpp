// Pairing the legs of combined positions in the start-up snapshot, and dating today's
// position details by their trades.
#include "vxnodes/SnapshotLegs.h"

#include <map>

#include "datatype/VxList.h"

using namespace VxDataType;

namespace SnapshotLegs {

namespace {

bool IsZero(double value) { return value > -1e-10 && value < 1e-10; }

// The legs of one combination trade.
struct Group {
    std::vector<Detail*> legs[2];
};
// Ordered as trade ids are: the shorter text first.
using Groups = std::map<CVxTypeTradeID, Group>;

// The first detail the combination detail describes.
Detail* FindLeg(std::deque<Detail>& details, const Detail& combination) {
    for (Detail& detail : details) {
        if (detail.Volume.value > 0 && detail.InstrumentID == combination.InstrumentID &&
            detail.Direction.code == combination.Direction.code &&
            detail.OpenDateTime.time == combination.OpenDateTime.time && detail.TradeID == combination.TradeID &&
            detail.CombineType.code == CVxEnumPositionDetailCombineType::CombinationLeg)
            return &detail;
    }
    return nullptr;
}

// Pairs the legs of one group; records cut to their partner's volume carry the rest on.
class Pairing {
public:
    Pairing(std::deque<Detail>& details, const CVxTypeTradeID& tradeId, const NewCombinationID& newId)
        : details_(details), tradeId_(tradeId), newId_(newId) {}

    // Returns the records split off last from each leg's leftover (null when none).
    void Run(Group& group, Detail*& leftover0, Detail*& leftover1, Detail*& owner0, Detail*& owner1) {
        std::vector<Detail*>& leg0 = group.legs[0];
        std::vector<Detail*>& leg1 = group.legs[1];
        std::size_t i = 0, j = 0;
        while (i < leg0.size() && j < leg1.size()) {
            Detail* a = leg0[i];
            Detail* b = leg1[j];
            if (r1_.value + 1e-10 > a->Volume.value) {  // the leg-1 remainder covers a
                Pair(a, SplitOff(o1_, a->Volume));
                r1_.value -= a->Volume.value;
            } else if (b->Volume.value <= r0_.value) {  // the leg-0 remainder covers b
                Pair(b, SplitOff(o0_, b->Volume));
                r0_.value -= b->Volume.value;
            } else if (IsZero(r0_.value) && IsZero(r1_.value)) {  // a fresh pair
                if (b->Volume.value > a->Volume.value) {
                    r1_ = b->Volume;
                    r1_.value = b->Volume.value - a->Volume.value;
                    b->Volume = a->Volume;
                    o1_ = b;
                } else {
                    r0_ = a->Volume;
                    r0_.value = a->Volume.value - b->Volume.value;
                    a->Volume = b->Volume;
                    o0_ = a;
                }
                Pair(a, b);
            } else if (!IsZero(r1_.value)) {  // the leg-1 remainder is less than a
                Detail* n = SplitOff(o1_, r1_);
                r0_ = a->Volume;
                r0_.value = a->Volume.value - r1_.value;
                a->Volume = r1_;
                o0_ = a;
                r1_.value = 0;
                Pair(a, n);
            } else {  // the leg-0 remainder is less than b
                Detail* n = SplitOff(o0_, r0_);
                r1_ = b->Volume;
                r1_.value = b->Volume.value - r0_.value;
                b->Volume = r0_;
                o1_ = b;
                r0_.value = 0;
                Pair(b, n);
            }
            if (IsZero(r0_.value)) ++i;
            if (IsZero(r1_.value)) ++j;
        }
        owner0 = o0_;
        owner1 = o1_;
        leftover0 = IsZero(r0_.value) ? nullptr : SplitOff(o0_, r0_);
        leftover1 = IsZero(r1_.value) ? nullptr : SplitOff(o1_, r1_);
    }

private:
    void Pair(Detail* x, Detail* y) {
        if (!x || !y) return;
        const CVxTypeTradeID id = newId_(tradeId_);
        x->CombTradeID = id;
        y->CombTradeID = id;
    }

    // A copy of `owner` holding `volume`, with nothing closed, appended to the details.
    Detail* SplitOff(Detail* owner, const CVxTypeVolume& volume) {
        if (!owner) return nullptr;
        Detail copy = *owner;
        copy.Volume = volume;
        copy.CloseVolume.value = 0;
        copy.CloseAmount.value = 0;
        copy.CloseProfit.value = 0;
        details_.push_back(copy);
        return &details_.back();
    }

    std::deque<Detail>& details_;
    const CVxTypeTradeID tradeId_;
    const NewCombinationID& newId_;
    CVxTypeVolume r0_{0.0}, r1_{0.0};  // carried remainders of each leg
    Detail* o0_ = nullptr;             // the records the remainders belong to
    Detail* o1_ = nullptr;
};

// In every group after `from`, the first reference of the leg's list to `owner` now
// refers to `replacement`.
void HandOn(Groups& groups, Groups::iterator from, int leg, const Detail* owner, Detail* replacement) {
    for (auto it = std::next(from); it != groups.end(); ++it) {
        for (Detail*& ref : it->second.legs[leg]) {
            if (ref == owner) {
                ref = replacement;
                break;
            }
        }
    }
}

}  // namespace

void PairCombinationLegs(std::deque<Detail>& details, const std::vector<Detail>& combinations,
                         const NewCombinationID& newId) {
    Groups groups;
    for (const Detail& combination : combinations) {
        Detail* leg = FindLeg(details, combination);
        if (!leg) continue;
        leg->LegID = combination.LegID;
        leg->CombInstrumentID = combination.CombInstrumentID;
        groups[combination.CombTradeID].legs[combination.LegID == 0 ? 0 : 1].push_back(leg);
    }
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        Group& group = it->second;
        if (group.legs[0].empty() || group.legs[1].empty()) continue;
        Detail *leftover0 = nullptr, *leftover1 = nullptr, *owner0 = nullptr, *owner1 = nullptr;
        Pairing(details, it->first, newId).Run(group, leftover0, leftover1, owner0, owner1);
        if (leftover0) HandOn(groups, it, 0, owner0, leftover0);
        if (leftover1) HandOn(groups, it, 1, owner1, leftover1);
    }
}

void DateTodaysDetails(std::deque<Detail>& details, const std::vector<CVxStructTrade>& trades,
                       const CVxTypeDateTime& tradingDay) {
    CVxList<CVxStructTrade, CVxStructTrade::Key, &CVxStructTrade::GetKey> byKey;
    for (const CVxStructTrade& trade : trades) byKey.Set(trade);
    for (Detail& detail : details) {
        if (!detail.OpenDateTime.IsSameDay(tradingDay)) continue;
        auto it = byKey.find(CVxStructTrade::Key(detail.InstrumentID, detail.TradeID, detail.Direction));
        if (it != byKey.end()) detail.OpenDateTime = it->second.TradeDateTime;
    }
}

}  // namespace SnapshotLegs
