// The pane "未成交单": the orders resting at the exchange (部分成交 or 未成交), newest on
// top, with 撤单 (the selected ones) and 全撤 (every working order not locked against it).
// The cancel lock is a check box of the column "撤单锁定"; with the modify setting on,
// "报单价格" and "未成交手数" are edited in place and the order service modifies the order.
#pragma once

#include <string>
#include <vector>

#include "listctrl/TradingLists.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CViewOrderAlive : public Skin::CSkinDialog<CViewOrderAlive> {
public:
    enum { IDD = 3500 };

    explicit CViewOrderAlive(const std::string& paneName = "未成交单");

    BEGIN_MSG_MAP(CViewOrderAlive)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_ID_HANDLER(3502, OnCancelSelected)
        COMMAND_ID_HANDLER(3503, OnCancelAll)
    END_MSG_MAP()

    // Applies the cancel-button and modify settings, then passes the flags to the list.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;
    void OnRefreshOrder(const std::vector<const VxDataType::CVxStructOrder*>& orders);

    CVxListCtrlOrder& List() { return m_List; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnCancelSelected(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnCancelAll(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    // The list beside the buttons, or over the whole pane while they are hidden.
    void PlaceControls();

    CVxListCtrlOrder m_List;
    Platform::CDialogResize m_Layout;
    bool m_bButtonsHidden = false;
};
