// Which window has the keyboard when the X11 desktop shows a window the program showed
// and activated a moment before. The toolkit keeps a request for the activation of a
// window the desktop has not mapped yet (ours, or the one it makes itself when a control
// of the window takes the focus) and carries it out at the map, whatever came in between.
// When the trader clicked or typed in another window meanwhile, or another window was
// activated, that window keeps the keyboard: the desktop's word that the keyboard came to
// the window passed over is taken as word that it stayed where it was, so the toolkit
// never moves it there, not even for the moment until the desktop gives it back.
// Likewise, a window a modal dialog blocks that the desktop gives the keyboard (the trader
// clicked it) is told to the toolkit as the dialog: the keys typed until the dialog is
// forward again go into the dialog, not to the blocked window, which takes none.
//
// Only the X server's focus events say where the keyboard is. The toolkit asks the window
// manager to activate a window with a message to the root window that comes back to the
// program too, and it takes that echo for the keyboard having come to the window. An echo
// that arrives after the keyboard left the window again (a confirmation closed at once)
// leaves the toolkit sure that the closed window has the keyboard; once that window is
// destroyed it waits a moment for the keyboard to come back, and as the X server's
// keyboard never left the trading screen, no word comes: the program is left with no
// active window, and the keys typed next go to the wrong field. The echo is dropped.
//
// A window shown without activation is mapped with the hint that it takes no keyboard,
// and given its own hint back once shown: no window manager gives it the keyboard as it
// maps it (icewm's stock rule gives one mapped over its focused owner the keyboard, a
// user time of 0 notwithstanding). And the activation of a shown window is asked of the
// window manager once more, with the X server's time now (DesktopTime.cpp): the toolkit's
// request carries the time of the last event it heard, and a window manager that moves
// the keyboard with that time (xfwm4) has the X server refuse the move when the keyboard
// moved since, as it does when the window manager gives it to another window by itself;
// a request without a time a window manager that guards against windows taking the
// keyboard (metacity) takes as a faulty one's, and carries out with a time of its own
// choosing, later than clicks it has still to take. The first activation after a key or
// button the trader pressed in the program is his (and the next one too when the window
// the first was for has closed since: the press closed it), and so is the first after a
// gesture of his that the desktop took (the windows brought back from minimised), and the
// word of where his keys go to a window manager that took a window shown without the
// keyboard for the active one: the window manager is told so, and that the trader's last
// input went to the window (_NET_WM_USER_TIME).
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

// Marks a top-level window the program has shown and the desktop not yet (see
// ShownByTheDesktop): set as it is shown, cleared by its next exposure.
constexpr char kAwaitingExposure[] = "vxAwaitingExposure";
// Marks a top-level window mapped with the hint that it takes no keyboard: cleared, and
// the hint given back, by its next exposure.
constexpr char kKeyboardHeldBack[] = "vxKeyboardHeldBack";
// The X server's time at which the desktop heard that a window mapped without the
// keyboard takes it again (its hint given back); -1 until the desktop is told.
constexpr char kHintBackAt[] = "vxHintBackAt";
// Marks a top-level window whose WM_PROTOCOLS leave out WM_TAKE_FOCUS (LeaveTakeFocusOut).
constexpr char kTakeFocusLeftOut[] = "vxTakeFocusLeftOut";
// Marks a top-level window the window manager has put WM_STATE on since the program showed
// it: the window manager has read its hints (it reads them as it maps a window, then says
// so), and the ones it holds back may come back.
constexpr char kHintsTakenIn[] = "vxHintsTakenIn";

// The window activated before the desktop showed it and the window the keyboard went to
// since. Once the desktop showed the first and the second was given the keyboard back,
// the desktop's focus events for the first are the toolkit's early activation until the
// first request sent after that (givenBackBefore, the X sequence number).
struct AwaitedActivation {
    QPointer<QWidget> frame;
    QPointer<QWidget> since;
    bool handedOver = false;  // the desktop gave `frame` the keyboard; the toolkit heard `since` kept it
    bool givenBack = false;
    std::uint16_t givenBackBefore = 0;
};
AwaitedActivation g_awaited;
// The top-level window the program last asked to be the active one.
QPointer<QWidget> g_askedToActivate;
// The window to activate once the desktop shows every window the program has shown
// (HoldActivationUntilAllShown); `generation` tells a wait's end from an earlier one's.
struct HeldActivation {
    bool holding = false;
    QPointer<QWidget> frame;
    unsigned generation = 0;
};
HeldActivation g_held;
// How long a held activation waits for windows the desktop does not show: longer than a
// loaded desktop takes to show one, short for a trader waiting for the keyboard.
constexpr int kHeldActivationWaitMs = 1500;

// The window the program last asked the window manager to give the keyboard (`to`), and
// the window that had it if it was closed. A window manager answering a change the program
// made may give the keyboard to a window of its own choice, after the program's request:
// as it withdraws the closed window (xfwm4: the trading screen beneath the dialog a box
// answered), or as a window shown without the keyboard takes it again (xfwm4: the
// popped-out order panel and the trading screen, shown again after an unlock while the
// program asked for the dialog that had the keyboard), or as it carries out a raise the
// program made to keep a window above another (xfwm4: the notices of the log-in, raised
// over the trading screen as it is shown). The request is made once more then
// (AskOnceMore), unless the trader's input (or a task bar's request to activate a window,
// heard on the program's own connection) came between: when the window manager says it
// has withdrawn the closed window (WM_STATE), or when it asks another window to take the
// keyboard with the time of a hint given back (ICCCM's WM_TAKE_FOCUS, sent with the time
// of the event it answers), not with the time of the trader's click on a title bar, or
// with a time soon after the program raised that window.
struct AskedOfTheDesktop {
    QPointer<QWidget> closed;
    QPointer<QWidget> to;
};
AskedOfTheDesktop g_asked;
// The program's own requests sent in the trader's name (source 2) not heard back yet, by
// window and time: a request of that source heard that is none of them is a task bar's or
// a pager's, the trader's choice of a window, which ends what the program asked before.
std::vector<std::pair<xcb_window_t, xcb_timestamp_t>> g_ownTradersRequests;
constexpr std::size_t kOwnTradersRequestsKept = 32;  // more go unheard only on a lost connection
// The X server's time of the last hint given back that the desktop heard of; 0 for none.
xcb_timestamp_t g_lastHintBackAt = 0;
// The window the program last raised without the keyboard (RaiseShownWithoutKeyboard),
// until the trader's next input: a window manager that takes a raise for an activation
// (i3) activates it in answer (it may say so twice: its request that the window take
// the keyboard, its active window), and is told each time where the keyboard is.
QPointer<QWidget> g_raisedWithoutKeyboard;
// The X server's time of the trader's last key or button press the program took (0 while
// unknown), and whether an activation the program asked for since answered it, and of
// which window: one closed since (a notice the trader clicked and closed with the same
// click) leaves the next activation to answer it.
xcb_timestamp_t g_inputTime = 0;
bool g_inputAnswered = true;
QPointer<QWidget> g_inputAnsweredBy;
// A gesture of the trader's that the desktop took, not yet answered by an activation.
bool g_gestureAnswered = true;

