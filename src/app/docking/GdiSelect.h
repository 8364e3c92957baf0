// Selects a pen, brush or font into a device context for a scope and puts back the one
// that was there before (the context's default when none was selected), so that an
// object freed after the scope is never left selected.
#pragma once

#include "platform/ui/Gdi.h"

namespace DockSplitTab {

class CSelectScope {
public:
    CSelectScope(Platform::HDC dc, Platform::HGDIOBJ object, Platform::UINT kind)
        : m_dc(dc), m_old(Platform::GetCurrentObject(dc, kind)) {
        Platform::SelectObject(dc, object);
    }
    ~CSelectScope() {
        if (m_old) Platform::SelectObject(m_dc, m_old);
    }
    CSelectScope(const CSelectScope&) = delete;
    CSelectScope& operator=(const CSelectScope&) = delete;

private:
    Platform::HDC m_dc;
    Platform::HGDIOBJ m_old;
};

// A one-pixel solid pen of a colour, selected for the scope.
class CPenScope {
public:
    CPenScope(Platform::HDC dc, Platform::COLORREF color)
        : m_pen(Platform::CreatePen(Platform::PS_SOLID, 1, color)), m_select(dc, m_pen, Platform::OBJ_PEN) {}

private:
    Platform::CPen m_pen;
    CSelectScope m_select;
};

// A solid brush of a colour, selected for the scope.
class CBrushScope {
public:
    CBrushScope(Platform::HDC dc, Platform::COLORREF color)
        : m_brush(Platform::CreateSolidBrush(color)), m_select(dc, m_brush, Platform::OBJ_BRUSH) {}

private:
    Platform::CBrush m_brush;
    CSelectScope m_select;
};

}  // namespace DockSplitTab
