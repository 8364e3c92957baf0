// The desktop journeys' hand: clicks and keys through the X server, at the places it says.
#include "XHand.h"

#include <X11/keysym.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "app/docking/Pane.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTransferMoney.h"
#include "login/DialogLogin.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "views/ViewOrderAlive.h"

namespace Journey {

using namespace Platform;

bool ServerWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & 0x7F;
    if (kind == XCB_PROPERTY_NOTIFY && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == mark_) ++marks;
    if (kind == XCB_BUTTON_PRESS) ++presses;
    if (kind == XCB_BUTTON_RELEASE) ++releases;
    // An input extension's device event: its kind at byte 8, the device at 10 and the
    // device it came from at 56; a master device's event names a device under it.
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    constexpr std::uint16_t kButtonPress = 4, kButtonRelease = 5;
    if (kind == XCB_GE_GENERIC && generic->extension == inputExtension_ &&
        (generic->event_type == kButtonPress || generic->event_type == kButtonRelease)) {
        std::uint16_t device = 0, source = 0;
        std::memcpy(&device, reinterpret_cast<const char*>(event) + 10, sizeof device);
        std::memcpy(&source, reinterpret_cast<const char*>(event) + 56, sizeof source);
        if (device != source) ++(generic->event_type == kButtonPress ? presses : releases);
    }
    return false;
}

XHand::XHand(Trader& trader) : trader_(trader), watch_(x_.MarkAtom(), x_.InputExtension()) {
    EXPECT_TRUE(x_.Connected()) << "no X display";
    QCoreApplication::instance()->installNativeEventFilter(&watch_);
}

XHand::~XHand() {
    if (held_) x_.KeyUp(held_);
    QCoreApplication::instance()->removeNativeEventFilter(&watch_);
}

void XHand::Hold(xcb_keysym_t key, int ms) {
    if (held_) x_.KeyUp(held_);
    held_ = key;
    x_.KeyDown(key);
    if (!release_) {
        release_ = std::make_unique<QTimer>();
        release_->setSingleShot(true);
        QObject::connect(release_.get(), &QTimer::timeout, [this] {
            x_.KeyUp(held_);
            held_ = 0;
        });
    }
    release_->start(ms);
}

xcb_window_t XHand::Window(HWND top) { return static_cast<xcb_window_t>(Testing::NativeWindow(top)); }

HWND XHand::Edit(HWND input) {
    HWND edit = GetWindow(input, GW_CHILD);
    return edit ? edit : input;
}

bool XHand::HasKeyboard(HWND top) { return HasKeyboardIn(Window(top)); }

bool XHand::HasKeyboardIn(xcb_window_t window) { return x_.ActiveWindow() == window && x_.Focus() == window; }

void XHand::Settle() {
    const int before = watch_.marks;
    x_.Mark(Window(trader_.LoginDialog()));
    EXPECT_TRUE(trader_.WaitFor([&] { return watch_.marks > before; }, 10000)) << "the terminal does not hear the X server";
    trader_.HandleQueued();
}

void XHand::AwaitDesktop() {
    // Twice: the terminal's answer to the window manager's moves, and the window manager's
    // carrying it out.
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_TRUE(x_.AwaitWindowManager()) << "the window manager does not answer";
        Settle();
    }
}

// A point another window covers on the screen fails the journey: the trader cannot reach it.
::testing::AssertionResult XHand::SendClick(HWND control, POINT at) {
    if (at.x < 0) {
        RECT rc{};
        GetClientRect(control, &rc);
        at = POINT{rc.right / 2, rc.bottom / 2};
    }
    xcb_window_t window = 0;
    POINT native{};
    if (::testing::AssertionResult known = PointAsDrawn(control, at, window, native); !known) return known;
    return SendClickAt(window, native.x, native.y, "\"" + GetWindowText(control) + "\"");
}

