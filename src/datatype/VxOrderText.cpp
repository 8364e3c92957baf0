// The texts of orders and requests shown in the order lists, the parked-order list, the
// confirmation dialog and the order panels.
#include "datatype/VxOrder.h"

#include <algorithm>
#include <cmath>

namespace VxDataType {

std::string CVxStructOrder::GetDetailText() const {
    const int action = Action.code, submit = SubmitStatus.code, status = OrderStatus.code;
    const std::string& m = StatusMsg.text;
    if (action == CVxEnumOrderAction::Cancel) {
        if (submit == 0) return "撤单中, 等待回应";
        if (SubmitStatus.IsRejected()) return "撤单失败, 原因: " + m;
        if (!SubmitStatus.IsSubmitted()) return std::string();
        switch (status) {
            case 0: return "撤单中, 等待交易所回应";
            case 1: return "撤单时, 委托单已全部成交";
            case 2: return "撤单失败, 委托单仍处于部分成交状态";
            case 3: return "撤单失败, 委托单仍处于未成交状态";
            case 4: return "撤单成功";
            default: return std::string();
        }
    }
    if (action != CVxEnumOrderAction::NoAction && action != CVxEnumOrderAction::Insert) return std::string();
    const bool own = action == CVxEnumOrderAction::Insert;
    if (submit == 0) return own ? "下单中, 等待回应" : "尚未发出";
    if (SubmitStatus.IsRejected()) return "下单, 已被经纪公司拒绝, 原因: " + m;
    if (!SubmitStatus.IsSubmitted()) return std::string();
    switch (status) {
        case 0: return own ? "下单中, 等待交易所回应" : "经纪公司正往交易所报送";
        case 1: return own ? "委托单已全部成交" : "全部成交, 非本机发送或重登录的客户端";
        case 2: return own ? "委托单已部分成交" : "部分成交, 非本机发送或重登录的客户端";
        case 3: return own ? "委托单未成交" : "未成交, 非本机发送或重登录的客户端";
        case 4:
            if (!own) return "已撤单, 非本机发送或重登录的客户端";
            // Cancelled after part of it traded (a market or immediate remainder, or a
            // cancel from elsewhere): a position was opened, it is no rejection.
            return HasTraded() ? "委托单部分成交, 余单已撤" : "下单失败, 委托单被交易所拒绝";
        case 5: return "当" + m + "时触发";
        case 6: return "在" + m + "时已触发";
        default: return std::string();
    }
}

std::string CVxStructOrder::GetResultText() const {
    const int action = Action.code, submit = SubmitStatus.code, status = OrderStatus.code;
    if (action == CVxEnumOrderAction::NoAction) return " ";
    if (action != CVxEnumOrderAction::Insert && action != CVxEnumOrderAction::Cancel) return std::string();
    const bool insert = action == CVxEnumOrderAction::Insert;
    if (submit == 0) return insert ? "下单中" : "撤单中";
    if (SubmitStatus.IsRejected()) return insert ? "下单失败" : "撤单失败";
    if (!SubmitStatus.IsSubmitted()) return std::string();
    if (status == 0) return insert ? "下单中" : "撤单中";
    if (status >= 1 && status <= 3) return insert ? "下单成功" : "撤单失败";
    if (status == 4) return insert ? (HasTraded() ? "下单成功" : "下单失败") : "撤单成功";
    return std::string();
}

bool CVxStructOrder::RestsAtTheDaysLimit() const {
    const int status = OrderStatus.code;
    if (!Quote || (status != 2 && status != 3) || PriceType != CVxEnumOrderPriceType::LimitPrice) return false;
    const bool buy = Direction == CVxEnumDirection::Buy;
    const CVxTypePrice& limit = buy ? Quote->UpperLimitPrice : Quote->LowerLimitPrice;
    const double price = Price.price.value;
    if (!limit.IsValid() || !IsValidNumber(price)) return false;
    return std::fabs(price - limit.value) < 1e-6 * std::max(1.0, std::fabs(limit.value));
}

std::string CVxStructOrder::GetStateText() const {
    // Resting at the limit, it waits in the queue of a locked market, not as any order
    // that has not traded yet.
    const std::string atTheLimit =
        !RestsAtTheDaysLimit() ? "" : Direction == CVxEnumDirection::Buy ? "(涨停排队)" : "(跌停排队)";
    switch (OrderStatus.code) {
        case 0: return SubmitStatus.IsRejected() ? "错误" : " ";
        case 1: return "全部成交";
        case 2: return "部分成交" + atTheLimit;
        case 3: return "未成交" + atTheLimit;
        case 4: return VolumeTraded.IsZero() ? "已撤单" : "已撤余单";
        case 5: return "条件未触发";
        case 6: return "条件已触发";
        default: return std::string();
    }
}

std::string CVxStructOrder::GetParkedStateText() const {
    if (OrderKind == CVxEnumOrderKind::ServerCondition) {
        // It waits at the broker, not in the terminal: it is not lost when the terminal closes.
        if (OrderStatus == CVxEnumOrderStatus::NotTouched) return "服务器等待触发";
        // Triggered, the order the broker made of it was refused: it never worked.
        if (OrderStatus == CVxEnumOrderStatus::Touched && SubmitStatus.IsRejected())
            return StatusMsg.text.empty() ? "已拒绝" : "已拒绝: " + StatusMsg.text;
        if (OrderStatus == CVxEnumOrderStatus::Touched) return "已发送";
    }
    return ParkedStatus.ToString();
}

std::string CVxStructOrder::GetKindText() const {
    std::string text = OrderKind.ToString();
    if (OrderKind == CVxEnumOrderKind::ParkedCancel) text += "-" + OrderID.ToString();
    return text;
}

std::string CVxStructOrder::GetPriceText() const { return Price.ToString(Direction); }

std::string CVxStructOrder::GetConditionText() const {
    switch (OrderKind.code) {
        case CVxEnumOrderKind::Parked: return "手动发出";
        case CVxEnumOrderKind::ParkedOther: return "当重新进入交易状态时发出";
        case CVxEnumOrderKind::ParkedCancel: return "当重新进入交易状态时撤销";
        default:
            return "当" + ConditionPriceSource.ToString() + ConditionCompare.ToString() + ConditionPrice.ToString() +
                   "时发出";
    }
}

void CVxOrderAction::GetDescription(std::string& text) const {
    if (Action != CVxEnumOrderAction::Cancel) {
        std::string priceText = PriceType == CVxEnumOrderPriceType::AnyPrice ? "市价" : Price.ToString();
        text = "下单: " + Offset.ToString() + " " + Direction.ToWord() + " " + InstrumentID.ToString() + " " +
               Volume.ToString() + "手 于价格 " + priceText + ", " + HedgeFlag.ToString();
        return;
    }
    if (!Order) {
        text = "撤单";
        return;
    }
    const CVxStructOrder& o = *Order;
    text = "撤单 " + o.OrderID.ToString() + ": " + o.Offset.ToString() + " " + o.Direction.ToWord() + " " +
           o.InstrumentID.ToString() + " " + o.VolumeTotal.ToString() + "手 于价格 " + o.Price.ToString() + ", " +
           o.HedgeFlag.ToString();
}

void CVxOrderAction::GetSummary(bool closingCancel, std::string& text) const {
    if (Action == CVxEnumOrderAction::Cancel) {
        text = closingCancel ? "撤原平仓单" : "撤原挂单";
        return;
    }
    switch (Offset.code) {
        case CVxEnumOffsetFlag::CloseToday: text = "平今" + Volume.ToString() + "手"; break;
        case CVxEnumOffsetFlag::Close: text = "平仓" + Volume.ToString() + "手"; break;
        case CVxEnumOffsetFlag::Open: text = "开仓" + Volume.ToString() + "手"; break;
        default: break;
    }
}

}  // namespace VxDataType
