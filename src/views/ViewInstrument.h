// The pane "合约列表": every instrument the trading core knows, with its contract data and
// margin and commission rates. Rates the core lacks are fetched lazily: drawing a rate
// cell of a futures row whose rate is missing marks the row, and a paced loop asks the
// gateway for one rate of the first marked row at a time (4 s poll, 0.21 s after an
// answer, never two runs within 200 ms). One rate of an instrument is asked at most once
// a second and at most kMaxRateTries times per instrument list; then the pane gives up
// on it and logs so. Choosing a row makes its instrument current. A list the trading core
// publishes while the pane is out of sight (behind another tab, or before the trading
// screen opens) is taken into the rows when the pane comes on the screen: a market of
// instruments is not copied into a list nobody looks at.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "listctrl/TradingLists.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CViewInstrument : public Skin::CSkinDialog<CViewInstrument> {
public:
    enum { IDD = 3601 };
    static constexpr int kMaxRateTries = 3;
    using Clock = std::chrono::steady_clock;

    // The instrument list; getting the focus selects no row (that would change the current
    // instrument).
    using CVxListCtrlInstrumentView = CVxListCtrlInstrument;

    explicit CViewInstrument(const std::string& paneName = "合约列表");

    BEGIN_MSG_MAP(CViewInstrument)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_VISIBILITYCHANGED, OnVisibilityChanged)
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
    // The pane's clock; tests set their own.
    std::function<Clock::time_point()> m_fnNow = [] { return Clock::now(); };

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnVisibilityChanged(Platform::UINT, Platform::WPARAM shown, Platform::LPARAM, BOOL&);
    // Takes the instruments into the rows: a known one's row is replaced in place, a new
    // one added at the end; the first list is sorted once.
    void AddRows(const std::vector<const VxDataType::CVxStructInstrument*>& records);
    // The lists published while out of sight, in order.
    void CatchUp();
    Platform::LRESULT OnRowChanged(int, Platform::NMHDR* header, BOOL&);
    // Stable sorts of the rows by product class, then exchange, then instrument id.
    void SortOnce();
    enum RateKind { kMarginRate, kCommissionRate };
    // Whether a missing rate may be asked now; counts the query when it may. Once its
    // tries are spent the pane gives up on it (logged once) and clears its flag.
    bool MayAskRate(const VxDataType::CVxTypeInstrumentID& id, RateKind kind, bool& missing, Clock::time_point now);

    CVxListCtrlInstrumentView m_List;
    // Lists the core published while the pane was out of sight, in order: its own records,
    // which it keeps at their addresses while it lives (longer than the pane).
    std::vector<std::vector<const VxDataType::CVxStructInstrument*>> m_Unseen;
    Platform::CDialogResize m_Layout;
    bool m_bSortedOnce = false;
    Clock::time_point m_LastRun;
    bool m_bRan = false;
    // This pane's own rate queries since the instrument list came: tries and the last one.
    struct RateTries {
        int count = 0;
        Clock::time_point last;
        bool gaveUp = false;
    };
    std::map<std::pair<std::string, RateKind>, RateTries> m_RateTries;
};
