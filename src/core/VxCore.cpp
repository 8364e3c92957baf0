// The core singleton: its lifetime, its services, the order-action path, the returns
// held back until the start-up snapshot is complete, and the refresh publication.
#include "core/VxCore.h"

#include <boost/function.hpp>
#include <climits>

#include "api/ApiGateway.h"
#include "core/CoreLog.h"
#include "core/PendingUpdateQueue.h"
#include "dispatcher/DispatcherAgent.h"
#include "settings/Config.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

// The item int of the core's services and refresh topics (0x80000000).
constexpr int kServiceInt = INT_MIN;

// Never destroyed implicitly: Shutdown destroys it while windows still can be.
CVxCore* g_pInstance = nullptr;

CTopic Service(const char* group, const char* name) { return CTopic(Item(group, name, kServiceInt)); }

// Posted by the core to itself to publish the changes of a burst of quotes.
CTopic RefreshTopic() { return CTopic(Item("CVxCore", "PublishRefreshData", 1)); }

// A service of signature F.
template <class F, class Handler>
void Offer(Dispatcher::CDispatcherAgent& agent, const char* group, const char* name, Handler handler) {
    agent.Subscribe(Service(group, name), boost::function<F>(handler));
}

}  // namespace

CVxCore& CVxCore::GetInstance() {
    if (!g_pInstance) g_pInstance = new CVxCore(nullptr, CConfig::GetInstance().GetUserFilePath("datas.xml"));
    return *g_pInstance;
}

CVxCore& CVxCore::CreateInstance(Api::IApiFactory* factory, const std::string& cachePath) {
    if (!g_pInstance) g_pInstance = new CVxCore(factory, cachePath);
    return *g_pInstance;
}

bool CVxCore::HasInstance() { return g_pInstance != nullptr; }

void CVxCore::Shutdown() {
    CVxCore* core = g_pInstance;
    g_pInstance = nullptr;
    delete core;
}

CVxCore::CVxCore(Api::IApiFactory* factory, const std::string& cachePath) : CVxDataCenter(cachePath) {
    m_pAgent = std::make_unique<Dispatcher::CDispatcherAgentWindow>("CVxCore");
    SetAgent(m_pAgent.get());
    m_pGateway = std::make_unique<CThostApiGateway>(this, factory);
    m_pQueue = std::make_unique<CPendingUpdateQueue>(*this);
    RegisterServices();
}

CVxCore::~CVxCore() {
    m_pQueue.reset();
    m_pGateway.reset();
    SetAgent(nullptr);
    m_pAgent.reset();
}

void CVxCore::RegisterServices() {
    Dispatcher::CDispatcherAgent& agent = *m_pAgent;
    using List = const InstrumentList*;
    Offer<void(const std::string&, const InstrumentID&)>(
        agent, "CORE_MARKETDATA", "SubscribeQuoteSingle",
        [this](const std::string& subscriber, const InstrumentID& id) {
            SubscribeQuotes(subscriber, std::vector<InstrumentID>{id});
        });
    Offer<void(const std::string&, const std::set<InstrumentID>&)>(
        agent, "CORE_MARKETDATA", "SubscribeQuoteSet",
        [this](const std::string& subscriber, const std::set<InstrumentID>& ids) { SubscribeQuotes(subscriber, ids); });
    Offer<void(const std::string&, const std::vector<InstrumentID>&)>(
        agent, "CORE_MARKETDATA", "SubscribeQuoteVector",
        [this](const std::string& subscriber, const std::vector<InstrumentID>& ids) {
            SubscribeQuotes(subscriber, ids);
        });
    Offer<void(CVxEnumExchangeType, CVxTypeDateTime*)>(
        agent, "CORE_MARKETDATA", "GetExchangeTime",
        [this](CVxEnumExchangeType exchange, CVxTypeDateTime* out) { GetExchangeTime(exchange, out); });
    Offer<void(List*)>(agent, "CORE_DATA", "GetInstruemntListPtr", [this](List* out) {
        if (out) *out = &Instruments();
    });
    Offer<void(const InstrumentID&, CVxTypeVolume*)>(
        agent, "CORE_DATA", "GetDefaultVolume", [this](const InstrumentID& id, CVxTypeVolume* out) {
            if (!out) return;
            *out = LookupDefaultVolume(id);
            if (out->value < 1e-10) out->value = 1;
        });
    Offer<void(Account*)>(agent, "CORE_DATA", "GetAccount", [this](Account* out) {
        if (out) *out = GetAccount();
    });
    Offer<void(const InstrumentID&, const Instrument**)>(
        agent, "CORE_DATA", "GetInstrumentPtr", [this](const InstrumentID& id, const Instrument** out) {
            if (!out) return;
            auto it = Instruments().find(id);
            *out = it == Instruments().end() ? nullptr : &it->second;
        });
    Offer<void(const InstrumentID&, const Quote**)>(
        agent, "CORE_DATA", "GetQuotePtr",
        [this](const InstrumentID& id, const Quote** out) { if (out) *out = GetQuote(id); });
    Offer<void(CVxEnumExchangeType, CVxEnumInstrumentStatus*)>(
        agent, "CORE_DATA", "GetExchangeStatus",
        [this](CVxEnumExchangeType exchange, CVxEnumInstrumentStatus* out) { GetExchangeStatus(exchange, out); });
    Offer<void(const std::string&, CVxOrderGroup**)>(
        agent, "CORE_TRADING", "CreateOrderGroup", [this](const std::string& className, CVxOrderGroup** out) {
            CVxOrderGroup* group = CreateGroupByClassName(className);
            if (out) *out = group;
        });
    Offer<void(CVxOrderGroup*, const Order&, Order**)>(
        agent, "CORE_TRADING", "CreateOrder", [this](CVxOrderGroup* group, const Order& request, Order** out) {
            Order* order = CreateOrder(request, group);
            if (out) *out = order;
        });
    Offer<void(const CTopic&, const Order*, CVxEnumOrderAction)>(
        agent, "CORE_TRADING", "ReqOrderAction",
        [this](const CTopic& topic, const Order* order, CVxEnumOrderAction action) {
            ReqOrderAction(topic, order, action);
        });
    Offer<void(const CTopic&, const Order*, CVxEnumOrderAction)>(
        agent, "CORE_TRADING", "ReqOrderActionInTurn",
        [this](const CTopic& topic, const Order* order, CVxEnumOrderAction action) {
            ReqOrderAction(topic, order, action, true);
        });
    agent.Subscribe(RefreshTopic(), boost::function<void()>([this] {
        m_bRefreshPosted = false;
        PublishRefreshData();
    }));
    PublishExchangeTime();
}