// Since the program last showed a window without the keyboard: whether the keyboard was
// seen leaving a window of the program for a window of the window manager's own. With a
// window shown without the keyboard named active meanwhile, that is the window manager
// giving the keyboard to every window that may take it (NoteFocusingEvery). The keyboard
// must be seen leaving the program: a window manager may keep it in a window of its own
// while it names a window active that it does not give it (herbstluftwm after an unlock,
// with the program's windows shown again), and the program may hear of the keyboard
// leaving it before the show only after it.
struct SinceShownWithoutKeyboard {
    bool shown = false;
    std::uint16_t from = 0;  // the X sequence number from which the X server's events came after the show
    bool leftForManager = false;
};
SinceShownWithoutKeyboard g_sinceShownWithout;

// The windows the program raised only to keep them above another (KeepStacking: the
// notices of the log-in over the trading screen it shows) since the trader's last input,
// with the X server's times before their first raise and their last. xfwm4 takes such a
// raise for a request to activate the window and gives it the keyboard with the time it
// carries the raise out: on a loaded desktop that is later than the program's request
// for the window it activates, sent after the raise, which the X server then refuses. The
// window manager's request that a raised window take the keyboard, of a time from its
// first raise until a moment after its last, is answered as the one that answers a hint
// given back (CAwaitedFocusFilter::TakeFocus). The moment is longer than a loaded desktop
// takes to carry a raise out; a click on the window's title bar within it, which the
// program does not see, is taken for such an answer too. A window manager that gives the
// keyboard only when asked gives it in answer to a request to activate the window (a task
// bar's, just after the raise: openbox): such a request, which the program hears of as the
// window manager does (DesktopActivationHeard.cpp), ends the window's noting, and the
// window keeps the keyboard.
struct RaisedToKeepStacking {
    QPointer<QWidget> frame;
    xcb_timestamp_t first = 0;
    xcb_timestamp_t last = 0;
};
std::vector<RaisedToKeepStacking> g_raisedToKeepStacking;
constexpr xcb_timestamp_t kRaiseCarriedOutWithinMs = 1500;

// X server times grow, and wrap around.
bool TimeBefore(xcb_timestamp_t time, xcb_timestamp_t mark) { return static_cast<std::int32_t>(time - mark) < 0; }

// Asks the window manager for the activation of a shown top-level window with the time
// given (the X server's time now for XCB_CURRENT_TIME); as the trader's own request when
// the trader's last input has not been answered yet, or when `traders` says it is his.
void Ask(QWidget& frame, xcb_timestamp_t time, bool traders = false);
// Gives a window mapped without the keyboard its own hint back.
void GiveKeyboardHintBack(QWidget& frame);

// Leaves WM_TAKE_FOCUS out of the protocols of a window held back from the keyboard where
// the window manager would give it the keyboard for listing it: such a window takes the
// keyboard in no way until its hints come back.
void LeaveTakeFocusOut(QWidget& frame) {
    if (!ManagerFocusesEveryWindowThatMayTakeTheKeyboard()) return;
    frame.setProperty(kTakeFocusLeftOut, true);
    ListTakeFocus(frame, false);
}

// Lists WM_TAKE_FOCUS again for a window that takes the keyboard.
void ListTakeFocusAgain(QWidget& frame) {
    if (!frame.property(kTakeFocusLeftOut).toBool() || (frame.windowFlags() & Qt::WindowDoesNotAcceptFocus)) return;
    frame.setProperty(kTakeFocusLeftOut, QVariant());
    ListTakeFocus(frame, true);
}

// Whether a window held back from the keyboard may have its hints back: the window manager
// has read them as it mapped the window, where it would give the keyboard to a window
// listing WM_TAKE_FOCUS (given back before, they would be what it read).
bool HintsTakenIn(const QWidget& frame) {
    return !frame.property(kTakeFocusLeftOut).toBool() || (frame.windowFlags() & Qt::WindowDoesNotAcceptFocus) ||
           frame.property(kHintsTakenIn).toBool();
}

// The window manager answered a change the program made by moving the keyboard as it
// chose, in an event of the time given (XCB_CURRENT_TIME: the X server's time now).
void AskOnceMore(xcb_timestamp_t time) {
    const QPointer<QWidget> to = g_asked.to;
    if (to && to->isVisible()) Ask(*to, time);
}

// The shown top-level window that keeps the keyboard in place of the awaited one; null
// when none does (a window that takes no keyboard keeps none).
QWidget* Keeper() {
    QWidget* since = g_awaited.since;
    if (!since || !since->isVisible() || since->window() != since || !since->internalWinId()) return nullptr;
    return since->windowFlags() & Qt::WindowDoesNotAcceptFocus ? nullptr : since;
}

// The top-level frame of an X window of the program; null when it is none.
QWidget* TopLevelOf(xcb_window_t window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->internalWinId() == window) return top;
    return nullptr;
}

// Someone asked the window manager to activate the window (a task bar, or the program):
// the keyboard the window manager gives it answers that, not a raise of it.
void ForgetRaised(xcb_window_t window) {
    g_raisedToKeepStacking.erase(std::remove_if(g_raisedToKeepStacking.begin(), g_raisedToKeepStacking.end(),
                                                [window](const RaisedToKeepStacking& raised) {
                                                    return !raised.frame || raised.frame->internalWinId() == window;
                                                }),
                                 g_raisedToKeepStacking.end());
}

