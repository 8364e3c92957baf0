// The passes that revalue many records: a price change, the margins of an instrument,
// the login snapshot, and the account's CZCE margin discount.
#include "core/RecalcPasses.h"

#include <algorithm>

#include "core/Algorithm.h"
#include "core/AlgorithmRegistry.h"
#include "core/AlgorithmValues.h"
#include "core/CoreStorage.h"

using namespace VxDataType;

namespace {

// What the pass looks up for the entry's position, kept in its layout entry from tick to
// tick; looked up again as CInstrumentPositions::CLookUps says (a missing or invalid rate
// every time, as the look-up marks it pending for the rate query).
const CInstrumentPositions::CLookUps& LookUpsOf(CCoreStorage& storage, const CInstrumentPositions::Entry& entry) {
    CInstrumentPositions::CLookUps& kept = entry.lookUps;
    const CVxStructPosition& position = *entry.position;
    if (kept.kept && kept.linked == position.Instrument &&
        kept.instrumentGeneration == storage.InstrumentGeneration() &&
        kept.marginRateGeneration == storage.MarginRateGeneration()) {
        return kept;
    }
    kept.instrument = position.Instrument ? position.Instrument : storage.FindInstrument(position.InstrumentID);
    kept.rate = storage.FindMarginRate(position.InstrumentID, position.HedgeFlag);
    kept.multiple = AlgorithmValues::MultipleOf(kept.instrument);
    kept.algorithmKey = PositionAlgorithmKey(position);
    kept.kept = kept.rate && kept.rate->IsValid;
    kept.instrumentGeneration = storage.InstrumentGeneration();
    kept.marginRateGeneration = storage.MarginRateGeneration();
    kept.linked = position.Instrument;
    return kept;
}

// What the positions of one instrument share at the tick's price: found at the first
// detail revalued, and kept for the instrument's other positions of the same hedge flag.
struct CSharedValuation {
    CAlgorithm::CDetailValuation valuation;
    int hedge = -1;  // the hedge flag it was found for; -1 before

    const CAlgorithm::CDetailValuation& For(CAlgorithm& algorithm, const CVxStructPosition& position,
                                            const CInstrumentPositions::CLookUps& kept, const CVxTypePrice& price) {
        if (hedge != position.HedgeFlag.code) {
            valuation = algorithm.ValuationOf(position, price, {kept.instrument, kept.rate, kept.multiple});
            hedge = position.HedgeFlag.code;
        }
        return valuation;
    }
};

// The algorithms of the details of one instrument's positions. A position's details are
// indexed under its exchange, and plain ones and combination legs have one algorithm
// each per exchange: looked up at the first detail that needs one, and again only for a
// position of another exchange.
struct CDetailAlgorithms {
    int exchange = -1;  // of the position they were found for
    CAlgorithm* found[2] = {nullptr, nullptr};  // plain, leg

    void ForPosition(const CVxStructPosition& position) {
        if (exchange == position.ExchangeID.code) return;
        exchange = position.ExchangeID.code;
        found[0] = found[1] = nullptr;
    }
    CAlgorithm* Of(CAlgorithmRegistry& registry, const CVxStructPositionDetail& detail) {
        CAlgorithm*& algorithm = found[detail.CombineType == CVxEnumPositionDetailCombineType::CombinationLeg ? 1 : 0];
        if (!algorithm) algorithm = registry.FindOrLog(DetailAlgorithmKey(detail), "持仓明细", detail.InstrumentID);
        return algorithm;
    }
};

// Revalues the details of a held position at the price, then the position. Returns the
// change of its margin; the change of the details' position profit is added to
// positionProfit.
double RevaluePosition(CAlgorithmRegistry& registry, const CInstrumentPositions::Entry& entry,
                       const CVxTypePrice& price, CSharedValuation& shared, CDetailAlgorithms& algorithms,
                       double& positionProfit) {
    CCoreStorage& storage = registry.Storage();
    CVxStructPosition& position = *entry.position;
    const CInstrumentPositions::CLookUps& kept = LookUpsOf(storage, entry);
    algorithms.ForPosition(position);
    const CAlgorithm::CDetailValuation* valuation = nullptr;
    double marginSum = 0.0;
    for (CVxStructPositionDetail* detail : entry.details) {
        if (detail->LastPrice == price || detail->Volume.IsZero()) continue;
        CAlgorithm* algorithm = algorithms.Of(registry, *detail);
        if (!algorithm) continue;
        if (!valuation) valuation = &shared.For(*algorithm, position, kept, price);
        algorithm->RevalueDetail(*detail, price, *valuation, positionProfit, marginSum);
        storage.MarkDetailChanged(detail);
    }
    storage.SetPositionLastPrice(&position, price);
    if (CAlgorithm* algorithm = registry.FindOrLog(kept.algorithmKey, "持仓", position.InstrumentID)) {
        if (shared.hedge != -1) {
            // The instrument and the price test do not depend on the hedge flag.
            algorithm->RevaluePositionProfits(position, shared.valuation);
        } else {
            double unused = 0.0;
            algorithm->CalcPositionProfit(position, position.PositionProfit, unused);
            algorithm->CalcPositionFloatProfit(position, position.FloatProfit, unused);
        }
    }
    // The new margin is made from its parts: a copy of the old one with its value then
    // changed would be read back at once, before the change had landed.
    storage.SetPositionMargin(
        &position, CVxTypeMoney(position.Margin.value + marginSum, position.Margin.decimals, position.Margin.grouping));
    return marginSum;
}

}  // namespace