// ---- Orders.

CCoreStorage::Order* CVxCore::ReqOrderAction(const CTopic& requester, const Order* order, CVxEnumOrderAction action,
                                             bool inTurn) {
    if (!order) return nullptr;
    Order copy = *order;
    if (copy.SessionID == 0) copy.SessionID = m_pGateway->m_SessionID;
    // A server-side conditional order keeps the price its condition names; a cancel
    // keeps the price the order was placed at.
    const bool conditionPriced = copy.OrderKind == CVxEnumOrderKind::ServerCondition &&
                                 copy.Price.kind != CVxDescriptorPrice::DescType::Market &&
                                 copy.Price.kind != CVxDescriptorPrice::DescType::Limit;
    bool priced = true;
    if (!conditionPriced && action != CVxEnumOrderAction::Cancel) {
        // A price the program took from the quote by a rule is taken again now; when the
        // quote gives none now, the price it was prepared at stands.
        const bool prepared = copy.Price.IsQuoteRule() && copy.Price.fixed && copy.Price.price.IsValid();
        priced = PrepareOrderPrice(copy.PriceType, copy.TimeCondition, copy.InstrumentID, copy.Direction, copy.Price) ||
                 prepared;
    }
    copy.VolumeTotal = copy.Volume.volume;
    copy.Action = action;
    copy.StatusMsg.code = -1;
    copy.StatusMsg.text = "未知";
    // A cancel is not answered yet (it may wait its turn for the API's pace): the order
    // reads as being cancelled, and is not cancelled a second time meanwhile.
    if (action == CVxEnumOrderAction::Cancel) copy.SubmitStatus = CVxEnumOrderSubmitStatus::NotSubmitted;
    Order* stored = OnOrder(copy);
    if (!stored) {
        CoreLog(VxLog::LevelWarning, "委托 " + copy.InstrumentID.ToString() + " 无法记录, 未发送");
        return nullptr;
    }
    stored->Action = action;
    stored->ParkedStatus = CVxEnumParkedStatus::Sent;
    MarkOrderChanged(stored);
    if (action == CVxEnumOrderAction::Insert) {
        // Never an order on a price or volume nobody meant: it is refused, and the refusal
        // returns to the asker as any rejected order does.
        // A limit price off the instrument's tick, whichever field or rule made it, would
        // only be refused by the exchange.
        const Instrument* instrument = FindInstrument(stored->InstrumentID);
        const std::string offTick = priced && !conditionPriced && instrument &&
                                            stored->PriceType == CVxEnumOrderPriceType::LimitPrice
                                        ? PriceTickRefusal(*instrument, stored->Price.price.value)
                                        : std::string();
        const std::string refusal = !priced                                   ? "下单价格错误!"
                                    : !offTick.empty()                        ? offTick
                                    : !IsOrderableVolume(stored->VolumeTotal) ? "下单手数错误!"
                                                                              : "";
        if (!refusal.empty()) {
            CoreLog(VxLog::LevelWarning, "委托 " + stored->InstrumentID.ToString() + " 未发送: " + refusal);
            m_pGateway->RefuseOrderInsert(requester, *stored, refusal);
            return stored;
        }
    }
    if (action == CVxEnumOrderAction::Insert || action == CVxEnumOrderAction::Cancel) {
        m_pGateway->ReqOrderInsertOrAction(requester, *stored, inTurn);
    }
    return stored;
}