// The desktop gives the keyboard to a top-level window a modal dialog blocks: the toolkit
// hears that it came to the dialog, and the dialog is brought forward (the desktop then
// moves the keyboard there too). Keys the desktop sends the blocked window meanwhile go
// to the toolkit's focus window, the dialog; without this the toolkit would route them to
// the blocked window, which drops them (an Esc typed at once after a click on the trading
// screen was lost while 设置触发条件 waited).
void KeepKeyboardInBlockingDialog(xcb_focus_in_event_t& focus) {
    QWidget* top = TopLevelOf(focus.event);
    QWidget* dialog = top ? BlockingDialogFrame(top) : nullptr;
    if (!dialog || !dialog->internalWinId()) return;
    focus.event = static_cast<xcb_window_t>(dialog->internalWinId());
    const QPointer<QWidget> forward = dialog;
    QTimer::singleShot(0, QCoreApplication::instance(), [forward] {
        if (forward && forward->isVisible()) forward->activateWindow();
    });
}

// X sequence numbers are 16 bits in events and wrap around.
bool Before(std::uint16_t sequence, std::uint16_t mark) { return static_cast<std::uint16_t>(sequence - mark) >= 0x8000; }

// The window the window manager names active (EWMH's _NET_ACTIVE_WINDOW); none when it
// names none.
xcb_window_t NamedActive(xcb_connection_t* connection) {
    xcb_window_t active = XCB_WINDOW_NONE;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    FirstValueOf(connection, root, InternAtom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, active);
    return active;
}

// Sees the desktop's focus events before the toolkit does. The keyboard coming to the
// awaited window while another keeps it is told to the toolkit as coming to the keeper
// (so it keeps routing keys there, and its own move away from the keeper just before is
// undone); the keyboard leaving the awaited window again is not told at all. The echoes
// of the toolkit's requests for activation are not told either.
class CAwaitedFocusFilter : public QAbstractNativeEventFilter {
public:
    CAwaitedFocusFilter(xcb_atom_t activeWindow, xcb_atom_t protocols, xcb_atom_t takeFocus, xcb_atom_t wmState)
        : m_ActiveWindow(activeWindow), m_Protocols(protocols), m_TakeFocus(takeFocus), m_WmState(wmState) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* request = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (m_TakeFocus != XCB_ATOM_NONE && request->type == m_Protocols && request->data.data32[0] == m_TakeFocus)
                TakeFocus(request->window, request->data.data32[1]);
            // Such a request reaching the program is only ever its own coming back: pagers
            // and task bars send theirs to the window manager alone.
            return m_ActiveWindow != XCB_ATOM_NONE && request->type == m_ActiveWindow;
        }
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            NoteHintBack(*change);
            if (change->atom == m_ActiveWindow) NoteActiveWindow(*change);
            if (change->atom == m_WmState) NoteHintsTakenIn(*change);
            QPointer<QWidget> closed = g_asked.closed;
            if (change->atom != m_WmState || !closed || change->window != closed->internalWinId()) return false;
            // A task bar's request sent before this word ends the request made once more: the
            // trader chose a window as the closed one went.
            HearActivationRequestsSentSoFar();
            closed = g_asked.closed;
            if (closed && !closed->isVisible()) AskOnceMore(XCB_CURRENT_TIME);
            g_asked.closed = nullptr;  // once
            return false;
        }
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
        // Focus-out events have the same layout.
        auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER) return false;
        if (kind == XCB_FOCUS_IN) KeepKeyboardInBlockingDialog(*focus);
        if (kind == XCB_FOCUS_OUT) NoteKeyboardLeft(*focus);
        if (KeepKeyboardGivenBack(*focus, kind == XCB_FOCUS_IN)) return false;
        if (!g_awaited.frame) return false;
        if (g_awaited.givenBack && !Before(focus->sequence, g_awaited.givenBackBefore)) {
            g_awaited = {};
            return false;
        }
        QWidget* frame = g_awaited.frame;
        const bool ofFrame = focus->event == static_cast<xcb_window_t>(frame->internalWinId());
        if (kind == XCB_FOCUS_OUT) {
            const bool unheard = ofFrame && g_awaited.handedOver;
            if (ofFrame) g_awaited.handedOver = false;
            return unheard;
        }
        if (!frame->isVisible()) {
            g_awaited = {};  // hidden: it takes no keyboard
            return false;
        }
        if (!ofFrame) return false;
        QWidget* keeper = Keeper();
        if (!keeper) return false;
        focus->event = static_cast<xcb_window_t>(keeper->internalWinId());
        g_awaited.handedOver = true;
        return false;
    }

