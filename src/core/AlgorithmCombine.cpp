// Combination instruments: the money a working combination order freezes on its two
// legs, the pairing of the leg fills of a combination order into leg details and a
// combined position, and the CZCE margin rules of combination legs.
#include <atomic>

#include "core/Algorithm.h"
#include "core/Amount.h"
#include "core/CoreStorage.h"
#include "core/KeyOrder.h"
#include "core/RecalcPasses.h"
#include "log/Logger.h"

using namespace VxDataType;

namespace {

bool IsWorking(const CVxStructOrder& order) {
    return order.OrderStatus == CVxEnumOrderStatus::PartTraded || order.OrderStatus == CVxEnumOrderStatus::NoTrade;
}

// A process-wide sequence: the identifiers of pending pairs are unique and grow in the
// order the records are made, however many are made in a second (a time-based one
// repeated itself beyond 512 a second and could sort a newer record first).
std::int32_t NextPairIdentifier() {
    static std::atomic<std::int32_t> sequence{0};
    return sequence.fetch_add(1) + 1;
}

// Said of a leg fill's volume that makes no leg detail, so that it is never lost unseen.
void WarnUnpaired(const CVxStructTrade& fill, double volume, const std::string& why) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CORE",
                               "组合腿成交 " + fill.TradeID.ToString() + " (" + fill.InstrumentID.ToString() + ", 报单 " +
                                   fill.OrderID.ToString() + ") 的 " + CVxTypeVolume(volume).ToString() +
                                   " 手未配成组合持仓: " + why);
}

// The legs of a stored combination instrument.
bool CombinationLegs(const CVxStructInstrument* instrument, CVxTypeInstrumentID& leg1, CVxTypeInstrumentID& leg2) {
    if (!instrument) return false;
    if (!instrument->Leg1InstrumentID.IsEmpty() && !instrument->Leg2InstrumentID.IsEmpty()) {
        leg1 = instrument->Leg1InstrumentID;
        leg2 = instrument->Leg2InstrumentID;
        return true;
    }
    return ParseCombinationLegs(*instrument, leg1, leg2);
}

// What pricing a combination order needs of each leg.
struct LegData {
    CVxTypeInstrumentID id;
    CVxTypePrice price;  // the leg's previous settlement
    const CVxStructInstrument* instrument = nullptr;
};

bool FindLegs(CCoreStorage& storage, const CVxStructOrder& order, LegData& leg1, LegData& leg2) {
    const CVxStructInstrument* combination = storage.FindInstrument(order.InstrumentID);
    if (!CombinationLegs(combination, leg1.id, leg2.id)) return false;
    for (LegData* leg : {&leg1, &leg2}) {
        leg->price = storage.GetPreSettlementPrice(leg->id);
        leg->instrument = storage.FindInstrument(leg->id);
        if (!leg->price.IsValid() || !leg->instrument) return false;
    }
    return true;
}

}  // namespace

bool CAlgorithmCombine::CalcLegsMargin(const Order& order, CVxEnumDirection leg2Direction, bool leg2Free, Money& out,
                                       double& delta) {
    out = Money(0.0);
    if (!IsWorking(order) || order.Offset != CVxEnumOffsetFlag::Open) return true;
    const double previous = Amount(order.FrozenMargin);
    LegData leg1, leg2;
    CVxStructMarginRate rate1, rate2;
    Money margin1, margin2;
    const bool computed =
        FindLegs(m_Storage, order, leg1, leg2) && m_Storage.FindMarginRate(rate1, leg1.id, order.HedgeFlag) &&
        m_Storage.FindMarginRate(rate2, leg2.id, order.HedgeFlag) &&
        CalcMargin(margin1, order.Direction, leg1.price, order.VolumeTotal, leg1.instrument->VolumeMultiple, rate1) &&
        (leg2Free || CalcMargin(margin2, leg2Direction, leg2.price, order.VolumeTotal,
                                leg2.instrument->VolumeMultiple, rate2));
    if (computed) out = margin1 + margin2;
    // Also when nothing could be computed: the order's frozen margin then drops to 0.
    delta += out.value - previous;
    return computed;
}

