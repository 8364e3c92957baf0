// The pane "成交记录": the day's trades, one row per trade (newest on top), and their
// statistics, one row per instrument, direction, offset and hedge flag with the summed
// volume and commission and the volume-weighted average price. Radio buttons switch
// between the two lists; both stay up to date while hidden.
#pragma once

#include <set>
#include <string>

#include "listctrl/TradeLists.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CViewTrade : public Skin::CSkinDialog<CViewTrade> {
public:
    enum { IDD = 4100 };

    explicit CViewTrade(const std::string& paneName = "成交记录");

    BEGIN_MSG_MAP(CViewTrade)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_ID_HANDLER(4103, OnShowTradeList)
        COMMAND_ID_HANDLER(4104, OnShowStatList)
    END_MSG_MAP()

    void OnRefreshTrade(const std::set<const VxDataType::CVxStructTrade*>& trades);
    void ShowTradeList();
    void ShowStatList();

    CVxListCtrlTrade& TradeList() { return m_TradeList; }
    CVxListCtrlTradeStat& StatList() { return m_StatList; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnShowTradeList(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnShowStatList(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    CVxListCtrlTrade m_TradeList;
    CVxListCtrlTradeStat m_StatList;
    Platform::CDialogResize m_Layout;
};
