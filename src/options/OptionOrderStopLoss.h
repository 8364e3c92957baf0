// The automatic stop-loss page ("下单/自动止损"): stop-loss, take-profit and trailing-stop
// distances per product or instrument, the open price they are measured from, the
// close-order price (shared with the one-key clear of the general order page), server
// stops and cancelling close orders first. In server mode the trailing column and the
// cancel check box go and the tick adjustment steps within 0..3 (else 0..20).
#pragma once

#include "listctrl/OptionLists.h"
#include "options/DataExchange.h"
#include "options/OptionPage.h"

namespace Option {

class COptionOrderStopLoss : public CVxOptionPageImpl<COptionOrderStopLoss> {
public:
    enum { IDD = 9209 };
    COptionOrderStopLoss() : m_List("StopLossListCtrl") {}

    BEGIN_MSG_MAP(COptionOrderStopLoss)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_ID_HANDLER(1125, OnAdd)
        COMMAND_ID_HANDLER(1126, OnDelete)
        COMMAND_ID_HANDLER(1107, OnServerMode)
        COMMAND_HANDLER(1364, Platform::CBN_SELCHANGE, OnPriceKind)
        COMMAND_HANDLER(1901, Platform::EN_CHANGE, OnAdjustment)
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);
    // The static 1370 in red, over the skin's colours.
    Platform::HBRUSH OnCtlColor(Platform::UINT message, Platform::HDC dc, Platform::HWND control, int dialogId) override;

    CVxListCtrlAutoStopLoss& GetList() { return m_List; }

private:
    Platform::LRESULT OnAdd(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnServerMode(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnPriceKind(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnAdjustment(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&) {
        m_ClosePrice.OnAdjustmentChanged(m_hWnd);
        return 0;
    }
    void ApplyServerMode();
    void AddColumns(bool server, int tickFlags);

    CVxListCtrlAutoStopLoss m_List;
    CClosePriceControls m_ClosePrice{1364, 1901, 1323};
};

}  // namespace Option
