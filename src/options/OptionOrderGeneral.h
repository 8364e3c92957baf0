// The general order page ("下单/常规"): local conditional orders, simulated market
// orders, the split volume of large orders, the mouse and soft-keyboard helpers of the
// inputs with nine common volumes, and the one-key clear key with the price of its
// close orders (the same price member as the automatic stop-loss page).
#pragma once

#include "options/DataExchange.h"
#include "options/OptionPage.h"
#include "options/ShortcutInput.h"

namespace Option {

class COptionOrderGeneral : public CVxOptionPageImpl<COptionOrderGeneral> {
public:
    enum { IDD = 257 };
    BEGIN_MSG_MAP(COptionOrderGeneral)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_HANDLER(1364, Platform::CBN_SELCHANGE, OnPriceKind)
        COMMAND_HANDLER(1901, Platform::EN_CHANGE, OnAdjustment)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

private:
    Platform::LRESULT OnPriceKind(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnAdjustment(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&) {
        m_ClosePrice.OnAdjustmentChanged(m_hWnd);
        return 0;
    }

    CControlShortcutInput m_CleanKey;
    CClosePriceControls m_ClosePrice{1364, 1901, 1323};
};

}  // namespace Option
