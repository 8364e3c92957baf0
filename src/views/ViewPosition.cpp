// The positions pane: lists, totals row, quick close, market reverse and the stop-loss
// scan's timer.
#include "views/ViewPosition.h"

#include <boost/function.hpp>

#include "settings/Config.h"
#include "views/PaneSupport.h"

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;


CViewPosition::CViewPosition(const std::string& paneName)
    : CSkinDialog(paneName),
      m_PositionList("ListCtrl" + paneName, &CConfig::GetInstance().m_PositionColumnInfo),
      m_DetailList("ListCtrl持仓明细", &CConfig::GetInstance().m_PositionDetailColumnInfo),
      m_CombineList("ListCtrl组合持仓", &CConfig::GetInstance().m_PositionCombineColumnInfo),
      m_StopLoss(CConfig::GetInstance()) {}

LRESULT CViewPosition::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{3401, CDialogResize::GrowXY}, {3402, CDialogResize::GrowXY}, {3403, CDialogResize::GrowXY},
                           {3410, CDialogResize::MoveY}, {3411, CDialogResize::MoveY}, {3412, CDialogResize::MoveY},
                           {1367, CDialogResize::MoveY}, {3503, CDialogResize::MoveY}});
    m_PositionList.AttachToControl(GetDlgItem(3401));
    m_DetailList.AttachToControl(GetDlgItem(3402));
    m_CombineList.AttachToControl(GetDlgItem(3403));
    Subscribe(Views::RefreshTopic("Position"),
              boost::function<void(const std::set<const CVxStructPosition*>&)>(
                  [this](const std::set<const CVxStructPosition*>& p) { OnRefreshPosition(p); }));
    Subscribe(Views::RefreshTopic("PositionDetail"),
              boost::function<void(const std::set<const CVxStructPositionDetail*>&)>(
                  [this](const std::set<const CVxStructPositionDetail*>& d) { OnRefreshPositionDetail(d); }));
    Subscribe(Views::RefreshTopic("PositionCombine"),
              boost::function<void(const std::set<const CVxStructPositionCombine*>&)>(
                  [this](const std::set<const CVxStructPositionCombine*>& c) { OnRefreshPositionCombine(c); }));
    // Every load of a day, the first and those of later trading days.
    Subscribe(Views::RefreshTopic("ALL_INITED"), boost::function<void()>([this] { m_StopLoss.SetAllInited(); }));
    // Another trading day: its positions come with its snapshot, as at a first log-in.
    Subscribe(Views::RefreshTopic("NewTradingDay"), boost::function<void()>([this] {
                  m_StopLoss.NewTradingDay();
                  m_PositionList.DeleteAllItems();
                  m_DetailList.DeleteAllItems();
                  m_CombineList.DeleteAllItems();
              }));
    CheckRadioButton(m_hWnd, 3410, 3412, 3410);
    ShowPositionList();
    return TRUE;
}

LRESULT CViewPosition::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

// ---- lists ---------------------------------------------------------------------------------

int CViewPosition::InsertPosition(const CVxStructPosition& record) {
    const auto order = [](const CVxStructPosition& p) {
        return std::make_tuple(p.InstrumentID.View(), p.Direction.code, p.HedgeFlag.code);
    };
    for (int i = 0; i < m_PositionList.GetCount(); ++i) {
        const CVxStructPosition& row = *m_PositionList.GetRowAt(i);
        if (row.ExchangeID.code > record.ExchangeID.code) return i;
        if (row.ExchangeID.code == record.ExchangeID.code && !(order(row) < order(record))) return i;
    }
    return -1;
}

void CViewPosition::OnRefreshPosition(const std::set<const CVxStructPosition*>& positions) {
    for (const CVxStructPosition* record : positions) {
        if (!record) continue;
        const int shown = m_PositionList.IndexOfRow(*record);
        const CVxStructPosition* row = shown >= 0 ? m_PositionList.GetRowAt(shown) : nullptr;
        m_StopLoss.QueuePosition(*record, row);
        if (record->Position.IsZero()) {
            m_PositionList.DeleteItem(record->GetKey());
            continue;
        }
        m_PositionList.UpdateItem(*record, row ? shown : InsertPosition(*record));
    }
    PlanStopLossScan();
}

void CViewPosition::OnRefreshPositionDetail(const std::set<const CVxStructPositionDetail*>& details) {
    for (const CVxStructPositionDetail* detail : details) {
        if (!detail) continue;
        const int shown = m_DetailList.IndexOfRow(*detail);
        m_StopLoss.QueueDetail(*detail, shown >= 0 ? m_DetailList.GetRowAt(shown) : nullptr);
        if (detail->Volume.IsZero()) m_DetailList.DeleteItem(detail->GetKey());
        else m_DetailList.UpdateItem(*detail);
    }
    PlanStopLossScan();
}

void CViewPosition::OnRefreshPositionCombine(const std::set<const CVxStructPositionCombine*>& combines) {
    for (const CVxStructPositionCombine* combine : combines) {
        if (!combine) continue;
        if (combine->Volume.IsZero()) m_CombineList.DeleteItem(combine->GetKey());
        else m_CombineList.UpdateItem(*combine);
    }
}

