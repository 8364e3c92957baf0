// Conditional orders held at the counter, as a CTP-style counter holds them: the order
// is numbered "TJBD_..." by the counter and waits (尚未触发) without freezing money or
// volume; when the last, ask 1 or bid 1 price meets its condition against the stop price
// it is triggered (已触发) and goes to the exchange under the same order reference as an
// ordinary order, priced as its price type says (the last, ask 1 or bid 1 price raised by
// 0 to 3 ticks, within the day's limits; or its own limit price, or the market). The
// counter's money and position checks are made then; an order that fails them is
// cancelled and the failure is returned as a conditional-order error. A waiting order is
// cancelled like any other.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/BrokerCore.h"
#include "sim/Errors.h"
#include "sim/FieldText.h"
#include "sim/TradingEngine.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

using namespace TradeApi;
using Wire::Msg;

namespace {

// The price conditions in CTP's order: four comparisons each of the last, the ask 1 and
// the bid 1 price.
constexpr char kConditions[] = "56789ABCDEFH";

bool ConditionMet(char condition, const Quote& q, double stop) {
    const char* at = condition ? std::strchr(kConditions, condition) : nullptr;
    if (!at) return false;
    const int index = static_cast<int>(at - kConditions);
    const double prices[] = {q.last, q.ask, q.bid};
    const double price = prices[index / 4];
    if (!(price > 0)) return false;  // no such price yet
    const double e = 1e-9;
    switch (index % 4) {
    case 0: return price > stop + e;
    case 1: return price > stop - e;
    case 2: return price < stop - e;
    default: return price < stop + e;
    }
}

// The limit price an order of price type `type` takes from the quote when triggered; 0
// when the quote has no such price.
double TriggeredPrice(char type, const Quote& q, const Instrument& inst) {
    // The price types run as hexadecimal digits from 4: the last price ('4'), then ask 1
    // ('8') and bid 1 ('C'), each followed by its variants raised by 1, 2 and 3 ticks.
    const int code = type <= '9' ? type - '0' : type - 'A' + 10;
    const int first = OrderPriceType::LastPrice - '0';
    if (code < first || code >= first + 12) return 0;
    const double bases[] = {q.last, q.ask, q.bid};
    const double base = bases[(code - first) / 4];
    const int ticks = (code - first) % 4;
    if (!(base > 0)) return 0;
    double price = RoundToTick(base + ticks * inst.tick, inst.tick);
    if (q.upper > 0) price = std::min(price, q.upper);
    if (q.lower > 0) price = std::max(price, q.lower);
    return price;
}

}  // namespace

bool TradingEngine::IsPriceCondition(char condition) {
    return condition != 0 && std::strchr(kConditions, condition) != nullptr;
}

void TradingEngine::HoldConditional(Account& account, const SessionRef& session, const CThostFtdcInputOrderField& in,
                                    const Instrument& inst, int requestId) {
    CThostFtdcOrderField o = NewOrder(account, session, in, inst, requestId);
    std::string id = core_.NextConditionalId(inst.exchange);
    SetText(o.OrderSysID, id);
    o.OrderStatus = OrderStatus::NotTouched;
    o.OrderSubmitStatus = OrderSubmitStatus::Accepted;
    SetUtf8(o.StatusMsg, "尚未触发");
    WaitForCondition(account, Update(account, o));
}

void TradingEngine::WaitForCondition(Account& account, std::size_t index) {
    int inst = account.Orders().InstrumentOf(index);
    conditions_[inst].push_back({&account, index});
    core_.Watch(inst, +1);
}

void TradingEngine::CheckConditions(int instrument) {
    // Again after each trigger: what the triggered order traded may meet another's condition.
    for (bool triggered = true; triggered;) {
        triggered = false;
        auto it = conditions_.find(instrument);
        if (it == conditions_.end()) return;
        const Quote q = Shown(instrument);
        for (const Resting& r : it->second) {
            const OrderEntry& e = r.account->Orders()[r.order];
            if (!e.WaitingForCondition() || !ConditionMet(e.field.ContingentCondition, q, e.field.StopPrice)) continue;
            // The trigger, the exchange's answer and what trades at once are one change.
            const Resting met = r;
            core_.BeginChange(*met.account);
            Trigger(*met.account, met.order);
            // Not written: the order waits again, and so do the others until the next step.
            if (!core_.EndChange()) return;
            triggered = true;
            break;
        }
    }
}