::testing::AssertionResult XHand::PointAsDrawn(HWND control, POINT at, xcb_window_t& window, POINT& native) {
    const auto locate = [&](xcb_window_t& in, POINT& point) {
        unsigned long id = 0;
        const bool known = Testing::NativePoint(control, at, id, point);
        in = static_cast<xcb_window_t>(id);
        return known;
    };
    const auto unknown = [&] {
        return ::testing::AssertionFailure() << "the X server does not know where \"" << GetWindowText(control) << "\" is";
    };
    if (!locate(window, native)) return unknown();
    // A window the window manager has just resized (fvwm maximises the trading screen a
    // moment after the log-in) shows its old picture until the terminal has heard of the
    // new size and laid its content out anew, and the terminal lays out a click by the
    // layout it has when the click comes: a trader aims at the picture once it is drawn
    // anew. So the hand waits for the window manager, for the terminal to take what the
    // X server told it, and for its window to have the size the X server gives it and
    // the control to stay where it is.
    trader_.WaitFor([&] { return x_.Viewable(window); }, 10000);
    x_.AwaitWindowManager();
    const auto laidOutAtItsSize = [&] {
        const QWidget* top = QWidget::find(window);
        XDesktop::Area placed{};
        if (!top || !top->windowHandle() || !x_.Placed(window, placed)) return true;  // nothing more to wait for
        const qreal ratio = top->windowHandle()->devicePixelRatio();
        return std::lround(top->width() * ratio) == placed.width && std::lround(top->height() * ratio) == placed.height;
    };
    for (int looked = 0; looked < 50; ++looked) {
        Settle();
        xcb_window_t again = 0;
        POINT now{};
        if (!locate(again, now)) return unknown();
        const bool still = again == window && now.x == native.x && now.y == native.y;
        window = again;
        native = now;
        if (still && laidOutAtItsSize()) return ::testing::AssertionSuccess();
        trader_.WaitFor([] { return false; }, 50);
    }
    return ::testing::AssertionFailure() << "\"" << GetWindowText(control) << "\" does not stay in one place: now at " << native.x
                                         << "," << native.y << " of its window " << window;
}

::testing::AssertionResult XHand::PointOnTheScreen(xcb_window_t window, int nativeX, int nativeY, const std::string& what,
                                                   int& x, int& y) {
    // The trader waits for the window to be on the screen before reaching for it, and for
    // the window manager to have put it in its place: a hand reaches for a window it sees
    // still, not for the place the window is on its way from.
    trader_.WaitFor([&] { return x_.Viewable(window); }, 10000);
    if (!x_.AwaitWindowManager()) return ::testing::AssertionFailure() << "the window manager does not answer";
    if (!x_.ToScreen(window, nativeX, nativeY, x, y))
        return ::testing::AssertionFailure() << "the X server does not know where " << what << " is";
    const xcb_window_t wanted = x_.TopOf(window);
    // The frame of a window just closed stays on the screen until the window manager has
    // taken it down, a moment after the window is gone, and a window just shown may be
    // framed before its frame is put in its place (kwin_x11 makes it at the screen's corner,
    // then moves it): the hand waits for either, as an eye does, but not for a window that
    // stays.
    xcb_window_t shown = x_.TopAt(x, y);
    for (int waited = 0; shown != wanted && waited < 20; ++waited) {
        trader_.WaitFor([] { return false; }, 50);
        x_.ToScreen(window, nativeX, nativeY, x, y);
        shown = x_.TopAt(x, y);
    }
    XDesktop::Area framed{};
    if (shown != wanted)
        return ::testing::AssertionFailure() << "another window (" << shown << ", not " << wanted << ") covers " << what
                                             << " at " << x << "," << y << " (its window framed at "
                                             << (x_.Placed(wanted, framed) ? framed.Text() : "nowhere") << ", shown: "
                                             << x_.Viewable(window) << ")";
    return ::testing::AssertionSuccess();
}

void XHand::WaitWhileAnotherHoldsThePointer() {
    // The terminal's own open menu holds the pointer too, and takes the click.
    if (QApplication::activePopupWidget()) return;
    trader_.WaitFor([&] { return !x_.PointerHeldByAnother(); }, 2000);
}