void OnPriceChanged(CAlgorithmRegistry& registry, const CVxTypeInstrumentID& id, const CVxTypePrice& price) {
    CCoreStorage& storage = registry.Storage();
    double positionProfit = 0.0;
    double margin = 0.0;
    bool czceRevalued = false;
    CSharedValuation shared;
    CDetailAlgorithms algorithms;
    for (const CInstrumentPositions::Entry& entry : storage.InstrumentPositions(id)) {
        CVxStructPosition* position = entry.position;
        if (position->Position.IsZero()) {
            // Not revalued, but its last price follows: a detail opened later must not be
            // skipped when the price comes back to the one this position last saw.
            position->LastPrice = price;
            continue;
        }
        if (position->LastPrice == price) continue;
        margin += RevaluePosition(registry, entry, price, shared, algorithms, positionProfit);
        if (position->ExchangeID == CVxEnumExchangeType::CZCE) czceRevalued = true;
    }
    // The account takes the two changes (its other totals stay as they are).
    CVxStructAccount& account = storage.MutableAccount();
    account.CurrMargin.value += margin;
    account.PositionProfit.value += positionProfit;
    storage.MarkAccountChanged();
    // The discount is the smaller margin of each CZCE pair, so it follows the margins.
    if (czceRevalued && storage.GetDiscountCZCE()) UpdateCZCEMarginDiscount(storage);
}

void RecalcInstrumentMargins(CAlgorithmRegistry& registry, const CVxTypeInstrumentID& id, CVxStructAccount& delta) {
    CCoreStorage& storage = registry.Storage();
    for (const CInstrumentPositions::Entry& entry : storage.InstrumentPositions(id)) {
        CVxStructPosition* position = entry.position;
        double marginSum = 0.0;
        for (CVxStructPositionDetail* detail : entry.details) {
            CAlgorithm* algorithm =
                registry.FindOrLog(DetailAlgorithmKey(*detail), "持仓明细", detail->InstrumentID);
            if (!algorithm) continue;
            CVxTypeMoney value;
            algorithm->CalcDetailMargin(*detail, value, marginSum);
            storage.SetDetailMargin(detail, value);
        }
        storage.SetPositionMargin(position, CVxTypeMoney(position->Margin.value + marginSum,
                                                         position->Margin.decimals, position->Margin.grouping));
        delta.CurrMargin.value += marginSum;
    }
    if (storage.GetDiscountCZCE()) UpdateCZCEMarginDiscount(storage);
}

void RebuildFromDetails(const std::vector<CVxStructPositionDetail>& details, CAlgorithmRegistry& registry) {
    CCoreStorage& storage = registry.Storage();
    std::vector<const CVxStructPositionDetail*> legs;
    for (const CVxStructPositionDetail& detail : details) {
        const CVxStructPositionDetail* stored = RegistryApplyDetail(registry, detail, nullptr);
        if (stored && stored->CombineType == CVxEnumPositionDetailCombineType::CombinationLeg) legs.push_back(stored);
    }

    // Two legs with one pair id and different leg numbers are one combined position.
    std::vector<const CVxStructPositionDetail*> unmatched;
    for (const CVxStructPositionDetail* leg : legs) {
        auto partner = std::find_if(unmatched.begin(), unmatched.end(), [leg](const CVxStructPositionDetail* other) {
            return other->CombTradeID == leg->CombTradeID && other->LegID != leg->LegID;
        });
        if (partner == unmatched.end()) {
            unmatched.push_back(leg);
            continue;
        }
        const CVxStructPositionDetail* first = leg->LegID == 0 ? leg : *partner;
        const CVxStructPositionDetail* second = leg->LegID == 0 ? *partner : leg;
        unmatched.erase(partner);
        CVxStructPositionCombine combine;
        combine.InstrumentID = first->CombInstrumentID;
        combine.Leg1InstrumentID = first->InstrumentID;
        combine.Leg2InstrumentID = second->InstrumentID;
        combine.Direction = first->Direction;
        combine.OpenPrice = first->OpenPrice - second->OpenPrice;
        combine.Volume = leg->Volume;
        combine.HedgeFlag = leg->HedgeFlag;
        storage.StoreCombinePosition(combine);
    }
    UpdateCZCEMarginDiscount(storage);
}

void UpdateCZCEMarginDiscount(CCoreStorage& storage) {
    storage.MutableAccount().MarginAdjust = CVxTypeMoney(storage.DiscountCZCE());
    storage.MarkAccountChanged();
}
