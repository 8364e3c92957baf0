// The trader's gestures on the real windows, and what the trader reads off them.
#include "Trader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>

#include <boost/function.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <sstream>

#include "Desk.h"
#include "DeskChannel.h"
#include "TestSupport.h"
#include "app/docking/Pane.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/shell/CommandBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogSettlementInfo.h"
#include "login/DialogLogin.h"
#include "options/DialogOption.h"
#include "orderentry/DialogConfirm.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "views/ViewBanner.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "settings/ProductName.h"
#include "skin/list/ListImpl.h"

namespace Journey {

using namespace Platform;

namespace {

// Gestures are written to the test's output as they happen, so a failed journey shows
// how far the trader got.
void Note(const std::string& what) {
    // The static is set by the first note, so times count from the trader's first gesture: that
    // one reads 0.0s.
    static const auto start = std::chrono::steady_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "[trader %6.1fs] %s\n", ms / 1000.0, what.c_str());
}

// Brings a menu caption down to its bare words. "退出(&X)\tAlt+F4" loses the ampersand, stops at the
// tab and then drops the "(X)", which leaves "退出".
std::string WithoutMnemonic(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') continue;
        if (text[i] == '\t') break;  // the accelerator's text
        out += text[i];
    }
    // "系统(F)" reads as "系统".
    const std::size_t open = out.rfind('(');
    // The cut needs three bytes at the very end: a bracket, one character and a bracket. "(F)"
    // goes, while a longer ending such as "(10)" has four and stays part of the name.
    if (open != std::string::npos && out.size() - open == 3 && out.back() == ')') out.erase(open);
    return out;
}

// Both sides are stripped, so a journey may write a path with or without the mnemonic.
bool SameItem(const std::string& shown, const std::string& wanted) {
    return WithoutMnemonic(shown) == WithoutMnemonic(wanted);
}

// The command of the item at the path inside a popup menu (0 when none).
UINT CommandAt(HMENU menu, const std::vector<std::string>& path, std::size_t from) {
    // The test of the handle ends the descent: an item without a submenu gives 0 from GetSubMenu,
    // the loop does not run, and the answer is 0.
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        // path[from] is read unchecked, so from has to be below path.size(). The recursion keeps
        // to that, since it goes deeper only when another step is left.
        if (!SameItem(GetMenuString(menu, i, MF_BYPOSITION), path[from])) continue;
        if (from + 1 == path.size()) return GetMenuItemID(menu, i);
        // The first item that matches decides. A later item with the same words is not tried when
        // the rest of the path is missing below this one.
        return CommandAt(GetSubMenu(menu, i), path, from + 1);
    }
    return 0;
}

// The question TVM_GETITEMRECT reads: the item's handle where the rectangle goes.
RECT ItemRectQuery(HTREEITEM item) {
    RECT rc{};
    // The message uses one block of memory both ways: the handle goes in, the rectangle comes out.
    // A handle larger than a RECT would make the copy below write past rc.
    static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
    // Copied as bytes, because writing through a RECT cast to a handle pointer would break the
    // aliasing rules.
    std::memcpy(static_cast<void*>(&rc), &item, sizeof item);
    return rc;
}

// The shown top-level window that the desktop keeps above `window` at a point of its
// client area, 0 when none: an always-on-top window over an ordinary one that does not
// belong to it (an owned window stays above its owner). A click there lands on it.
HWND CoveringWindow(HWND window, int x, int y) {
    POINT point{x, y};
    // Window rectangles are in screen coordinates, so the client point is converted before it is
    // compared with them.
    ClientToScreen(window, &point);
    const HWND root = GetAncestor(window, GA_ROOT);
    if (GetWindowLongPtr(root, GWL_EXSTYLE) & WS_EX_TOPMOST) return 0;
    for (HWND other : GetChildWindows(GetDesktopWindow())) {
        if (other == root || !IsWindowVisible(other) || !(GetWindowLongPtr(other, GWL_EXSTYLE) & WS_EX_TOPMOST)) continue;
        bool owner = false;
        // Climbs the owner chain from the clicked window's root. A topmost window found on it is
        // an owner, which stays below what it owns and so does not count as a cover.
        for (HWND o = GetWindow(root, GW_OWNER); o && !owner; o = GetWindow(o, GW_OWNER)) owner = o == other;
        RECT rc{};
        GetWindowRect(other, &rc);
        if (!owner && PtInRect(&rc, point)) return other;
    }
    return 0;
}

// The work for dialogs still to come, one entry per dialog and first in, first out: entries must
// be queued in the order the dialogs will open. The queue is one per process and outlives a
// Trader, so the destructor empties it.
std::deque<std::function<void(HWND)>>& PendingDialogs() {
    static std::deque<std::function<void(HWND)>> pending;
    return pending;
}

// The same kind of queue for popup menus. Each entry is the path inside one popup, used up when
// the menu hook runs.
std::deque<std::vector<std::string>>& PendingMenus() {
    static std::deque<std::vector<std::string>> pending;
    return pending;
}

