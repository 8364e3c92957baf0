// Inserts in flight when the trading front drops: an insert sent on a connection that is
// lost before the broker's first answer may or may not have reached the broker. After the
// next trading login the gateway asks the broker for the day's orders (the private flow
// resumes first): an insert the broker knows is updated from it, one it does not know is
// failed with a clear text, which the order's asker and the trader are told of.
#include "api/ApiGateway.h"
#include "api/ApiText.h"
#include "api/RecordConvert.h"
#include "log/Logger.h"

using Api::CThostApiRecordBatch;
using Dispatcher::CTopic;
using namespace TradeApi;
using namespace VxDataType;

namespace {

constexpr int kReconcileAttempts = 3;
constexpr double kReconcileRetrySeconds = 2.0;

void LogOrderWarning(const std::string& text) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER", text);
}

std::string Describe(const CVxStructOrder& order) {
    return order.InstrumentID.ToString() + " " + order.Direction.ToWord() + " " + order.Offset.ToString() + " " +
           order.Volume.volume.ToString() + "手";
}

}  // namespace

void CThostApiGateway::HoldInsertsInDoubt() {
    m_ReconcileRequestID = 0;  // a query still under way went with the connection
    m_ReconcileAttempts = 0;
    if (m_InsertsInFlight.empty()) return;
    LogOrderWarning("交易连接中断, " + std::to_string(m_InsertsInFlight.size()) +
                    " 笔委托尚无回报, 重新登录后向经纪公司核对");
    m_InsertsInDoubt.insert(m_InsertsInFlight.begin(), m_InsertsInFlight.end());
    m_InsertsInFlight.clear();
}

void CThostApiGateway::SettleInsert(const OrderKey& key) {
    if (m_InsertsInFlight.erase(key) != 0) OnOrderAnswered();
    m_InsertsInDoubt.erase(key);
}

void CThostApiGateway::ReconcileInsertsInDoubt() {
    if (m_InsertsInDoubt.empty() || m_ReconcileRequestID != 0 || !m_bTradeLoggedIn) return;
    ++m_ReconcileAttempts;
    const int id = SendOrderQuery(CTopic());
    m_ReconcileRequestID = id;
    // Refused at once: tried again later.
    if (!m_Requesters.count(id)) OnReconcileFailed();
}

bool CThostApiGateway::IsReconcileAnswer(const Api::CThostApiRecord& first) const {
    return m_ReconcileRequestID != 0 && first.m_nRequestID == m_ReconcileRequestID && first.m_nSource == TraderSource();
}

void CThostApiGateway::OnReconcileAnswer(const CThostApiRecordBatch& batch) {
    m_ReconcileRequestID = 0;
    if (batch.First().ErrorID() != 0) {
        OnReconcileFailed();
        return;
    }
    // The broker's own state of each insert it knows.
    batch.ForEachField<CThostFtdcOrderField>([this](const CThostFtdcOrderField& field) {
        CVxStructOrder order;
        Api::ConvertOrder(field, order);
        const OrderKey key = ResolveOrderIdentity(field, order);
        if (!m_InsertsInDoubt.count(key)) return;
        m_OrderRequests[key] = order;
        auto placer = m_OrderRequesters.find(key.first);
        PublishOrder(placer != m_OrderRequesters.end() ? placer->second : CTopic(), order);
    });
    // What it does not know never reached it.
    const std::set<OrderKey> lost = m_InsertsInDoubt;
    for (const OrderKey& key : lost) FailLostInsert(key);
    m_ReconcileAttempts = 0;
}

void CThostApiGateway::FailLostInsert(const OrderKey& key) {
    CTopic topic;
    CVxStructOrder order;
    if (!FindInsert(key.first, topic, order)) {
        SettleInsert(key);
        return;
    }
    order.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    order.StatusMsg = CVxTypeMsg("交易连接中断, 经纪公司未收到此委托", kGatewayApiFailed);
    LogOrderWarning("委托 " + Describe(order) + " 在交易连接中断时未送达经纪公司, 未成交");
    PublishOrder(topic, order);
}

void CThostApiGateway::OnReconcileFailed() {
    m_ReconcileRequestID = 0;
    if (m_ReconcileAttempts < kReconcileAttempts) {
        SetTimer([this] { ReconcileInsertsInDoubt(); }, kReconcileRetrySeconds);
        return;
    }
    const std::string text = "交易连接中断时发出的 " + std::to_string(m_InsertsInDoubt.size()) +
                             " 笔委托无法向经纪公司核对, 请查询委托确认其状态";
    LogOrderWarning(text);
    ShowMessageBox(text, "错误");
    m_ReconcileAttempts = 0;
}
