// The pane "所有委托单": every ordinary order of the day, newest on top, filtered by the
// radio buttons 全部单, 挂单 (working or waiting for a condition), 已成交 (all traded) and
// 已撤单/错单 (the rest), with the same 撤单 and 全撤 as the working-orders pane. Only
// working orders (部分成交, 未成交) can be edited in place.
#pragma once

#include <string>
#include <vector>

#include "listctrl/TradingLists.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CViewOrderAll : public Skin::CSkinDialog<CViewOrderAll>, public CVxListCtrlFilterHandler<VxDataType::CVxStructOrder> {
public:
    enum { IDD = 9202 };
    enum : int { kAll = 0, kWorking = 1, kTraded = 2, kCancelledOrFailed = 3 };

    // The order list: finished, cancelled and failed orders have no in-place editor.
    class CVxListCtrlOrderAll : public CVxListCtrlOrder {
    public:
        using CVxListCtrlOrder::CVxListCtrlOrder;
        int GetColumnFormat(int row, int columnPosition) override;
    };

    explicit CViewOrderAll(const std::string& paneName = "所有委托单");

    BEGIN_MSG_MAP(CViewOrderAll)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_ID_HANDLER(3502, OnCancelSelected)
        COMMAND_ID_HANDLER(3503, OnCancelAll)
        COMMAND_RANGE_HANDLER(3510, 3513, OnFilter)
    END_MSG_MAP()

    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;
    void OnRefreshOrder(const std::vector<const VxDataType::CVxStructOrder*>& orders);
    // The row predicate of the filter modes 1 to 3.
    bool Accept(const VxDataType::CVxStructOrder& row) override { return FilterOrder(m_nFilterMode, row); }
    static bool FilterOrder(int mode, const VxDataType::CVxStructOrder& row);
    // Shows the rows of a filter mode (0 all).
    void SetFilterMode(int mode);
    int GetFilterMode() const { return m_nFilterMode; }

    CVxListCtrlOrderAll& List() { return m_List; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnCancelSelected(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnCancelAll(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnFilter(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    CVxListCtrlOrderAll m_List;
    Platform::CDialogResize m_Layout;
    int m_nFilterMode = kAll;
};
