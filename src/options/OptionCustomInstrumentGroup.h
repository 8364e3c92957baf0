// The instrument groups page ("自选合约/合约组设置"): the custom instrument groups with
// their names and switch keys. Adding, naming, keying and deleting groups; a group's
// instruments travel with its row unchanged. At least one group is always stored.
#pragma once

#include "listctrl/OptionLists.h"
#include "options/OptionPage.h"

namespace Option {

class COptionCustomInstrumentGroup : public CVxOptionPageImpl<COptionCustomInstrumentGroup> {
public:
    enum { IDD = 282 };
    // The group stored when the trader leaves none.
    static constexpr const char* kDefaultGroup = "默认合约组";

    COptionCustomInstrumentGroup() : m_List("OptionCustomInstrumentGroupList") {}

    BEGIN_MSG_MAP(COptionCustomInstrumentGroup)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(1125, OnAdd)
        COMMAND_ID_HANDLER(1126, OnDelete)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CVxListCtrlCustomInstrument& GetList() { return m_List; }

private:
    Platform::LRESULT OnAdd(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    CVxListCtrlCustomInstrument m_List;
};

}  // namespace Option
