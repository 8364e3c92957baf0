// The keyboard cancel and modify page ("撤单及改单/键盘快速撤改单"): keys that cancel or
// modify working orders, and the switches of the feature. The static 1204 names the key
// of the working-orders pane.
#pragma once

#include "listctrl/OptionLists.h"
#include "options/OptionPage.h"

namespace Option {

class COptionOrderActionKeyboard : public CVxOptionPageImpl<COptionOrderActionKeyboard> {
public:
    enum { IDD = 264 };
    COptionOrderActionKeyboard() : m_List("m_ListFastKey") {}

    BEGIN_MSG_MAP(COptionOrderActionKeyboard)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(9201, OnAdd)
        COMMAND_ID_HANDLER(9202, OnDelete)
        COMMAND_ID_HANDLER(1166, OnEnable)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CVxListCtrlOrderActionFastKey& GetList() { return m_List; }

private:
    Platform::LRESULT OnAdd(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnEnable(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    void ApplyEnable();

    CVxListCtrlOrderActionFastKey m_List;
};

}  // namespace Option
