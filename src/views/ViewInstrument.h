// The pane "合约列表": every instrument the trading core knows, with its contract data and
// margin and commission rates. Rates the core lacks are fetched lazily: drawing a rate
// cell of a futures row whose rate is missing marks the row, and a paced loop asks the
// gateway for one rate of the first marked row at a time (4 s poll, 0.21 s after an
// answer, never two runs within 200 ms). Choosing a row makes its instrument current.
#pragma once

#include <chrono>
#include <string>

#include "listctrl/TradingLists.h"
#include "skin/SkinDialog.h"
#include "views/PaneLayout.h"

class CViewInstrument : public Skin::CSkinDialog<CViewInstrument> {
public:
    enum { IDD = 3601 };

    // The instrument list: getting the focus does not select the first row (that would
    // change the current instrument).
    class CVxListCtrlInstrumentView : public CVxListCtrlInstrument {
    public:
        using CVxListCtrlInstrument::CVxListCtrlInstrument;
        void OnFocus(Platform::HWND previous) override;
    };

    explicit CViewInstrument(const std::string& paneName = "合约列表");

    BEGIN_MSG_MAP(CViewInstrument)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        NOTIFY_HANDLER(3700, ListCtrl::LCN_SELECTED, OnRowChanged)
    END_MSG_MAP()

    void OnRefreshInstruments(const VxDataType::CVxList<VxDataType::CVxStructInstrument, VxDataType::CVxTypeInstrumentID,
                                                        &VxDataType::CVxStructInstrument::GetKey>& instruments);
    // One step of the rate loop: after an answer, a repaint and the next step in 0.21 s;
    // otherwise (at most once per 200 ms) one query for the first row with a missing rate.
    void QueryNextRates(bool answered);
    // The query step, then again in 4 seconds, for the pane's life.
    void PollRates();

    CVxListCtrlInstrumentView& List() { return m_List; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnRowChanged(int, Platform::NMHDR* header, BOOL&);
    // Stable sorts of the rows by product class, then exchange, then instrument id.
    void SortOnce();

    CVxListCtrlInstrumentView m_List;
    CPaneLayout m_Layout;
    bool m_bSortedOnce = false;
    std::chrono::steady_clock::time_point m_LastRun;
    bool m_bRan = false;
};
