// The volume multiple keys page ("下单/常规/数量倍率"): key combinations that switch the
// multiple of the default volume. A multiple of 0 or less is refused with a message,
// since it would give preset orders no volume or a negative one.
#pragma once

#include "listctrl/OptionLists.h"
#include "options/OptionPage.h"

namespace Option {

class COptionOrderAdvance : public CVxOptionPageImpl<COptionOrderAdvance> {
public:
    enum { IDD = 9206 };
    COptionOrderAdvance() : m_List("m_ListFastKey") {}

    BEGIN_MSG_MAP(COptionOrderAdvance)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(9201, OnAdd)
        COMMAND_ID_HANDLER(9202, OnDelete)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CVxListCtrlKeyVolumeMultiple& GetList() { return m_List; }

private:
    Platform::LRESULT OnAdd(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    CVxListCtrlKeyVolumeMultiple m_List;
};

}  // namespace Option
