// The default volumes page ("下单/常规/默认手数"): products and instruments, each with a
// default order volume and a short code, in the order the trader keeps them. A typed
// code becomes the form the trading core holds it in.
#pragma once

#include "listctrl/OptionLists.h"
#include "options/OptionPage.h"

namespace Option {

class COptionInstrument : public CVxOptionPageImpl<COptionInstrument> {
public:
    enum { IDD = 254 };
    COptionInstrument() : m_List("InstrumentListCtrl") {}

    BEGIN_MSG_MAP(COptionInstrument)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(1125, OnAdd)
        COMMAND_ID_HANDLER(1126, OnDelete)
        COMMAND_ID_HANDLER(1190, OnUp)
        COMMAND_ID_HANDLER(1191, OnDown)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    CVxListCtrlInstrumentConfig& GetList() { return m_List; }

private:
    Platform::LRESULT OnAdd(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnUp(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDown(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);

    CVxListCtrlInstrumentConfig m_List;
};

}  // namespace Option
