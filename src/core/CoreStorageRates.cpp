// Core storage: the instrument list, the login identity, the trading day and the
// margin and commission rates with their pending look-ups.
#include "core/CoreStorage.h"

#include <algorithm>
#include <vector>

#include "core/KeyOrder.h"
#include "core/RecordLink.h"

using namespace VxDataType;

namespace {

bool SameMarginRatios(const CVxStructMarginRate& a, const CVxStructMarginRate& b) {
    return a.LongMarginRatioByMoney.value == b.LongMarginRatioByMoney.value &&
           a.LongMarginRatioByVolume.value == b.LongMarginRatioByVolume.value &&
           a.ShortMarginRatioByMoney.value == b.ShortMarginRatioByMoney.value &&
           a.ShortMarginRatioByVolume.value == b.ShortMarginRatioByVolume.value;
}

bool SameCommissionRatios(const CVxStructCommissionRate& a, const CVxStructCommissionRate& b) {
    return a.OpenRatioByMoney.value == b.OpenRatioByMoney.value &&
           a.OpenRatioByVolume.value == b.OpenRatioByVolume.value &&
           a.CloseRatioByMoney.value == b.CloseRatioByMoney.value &&
           a.CloseRatioByVolume.value == b.CloseRatioByVolume.value &&
           a.CloseTodayRatioByMoney.value == b.CloseTodayRatioByMoney.value &&
           a.CloseTodayRatioByVolume.value == b.CloseTodayRatioByVolume.value;
}

}  // namespace

CCoreStorage::Instrument* CCoreStorage::StoreInstrument(const Instrument& instrument) {
    return &StoreInstrumentAt(instrument, m_Instruments.lower_bound(instrument.InstrumentID))->second;
}

CCoreStorage::InstrumentList::iterator CCoreStorage::StoreInstrumentAt(const Instrument& instrument,
                                                                       InstrumentList::iterator at) {
    const InstrumentID& id = instrument.InstrumentID;
    if (at != m_Instruments.end() && at->first == id) {
        at->second = instrument;
    } else if (auto dropped = m_DroppedInstruments.find(id); dropped != m_DroppedInstruments.end()) {
        // An instrument listed again after it was dropped returns with its address.
        at = m_Instruments.insert(at, m_DroppedInstruments.extract(dropped));
        at->second = instrument;
    } else {
        at = m_Instruments.emplace_hint(at, id, instrument);
    }

    ++m_InstrumentGeneration;
    Instrument* stored = &at->second;
    m_InstrumentIndex.Set(stored);
    PrepareInstrument(*stored);
    stored->MarginRates = &m_MarginRates;
    stored->CommissionRates = &m_CommissionRates;
    if (stored->ProductClass == CVxEnumProductClass::Combination) {
        Quote* quote = GetOrCreateQuote(stored->InstrumentID);
        for (const InstrumentID* leg : {&stored->Leg1InstrumentID, &stored->Leg2InstrumentID}) {
            if (!leg->IsEmpty()) m_LegCombinationQuotes[*leg].insert(quote);
        }
    }
    AddProductID(*stored);
    return at;
}

void CCoreStorage::AddProductID(const Instrument& instrument) {
    // An instrument made for an unknown id has no product; an empty product id would
    // match every id in the product look-ups.
    if (!instrument.ProductID.IsEmpty()) m_ProductIDs.insert(instrument.ProductID);
}

void CCoreStorage::SetInstruments(const std::vector<Instrument>& instruments) {
    // The list in id order, the last of a repeated id counting. A sorted array of
    // pointers: a list of every instrument of the market is not copied into a tree.
    auto byID = [](const Instrument* a, const Instrument* b) { return a->InstrumentID < b->InstrumentID; };
    std::vector<const Instrument*> incoming;
    incoming.reserve(instruments.size());
    for (const Instrument& instrument : instruments) incoming.push_back(&instrument);
    std::stable_sort(incoming.begin(), incoming.end(), byID);
    auto last = std::unique(incoming.rbegin(), incoming.rend(), [](const Instrument* a, const Instrument* b) {
        return a->InstrumentID == b->InstrumentID;
    });
    incoming.erase(incoming.begin(), last.base());

    // Orders, positions, quotes and views point at instruments no longer listed: keep
    // those records aside, unlisted, instead of erasing them. Both lists are in id
    // order: they are walked side by side.
    auto next = incoming.begin();
    for (auto it = m_Instruments.begin(); it != m_Instruments.end();) {
        while (next != incoming.end() && (*next)->InstrumentID < it->first) ++next;
        auto following = std::next(it);
        if (next == incoming.end() || (*next)->InstrumentID != it->first) {
            it->second.IsTrading = 0;
            m_DroppedInstruments.insert(m_Instruments.extract(it));
        }
        it = following;
    }
    m_ProductIDs.clear();
    ++m_InstrumentGeneration;
    // Each instrument goes beside the one stored before it, without a search.
    auto at = m_Instruments.begin();
    for (const Instrument* source : incoming) {
        while (at != m_Instruments.end() && at->first < source->InstrumentID) ++at;
        at = std::next(StoreInstrumentAt(*source, at));
    }
}