// The button a message box's Enter key chooses.
int DefaultAnswer(UINT type) {
    // The rows follow the values of MB_OK to MB_RETRYCANCEL, 0 to 5, which sit in the low four
    // bits of the type. The columns follow the default-button flags, which go up in steps of
    // 0x100. MB_YESNO | MB_DEFBUTTON2 is 0x104: row 4, column 1, so IDNO.
    static const std::vector<std::vector<int>> buttons = {
        {IDOK}, {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
    const std::size_t kind = type & 0xF;
    const std::size_t index = (type & 0xF00) >> 8;
    if (kind >= buttons.size()) return IDOK;
    // A default button the box does not have falls back to its first one: MB_OK | MB_DEFBUTTON2
    // still gives IDOK.
    return index < buttons[kind].size() ? buttons[kind][index] : buttons[kind][0];
}

}  // namespace

// Puts the trader between the program and its boxes, menus, modal dialogs and shell calls. The
// hooks are global and some hold this object's address, so they must not outlive it; the
// destructor takes them down.
Trader::Trader(CVxManager& manager, int deskChannel, std::string outputFolder, Platform::CSoundRecorder& speaker)
    : manager_(manager), desk_(deskChannel), speaker_(speaker), output_(std::move(outputFolder)) {
    policy_ = [](const Box& box) { return DefaultAnswer(box.type); };
    AnswerBoxesFromPolicy();
    SetShellExecuteTestHook([this](const std::string& verb, const std::string& file, const std::string& params) {
        Note("open " + verb + " " + file + " " + params);
        opened_.push_back(verb + " " + file + " " + params);
        // ShellExecute reports success by a value above 32, so the caller goes on as if the file
        // had opened.
        return INT_PTR(42);
    });
    SetModalDialogHook([](HWND dialog) {
        const std::string caption = GetWindowText(dialog);
        if (PendingDialogs().empty()) {
            ADD_FAILURE() << "a dialog the journey did not expect: \"" << caption << "\"";
            // An unexpected modal dialog would hold the journey in its own loop. The cancel is
            // posted, not sent, so it is handled once this hook has returned.
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        Note("dialog \"" + caption + "\" shown");
        // The entry leaves the queue before it runs. The work may itself bring up another dialog,
        // whose hook call must find the next entry at the front, not this one.
        auto work = std::move(PendingDialogs().front());
        PendingDialogs().pop_front();
        work(dialog);
        // A step that failed leaves the dialog open: it is closed so the day goes on.
        QTimer::singleShot(10000, [dialog, caption] {
            // A dialog that closed in time ends the matter here. The handle and caption are held
            // by value because the timer fires long after the hook has returned.
            if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
            ADD_FAILURE() << "the dialog \"" << caption << "\" stayed open";
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    });
    AnswerMenusFromPaths();
}

// Installs the hook that answers popup menus from the queue. It holds no Trader, only the shared
// queue, and the command it returns stands for the trader's choice.
void Trader::AnswerMenusFromPaths() {
    SetMenuTestHook([](HMENU menu, HWND) -> UINT {
        if (PendingMenus().empty()) {
            ADD_FAILURE() << "a menu the journey did not expect";
            // Command 0 means that nothing was chosen, as when a menu is dismissed.
            return 0;
        }
        // A copy, since a reference to the front entry would dangle after pop_front.
        const std::vector<std::string> path = PendingMenus().front();
        PendingMenus().pop_front();
        const UINT command = CommandAt(menu, path, 0);
        EXPECT_NE(command, 0u) << "no menu item " << path.back();
        return command;
    });
}

void Trader::AnswerBoxesFromPolicy() {
    SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, UINT type) {
        Box box{caption, text, type, 0};
        // The policy is read at each box, not when the hook is installed, so AnswerBoxes takes
        // effect from the next box on. It sees the box with its answer still 0.
        box.answer = policy_(box);
        Note("message box \"" + caption + "\": " + text + " -> " + std::to_string(box.answer));
        boxes_.push_back(box);
        return box.answer;
    });
}

// With the hook off, the boxes are left to the journey's own gestures. They are then not recorded
// in boxes_ either, so TakeBoxTexts does not report them.
void Trader::BoxesByHand(bool byHand) {
    if (byHand) SetMessageBoxTestHook(nullptr);
    else AnswerBoxesFromPolicy();
}

// Switching the hook off leaves queued paths in place; they are used when it is installed again.
void Trader::MenusByHand(bool byHand) {
    if (byHand) SetMenuTestHook(nullptr);
    else AnswerMenusFromPaths();
}

void Trader::PressInMenus(const std::vector<std::pair<UINT, UINT>>& keys) {
    std::string names;
    for (const auto& [vk, mods] : keys) names += " " + std::to_string(vk) + (mods ? "+" + std::to_string(mods) : "");
    Note("keys into the menus:" + names);
    SetMenuTestHook(nullptr);  // the menus themselves, worked by the keys
    // Set before the call, so that a callback that runs at once still has the last word. Set
    // afterwards, the flag would stay true with no keys left to press.
    pressingInMenus_ = true;
    // The callback puts the path-driven hook back once the keys are done. Until then, paths queued
    // by AnswerNextMenu are not used.
    Testing::PressKeysInPopupMenus(keys, [this](bool pressed) {
        EXPECT_TRUE(pressed) << "no menu was open for the keys";
        AnswerMenusFromPaths();
        pressingInMenus_ = false;
    });
}

// Each hook is removed before the members it reaches go away. The queues are emptied too, because
// what one journey left unused would answer the dialogs and menus of the next.
Trader::~Trader() {
    SetMessageBoxTestHook(nullptr);
    SetShellExecuteTestHook(nullptr);
    SetModalDialogHook(nullptr);
    SetMenuTestHook(nullptr);
    SetCommonDialogTestHook(nullptr);
    PendingDialogs().clear();
    PendingMenus().clear();
}

// ---------------------------------------------------------------- waiting

bool Trader::WaitFor(const std::function<bool()>& done, int timeoutMs) { return Testing::PumpUntil(done, timeoutMs); }

// The condition is never met, so this runs for the whole time. Unlike a sleep it keeps handling
// messages, and the terminal goes on working meanwhile.
void Trader::Wait(int ms) { Testing::PumpUntil([] { return false; }, ms); }

// Sends a message of its own through the terminal's dispatcher and waits for it to come back, so
// what was queued ahead of it has had its turn. Several rounds are made because handling one
// message can queue others.
void Trader::HandleQueued() {
    constexpr int kHops = 3;
    Dispatcher::CDispatcherAgentWindow echo("JourneyEcho");
    const Dispatcher::CTopic topic(Dispatcher::Item("JourneyEcho", "Back"));
    int back = 0;
    echo.Subscribe(topic, boost::function<void()>([&] {
                       // Posting again from inside the handler puts the echo behind whatever was
                       // queued in the meantime. With three hops the first post gives back = 1,
                       // the two reposts give 2 and 3, and the third arrival posts nothing more.
                       if (++back < kHops) echo.Post(topic);
                   }));
    echo.Post(topic);
    EXPECT_TRUE(WaitFor([&] { return back >= kHops; })) << "the terminal did not get through its queue";
    Testing::SettleDesktopKeyboard();
}

// ---------------------------------------------------------------- windows

HWND Trader::MainFrame() const { return manager_.m_pMainFrame ? manager_.m_pMainFrame->m_hWnd : 0; }

HWND Trader::LoginDialog() const { return manager_.m_pDlgLogin ? manager_.m_pDlgLogin->m_hWnd : 0; }

// Searches depth first, one child's whole subtree before the next child, and gives the first
// visible window whose text is exactly the one asked for. Where a caption occurs twice, pass a
// narrower parent.
HWND Trader::FindChildByText(HWND parent, const std::string& text) {
    for (HWND child : GetChildWindows(parent)) {
        if (IsWindowVisible(child) && GetWindowText(child) == text) return child;
        if (HWND inner = FindChildByText(child, text)) return inner;
    }
    return 0;
}

HWND Trader::FindTopLevel(const std::string& caption) {
    for (HWND window : GetChildWindows(GetDesktopWindow()))
        if (IsWindowVisible(window) && GetWindowText(window) == caption) return window;
    return 0;
}

// The stacking order is compared by position, a later entry counting as higher. A window that is
// not in the list at all makes the answer false, whichever of the two it is.
bool Trader::ShownAbove(HWND upper, HWND lower) {
    const std::vector<HWND> stack = Testing::DesktopStackingOrder();
    const auto at = [&](HWND window) { return std::find(stack.begin(), stack.end(), window); };
    return at(upper) != stack.end() && at(lower) != stack.end() && at(upper) > at(lower);
}

std::string Trader::Text(HWND window) { return GetWindowText(window); }

// True for a title that has " - " in it but does not begin with the product's name. A title that
// starts with the product's name is refused even if " - " follows.
bool Trader::TitleNamesTheHolder(const std::string& title) {
    return title.rfind(Utility::kProductName, 0) != 0 && title.find(" - ") != std::string::npos;
}

// ---------------------------------------------------------------- mouse and keys

// Mouse input goes through the queue, as from the desktop: a handler that waits in a loop
// of its own for the button to come up (a tab that may be dragged) sees it come. A point
// that another window covers on the desktop cannot be clicked: the journey fails there.
bool Trader::Reachable(HWND window, int x, int y) {
    // Records the failure itself, so a caller only has to stop its gesture when this is false.
    const HWND cover = CoveringWindow(window, x, y);
    if (!cover) return true;
    ADD_FAILURE() << "a click at " << x << "," << y << " of \"" << GetWindowText(window) << "\" (" << GetDlgCtrlID(window)
                  << ") lands on \"" << GetWindowText(cover) << "\" (" << GetClassName(cover) << "), which covers it";
    return false;
}

void Trader::Click(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    // A client rectangle starts at 0,0, so half of right and bottom is its middle.
    ClickAt(window, rc.right / 2, rc.bottom / 2);
}

void Trader::ClickAt(HWND window, int x, int y) {
    Note("click at " + std::to_string(x) + "," + std::to_string(y) + " of \"" + GetWindowText(window) + "\"");
    if (!Reachable(window, x, y)) return;
    // Both the press and the release are queued before anything is pumped; pumping between them
    // could leave a handler's own loop waiting for a release that was not yet posted.
    Testing::PostMouse(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Testing::PostMouse(window, WM_LBUTTONUP, x, y, 0);
    Testing::Pump();
    // Callers read GetFocus straight after a click, as TypeInto does, so the keyboard has to have
    // settled before this returns.
    Testing::SettleDesktopKeyboard();
}

void Trader::DoubleClickAt(HWND window, int x, int y) {
    Note("double-click at " + std::to_string(x) + "," + std::to_string(y));
    if (!Reachable(window, x, y)) return;
    // The order Windows uses: press, release, double-click, release. The window therefore handles
    // a full single click first, such as one that selects a row.
    Testing::PostMouse(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Testing::PostMouse(window, WM_LBUTTONUP, x, y, 0);
    Testing::PostMouse(window, WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    Testing::PostMouse(window, WM_LBUTTONUP, x, y, 0);
    Testing::Pump();
}

// A context menu commonly opens on the release, so queue its answer with AnswerNextMenu before
// this call. With the path hook in place and nothing queued, the menu is a failure.
void Trader::RightClickAt(HWND window, int x, int y) {
    Note("right-click at " + std::to_string(x) + "," + std::to_string(y));
    if (!Reachable(window, x, y)) return;
    Testing::PostMouse(window, WM_RBUTTONDOWN, x, y, MK_RBUTTON);
    Testing::PostMouse(window, WM_RBUTTONUP, x, y, 0);
    Testing::Pump();
}

void Trader::ClickButton(HWND parent, const std::string& caption) {
    HWND button = FindChildByText(parent, caption);
    // These assertions leave only this function. The caller carries on after a failure, so a step
    // that depends on the button must check its effect.
    ASSERT_NE(button, 0) << "no button \"" << caption << "\" in \"" << GetWindowText(parent) << "\"";
    ASSERT_TRUE(IsWindowEnabled(button)) << "the button \"" << caption << "\" is disabled";
    Click(button);
}

void Trader::TypeInto(HWND field, const std::string& text) {
    Note("type \"" + text + "\"");
    Click(field);
    // The keys go where the click put the keyboard, as on a desktop.
    HWND focus = GetFocus();
    // A child is accepted because a field may hold an edit of its own, which is where the keyboard
    // then goes. The keys below are sent to that window, not to the field.
    if (focus != field && !IsChild(field, focus)) {
        ADD_FAILURE() << "a click on the field " << GetDlgCtrlID(field) << " of \"" << GetWindowText(GetParent(field))
                      << "\" did not give it the keyboard (it is in \"" << GetWindowText(focus) << "\")";
        return;
    }
    // Select what is there and type over it, as a trader does with Ctrl+A or Home, Shift+End.
    Testing::PressKey(focus, VK_HOME);
    Testing::PressKey(focus, VK_END, MOD_SHIFT);
    // Deleting is a step of its own so that typing an empty text leaves the field empty.
    Testing::PressKey(focus, VK_DELETE);
    Testing::TypeText(focus, text);
    Testing::Pump();
}

void Trader::Type(const std::string& text) {
    Note("type \"" + text + "\"");
    // Goes wherever the keyboard is now, with no click first and nothing cleared.
    Testing::TypeText(GetFocus(), text);
    Testing::Pump();
}

void Trader::Press(UINT vk, UINT mods, HWND window) {
    // Without a window the key goes to the one that has the keyboard, as a real key would.
    HWND target = window ? window : GetFocus();
    Note("key " + std::to_string(vk) + (mods ? " with modifiers " + std::to_string(mods) : std::string()));
    Testing::PressKey(target, vk, mods);
    Testing::Pump();
}

void Trader::ChooseInCombo(HWND combo, const std::string& item) {
    Note("choose \"" + item + "\"");
    ASSERT_TRUE(Testing::ChooseComboItem(combo, item)) << "no item \"" << item << "\" in the list";
    Testing::Pump();
}

// Opens a menu of the main window's bar by a click on its caption and lets the menu hook choose
// the rest. For {"选项", "选项设置"} it clicks 选项 and queues {"选项设置"}.
void Trader::ChooseMenu(const std::vector<std::string>& path) {
    ASSERT_FALSE(path.empty());
    CVxCommandBarCtrl& bar = manager_.m_pMainFrame->GetCommandBar();
    HMENU menu = bar.GetMenu();
    int index = -1;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (SameItem(GetMenuString(menu, i, MF_BYPOSITION), path[0])) index = i;
    ASSERT_GE(index, 0) << "no menu " << path[0];
    // The same index is used for the menu's items and for the bar's caption rectangles, so the two
    // must run in the same order.
    ASSERT_LT(static_cast<std::size_t>(index), bar.GetCaptionRects().size());
    const RECT rc = bar.GetCaptionRects()[index];
    Note("menu " + path[0] + (path.size() > 1 ? " > " + path.back() : std::string()));
    // Queued before the click, because the menu opens while the click is being pumped and the hook
    // then takes its path at once.
    PendingMenus().push_back(std::vector<std::string>(path.begin() + 1, path.end()));
    ClickAt(bar.m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// Walks the tree as a trader would: each step on the way is opened by a double-click if it is
// closed, and only the last is clicked. For {"显示", "表格字体颜色"} it opens 显示 and then clicks 表格字体颜色
// among its children.
void Trader::ChooseInTree(HWND window, const std::vector<std::string>& path) {
    CTreeViewCtrl tree(window);
    HTREEITEM item = tree.GetRootItem();
    for (std::size_t level = 0; level < path.size(); ++level) {
        while (item && tree.GetItemText(item) != path[level]) item = tree.GetNextSiblingItem(item);
        ASSERT_TRUE(item) << "no tree item " << path[level];
        // Asked for afresh at every level, since opening a branch moves the items below it.
        RECT rc = ItemRectQuery(item);
        ASSERT_TRUE(tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)));
        const int x = rc.left + 10, y = (rc.top + rc.bottom) / 2;
        if (level + 1 == path.size()) {
            ClickAt(window, x, y);
        } else if (!tree.GetChildItem(item) || !IsItemShown(tree, tree.GetChildItem(item))) {
            // Only a branch whose first child is not shown gets here. A double-click toggles, so
            // on an open branch it would close it and hide the next step.
            DoubleClickAt(window, x, y);
        }
        // An item without children gives 0 here, and the assertion at the next level then names
        // the missing step.
        if (level + 1 < path.size()) item = tree.GetChildItem(item);
    }
}

bool Trader::IsItemShown(CTreeViewCtrl& tree, HTREEITEM item) {
    RECT rc = ItemRectQuery(item);
    // The message fails for an item inside a closed branch, which is how ChooseInTree tells
    // whether a branch is open.
    return tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)) && rc.bottom > rc.top;
}

HWND Trader::OpenOptions(const std::vector<std::string>& page) {
    ChooseMenu({"选项", "选项设置"});
    // The dialog's window is read before it is known to be shown; the wait below is for its
    // becoming visible, not for its creation.
    HWND options = manager_.m_pDlgOption->m_hWnd;
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(options); }, 5000)) << "no options dialog";
    ChooseInTree(GetDlgItem(options, 1152), page);
    return options;
}

