// The rounds of Tab through the dialogs and the dialogs' figures.
#include "DialogRounds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace Journey {

using namespace Platform;

HWND ControlOf(HWND window) {
    while (window) {
        const HWND parent = GetParent(window);
        if (!parent || GetClassName(parent) == "#32770") return window;
        window = parent;
    }
    return 0;
}

int FocusedControl() { return GetDlgCtrlID(ControlOf(GetFocus())); }

std::string Ids(const std::vector<HWND>& controls) {
    std::string text;
    for (HWND control : controls) text += std::to_string(GetDlgCtrlID(control)) + (IsWindowVisible(control) ? " " : "(hidden) ");
    return text;
}

std::vector<HWND> TabRound(const TabKey& tab, bool back) {
    const HWND start = ControlOf(GetFocus());
    std::vector<HWND> visited{start};
    for (int i = 0; i < 60; ++i) {
        tab(back);
        const HWND now = ControlOf(GetFocus());
        if (now == start) return visited;
        visited.push_back(now);
    }
    return visited;
}

void ExpectTabRound(const TabKey& tab, const std::string& dialog, const std::vector<int>& lists,
                    const std::vector<int>& never) {
    const std::vector<HWND> forward = TabRound(tab, false);
    const std::vector<HWND> backward = TabRound(tab, true);
    ASSERT_LT(forward.size(), 60u) << dialog << ": Tab never came back: " << Ids(forward);
    for (HWND control : forward) {
        EXPECT_TRUE(IsWindowVisible(control) && IsWindowEnabled(control)) << dialog << ": " << Ids(forward);
        EXPECT_EQ(std::count(forward.begin(), forward.end(), control), 1) << dialog << ": " << Ids(forward);
    }
    std::vector<int> ids;
    for (HWND control : forward) ids.push_back(GetDlgCtrlID(control));
    for (int list : lists) EXPECT_EQ(std::count(ids.begin(), ids.end(), list), 1) << dialog << " list " << list << ": " << Ids(forward);
    for (int id : never) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << dialog << " reached " << id << ": " << Ids(forward);
    std::vector<HWND> reversed(forward.rbegin(), forward.rend() - 1);
    reversed.insert(reversed.begin(), forward.front());
    EXPECT_EQ(backward, reversed) << dialog << ": Tab " << Ids(forward) << "; Shift+Tab " << Ids(backward);
}

void ExpectTabRound(const TabKey& tab, const RoundFigures& round) { ExpectTabRound(tab, round.name, round.lists, round.never); }

bool TabTo(const TabKey& tab, int id) {
    for (int i = 0; i < 40 && FocusedControl() != id; ++i) tab(false);
    return FocusedControl() == id;
}

RoundFigures ServerRound() { return {"代理及服务器配置", 1225, {1343, 1335, 1336}, {1226, 1227, 1117, 1118, 1119}}; }

RoundFigures ConditionRound() { return {"设置触发条件", 0, {}, {}}; }

RoundFigures TransferRound() { return {"银期转账", 10011, {}, {7710, 7711}}; }

std::vector<OptionsPage> OptionsPagesWithLists() {
    return {
        {{"自选合约"}, {1094, 5001}},
        {{"下单", "常规", "默认手数"}, {1094}},
        {{"下单", "下单板"}, {1192}},
        {{"下单", "鼠标快速下单"}, {}},
        {{"下单", "自动止损"}, {1359}},
        {{}, {1143}},  // 表格设置, its first list
        {{"显示", "常规"}, {1160}},
    };
}

std::vector<std::string> FirstTablePage(CTreeViewCtrl tree) {
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemText(item) != "表格设置") continue;
        const HTREEITEM first = tree.GetChildItem(item);
        return {"表格设置", first ? tree.GetItemText(first) : std::string()};
    }
    return {};
}

std::vector<std::string> SelectedPath(CTreeViewCtrl tree) {
    std::vector<std::string> path;
    for (HTREEITEM item = tree.GetSelectedItem(); item; item = tree.GetParentItem(item))
        path.insert(path.begin(), tree.GetItemText(item));
    return path;
}

}  // namespace Journey
