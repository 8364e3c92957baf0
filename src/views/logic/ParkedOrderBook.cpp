// The rows of the pane "预埋单": adding, removing, clearing, the filters and the cells
// that may be edited, and the rows of server conditional orders following the core.
#include "views/logic/ParkedOrderBook.h"

#include "settings/Config.h"

using namespace VxDataType;

namespace {

bool IsWaiting(const CVxStructOrder& row) { return row.ParkedStatus == CVxEnumParkedStatus::NotSent; }
bool IsArmed(const CVxStructOrder& row) { return row.ParkedStatus == CVxEnumParkedStatus::Armed; }
bool IsUnsent(const CVxStructOrder& row) { return IsWaiting(row) || IsArmed(row); }

bool IsTriggeredServerOrder(const CVxStructOrder& row) {
    return row.OrderKind == CVxEnumOrderKind::ServerCondition && row.OrderStatus == CVxEnumOrderStatus::Touched;
}

}  // namespace

CParkedOrderBook::~CParkedOrderBook() { m_pSent->changed = nullptr; }

void CParkedOrderBook::AddOrder(const CVxStructOrder& order) {
    if (order.OrderKind == CVxEnumOrderKind::ServerCondition) {
        m_Host.SubmitServerOrder(order);
        return;
    }
    CVxStructOrder row = order;
    for (int i = 0; i < m_Host.GetRowCount() && row.BusinessUnit.IsEmpty(); ++i)
        if (m_Host.GetRow(i).UniqueID == row.UniqueID) row.BusinessUnit = m_Host.GetRow(i).BusinessUnit;
    if (row.BusinessUnit.IsEmpty()) row.BusinessUnit = NewLocalOrderMark();
    m_Host.UpsertRow(row);
}

std::vector<CKeptLocalOrder> CParkedOrderBook::GoingOut() const {
    std::vector<CKeptLocalOrder> out;
    for (const auto& [pack, order] : m_pSent->goingOut) out.push_back(order);
    return out;
}

bool CParkedOrderBook::AllOrdersSent() const {
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        if (IsUnsent(m_Host.GetRow(i))) return false;
    }
    return true;
}

void CParkedOrderBook::DeleteUnsent() {
    std::vector<CVxOrderUniqueID> unsent;
    for (int i = 0; i < m_Host.GetRowCount(); ++i)
        if (IsUnsent(m_Host.GetRow(i))) unsent.push_back(m_Host.GetRow(i).UniqueID);
    for (const CVxOrderUniqueID& id : unsent) m_Host.DeleteRow(id);
}

void CParkedOrderBook::RemoveOrders(const std::vector<CVxStructOrder>& rows) {
    CVxDescriptorOrderAlive descriptor;
    descriptor.kind = CVxDescriptorOrderAlive::DescType::GivenIds;
    for (const CVxStructOrder& row : rows) {
        if (row.OrderKind != CVxEnumOrderKind::ServerCondition || IsTriggeredServerOrder(row) || row.IsFailed()) {
            m_Host.DeleteRow(row.UniqueID);
        } else if (row.IsCancelable()) {
            descriptor.ids.push_back(row.UniqueID);
        }
    }
    if (descriptor.ids.empty()) return;
    std::set<CVxStructOrder*> orders;
    m_Host.SelectOrders(descriptor, orders);
    CVxOrderActionPack pack;
    for (CVxStructOrder* order : orders) {
        if (order && order->IsCancelable()) pack.m_Actions.emplace_back(order);
    }
    if (pack.m_Actions.empty()) return;
    bool confirm = false;
    m_Host.MakeOrderPack(pack, "撤单", &confirm, 0);
}

void CParkedOrderBook::SendNow(const std::vector<CVxStructOrder>& rows) {
    for (const CVxStructOrder& row : rows) {
        if (IsUnsent(row)) SendOrder(row, false);
    }
}

void CParkedOrderBook::ClearSent() {
    std::vector<CVxOrderUniqueID> sent;
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        const CVxStructOrder& row = m_Host.GetRow(i);
        if (row.ParkedStatus == CVxEnumParkedStatus::SentFromPane || IsTriggeredServerOrder(row)) {
            sent.push_back(row.UniqueID);
        }
    }
    for (const CVxOrderUniqueID& id : sent) m_Host.DeleteRow(id);
}

bool CParkedOrderBook::IsRefusedServerOrder(const CVxStructOrder& order) {
    return order.OrderKind == CVxEnumOrderKind::ServerCondition && order.Action == CVxEnumOrderAction::Insert &&
           order.SubmitStatus == CVxEnumOrderSubmitStatus::InsertRejected &&
           order.OrderStatus == CVxEnumOrderStatus::NoStatus;
}

