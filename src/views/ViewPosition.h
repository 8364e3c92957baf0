// The pane "持仓": the open positions in three interchangeable lists (positions, position
// details, combined positions), a totals row of long and short volumes under the
// positions, quick close (the selected positions closed at the bid or ask) and market
// reverse (handed to the order service). It also hosts the automatic stop loss: its
// refresh handlers queue the changes that matter and a scan 0.2 seconds after the first
// of them hands them to the stop-order builders of the pane "预埋单" (nothing queued, no
// scan is due).
#pragma once

#include <set>
#include <string>

#include "listctrl/TradingLists.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"
#include "views/logic/StopLossScan.h"

class CViewPosition : public Skin::CSkinDialog<CViewPosition>, public CVxListCtrlStatHandler {
public:
    enum { IDD = 3400 };

    explicit CViewPosition(const std::string& paneName = "持仓");

    BEGIN_MSG_MAP(CViewPosition)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_ID_HANDLER(3410, OnShowList)
        COMMAND_ID_HANDLER(3411, OnShowList)
        COMMAND_ID_HANDLER(3412, OnShowList)
        COMMAND_ID_HANDLER(1367, OnQuickClose)
        COMMAND_ID_HANDLER(3503, OnNegPosition)
    END_MSG_MAP()

    // The builders the stop-loss scan hands its queues to (the pane "预埋单"); none: the
    // queues are emptied without effect.
    void SetStopOrderBuilder(IStopOrderBuilder* builder) { m_pStopOrders = builder; }

    void OnRefreshPosition(const std::set<const VxDataType::CVxStructPosition*>& positions);
    void OnRefreshPositionDetail(const std::set<const VxDataType::CVxStructPositionDetail*>& details);
    void OnRefreshPositionCombine(const std::set<const VxDataType::CVxStructPositionCombine*>& combines);
    // The totals row: "合计", the long and the short volume.
    bool GetStatText(const ListCtrl::CListColumn& column, std::string& text) override;
    // Reloads the lists' columns and skin, then shows the totals row while a column for
    // it is shown.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;

    void ShowPositionList();
    void ShowDetailList();
    void ShowCombineList();
    // Closes each selected position at the bid (long) or ask (short), whole volume,
    // automatic offset, through the order service; what the split would open on the
    // other side is left out. With confirmation on, each position is confirmed on its
    // own until the trader switches the confirmation off.
    void QuickClosePosition();
    // Posts ("Position", "NegPosition") with the first selected position.
    void PostNegPosition();
    // Hands the queues to the builders.
    void ScanStopLoss();

    CVxListCtrlPosition& PositionList() { return m_PositionList; }
    CVxListCtrlPositionDetail& DetailList() { return m_DetailList; }
    CVxListCtrlPositionCombine& CombineList() { return m_CombineList; }
    const CStopLossQueue& StopLossQueue() const { return m_StopLoss; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnShowList(Platform::WORD, Platform::WORD id, Platform::HWND, BOOL&);
    Platform::LRESULT OnQuickClose(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnNegPosition(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    // Where a new position goes: before the first row of a higher exchange code, or of
    // the same exchange and a key not below its own.
    int InsertPosition(const VxDataType::CVxStructPosition& record);

    CVxListCtrlPosition m_PositionList;
    CVxListCtrlPositionDetail m_DetailList;
    CVxListCtrlPositionCombine m_CombineList;
    CStopLossQueue m_StopLoss;
    // The scan due 0.2 seconds after a change was queued (0: none is due).
    long m_StopLossScanTimer = 0;
    // Sets the scan when something is queued and none is due.
    void PlanStopLossScan();
    IStopOrderBuilder* m_pStopOrders = nullptr;
    Platform::CDialogResize m_Layout;
};