// Finds the dock pane through the view's window, then the tab through its caption, so the caption
// must equal the pane's name. Each failure is recorded here, and the two results count only when
// this returns true.
bool Trader::PaneTab(const std::string& name, HWND& tabsWindow, Platform::RECT& tab) {
    DockSplitTab::Pane* pane = manager_.m_pSplitLayout->GetSplitPane()->PaneOfView(manager_.PaneWindow(name));
    if (!pane) {
        ADD_FAILURE() << "the pane " << name << " is not docked";
        return false;
    }
    DockSplitTab::TabControl& tabs = pane->GetTabControl();
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        if (tabs.GetItem(i)->GetText() != name) continue;
        tabsWindow = tabs.m_hWnd;
        if (tabs.GetItemRect(i, tab)) return true;
        ADD_FAILURE() << "the tab " << name << " has no place";
        return false;
    }
    ADD_FAILURE() << "no tab " << name;
    return false;
}

void Trader::ShowPane(const std::string& name) {
    HWND tabs = 0;
    RECT rc{};
    if (!PaneTab(name, tabs, rc)) return;
    Note("tab " + name);
    ClickAt(tabs, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // Can be checked at once, since ClickAt has already pumped the messages that switch the tab.
    EXPECT_TRUE(IsWindowVisible(manager_.PaneWindow(name))) << "the tab did not bring " << name;
}

// Call it before the gesture that opens the menu. The path starts with the popup's own items; only
// ChooseMenu takes the caption on the bar as its first step.
void Trader::AnswerNextMenu(const std::vector<std::string>& path) { PendingMenus().push_back(path); }

// ---------------------------------------------------------------- dialogs and boxes

void Trader::WhenDialog(const std::function<void(HWND)>& work) { PendingDialogs().push_back(work); }

// The answer is given later, when the dialog is asked for, so the string behind proposed must live
// until then. File and font answers share one hook: preparing another before the dialog comes
// replaces this one.
void Trader::AnswerNextFileDialog(const std::string& path, std::string* proposed) {
    SetCommonDialogTestHook([path, proposed](CommonDialogRequest& request) {
        // One answer only: the hook goes, and with it what it holds, so copies first.
        const std::string answer = path;
        std::string* name = proposed;
        SetCommonDialogTestHook(nullptr);
        // By now the hook is gone, so a common dialog of another kind has used up the answer.
        if (!request.file) return false;
        Note("file dialog: " + request.file->file + " -> " + answer);
        if (name) *name = request.file->file;
        request.file->file = answer;
        return true;
    });
}

void Trader::AnswerNextFontDialog(const std::string& face, int height) {
    SetCommonDialogTestHook([face, height](CommonDialogRequest& request) {
        // Copied for the same reason as in AnswerNextFileDialog: clearing the hook takes the
        // captured values with it.
        const std::string chosen = face;
        const int size = height;
        SetCommonDialogTestHook(nullptr);
        if (!request.font) return false;
        Note("font dialog -> " + chosen);
        request.font->lf.lfFaceName = chosen;
        // A negative height means the height of the characters, without the font's internal
        // leading. The text journey passes 16 pixels, which is 12 points at 96 dots per inch, and
        // looks for "(12)" in the caption.
        request.font->lf.lfHeight = -size;
        return true;
    });
}

// An empty policy brings back the button that Enter would choose, the same rule the constructor
// sets.
void Trader::AnswerBoxes(std::function<int(const Box&)> policy) {
    policy_ = policy ? std::move(policy) : [](const Box& box) { return DefaultAnswer(box.type); };
}

std::vector<std::string> Trader::TakeBoxTexts() {
    std::vector<std::string> texts;
    // The mark moves on and boxes_ keeps its entries, so each text is handed out once, while
    // ReachTheTradingScreen can still compare the sizes.
    for (; boxesTaken_ < boxes_.size(); ++boxesTaken_) texts.push_back(boxes_[boxesTaken_].text);
    return texts;
}

// ---------------------------------------------------------------- the message window

HWND Trader::MessageWindow() const { return manager_.m_pDlgMessageBox->m_hWnd; }

// Reads as "title: text", for example "错误: " and the body. A hidden window gives an empty string,
// so a text left over in it does not count as shown.
std::string Trader::ShownMessage() const {
    HWND box = MessageWindow();
    if (!IsWindowVisible(box)) return std::string();
    std::string title = GetWindowText(box);
    // "(2/3) 错误" reads as its title.
    if (!title.empty() && title[0] == '(') title = title.substr(title.find(") ") + 2);
    return title + ": " + GetDlgItemText(box, 7501);
}

std::vector<std::string> Trader::ReadMessages() {
    std::vector<std::string> messages;
    HWND box = manager_.m_pDlgMessageBox->m_hWnd;
    if (!IsWindowVisible(box)) return messages;
    messages.push_back(ShownMessage());
    while (IsWindowVisible(GetDlgItem(box, 1245))) {
        Click(GetDlgItem(box, 1245));
        // Each click on control 1245 brings up another message, which goes in front of those
        // already read. If C is shown first, then B and A, the result is A, B, C. The loop ends
        // when that control is hidden.
        messages.insert(messages.begin(), ShownMessage());
    }
    return messages;
}

bool Trader::WaitForMessage(const std::string& fragment, int timeoutMs) {
    // Looks only at the message on show; others that the window holds behind it are not searched.
    return WaitFor([&] { return ShownMessage().find(fragment) != std::string::npos; }, timeoutMs);
}

void Trader::CloseMessages() {
    HWND box = manager_.m_pDlgMessageBox->m_hWnd;
    if (IsWindowVisible(box)) ClickButton(box, "确定");
}

// ---------------------------------------------------------------- lists

std::vector<std::string> Trader::Columns(ListCtrl::CListImpl& list) {
    std::vector<std::string> captions;
    for (int p = 0; p < list.GetColumnCount(); ++p) {
        ListCtrl::CListColumn column;
        // p is the place on the screen, and a width of 0 marks a column the trader does not see.
        // Rows skips by the same test, so its cells line up with these captions.
        if (list.GetColumn(p, column) && column.width > 0) captions.push_back(column.title);
    }
    return captions;
}

std::vector<std::vector<std::string>> Trader::Rows(ListCtrl::CListImpl& list) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        std::vector<std::string> row;
        for (int p = 0; p < list.GetColumnCount(); ++p) {
            ListCtrl::CListColumn column;
            // Texts are read by the column's own index, not by its place p; the two can differ,
            // and the cells still come out in the order shown.
            if (list.GetColumn(p, column) && column.width > 0) row.push_back(list.GetItemText(r, column.index));
        }
        rows.push_back(row);
    }
    return rows;
}

