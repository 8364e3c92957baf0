// Moving and growing a dialog's controls with its client area.
#include "platform/ui/DialogResize.h"

#include "platform/ui/Window.h"

namespace Platform {

void CDialogResize::Init(HWND window, const std::vector<std::pair<int, unsigned>>& controls) {
    RECT client{};
    GetClientRect(window, &client);
    m_Client = SIZE{client.right - client.left, client.bottom - client.top};
    m_Entries.clear();
    for (const auto& [id, flags] : controls) {
        HWND control = GetDlgItem(window, id);
        if (!control) continue;
        m_Entries.push_back({id, flags, WindowRectIn(control, window)});
    }
}

void CDialogResize::Apply(HWND window) const {
    if (m_Entries.empty()) return;
    RECT client{};
    GetClientRect(window, &client);
    const int dx = (client.right - client.left) - m_Client.cx;
    const int dy = (client.bottom - client.top) - m_Client.cy;
    for (const Entry& e : m_Entries) {
        HWND control = GetDlgItem(window, e.id);
        if (!control) continue;
        RECT rc = e.rect;
        if (e.flags & MoveX) rc.left += dx;
        if (e.flags & (MoveX | GrowX)) rc.right += dx;
        if (e.flags & MoveY) rc.top += dy;
        if (e.flags & (MoveY | GrowY)) rc.bottom += dy;
        if (rc.right < rc.left) rc.right = rc.left;
        if (rc.bottom < rc.top) rc.bottom = rc.top;
        MoveWindow(control, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
}

}  // namespace Platform