bool CAlgorithmCombine::CalcFrozenMargin(const Order& order, Money& out, double& delta) {
    return CalcLegsMargin(order, order.Direction.Opposite(), false, out, delta);
}

bool CAlgorithmCombineCZCE::CalcFrozenMargin(const Order& order, Money& out, double& delta) {
    return CalcLegsMargin(order, order.Direction, m_Storage.GetDiscountCZCE() != 0, out, delta);
}

bool CAlgorithmCombine::CalcFrozenCommission(const Order& order, Money& out, double& delta) {
    out = Money(0.0);
    if (!IsWorking(order)) return true;
    const double previous = Amount(order.FrozenCommission);
    LegData leg1, leg2;
    CVxStructCommissionRate rate1, rate2;
    Money commission1, commission2;
    // Both legs at their opening rates, whatever the order's offset.
    const CVxEnumOffsetFlag open = CVxEnumOffsetFlag::Open;
    const bool computed =
        FindLegs(m_Storage, order, leg1, leg2) && m_Storage.FindCommissionRate(rate1, leg1.id) &&
        m_Storage.FindCommissionRate(rate2, leg2.id) &&
        CalcCommission(commission1, open, leg1.price, order.VolumeTotal, leg1.instrument->VolumeMultiple, rate1) &&
        CalcCommission(commission2, open, leg2.price, order.VolumeTotal, leg2.instrument->VolumeMultiple, rate2);
    if (computed) out = commission1 + commission2;
    delta += out.value - previous;
    return computed;
}

bool CAlgorithmCombineCZCE::DetailMargin(const Detail& detail, const CVxStructInstrument* instrument,
                                         const CVxStructMarginRate* rate, const Price& price, Money& out,
                                         double& delta) {
    if (detail.CombineType == CVxEnumPositionDetailCombineType::CombinationLeg && detail.LegID == 1 &&
        m_Storage.GetDiscountCZCE()) {
        delta -= Amount(detail.Margin);  // read before `out`, which may be the same field
        out = Money(0.0);
        return true;
    }
    return CAlgorithm::DetailMargin(detail, instrument, rate, price, out, delta);
}