::testing::AssertionResult XHand::SendClickAt(xcb_window_t window, int nativeX, int nativeY, const std::string& what) {
    int x = 0, y = 0;
    if (::testing::AssertionResult placed = PointOnTheScreen(window, nativeX, nativeY, what, x, y); !placed) return placed;
    WaitWhileAnotherHoldsThePointer();
    const int before = watch_.releases;
    x_.ClickAt(x, y);
    if (!trader_.WaitFor([&] { return watch_.releases > before; }, 10000))
        return ::testing::AssertionFailure() << "the click on " << what << " never reached the terminal";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult XHand::DoubleClickAt(xcb_window_t window, int nativeX, int nativeY, const std::string& what) {
    int x = 0, y = 0;
    if (::testing::AssertionResult placed = PointOnTheScreen(window, nativeX, nativeY, what, x, y); !placed) return placed;
    x_.MoveTo(x, y);
    const int before = watch_.releases;
    for (const char* click : {"first", "second"}) {
        const int pressed = watch_.presses;
        bool grabSeen = false;
        if (!x_.PressButtonThrough(window, grabSeen))
            return ::testing::AssertionFailure() << "the window manager kept the " << click << " press on " << what;
        // A window manager may hold the press by a grab on the window itself, which takes
        // the pointer out of no window (openbox, on the window it focuses with a click): the
        // server queues what comes meanwhile, and a release and a second press sent before
        // it lets the first press go on were lost under load (the second click never came
        // to the terminal). With no grab seen, the hand lets go once the terminal has the
        // press.
        if (!grabSeen && !trader_.WaitFor([&] { return watch_.presses > pressed; }, 10000))
            return ::testing::AssertionFailure() << "the " << click << " press on " << what << " never reached the terminal";
        x_.ReleaseButton();
    }
    if (!trader_.WaitFor([&] { return watch_.releases >= before + 2; }, 10000))
        return ::testing::AssertionFailure() << "the double click on " << what << " never reached the terminal";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult XHand::ClickAt(xcb_window_t window, int x, int y, const std::string& what) {
    ::testing::AssertionResult sent = SendClickAt(window, x, y, what);
    if (sent) trader_.HandleQueued();
    return sent;
}

void XHand::Click(HWND control, POINT at) {
    ASSERT_TRUE(SendClick(control, at));
    trader_.HandleQueued();
}

void XHand::Drag(HWND control, POINT at, int screenX, int screenY) {
    xcb_window_t window = 0;
    POINT native{};
    int x = 0, y = 0;
    ASSERT_TRUE(PointAsDrawn(control, at, window, native));
    ASSERT_TRUE(PointOnTheScreen(window, native.x, native.y, "\"" + GetWindowText(control) + "\"", x, y));
    WaitWhileAnotherHoldsThePointer();
    // A step every few milliseconds, from a timer: the press starts the terminal's own loop
    // of the drag, which runs (and runs the timer) until the button is let go, and a hand
    // lets it go only after the terminal has seen it move.
    constexpr int kSteps = 10;
    auto steps = std::make_shared<std::vector<std::function<void()>>>();
    steps->push_back([this, x, y] {
        x_.MoveTo(x, y);
        x_.PressButton();
    });
    for (int step = 1; step <= kSteps; ++step)
        steps->push_back([this, to = QPoint(x + (screenX - x) * step / kSteps, y + (screenY - y) * step / kSteps)] {
            x_.MoveTo(to.x(), to.y());
        });
    steps->push_back([this] { x_.ReleaseButton(); });
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [steps, next](std::size_t at) {
        (*steps)[at]();
        if (at + 1 < steps->size()) QTimer::singleShot(30, [next, at] { (*next)(at + 1); });
        else *next = nullptr;  // the chain ends, and with it what it holds
    };
    const int before = watch_.releases;
    (*next)(0);
    ASSERT_TRUE(trader_.WaitFor([&] { return watch_.releases > before; }, 10000)) << "the drag never reached the terminal";
    trader_.HandleQueued();
}

void XHand::ClickButton(HWND parent, const std::string& caption) {
    HWND button = Trader::FindChildByText(parent, caption);
    ASSERT_NE(button, 0) << "no button \"" << caption << "\"";
    Click(button);
}

void XHand::ClickToClose(HWND dialog, const std::string& caption) {
    HWND button = Trader::FindChildByText(dialog, caption);
    ASSERT_NE(button, 0) << "no button \"" << caption << "\"";
    ASSERT_TRUE(SendClick(button, POINT{-1, -1}));
}

void XHand::ChooseInMenu(xcb_keysym_t letter, std::initializer_list<xcb_keysym_t> keys) { WorkMenu(letter, {XK_Alt_L}, keys); }

void XHand::ChooseInSystemMenu(std::initializer_list<xcb_keysym_t> keys) { WorkMenu(XK_F10, {}, keys); }

void XHand::WorkMenu(xcb_keysym_t opener, std::initializer_list<xcb_keysym_t> held, std::initializer_list<xcb_keysym_t> keys) {
    trader_.MenusByHand(true);
    Press(opener, held);
    for (xcb_keysym_t key : keys) Press(key);
    Settle();
    trader_.MenusByHand(false);
}

namespace {

// Hands the next message box shown to the work, inside the box's own run.
class BoxWatch : public QObject {
public:
    explicit BoxWatch(std::function<void(QWidget&)> work) : work_(std::move(work)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || event->type() != QEvent::Show || !work_) return false;
        const QPointer<QMessageBox> shown = box;
        QTimer::singleShot(0, box, [work = std::move(work_), shown] {
            if (shown) work(*shown);
        });
        work_ = nullptr;
        return false;
    }

private:
    std::function<void(QWidget&)> work_;
};

}  // namespace

void XHand::AnswerNextBox(const std::string& button) { AnswerNextBox(button, nullptr); }

void XHand::AnswerNextBox(const std::string& button, std::function<void()> meanwhile) {
    trader_.BoxesByHand(true);
    boxWatch_ = std::make_unique<BoxWatch>(
        [this, button, meanwhile = std::move(meanwhile)](QWidget& box) { AnswerBox(box, button, meanwhile); });
    QCoreApplication::instance()->installEventFilter(boxWatch_.get());
}

void XHand::AnswerBox(QWidget& box, const std::string& button, const std::function<void()>& meanwhile) {
    trader_.BoxesByHand(false);  // the boxes after this one
    const std::string caption = box.windowTitle().toStdString();
    // A step that failed, or an answer the box never got, leaves the box open and the
    // session waiting under its run for good: it is closed so the session goes on and fails.
    const QPointer<QDialog> shown = qobject_cast<QDialog*>(&box);
    QTimer::singleShot(20000, &box, [shown, caption, button] {
        if (!shown || !shown->isVisible()) return;
        ADD_FAILURE() << "the message box \"" << caption << "\" stayed open: " << button << " did not answer it";
        shown->reject();
    });
    const auto hasKeyboard = [&] { return box.internalWinId() && HasKeyboardIn(static_cast<xcb_window_t>(box.internalWinId())); };
    ASSERT_TRUE(trader_.WaitFor(hasKeyboard, 10000))
        << "the message box \"" << caption << "\" did not come with the keyboard: the active window is " << x_.ActiveWindow();
    if (meanwhile) {
        meanwhile();
        ASSERT_TRUE(trader_.WaitFor(hasKeyboard, 10000)) << "the message box \"" << caption
                                                         << "\" did not have the keyboard again: the active window is "
                                                         << x_.ActiveWindow() << ", the keyboard in " << x_.Focus();
    }
    QAbstractButton* target = nullptr;
    for (QAbstractButton* candidate : box.findChildren<QAbstractButton*>())
        if (candidate->isVisible() && candidate->text().remove(QLatin1Char('&')).toStdString() == button) target = candidate;
    ASSERT_NE(target, nullptr) << "the message box \"" << caption << "\" has no button " << button;
    // The button Enter chooses is chosen with Enter, as a trader at the keyboard does;
    // another one with a click.
    if (auto* push = qobject_cast<QPushButton*>(target); push && push->isDefault()) {
        Press(XK_Return);
        return;
    }
    const QPointF at = QPointF(target->mapTo(&box, target->rect().center())) * box.windowHandle()->devicePixelRatio();
    ASSERT_TRUE(SendClickAt(static_cast<xcb_window_t>(box.internalWinId()), static_cast<int>(at.x()), static_cast<int>(at.y()),
                            "\"" + button + "\" of \"" + caption + "\""));
}

namespace {

// The middle of the title bar the window manager draws over the window.
::testing::AssertionResult TitleBarMiddle(XDesktop& x, HWND top, int& across, int& down) {
    const xcb_window_t window = XHand::Window(top);
    XDesktop::Area framed{};
    int left = 0, below = 0;
    if (!x.Placed(x.TopOf(window), framed) || !x.ToScreen(window, 0, 0, left, below) || below <= framed.y)
        return ::testing::AssertionFailure() << "\"" << GetWindowText(top) << "\" has no title bar";
    across = framed.x + framed.width / 2;
    down = (framed.y + below) / 2;
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult XHand::PointAtTitleBar(HWND top, int& across, int& down) {
    const ::testing::AssertionResult placed = TitleBarMiddle(x_, top, across, down);
    if (!placed) return placed;
    // The pointer there, a hand sees what it will press: the title bar, once what showed
    // under the pointer where it was (a tip) has gone.
    x_.MoveTo(across, down);
    const xcb_window_t frame = x_.TopOf(Window(top));
    xcb_window_t shown = 0;
    if (trader_.WaitFor([&] { return (shown = x_.TopAt(across, down)) == frame; }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the title bar of \"" << GetWindowText(top) << "\" is covered at " << across << ","
                                         << down << " by " << shown;
}

bool XHand::ClickTitleBarAt(int x, int y) {
    // A hand lets the button go once the window manager has taken the press, as a hand's
    // click lasts that long: a window manager given the release before it has acted on the
    // press may lose the release (jwm then waits for another to end the move the press
    // began, holding the keyboard meanwhile).
    x_.MoveTo(x, y);
    x_.PressButton();
    if (!x_.MarkWindowManager()) {
        x_.ReleaseButton();
        return false;
    }
    EXPECT_TRUE(trader_.WaitFor([&] { return x_.WindowManagerMarked(); }, 10000)) << "the window manager did not take the press";
    x_.MarkWindowManager();
    x_.ReleaseButton();
    EXPECT_TRUE(trader_.WaitFor([&] { return x_.WindowManagerMarked(); }, 10000)) << "the window manager did not take the click";
    return true;
}

void XHand::ClickTitleBar(HWND top) {
    const xcb_window_t window = Window(top);
    int across = 0, down = 0;
    ASSERT_TRUE(PointAtTitleBar(top, across, down));
    const int before = watch_.releases;
    // The window manager takes the click, and may hold the keyboard until it has taken its
    // release (metacity, ready to move the window): keys typed meanwhile would go to it. The
    // click is through once the window manager has answered a request made after it.
    if (ClickTitleBarAt(across, down)) return;
    // Else the program hears of its release only when the window manager lets the pointer
    // go to it.
    trader_.WaitFor([&] { return watch_.releases > before || HasKeyboardIn(window); }, 5000);
}

void XHand::DoubleClickTitleBar(HWND top) {
    int across = 0, down = 0;
    ASSERT_TRUE(PointAtTitleBar(top, across, down));
    x_.DoubleClickAt(across, down);
}

void XHand::DragTitleBar(HWND top, int right, int down) {
    XDesktop::Area before{}, now{};
    const xcb_window_t framed = x_.TopOf(Window(top));
    ASSERT_TRUE(x_.Placed(framed, before));
    ASSERT_NO_FATAL_FAILURE(PullTitleBar(top, right, down));
    EXPECT_TRUE(trader_.WaitFor([&] { return x_.Placed(framed, now) && now.x == before.x + right && now.y == before.y + down; }, 10000))
        << "the window was at " << before.Text() << ", is at " << now.Text();
}

void XHand::PullTitleBar(HWND top, int right, int down) {
    int fromX = 0, fromY = 0;
    ASSERT_TRUE(PointAtTitleBar(top, fromX, fromY));
    // Each step goes once the window manager has taken the one before, as a hand follows
    // the window it drags: a loaded window manager given the release before it took the
    // press or the moves leaves the window where it was.
    const auto taken = [&](const char* what) {
        if (!x_.MarkWindowManager()) return;
        EXPECT_TRUE(trader_.WaitFor([&] { return x_.WindowManagerMarked(); }, 10000)) << "the window manager did not take " << what;
    };
    x_.MoveTo(fromX, fromY);
    x_.PressButton();
    taken("the press");
    // In steps, as a hand moves: a window manager starts a move once the pointer has left
    // the press's place by a few pixels.
    for (int step = 1; step <= 8; ++step) {
        x_.MoveTo(fromX + right * step / 8, fromY + down * step / 8);
        trader_.Wait(20);
        taken("the move");
    }
    x_.ReleaseButton();
    taken("the release");
}

void XHand::Quit() {
    const HWND frame = trader_.MainFrame();
    if (!HasKeyboard(frame)) ClickTitleBar(frame);
    ASSERT_TRUE(trader_.WaitFor([&] { return HasKeyboard(frame); }, 10000))
        << "the trading screen (" << Window(frame) << ") did not take the keyboard: it is in " << x_.Focus()
        << ", the active window " << x_.ActiveWindow();
    AnswerNextBox("确定");
    ChooseInSystemMenu({XK_Up, XK_Return});
    EXPECT_TRUE(trader_.WaitFor([&] { return !IsWindow(frame); }, 10000)) << "the terminal did not quit";
}

void XHand::TypeOver(const std::string& text) {
    Press(XK_Home);
    Press(XK_End, {XK_Shift_L});
    x_.Type(text);
}

::testing::AssertionResult XHand::Reads(HWND field, const std::string& text) {
    Settle();
    if (GetWindowText(Edit(field)) == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the field " << GetDlgCtrlID(field) << " reads \"" << GetWindowText(Edit(field))
                                         << "\", not \"" << text << "\"; the keyboard is in \"" << GetWindowText(GetFocus())
                                         << "\" (" << GetDlgCtrlID(GetFocus()) << ") of \""
                                         << GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) << "\"";
}

::testing::AssertionResult XHand::TypeInto(HWND field, const std::string& text) {
    Click(Edit(field));
    // The trader types once he sees the caret in the field, its window with the keyboard,
    // once what the click brought up is on the screen and the window manager has done with
    // it: awesome gives the keyboard to a window shown beside the field (the soft keyboard
    // of a password) until that goes.
    const xcb_window_t top = Window(GetAncestor(field, GA_ROOT));
    trader_.WaitFor([] {
        for (HWND shown : GetShownTopLevelWindows())
            if (!IsIconic(shown) && !Testing::ShownByDesktop(shown)) return false;
        return true;
    }, 5000);
    x_.AwaitWindowManager();
    if (!trader_.WaitFor([&] { return GetFocus() == Edit(field) && x_.Focus() == top; }, 5000))
        return ::testing::AssertionFailure() << "a click on the field " << GetDlgCtrlID(field)
                                             << " did not give it the keyboard: the X server has it in " << x_.Focus()
                                             << " (the field's window is " << top << "), the terminal in \"" << GetWindowText(GetFocus())
                                             << "\" (" << GetDlgCtrlID(GetFocus()) << ") of \"" << GetWindowText(GetAncestor(GetFocus(), GA_ROOT))
                                             << "\"";
    TypeOver(text);
    return Reads(field, text);
}

::testing::AssertionResult XHand::OpenServerDialog(HWND login, const bool& served) {
    Click(GetDlgItem(login, CDialogLogin::IDC_SERVER));
    if (!trader_.WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000))
        return ::testing::AssertionFailure() << "the list of servers did not drop";
    Press(XK_End);
    Press(XK_Return);
    if (!trader_.WaitFor([&] { return served; }, 10000))
        return ::testing::AssertionFailure() << "the server dialog did not open";
    return ::testing::AssertionSuccess();
}

void XHand::LogIn() {
    HWND login = trader_.LoginDialog();
    ASSERT_TRUE(trader_.WaitFor([&] { return Testing::ShownByDesktop(login); }, 30000)) << "no login box";
    ASSERT_TRUE(TypeInto(GetDlgItem(login, CDialogLogin::IDC_USER), "000001")) << "the investor was not typed";
    ASSERT_TRUE(TypeInto(GetDlgItem(login, CDialogLogin::IDC_PASSWORD), "123456")) << "the password was not typed";
    Press(XK_Return);
    HWND settlement = trader_.App().m_pDlgSettlementInfo->m_hWnd;
    ASSERT_TRUE(trader_.WaitFor([&] { return Testing::ShownByDesktop(settlement); }, 60000))
        << "no statement to confirm: " << GetDlgItemText(login, CDialogLogin::IDC_STATUS);
    ClickButton(settlement, "确认");
    ASSERT_TRUE(trader_.WaitFor([&] { return Testing::ShownByDesktop(trader_.MainFrame()); }, 60000))
        << "the trading screen did not show";
    ASSERT_TRUE(trader_.WaitFor([] { return CVxCore::HasInstance() && CVxCore::GetInstance().IsAllInited(); }, 60000));
}

Desk::Options WithWindowManager(WindowManager manager) {
    Desk::Options options;
    options.windowManager = manager;
    return options;
}

void GuideFinished(Desk& desk) { ASSERT_TRUE(desk.ChangeSettings({{"<m_bGuideFinished>0<", "<m_bGuideFinished>1<"}})); }

bool RunLoggedInOnDesktop(const std::function<void(Trader&, XHand&)>& journey, WindowManager manager,
                          const std::function<void(Desk&)>& prepare) {
    Desk desk(WithWindowManager(manager));
    GuideFinished(desk);
    if (prepare) prepare(desk);
    return desk.RunTerminal([&](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        journey(trader, hand);
    });
}

XDesktop::Area FramedAt(XDesktop& x, HWND window) {
    XDesktop::Area area{};
    x.Framed(XHand::Window(window), area);
    return area;
}

std::string OutsideTheWorkArea(XDesktop& x, const std::vector<std::pair<HWND, std::string>>& windows) {
    std::string out;
    const std::vector<XDesktop::Area> areas = x.MonitorWorkAreas();
    for (const auto& [window, name] : windows) {
        const xcb_window_t shown = XHand::Window(window);
        XDesktop::Area itself{};
        const bool maximised = x.HasState(shown, "_NET_WM_STATE_MAXIMIZED_VERT") && x.Placed(shown, itself);
        if (!XDesktop::InsideOneOf(maximised ? itself : FramedAt(x, window), areas))
            out += " " + name + " at " + FramedAt(x, window).Text();
    }
    return out;
}

bool InFront(XHand& hand, HWND dialog, HWND screen) {
    return hand.HasKeyboard(dialog) && hand.X().StackedAbove(XHand::Window(dialog), XHand::Window(screen));
}

::testing::internal::ParamGenerator<WindowManager> OpenboxAndIcewm() {
    return ::testing::Values(WindowManager::Openbox, WindowManager::Icewm);
}

::testing::internal::ParamGenerator<WindowManager> OpenboxIcewmAndXfwm4() {
    return ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4);
}

::testing::internal::ParamGenerator<WindowManager> OpenboxIcewmXfwm4AndI3() {
    return ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4, WindowManager::I3);
}

::testing::internal::ParamGenerator<WindowManager> EveryWindowManager() {
    return ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4, WindowManager::I3,
                             WindowManager::Metacity, WindowManager::Fvwm, WindowManager::Herbstluftwm, WindowManager::KwinX11,
                             WindowManager::Jwm);
}

std::string NameOfParam(const ::testing::TestParamInfo<WindowManager>& info) { return NameOf(info.param); }

void PrintTo(WindowManager manager, std::ostream* out) { *out << NameOf(manager); }

void ReadTheLoginsNotices(Trader& trader, XHand& hand) {
    const HWND notices[] = {trader.App().m_pDlgHTML->m_hWnd, trader.App().m_pDlgTextBox->m_hWnd};
    for (HWND notice : notices)
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(notice); }, 20000)) << "no notice";
    for (int shown = 2; shown > 0; --shown) {
        // Esc closes the newest notice from the notices and the trading screen beneath
        // them: the trader presses it once the keyboard is there, which a window manager
        // gives the trading screen some time after it framed it (xfwm4 under load).
        const auto beneath = [&] {
            return hand.HasKeyboard(trader.MainFrame()) || hand.HasKeyboard(notices[0]) || hand.HasKeyboard(notices[1]);
        };
        ASSERT_TRUE(trader.WaitFor(beneath, 10000))
            << "the keyboard is neither in the trading screen nor in a notice: the active window is "
            << hand.X().ActiveWindow() << ", the keyboard in " << hand.X().Focus();
        hand.Press(XK_Escape);
        const auto count = [&] { return IsWindowVisible(notices[0]) + IsWindowVisible(notices[1]); };
        ASSERT_TRUE(trader.WaitFor([&] { return count() < shown; }, 5000)) << "Esc closed no notice";
    }
}

