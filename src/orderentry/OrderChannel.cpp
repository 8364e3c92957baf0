// The order channel: confirmation, sending, following the returns, finishing.
#include "orderentry/OrderChannel.h"

#include <boost/tuple/tuple.hpp>
#include <cmath>

#include "core/OrderManager.h"
#include "orderentry/OrderTopics.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

APP_STRATEGY_MakeOrderNormal::ConfirmHandler& Handler() {
    static APP_STRATEGY_MakeOrderNormal::ConfirmHandler handler;
    return handler;
}

constexpr int kConfirmed = 1;  // IDOK

}  // namespace

void APP_STRATEGY_MakeOrderNormal::SetConfirmHandler(ConfirmHandler handler) { Handler() = std::move(handler); }

APP_STRATEGY_MakeOrderNormal::APP_STRATEGY_MakeOrderNormal(bool factory, int id, VxLog::CLogger* logger)
    : CVxStrategy(factory, id, "MakeOrderNormal", "常规下单通道", logger) {
    if (factory) return;
    using Start = void(const std::string&, const CVxOrderActionPack&, CVxEnumOrderPackAction, bool*);
    Subscribe(InstanceCommand(-4, GetID()),
              boost::function<Start>([this](const std::string& description, const CVxOrderActionPack& pack,
                                            CVxEnumOrderPackAction action,
                                            bool* confirm) { StartMakeOrder(description, pack, action, confirm); }));
}

APP_STRATEGY_MakeOrderNormal::~APP_STRATEGY_MakeOrderNormal() = default;

bool APP_STRATEGY_MakeOrderNormal::StartMakeOrder(const std::string& description, const CVxOrderActionPack& pack,
                                                  CVxEnumOrderPackAction action, bool* confirm) {
    m_bStarted = true;
    m_Pack = pack;
    m_PackDescription = description;
    m_PackAction = action;
    Subscribe(CTopic(Item(OrderTopics::kGateway, OrderTopics::kOnRtnOrder, 0)).AddItem(Item("TID", "", GetID())),
              boost::function<void(const CVxStructOrder&)>([this](const CVxStructOrder& order) { OnRtnOrder(order); }));
    if (!confirm || *confirm) {
        int result = 0;
        if (Handler()) {
            result = Handler()(description, m_Pack, confirm);
        } else {
            Log(VxLog::LevelWarning, "无法显示下单确认, 未发送: " + description);
        }
        if (result != kConfirmed) {
            Finish();
            return false;
        }
    }
    SendAll();
    Post(CTopic(Item(OrderTopics::kGuiMessage, OrderTopics::kStartMakeOrder, 0)));
    return true;
}

void APP_STRATEGY_MakeOrderNormal::SendAll() {
    for (std::size_t i = 0; i < m_Pack.m_Actions.size(); ++i) {
        CVxOrderAction& request = m_Pack.m_Actions[i];
        request.Result = CVxTypeMsg("未知", -1);
        SendRequest(i);
        if (m_PackAction.code == CVxEnumOrderPackAction::Sequential) return;
    }
    if (!m_Pack.m_Actions.empty()) Finish();
}

