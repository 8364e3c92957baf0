// A top-level window's desktop state, kept in one place (WindowData::desk): where the
// window is in the normal state, the widths of the frame the desktop draws around it,
// whether it is shown maximised or minimised, hidden by the program while shown (the lock,
// the tray) or while the desktop had it minimised. Every path that changes it goes through
// here: the program's ShowWindow (show, hide, minimise, maximise, restore), the window
// manager's changes (its title bar, its keys, a task bar), and the desktop framing and
// placing the window. What a hide took is given back by the next show, fitted to the work
// area of the screen the window is on then; every window shown or brought back fits that
// work area, its title bar included.
#include <QApplication>
#include <QWindowStateChangeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

// Brought back from minimised maximised by the program, the window manager has not said
// it is maximised yet (see BackFromMinimised): the normal size it may report on the way is
// none of the window's, and a fit to the work area would take the maximised state off.
bool ComingBackMaximised(const WindowData& d) {
    return d.desk.maximisedBackBy && std::chrono::steady_clock::now() <= *d.desk.maximisedBackBy;
}

// The widths of the frame the desktop last drew around a window of the program: the frame
// a window shown for the first time will most likely get.
QMargins g_usualFrame;

// Whether a window on the screen lies over the whole work area, as a maximised one does.
bool CoversWorkArea(const QWindow* w) {
    return w && w->screen() && w->frameGeometry().contains(w->screen()->availableGeometry());
}

// The widths of the window's frame: as the desktop draws it now, or, while it draws none
// (the window is hidden or not framed yet), as it drew it last.
QMargins FrameOf(WindowData& d) {
    const QWindow* w = d.frame ? d.frame->windowHandle() : nullptr;
    const QMargins now = w && d.frame->isVisible() ? w->frameMargins() : QMargins();
    if (!now.isNull()) {
        d.desk.frame = now;
        g_usualFrame = now;
    }
    return d.desk.frame;
}

RECT MarginsRect(const QMargins& m) { return RECT{m.left(), m.top(), m.right(), m.bottom()}; }

// The widths of the frame the desktop draws around the window, or will most likely draw
// (none for a window without a frame).
QMargins DrawnFrame(WindowData& d) {
    if (d.frame->windowFlags() & Qt::FramelessWindowHint) return QMargins();
    const QMargins frame = FrameOf(d);
    return frame.isNull() ? g_usualFrame : frame;
}

// Where a window shown again, or for the first time, goes: within the work area of its
// screen with the frame it had (or the one the desktop's windows have), else where it is,
// cut to the area where it is larger (what its layout takes more scrolls in it). One
// whose least size the toolkit keeps larger stays where the program placed it.
QRect FittedPlace(WindowData& d, const QRect& place) {
    const QRect area = WorkAreaAt(place);
    if (area.isEmpty()) return place;
    const QRect cut = ToQRect(FitRectToArea(FromQRect(place), MarginsRect(DrawnFrame(d)), FromQRect(area)));
    const QSize least = d.frame->minimumSize();
    return least.width() > cut.width() || least.height() > cut.height() ? place : cut;
}

// The desktop state places the window itself, fitting it: not a size its layout asks for.
class Fitting {
public:
    explicit Fitting(WindowData& d) : d_(d) { d_.desk.fitting = true; }
    ~Fitting() { d_.desk.fitting = false; }
    Fitting(const Fitting&) = delete;
    Fitting& operator=(const Fitting&) = delete;

private:
    WindowData& d_;
};

