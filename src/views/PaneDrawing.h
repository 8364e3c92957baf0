// Drawing helpers of the owner-drawn panes: painting through an off-screen bitmap (for
// WM_PAINT and WM_PRINTCLIENT alike) and selecting a graphics object for a scope.
#pragma once

#include <functional>

#include "platform/ui/Gdi.h"

namespace PaneDrawing {

// Paints the window's client area with `draw` into an off-screen bitmap copied once to
// the screen (WM_PAINT, wParam 0) or to the context of WM_PRINTCLIENT (wParam).
void PaintBuffered(Platform::HWND hwnd, Platform::WPARAM wParam,
                   const std::function<void(Platform::HDC dc, const Platform::RECT& client)>& draw);

// Selects an object for the lifetime of the guard (nothing for a null object).
class CSelect {
public:
    CSelect(Platform::HDC dc, Platform::HGDIOBJ object)
        : m_dc(dc), m_old(object ? Platform::SelectObject(dc, object) : nullptr) {}
    ~CSelect() {
        if (m_old) Platform::SelectObject(m_dc, m_old);
    }
    CSelect(const CSelect&) = delete;
    CSelect& operator=(const CSelect&) = delete;

private:
    Platform::HDC m_dc;
    Platform::HGDIOBJ m_old;
};

}  // namespace PaneDrawing
