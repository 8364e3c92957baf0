// The skinned list on its hot paths, as a quote or order pane drives it: a visible page
// of 40 rows x 15 columns repainted after 500 row updates, a full repaint of that page,
// and a header click that sorts 10,000 rows and repaints. Off-screen
// (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ui/Application.h"
#include "skin/list/SkinListCtrl.h"

using namespace Platform;

namespace {

// Off-screen unless told otherwise, before any window (the list's members make the
// application) exists.
const int kOffScreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

constexpr int kColumns = 15;
constexpr int kPageRows = 40;

struct Row {
    std::array<double, kColumns> values;
};

// A list over rows of numbers, sorted the way the list templates sort (a stable sort
// by one column's value), with alternating row colours.
class CBenchList : public Skin::CSkinListCtrl {
public:
    CBenchList() : CSkinListCtrl("ListCtrlBench") {}

    std::vector<Row> rows;
    std::vector<int> order;  // display row -> row
    long paints = 0;

    void Fill(int count) {
        rows.resize(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < kColumns; ++c) rows[static_cast<std::size_t>(r)].values[static_cast<std::size_t>(c)] = 3000 + ((r * 7919 + c * 104729) % 100000) / 100.0;
        }
        order.resize(rows.size());
        std::iota(order.begin(), order.end(), 0);
    }
    int GetItemCount() override { return static_cast<int>(order.size()); }
    std::string GetItemText(int row, int index) override {
        if (row < 0 || row >= GetItemCount() || index < 0 || index >= kColumns) return std::string();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", rows[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])].values[static_cast<std::size_t>(index)]);
        return buf;
    }
    bool GetItemColors(int row, int, COLORREF& background, COLORREF& text) override {
        if (row & 1) background = RGB(244, 247, 251);
        text = RGB(20, 20, 20);
        return true;
    }
    void OnListNotify(int, int, int, const ListCtrl::CListColumn&) override {}
    void SortItems(int index, bool reverse) override {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return rows[static_cast<std::size_t>(a)].values[static_cast<std::size_t>(index)] <
                   rows[static_cast<std::size_t>(b)].values[static_cast<std::size_t>(index)];
        });
        if (reverse) std::reverse(order.begin(), order.end());
    }
    void ReverseItems() override { std::reverse(order.begin(), order.end()); }
};

struct Pane {
    CWindow parent;
    CBenchList list;

    explicit Pane(int rows) {
        InitUiApplication();
        parent.Create("VxCustomCtrl", 0, CRect(0, 0, 1300, 1000), "", WS_POPUP | WS_VISIBLE);
        list.Fill(rows);
        list.Create(parent, CRect(0, 0, 10, 10), "", WS_CHILD | WS_VISIBLE, 0, 1);
        for (int c = 0; c < kColumns; ++c) list.AddColumn("列" + std::to_string(c), 80, 0, ListCtrl::ITEM_FLAGS_RIGHT);
        // Exactly one page of 40 rows below the header, and room for all columns.
        list.MoveWindow(0, 0, kColumns * 80 + 20, list.GetHeaderHeight() + kPageRows * list.GetRowHeight());
        list.SetFocus();
        list.SelectItem(3, -1, 0);
        Testing::Pump();
    }
    ~Pane() {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
};

// 500 updates of rows in view (each repaints its row), then the paint that follows.
void BM_RefreshPageAfter500Updates(benchmark::State& state) {
    Pane pane(1000);
    double tick = 0;
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            const int row = i % kPageRows;
            Row& r = pane.list.rows[static_cast<std::size_t>(pane.list.order[static_cast<std::size_t>(row)])];
            r.values[static_cast<std::size_t>(i % kColumns)] += (tick += 0.01);
            pane.list.InvalidateItem(row, -1);
        }
        Testing::Pump();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_RefreshPageAfter500Updates)->Unit(benchmark::kMillisecond);

// One full repaint of the page (40 rows x 15 columns, header and selection).
void BM_RepaintPage(benchmark::State& state) {
    Pane pane(1000);
    for (auto _ : state) {
        pane.list.Invalidate(FALSE);
        pane.list.UpdateWindow();
    }
    state.SetItemsProcessed(state.iterations() * kPageRows * kColumns);
}
BENCHMARK(BM_RepaintPage)->Unit(benchmark::kMillisecond);

// A header click on another column: a stable sort of 10,000 rows, the selection reset
// and the repaint.
void BM_SortTenThousandRows(benchmark::State& state) {
    Pane pane(10000);
    int column = 0;
    for (auto _ : state) {
        RECT rc;
        pane.list.GetColumnRect(column, rc);
        const int x = (rc.left + rc.right) / 2, y = pane.list.GetHeaderHeight() / 2;
        Testing::SendMouse(pane.list, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Testing::SendMouse(pane.list, WM_LBUTTONUP, x, y, 0);
        Testing::Pump();
        column = (column + 1) % kColumns;
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SortTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