void NoteNormalPlace(WindowData& d) {
    QWidget* f = d.frame;
    if (!f || !f->isWindow() || (f->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    // A window manager resizes a window it maximises before it says so: a window on the
    // screen that covers the whole work area is taken for one being maximised. The
    // toolkit's window holds the whole of the new rectangle while the widget, told of the
    // size first, may still hold the old position. A window the program gave no width or
    // no height is not on the screen at all: the toolkit's window holds a size of its own
    // (1 by 1), which given back would put the window on the screen, where the desktop
    // could give it the keyboard.
    const QWindow* w = f->windowHandle();
    if (!f->isVisible() || !w || f->geometry().isEmpty()) {
        d.desk.normalPlace = f->geometry();
    } else if (!CoversWorkArea(w)) {
        d.desk.normalPlace = w->geometry();
    }
}

// A window minimised on the screen (by the program, a task bar or the window manager)
// takes the windows it owns, and those they own, off the screen with it: they are
// minimised too, as window managers that keep a window's dialogs with it do (openbox,
// xfwm4), where others leave them alone on the screen (herbstluftwm). The program does not
// hear of it as their hiding: a dialog keeps what the trader typed into it.
void TakeOwnedAlong(WindowData& d) {
    if (!d.frame || !d.frame->isVisible() || !d.frame->isMinimized()) return;
    for (HWND h : NotedStacking()) {
        WindowData* o = Data(h);
        HWND owner = o ? o->owner : 0;
        while (owner && owner != d.hwnd) owner = Data(owner) ? Data(owner)->owner : 0;
        if (!owner || o->frame->isMinimized()) continue;
        d.desk.ownedAway.push_back(h);
        SetStateQuietly(*o, o->frame->windowState() | Qt::WindowMinimized);
        o->desk.minimised = true;
    }
}

// The window is back on the screen: so are the windows that went off it with it, over it
// as they were stacked, without the keyboard. Those the program hid or closed meanwhile
// stay so.
void BringOwnedBack(WindowData& d) {
    const std::vector<HWND> away = std::move(d.desk.ownedAway);
    d.desk.ownedAway.clear();
    for (HWND h : away) {
        WindowData* o = Data(h);
        if (!o || !o->frame || !o->frame->isVisible() || !o->frame->isMinimized()) continue;
        SetStateQuietly(*o, o->frame->windowState() & ~Qt::WindowMinimized);
        o->desk.minimised = false;
        if (WindowData* again = Data(h)) RaiseOnDesktop(*again);
        KeepStacking(h);
    }
}

// A window put away maximised is shown maximised again on the screen it was maximised on.
// A window manager maximises a window it maps on the screen of its normal place, and one
// that let the window go gave it that place back as it withdrew it (openbox: where the
// window was before it was maximised, which stays on the screen it left when the trader
// dragged it across maximised): that place goes onto the screen it was maximised on, where
// it lay on its old screen, within the work area. A place the program gave it meanwhile
// stands.
void KeepMaximisedOnItsScreen(WindowData& d) {
    const QScreen* screen = d.desk.maximisedOn;
    if (!screen || !d.desk.putAway || d.desk.placedWhileAway) return;
    const QRect place = d.frame->geometry();
    const QRect from = WorkAreaAt(place), to = screen->availableGeometry();
    if (from == to || to.isEmpty()) return;
    const QRect fitted = FittedPlace(d, place.translated(to.topLeft() - from.topLeft()));
    const Fitting fitting(d);
    SetFrameGeometry(d, fitted);
}

// A window mapped maximised that the desktop un-maximised over the whole work area goes
// back to its normal place, once.
void GiveNormalPlaceBack(WindowData& d) {
    QWidget* f = d.frame;
    if (!d.desk.normalPlaceLost || !d.desk.normalPlace.isValid() || !f || !f->isVisible() || f->isMaximized() ||
        f->isMinimized())
        return;
    d.desk.normalPlaceLost = false;
    // Only where the window manager left the window over the whole work area: one that
    // placed it itself (openbox) is not asked again, which would race its placing.
    if (CoversWorkArea(f->windowHandle())) f->setGeometry(FittedPlace(d, d.desk.normalPlace));
}

// A window shown before the desktop framed it, shown again by the desktop, or fitted to
// the work area with another frame, fits again with the frame it has now, once the desktop
// shows it and, brought back from minimised, says so (xfwm4 shows it first).
void FitAgainOnceFramed(WindowData& d) {
    const QWindow* w = d.frame ? d.frame->windowHandle() : nullptr;
    if (!w || !d.frame->isVisible() || d.frame->isMinimized() || !w->isExposed() || d.desk.placeOnceShown.isValid()) return;
    const QMargins now = w->frameMargins();
    const bool framedAnew = d.desk.fitOnceFramed || (d.desk.keepInWorkArea && now != d.desk.fittedFrame);
    if (now.isNull() || !(framedAnew || d.desk.backOnScreen)) return;
    d.desk.fitOnceFramed = d.desk.backOnScreen = false;
    if (d.desk.keepInWorkArea) d.desk.fittedFrame = now;
    // Brought back from minimised, the window is moved only when the place the toolkit
    // heard of last lies outside the work area too: the X server may have it elsewhere for
    // a moment as the window manager shows it again (openbox slides its frame back from the
    // task bar), and a fit taken from there alone would move it for good.
    FitOnceBack(d.hwnd, framedAnew ? Where::Server : Where::Kept);
}

}  // namespace

// The work area of the screen the rectangle's middle is on (the nearest screen's when it
// is on none).
QRect WorkAreaAt(const QRect& r) {
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) {
        int best = -1;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect shared = s->geometry().intersected(r);
            const int area = shared.isEmpty() ? 0 : shared.width() * shared.height();
            if (area > best) best = area, screen = s;
        }
    }
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A shown window in its normal state (shown again, brought back from minimised by the
// desktop, or on a screen that changed) fits within the work area of the screen it is on
// now. Where it is, the X server says unless the window comes back where it was: the
// toolkit may still hold the place a window manager reported while it framed the window
// (openbox: its place within the new frame, the screen's corner), and a fit taken from
// there would move the window to the corner for good.
bool FitOnceBack(HWND hwnd, Where where) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !d->frame->isVisible() || d->frame->isMaximized() || d->frame->isMinimized() ||
        ComingBackMaximised(*d))
        return false;
    QRect now = d->frame->geometry();
    const QRect heard = now;
    QRect pixels;
    if (QWindow* w = d->frame->windowHandle(); w && w->isExposed() && ServerPixels(*w, pixels)) {
        // The size the toolkit's window holds, in the units of the screen the X server has
        // the window on: the toolkit counts it in those of the screen it holds the window
        // on, which lags behind for a moment as a window manager frames a window on a
        // monitor of another scale (openbox), and the widget's own lags behind the window's.
        const QSize toolkitPixels = (QSizeF(w->geometry().size()) * w->devicePixelRatio()).toSize();
        now = FromServerPixels(QRect(pixels.topLeft(), toolkitPixels), w->screen());
    }
    const QRect fitted = FittedPlace(*d, now);
    if (fitted == now || (where == Where::Kept && FittedPlace(*d, heard) == heard)) return false;
    const Fitting fitting(*d);
    SetWindowPos(hwnd, 0, fitted.x(), fitted.y(), fitted.width(), fitted.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

QSize LargestShown(WindowData& d, const QRect& place) {
    const QRect area = WorkAreaAt(place);
    if (area.isEmpty()) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = DrawnFrame(d);
    return QSize(std::max(1, area.width() - frame.left() - frame.right()), std::max(1, area.height() - frame.top() - frame.bottom()));
}

void SetStateQuietly(WindowData& d, Qt::WindowStates states) {
    d.desk.changing = true;
    d.frame->setWindowState(states);
    d.desk.changing = false;
}

void HideTopLevel(WindowData& d) {
    QWidget* f = d.frame;
    if (!f || !f->isWindow() || !f->isVisible()) return;
    NoteNormalPlace(d);
    FrameOf(d);
    // Put away, it and the windows it owns take the keyboard as the program gives it.
    d.desk.offScreen = false;
    d.desk.keyboardAway = 0;
    d.desk.putAway = true;
    d.desk.maximisedOn = f->isMaximized() ? QGuiApplication::screenAt(f->geometry().center()) : nullptr;
    // Where the window really is: the toolkit's idea of it is the window manager's word,
    // which i3 gives for its frame's corner. The X server's pixel is kept too: at a scale
    // above one a unit of the program spans several pixels.
    d.desk.normalPixels.reset();
    QRect pixels;
    if (!(f->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) && f->windowHandle() &&
        ServerPixels(*f->windowHandle(), pixels)) {
        d.desk.normalPlace.moveTopLeft(FromServerPixels(pixels, f->windowHandle()->screen()).topLeft());
        d.desk.normalPixels = pixels.topLeft();
    }
}

void PlacedWhileAway(WindowData& d, const QRect& asked) {
    // What the program gave a window it put away is what the next show gives back (a box
    // sized for its next text, centred again): the size it asked for, and the place where
    // it moved it. A place it did not change stays where the X server had the window.
    if (!d.desk.putAway || d.frame->isVisible()) return;
    const QRect before = d.frame->geometry();
    if (asked.size() != before.size()) d.desk.normalPlace.setSize(asked.size());
    if (asked.topLeft() != before.topLeft()) {
        d.desk.normalPlace.moveTopLeft(asked.topLeft());
        d.desk.normalPixels.reset();
        d.desk.placedWhileAway = true;
    }
}

namespace {

// The time a loaded window manager takes to work through the toolkit's requests that bring
// a minimised window back maximised.
constexpr auto kMaximisedBackMs = std::chrono::milliseconds(5000);

// A minimised window comes back in the state it had before. Maximised, the toolkit asks
// the window manager (X11) to map it, take the maximised state off and put it on again:
// on its way it may report the window minimised without that state, then normal, before it
// reports it maximised. Those are not the desktop's changes: the program does not act on
// them (a minimise, a fit to the work area, which some window managers, icewm, take as an
// end of the maximised state).
void BackFromMinimised(WindowData& d) {
    QWidget* f = d.frame;
    if ((f->windowState() & Qt::WindowMaximized) && X11Connection())
        d.desk.maximisedBackBy = std::chrono::steady_clock::now() + kMaximisedBackMs;
    f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
}

// Whether a change the toolkit heard of is the window manager's answer, on its way, to
// the program bringing the window back maximised. Its last answer, maximised, ends the way
// back, as does the time it has for it.
bool OnTheWayBackMaximised(WindowData& d) {
    if (!d.desk.maximisedBackBy) return false;
    const QWindow* w = d.frame->windowHandle();
    const Qt::WindowStates reported = w ? w->windowStates() : d.frame->windowState();
    const bool maximised = (reported & Qt::WindowMaximized) && !(reported & Qt::WindowMinimized);
    if (!maximised && ComingBackMaximised(d)) return true;
    d.desk.maximisedBackBy.reset();
    return maximised;
}

}  // namespace

void ShowTopLevel(WindowData& d, int cmd, bool wasVisible) {
    QWidget* f = d.frame;
    const bool minimizing = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
    // A window hidden while minimised (into the tray) leaves that state as it is shown
    // again, from its state before. Its state changed while it was hidden, the toolkit
    // mapped it behind the program's back (the window manager had it minimised).
    d.desk.hiddenMinimised = false;
    d.desk.maximisedBackBy.reset();  // a state the program gives now stands over one on its way
    if (!wasVisible && !minimizing && cmd != SW_RESTORE && f->isMinimized())
        SetStateQuietly(d, f->windowState() & ~Qt::WindowMinimized);
    if (!wasVisible && !minimizing && cmd != SW_SHOWMAXIMIZED && !f->isMaximized() && !f->isMinimized()) {
        // Shown in its normal state: where it was when put away (the window manager gets
        // the place of the window itself, which it keeps, not that of its frame), or where
        // the program placed it, within the work area of its screen.
        const bool back = d.desk.putAway || d.desk.movedWhileHidden;
        const bool placedAnew = d.desk.placedWhileAway;
        const QRect place = back && d.desk.normalPlace.isValid() ? d.desk.normalPlace : f->geometry();
        const std::optional<QPoint> pixels = d.desk.normalPixels;
        const QRect fitted = FittedPlace(d, place);
        if (fitted != f->geometry()) {
            const Fitting fitting(d);
            SetFrameGeometry(d, fitted);
        }
        // Given back where it was, it goes to the very pixel it had, also where the window
        // manager maps it elsewhere. Placed anew while away, it is not moved once mapped: a
        // window manager may map it a few pixels off the place asked (fvwm: lower), and a
        // move then would take it from under the pointer, where a desktop whose keyboard
        // follows the pointer would give the keyboard to the window now beneath it.
        if (d.desk.putAway && !placedAnew) {
            d.desk.placeOnceShown = fitted;
            d.desk.pixelsOnceShown = fitted.topLeft() == place.topLeft() ? pixels : std::nullopt;
        }
        d.desk.fitOnceFramed = FrameOf(d).isNull() && !(f->windowFlags() & Qt::FramelessWindowHint);
    }
    if (!wasVisible && !minimizing && (cmd == SW_SHOWMAXIMIZED || f->isMaximized())) KeepMaximisedOnItsScreen(d);
    d.desk.maximisedOn = nullptr;
    d.desk.putAway = d.desk.movedWhileHidden = d.desk.placedWhileAway = false;
    d.desk.normalPixels.reset();
    NoteNormalPlace(d);  // placed by the program while hidden
    d.desk.changing = true;
    switch (cmd) {
    case SW_SHOWMAXIMIZED:
        // Maximised, the window manager places the window, and gives it back its normal
        // place when it leaves that state. A fit still awaiting the window's frame would
        // run while the desktop un-maximises it, on the maximised rectangle the toolkit
        // still holds, and ask for that rectangle as the normal size.
        d.desk.keepInWorkArea = false;
        d.desk.maximiseAsked = false;
        f->showMaximized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: f->showMinimized(); break;
    case SW_SHOWNOACTIVATE:
        // Shown in its most recent state: a minimized one as it was before.
        if (f->isMinimized()) BackFromMinimised(d);
        f->show();
        break;
    case SW_RESTORE:
        // A minimized window comes back as it was before (maximized or not); any other
        // window comes back at its normal size.
        if (f->isMinimized()) {
            BackFromMinimised(d);
            f->show();
        } else {
            f->showNormal();
        }
        break;
    default: f->show(); break;
    }
    d.desk.changing = false;
    d.desk.minimised = f->isMinimized();
    if (!wasVisible) d.desk.normalPlaceLost = f->isMaximized() && !f->isMinimized();
    if (d.desk.minimised) {
        TakeOwnedAlong(d);
    } else if (f->isVisible()) {
        BringOwnedBack(d);
    }
}

void RestoredByDesktop(WindowData& d) { BringOwnedBack(d); }

// How long the keyboard waits, once the windows are back, for the desktop to give one of
// them the keyboard by itself: longer than a loaded desktop takes to focus a window it
// showed, short for a trader about to type.
constexpr int kKeyboardBackMs = 1500;

namespace {

// Gives the keyboard back to the window that had it, once (when it is still due).
void GiveKeyboardBack(HWND rootWindow) {
    WindowData* root = Data(rootWindow);
    const HWND back = root ? root->desk.keyboardBack : 0;
    if (!back) return;
    root->desk.keyboardBack = 0;
    // Not when the trader typed or clicked in the program since, or the window is gone.
    if (GetLastInputTick() != root->desk.inputAtKeyboardBack || !IsWindowVisible(back)) return;
    NoteTradersGesture();  // the trader brought the windows back
    SetActiveWindow(back);
}

}  // namespace

void NoteActivated(WindowData& d) {
    if (!d.frame->isWindow()) return;  // the toolkit tells each window inside it too
    const HWND rootWindow = GetAncestor(d.hwnd, GA_ROOTOWNER);
    WindowData* root = Data(rootWindow);
    if (!root) return;
    root->desk.lastActive = d.hwnd;
    // The desktop gave the keyboard to one of the windows it brought back: the one that had
    // it takes it now, after the desktop's move (once that is through).
    if (!root->desk.keyboardBack) return;
    if (root->desk.keyboardBack == d.hwnd) {
        root->desk.keyboardBack = 0;
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [rootWindow] { GiveKeyboardBack(rootWindow); });
}

void NoteActivatedByProgram(WindowData& d) {
    // The program's own choice stands.
    WindowData* root = Data(GetAncestor(d.hwnd, GA_ROOTOWNER));
    if (root && root->desk.keyboardBack != d.hwnd) root->desk.keyboardBack = 0;
}

bool OnDesktopStateChange(WindowData& d, QWindowStateChangeEvent& change, const std::function<bool()>& base) {
    // A window the desktop maximised (its title bar, the window manager's keys) hears of
    // it as WM_SYSCOMMAND, whose default handling (ShowWindow) finds it maximised
    // already; one whose procedure keeps its size is given its state back. A window the
    // desktop minimized (its title bar, the window manager's keys, a task bar) is off the
    // screen already and stays so: it hears of it as WM_SYSCOMMAND, whose default
    // handling has nothing left to do, and a window that then hid itself (in the tray)
    // stays minimised until it is shown again (ShowWindow). One the desktop brings back
    // from minimised, or un-maximises, lies within the work area of its screen, at its
    // normal place where the window manager may not know it.
    const Qt::WindowStates now = d.frame->windowState(), before = change.oldState();
    if (d.desk.changing || OnTheWayBackMaximised(d)) return base();
    const HWND hwnd = d.hwnd;
    if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) {
        if (d.frame->isHidden()) return base();  // put away already (with its owner, in the tray)
        d.desk.minimised = true;
        const bool r = base();
        Platform::SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        WindowData* again = Data(hwnd);
        if (again && again->frame && again->frame->isHidden()) again->desk.hiddenMinimised = true;
        // Minimised on the screen still (its procedure handled SC_MINIMIZE itself and kept it).
        if (again && again->frame) TakeOwnedAlong(*again);
        return r;
    }
    if ((before & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized)) && d.frame->isHidden()) {
        // A window manager clears the state of a window it no longer shows (xfwm4 does
        // as it withdraws it): hidden, the window stays maximised, to be shown so again.
        SetStateQuietly(d, before);
        return true;
    }
    if (d.desk.minimised && !(now & Qt::WindowMinimized) && d.frame->isVisible()) {
        // Brought back from minimised by the desktop (a task bar): the window hears of it as
        // WM_SYSCOMMAND, whose default handling has nothing left to do.
        d.desk.minimised = false;
        const bool r = base();
        d.desk.restoredByDesktop = true;
        Platform::SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        if (WindowData* again = Data(hwnd)) {
            again->desk.restoredByDesktop = false;
            FitAgainOnceFramed(*again);
        }
        return r;
    }
    if ((before & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        // Un-maximised: once the window manager's placing that came with the change is
        // taken in.
        QTimer::singleShot(0, QCoreApplication::instance(), [hwnd] {
            if (WindowData* again = Data(hwnd)) GiveNormalPlaceBack(*again);
        });
        return base();
    }
    if (!(now & Qt::WindowMaximized) || (before & Qt::WindowMaximized)) return base();
    // Taken back and asked for again, the maximise raced the window manager, which could
    // end with the window shown maximised that the program held as normal.
    const bool r = base();
    d.desk.maximiseAsked = true;
    Platform::SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    WindowData* again = Data(hwnd);
    if (again && again->frame && again->desk.maximiseAsked) {
        again->desk.maximiseAsked = false;
        SetStateQuietly(*again, before);
    }
    return r;
}