// Finds a column by its caption even when its width is 0. A caption the list does not have gives
// an empty string, the same as an empty cell.
std::string Trader::Cell(ListCtrl::CListImpl& list, int row, const std::string& caption) {
    for (int p = 0; p < list.GetColumnCount(); ++p) {
        ListCtrl::CListColumn column;
        if (list.GetColumn(p, column) && column.title == caption) return list.GetItemText(row, column.index);
    }
    return std::string();
}

// Gives the first matching row, or -1. The number holds only until the list is sorted or filled
// again, so use it at once.
int Trader::FindRow(ListCtrl::CListImpl& list, const std::string& caption, const std::string& text) {
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (Cell(list, r, caption) == text) return r;
    return -1;
}

RECT Trader::CellRect(ListCtrl::CListImpl& list, int row, const std::string& caption) {
    RECT rc{};
    for (int p = 0; p < list.GetColumnCount(); ++p) {
        ListCtrl::CListColumn column;
        if (list.GetColumn(p, column) && column.title == caption) {
            // Scrolling moves the cells, so the cell is brought into view before its rectangle is
            // read. The rectangle goes by the place p, unlike the text.
            list.EnsureVisible(row, p);
            list.GetCellRect(row, p, rc);
        }
    }
    // Stays all zeros when no column has the caption.
    return rc;
}