bool CVxCore::RepriceByRule(Order& order) {
    if (!order.Price.IsQuoteRule()) return false;
    CVxDescriptorPrice now = order.Price;
    if (!ResolvePriceDescriptor(now, order.InstrumentID, order.Direction)) return false;
    const Instrument* instrument = FindInstrument(order.InstrumentID);
    if (!instrument || !PriceTickRefusal(*instrument, now.price.value).empty()) return false;
    order.Price = now;
    return true;
}

// ---- Returns and the start-up snapshot.

void CVxCore::OnApiOrder(const CTopic& topic, const Order& order) {
    if (!m_bAllInited) {
        m_pQueue->Append(order);
        return;
    }
    const Order* stored = OnOrder(order);
    m_pAgent->Send(topic, CVxParam(stored ? *stored : order));
    PublishRefreshData();
}

void CVxCore::OnApiTrade(const CTopic& topic, const Trade& trade) {
    if (!m_bAllInited) {
        m_pQueue->Append(trade);
        return;
    }
    OnTrade(trade);
    m_pAgent->Post(topic, CVxParam(trade));
    RefreshPositionSubscriber();
    PublishRefreshData();
}

void CVxCore::OnApiQuote(const CTopic& topic, const Quote& quote) {
    if (!m_bAllInited) {
        m_pQueue->Append(quote);
        return;
    }
    // The feed brings quotes in bursts, one message each. Their changes are published
    // together once the messages queued by now are handled: one refresh for a burst
    // instead of one per quote.
    m_bHoldingRefresh = true;
    OnQuote(quote);
    m_bHoldingRefresh = false;
    if (m_pAgent->Reaches(topic)) m_pAgent->Post(topic, CVxParam(quote));
    if (!m_bRefreshPosted) {
        m_bRefreshPosted = true;
        m_pAgent->Post(RefreshTopic(), CVxParam(), m_pAgent->GetAgentName());
    }
}

void CVxCore::ApplySnapshot(const std::vector<Quote>& quotes, const Account& account,
                            const std::vector<Detail>& details) {
    LoadAndPublishSnapshot([&] { LoadSnapshot(quotes, account, details); });
}

void CVxCore::ApplySnapshotInBlocks(const CVxQuoteBlocks& quotes, const Account& account,
                                    const std::vector<Detail>& details) {
    LoadAndPublishSnapshot([&] { LoadSnapshotInBlocks(quotes, account, details); });
}

void CVxCore::LoadAndPublishSnapshot(const std::function<void()>& load) {
    if (m_bAllInited) {
        // The day's positions were built from it and the returns since; a second one
        // would wipe them.
        CoreLog(VxLog::LevelWarning, "交易数据已初始化, 忽略新的持仓快照");
        return;
    }
    // The snapshot's quotes are published together once it is loaded, not one by one.
    m_bHoldingRefresh = true;
    load();
    m_bHoldingRefresh = false;
    PublishRefreshData();
    RefreshPositionSubscriber();
}

void CVxCore::SetAllInited() {
    m_bAllInited = true;
    m_bWasAllInited = true;
    m_pQueue->Enable();
    // Positions opened by replayed trades want their quotes.
    RefreshPositionSubscriber();
    // Sent, not posted: the views read the core's own list while it is sent, instead of
    // a copy of every instrument of the market.
    m_pAgent->Send(Service("GUI_REFRESHDATA", "Instruments"), CVxParam::Referring(Instruments()));
    PublishRefreshData();
    m_pAgent->Send(Service("GUI_REFRESHDATA", "ALL_INITED"));
}

void CVxCore::ReloadDay(bool newDay) {
    // Nothing loaded yet: the log-in loads it. (A day whose load did not end is let go
    // as a loaded one.)
    if (!m_bWasAllInited) return;
    m_bAllInited = false;
    m_pQueue->Disable();
    ClearDay();
    const std::string day = GetTradingDay().Format("%Y%m%d");
    CoreLog(VxLog::LevelInfo, newDay ? "新交易日 " + day + " 开始, 重新载入当日的持仓、资金和委托"
                                     : "登录了另一个账户, 重新载入持仓、资金和委托");
    m_pAgent->Send(Service("GUI_REFRESHDATA", "NewTradingDay"), CVxParam(GetTradingDay()));
}

void CVxCore::PublishRefreshData() {
    if (m_bHoldingRefresh) return;  // published once the quotes are applied
    MarkFiguresAwaitingRates();
    // Taken and cleared first: a receiver that changes records has them published by
    // the next flush instead of losing the marks.
    auto account = ChangedAccount().ToSet();
    auto orders = ChangedOrders().ToSet();
    auto quotes = ChangedQuotes().ToSortedVector();
    auto trades = ChangedTrades().ToSet();
    auto positions = ChangedPositions().ToSet();
    auto details = ChangedDetails().ToSet();
    auto combines = ChangedCombines().ToSet();
    ClearChanged();
    auto send = [this](const char* name, auto& set) {
        if (!set.empty()) m_pAgent->Send(Service("GUI_REFRESHDATA", name), CVxParam(std::move(set)));
    };
    send("Account", account);
    send("Order", orders);
    send("Quote", quotes);
    send("Trade", trades);
    send("Position", positions);
    send("PositionDetail", details);
    send("PositionCombine", combines);
}