namespace {

// A window given back, once the desktop shows it: where it was given back. On X11 the
// X server says where the window is: the toolkit's idea of it is the window manager's word,
// which i3 gives for its frame's corner.
void PlaceOnceShown(WindowData& d) {
    QWindow* w = d.frame ? d.frame->windowHandle() : nullptr;
    if (!d.desk.placeOnceShown.isValid() || !w || !w->isExposed()) return;
    const QRect place = d.desk.placeOnceShown;
    const std::optional<QPoint> kept = d.desk.pixelsOnceShown;
    d.desk.placeOnceShown = QRect();
    d.desk.pixelsOnceShown.reset();
    if (d.frame->isMaximized() || d.frame->isMinimized()) return;
    xcb_connection_t* connection = X11Connection();
    if (!connection) {
        if (w->geometry() != place) d.frame->setGeometry(place);
        return;
    }
    QRect now;
    const QPoint pixels = kept ? *kept : ToServerPixels(place, w->screen());
    if (!ServerPixels(*w, now) || now.topLeft() == pixels) return;
    // The place asked as the window manager takes it: for a window it places by its frame's
    // corner, that corner's place. The window's own place would put the frame there, the
    // window lower by the title bar each time it comes back (awesome shows the window
    // before it hangs the title bar over it: the place is asked for then).
    QPoint at = pixels;
    if (PlacedByFrameCorner(*w)) {
        const QMargins frame = DrawnFrame(d);
        const qreal ratio = w->devicePixelRatio();
        at -= QPoint(qRound(frame.left() * ratio), qRound(frame.top() * ratio));
    }
    const std::uint32_t corner[] = {static_cast<std::uint32_t>(at.x()), static_cast<std::uint32_t>(at.y())};
    xcb_configure_window(connection, static_cast<xcb_window_t>(w->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
    xcb_flush(connection);
}

// A shown window goes off the screen (minimised by the desktop or the program, its
// owner minimised, the desktop's workspace changed): as the first of its owner's windows
// to go, or as the one with the keyboard, it keeps which of them had the keyboard. What the
// desktop activates as it shows them again is no choice of the trader's, nor are the
// windows a window manager gives the keyboard as it takes others off the screen.
void WentOffScreen(WindowData& d) {
    d.desk.offScreen = true;
    WindowData* root = Data(GetAncestor(d.hwnd, GA_ROOTOWNER));
    if (root && !root->desk.keyboardAway && (root == &d || root->desk.lastActive == d.hwnd))
        root->desk.keyboardAway = root->desk.lastActive;
}

// Back on the screen: once the window that owns it and the window that had the keyboard
// are both back, the keyboard goes to the latter, as after an unlock, whichever window the
// desktop activated as it showed them.
void CameBackOnScreen(WindowData& d) {
    if (!d.desk.offScreen) return;
    d.desk.offScreen = false;
    const HWND rootWindow = GetAncestor(d.hwnd, GA_ROOTOWNER);
    WindowData* root = Data(rootWindow);
    if (!root || !Data(root->desk.keyboardAway)) return;
    // Once all of them are back (a window manager may show them one by one, giving each the
    // keyboard in turn: jwm).
    for (HWND h : NotedStacking())
        if (const WindowData* o = Data(h); o && o->desk.offScreen && GetAncestor(h, GA_ROOTOWNER) == rootWindow) return;
    const HWND back = GetLastActivePopup(rootWindow);
    root->desk.keyboardAway = 0;
    if (back == rootWindow) return;
    // The window manager gives the keyboard to a window it shows again as it chooses, some
    // time after it shows it: the window that had it takes it after that, or when none came.
    // One that gave it to another of them already, as it showed that one before the last
    // (metacity, awesome: the trading screen before 银期转账), gave it before this wait: the
    // window that had it takes it at once.
    root->desk.keyboardBack = back;
    root->desk.inputAtKeyboardBack = GetLastInputTick();
    const unsigned turn = ++root->desk.keyboardBackTurn;
    const HWND active = GetActiveWindow();
    if (active && active != back && GetAncestor(active, GA_ROOTOWNER) == rootWindow) {
        QTimer::singleShot(0, QCoreApplication::instance(), [rootWindow] { GiveKeyboardBack(rootWindow); });
        return;
    }
    QTimer::singleShot(kKeyboardBackMs, QCoreApplication::instance(), [rootWindow, turn] {
        if (WindowData* again = Data(rootWindow); again && again->desk.keyboardBackTurn == turn) GiveKeyboardBack(rootWindow);
    });
}

}  // namespace

// The time a window manager has to answer a request for a window's place or size.
constexpr int kWindowManagerAnswerMs = 250;

void ExpectServerGeometry(WindowData& d) {
    const HWND hwnd = d.hwnd;
    const unsigned asked = ++d.desk.geometryAsked;
    QTimer::singleShot(kWindowManagerAnswerMs, QCoreApplication::instance(), [hwnd, asked] {
        WindowData* again = Data(hwnd);
        if (again && again->desk.geometryAsked == asked && again->created && !again->destroying) TakeServerGeometry(*again);
    });
}

void ScreensChanged(WindowData& d) {
    d.desk.fitAfterScreenChange = true;
    FitOnceBack(d.hwnd);
}

// Until the trader's next input into the program: from then on the windows are where he
// works with them.
void FitAfterScreenChange(WindowData& d) {
    if (!d.desk.fitAfterScreenChange) return;
    if (InputSinceScreenChange()) {
        d.desk.fitAfterScreenChange = false;
        return;
    }
    const HWND hwnd = d.hwnd;
    if (!FitOnceBack(hwnd)) return;
    if (WindowData* again = Data(hwnd)) again->desk.fitAfterScreenChange = false;
}

void OnPlacedByDesktop(WindowData& d, bool byDesktop) {
    PlaceOnceShown(d);
    // A window manager that lets a window go (withdrawn as it is hidden) may leave it
    // where its frame was (metacity: its title bar's height higher): that is no place of
    // the window's, which goes back where it was when shown again.
    if (byDesktop && !d.frame->isVisible())
        d.desk.movedWhileHidden = true;
    else
        NoteNormalPlace(d);
    const HWND hwnd = d.hwnd;
    FitAgainOnceFramed(d);
    WindowData* again = Data(hwnd);
    if (byDesktop && again && again->frame && again->frame->isVisible()) FitAfterScreenChange(*again);
}

void OnShownByDesktop(QWindow* window) {
    // The desktop shows the window framed: one framed without moving it fits now. One the
    // desktop took off the screen while the program showed it (minimised) fits as the
    // desktop shows it again, also when the program never heard of it being minimised (a
    // task bar that brought it back at once).
    for (QWidget* top : QApplication::topLevelWidgets())
        if (WindowData* d = top->windowHandle() == window ? DataOfWidget(top) : nullptr)
            if (d->frame == top && d->created && !d->destroying) {
                if (!window->isExposed()) {
                    if (d->frame->isVisible()) {
                        d->desk.backOnScreen = true;
                        WentOffScreen(*d);
                    }
                    continue;
                }
                ExpectServerGeometry(*d);
                PlaceOnceShown(*d);
                const HWND hwnd = d->hwnd;
                FitAgainOnceFramed(*d);
                if (WindowData* again = Data(hwnd)) CameBackOnScreen(*again);
            }
}

}  // namespace UiPrivate

using namespace UiPrivate;

HWND GetLastActivePopup(HWND owner) {
    WindowData* d = Data(owner);
    if (!d) return 0;
    for (const HWND had : {d->desk.keyboardAway, d->desk.lastActive}) {
        const WindowData* o = Data(had);
        if (o && o->frame && o->frame->isVisible() && GetAncestor(had, GA_ROOTOWNER) == owner) return had;
    }
    return owner;
}

RECT FitRectToArea(const RECT& window, const RECT& frame, const RECT& area) {
    RECT r = window;
    const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
    r.right = r.left + std::max(0, std::min<int>(r.right - r.left, area.right - area.left - frameWidth));
    r.bottom = r.top + std::max(0, std::min<int>(r.bottom - r.top, area.bottom - area.top - frameHeight));
    // The outer rectangle's left and top edge within the area.
    const int outerLeft = std::max<int>(area.left, std::min<int>(r.left - frame.left, area.right - (r.right - r.left) - frameWidth));
    const int outerTop = std::max<int>(area.top, std::min<int>(r.top - frame.top, area.bottom - (r.bottom - r.top) - frameHeight));
    const int dx = outerLeft + frame.left - r.left, dy = outerTop + frame.top - r.top;
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

BOOL FitWindowToWorkArea(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !d->frame->isWindow()) return FALSE;
    QWidget* f = d->frame;
    d->desk.keepInWorkArea = true;
    if (f->isMaximized() || f->isMinimized() || f->isFullScreen()) return TRUE;
    const QMargins margins = FrameOf(*d);
    d->desk.fittedFrame = margins;
    const QRect area = WorkAreaAt(f->geometry());
    if (area.isEmpty()) return TRUE;
    const RECT now = FromQRect(f->geometry());
    const RECT fitted = FitRectToArea(now, MarginsRect(margins), FromQRect(area));
    const Fitting fitting(*d);
    if (fitted.left != now.left || fitted.top != now.top || fitted.right != now.right || fitted.bottom != now.bottom)
        SetWindowPos(hwnd, 0, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // Before the desktop has framed the window the first time its frame's widths are
    // unknown: a position given for the window itself would be kept by the window manager,
    // which then hangs the title bar above the area. So the frame's corner is placed there
    // instead (the window manager puts the window below its title bar), and once framed the
    // window fits again with the frame's widths. A window framed before keeps the widths it
    // had, hidden too: its frame's corner placed where the window was would move it down by
    // its title bar each time it is shown again.
    if (margins.isNull() && f->windowHandle() && !(f->windowFlags() & Qt::FramelessWindowHint))
        f->windowHandle()->setFramePosition(QPoint(fitted.left, fitted.top));
    return TRUE;
}

}  // namespace Platform
