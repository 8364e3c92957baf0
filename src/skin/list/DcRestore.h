// Putting back the object a device context had before: a fresh context of the UI layer
// reports no previous pen or brush, and selecting "none" changes nothing, so the usual
// restore would leave a deleted object selected. The layer's defaults go back instead.
#pragma once

#include "platform/ui/Gdi.h"

namespace ListCtrl {

inline void RestorePen(Platform::HDC dc, Platform::HGDIOBJ old) {
    Platform::SelectObject(dc, old ? old : Platform::GetStockObject(Platform::BLACK_PEN));
}

inline void RestoreBrush(Platform::HDC dc, Platform::HGDIOBJ old) {
    Platform::SelectObject(dc, old ? old : Platform::GetStockObject(Platform::WHITE_BRUSH));
}

}  // namespace ListCtrl