void CCoreStorage::ClearRateLists() {
    ++m_MarginRateGeneration;
    ++m_RateClears;
    m_FoundMarginRates.fill(nullptr);
    m_MarginRateIndex.clear();
    m_MarginRates.clear();
    m_CommissionRates.clear();
}

void CCoreStorage::SetTradingDay(const CVxTypeDateTime& day) {
    m_TradingDay = day;
    m_Account.DateTime = day;
    m_ChangedAccount.Insert(&m_Account);
}

const CCoreStorage::MarginRate* CCoreStorage::LookUpMarginRate(const InstrumentID& id, CVxEnumHedgeFlag hedge) {
    auto it = m_MarginRateIndex.find(MarginRate::Key(id, hedge));
    const MarginRate* stored = it == m_MarginRateIndex.end() ? nullptr : it->second;
    // Only a valid rate is remembered: any other look-up has to mark it pending again.
    const MarginRate*& found = m_FoundMarginRates[FoundMarginRateSlot(id, hedge)];
    found = stored && stored->IsValid ? stored : nullptr;
    if (!found) {
        const Instrument* instrument = FindInstrument(id);
        if (instrument && instrument->ProductClass == CVxEnumProductClass::Futures) {
            m_PendingMarginRates.insert(MarginRate::Key(id, hedge));
        }
    }
    return stored;
}

bool CCoreStorage::FindMarginRate(MarginRate& out, const InstrumentID& id, CVxEnumHedgeFlag hedge) {
    out.InstrumentID = id;
    out.HedgeFlag = hedge;
    const MarginRate* stored = FindMarginRate(id, hedge);
    if (stored) out = *stored;
    return stored != nullptr;
}

bool CCoreStorage::FindCommissionRate(CommissionRate& out, const InstrumentID& id) {
    out.InstrumentID = id;
    auto it = m_CommissionRates.find(id);
    const bool stored = it != m_CommissionRates.end();
    if (stored) out = it->second;
    if (!stored || !it->second.IsValid) {
        const Instrument* instrument = FindInstrument(id);
        if (instrument && instrument->ProductClass == CVxEnumProductClass::Futures) {
            m_PendingCommissionRates.insert(id);
        }
    }
    return stored;
}

std::vector<CCoreStorage::MarginRate> CCoreStorage::StoreChangedMarginRates(const std::vector<MarginRate>& rates) {
    std::vector<MarginRate> changed;
    for (const MarginRate& rate : rates) {
        auto it = m_MarginRates.find(rate.GetKey());
        if (it != m_MarginRates.end() && it->second.IsValid && SameMarginRatios(it->second, rate)) continue;
        m_MarginRateIndex[rate.GetKey()] = m_MarginRates.Set(rate);
        changed.push_back(rate);
    }
    if (!changed.empty()) {
        ++m_MarginRateGeneration;
        m_FoundMarginRates.fill(nullptr);
    }
    return changed;
}

std::vector<CCoreStorage::CommissionRate> CCoreStorage::StoreChangedCommissionRates(
    const std::vector<CommissionRate>& rates) {
    std::vector<CommissionRate> changed;
    for (const CommissionRate& rate : rates) {
        auto it = m_CommissionRates.find(rate.GetKey());
        if (it != m_CommissionRates.end() && it->second.IsValid && it->second.IsValid == rate.IsValid &&
            SameCommissionRatios(it->second, rate)) {
            continue;
        }
        m_CommissionRates.Set(rate);
        changed.push_back(rate);
    }
    return changed;
}

void CCoreStorage::RemovePendingMarginRate(const InstrumentID& id, CVxEnumHedgeFlag hedge) {
    m_PendingMarginRates.erase(MarginRate::Key(id, hedge));
}

void CCoreStorage::RemovePendingCommissionRate(const InstrumentID& id) { m_PendingCommissionRates.erase(id); }
