// Orders between the API and the program: the order field into an order record, and an
// order record into the insertion or the action the API takes.
#include <cstdio>
#include <cstring>

#include "api/ApiText.h"
#include "api/RecordConvert.h"

using namespace TradeApi;
using namespace VxDataType;

namespace Api {
namespace {

// The price descriptor an order's price type stands for.
void MapPriceDescriptor(char type, double limitPrice, CVxDescriptorPrice& price) {
    using Kind = CVxDescriptorPrice::DescType;
    // Reset first, so a record that is converted again keeps no price or adjustment of its former
    // type; only the limit branch at the end sets a price and the fixed mark.
    price.adjustment = 0;
    price.price = CVxTypePrice(0.0);
    price.fixed = false;
    if (type == '1') {
        price.kind = Kind::Market;
    } else if (type >= '4' && type <= '7') {
        price.kind = Kind::Last;
        // The distance from '4' is the adjustment, 0 to 3: type '6' gives the last price with
        // adjustment 2.
        price.adjustment = type - '4';
    } else if (type == '8' || type == '9' || type == 'A' || type == 'B') {
        price.kind = Kind::Ask1;
        // '9' and 'A' are not neighbours in the character set, so one subtraction cannot cover the
        // range: '8', '9', 'A' and 'B' give 0, 1, 2 and 3.
        price.adjustment = type == '8' ? 0 : type == '9' ? 1 : type - 'A' + 2;
    } else if (type >= 'C' && type <= 'F') {
        price.kind = Kind::Bid1;
        // Counted from 'C' in the same way: 'E' gives bid 1 with adjustment 2.
        price.adjustment = type - 'C';
    } else {
        // Every type not matched above ends here, unknown ones included, and keeps the price the
        // field carries.
        price.kind = Kind::Limit;
        price.price = CVxTypePrice(limitPrice, 2, false);
        price.fixed = true;
    }
}

// Several API codes fall together: '3' and '4' both become NoTrade, '2' and '5' both Canceled. A
// code not listed gives NoStatus, so the record's former status is overwritten in any case.
int MapOrderStatus(char code) {
    switch (code) {
        case '0': return CVxEnumOrderStatus::AllTraded;
        case '1': return CVxEnumOrderStatus::PartTraded;
        case '2': return CVxEnumOrderStatus::Canceled;
        case '3': return CVxEnumOrderStatus::NoTrade;
        case '4': return CVxEnumOrderStatus::NoTrade;
        case '5': return CVxEnumOrderStatus::Canceled;
        case 'b': return CVxEnumOrderStatus::NotTouched;
        case 'c': return CVxEnumOrderStatus::Touched;
        default: return CVxEnumOrderStatus::NoStatus;
    }
}

// Unlike MapOrderStatus, a code not listed leaves the target as it was, which is why the result
// goes through a reference instead of a return value.
void MapSubmitStatus(char code, CVxEnumOrderSubmitStatus& target) {
    switch (code) {
        case '3': target = CVxEnumOrderSubmitStatus::Accepted; break;
        case '0': target = CVxEnumOrderSubmitStatus::InsertSubmitted; break;
        case '1': target = CVxEnumOrderSubmitStatus::CancelSubmitted; break;
        case '2': target = CVxEnumOrderSubmitStatus::ModifySubmitted; break;
        case '4': target = CVxEnumOrderSubmitStatus::InsertRejected; break;
        case '5': target = CVxEnumOrderSubmitStatus::CancelRejected; break;
        case '6': target = CVxEnumOrderSubmitStatus::ModifyRejected; break;
        default: break;
    }
}

// The API's codes of a server-side conditional order: four comparisons (greater, greater
// or equal, less, less or equal) of each watched price (last, ask 1, bid 1).
constexpr char kConditionCodes[] = "56789ABCDEFH";

// A server-side conditional order: which price it watches and how it compares.
void MapContingentCondition(char code, CVxStructOrder& r) {
    // strchr also finds the terminating zero of the table, so a zero code has to be kept out: it
    // would give index 12 and a price source of 3, which does not exist.
    const char* at = code ? std::strchr(kConditionCodes, code) : nullptr;
    // A code outside the table, such as the '1' that ConvertInputOrder writes for an ordinary
    // order, leaves the order kind and both condition fields untouched.
    if (!at) return;
    const int index = static_cast<int>(at - kConditionCodes);  // 0..11: four per price source
    r.OrderKind = CVxEnumOrderKind::ServerCondition;
    // Code 'A' stands at index 5: source 5 / 4 = 1 (ask 1), comparison 5 % 4 = 1 (greater or
    // equal). ConvertInputOrder reverses this with source * 4 + compare, so the order of the table
    // binds both directions.
    r.ConditionPriceSource = index / 4;
    r.ConditionCompare = index % 4;
}

}  // namespace

void ConvertOrder(const CThostFtdcOrderField& f, CVxStructOrder& r) {
    // ConvertInputOrder writes the unique ID as the order reference, so reading the reference back
    // as a number ties an answer to the order it belongs to.
    r.UniqueID = static_cast<std::uint32_t>(TextToInt(ApiBytes(f.OrderRef)));
    // A session number of 0 is stored as -1, so the record never holds 0 as a session.
    r.SessionID = f.SessionID == 0 ? -1 : f.SessionID;
    r.FrontID = f.FrontID;
    r.RequestID = f.RequestID;
    r.OrderID = FromApiText(f.OrderSysID);
    r.OrderLocalID = FromApiText(f.OrderLocalID);
    r.TraderID = FromApiText(f.TraderID);
    r.OrderRef = FromApiText(f.OrderRef);
    r.UserProductInfo = FromApiText(f.UserProductInfo);
    r.BusinessUnit = FromApiText(f.BusinessUnit);
    r.InstrumentID = FromApiText(f.InstrumentID);
    MapExchange(f.ExchangeID, r.ExchangeID);
    if (f.Direction == '0') r.Direction = CVxEnumDirection::Buy;
    if (f.Direction == '1') r.Direction = CVxEnumDirection::Sell;
    // Only the first character of the combined flags is read, here and for the hedge flag. An
    // offset outside '0' to '4' leaves the record's value alone.
    if (f.CombOffsetFlag[0] >= '0' && f.CombOffsetFlag[0] <= '4') r.Offset = f.CombOffsetFlag[0] - '0';
    r.HedgeFlag = f.CombHedgeFlag[0] == '1' ? CVxEnumHedgeFlag::Speculation : CVxEnumHedgeFlag::Hedge;
    MapPriceDescriptor(f.OrderPriceType, f.LimitPrice, r.Price);
    r.Volume = CVxDescriptorVolume(CVxTypeVolume(f.VolumeTotalOriginal, 0, false));
    r.VolumeTraded.value = f.VolumeTraded;
    r.VolumeTotal.value = f.VolumeTotal;
    r.InsertTime.SetDateFromText(ApiBytes(f.InsertDate));
    r.InsertTime.SetTimeFromText(ApiBytes(f.InsertTime));
    // Only a time of day is set for the cancellation; the insert date is not carried over to it.
    r.CancelTime.SetTimeFromText(ApiBytes(f.CancelTime));
    r.IsForceClose = f.UserForceClose;
    if (f.ForceCloseReason == '0') r.ForceCloseReason = 0;
    // The six reasons '1' to '6' are folded into the single value 1; which of them it was is not
    // kept.
    if (f.ForceCloseReason >= '1' && f.ForceCloseReason <= '6') r.ForceCloseReason = 1;
    // The character itself is stored, not its digit value, and ConvertInputOrder casts it straight
    // back. Types above '3' are expressed by the price descriptor only.
    if (f.OrderPriceType >= '1' && f.OrderPriceType <= '3') r.PriceType = f.OrderPriceType;
    // The program's order types start at 1: API '0' becomes 1 and '3' becomes 4.
    if (f.OrderType >= '0' && f.OrderType <= '3') r.OrderType = f.OrderType - '0' + 1;
    // Has to follow the mapping above, because only an order still typed Normal is turned into a
    // combination by the look of its instrument ID.
    if (r.OrderType == CVxEnumOrderType::Normal && IsCombinationID(f.InstrumentID, sizeof f.InstrumentID))
        r.OrderType = CVxEnumOrderType::Combination;
    if (f.TimeCondition >= '1' && f.TimeCondition <= '6') r.TimeCondition = f.TimeCondition - '0';
    r.OrderStatus = MapOrderStatus(f.OrderStatus);
    MapSubmitStatus(f.OrderSubmitStatus, r.SubmitStatus);
    r.StatusMsg = CVxTypeMsg(FromApiText(f.StatusMsg), -1);
    MapContingentCondition(f.ContingentCondition, r);
    // Copied for every order, conditional or not; OrderKind tells whether the price has a meaning.
    r.ConditionPrice.value = f.StopPrice;
}

// Fills the insertion from the order and returns false when it cannot be sent. Checks come between
// the assignments, so after false the field may be half filled and must not be used.
bool ConvertInputOrder(const CVxStructOrder& order, CThostFtdcInputOrderField& f) {
    if (order.Action != CVxEnumOrderAction::Insert) return false;
    ToApiText(f.InstrumentID, order.InstrumentID.View(), 30);
    f.Direction = DirectionToApi(order.Direction.code);
    // Two conditions are told apart here: Immediate goes out as '1', every other value as '3',
    // though ConvertOrder reads six.
    f.TimeCondition = order.TimeCondition == CVxEnumOrderTimeConditionType::Immediate ? '1' : '3';
    f.OrderPriceType = static_cast<char>(order.PriceType.code);
    OffsetToApi(order.Offset.code, f.CombOffsetFlag[0]);
    f.CombHedgeFlag[0] = HedgeToApi(order.HedgeFlag.code);
    f.LimitPrice = order.Price.price.value;
    // An unset or huge volume has no lot count the API could carry.
    const double lots = order.Volume.volume.value + 1e-10;
    // Written as negated comparisons so that a NaN volume fails too. 2147483648 is the first value
    // an int cannot hold; casting it or more would be undefined.
    if (!(lots >= 1) || !(lots < 2147483648.0)) return false;
    // The cast cuts fractions off: 2.7 lots become 2. The small amount added before keeps a 3
    // stored as 2.99999999999 from becoming 2.
    f.VolumeTotalOriginal = static_cast<int>(lots);
    f.VolumeCondition = '1';
    f.ForceCloseReason = '0';
    ToApiText(f.BusinessUnit, order.BusinessUnit.View(), 20);
    f.ContingentCondition = '1';
    if (order.OrderKind == CVxEnumOrderKind::ServerCondition) {
        // Held by the broker until the watched price meets the trigger price.
        const int source = order.ConditionPriceSource.code, compare = order.ConditionCompare.code;
        // The limits keep source * 4 + compare within 0 to 11, the codes of the table; the highest
        // pair, 2 and 3, gives 11.
        if (source < 0 || source > 2 || compare < 0 || compare > 3 || !order.ConditionPrice.IsValid()) return false;
        f.ContingentCondition = kConditionCodes[source * 4 + compare];
        f.StopPrice = order.ConditionPrice.value;
    }
    // Request ID and order reference carry the same number, so either one leads back to the
    // order's unique ID.
    f.RequestID = static_cast<int>(order.UniqueID.value);
    std::snprintf(f.OrderRef, sizeof f.OrderRef, "%d", f.RequestID);
    return true;
}

// The order is addressed by its exchange and the ID in OrderID, which ConvertOrder takes from
// OrderSysID, not by its order reference.
bool ConvertOrderAction(const CVxStructOrder& order, CThostFtdcInputOrderActionField& f) {
    ToApiText(f.OrderSysID, order.OrderID.View());
    ToApiText(f.ExchangeID, order.ExchangeID.ToExchangeID());
    if (order.Action == CVxEnumOrderAction::Cancel) {
        f.ActionFlag = '0';
        f.LimitPrice = 0;
        f.VolumeChange = 0;
        return true;
    }
    return order.Action != 3;  // a modify is refused
}

}  // namespace Api
