// The order panel page ("下单/下单板"): confirmation and input behaviour of the order
// panels, the item order of the vertical and horizontal panels, and the six digit keys
// that switch the panel (digits only, no modifiers).
#pragma once

#include "listctrl/OptionLists.h"
#include "options/OptionPage.h"
#include "options/ShortcutInput.h"

namespace Option {

class COptionOrderPanel : public CVxOptionPageImpl<COptionOrderPanel> {
public:
    enum { IDD = 9208 };
    COptionOrderPanel() : m_List("m_List") {}

    BEGIN_MSG_MAP(COptionOrderPanel)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(1190, OnUp)
        COMMAND_ID_HANDLER(1191, OnDown)
        COMMAND_ID_HANDLER(1260, OnClearSettings)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CVxListCtrlOptionNameItem& GetList() { return m_List; }

private:
    Platform::LRESULT OnUp(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDown(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnClearSettings(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    CVxListCtrlOptionNameItem m_List;
    CControlShortcutInput m_Keys[6];
};

}  // namespace Option
