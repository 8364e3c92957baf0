// The UI layer's hot paths: painting a screen of list rows into a memory context (as
// the owner-drawn lists do on every refresh) and delivering posted window messages
// through the native loop.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "TestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"

using namespace Platform;

namespace {

// 40 rows of 12 cells: background, right-aligned number, grid line; then the copy to
// the target, as one list refresh.
void BM_PaintListRows(benchmark::State& state) {
    InitUiApplication();
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CBitmap target;
    target.CreateCompatibleBitmap(screen, 1200, 800);
    HGDIOBJ old = screen.SelectBitmap(target);
    CPen grid;
    grid.CreatePen(PS_SOLID, 1, RGB(60, 60, 60));
    char text[32];
    for (auto _ : state) {
        CRect all(0, 0, 1200, 800);
        CMemoryDC dc(screen, all);
        dc.SetBkMode(TRANSPARENT);
        HGDIOBJ oldPen = dc.SelectPen(grid);
        for (int row = 0; row < 40; ++row) {
            for (int col = 0; col < 12; ++col) {
                CRect cell(col * 100, row * 20, col * 100 + 100, row * 20 + 20);
                dc.FillSolidRect(&cell, (row & 1) ? RGB(0, 0, 0) : RGB(20, 20, 30));
                dc.SetTextColor(col & 1 ? RGB(255, 60, 60) : RGB(60, 255, 60));
                std::snprintf(text, sizeof text, "%d.%02d", 3000 + row * 7 + col, (row * col) % 100);
                dc.DrawText(text, -1, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
                dc.MoveTo(cell.left, cell.bottom - 1);
                dc.LineTo(cell.right, cell.bottom - 1);
            }
        }
        dc.SelectPen(oldPen);
    }
    screen.SelectBitmap(old);
    state.SetItemsProcessed(state.iterations() * 40 * 12);
}
BENCHMARK(BM_PaintListRows)->Unit(benchmark::kMillisecond);

class CCounter : public CWindowImpl<CCounter> {
public:
    BEGIN_MSG_MAP(CCounter)
        MESSAGE_HANDLER(WM_USER + 1, OnPosted)
    END_MSG_MAP()
    LRESULT OnPosted(UINT, WPARAM, LPARAM, BOOL&) { return ++count, 0; }
    long count = 0;
};

// Posted messages (as the dispatcher's deliveries arrive) drained by the native loop.
void BM_PostedMessageDelivery(benchmark::State& state) {
    InitUiApplication();
    CCounter w;
    w.Create(0, CRect(0, 0, 10, 10), "", WS_POPUP);
    const long batch = 1000;
    for (auto _ : state) {
        long target = w.count + batch;
        for (long i = 0; i < batch; ++i) w.PostMessage(WM_USER + 1);
        Testing::PumpUntil([&] { return w.count >= target; }, 10000);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    w.DestroyWindow();
}
BENCHMARK(BM_PostedMessageDelivery)->Unit(benchmark::kMicrosecond);

}  // namespace
