// Placing the order bars' label groups.
#include "orderentry/OrderPanelLayout.h"

#include <algorithm>

#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

using namespace Platform;

void OrderPanel::MoveControlTo(HWND control, int x, int y) {
    RECT rc{};
    GetWindowRect(control, &rc);
    MoveWindow(control, x, y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

int OrderPanel::FitHeightToText(HWND label, int least) {
    const RECT rc = WindowRectIn(label, GetParent(label));
    const int height = std::max<int>(StaticTextExtent(label, rc.right - rc.left).cy, least);
    MoveWindow(label, rc.left, rc.top, rc.right - rc.left, height, TRUE);
    return rc.top + height;
}

void OrderPanel::ShowWholeContent(HWND panel) {
    const HWND holder = GetParent(panel);
    // A panel put away (hidden, given to the main window) is no popped-out one.
    if (!holder || GetAncestor(panel, GA_ROOT) != holder || !IsWindowVisible(panel)) return;
    const SIZE content = ContentExtent(panel);
    RECT client{};
    GetClientRect(panel, &client);
    const int wider = std::max<int>(content.cx - client.right, 0), taller = std::max<int>(content.cy - client.bottom, 0);
    if (!wider && !taller) return;
    RECT rc{};
    GetWindowRect(holder, &rc);
    MoveWindow(holder, rc.left, rc.top, rc.right - rc.left + wider, rc.bottom - rc.top + taller, TRUE);
    FitWindowToWorkArea(holder);
}

int OrderPanel::PlaceGroups(const std::vector<std::string>& itemNames,
                            const std::map<std::string, std::vector<HWND>>& groups, int start, int pitch,
                            const std::function<void(const std::vector<HWND>&, int)>& place) {
    int position = start;
    for (const std::string& name : itemNames) {
        auto group = groups.find(name);
        if (group == groups.end() || group->second.empty()) continue;
        place(group->second, position);
        position += pitch;
    }
    return position;
}
