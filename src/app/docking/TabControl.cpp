// The pane's tab strip: context menus of tabs, the press that starts a tab drag, and
// the drag's mouse loop.
#include "app/docking/TabControl.h"

#include "platform/ui/Application.h"

namespace DockSplitTab {

using namespace Platform;

// Finds a view's tab and turns mouse input on the strip into calls to others. A context menu
// request selects the tab under the pointer and goes on to that tab's view. A press on a tab runs
// the base handling first and then RunTabDrag, which stays in its own message loop until the strip
// loses the mouse capture. The loop reports a drag as begun, moved, then either dropped or
// aborted; a press that ends without a move reports nothing.
int TabControl::FindView(HWND view) const {
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItem(i)->GetClientView() == view) return i;
    }
    return -1;
}

LRESULT TabControl::OnContextMenu(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    CPoint pt(lParam);
    ScreenToClient(&pt);
    const int item = HitTest(pt);
    if (item >= 0) {
        SetCurSel(item);
        if (const TabControlItem* tab = GetItem(item)) Platform::SendMessage(tab->GetClientView(), msg, wParam, lParam);
    }
    return 0;
}

LRESULT TabControl::OnTabLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    OnLButtonDown(msg, wParam, lParam, bHandled);
    const CPoint pt(lParam);
    const int item = HitTest(pt);
    const TabControlItem* tab = GetItem(item);
    if (!tab) return 0;
    CPoint screen = pt;
    ClientToScreen(&screen);
    // The drag may end in a rebuild of the docking windows: nothing of this object is
    // used after it.
    RunTabDrag(m_pListener, m_hWnd, tab->GetClientView(), screen);
    return 0;
}

void RunTabDrag(CallBackListener* listener, HWND strip, HWND view, POINT screenPt) {
    if (!listener || listener->IsDockingLocked()) return;
    static const HCURSOR sizeAll = LoadCursor(IDC_SIZEALL);
    SetCursor(sizeAll);
    // A press released within the drag distance ends here, before the capture is taken.
    if (!DragDetect(strip, screenPt)) return;
    SetCapture(strip);
    bool started = false;
    RunFilteredLoop(
        [&](MSG& m) {
            switch (m.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Shift and Ctrl may be held during a drag. Another key aborts it, and started is
                // cleared so that the check after the loop does not report a second abort.
                if (m.wParam != VK_SHIFT && m.wParam != VK_CONTROL) {
                    if (started) listener->OnDragAborted(strip, view);
                    started = false;
                    ReleaseCapture();
                }
                return false;  // the key still reaches its window
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP: {
                POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
                // Positions arrive relative to the strip, negative when left of or above it; the
                // listener gets screen coordinates.
                ClientToScreen(strip, &p);
                const auto keys = static_cast<UINT>(m.wParam);
                if (m.message == WM_MOUSEMOVE) {
                    if (!started) {
                        listener->OnDragBegun(strip, view, p.x, p.y, keys);
                        started = true;
                    }
                    listener->OnDragMoved(strip, view, p.x, p.y, keys);
                } else {
                    if (started) listener->OnDropped(strip, view, p.x, p.y, keys);
                    started = false;
                    ReleaseCapture();
                }
                return true;
            }
            default:
                return false;
            }
        },
        [&] { return GetCapture() != strip; });
    SetCursor(nullptr);
    // Still started here means the loop ended without a release or a key, for instance because
    // another window took the capture.
    if (started) listener->OnDragAborted(strip, view);
}

}  // namespace DockSplitTab