bool CAlgorithmCombine::OpenPosition(const Trade& fill) {
    double volume = Amount(fill.Volume);
    std::vector<CCombineTradePair> completed;
    for (auto it = m_Pending.begin(); it != m_Pending.end() && !IsZeroNumber(volume);) {
        CCombineTradePair& record = it->second;
        if (record.OrderSysID != fill.OrderID) {
            ++it;
            continue;
        }
        CVxTypeInstrumentID leg1, leg2;
        const bool hasLegs = CombinationLegs(record.instrument, leg1, leg2);
        // The fill completes pairs with the record's fills of the other leg.
        for (int leg = 0; leg < 2 && hasLegs; ++leg) {
            const CVxTypePrice& missingPrice = leg == 0 ? record.leg1Price : record.leg2Price;
            if (IsZeroNumber(volume) || missingPrice.IsValid() ||
                !SameInstrumentID(fill.InstrumentID, leg == 0 ? leg1 : leg2)) {
                continue;
            }
            const double paired = record.volume.value < volume ? record.volume.value : volume;
            record.volume.value -= paired;
            volume -= paired;
            CCombineTradePair pair = record;
            if (leg == 0) {
                pair.leg1Fill = fill;
                pair.leg1TradeID = fill.TradeID;
                pair.leg1Price = fill.Price;
            } else {
                pair.leg2Fill = fill;
                pair.leg2TradeID = fill.TradeID;
                pair.leg2Price = fill.Price;
            }
            pair.volume.value = paired;
            pair.spreadPrice = pair.leg1Price - pair.leg2Price;
            pair.ComTradeID = m_Storage.MakeComTradeID(CVxTypeTradeID());
            completed.push_back(pair);
        }
        it = IsZeroNumber(record.volume.value) ? m_Pending.erase(it) : std::next(it);
    }

    if (volume > 0 && !IsZeroNumber(volume)) {
        // The rest of the fill waits for the other leg, under the order it belongs to.
        const Order* order = m_Storage.FindOrderBySysID(fill.OrderID, fill.ExchangeID);
        if (!order) {
            WarnUnpaired(fill, volume, "找不到它的组合报单");
        } else {
            CCombineTradePair record;
            record.identifier = NextPairIdentifier();
            record.exchange = order->ExchangeID;
            record.combinationID = order->InstrumentID;
            record.instrument = order->Instrument ? order->Instrument : m_Storage.FindInstrument(order->InstrumentID);
            record.direction = order->Direction;
            record.hedgeFlag = fill.HedgeFlag;
            record.OrderSysID = fill.OrderID;
            record.volume = CVxTypeVolume(volume);
            record.openDateTime = fill.TradeDateTime;
            CVxTypeInstrumentID leg1, leg2;
            const bool hasLegs = CombinationLegs(record.instrument, leg1, leg2);
            if (hasLegs && SameInstrumentID(fill.InstrumentID, leg1)) {
                record.leg1Fill = fill;
                record.leg1TradeID = fill.TradeID;
                record.leg1Price = fill.Price;
            } else if (hasLegs && SameInstrumentID(fill.InstrumentID, leg2)) {
                record.leg2Fill = fill;
                record.leg2TradeID = fill.TradeID;
                record.leg2Price = fill.Price;
            } else {
                // Waits with neither leg filled: nothing will pair with it.
                WarnUnpaired(fill, volume, "它不是组合合约 " + record.combinationID.ToString() + " 的腿");
            }
            m_Pending.emplace(record.identifier, record);
        }
    }

    for (const CCombineTradePair& pair : completed) MakePairDetails(pair);
    return true;
}

void CAlgorithmCombine::MakePairDetails(const CCombineTradePair& pair) {
    CVxTypeInstrumentID legIDs[2];
    CombinationLegs(pair.instrument, legIDs[0], legIDs[1]);
    const CVxStructTrade* fills[2] = {&pair.leg1Fill, &pair.leg2Fill};
    const CVxTypeTradeID* tradeIDs[2] = {&pair.leg1TradeID, &pair.leg2TradeID};
    const CVxTypePrice* prices[2] = {&pair.leg1Price, &pair.leg2Price};
    for (int leg = 0; leg < 2; ++leg) {
        Detail detail;
        detail.InstrumentID = legIDs[leg];
        detail.Instrument = fills[leg]->Instrument;
        detail.ExchangeID = pair.exchange;
        detail.TradeID = *tradeIDs[leg];
        detail.OrderSysID = pair.OrderSysID;
        detail.Direction = leg == 0 ? pair.direction : fills[1]->Direction;
        detail.HedgeFlag = pair.hedgeFlag;
        detail.Volume = pair.volume;
        detail.OpenVolume = pair.volume;
        detail.OpenPrice = *prices[leg];
        detail.OpenDateTime = pair.openDateTime;
        detail.OpenDateTime.kind = CVxTypeDateTime::KindDateTime;
        detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
        detail.LegID = leg;
        detail.CombTradeID = pair.ComTradeID;
        detail.CombInstrumentID = pair.combinationID;
        ApplyDetail(detail, nullptr);
    }

    CVxStructPositionCombine combine;
    combine.InstrumentID = pair.combinationID;
    combine.Leg1InstrumentID = legIDs[0];
    combine.Leg2InstrumentID = legIDs[1];
    combine.Direction = pair.direction;
    combine.HedgeFlag = pair.hedgeFlag;
    combine.Volume = pair.volume;
    combine.OpenPrice = pair.spreadPrice;
    m_Storage.StoreCombinePosition(combine);
    // The legs' margins no longer count towards the CZCE discount.
    UpdateCZCEMarginDiscount(m_Storage);
}
