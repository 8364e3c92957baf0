// State kept from answers: connection flags, the re-creation of a lost trader API after
// a growing delay, the trading login's session, trading day and exchange clock offsets,
// the broker's trading parameters and the account values the API gives.
#include <algorithm>

#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/GatewayCore.h"
#include "api/RecordConvert.h"

using namespace TradeApi;
using namespace VxDataType;

namespace {

// A disconnection for this reason keeps the API object as it is.
constexpr int kKeepConnectionReason = 0x2004;
// Enough to keep a front that drops every connection at once from making the terminal
// spin, short enough that trading is back within seconds of its broker.
constexpr double kMaxReconnectDelay = 4.0;

}  // namespace

void CThostApiGateway::OnTraderDisconnected(int reason) {
    if (reason == kKeepConnectionReason) return;
    // The requests that went out on the lost connection are never answered; its inserts
    // are checked with the broker after the next login.
    FailRequestsOf(TraderSource());
    HoldInsertsInDoubt();
    ReleaseTraderApi();
    m_bTradeLoggedIn = false;
    ScheduleTraderRecreation();
}

void CThostApiGateway::ScheduleTraderRecreation() {
    // A front that drops every connection at once is tried again ever more slowly.
    if (m_ReconnectTimer != 0) KillTimer(m_ReconnectTimer);
    m_ReconnectTimer = SetTimer(
        [this] {
            m_ReconnectTimer = 0;
            RecreateTraderApi();
        },
        m_ReconnectDelay);
    m_ReconnectDelay = std::min(m_ReconnectDelay * 2, kMaxReconnectDelay);
}

void CThostApiGateway::OnMdConnected() {
    m_bMdConnected = true;
    // Both fronts are usually one broker's: the market-data front back means the trading
    // front is most likely reachable again too, so the trader API does not sit out the
    // rest of its back-off.
    if (m_ReconnectTimer == 0) return;
    KillTimer(m_ReconnectTimer);
    m_ReconnectTimer = 0;
    m_ReconnectDelay = 1.0;
    RecreateTraderApi();
}

void CThostApiGateway::RecreateTraderApi() {
    CreateTraderApi(UsesApiLibrary(m_TradingFronts));
    m_bTradeLoggedIn = false;
    if (m_pTraderApi)
        InitTraderApi(TradeApi::kResumeResume);
    else
        ScheduleTraderRecreation();  // the library gave no object: try again later
}

bool CThostApiGateway::UsesApiLibrary(const std::vector<std::string>& tradeFronts) {
    return !tradeFronts.empty() && tradeFronts.front().rfind("tcp://localhost", 0) == 0;
}

void CThostApiGateway::InitTraderApi(int resumeType) {
    if (!m_pTraderApi) return;
    for (const std::string& front : m_TradingFronts) {
        std::string address = front;
        m_pTraderApi->RegisterFront(address.data());
    }
    m_pTraderApi->SubscribePrivateTopic(resumeType);
    m_pTraderApi->SubscribePublicTopic(resumeType);
    m_pTraderApi->Init();
    m_bTraderInited = true;
}

void CThostApiGateway::OnTradeLogin(const CThostFtdcRspUserLoginField& field) {
    m_bTradeLoggedIn = true;
    m_ReconnectDelay = 1.0;
    const std::string tradingDay = Api::FromApiText(field.TradingDay);
    // A re-login after the fronts came back may be on the next trading day (counters
    // change it in the evening, before the night session).
    const bool loggedInBefore = !m_TradingDay.empty();
    const bool newDay = loggedInBefore && tradingDay != m_TradingDay;
    m_TradingDay = tradingDay;
    CVxTypeDateTime day;
    day.SetDateFromText(m_TradingDay);
    m_pCore->SetTradingDay(day);

    // Rates cached for another account are not used.
    const CVxTypeBrokerID broker(m_BrokerID);
    const CVxTypeInvestorID investor(m_InvestorID);
    const bool otherAccount = m_pCore->GetInvestorID() != investor || m_pCore->GetBrokerID() != broker;
    if (otherAccount) {
        m_pCore->SetBrokerID(broker);
        m_pCore->SetInvestorID(investor);
        m_pCore->ClearRateLists();
    }
    if (newDay || (loggedInBefore && otherAccount)) {
        // Exchanges and counters number orders and sessions afresh each day: no key of the
        // loaded day may take a return of the new one for its own.
        m_ExchangeKeyOrders.clear();
        m_RefKeyOrders.clear();
        m_ForeignGroups.clear();
        m_pCore->ReloadDay(newDay);
    }

    m_SessionID = field.SessionID;
    m_SessionIDs.insert(field.SessionID);
    m_SessionFronts[field.SessionID] = field.FrontID;
    ReconcileInsertsInDoubt();

    CVxTypeDateTime now;
    now.SetNow();
    const std::pair<int, std::string_view> clocks[] = {{CVxEnumExchangeType::SHFE, Api::ApiBytes(field.SHFETime)},
                                                       {CVxEnumExchangeType::DCE, Api::ApiBytes(field.DCETime)},
                                                       {CVxEnumExchangeType::CZCE, Api::ApiBytes(field.CZCETime)},
                                                       {CVxEnumExchangeType::CFFEX, Api::ApiBytes(field.FFEXTime)}};
    for (const auto& [exchange, text] : clocks) {
        CVxTypeDateTime clock = now;
        if (text != "--:--:--") clock.SetTimeFromText(text);
        m_pCore->SetExchangeTimeOffset(exchange, Api::NormalizeClockOffset(clock.time - now.time));
    }
}

void CThostApiGateway::OnBrokerTradingParams(const CThostFtdcBrokerTradingParamsField& field) {
    m_pCore->SetFloatProfitAlgorithm(CVxEnumFloatProfitAlgorithm(static_cast<unsigned char>(field.Algorithm)));
    m_pCore->SetMarginAlgorithm(CVxEnumMarginAlgorithm(static_cast<unsigned char>(field.MarginPriceType)));
    m_pCore->SetAvailIncludeCloseProfit(field.AvailIncludeCloseProfit != '2');
}

void CThostApiGateway::ApplyAccountToCore(const CVxStructAccount& account) {
    // Only what the core cannot work out itself; balances, margins, commissions and
    // profits follow from its own positions and orders.
    CVxStructAccount& stored = m_pCore->MutableAccount();
    stored.PreBalance = account.PreBalance;
    stored.PreCredit = account.PreCredit;
    stored.PreMortgage = account.PreMortgage;
    stored.Interest = account.Interest;
    stored.Deposit = account.Deposit;
    stored.Withdraw = account.Withdraw;
    stored.WithdrawQuota = account.WithdrawQuota;
    stored.Reserve = account.Reserve;
    stored.Credit = account.Credit;
    stored.DeliveryMargin = account.DeliveryMargin;
    stored.Mortgage = account.Mortgage;
    m_pCore->MarkAccountChanged();
    m_pCore->PublishRefreshData();
}