// Lists every title or cell text that does not fit, one per line, so an empty result means that
// all that was measured reads whole. Hidden columns, empty cells and cells the list gives no
// rectangle for are passed over.
std::string Trader::CutTexts(ListCtrl::CListImpl& list) {
    HDC dc = GetDC(list.m_hWnd);
    // Widths depend on the font, so the list's own is selected for measuring. The old one is put
    // back before the device context is released.
    HGDIOBJ old = SelectObject(dc, list.GetListFontHandle());
    auto width = [&](const std::string& text) {
        SIZE size{};
        GetTextExtentPoint32(dc, text, &size);
        return static_cast<int>(size.cx);
    };
    RECT view{};
    list.GetListClientRect(&view);  // the rows' area, without the scroll bars
    // If the columns together are no wider than the view, there is nothing to scroll to. A cell
    // whose right edge lies past the view is then cut for good, not merely scrolled out.
    int total = 0;
    for (int p = 0; p < list.GetColumnCount(); ++p) total += std::max(0, list.GetColumnWidth(p));
    std::string cut;
    for (int p = 0; p < list.GetColumnCount(); ++p) {
        ListCtrl::CListColumn column;
        if (!list.GetColumn(p, column) || column.width <= 0) continue;
        // A title needs 8 pixels beyond its text and a cell 4: a cell text 60 wide fits a column
        // of 64 but not one of 63.
        if (width(column.title) + 8 > column.width) cut += column.title + ": the title\n";
        for (int r = 0; r < list.GetItemCount(); ++r) {
            RECT cell{};
            if (!list.GetCellRect(r, p, cell)) continue;
            const std::string text = list.GetItemText(r, column.index);
            if (text.empty()) continue;
            // Cut by its column, or by the right edge of a list that cannot scroll further.
            const bool past = cell.right > view.right && total <= view.right - view.left;
            if (width(text) + 4 > column.width || past) cut += column.title + ": " + text + "\n";
        }
    }
    SelectObject(dc, old);
    ReleaseDC(list.m_hWnd, dc);
    return cut;
}

