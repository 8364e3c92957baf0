// Off-screen painting of the owner-drawn panes.
#include "views/PaneDrawing.h"

#include "platform/ui/Window.h"

using namespace Platform;

namespace PaneDrawing {

void PaintBuffered(HWND hwnd, WPARAM wParam, const std::function<void(HDC, const RECT&)>& draw) {
    RECT client{};
    GetClientRect(hwnd, &client);
    auto paint = [&](HDC target) {
        CMemoryDC dc(target, client);
        draw(dc, client);
    };
    if (wParam) {
        paint(reinterpret_cast<HDC>(wParam));
        return;
    }
    CPaintDC dc(hwnd);
    paint(dc);
}

}  // namespace PaneDrawing
