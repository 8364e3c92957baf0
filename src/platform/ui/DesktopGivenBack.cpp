// The keyboard given back as a window of the program goes (a notice closed with a click on
// its button) stays where it was given, whatever window the going leaves beneath the
// pointer. A window manager whose focus follows the pointer (fvwm's stock settings) gives
// the keyboard to the window that now lies under the pointer, which the trader never
// moved: another notice. It does so after it has carried out the program's request for
// the window given the keyboard, or just before, so asking it once more as it withdraws the
// closed window comes too early; and the keys the trader types at once, into the field he
// was typing in, went to the notice (a digit of a price lost). So, until the trader
// presses a button in another window, the program activates another window, a task bar
// asks for one, or the pointer moves: the toolkit is told that the keyboard stayed in the
// window given it (the keys the X server sends the other window meanwhile go there), the X
// server's keyboard goes back to it, and the window manager is asked for it once more.
#include <xcb/xcb.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

// The window given the keyboard as another went, where the pointer was then and when, and
// the window the window manager gave the keyboard to in its place, told to the toolkit as
// the first.
struct GivenBack {
    QPointer<QWidget> to;
    QPointer<QWidget> turnedAway;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::chrono::steady_clock::time_point at;
    int turns = 0;
};
GivenBack g_givenBack;
// Longer than a loaded window manager takes to answer a window going; a window manager's
// own way of choosing a window by keys (which the program does not see) is left alone
// after it.
constexpr std::chrono::milliseconds kAnsweredWithin{5000};
// A window manager that insists (it may tell a window to take the keyboard and give it
// the keyboard itself, each once) is not fought for longer.
constexpr int kTurnsAtMost = 3;

// Where the pointer is on the screen; false when the X server does not say.
bool PointerAt(xcb_connection_t* connection, std::int16_t& x, std::int16_t& y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    const bool known = pointer && pointer->same_screen;
    if (known) {
        x = pointer->root_x;
        y = pointer->root_y;
    }
    std::free(pointer);
    return known;
}

// Whether the window manager's move of the keyboard into `top`, a window shown without the
// keyboard (a notice), is its answer to the going of a window: the window given the
// keyboard then is shown and takes it (no question of the program's is over it), and
// nothing the trader did since chose another.
bool AnswersAGoing(xcb_connection_t* connection, QWidget& top) {
    QWidget* to = g_givenBack.to;
    if (!to || !to->isVisible() || !to->isEnabled() || BlockingDialogFrame(to) || !top.isVisible() ||
        g_givenBack.turns >= kTurnsAtMost || std::chrono::steady_clock::now() - g_givenBack.at > kAnsweredWithin)
        return false;
    std::int16_t x = 0, y = 0;
    if (!PointerAt(connection, x, y) || x != g_givenBack.x || y != g_givenBack.y) {
        g_givenBack = {};  // the pointer moved: where the window manager puts the keyboard now is the trader's
        return false;
    }
    // A task bar's request for the window, which the window manager answers so, is the
    // trader's choice (it ends what is noted here).
    HearActivationRequestsSentSoFar();
    return g_givenBack.to == to;
}

}  // namespace

void NoteKeyboardGivenBackOnGoing(QWidget& to) {
    xcb_connection_t* connection = X11Connection();
    std::int16_t x = 0, y = 0;
    if (!connection || !PointerAt(connection, x, y)) return;
    g_givenBack = {&to, nullptr, x, y, std::chrono::steady_clock::now()};
}

void ForgetKeyboardGivenBack(const QWidget* unless) {
    if (!unless || g_givenBack.to != unless) g_givenBack = {};
}

bool KeepKeyboardGivenBack(xcb_focus_in_event_t& focus, bool in) {
    if (focus.detail == XCB_NOTIFY_DETAIL_POINTER || focus.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
        focus.mode == XCB_NOTIFY_MODE_GRAB || focus.mode == XCB_NOTIFY_MODE_UNGRAB || !g_givenBack.to)
        return false;
    QWidget* to = g_givenBack.to;
    const auto window = static_cast<xcb_window_t>(to->internalWinId());
    if (!in) {
        // The keyboard leaves the window the toolkit never heard had it: it leaves the
        // window given it, as far as the toolkit knows (a move back into that one follows).
        QWidget* away = g_givenBack.turnedAway;
        if (!away || focus.event != static_cast<xcb_window_t>(away->internalWinId())) return false;
        g_givenBack.turnedAway = nullptr;
        focus.event = window;
        return true;
    }
    xcb_connection_t* connection = X11Connection();
    QWidget* top = nullptr;
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (shown->internalWinId() == focus.event) top = shown;
    if (!connection || !top || top == to) return false;
    if (!top->testAttribute(Qt::WA_ShowWithoutActivating)) {
        g_givenBack = {};  // a window the program showed with the keyboard (its question) has it
        return false;
    }
    if (!AnswersAGoing(connection, *top)) return false;
    ++g_givenBack.turns;
    g_givenBack.turnedAway = top;
    focus.event = window;
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    ServerTimeNow(now);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, now);
    xcb_flush(connection);
    AskDesktopToActivate(*to);
    return true;
}

}  // namespace UiPrivate
}  // namespace Platform