// ---------------------------------------------------------------- the desk

std::string Trader::AskDesk(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> fields{name};
    fields.insert(fields.end(), args.begin(), args.end());
    // A killed session never reports its end: what failed in it is said with the kill.
    if (name == kKillTerminal && ::testing::Test::HasFailure()) fields.push_back(kFailedBeforeTheKill);
    Note("ask the desk: " + name);
    std::string answer;
    // A failed call is recorded but does not stop the journey, so callers must cope with an answer
    // they cannot parse.
    EXPECT_TRUE(DeskChannel::Call(desk_, fields, answer)) << "the desk did not answer " << name;
    return answer;
}

Trader::BrokerQuote Trader::Quote(const std::string& instrument) {
    BrokerQuote q;
    // The answer is six numbers in this order. Once one cannot be read, the stream skips the rest,
    // so the tick, which comes last, is the one checked.
    std::istringstream in(AskDesk("Quote", {instrument}));
    in >> q.last >> q.bid >> q.ask >> q.upper >> q.lower >> q.tick;
    EXPECT_GT(q.tick, 0) << "the broker has no instrument " << instrument;
    return q;
}

double Trader::BrokerFunds(const std::string& investor, const std::string& name) {
    // The answer has one "name=value" per line. The "=" is part of the comparison, so a name that
    // merely begins like another does not match: "balance=1000.5" gives 1000.5 for "balance".
    std::istringstream in(AskDesk("Funds", {investor}));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + "=", 0) == 0) return std::stod(line.substr(name.size() + 1));
    ADD_FAILURE() << "the broker has no figure " << name;
    return 0;
}

