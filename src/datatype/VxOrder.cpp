// Order predicates, the local condition check, requests and the splitting of inserts.
#include "datatype/VxOrder.h"

#include <cmath>
#include <limits>

namespace VxDataType {

bool CVxStructOrder::IsAllTraded() const {
    return OrderStatus == CVxEnumOrderStatus::AllTraded && VolumeTotal.IsZero();
}

bool CVxStructOrder::IsFinished() const { return IsAllTraded() || OrderStatus == CVxEnumOrderStatus::Canceled; }

bool CVxStructOrder::IsWorking() const {
    return OrderStatus == CVxEnumOrderStatus::PartTraded || OrderStatus == CVxEnumOrderStatus::NoTrade;
}

bool CVxStructOrder::IsAlive() const {
    if (Action == CVxEnumOrderAction::Cancel && SubmitStatus == CVxEnumOrderSubmitStatus::NotSubmitted) return false;
    return IsWorking() || OrderStatus == CVxEnumOrderStatus::NotTouched;
}

bool CVxStructOrder::IsRequestSucceeded() const {
    const int status = OrderStatus.code;
    if (Action == CVxEnumOrderAction::Insert)
        return (status >= 1 && status <= 3) || (status == CVxEnumOrderStatus::Canceled && HasTraded());
    if (Action == CVxEnumOrderAction::Cancel) return status == CVxEnumOrderStatus::Canceled;
    return false;
}

bool CVxStructOrder::IsRequestFailed() const {
    if (ParkedStatus == CVxEnumParkedStatus::Discarded) return true;
    if (Action == CVxEnumOrderAction::Insert)
        return (OrderStatus == CVxEnumOrderStatus::Canceled && !HasTraded()) ||
               SubmitStatus == CVxEnumOrderSubmitStatus::InsertRejected ||
               SubmitStatus == CVxEnumOrderSubmitStatus::CancelRejected;
    if (Action == CVxEnumOrderAction::Cancel) return SubmitStatus.IsRejected() || StatusMsg.code > 0;
    return false;
}

bool CVxStructOrder::IsConditionWaiting() const {
    return (ParkedStatus == CVxEnumParkedStatus::NotSent && OrderKind == CVxEnumOrderKind::LocalCondition) ||
           (OrderKind == CVxEnumOrderKind::ServerCondition && OrderStatus == CVxEnumOrderStatus::NotTouched);
}

bool CVxStructOrder::IsConditionMet() const {
    // No trigger, no condition: an unset trigger would make "＜" true at any price.
    if (!Quote || !ConditionPrice.IsValid()) return false;
    CVxTypePrice watched;
    switch (ConditionPriceSource.code) {
        case COptionEnumPriceSelector::Last:
            watched = Quote->LastPrice;
            break;
        case COptionEnumPriceSelector::Ask:
            watched = Quote->GetAskPrice();
            if (Quote->AskVolume1.IsZero() && watched.IsZero()) return false;
            break;
        case COptionEnumPriceSelector::Bid:
            watched = Quote->GetBidPrice();
            if (Quote->BidVolume1.IsZero() && watched.IsZero()) return false;
            break;
        default:
            return false;
    }
    if (!watched.IsValid()) return false;
    const double price = watched.value, v = ConditionPrice.value;
    switch (ConditionCompare.code) {
        case CVxEnumCompareType::Greater: return price > v;
        case CVxEnumCompareType::GreaterEqual: return price >= v - 1e-10;
        case CVxEnumCompareType::Less: return price < v;
        case CVxEnumCompareType::LessEqual: return price < v + 1e-10;
        default: return false;
    }
}

void CVxStructOrder::SetConditionPrice(std::string_view text) { ConditionPrice.value = TextToDouble(text); }

CVxOrderAction::CVxOrderAction(const CVxTypeInstrumentID& instrument, CVxEnumDirection direction,
                               CVxEnumOffsetFlag offset, const CVxTypePrice& price, const CVxTypeVolume& volume,
                               CVxEnumOrderPriceType priceType, CVxEnumHedgeFlag hedgeFlag)
    : Action(CVxEnumOrderAction::Insert), InstrumentID(instrument), Direction(direction), Offset(offset),
      Volume(volume), Price(price), PriceType(priceType), HedgeFlag(hedgeFlag) {}

CVxOrderAction::CVxOrderAction(CVxStructOrder* order) : Action(CVxEnumOrderAction::Cancel), Order(order) {}

bool IsOrderableVolume(const CVxTypeVolume& volume) {
    // The lots as the API's conversion counts them: rounding noise below 1e-10 absorbed.
    const double lots = std::floor(volume.value + 1e-10);
    if (!(lots >= 1) || !(lots <= std::numeric_limits<int>::max())) return false;
    return volume.value - lots < 1e-10;
}

void SplitInsertVolume(CVxOrderActionPack& pack, const CVxTypeInstrumentID& instrument, CVxEnumDirection direction,
                       CVxEnumOffsetFlag offset, const CVxTypePrice& price, const CVxTypeVolume& total,
                       const CVxTypeVolume& maximum, CVxEnumOrderPriceType priceType, CVxEnumHedgeFlag hedgeFlag) {
    static const char* const kBadVolume = "下单手数错误!";
    if (!total.IsValid() || !(total.value > 1e-10)) {
        pack.m_ErrorText = kBadVolume;
        return;
    }
    const bool split = maximum.IsValid() && maximum.value > 1e-10;
    if (split && total.value / maximum.value > kMaxSplitRequests) {
        pack.m_ErrorText = kBadVolume;
        return;
    }
    CVxTypeVolume rest = total;
    // Volumes are whole numbers; the tolerance keeps rounding noise from adding a piece.
    while (split && rest.value - maximum.value > 1e-10) {
        pack.m_Actions.emplace_back(instrument, direction, offset, price, maximum, priceType, hedgeFlag);
        rest.value -= maximum.value;
    }
    pack.m_Actions.emplace_back(instrument, direction, offset, price, rest, priceType, hedgeFlag);
}

CVxDescriptorOrderAlive CVxDescriptorOrderAlive::ByInstrument(const CVxTypeInstrumentID& instrument) {
    CVxDescriptorOrderAlive d;
    d.kind = DescType::Instrument;
    d.instrument = instrument;
    return d;
}

CVxDescriptorOrderAlive CVxDescriptorOrderAlive::ByDirection(CVxEnumDirection direction) {
    CVxDescriptorOrderAlive d;
    d.kind = DescType::Direction;
    d.direction = direction;
    return d;
}

CVxDescriptorOrderAlive CVxDescriptorOrderAlive::ByInstrumentAndDirection(const CVxTypeInstrumentID& instrument,
                                                                          CVxEnumDirection direction) {
    CVxDescriptorOrderAlive d;
    d.kind = DescType::InstrumentAndDirection;
    d.instrument = instrument;
    d.direction = direction;
    return d;
}

const CVxTextMap& CVxDescriptorOrderAlive::DescType::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{0, "指定单"}, {7, "指定单"}, {1, "全部单"}, {2, "指定合约"},
                                               {3, "指定买卖"}, {4, "指定合约+买卖"}, {5, "最早一个单"},
                                               {6, "最后一个单"}, {8, "指定合约+买卖+平仓"}});
    return map;
}

}  // namespace VxDataType