private:
    // The window manager gives the keyboard to a window by asking it to take it (ICCCM's
    // WM_TAKE_FOCUS) where the window's hint says it takes none: so i3 does for a window
    // mapped without the keyboard, when the program activates it. Unanswered, the window
    // manager would show the window as the active one while the X server's keyboard stays
    // where it was, and the keys typed into it went to another window. A request sent
    // while the hint said so is answered only for the window the program asked to be the
    // active one: a notice shown without the keyboard never takes it. One sent after the
    // window manager heard the hint given back mostly comes with the keyboard given by the
    // window manager itself; answered late it must not take the keyboard back from where
    // the trader has put it since (a click on another window): see TakeTheKeyboardAskedFor.
    static void TakeFocus(xcb_window_t window, xcb_timestamp_t time) {
        QWidget* top = TopLevelOf(window);
        xcb_connection_t* connection = X11Connection();
        if (!top || !connection || !top->isVisible() || (top->windowFlags() & Qt::WindowDoesNotAcceptFocus)) return;
        if (!g_raisedToKeepStacking.empty()) HearActivationRequestsSentSoFar();
        if (const QPointer<QWidget> to = g_asked.to;
            to && to != top && to->isVisible() && (AnswersAHintGivenBack(*top, time) || AnswersARaise(*top, *to, time))) {
            // The window asked for takes the keyboard at once, as the window manager asked a
            // window of the program to take it (keys typed meanwhile would go to the other),
            // and the window manager is told, so that its active window agrees. The X
            // server refuses the move when the keyboard moved after the window manager's
            // request (the trader clicked a title bar since, which the program hears of
            // only after this): his choice then stands, and the window manager is not asked,
            // as it would take the request for a new one. Nor is it when it has given the
            // window the keyboard since (the program's request came after).
            const auto asked = static_cast<xcb_window_t>(to->internalWinId());
            if (HasInputFocus(connection, asked)) return;  // the window manager has given it since
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, asked, time);
            if (HasInputFocus(connection, asked)) AskOnceMore(time);
            return;
        }
        if (g_askedToActivate == top && AskedWhileHintHeldBack(*top, time)) {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, time);
            xcb_flush(connection);
            return;
        }
        if (AskedWhileHintHeldBack(*top, time) || g_raisedWithoutKeyboard == top)
            TellWhereTheKeyboardIs(connection, *top, time);
        else
            TakeTheKeyboardAskedFor(connection, *top, window, time);
    }

    // The window manager names a window that takes the keyboard its active one and asks it
    // to take the keyboard, while the X server's keyboard is elsewhere: the window takes
    // it, as ICCCM asks of a window told so. Such a window manager keeps treating a window
    // whose hint said it takes no keyboard as it mapped it as one that takes none, also
    // once the hint is back: it gives it the keyboard in no other way (herbstluftwm, with
    // the windows shown again after an unlock: the keys typed into 银期转账 went nowhere,
    // and the trading screen, clicked as 银期转账 closed, never took the keyboard from the
    // order panel). With the request's time, or, for a request without one, the X server's
    // time before the window manager's word is read: the X server refuses the move when
    // the keyboard moved after it (the trader's click elsewhere since). Not for a window
    // a modal dialog blocks: the dialog takes the keyboard in its place.
    static void TakeTheKeyboardAskedFor(xcb_connection_t* connection, QWidget& top, xcb_window_t window,
                                        xcb_timestamp_t time) {
        if (BlockingDialogFrame(&top)) return;
        if (time == XCB_CURRENT_TIME && !ServerTimeNow(time)) return;
        if (NamedActive(connection) != window || HasInputFocus(connection, window)) return;
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, time);
        xcb_flush(connection);
    }

    // A window shown without the keyboard that the window manager takes for the active one
    // all the same (herbstluftwm, whose stock rule focuses every new window, says so in
    // _NET_ACTIVE_WINDOW and leaves the X server's keyboard where it was; i3 asks the window
    // to take it): the keyboard stays where it is, and the window manager is told which
    // window has it, so that it shows that one as active, and does not hand the keyboard
    // to another window of its choice as this one goes (the next notice, which took the
    // keys typed then). The request is the trader's: it names where his keys go (a window
    // manager that keeps windows from taking the keyboard, herbstluftwm, refuses others).
    // A window manager that names the window with the keyboard active already has nothing
    // to be told: told all the same, it may hear the request only after the trader has
    // clicked another window's title bar, which the program does not see, and take the
    // keyboard back from where he put it, as the request is his (openbox asks the trading
    // screen, shown again after an unlock, to take the keyboard, and has given it to the
    // dialog that had it by the time the program hears that request). The window manager's word
    // is read before the X server's keyboard: a click on the shown window between the two
    // finds the keyboard there, and nothing is asked.
    static void TellWhereTheKeyboardIs(xcb_connection_t* connection, QWidget& shown, xcb_timestamp_t time) {
        const xcb_window_t active = NamedActive(connection);
        xcb_get_input_focus_reply_t* now = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        QWidget* holder = now ? TopLevelOf(now->focus) : nullptr;
        std::free(now);
        if (holder && holder != &shown && holder->isVisible() && active != static_cast<xcb_window_t>(holder->internalWinId()))
            Ask(*holder, time, true);
        // A window raised without the keyboard takes it again once the window manager has
        // been told (the request above comes before the hint).
        if (g_raisedWithoutKeyboard == &shown && !g_held.holding) GiveKeyboardHintBack(shown);
    }

    // The window manager named its active window (on the root window).
    void NoteActiveWindow(const xcb_property_notify_event_t& change) {
        xcb_connection_t* connection = X11Connection();
        if (!connection || change.state != XCB_PROPERTY_NEW_VALUE) return;
        xcb_window_t active = XCB_WINDOW_NONE;
        FirstValueOf(connection, change.window, m_ActiveWindow, XCB_ATOM_WINDOW, active);
        QWidget* top = active != XCB_WINDOW_NONE ? TopLevelOf(active) : nullptr;
        if (top && g_askedToActivate == top) TakeTheKeyboardNamedActive(connection, *top, active, change.time);
        if (top) NoteFocusingEvery(connection, *top);
        if (!top || !top->isVisible() || g_askedToActivate == top) return;
        if (!AskedWhileHintHeldBack(*top, change.time) && g_raisedWithoutKeyboard != top) return;
        TellWhereTheKeyboardIs(connection, *top, XCB_CURRENT_TIME);
    }

    // The keyboard left a top-level window of the program (not for a window inside it, nor
    // for a grab of the keys): into a window of the window manager's own, after the program
    // showed a window without the keyboard, is what NoteFocusingEvery looks for.
    void NoteKeyboardLeft(const xcb_focus_out_event_t& focus) {
        xcb_connection_t* connection = X11Connection();
        if (!connection || !g_sinceShownWithout.shown || g_sinceShownWithout.leftForManager) return;
        if (Before(focus.sequence, g_sinceShownWithout.from) || focus.mode == XCB_NOTIFY_MODE_GRAB ||
            focus.mode == XCB_NOTIFY_MODE_UNGRAB || focus.detail == XCB_NOTIFY_DETAIL_INFERIOR || !TopLevelOf(focus.event))
            return;
        if (!WindowOfTheManager(connection, KeyboardNow(connection))) return;
        g_sinceShownWithout.leftForManager = true;
        // The window manager may have named the window active before it moved the keyboard.
        const xcb_window_t active = NamedActive(connection);
        if (QWidget* top = active != XCB_WINDOW_NONE ? TopLevelOf(active) : nullptr) NoteFocusingEvery(connection, *top);
    }

    // The window manager names a window active that the program did not ask it to activate,
    // whose hint says it takes no keyboard but that lists WM_TAKE_FOCUS, with the X server's
    // keyboard in a window of the window manager's own, where it went from a window of the
    // program since the program showed a window without the keyboard: the window manager
    // gives the keyboard to every window that may take it. From now on a window held back
    // from the keyboard lists no WM_TAKE_FOCUS, this one included, and the window the
    // program asked for is asked for once more.
    static void NoteFocusingEvery(xcb_connection_t* connection, QWidget& top) {
        if (!g_sinceShownWithout.leftForManager || g_askedToActivate == &top || !top.isVisible() ||
            !top.property(kKeyboardHeldBack).toBool() || top.property(kTakeFocusLeftOut).toBool() ||
            (top.windowFlags() & Qt::WindowDoesNotAcceptFocus) || !WindowOfTheManager(connection, KeyboardNow(connection)))
            return;
        g_sinceShownWithout = {};
        NoteManagerFocusesEveryWindowThatMayTakeTheKeyboard();
        LeaveTakeFocusOut(top);
        const QPointer<QWidget> asked = g_askedToActivate;
        if (asked && asked->isVisible() && !asked->property(kKeyboardHeldBack).toBool()) Ask(*asked, XCB_CURRENT_TIME, true);
    }

    // The window that has the X server's keyboard now.
    static xcb_window_t KeyboardNow(xcb_connection_t* connection) {
        xcb_get_input_focus_reply_t* now = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t focus = now ? now->focus : xcb_window_t{XCB_WINDOW_NONE};
        std::free(now);
        return focus;
    }

    // Whether the X server has the keyboard in the window now.
    static bool HasInputFocus(xcb_connection_t* connection, xcb_window_t window) {
        xcb_get_input_focus_reply_t* now = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const bool in = now && now->focus == window;
        std::free(now);
        return in;
    }

    // Whether the window manager sent its request of `time` while the window's hint said
    // it takes no keyboard, as far as the window manager knew: the window is held back
    // still, or the window manager had not heard yet that it is no more (X server times
    // grow, and every event a window manager heard after the change bears a later one).
    static bool AskedWhileHintHeldBack(const QWidget& top, xcb_timestamp_t time) {
        if (top.property(kKeyboardHeldBack).toBool()) return true;
        const QVariant back = top.property(kHintBackAt);
        if (!back.isValid()) return false;  // never held back
        const qint64 at = back.toLongLong();
        return at < 0 || (time != XCB_CURRENT_TIME && TimeBefore(time, static_cast<xcb_timestamp_t>(at)));
    }

    // Whether the window manager's request of `time` that the window take the keyboard is
    // its own answer to a hint given back: the window takes the keyboard, the window manager
    // had heard so, and the time is that of a hint given back, none later (a click on the
    // window's title bar comes with the click's time).
    static bool AnswersAHintGivenBack(const QWidget& top, xcb_timestamp_t time) {
        if (top.property(kKeyboardHeldBack).toBool() || time == XCB_CURRENT_TIME || g_lastHintBackAt == 0) return false;
        const qint64 back = top.property(kHintBackAt).toLongLong();
        return back > 0 && !TimeBefore(time, static_cast<xcb_timestamp_t>(back)) && !TimeBefore(g_lastHintBackAt, time);
    }

    // Whether the window manager's request of `time` that the window take the keyboard is
    // its answer to the program's raise of it to keep it above another, made while the
    // window asked for (`to`) is the one the program last activated.
    static bool AnswersARaise(const QWidget& top, const QWidget& to, xcb_timestamp_t time) {
        if (time == XCB_CURRENT_TIME || g_askedToActivate != &to) return false;
        for (const RaisedToKeepStacking& raised : g_raisedToKeepStacking)
            if (raised.frame == &top)
                return !TimeBefore(time, raised.first) && TimeBefore(time, raised.last + kRaiseCarriedOutWithinMs);
        return false;
    }

    // The window manager put WM_STATE on a window of the program (it maps it, or has mapped
    // it): it has read its hints. Hints held back of a window the desktop shows come back.
    void NoteHintsTakenIn(const xcb_property_notify_event_t& change) {
        QWidget* top = change.state == XCB_PROPERTY_NEW_VALUE ? TopLevelOf(change.window) : nullptr;
        xcb_connection_t* connection = X11Connection();
        if (!top || !top->isVisible() || !connection) return;
        constexpr std::uint32_t kNormal = 1, kIconic = 3;
        std::uint32_t state = 0;
        FirstValueOf(connection, change.window, m_WmState, m_WmState, state);
        if (state != kNormal && state != kIconic) return;  // withdrawn: the word of an earlier hide
        top->setProperty(kHintsTakenIn, true);
        if (top->property(kTakeFocusLeftOut).toBool() && ShownByTheDesktop(*top) && !g_held.holding && g_raisedWithoutKeyboard != top)
            GiveKeyboardHintBack(*top);
    }

    // The window manager names the window the program asked for its active one (`active`,
    // EWMH's _NET_ACTIVE_WINDOW) while the window takes the keyboard and the X server's
    // keyboard is in a window the program did not make: the window manager took the window
    // for its focused one at a moment it could not give it the keyboard (awesome: as its
    // hint said it takes none, or before awesome had put it among the windows it shows) and
    // put the X server's keyboard into a window of its own in its place. Such a window
    // manager answers no later request to activate it (awesome: the keys typed after an
    // unlock, or after the log-in, went nowhere). The window takes the keyboard itself, as
    // ICCCM lets a window the window manager has given the keyboard do, with the time of the
    // window manager's word: the X server refuses the move when the keyboard moved after
    // that (the trader clicked another program). None and the pointer's root are no window
    // manager's keeping of the keyboard.
    static void TakeTheKeyboardNamedActive(xcb_connection_t* connection, QWidget& top, xcb_window_t active,
                                           xcb_timestamp_t time) {
        const auto window = static_cast<xcb_window_t>(top.internalWinId());
        if (!window || active != window || !top.isVisible() || top.property(kKeyboardHeldBack).toBool() ||
            (top.windowFlags() & Qt::WindowDoesNotAcceptFocus) || BlockingDialogFrame(&top))
            return;
        xcb_get_input_focus_reply_t* now = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t focus = now ? now->focus : xcb_window_t{XCB_WINDOW_NONE};
        std::free(now);
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const bool ours = (focus & ~setup->resource_id_mask) == setup->resource_id_base;
        if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || ours) return;
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, time);
        xcb_flush(connection);
    }

    // The desktop hears that a window's hint was given back.
    static void NoteHintBack(const xcb_property_notify_event_t& change) {
        if (change.atom != XCB_ATOM_WM_HINTS) return;
        QWidget* top = TopLevelOf(change.window);
        if (!top || top->property(kHintBackAt).toLongLong() >= 0) return;
        top->setProperty(kHintBackAt, static_cast<qint64>(change.time));
        g_lastHintBackAt = change.time;
    }

    const xcb_atom_t m_ActiveWindow;  // _NET_ACTIVE_WINDOW
    const xcb_atom_t m_Protocols;     // WM_PROTOCOLS
    const xcb_atom_t m_TakeFocus;     // WM_TAKE_FOCUS
    const xcb_atom_t m_WmState;       // WM_STATE
};