// Uses the fewest decimals, at most four, that make the tick a whole number. A tick of 0.2 is
// whole after one decimal, so 3500.4 is written "3500.4"; a tick of 5 needs none. The small
// tolerance is there because most decimal fractions are not exact in binary.
std::string Trader::PriceText(double price, double tick) {
    int decimals = 0;
    while (decimals < 4 && std::fabs(tick * std::pow(10, decimals) - std::round(tick * std::pow(10, decimals))) > 1e-9)
        ++decimals;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, price);
    return text;
}

// ---------------------------------------------------------------- trading screens

double Trader::Banner(const std::string& name) const {
    for (const auto& [caption, text] : manager_.m_pViewBanner->GetFieldTexts()) {
        if (caption != name) continue;
        std::string digits;
        for (char c : text)
            if (c != ',' && c != '%') digits += c;
        // "1,234.50" becomes 1234.5, and a figure still shown as "-" or left empty becomes NAN,
        // which compares as unequal to any number.
        return digits.empty() || digits == "-" ? NAN : std::stod(digits);
    }
    ADD_FAILURE() << "the banner shows no " << name;
    return NAN;
}

::testing::AssertionResult Trader::BannerMatchesBroker(const std::string& investor, int timeoutMs) {
    // Pairs each caption on the banner with the broker's name for the same figure.
    static const std::vector<std::pair<std::string, std::string>> figures = {
        {"动态权益", "balance"}, {"占用保证金", "currMargin"}, {"冻结保证金", "frozenMargin"},
        {"手续费", "commission"}, {"平仓盈亏", "closeProfit"}};
    std::string differences;
    const bool same = WaitFor(
        [&] {
            // Cleared at every try, so the failure text holds only the last comparison.
            differences.clear();
            for (const auto& [banner, broker] : figures) {
                // Both sides are read again at every try, since either may change while waiting.
                // Each figure is a request of its own to the desk.
                const double shown = Banner(banner), expected = BrokerFunds(investor, broker);
                // Written as "not less than 1" so that a NAN from the banner counts as a
                // difference; a plain "1 or more" would let it pass as equal.
                if (!(std::fabs(shown - expected) < 1))
                    differences += banner + " " + std::to_string(shown) + " (broker " + std::to_string(expected) + ") ";
            }
            return differences.empty();
        },
        timeoutMs);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the banner is not the broker's: " << differences;
}

// Only queues the answer, so call it before the gesture that asks the question. The string behind
// text is filled when the dialog shows and has to live until then.
void Trader::ConfirmNext(std::string* text, bool accept) {
    WhenDialog([this, text, accept](HWND dialog) {
        // The caption comes first, on a line of its own, so a journey can take it as the first
        // line. The line break also makes the text non-empty, which is what the waits look for.
        if (text) *text = GetWindowText(dialog) + "\n" + GetDlgItemText(dialog, CDialogConfirm::IDC_BODY);
        EXPECT_NE(Testing::DesktopOwner(dialog), 0) << "the confirmation is not kept above the program";
        ClickButton(dialog, accept ? "确定" : "取消");
    });
}

HWND Trader::FillOrderPanel(const std::string& instrument, const std::string& direction,
                            const std::string& offset, int volume, const std::string& price) {
    // Fills the panel but does not send the order; that is left to the caller, as OrderByPanel
    // does with 下单.
    HWND panel = manager_.m_pViewOrderStand->m_hWnd;
    TypeInto(GetDlgItem(panel, 3301), instrument);
    // Goes to the window with the keyboard, which is the instrument field just typed into, and
    // enters the instrument before the other fields are filled.
    Press(VK_RETURN);
    ClickButton(panel, direction);
    ClickButton(panel, offset);
    TypeInto(GetDlgItem(panel, 3302), std::to_string(volume));
    TypeInto(GetDlgItem(panel, 3303), price);
    return panel;
}

void Trader::BuyALotOfEach(std::initializer_list<const char*> instruments) {
    for (const char* instrument : instruments) {
        const BrokerQuote q = Quote(instrument);
        // Taken before the order goes out. Read afterwards, it could already include the trade,
        // and the wait for a change would run to its end.
        const std::string lots = AskDesk("Lots", {"000001"});
        OrderByPanel(instrument, "买入", "开仓", 1, PriceText(q.BuyThrough(), q.tick));
        ASSERT_TRUE(WaitFor([&] { return AskDesk("Lots", {"000001"}) != lots; })) << instrument << " did not trade";
    }
}

