// Placing the order bars' label groups.
#include "orderentry/OrderPanelLayout.h"

#include "platform/ui/Window.h"

using namespace Platform;

void OrderPanel::MoveControlTo(HWND control, int x, int y) {
    RECT rc{};
    GetWindowRect(control, &rc);
    MoveWindow(control, x, y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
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
