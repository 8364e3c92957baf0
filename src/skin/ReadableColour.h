// Signal colours kept readable in every scheme: the colour of a state (a connection's green,
// a warning's red) drawn on the background the scheme gives the control, made just dark
// enough on a light background, or light enough on a dark one, that it stands out from it
// at 4.5:1 (the accessibility guidelines' level for text), keeping its hue.
#pragma once

#include "platform/ui/Gdi.h"

namespace Skin {

// The contrast ratio of two colours as the accessibility guidelines (WCAG 2) define it:
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances, from 1 to 21.
double ContrastRatio(Platform::COLORREF a, Platform::COLORREF b);

// The text colour to draw `colour` with on `background`: the colour itself when it stands
// out enough already.
Platform::COLORREF ReadableOn(Platform::COLORREF colour, Platform::COLORREF background);
// The background a control is drawn on once its skinned dialog (of template dialogId)
// coloured it: the returned brush's colour, else the dialog's own background (the skin's
// "bgbrush" of the dialog or its "dialog" section, else the system's button face).
Platform::COLORREF ControlBackground(Platform::HBRUSH brush, int dialogId);

}  // namespace Skin
