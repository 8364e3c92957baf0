// The rounds of Tab and Shift+Tab through the dialogs a trader works by keys, shared by the
// journeys that press the keys inside the program and those that press them through the X
// server: which control holds the keyboard, the round Tab makes from it, the check that the
// round passes every shown control once (the lists included, none kept the key) and never a
// hidden one, and the dialogs' own figures (their lists, their hidden parts, the options
// pages that hold lists).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

namespace Platform {
class CTreeViewCtrl;
}

namespace Journey {

using Platform::HWND;

// The control of a dialog (or of an options page) that holds the window: an input's own
// edit field counts as the input, an editor as its list.
HWND ControlOf(HWND window);
// The id of the control that holds the program's keyboard.
int FocusedControl();
// "id id(hidden) ..." of the controls.
std::string Ids(const std::vector<HWND>& controls);

// One Tab (Shift+Tab with `back`), as the journey sends it: back once the terminal has taken it.
using TabKey = std::function<void(bool back)>;
// The controls Tab (Shift+Tab with `back`) visits from the one holding the keyboard until
// it comes back to it, that one first; after 60 keys without coming back, what it visited.
std::vector<HWND> TabRound(const TabKey& tab, bool back);
// Tab goes round the dialog from the control that has the keyboard and back to it, each
// control once and only shown ones, the lists among them (so none kept the key), none of
// `never`; Shift+Tab goes round the same way backwards.
void ExpectTabRound(const TabKey& tab, const std::string& dialog, const std::vector<int>& lists,
                    const std::vector<int>& never);
// Presses Tab until the control has the keyboard; false when it never comes.
bool TabTo(const TabKey& tab, int id);

// What a round of a dialog must show: the control it opens at (0: not fixed), the lists
// Tab passes, the controls it never reaches (a part that is not shown).
struct RoundFigures {
    const char* name;
    int first;
    std::vector<int> lists;
    std::vector<int> never;
};
void ExpectTabRound(const TabKey& tab, const RoundFigures& round);
// The server dialog before the log-in: the proxy's fields are off while no proxy is used.
RoundFigures ServerRound();
// 设置触发条件 with its condition shown (chosen with two Downs from where it opens).
RoundFigures ConditionRound();
// The transfer: it shows its inputs only until a transfer list comes, and the keyboard
// never goes into the list's part.
RoundFigures TransferRound();

// The options dialog's tree of pages.
constexpr int kOptionsTree = 1152;
// An options page with lists (or all fields): its path in the tree (empty: the first
// page under 表格设置, see FirstTablePage) and its lists.
struct OptionsPage {
    std::vector<std::string> path;
    std::vector<int> lists;
};
std::vector<OptionsPage> OptionsPagesWithLists();
// The first page under 表格设置 (one per list of the program).
std::vector<std::string> FirstTablePage(Platform::CTreeViewCtrl tree);
// The path of the tree's selected item, from the top.
std::vector<std::string> SelectedPath(Platform::CTreeViewCtrl tree);

}  // namespace Journey
