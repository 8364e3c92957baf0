// Drawing helpers of the owner-drawn panes: painting through an off-screen bitmap (for
// WM_PAINT and WM_PRINTCLIENT alike) and selecting a graphics object for a scope.
#pragma once

#include <functional>

#include "platform/ui/Gdi.h"

namespace PaneDrawing {

// Paints the window's client area with `draw` through an off-screen bitmap: for WM_PAINT
// (wParam 0) only the parts waiting to be painted, each with a bitmap of its own copied
// once to the screen (`draw` may leave out what lies outside the context's clip box);
// for WM_PRINTCLIENT the whole client area into the context given (wParam).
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
