// Anchoring controls of resizable dialogs to the right and bottom edges.
#include "orderentry/DialogAnchors.h"

#include "platform/ui/Window.h"

using namespace Platform;

void CDialogAnchors::Record(HWND dialog, const std::vector<std::pair<int, int>>& controlsAndFlags) {
    RECT client{};
    GetClientRect(dialog, &client);
    m_Width = client.right - client.left;
    m_Height = client.bottom - client.top;
    m_Anchors.clear();
    for (const auto& [id, flags] : controlsAndFlags) {
        const HWND control = GetDlgItem(dialog, id);
        if (!control) continue;
        RECT rc{};
        GetWindowRect(control, &rc);
        POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
        MapWindowPoints(0, dialog, corners, 2);
        m_Anchors.push_back({id, flags, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y}});
    }
}

void CDialogAnchors::OnSize(HWND dialog) const {
    if (m_Anchors.empty()) return;
    RECT client{};
    GetClientRect(dialog, &client);
    const int dx = client.right - client.left - m_Width, dy = client.bottom - client.top - m_Height;
    for (const Anchor& anchor : m_Anchors) {
        RECT rc = anchor.rect;
        if (anchor.flags & MoveX) { rc.left += dx; rc.right += dx; }
        if (anchor.flags & MoveY) { rc.top += dy; rc.bottom += dy; }
        if (anchor.flags & GrowX) rc.right += dx;
        if (anchor.flags & GrowY) rc.bottom += dy;
        if (HWND control = GetDlgItem(dialog, anchor.id)) {
            MoveWindow(control, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        }
    }
}