void ShowPane(Trader& trader, XHand& hand, const std::string& name) {
    HWND tabs = 0;
    RECT rc{};
    ASSERT_TRUE(trader.PaneTab(name, tabs, rc));
    hand.Click(tabs, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.App().PaneWindow(name)) != FALSE; }, 5000))
        << "the tab did not bring " << name;
}

void CancelAllByItsKey(Trader& trader, XHand& hand) {
    ASSERT_NO_FATAL_FAILURE(ShowPane(trader, hand, "未成交单"));
    hand.Click(trader.App().m_pViewOrderAlive->List().m_hWnd);
    trader.WhenDialog([&](HWND dialog) {
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
            << "the question did not open in front with the keyboard";
        EXPECT_NE(Trader::Text(dialog).find("撤单"), std::string::npos) << Trader::Text(dialog);
        hand.Press(XK_Return);
    });
    hand.Press(XK_c, {XK_Alt_L});
}

::testing::AssertionResult TrayIconShown(Trader& trader, XHand& hand, xcb_window_t& icon, int& middleX, int& middleY) {
    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QSystemTrayIconSys") && top->isVisible()) shown = top;
    if (!shown) return ::testing::AssertionFailure() << "no icon in the tray";
    icon = static_cast<xcb_window_t>(shown->winId());
    if (!trader.WaitFor([&] { return hand.X().Viewable(icon); }, 10000))
        return ::testing::AssertionFailure() << "the tray does not show the icon";
    const qreal ratio = shown->windowHandle()->devicePixelRatio();
    middleX = static_cast<int>(shown->width() * ratio / 2);
    middleY = static_cast<int>(shown->height() * ratio / 2);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RestABuy(Trader& trader, XHand& hand, std::string& price, Trader::BrokerQuote& quote) {
    const HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
    quote = trader.Quote("rb2705");
    price = Trader::PriceText(quote.bid - 10 * quote.tick, quote.tick);
    if (::testing::AssertionResult typed = hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"); !typed) return typed;
    hand.Press(XK_Return);
    if (::testing::AssertionResult typed = hand.TypeInto(GetDlgItem(panel, kPanelPrice), price); !typed) return typed;
    trader.WhenDialog([&](HWND dialog) {
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
            << "the confirmation did not open in front with the keyboard";
        hand.Press(XK_Return);
    });
    hand.Press(XK_Return, {XK_Control_L});
    if (!trader.WaitFor([&] { return trader.AskDesk("Orders", {"000001"}).find(" 3 0 1 ") != std::string::npos; }))
        return ::testing::AssertionFailure() << "no buy rests: " << trader.AskDesk("Orders", {"000001"});
    return ::testing::AssertionSuccess();
}

// Locks with Ctrl+L and unlocks with the password typed into the lock box once it has the
// keyboard; back once the trading screen is shown again.
void LockAndUnlock(Trader& trader, XHand& hand) {
    bool locked = false;
    trader.WhenDialog([&](HWND lock) {
        locked = true;
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock); }, 10000))
            << "the lock box has no keyboard: the active window is " << hand.X().ActiveWindow();
        hand.X().Type("123456");
        hand.Press(XK_Return);
    });
    hand.Press(XK_l, {XK_Control_L});
    ASSERT_TRUE(trader.WaitFor([&] { return locked && IsWindowVisible(trader.MainFrame()); }, 20000)) << "no lock, or no unlock";
}