// The nine fields of the window's WM_HINTS (ICCCM 4.1.7), each 0 where it has none.
using WmHints = std::array<std::uint32_t, 9>;
constexpr std::uint32_t kInputHint = 1;  // the flag that says the input field holds a value
constexpr std::uint32_t kStateHint = 2;  // the same for the initial state
constexpr std::uint32_t kNormalState = 1, kIconicState = 3;

WmHints WmHintsOf(xcb_connection_t* connection, xcb_window_t window) {
    WmHints hints{};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (reply && reply->format == 32)
        std::memcpy(hints.data(), xcb_get_property_value(reply),
                    std::min<std::size_t>(sizeof hints, static_cast<std::size_t>(xcb_get_property_value_length(reply))));
    std::free(reply);
    return hints;
}

void WriteWmHints(xcb_connection_t* connection, xcb_window_t window, const WmHints& hints) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints.data());
    xcb_flush(connection);
}

// Writes the input field of the window's WM_HINTS, keeping the others.
void SetInputHint(xcb_connection_t* connection, xcb_window_t window, bool input) {
    WmHints hints = WmHintsOf(connection, window);
    hints[0] |= kInputHint;
    hints[1] = input ? 1 : 0;
    WriteWmHints(connection, window, hints);
}

// Gives a window mapped without the keyboard its own hint back.
void GiveKeyboardHintBack(QWidget& frame) {
    if (!frame.property(kKeyboardHeldBack).toBool()) return;
    frame.setProperty(kKeyboardHeldBack, QVariant());
    frame.setProperty(kHintBackAt, qint64{-1});
    if (xcb_connection_t* connection = X11Connection(); connection && frame.internalWinId())
        SetInputHint(connection, static_cast<xcb_window_t>(frame.internalWinId()),
                     !(frame.windowFlags() & Qt::WindowDoesNotAcceptFocus));
    // WM_TAKE_FOCUS comes back after the hint: the window manager does not find the window
    // listing it while its hint still says it takes no keyboard (see LeaveTakeFocusOut).
    ListTakeFocusAgain(frame);
}

