// The keyboard fast-order page ("下单/键盘快速下单"): keys that send or prepare an order
// for the instrument selected in the quote list, each with a direction, a price basis
// and adjustment, an action and a scope; the switches of the feature. The static 1204
// names the key of the quote list pane.
#pragma once

#include "listctrl/OptionLists.h"
#include "options/OptionPage.h"

namespace Option {

class COptionOrderKeyboard : public CVxOptionPageImpl<COptionOrderKeyboard> {
public:
    enum { IDD = 262 };
    COptionOrderKeyboard() : m_List("m_ListFastKey") {}

    BEGIN_MSG_MAP(COptionOrderKeyboard)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(9201, OnAdd)
        COMMAND_ID_HANDLER(9202, OnDelete)
        COMMAND_ID_HANDLER(1111, OnEnable)
        NOTIFY_HANDLER(1158, ListCtrl::LCN_MODIFIED, OnCellModified)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CVxListCtrlOrderFastKey& GetList() { return m_List; }

private:
    Platform::LRESULT OnAdd(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnEnable(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnCellModified(int, Platform::NMHDR*, BOOL&) { return 0; }
    void ApplyEnable();

    CVxListCtrlOrderFastKey m_List;
};

}  // namespace Option
