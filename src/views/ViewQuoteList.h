// The pane "报价表": live quotes of the current custom instrument group, one row per
// instrument in the group's order, and the terminal's current instrument. It subscribes
// the group at the core ("CurrentVectorInstrumet") and a current instrument outside the
// group as a temporary last row ("QuoteTempInst"); it keeps the current instrument
// selected, moves it to the previous or next instrument on request, announces a row the
// user chose ("ChangeTo") and is the only writer of the settings' current instrument.
// While the table is not on the screen (its tab or pop-out hidden) it leaves the rows as
// they are and takes the core's quotes when shown again.
#pragma once

#include <vector>
#include <string>

#include "listctrl/TradingLists.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CViewQuoteList : public Skin::CSkinDialog<CViewQuoteList> {
public:
    enum { IDD = 3100 };

    explicit CViewQuoteList(const std::string& paneName = "报价表");

    BEGIN_MSG_MAP(CViewQuoteList)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        NOTIFY_HANDLER(3101, ListCtrl::LCN_SELECTED, OnRowChanged)
        MESSAGE_HANDLER(Platform::WM_VISIBILITYCHANGED, OnVisibilityChanged)
    END_MSG_MAP()

    // Reloads the group (everything, or the custom-instruments flag), then passes given
    // flags on to the list.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;
    void OnRefreshQuote(const std::vector<const VxDataType::CVxStructQuote*>& quotes);
    // Makes a known instrument current: selects its row, or shows it as the temporary row.
    void OnSetCurInst(const VxDataType::CVxTypeInstrumentID& id);
    // Moves the current instrument by one row (-1 up, +1 down), skipping rows of the
    // group's exceptions and of instruments the core does not know; no wrap-around.
    void MoveCurInst(int step);

    CVxListCtrlQuote& List() { return m_List; }
    const VxDataType::CVxTypeInstrumentID& GetTempInstrument() const { return m_TempInstrument; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnRowChanged(int, Platform::NMHDR* header, BOOL&);
    Platform::LRESULT OnVisibilityChanged(Platform::UINT, Platform::WPARAM shown, Platform::LPARAM, BOOL&);
    // Gives every row the core's quote of its instrument (after refreshes it missed).
    void CatchUp();
    // A row of the instrument from the core's quote, or with no numbers yet.
    void AddQuoteRow(const VxDataType::CVxTypeInstrumentID& id);
    // The current group; null when the settings have none of that name.
    const VxDataType::CVxStructCustomInstrument* CurrentGroup() const;

    CVxListCtrlQuote m_List;
    VxDataType::CVxTypeInstrumentID m_TempInstrument;
    int m_nChangingRow = -1;
    Platform::CDialogResize m_Layout;
    // Refreshes came while the table was not on the screen.
    bool m_bBehind = false;
};
