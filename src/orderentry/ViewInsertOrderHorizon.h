// The horizontal order bar (template 3800): one row of label groups placed in the
// order the settings give, drop-down lists for direction and offset, the volume
// multiple edit and the 快速 button that switches the order keys, the button row moved
// left while the multiple is hidden, arrow keys that walk along the row, and a scroll bar
// while the pane is narrower than the row.
#pragma once

#include <map>
#include <string>

#include "orderentry/OrderPanelScroll.h"
#include "orderentry/ViewInsertOrderBase.h"
#include "skin/SkinDialog.h"

class CViewInsertOrderHorizon : public Skin::CSkinDialog<CViewInsertOrderHorizon>, public CViewInsertOrderBase {
public:
    enum { IDD = 3800 };

    explicit CViewInsertOrderHorizon(const std::string& paneName = "横条下单板");

    BEGIN_MSG_MAP(CViewInsertOrderHorizon)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_HSCROLL, OnHScroll)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        COMMAND_HANDLER(1252, Platform::BN_CLICKED, OnFastKeyButton)
        COMMAND_HANDLER(1312, Platform::BN_CLICKED, OnOptionsButton)
        COMMAND_HANDLER(3802, Platform::CBN_SELCHANGE, OnDirectionSelected)
        COMMAND_HANDLER(3803, Platform::CBN_SELCHANGE, OnOffsetSelected)
        {
            if (ProcessPanelMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        }
    END_MSG_MAP()

    void ShowPreview(int previewShowCommand, int offsetShowCommand) override;
    void OnPanelChanged() override;
    void UpdateCFFEXStat(VxDataType::CVxTypeVolume openVolume, int openCount, int cancelCount) override;
    void SetVolumeMultiple(const VxDataType::CVxTypeVolumeMultiple& multiple) override;
    // A control the focus moves to is scrolled into view.
    void RevealControl(Platform::HWND control) override { m_Scroll.Reveal(m_hWnd, control); }

    // Left and Right walk the row; Up and Down step the inputs or change the instrument.
    bool OnKeyDown(Platform::UINT virtualKey) override;
    // Places the label groups and the button row, then the subscriptions.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnHScroll(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnFastKeyButton(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnOptionsButton(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnDirectionSelected(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnOffsetSelected(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);

    // Template positions of the multiple edit and of the button row.
    std::map<int, Platform::POINT> m_TemplateOrigins;
    // The row scrolls sideways in a pane narrower than it.
    OrderPanel::CSidewaysScroll m_Scroll;
};