void TradingEngine::Trigger(Account& account, std::size_t index) {
    Unrest(account, index);
    const OrderEntry& e = account.Orders()[index];
    const Instrument& inst = core_.GetUniverse().At(e.instrument);
    const Quote q = Shown(e.instrument);
    CThostFtdcOrderField o = e.field;
    TimeMs now = core_.Now();
    o.OrderStatus = OrderStatus::Touched;
    SetUtf8(o.StatusMsg, "已触发");
    SetText(o.UpdateTime, TimeText(now));
    Update(account, o);

    // The order the exchange gets: the same reference, an ordinary order at its price.
    CThostFtdcInputOrderField in{};
    SetText(in.BrokerID, o.BrokerID);
    SetText(in.InvestorID, o.InvestorID);
    SetText(in.InstrumentID, o.InstrumentID);
    SetText(in.OrderRef, o.OrderRef);
    SetText(in.UserID, o.UserID);
    in.Direction = o.Direction;
    in.CombOffsetFlag[0] = o.CombOffsetFlag[0];
    in.CombHedgeFlag[0] = o.CombHedgeFlag[0];
    in.VolumeTotalOriginal = o.VolumeTotalOriginal;
    in.TimeCondition = o.TimeCondition;
    in.VolumeCondition = o.VolumeCondition;
    in.MinVolume = o.MinVolume;
    in.ContingentCondition = ContingentCondition::Immediately;
    in.StopPrice = o.StopPrice;
    in.ForceCloseReason = o.ForceCloseReason;
    in.IsAutoSuspend = o.IsAutoSuspend;
    SetText(in.BusinessUnit, o.BusinessUnit);
    in.UserForceClose = o.UserForceClose;
    in.OrderPriceType = o.OrderPriceType;
    in.LimitPrice = o.LimitPrice;
    if (o.OrderPriceType != OrderPriceType::AnyPrice && o.OrderPriceType != OrderPriceType::LimitPrice) {
        in.OrderPriceType = OrderPriceType::LimitPrice;
        in.LimitPrice = TriggeredPrice(o.OrderPriceType, q, inst);
    }

    const ErrorCode* error = CounterCheck(account, in, inst);
    if (!error && in.OrderPriceType == OrderPriceType::LimitPrice && !(in.LimitPrice > 0)) error = &Error::BadField;
    if (error) {
        o.OrderStatus = OrderStatus::Canceled;
        o.OrderSubmitStatus = OrderSubmitStatus::InsertRejected;
        SetUtf8(o.StatusMsg, error->text);
        SetText(o.CancelTime, TimeText(now));
        Update(account, o);
        CThostFtdcErrorConditionalOrderField f{};
        SetText(f.BrokerID, o.BrokerID);
        SetText(f.InvestorID, o.InvestorID);
        SetText(f.InstrumentID, o.InstrumentID);
        SetText(f.OrderRef, o.OrderRef);
        SetText(f.UserID, o.UserID);
        f.OrderPriceType = o.OrderPriceType;
        f.Direction = o.Direction;
        f.CombOffsetFlag[0] = o.CombOffsetFlag[0];
        f.CombHedgeFlag[0] = o.CombHedgeFlag[0];
        f.LimitPrice = o.LimitPrice;
        f.VolumeTotalOriginal = o.VolumeTotalOriginal;
        f.ContingentCondition = o.ContingentCondition;
        f.StopPrice = o.StopPrice;
        f.RequestID = o.RequestID;
        SetText(f.ExchangeID, o.ExchangeID);
        SetText(f.OrderSysID, o.OrderSysID);
        f.OrderStatus = o.OrderStatus;
        SetText(f.TradingDay, o.TradingDay);
        SetText(f.InsertDate, o.InsertDate);
        SetText(f.InsertTime, o.InsertTime);
        f.FrontID = o.FrontID;
        f.SessionID = o.SessionID;
        f.ErrorID = error->id;
        SetUtf8(f.ErrorMsg, error->text);
        core_.Emit(account, Msg::RtnErrorConditionalOrder, &f);
        return;
    }
    SessionRef session;
    session.frontId = o.FrontID;
    session.sessionId = o.SessionID;
    session.userId = o.UserID;
    session.productInfo = o.UserProductInfo;
    Accept(account, session, in, inst, o.RequestID);
}

}  // namespace Sim
