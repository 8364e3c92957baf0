// The display page ("显示/常规"): per pane of the split layout its visibility, hidden
// title, fast key and title alias; a fixed layout, the fast key in pane titles, an
// always-on-top main window, minimising to the tray, the main window's transparency,
// the idle time before the lock, and a global colour scheme from config/skinfiles.xml.
#pragma once

#include <map>
#include <string>

#include "listctrl/OptionLists.h"
#include "options/OptionPage.h"

namespace Option {

class COptionDisplay : public CVxOptionPageImpl<COptionDisplay> {
public:
    enum { IDD = 5100 };
    COptionDisplay() : m_List("m_ListPane") {}

    BEGIN_MSG_MAP(COptionDisplay)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(1258, OnListSkin)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CVxListCtrlPaneConfig& GetList() { return m_List; }

private:
    Platform::LRESULT OnListSkin(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    CVxListCtrlPaneConfig m_List;
    std::map<std::string, std::string> m_Schemes;  // scheme name -> skin file under config/
};

}  // namespace Option