void Trader::OrderByPanel(const std::string& instrument, const std::string& direction, const std::string& offset,
                          int volume, const std::string& price, std::string* confirmation) {
    HWND panel = FillOrderPanel(instrument, direction, offset, volume, price);
    std::string asked;
    // Queued before 下单 is clicked, because the confirmation may open while that click is still
    // being pumped.
    ConfirmNext(&asked);
    ClickButton(panel, "下单");
    // The click can return before the dialog has been answered, so the end is known by the text
    // arriving.
    if (!WaitFor([&] { return !asked.empty(); })) {
        ADD_FAILURE() << "no confirmation of the order";
        PendingDialogs().clear();  // its answer would have nowhere to go
    }
    if (confirmation) *confirmation = asked;
}

std::vector<std::string> Trader::CalendarTexts(HWND picker) { return Testing::CalendarTexts(picker); }

void Trader::ChooseInCalendar(HWND picker, int year, int month, int day) {
    EXPECT_TRUE(Testing::ChooseCalendarDay(picker, year, month, day)) << year << "/" << month << "/" << day;
    // Lets the terminal handle messages for a moment after the choice, before the journey looks at
    // the result.
    Wait(50);
}

void Trader::CalendarPicture(HWND picker, const std::string& name) {
    // Folders that exist already are left alone, so every picture can ask for them. The same name
    // leads to the same path.
    std::filesystem::create_directories(output_);
    const std::string path = output_ + "/" + name + ".png";
    EXPECT_TRUE(Testing::SaveCalendarImage(picker, path)) << path;
}

void Trader::Picture(HWND window, const std::string& name) {
    std::filesystem::create_directories(output_);
    const std::string path = output_ + "/" + name + ".png";
    EXPECT_TRUE(Testing::SaveWindowImage(window, path)) << path;
}

// ---------------------------------------------------------------- the day's standard steps

void Trader::TypeLogin(const std::string& user, const std::string& password) {
    HWND login = LoginDialog();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(login); }, 10000)) << "no login dialog";
    TypeInto(GetDlgItem(login, CDialogLogin::IDC_USER), user);
    // The password input holds an edit of its own.
    HWND passwordInput = GetDlgItem(login, CDialogLogin::IDC_PASSWORD);
    HWND passwordEdit = GetWindow(passwordInput, GW_CHILD);
    // The inner edit takes the keys when there is one; otherwise the control itself does.
    TypeInto(passwordEdit ? passwordEdit : passwordInput, password);
    // Does not wait for the result, so a journey that expects the log-in to be refused can stop
    // here and look at the dialog.
    Click(GetDlgItem(login, CDialogLogin::IDC_LOGIN));
}

void Trader::LogIn(const std::string& user, const std::string& password) {
    TypeLogin(user, password);
    ReachTheTradingScreen();
}

// Takes the program from the pressed log-in button to a screen that can be traded on, through the
// windows that may come between: the settlement statement and the first-run guide.
void Trader::ReachTheTradingScreen() {
    HWND login = LoginDialog();
    HWND settlement = manager_.m_pDlgSettlementInfo->m_hWnd;
    const std::size_t boxesBefore = boxes_.size();
    // Either window ends the wait, because the statement comes before the main window when there
    // is one to confirm.
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(MainFrame()) || IsWindowVisible(settlement); }, 60000))
        << "still at the login: " << GetDlgItemText(login, CDialogLogin::IDC_STATUS);
    if (IsWindowVisible(settlement)) {
        Note("the settlement statement is shown");
        ClickButton(settlement, "确认");
    }
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(MainFrame()); }, 60000)) << "the trading screen did not show";
    // The visible window is not enough: the core must have finished loading too. HasInstance comes
    // first, so GetInstance is not called before there is one.
    ASSERT_TRUE(WaitFor([] { return CVxCore::HasInstance() && CVxCore::GetInstance().IsAllInited(); }, 60000));
    // A first start opens the guide: its pages are read through to the end.
    HWND guide = manager_.m_pDlgGuide->m_hWnd;
    // Running out of these 500 ms is no failure, since the guide is absent on most starts.
    if (WaitFor([&] { return IsWindowVisible(guide); }, 500)) {
        Note("the first-run guide is shown");
        // The count of ten bounds the loop, so a button that never disappears ends in a failure
        // and not in an endless loop.
        for (int page = 0; page < 10 && IsWindowVisible(GetDlgItem(guide, 1246)); ++page) ClickButton(guide, "下一步 >");
        ClickButton(guide, "完成");
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(guide); }, 5000)) << "the guide stayed open";
    }
    // back() is reached only when the sizes differ, and as boxes_ only grows there is then at
    // least one entry.
    EXPECT_EQ(boxes_.size(), boxesBefore) << "a message box during the login: " << boxes_.back().text;
}

void Trader::Quit() {
    // The mask drops the icon and default-button flags: MB_YESNO | MB_ICONQUESTION is 0x24 and
    // leaves 4, which is MB_YESNO. Yes is given even where the box's default is No, which
    // DefaultAnswer would choose.
    AnswerBoxes([](const Box& box) { return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK; });
    ChooseMenu({"系统", "退出"});
    WaitFor([&] { return !IsWindow(MainFrame()); }, 10000);
    // Goes back to the default answers, not to a policy the journey had set before.
    AnswerBoxes(nullptr);
}

}  // namespace Journey