::testing::AssertionResult OpenTheTransferAtItsAmount(Trader& trader, XHand& hand) {
    const HWND transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
    hand.ChooseInMenu(XK_t, {XK_Return});
    if (!trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
        return ::testing::AssertionFailure() << "银期转账 did not open with the keyboard";
    const HWND amount = XHand::Edit(GetDlgItem(transfer, kTransferAmount));
    for (int tabs = 0; tabs < 12 && GetFocus() != amount; ++tabs) {
        hand.Press(XK_Tab);
        hand.Settle();
    }
    if (GetFocus() != amount) return ::testing::AssertionFailure() << "Tab does not reach the amount";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PopOutTheOrderPanel(Trader& trader, XHand& hand, int screenX, int screenY, HWND& floating) {
    CVxManager& app = trader.App();
    const HWND panel = app.m_pViewOrderStand->m_hWnd;
    DockSplitTab::Pane* holder = app.m_pSplitLayout->GetSplitPane()->PaneOfView(panel);
    RECT tab{};
    if (!holder || !holder->GetTabControl().GetItemRect(holder->FindView(panel), tab))
        return ::testing::AssertionFailure() << "the order panel is not docked";
    hand.Drag(holder->GetTabControl().m_hWnd, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}, screenX, screenY);
    CVxSplitLayoutPopupFrame* popped = app.m_pSplitLayout->GetPopupFrame();
    if (!trader.WaitFor([&] { return popped->GetHostedView() == panel && Testing::ShownByDesktop(popped->m_hWnd); }, 10000))
        return ::testing::AssertionFailure() << "the order panel did not come out of the dock";
    floating = popped->m_hWnd;
    return ::testing::AssertionSuccess();
}

}  // namespace Journey
