// Resizing of the panes' controls.
#include "views/PaneLayout.h"

#include "platform/ui/Window.h"

using namespace Platform;

// Keeps a pane's controls in step with its size by adding the growth since Init to each recorded
// rectangle. Apply starts from the recorded places, not the current ones, so repeated resizes do
// not add up errors and a squeezed control gets its size back. Init must therefore run while the
// pane has its reference layout.
void CPaneLayout::Init(HWND pane, const std::vector<std::pair<int, unsigned>>& controls) {
    RECT client{};
    GetClientRect(pane, &client);
    m_Client = SIZE{client.right - client.left, client.bottom - client.top};
    m_Entries.clear();
    for (const auto& [id, flags] : controls) {
        HWND control = GetDlgItem(pane, id);
        if (!control) continue;
        RECT rc{};
        GetWindowRect(control, &rc);
        // GetWindowRect gives screen coordinates, while MoveWindow takes a child's place in the
        // pane's client coordinates.
        MapWindowPoints(0, pane, reinterpret_cast<POINT*>(&rc), 2);
        m_Entries.push_back({id, flags, rc});
    }
}

void CPaneLayout::Apply(HWND pane) const {
    if (m_Entries.empty()) return;
    RECT client{};
    GetClientRect(pane, &client);
    const int dx = (client.right - client.left) - m_Client.cx;
    const int dy = (client.bottom - client.top) - m_Client.cy;
    for (const Entry& e : m_Entries) {
        HWND control = GetDlgItem(pane, e.id);
        if (!control) continue;
        RECT rc = e.rect;
        if (e.flags & MoveX) rc.left += dx;
        // With dx 50, a control at 10..110 goes to 60..160 under MoveX and to 10..160 under GrowX.
        if (e.flags & (MoveX | GrowX)) rc.right += dx;
        if (e.flags & MoveY) rc.top += dy;
        if (e.flags & (MoveY | GrowY)) rc.bottom += dy;
        if (rc.right < rc.left) rc.right = rc.left;
        if (rc.bottom < rc.top) rc.bottom = rc.top;
        MoveWindow(control, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
}
