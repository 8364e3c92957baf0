// The flat look of the tab control, the tab strip of every docking pane: a light
// background derived from the button-face colour, a raised selected tab, thin
// separators, a pop-out or close button and scroll buttons, with colours and fonts
// the skin's "SplitPane" section may override (one set of keys while the keyboard focus
// is in the strip's pane, another otherwise).
#pragma once

#include "app/docking/CustomTabCtrl.h"

namespace DockSplitTab {

class CDotNetTabCtrlImpl : public CCustomTabCtrl {
public:
    CDotNetTabCtrlImpl();

    // The flat background colour derived from a button-face colour, and the inactive
    // text colour derived from a grey-text colour.
    static Platform::COLORREF LightenedBackground(Platform::COLORREF btnFace);
    static Platform::COLORREF DarkenedGrayText(Platform::COLORREF grayText);

protected:
    void OnLookSettingChange() override;
    void InitializeDrawStruct(TabCustomDraw& cd) override;
    void DrawBackground(const Platform::RECT& rcClient, const Platform::RECT& rcPaint, TabCustomDraw& cd) override;
    void DrawItem(TabCustomDraw& cd) override;
    void DrawButtons(TabCustomDraw& cd) override;

    // Replaces fields of the record by the skin's values for the focus state.
    void ApplySkin(TabCustomDraw& cd) const;
    void DrawEdgeOf(Platform::HDC dc, const Platform::RECT& rc, bool pressedOver, bool hot);

    Platform::CBrush m_hbrBackground;
    Platform::COLORREF m_clrBackground = 0;
    Platform::COLORREF m_clrTextInactive = 0;
};

}  // namespace DockSplitTab