// Tells the window manager that the trader's last input went to the window (EWMH's
// _NET_WM_USER_TIME), on the window the toolkit names for it (_NET_WM_USER_TIME_WINDOW)
// or the window itself.
void SetUserTime(xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t time) {
    xcb_window_t holder = window;
    FirstValueOf(connection, window, InternAtom(connection, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW, holder);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, holder, InternAtom(connection, "_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &time);
}

// Installed before the program shows or activates its first window.
void InstallActivationFilterOnce() {
    static bool installed = false;
    xcb_connection_t* connection = X11Connection();
    if (installed || !connection) return;
    installed = true;
    HearActivationRequests([](std::uint32_t window, std::uint32_t source, xcb_timestamp_t time) {
        ForgetRaised(window);
        constexpr std::uint32_t kFromTrader = 2;
        if (source != kFromTrader) return;
        auto& own = g_ownTradersRequests;
        const auto it = std::find(own.begin(), own.end(), std::make_pair(xcb_window_t{window}, time));
        if (it != own.end()) {
            own.erase(it);
            return;
        }
        g_asked = {};  // a task bar's: the window manager's next moves are the trader's
        ForgetKeyboardGivenBack(nullptr);
    });
    // Lives as long as the application.
    qGuiApp->installNativeEventFilter(new CAwaitedFocusFilter(InternAtom(connection, "_NET_ACTIVE_WINDOW"),
                                                              InternAtom(connection, "WM_PROTOCOLS"),
                                                              InternAtom(connection, "WM_TAKE_FOCUS"),
                                                              InternAtom(connection, "WM_STATE")));
}

}  // namespace

// On X11 a window shown a moment ago is mapped a little later. A window hidden and shown
// again at once still reads as exposed until the desktop's word of the hide arrives, so
// only an exposure after the show counts.
bool ShownByTheDesktop(QWidget& frame) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    const QWindow* window = frame.windowHandle();
    return window && window->isExposed() && !frame.property(kAwaitingExposure).toBool();
}

namespace {

void Ask(QWidget& frame, xcb_timestamp_t time, bool forTrader) {
    xcb_connection_t* connection = X11Connection();
    QWindow* window = frame.windowHandle();
    QWindow* focus = QGuiApplication::focusWindow();
    if (!connection || !window || !ShownByTheDesktop(frame)) return;
    QWidget* closed = focus ? TopLevelOf(static_cast<xcb_window_t>(focus->winId())) : nullptr;
    // The window asked for last, closed since, is the one closed when the toolkit has not
    // heard yet that it has the keyboard (a notice activated for the click that closed it).
    if (!closed || closed->isVisible()) closed = g_asked.to;
    g_asked = {closed && closed != &frame && !closed->isVisible() ? closed : nullptr, &frame};
    const bool inProgram = !g_inputAnswered || (g_inputAnsweredBy && !g_inputAnsweredBy->isVisible());
    const bool traders = forTrader || inProgram || !g_gestureAnswered;
    g_inputAnswered = g_gestureAnswered = true;
    g_inputAnsweredBy = &frame;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(frame.winId());
    request.type = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    constexpr std::uint32_t kFromApplication = 1, kFromTrader = 2;
    request.data.data32[0] = traders ? kFromTrader : kFromApplication;
    // Without a time of its own the window manager would take one of its choosing.
    if (time == XCB_CURRENT_TIME) ServerTimeNow(time);
    request.data.data32[1] = time;
    if (traders) {
        if (g_ownTradersRequests.size() >= kOwnTradersRequestsKept) g_ownTradersRequests.erase(g_ownTradersRequests.begin());
        g_ownTradersRequests.emplace_back(request.window, time);
    }
    request.data.data32[2] = focus ? static_cast<xcb_window_t>(focus->winId()) : xcb_window_t{XCB_WINDOW_NONE};
    if (inProgram && g_inputTime != 0) SetUserTime(connection, request.window, g_inputTime);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

}  // namespace

// With the X server's time now, so that the X server does not refuse the keyboard's move
// as older than the last one.
void AskDesktopToActivate(QWidget& frame) { Ask(frame, XCB_CURRENT_TIME); }

void NoteTradersGesture() { g_gestureAnswered = false; }

void HandKeyboardOver(QWidget& from, QWidget& to) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !from.internalWinId() || !to.internalWinId() || !to.isVisible() || !ShownByTheDesktop(to)) return;
    xcb_get_input_focus_reply_t* now = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool has = now && now->focus == static_cast<xcb_window_t>(from.internalWinId());
    std::free(now);
    if (!has) return;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    ServerTimeNow(time);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(to.internalWinId()), time);
    xcb_flush(connection);
}