bool CViewPosition::GetStatText(const ListCtrl::CListColumn& column, std::string& text) {
    if (column.title == "合约") {
        text = "合计";
        return true;
    }
    const bool longs = column.title == "总多仓";
    if (!longs && column.title != "总空仓") return false;
    double sum = 0;
    for (int i = 0; i < m_PositionList.GetCount(); ++i) {
        const CVxStructPosition& row = *m_PositionList.GetRowAt(i);
        if ((row.Direction == CVxEnumDirection::Buy) == longs && row.Position.IsValid()) sum += row.Position.value;
    }
    text = CVxTypeVolume(sum, 0, false).ToString();
    return true;
}

void CViewPosition::BroadcastApplySettings(CSettingsChangeFlags* flags) {
    CSkinDialogBase::BroadcastApplySettings(flags);
    const bool totals = m_PositionList.FindColumnByTitle("总多仓") >= 0 || m_PositionList.FindColumnByTitle("总空仓") >= 0;
    m_PositionList.SetStatHandler(totals ? this : nullptr);
}

void CViewPosition::ShowPositionList() {
    m_CombineList.ShowWindow(SW_HIDE);
    m_DetailList.ShowWindow(SW_HIDE);
    m_PositionList.ShowWindow(SW_SHOW);
    ::Platform::ShowWindow(GetDlgItem(1367), SW_SHOW);
    ::Platform::ShowWindow(GetDlgItem(3503), SW_SHOW);
}

void CViewPosition::ShowDetailList() {
    m_PositionList.ShowWindow(SW_HIDE);
    ::Platform::ShowWindow(GetDlgItem(1367), SW_HIDE);
    ::Platform::ShowWindow(GetDlgItem(3503), SW_HIDE);
    m_CombineList.ShowWindow(SW_HIDE);
    m_DetailList.ShowWindow(SW_SHOW);
}

void CViewPosition::ShowCombineList() {
    m_DetailList.ShowWindow(SW_HIDE);
    m_PositionList.ShowWindow(SW_HIDE);
    ::Platform::ShowWindow(GetDlgItem(1367), SW_HIDE);
    ::Platform::ShowWindow(GetDlgItem(3503), SW_HIDE);
    m_CombineList.ShowWindow(SW_SHOW);
}

LRESULT CViewPosition::OnShowList(WORD, WORD id, HWND, BOOL&) {
    if (id == 3410) ShowPositionList();
    else if (id == 3411) ShowDetailList();
    else ShowCombineList();
    return 0;
}

// ---- orders --------------------------------------------------------------------------------

void CViewPosition::QuickClosePosition() {
    std::vector<CVxStructPosition> rows;
    m_PositionList.GetSelectedRows(rows);
    const Views::COrderRoad& road = Views::GetOrderRoad();
    if (rows.empty()) return;
    if (!road.MakeOrder) {
        Views::ShowError(*this, "下单服务不可用!");
        return;
    }
    // Every selected position is closed, each with its own confirmation, until the trader
    // ticks "以后不再确认" (the order service then turns the mode to sending without).
    CVxEnumUserAction mode = CConfig::GetInstance().m_OrderPanelNeedConfirm ? CVxEnumUserAction::SendWithConfirm
                                                                              : CVxEnumUserAction::SendWithoutConfirm;
    for (const CVxStructPosition& position : rows) {
        const bool isLong = position.Direction == CVxEnumDirection::Buy;
        CVxDescriptorPrice price;
        price.kind = isLong ? CVxDescriptorPrice::DescType::Bid1 : CVxDescriptorPrice::DescType::Ask1;
        price.price = CVxTypePrice(0, 2);
        road.MakeOrder(price, CVxDescriptorVolume(position.Position), position.InstrumentID, &mode,
                       isLong ? CVxEnumDirection::Sell : CVxEnumDirection::Buy, CVxEnumOffsetFlag::Auto,
                       position.HedgeFlag, true);
    }
}

void CViewPosition::PostNegPosition() {
    std::vector<CVxStructPosition> rows;
    if (m_PositionList.GetSelectedRows(rows) == 0) return;
    Post(CTopic(Item("Position", "NegPosition")), CVxParam(rows.front()));
}

LRESULT CViewPosition::OnQuickClose(WORD, WORD, HWND, BOOL&) {
    QuickClosePosition();
    return 0;
}

LRESULT CViewPosition::OnNegPosition(WORD, WORD, HWND, BOOL&) {
    PostNegPosition();
    return 0;
}

// ---- stop loss -----------------------------------------------------------------------------

void CViewPosition::ScanStopLoss() {
    m_StopLoss.Scan(m_pStopOrders, [this](const CStopLossQueue::Key& key, CVxStructPosition& row) {
        const int shown = m_PositionList.GetItems().Find(key);
        if (shown < 0) return false;
        row = *m_PositionList.GetRowAt(shown);
        return true;
    });
}

void CViewPosition::PlanStopLossScan() {
    if (m_StopLossScanTimer != 0 || !m_StopLoss.HasQueued() || !IsWindow()) return;
    m_StopLossScanTimer = Dispatcher::CDispatcherAgent::SetTimer(boost::function<void()>([this] {
                                                                     m_StopLossScanTimer = 0;
                                                                     ScanStopLoss();
                                                                 }),
                                                                 0.2);
}
