// The trades pane.
#include "views/ViewTrade.h"

#include <boost/function.hpp>

#include "settings/Config.h"
#include "views/PaneSupport.h"

using namespace Platform;
using VxDataType::CVxStructTrade;

CViewTrade::CViewTrade(const std::string& paneName)
    : CSkinDialog(paneName),
      m_TradeList("ListCtrl" + paneName, &CConfig::GetInstance().m_TradeColumnInfo),
      m_StatList("ListCtrl成交统计", &CConfig::GetInstance().m_TradeStatColumnInfo) {}

LRESULT CViewTrade::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_TradeList.AttachToControl(GetDlgItem(4101));
    m_StatList.AttachToControl(GetDlgItem(4102));
    Subscribe(Views::RefreshTopic("Trade"), boost::function<void(const std::set<const CVxStructTrade*>&)>(
                                                [this](const std::set<const CVxStructTrade*>& t) { OnRefreshTrade(t); }));
    // Another trading day: only its own trades are shown (their ids start again).
    Subscribe(Views::RefreshTopic("NewTradingDay"), boost::function<void()>([this] {
                  m_TradeList.DeleteAllItems();
                  m_StatList.DeleteAllItems();
              }));
    m_Layout.Init(m_hWnd, {{4101, CDialogResize::GrowXY}, {4102, CDialogResize::GrowXY},
                           {4103, CDialogResize::MoveY}, {4104, CDialogResize::MoveY}});
    CheckRadioButton(m_hWnd, 4103, 4104, 4103);
    ShowTradeList();
    return TRUE;
}

LRESULT CViewTrade::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

void CViewTrade::OnRefreshTrade(const std::set<const CVxStructTrade*>& trades) {
    for (const CVxStructTrade* trade : trades) {
        if (trade) ApplyTradeToLists(m_TradeList, m_StatList, *trade);
    }
}

void CViewTrade::ShowTradeList() {
    m_StatList.ShowWindow(SW_HIDE);
    m_TradeList.ShowWindow(SW_SHOW);
}

void CViewTrade::ShowStatList() {
    m_TradeList.ShowWindow(SW_HIDE);
    m_StatList.ShowWindow(SW_SHOW);
}

LRESULT CViewTrade::OnShowTradeList(WORD, WORD, HWND, BOOL&) {
    ShowTradeList();
    return 0;
}

LRESULT CViewTrade::OnShowStatList(WORD, WORD, HWND, BOOL&) {
    ShowStatList();
    return 0;
}
