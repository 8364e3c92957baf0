// The vertical order bar (template 3900): label groups stacked in the order the settings
// give, the order buttons below them, the largest openable and closable volumes, the
// available funds, the volume multiple with the CFFEX counters, and colours that follow
// the direction (pink for buy, green for sell); it fits the width its pane gives it.
#pragma once

#include <set>
#include <string>

#include "datatype/VxAccount.h"
#include "orderentry/ViewInsertOrderBase.h"
#include "skin/SkinDialog.h"

class CViewInsertOrderVertical : public Skin::CSkinDialog<CViewInsertOrderVertical>, public CViewInsertOrderBase {
public:
    enum { IDD = 3900 };

    explicit CViewInsertOrderVertical(const std::string& paneName = "竖条下单板");
    ~CViewInsertOrderVertical() override;

    BEGIN_MSG_MAP(CViewInsertOrderVertical)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        COMMAND_HANDLER(3902, Platform::CBN_SELCHANGE, OnDirectionSelected)
        COMMAND_HANDLER(3903, Platform::CBN_SELCHANGE, OnOffsetSelected)
        COMMAND_HANDLER(3906, Platform::BN_CLICKED, OnHedgeClicked)
        {
            if (ProcessPanelMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        }
    END_MSG_MAP()

    void ShowPreview(int previewShowCommand, int offsetShowCommand) override;
    void SetDirection(VxDataType::CVxEnumDirection direction) override;
    void OnPanelChanged() override;
    void UpdateCFFEXStat(VxDataType::CVxTypeVolume openVolume, int openCount, int cancelCount) override;
    void SetVolumeMultiple(const VxDataType::CVxTypeVolumeMultiple& multiple) override;

    bool OnKeyDown(Platform::UINT virtualKey) override { return OnKey(static_cast<int>(virtualKey)); }
    // Stacks the label groups and moves the buttons below them, then the subscriptions.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;
    // The direction's colours on the direction list and the labels above the figures.
    Platform::HBRUSH OnCtlColor(Platform::UINT message, Platform::HDC dc, Platform::HWND control, int dialogId) override;
    bool PaintBackground(Platform::HDC dc, int dialogId, const Platform::RECT& rc) override;

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    // The fields and figures reach to the right edge of the width the pane gives, and
    // the buttons share it, each as wide as its caption at least.
    void FitToWidth();
    // The figures below the buttons, one under another, each reaching to `right` and as
    // tall as its text there; placed so when `place`. The bottom of the last.
    int StackFigures(int right, bool place);
    // A figure's new text, and the figures stacked again when it changed.
    void ShowFigure(int id, const std::string& text);
    Platform::LRESULT OnDirectionSelected(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnOffsetSelected(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnHedgeClicked(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    void OnAccountsRefreshed(const std::set<const VxDataType::CVxStructAccount*>& accounts);

    // The least width that shows the button captions.
    int m_nLeastWidth = 0;
    // From the template: the room between the buttons and the first figure, a figure's
    // least height and the room between two figures.
    int m_FigureGap = 0, m_FigureLine = 0, m_FigureSpacing = 0;
    // The direction's colour in the scheme shown, and its brush.
    Platform::HBRUSH DirectionBrush();
    Platform::HBRUSH m_hDirectionBrush = nullptr;
    Platform::COLORREF m_DirectionColour = 0;
    std::string m_OpenText;
    std::string m_CloseText;
    std::string m_CounterText;
};
