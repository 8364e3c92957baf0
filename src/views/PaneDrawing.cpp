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
    // Only the invalidated parts, each through a bitmap of its own; `draw` may leave out
    // what lies outside the context's clip box.
    const std::vector<RECT> parts = GetUpdateParts(hwnd);
    CPaintDC dc(hwnd);
    for (const RECT& part : parts) {
        CMemoryDC buffer(dc, part);
        draw(buffer, client);
    }
}

}  // namespace PaneDrawing