void MapWithoutKeyboard(QWidget& frame, bool without) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    if (!without) {
        GiveKeyboardHintBack(frame);
        return;
    }
    frame.setProperty(kKeyboardHeldBack, true);
    SetInputHint(connection, static_cast<xcb_window_t>(frame.winId()), false);
    LeaveTakeFocusOut(frame);
    // The question after the hint marks where the X server's events after the show begin.
    const xcb_get_input_focus_cookie_t mark = xcb_get_input_focus(connection);
    xcb_discard_reply(connection, mark.sequence);
    xcb_flush(connection);
    g_sinceShownWithout = {true, static_cast<std::uint16_t>(mark.sequence), false};
}

void MapInNormalState(QWidget& frame) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !frame.internalWinId()) return;
    const auto window = static_cast<xcb_window_t>(frame.internalWinId());
    WmHints hints = WmHintsOf(connection, window);
    if (!(hints[0] & kStateHint) || hints[2] != kIconicState) return;
    hints[2] = kNormalState;
    WriteWmHints(connection, window, hints);
}

namespace {

// Whether a window the program has shown is not on the desktop yet (a minimised one is
// not shown there until it is brought back).
bool SomeAwaitingTheDesktop() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !top->isMinimized() && top->property(kAwaitingExposure).toBool()) return true;
    return false;
}

// Ends the wait of a held activation: the windows on the desktop take the keyboard again,
// and the window held is activated (when `activate`: all are shown, or the wait is over).
void EndHeldActivation(bool activate) {
    if (!g_held.holding) return;
    const QPointer<QWidget> frame = g_held.frame;
    g_held = {false, nullptr, g_held.generation + 1};
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && ShownByTheDesktop(*top)) GiveKeyboardHintBack(*top);
    if (WindowData* d = activate && frame && frame->isVisible() ? DataOfWidget(frame) : nullptr) SetActiveWindow(d->hwnd);
}

}  // namespace

bool HoldActivationUntilAllShown(QWidget& frame) {
    InstallActivationFilterOnce();
    if (!X11Connection() || !SomeAwaitingTheDesktop()) return false;
    EndHeldActivation(false);
    // It takes the place of a window activated before the desktop showed it, and the window
    // manager's requests that another window take the keyboard go unanswered.
    g_awaited = {};
    g_askedToActivate = &frame;
    g_held = {true, &frame, g_held.generation + 1};
    const unsigned generation = g_held.generation;
    QTimer::singleShot(kHeldActivationWaitMs, QCoreApplication::instance(), [generation] {
        if (g_held.generation == generation) EndHeldActivation(true);
    });
    return true;
}

namespace {

// Marks a top-level window to be brought forward once the desktop shows it.
constexpr char kRaiseOnceShown[] = "vxRaiseOnceShown";

// Whether the window belongs to `owner` (is its transient, or one of a transient of it).
bool BelongsTo(const QWidget& frame, const QWidget& owner) {
    for (const QWindow* w = frame.windowHandle(); w; w = w->transientParent())
        if (w == owner.windowHandle()) return true;
    return false;
}

// The window holding a top-level window on the screen (a window manager's frame): its
// ancestor that is a child of the root window.
xcb_window_t FrameOf(xcb_connection_t* connection, xcb_window_t window) {
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
        const xcb_window_t root = tree ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
        std::free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root) return window;
        window = parent;
    }
}

// Whether the program put `other` on top before `frame` (a notice older than it).
bool BroughtForwardBefore(const QWidget& other, const QWidget& frame) {
    const WindowData* o = DataOfWidget(&other);
    const WindowData* d = DataOfWidget(&frame);
    return o && d && o->stackedAt < d->stackedAt;
}

// Whether another window of the program shown without the keyboard (a notice) lies above
// the window on the screen, as the X server stacks the frames that hold them (window
// managers do not all write their own list of the stacking bottom first). The window it
// belongs to is none: the window manager keeps it above that one itself, once it has
// taken a restack of them both in. Nor is a notice the program brought forward after this
// window: a notice shown first that the desktop shows only after a newer one (a loaded
// desktop) stays beneath that one.
bool CoveredByAnotherNotice(xcb_connection_t* connection, const QWidget& frame) {
    std::vector<xcb_window_t> notices;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != &frame && other->isVisible() && other->internalWinId() &&
            other->testAttribute(Qt::WA_ShowWithoutActivating) && !other->isActiveWindow() && !BelongsTo(frame, *other) &&
            BroughtForwardBefore(*other, frame))
            notices.push_back(FrameOf(connection, static_cast<xcb_window_t>(other->internalWinId())));
    if (notices.empty()) return false;
    const xcb_window_t own = FrameOf(connection, static_cast<xcb_window_t>(frame.internalWinId()));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    bool covered = false;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const xcb_window_t* end = children + xcb_query_tree_children_length(tree);
        const xcb_window_t* at = std::find(children, end, own);
        for (const xcb_window_t* above = at == end ? end : at + 1; above != end && !covered; ++above)
            covered = std::find(notices.begin(), notices.end(), *above) != notices.end();
    }
    std::free(tree);
    return covered;
}

// How long a window raised without the keyboard keeps its hint that it takes none at
// most, when the window manager does not name it active in answer.
constexpr int kRaiseHintHeldMs = 1000;

// Brings a shown window forward while its hint says it takes no keyboard: it is raised,
// and where the window manager raises a window only as it activates it (i3, whose
// floating windows take no raise of their own) its activation is asked for too. The
// window manager does not give it the X server's keyboard then, and once it names the
// window active it is told where the keyboard is (TellWhereTheKeyboardIs); the hint comes
// back after that, so that the window manager never finds its active window taking the
// keyboard again (openbox would give it the keyboard then).
void RaiseHeldBack(xcb_connection_t* connection, QWidget& frame) {
    const auto window = static_cast<xcb_window_t>(frame.internalWinId());
    if (!frame.property(kKeyboardHeldBack).toBool()) SetInputHint(connection, window, false);
    frame.setProperty(kKeyboardHeldBack, true);
    LeaveTakeFocusOut(frame);
    g_raisedWithoutKeyboard = &frame;
    const QPointer<QWidget> raised = &frame;
    QTimer::singleShot(kRaiseHintHeldMs, QCoreApplication::instance(), [raised] {
        if (raised && !g_held.holding) GiveKeyboardHintBack(*raised);
    });
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    constexpr std::uint32_t kFromApplication = 1;
    request.data.data32[0] = kFromApplication;
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    ServerTimeNow(now);
    request.data.data32[1] = now;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

}  // namespace