void CParkedOrderBook::OnRefreshOrder(const std::vector<const CVxStructOrder*>& orders) {
    for (const CVxStructOrder* order : orders) {
        if (!order) continue;
        OnCancelBeforeRow(*order);
        OnInsertOfRow(*order);
        if (order->OrderKind == CVxEnumOrderKind::Ordinary) {
            OnTriggeredServerOrder(*order);
            continue;
        }
        if (IsRefusedServerOrder(*order)) {
            // The order never rests at the broker: its row says so instead of vanishing.
            // (The trader hears of the refused order as of any refused order, once.)
            CVxStructOrder row = *order;
            row.ParkedStatus = CVxEnumParkedStatus::Discarded;
            m_Host.UpsertRow(row);
        } else if (order->OrderStatus == CVxEnumOrderStatus::Canceled ||
                   (order->OrderStatus != CVxEnumOrderStatus::Touched && order->IsFailed())) {
            m_Host.DeleteRow(order->UniqueID);
        } else {
            m_Host.UpsertRow(*order);
        }
    }
}

void CParkedOrderBook::OnTriggeredServerOrder(const CVxStructOrder& order) {
    if (!order.SubmitStatus.IsRejected()) return;
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        const CVxStructOrder& row = m_Host.GetRow(i);
        if (row.UniqueID.value != order.UniqueID.value || row.OrderKind != CVxEnumOrderKind::ServerCondition ||
            row.OrderStatus != CVxEnumOrderStatus::Touched || row.SubmitStatus.IsRejected())
            continue;
        CVxStructOrder refused = row;
        refused.SubmitStatus = order.SubmitStatus;
        refused.StatusMsg = order.StatusMsg;
        const std::string why = order.StatusMsg.text;
        m_Host.UpsertRow(refused);
        m_Host.ReportError(Describe(row) + " 已触发, 报单被拒绝" + (why.empty() ? std::string() : ", 原因: " + why));
        return;
    }
}

void CParkedOrderBook::OnNewTradingDay() {
    m_bDayLoading = true;
    m_CancelsBeforeRows.clear();
    m_pSent->rowOf.clear();
    m_pSent->rowsOut.clear();
    m_TakenBack.clear();
    m_SentAgain.clear();
    // Requests still waiting for the file were made of the old day's orders, which the
    // core lets go now: their rows wait, armed, to be made again of the new day's.
    std::vector<HeldPack> held;
    held.swap(m_Held);
    for (const HeldPack& one : held) {
        m_pSent->goingOut.erase(one.serial);
        if (const CVxStructOrder* row = SentRow(one.rowId)) Arm(CVxStructOrder(*row), "交易日切换时尚未发出");
    }
    if (!held.empty()) m_Host.KeepRows();
    std::vector<CVxOrderUniqueID> old;
    std::string expired;
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        const CVxStructOrder& row = m_Host.GetRow(i);
        if (row.OrderKind != CVxEnumOrderKind::ServerCondition) continue;
        old.push_back(row.UniqueID);
        if (row.OrderStatus == CVxEnumOrderStatus::NotTouched) {
            expired += "\n" + row.InstrumentID.ToString() + " " + row.Direction.ToWord() + " " + row.Offset.ToString() +
                       " " + row.Volume.ToString() + "手 " + row.GetConditionText();
        }
    }
    for (const CVxOrderUniqueID& id : old) m_Host.DeleteRow(id);
    // Waiting at the broker, they ended with its trading day.
    if (!expired.empty()) m_Host.ReportError("交易日结束, 以下服务器条件单已失效, 没有触发:" + expired);
}

void CParkedOrderBook::OnDayLoaded() {
    m_bDayLoading = false;
    SendArmed();
}

bool CParkedOrderBook::FilterRow(int filterId, const CVxStructOrder& row) {
    const int kind = row.OrderKind.code;
    switch (filterId) {
        case kFilterParked:
            return IsWaiting(row) && (kind == CVxEnumOrderKind::Parked || kind == CVxEnumOrderKind::ParkedOther ||
                                      kind == CVxEnumOrderKind::ParkedCancel);
        case kFilterCondition:
            return (IsUnsent(row) && kind == CVxEnumOrderKind::LocalCondition) ||
                   (kind == CVxEnumOrderKind::ServerCondition && row.OrderStatus == CVxEnumOrderStatus::NotTouched);
        case kFilterSent:
            return row.ParkedStatus == CVxEnumParkedStatus::SentFromPane || IsTriggeredServerOrder(row);
        default:
            return true;
    }
}

bool CParkedOrderBook::IsCellEditable(const CVxStructOrder& row, const std::string& caption) {
    if (!IsWaiting(row)) return false;
    if (caption == "报单价格") return row.Price.kind == CVxDescriptorPrice::DescType::Limit;
    if (caption == "触发条件") return row.OrderKind == CVxEnumOrderKind::LocalCondition;
    return caption == "报单手数";
}
