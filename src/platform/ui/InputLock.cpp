// The input lock: the gate the event translation, ShowWindow, popup menus, hot keys and the
// modal runs of native boxes ask.
#include <QApplication>
#include <QEventLoop>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/ui/InputLock.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {

namespace {

bool g_locked = false;
HWND g_through = 0;
std::vector<HWND> g_held;                // shown while locked, the first first
std::vector<QEventLoop*> g_waiting;      // native boxes waiting for the end of the lock

// Whether the widget belongs to the window input goes through to: its own widgets, the
// windows it owns, and the popups and boxes opened from them.
bool OfTheUnlock(const QWidget* widget) {
    const UiPrivate::WindowData* d = UiPrivate::Data(g_through);
    if (!d || !d->frame) return false;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == d->frame) return true;
    return false;
}

// Whether the widget is part of a window of the program (one of its parents is).
bool OfAWindow(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (UiPrivate::DataOfWidget(w)) return true;
    return false;
}

bool IsInput(const QEvent& e) {
    switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return e.spontaneous();  // the desktop's request; the program's own closing goes on
    default:
        return false;
    }
}

}  // namespace

void LockInput() {
    g_locked = true;
    g_through = 0;
    // A popup menu open now would keep the keyboard and the mouse.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close()) break;
    }
}

void LetInputThroughTo(HWND window) {
    if (g_locked) g_through = window;
}

void UnlockInput() {
    if (!g_locked) return;
    g_locked = false;
    g_through = 0;
    for (QEventLoop* loop : g_waiting) loop->quit();
    const std::vector<HWND> held = std::move(g_held);
    g_held.clear();
    for (HWND window : held)
        if (IsWindow(window) && !IsWindowVisible(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
}

bool IsInputLocked() { return g_locked; }

namespace UiPrivate {

bool InputLockStops(QObject* receiver, const QEvent& e) {
    if (!g_locked || !IsInput(e)) return false;
    // A shortcut goes to the action it belongs to.
    if (!receiver->isWidgetType()) return e.type() == QEvent::Shortcut;
    const auto* widget = static_cast<const QWidget*>(receiver);
    return OfAWindow(widget) && !OfTheUnlock(widget);
}

bool InputLockLetsThrough(HWND window) {
    if (!g_locked) return true;
    for (HWND w = GetAncestor(window, GA_ROOT); w && g_through; w = GetWindow(w, GW_OWNER))
        if (w == g_through) return true;
    return false;
}

bool HoldBackWhileLocked(WindowData& d) {
    if (!g_locked || !d.frame || !d.frame->isWindow() || d.frame->isVisible() || InputLockLetsThrough(d.hwnd))
        return false;
    if (std::find(g_held.begin(), g_held.end(), d.hwnd) == g_held.end()) g_held.push_back(d.hwnd);
    return true;
}

void ForgetHeldBack(HWND hwnd) { g_held.erase(std::remove(g_held.begin(), g_held.end(), hwnd), g_held.end()); }

void WaitWhileLocked(HWND owner) {
    while (g_locked && !InputLockLetsThrough(owner)) {
        QEventLoop loop;
        g_waiting.push_back(&loop);
        loop.exec();
        g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), &loop), g_waiting.end());
    }
}

}  // namespace UiPrivate
}  // namespace Platform