void RaiseShownWithoutKeyboard(QWidget& frame) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !frame.internalWinId() || !frame.isVisible()) return;
    InstallActivationFilterOnce();
    if (!ShownByTheDesktop(frame)) {
        frame.setProperty(kRaiseOnceShown, true);  // the window manager places it as it maps it
        return;
    }
    if (CoveredByAnotherNotice(connection, frame)) RaiseHeldBack(connection, frame);
}

void NoteShownByProgram(QWidget& frame) {
    InstallActivationFilterOnce();
    frame.setProperty(kAwaitingExposure, true);
    frame.setProperty(kHintsTakenIn, QVariant());
    if (g_asked.closed == &frame) g_asked.closed = nullptr;  // shown again: it was not closed
    if (g_awaited.frame == &frame) g_awaited = {};  // it was hidden: what it awaited is over
}

void NoteActivation(QWidget& frame) {
    InstallActivationFilterOnce();
    ForgetKeyboardGivenBack(&frame);
    // The window manager may give it the keyboard now: one whose hint still says it takes
    // none takes it when the window manager tells it to (WM_TAKE_FOCUS, answered by
    // CAwaitedFocusFilter for the window the program asked to be the active one).
    ListTakeFocusAgain(frame);
    EndHeldActivation(false);  // the program activates a window now
    g_askedToActivate = &frame;
    if (!ShownByTheDesktop(frame)) {
        g_awaited = {&frame, nullptr};
    } else if (g_awaited.frame == &frame) {
        g_awaited = {};  // activated again once shown: it takes the keyboard
    } else if (g_awaited.frame) {
        g_awaited.since = &frame;
    }
}

namespace {

// The desktop has shown a window the program showed: the windows it owns that are shown
// already (notices of the login, shown while the trading screen was not) are told their
// owner again, now that the window manager manages it, and come on top of it. A window
// manager that took the hint while the owner was not on the screen kept them as windows
// of no owner, and the owner, shown later, would cover them.
void KeepOwnedAboveOnceShown(QWidget& top) {
    WindowData* d = DataOfWidget(&top);
    xcb_connection_t* connection = X11Connection();
    if (!d || !connection) return;
    const xcb_window_t owner = static_cast<xcb_window_t>(top.internalWinId());
    for (HWND hwnd : d->owned) {
        const WindowData* o = Data(hwnd);
        if (!o || !o->frame || !o->frame->isVisible() || !o->frame->internalWinId()) continue;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(o->frame->internalWinId()),
                            XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    }
    xcb_flush(connection);
    KeepStacking(d->hwnd);
}

}  // namespace

void ActivateOnceShown(QWindow* window) {
    if (!window->isExposed()) return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window || !top->property(kAwaitingExposure).toBool()) continue;
        top->setProperty(kAwaitingExposure, QVariant());
        // A window manager may place a window mapped without the keyboard beneath the
        // program's others (i3, under the floating windows that had the keyboard once).
        bool raised = false;
        if (top->property(kRaiseOnceShown).toBool()) {
            top->setProperty(kRaiseOnceShown, QVariant());
            xcb_connection_t* connection = X11Connection();
            raised = connection && CoveredByAnotherNotice(connection, *top);
            if (raised) RaiseHeldBack(connection, *top);
        }
        if (!g_held.holding && !raised && HintsTakenIn(*top)) GiveKeyboardHintBack(*top);
        KeepOwnedAboveOnceShown(*top);
    }
    if (g_held.holding) {
        if (!SomeAwaitingTheDesktop()) EndHeldActivation(true);
        return;
    }
    QWidget* frame = g_awaited.frame;
    if (!frame || frame->windowHandle() != window || g_awaited.givenBack) return;
    QWidget* keeper = Keeper();
    xcb_connection_t* connection = X11Connection();
    if (!keeper || !connection) {
        g_awaited = {};
        AskDesktopToActivate(*frame);
        return;
    }
    // The toolkit has just asked the desktop to give the shown window the keyboard; this
    // request comes after it, and the question after both marks where the focus events
    // they cause end.
    keeper->activateWindow();
    const xcb_get_input_focus_cookie_t mark = xcb_get_input_focus(connection);
    xcb_discard_reply(connection, mark.sequence);
    xcb_flush(connection);
    g_awaited.givenBack = true;
    g_awaited.givenBackBefore = static_cast<std::uint16_t>(mark.sequence);
}

void NoteRaisedToKeepStacking(QWidget& frame) {
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    if (!X11Connection() || !ServerTimeNow(now)) return;
    InstallActivationFilterOnce();
    // Those gone, or raised longer ago than the window manager takes, are forgotten.
    g_raisedToKeepStacking.erase(std::remove_if(g_raisedToKeepStacking.begin(), g_raisedToKeepStacking.end(),
                                                [now](const RaisedToKeepStacking& raised) {
                                                    return !raised.frame ||
                                                           !TimeBefore(now, raised.last + kRaiseCarriedOutWithinMs);
                                                }),
                                 g_raisedToKeepStacking.end());
    for (RaisedToKeepStacking& raised : g_raisedToKeepStacking)
        if (raised.frame == &frame) {
            raised.last = now;
            return;
        }
    g_raisedToKeepStacking.push_back({&frame, now, now});
}

void NoteInputElsewhere(QWidget* target, unsigned long time) {
    ForgetKeyboardGivenBack(target ? target->window() : nullptr);
    g_raisedToKeepStacking.clear();  // the trader acts: the window manager's next moves may be his
    if (time != 0) g_inputTime = static_cast<xcb_timestamp_t>(time);
    g_inputAnswered = false;
    g_raisedWithoutKeyboard = nullptr;  // the trader acts: what the window manager does next is his
    if (target && target->window() != g_held.frame) EndHeldActivation(false);  // the trader chose another
    g_asked = {};
    if (!g_awaited.frame || !target) return;
    QWidget* top = target->window();
    if (top == g_awaited.frame) {
        g_awaited.since = nullptr;  // the trader chose the awaited window himself
        return;
    }
    // A press on a window a box waiting for an answer blocks leaves the keyboard to the box.
    if (const WindowData* d = DataOfWidget(top); d && d->topDisabled) return;
    g_awaited.since = top;
}

}  // namespace UiPrivate
}  // namespace Platform
