// A table column settings page ("表格设置/<list caption>"): every column of one list,
// ticked when the list shows it, in display order; the trader ticks, unticks and moves
// columns. Saved as the list's user column layout (the ticked columns with their widths).
#pragma once

#include <string>

#include "listctrl/VxListCtrl.h"
#include "options/OptionPage.h"

namespace Option {

class COptionAdvanceListCtrl : public CVxOptionPageImpl<COptionAdvanceListCtrl> {
public:
    enum { IDD = 266 };

    // One row: a column's caption (the key), its width and whether it is shown.
    struct CColumnDisplay {
        std::string Title;
        int Width = 0;
        int Display = 0;
        std::string GetKey() const { return Title; }
    };
    using CList = CVxListCtrl<CColumnDisplay, 0, std::string, &CColumnDisplay::GetKey>;

    // listName: "ListCtrl" plus the list's caption; `live` holds the default layouts the
    // lists registered.
    COptionAdvanceListCtrl(std::string listName, const CConfig& live);

    BEGIN_MSG_MAP(COptionAdvanceListCtrl)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(1190, OnUp)
        COMMAND_ID_HANDLER(1191, OnDown)
        COMMAND_ID_HANDLER(1258, OnListSkin)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CList& GetList() { return m_List; }
    const std::string& GetListName() const { return m_ListName; }

private:
    Platform::LRESULT OnUp(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDown(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnListSkin(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    const std::string m_ListName;
    const CConfig& m_Live;
    CList m_List;
};

}  // namespace Option
