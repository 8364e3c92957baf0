// The stack of the program's top-level windows on the desktop. A window the program
// shows or brings forward goes on top; the windows it owns come over it again, as owned
// windows stay above their owner; and a window that takes no keyboard (a panel that only
// tells something, WS_EX_NOACTIVATE) lets the windows of its owner that do take it (a box
// waiting for an answer) come over it, so that it never covers them. A desktop without a
// window manager keeps none of this by itself; one with a manager keeps it through the
// owner hints, which this backs up. The layer notes the order in which it put windows on
// top, which is all an off-screen platform has.
#include <QGuiApplication>

#include <algorithm>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

unsigned long long g_lastStacked = 0;

bool IsShownTopLevel(const WindowData* d) { return d && d->frame && d->frame->isWindow() && d->frame->isVisible(); }

// The shown top-level windows among the handles that pass `keep`, in the order they were
// put on top, oldest first.
template <class Keep>
std::vector<HWND> ShownInStackOrder(const std::vector<HWND>& windows, Keep keep) {
    std::vector<WindowData*> shown;
    for (HWND h : windows) {
        WindowData* d = Data(h);
        if (IsShownTopLevel(d) && keep(*d)) shown.push_back(d);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const WindowData* a, const WindowData* b) { return a->stackedAt < b->stackedAt; });
    std::vector<HWND> handles;
    for (const WindowData* d : shown) handles.push_back(d->hwnd);
    return handles;
}

// Puts the windows on top one after another, each with what it owns over it; none of them
// is to take the keyboard for it.
void RaiseInOrder(const std::vector<HWND>& windows) {
    for (HWND h : windows) {
        if (WindowData* d = Data(h); d && IsShownTopLevel(d)) NoteRaisedToKeepStacking(*d->frame);
        if (WindowData* d = Data(h)) RaiseOnDesktop(*d);
        if (Data(h)) KeepStacking(h);
    }
}

}  // namespace

void RaiseOnDesktop(WindowData& d) {
    if (!IsShownTopLevel(&d)) return;
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) d.frame->raise();
    NoteOnTop(d);
}

void NoteOnTop(WindowData& d) { d.stackedAt = ++g_lastStacked; }

void KeepStacking(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!IsShownTopLevel(d)) return;
    const HWND owner = d->owner;
    const bool takesNoKeyboard = (d->exStyle & WS_EX_NOACTIVATE) != 0;
    RaiseInOrder(ShownInStackOrder(d->owned, [](const WindowData&) { return true; }));
    if (!takesNoKeyboard || !Data(owner)) return;
    RaiseInOrder(ShownInStackOrder(Data(owner)->owned, [hwnd](const WindowData& sibling) {
        return sibling.hwnd != hwnd && !(sibling.exStyle & WS_EX_NOACTIVATE);
    }));
}

std::vector<HWND> NotedStacking() {
    return ShownInStackOrder(GetChildWindows(GetDesktopWindow()), [](const WindowData&) { return true; });
}

}  // namespace UiPrivate
}  // namespace Platform