void APP_STRATEGY_MakeOrderNormal::SendRequest(std::size_t index) {
    CVxOrderAction& request = m_Pack.m_Actions[index];
    m_LastSent = static_cast<int>(index);
    // Only the order the trader typed goes out at once; a cancel always waits its turn.
    const bool atOnce = m_Pack.m_bTyped && index == 0 && request.Action == CVxEnumOrderAction::Insert;
    const CTopic orderAction =
        CTopic(Item(OrderTopics::kCoreTrading, atOnce ? "ReqOrderAction" : "ReqOrderActionInTurn", OrderTopics::kServiceInt))
            .AddItem(Item("TID", "", GetID()));
    if (request.Action == CVxEnumOrderAction::Insert) {
        CVxStructOrder order;
        order.InstrumentID = request.InstrumentID;
        order.Direction = request.Direction;
        order.Offset = request.Offset;
        order.HedgeFlag = request.HedgeFlag;
        order.PriceType = request.PriceType;
        if (request.PriceType == CVxEnumOrderPriceType::LimitPrice) {
            // A price the program took from the quote carries its rule, by which the core
            // and the paced door take it again; a typed one stands.
            order.Price = CVxDescriptorPrice(request.Price);
            if (request.PriceRule.IsQuoteRule()) {
                order.Price.kind = request.PriceRule.kind;
                order.Price.adjustment = request.PriceRule.adjustment;
            }
        } else {
            order.Price.kind = CVxDescriptorPrice::DescType::Market;
            order.Price.price.value = 0;
            order.Price.fixed = false;
        }
        order.Volume = CVxDescriptorVolume(request.Volume);
        order.BusinessUnit = m_Pack.m_BusinessUnit;
        request.Order = nullptr;
        Send(CTopic(Item(OrderTopics::kCoreTrading, "CreateOrder", OrderTopics::kServiceInt)),
             CVxParam(boost::tuple<CVxOrderGroup*, const CVxStructOrder&, CVxStructOrder**>(nullptr, order,
                                                                                             &request.Order)));
        if (!request.Order) {
            // No core took the order: nothing can return for it.
            Log(VxLog::LevelWarning, "无法创建委托 " + request.InstrumentID.ToString() + ", 下单中止");
            Finish();
            return;
        }
        if (m_Pack.m_InsertCreated) m_Pack.m_InsertCreated(*request.Order);
        Send(orderAction, CVxParam(boost::tuple<const CVxStructOrder*, CVxEnumOrderAction>(
                              request.Order, CVxEnumOrderAction::Insert)));
    } else if (request.Action == CVxEnumOrderAction::Cancel && request.Order) {
        Send(orderAction, CVxParam(boost::tuple<const CVxStructOrder*, CVxEnumOrderAction>(
                              request.Order, CVxEnumOrderAction::Cancel)));
    }
}

void APP_STRATEGY_MakeOrderNormal::OnRtnOrder(const CVxStructOrder& order) {
    const std::size_t n = m_Pack.m_Actions.size();
    if (n == 1) {
        Finish();
        return;
    }
    std::size_t found = n;
    if (m_PackAction.code == CVxEnumOrderPackAction::Sequential) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const CVxStructOrder* sent = m_Pack.m_Actions[i].Order;
            if (sent && sent->UniqueID == order.UniqueID) {
                found = i;
                break;
            }
        }
    }
    if (found == n || order.IsFailed()) {
        Finish();
        return;
    }
    if (static_cast<int>(found) != m_LastSent) return;
    // An insert counts as accepted once it works or traded (also when the rest of it was
    // cancelled after part of it traded); a cancel once the order is cancelled.
    if (!order.IsRequestSucceeded()) return;
    const std::size_t next = found + 1;
    if (m_Replacements.count(next) && !SizeReplacement(next, order)) {
        Finish();
        return;
    }
    SendRequest(next);
}

bool APP_STRATEGY_MakeOrderNormal::SizeReplacement(std::size_t index, const CVxStructOrder& cancelled) {
    const COrderReplacement& plan = m_Replacements[index];
    const double traded = cancelled.VolumeTraded.IsValid() ? cancelled.VolumeTraded.value : 0.0;
    double volume = 0;
    if (plan.mode == COrderReplacement::NewPrice) {
        if (cancelled.VolumeTotal.IsValid()) {
            volume = cancelled.VolumeTotal.value;
        } else if (cancelled.Volume.volume.IsValid()) {
            volume = cancelled.Volume.volume.value - traded;
        }
    } else {
        volume = plan.newVolume - (traded - plan.tradedWhenBuilt);
    }
    volume = std::floor(volume + 1e-6);
    if (volume < 1) {
        Log(VxLog::LevelInfo, "原委托已成交, 改单不再下新单");
        return false;
    }
    m_Pack.m_Actions[index].Volume.value = volume;
    return true;
}

void APP_STRATEGY_MakeOrderNormal::Finish() {
    if (m_bFinished) return;
    m_bFinished = true;
    if (m_Pack.m_Finished) m_Pack.m_Finished();
    Post(Command(-12), CVxParam(static_cast<long>(GetID())));
}

void APP_STRATEGY_MakeOrderNormal::Log(int level, const std::string& text) const {
    if (Logger()) Logger()->Log(level, text, "ORDER", std::string());
}
