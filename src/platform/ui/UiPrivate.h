// Private to the UI layer: the record behind every window handle, the window classes
// with their widget factories, the conversions between Qt and the layer's types, and
// the delivery of translated input. Only the layer's .cpp files include this.
#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

class QMenuBar;
class QWindowStateChangeEvent;
class QScrollBar;
class QPainter;
class QScreen;
class QWindow;
struct xcb_connection_t;
struct xcb_focus_in_event_t;

namespace Platform {
class CMessageLoop;
namespace UiPrivate {

struct WindowData;

// A window class: default procedure, background and, for built-in controls, the
// widget that implements the control.
struct ClassInfo {
    std::string name;
    UINT style = 0;
    WindowProc proc;  // empty: DefWindowProc
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    // Makes the control's widget under the parent client widget; empty: a plain
    // window (frame and client of the layer's own).
    std::function<QWidget*(WindowData&, QWidget*)> makeWidget;
    bool isDialog = false;
    // Keeps the native widget at its natural height (closed combo boxes).
    bool naturalHeight = false;
    // Runs once the window exists (a combo box makes its edit child here).
    std::function<void(WindowData&)> afterCreate;
};
// The widget the next control of a built-in class takes instead of making one (the
// edit field inside a combo box becomes the combo's edit child this way).
void SetWidgetToAdopt(QWidget* w);
QWidget* TakeWidgetToAdopt();
void RegisterBuiltinClass(ClassInfo info);
const ClassInfo* FindClass(const std::string& name);

// State kept by a built-in control beside its widget.
struct ControlState {
    virtual ~ControlState() = default;
};

struct ScrollState {
    SCROLLINFO info;
    bool shown = false;
    bool tracking = false;
    QPointer<QScrollBar> bar;
};

// What a window paint in progress offers BeginPaint.
struct PaintContext {
    QRegion region;
    QRect rect;  // its bounding rectangle
    bool begun = false;
    HDC dc = nullptr;
};

// A top-level window's desktop state (DesktopState.cpp), the one record of it.
struct DesktopState {
    // The program changes the window's state itself: the change is not the desktop's.
    bool changing = false;
    // Where the window is in the normal state (its rectangle without the desktop's frame)
    // as last known, and the widths of the frame the desktop last drew around it.
    QRect normalPlace;
    QMargins frame;
    // While it is put away: the X server's pixel at the corner of its normal place, where
    // known (at a scale above one a unit of the program spans several pixels).
    std::optional<QPoint> normalPixels;
    // Shown maximised, the window manager may not know the normal place (icewm keeps the
    // maximised rectangle as the normal one of a window mapped maximised).
    bool normalPlaceLost = false;
    // Hidden by the program while shown (the lock, the tray): the next show gives it back
    // at its normal place.
    bool putAway = false;
    // Put away maximised: the screen it was maximised on, where the next show maximises it
    // again (gone with that screen: where the window manager maximises it).
    QPointer<QScreen> maximisedOn;
    // The desktop moved the window while it was hidden (a window manager that withdrew
    // it): the next show gives it back at its normal place too.
    bool movedWhileHidden = false;
    // Where a window put away was given back, until the desktop shows it: a window manager
    // that frames it at that place (i3 puts its frame's corner there) has it moved there.
    QRect placeOnceShown;
    std::optional<QPoint> pixelsOnceShown;
    // The program gave the window a place of its own while it was put away (a box centred
    // anew on the dialog that raised it): it goes there as it is mapped, and stays where the
    // window manager maps it, as a window shown for the first time does.
    bool placedWhileAway = false;
    // Hid itself as the desktop minimised it (into the tray): the toolkit holds it
    // minimised until it is shown again, but it reads as not minimised (IsIconic).
    bool hiddenMinimised = false;
    // Minimised on the screen (the desktop or the program did it), until it comes back; and
    // while the window hears of its coming back from the desktop (SC_RESTORE), whose
    // default handling then has nothing left to do.
    bool minimised = false;
    bool restoredByDesktop = false;
    // SC_MAXIMIZE sent for a maximise the desktop did, until its handling maximises.
    bool maximiseAsked = false;
    // Brought back from minimised by the program, maximised: until the window manager says
    // so (or the time it has for it is up), the states it reports on the way are its
    // answers to the toolkit's request, not changes of its own.
    std::optional<std::chrono::steady_clock::time_point> maximisedBackBy;
    // FitWindowToWorkArea placed the window: it fits again once the desktop's frame is
    // known (its widths when it last fitted).
    bool keepInWorkArea = false;
    QMargins fittedFrame;
    // Shown before the desktop ever framed it: it fits the work area once it is framed.
    bool fitOnceFramed = false;
    // Fitted as the screens changed: a move the desktop makes before the trader's next
    // input (the window manager rearranging its windows for the change after the program
    // fitted them) that leaves the window outside the work area has it fit once more.
    bool fitAfterScreenChange = false;
    // Taken off the screen by the desktop while shown (minimised): it fits the work area as
    // the desktop shows it again.
    bool backOnScreen = false;
    // The windows it owns (and those they own) that went off the screen with it as it was
    // minimised, bottom first: they come back with it.
    std::vector<HWND> ownedAway;
    // Shown, but off the screen (minimised): the X server does not show it.
    bool offScreen = false;
    // Of a window that owns no other (the trading screen): the window of it and those it
    // owns that last had the keyboard, and the one that had it as they went off the screen,
    // until they are back.
    HWND lastActive = 0;
    HWND keyboardAway = 0;
    // The window to be given the keyboard back once the desktop has moved it as it showed
    // them again, the trader's last input then, and which return it is.
    HWND keyboardBack = 0;
    DWORD inputAtKeyboardBack = 0;
    unsigned keyboardBackTurn = 0;
    // The program's requests for the window's place or size (or the desktop's showing of
    // it), counted: the last one is checked against the X server once the window manager
    // had the time to answer (DesktopGeometry.cpp).
    unsigned geometryAsked = 0;
    // The window is being fitted to the work area: the size it gets is not one its layout
    // asks for.
    bool fitting = false;
};

// A top-level window larger than the work area of its screen can show (FitScroll.cpp):
// the least size of its frame its layout takes (the size the program gave a window of a
// fixed layout, the least a resizable one takes; invalid: any), and the scroll bars through
// which the rest of its client is reached while the window is smaller than that.
struct FitScroll {
    QSize least;
    QPointer<QScrollBar> across, down;
    QRect shown;  // the part of the frame the client shows in while scrolled
};

struct WindowData {
    HWND hwnd = 0;
    std::string className;
    const ClassInfo* cls = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    HWND parent = 0;  // parent of a child window
    HWND owner = 0;   // owner of a top-level window
    std::vector<HWND> children;  // z-order, top first
    std::vector<HWND> owned;     // the top-level windows this one owns
    WindowProc proc;
    WindowProc classProc;
    std::string text;
    HFONT font = nullptr;
    QPointer<QWidget> frame;   // the widget placed in the parent (or the top-level window)
    QPointer<QWidget> client;  // the client area: children, painting, mouse coordinates
    QPointer<QMenuBar> menuBar;
    HMENU menu = nullptr;
    ScrollState vscroll;
    ScrollState hscroll;
    bool trackLeave = false;
    bool notifyVisibility = false;  // WM_VISIBILITYCHANGED wanted
    bool toldVisible = false;       // what it was last told (or was when it asked)
    DesktopState desk;  // a top-level window's place and state on the desktop
    FitScroll fit;      // a top-level window's client scrolled inside it
    bool ownsWidget = true;      // false for a widget that belongs to another control
    bool topDisabled = false;  // EnableWindow(FALSE) of a top-level window
    // The control of this top-level window that had the keyboard as it left the window
    // (0: none yet); the keyboard coming back to it is a return (FocusComesBack).
    HWND focusLeft = 0;
    // The control of another top-level window that had the keyboard as the keyboard last
    // came into this one (0: none known); see KeyboardCameFrom.
    HWND focusCameFrom = 0;
    bool destroying = false;
    bool created = false;
    // When the layer last put this top-level window on top of the desktop's stack (a
    // number that grows with every such move; 0: never).
    unsigned long long stackedAt = 0;
    LONG_PTR userData = 0;
    LONG_PTR msgResult = 0;
    QSize reportedSize{-1, -1};
    QPoint reportedPos{INT32_MIN, INT32_MIN};
    PaintContext* paint = nullptr;
    QRegion pendingUpdate;  // invalidated and not painted yet: what UpdateWindow paints
    std::unique_ptr<ControlState> control;
    HCURSOR cursor = nullptr;
    bool isNative() const { return frame == client; }
};

WindowData* Data(HWND hwnd);
// Holds the record alive across calls that may destroy the window.
std::shared_ptr<WindowData> Keep(HWND hwnd);
// The procedure the next CreateWindowEx on this thread installs before WM_CREATE.
void SetProcForNextWindow(WindowProc proc);
WindowData* DataOfWidget(const QObject* widget);
// The window whose widgets contain `w` (the nearest registered widget upwards).
WindowData* NearestWindow(const QObject* w);
// Widget of a window's client area, or null.
QWidget* ClientWidget(HWND hwnd);
// Parent widget for children of `parent` (its client area), or null for top-level.
QWidget* ParentWidgetFor(HWND parent);
void RegisterWidget(QWidget* w, WindowData* data);
void UnregisterWidget(QWidget* w);

// Calls the window's procedure (through WH_CALLWNDPROC hooks); 0 when gone.
LRESULT CallProcOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends the layout of the frame (menu bar, scroll bars, client) and WM_SIZE/WM_MOVE
// when the client size or position changed since last reported.
void LayoutAndReport(WindowData& d);
void ApplyFrameLayout(WindowData& d);

// A top-level window never larger than the work area of its screen shows (FitScroll.cpp):
// the program gives a window of a fixed layout its size (NoteLaidOutSize, from
// SetFrameGeometry), a resizable one answers the least size it takes (NoteLeastSize, from
// WM_GETMINMAXINFO); the window is cut to what the work area shows with its frame
// (LargestShown, DesktopState.cpp), and its client keeps the size its layout takes,
// scrolled inside the window by bars of its own (PlaceClient, for ApplyFrameLayout). The
// control that takes the keyboard comes into view (ShowFocusedControl).
void NoteLaidOutSize(WindowData& d, const QSize& asked);
void NoteLeastSize(WindowData& d, const QSize& least);
QSize LargestShown(WindowData& d, const QRect& place);
void PlaceClient(WindowData& d, const QRect& area);
void ShowFocusedControl(QWidget* focus);

// Delivery of a message made from a native event: message filters of the thread's
// loop, dialog navigation of a modal dialog, then the window procedure. Consumed: a
// filter took it without dispatching; Handled: dispatched and handled; Defaulted: the
// window asked for the native behaviour (DefWindowProc).
enum class Delivery { Consumed, Handled, Defaulted };
Delivery DeliverInput(MSG& msg);
// Sends a message made from a native event straight to the window procedure; true
// when it reached DefWindowProc.
bool SendNative(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);
// The message loop whose filters see messages now (the registered or innermost one).
CMessageLoop* CurrentMessageLoop();
// The filter of the innermost RunFilteredLoop, or null; true consumes the message.
const std::function<bool(MSG&)>* CurrentLoopFilter();
// Marks the native event under delivery as wanting its native behaviour, when
// (hwnd, msg) is the message being delivered. Called by DefWindowProc.
bool MarkDefaultForNativeEvent(HWND hwnd, UINT msg);
bool IsDeliveringNativeEvent(HWND hwnd, UINT msg);

// Creates, shows or hides a window's scroll bar after its style or range changed.
void UpdateWindowScrollBar(WindowData& d, int bar);
// The state of a window's scroll bar (SB_HORZ, SB_VERT) or of a scroll-bar control
// (SB_CTL); null when it has none. `out`, when given, receives the window's data.
ScrollState* ScrollOf(HWND hwnd, int bar, WindowData** out = nullptr);
// Sets the geometry of a window's frame (natural height for some controls).
void SetFrameGeometry(WindowData& d, const QRect& r);
// The desktop state of top-level windows (DesktopState.cpp). ShowWindow hides and shows a
// top-level window through HideTopLevel and ShowTopLevel (its state changed and the window
// placed, the toolkit's show itself included); the window manager's changes of the state
// come through OnDesktopStateChange (`base` hands the event on to the toolkit, as it
// returns), the window's moves and sizes through OnPlacedByDesktop (`byDesktop`: the X
// server reported them, else the program asked for them), its showing of a window through
// OnShownByDesktop; the program's own moves and sizes of a window it put away through
// PlacedWhileAway.
void HideTopLevel(WindowData& d);
void ShowTopLevel(WindowData& d, int cmd, bool wasVisible);
void PlacedWhileAway(WindowData& d, const QRect& asked);
// The desktop brought the window back from minimised (SC_RESTORE's default handling): the
// windows that went off the screen with it come back.
void RestoredByDesktop(WindowData& d);
// A top-level window of the program has the keyboard; the program activates one.
void NoteActivated(WindowData& d);
void NoteActivatedByProgram(WindowData& d);
bool OnDesktopStateChange(WindowData& d, QWindowStateChangeEvent& change, const std::function<bool()>& base);
void OnPlacedByDesktop(WindowData& d, bool byDesktop);
void OnShownByDesktop(QWindow* window);
// Sets the toolkit's state of a top-level window without the window hearing of it as a
// change the desktop made.
void SetStateQuietly(WindowData& d, Qt::WindowStates states);
// The work area of the screen a rectangle's middle is on (the nearest screen's when it is
// on none).
QRect WorkAreaAt(const QRect& r);
// A shown top-level window in its normal state fits within the work area of the screen it
// is on, from where the X server has it (Kept: only when the place the toolkit last heard
// of lies outside the work area too, for a window brought back to the place it had);
// whether that moved it.
enum class Where { Server, Kept };
bool FitOnceBack(HWND hwnd, Where where = Where::Server);
// Every shown window of the program fits within the work area of a screen again whenever
// the screens change (their size, their monitors, the part the desktop's panels leave),
// and once more when the desktop moves it out of the work area after that, before the
// trader's next input (FitAfterScreenChange, as the desktop moves a window).
void WatchScreens();
void FitAfterScreenChange(WindowData& d);
// The screens changed: the shown window fits within the work area of a screen
// (DesktopState.cpp); whether the trader's input came since they last changed
// (DesktopGeometry.cpp).
void ScreensChanged(WindowData& d);
bool InputSinceScreenChange();
// Where the X server has a top-level window and how large (in the program's units); false
// off X11 (DesktopGeometry.cpp).
bool ServerGeometry(QWindow& w, QRect& r);
bool ServerPixels(QWindow& w, QRect& pixels);  // the same in the X server's pixels
// A rectangle of the X server's pixels in the program's units, and the corner of one in
// the program's units in the X server's pixels, each through the screen it lies on (the
// given one when it lies on none): every screen has units of its own scale.
QRect FromServerPixels(const QRect& pixels, const QScreen* fallback);
QPoint ToServerPixels(const QRect& units, const QScreen* fallback);
// Whether the window manager takes a place asked for the window as the place of its
// frame's corner, as ICCCM has it for any gravity of the window but the static one (the
// toolkit sets north-west once the program placed the frame), not of the window itself.
bool PlacedByFrameCorner(QWindow& w);
// The program asked for the window's place or size, or the desktop showed it: once the
// window manager had the time to answer, the window takes the size and place the X server
// has, the content laid out at that size (WM_SIZE), whatever the window manager did.
void ExpectServerGeometry(WindowData& d);
// The window takes the size and place the X server has for it (DesktopGeometry.cpp).
void TakeServerGeometry(WindowData& d);

// The input lock's gate (InputLock.cpp). Whether it drops an event for the receiver;
// whether input and windows of the window (and of what it is owned by) go through; a
// hidden top-level window being shown is held back (true) until the unlock, or forgotten
// when it is hidden again; a native box waits for the unlock unless its owner goes through.
bool InputLockStops(QObject* receiver, const QEvent& e);
// The gate of a held key (HeldKeys.cpp): whether the key event is a repeat that would act,
// or an event of a key pressed in another window, which the receiver does not hear of.
bool HeldKeyStops(QObject* receiver, const QEvent& e);
bool InputLockLetsThrough(HWND window);
bool HoldBackWhileLocked(WindowData& d);
void ForgetHeldBack(HWND hwnd);
void WaitWhileLocked(HWND owner);

// Sends WM_CTLCOLOR* to the parent of a native control before it paints and applies
// the answer (text colour, background brush or transparency, font) to the widget.
// The edit controls' classes (plain and rich).
bool IsEditClass(const std::string& className);
void ApplyCtlColor(WindowData& d, UINT ctlMsg);
// The same with the message of the control's kind (WM_CTLCOLOREDIT for an edit field, ...),
// as the control asks before it paints.
void ApplyControlColours(WindowData& d);
// Sends WM_COMMAND(id, code) from a control to its parent.
void NotifyParentCommand(WindowData& d, UINT code);
// Sends WM_NOTIFY with the header filled from the control; returns the answer.
LRESULT NotifyParent(WindowData& d, NMHDR* hdr, UINT code);

// Conversions.
QString ToQ(const std::string& s);
std::string FromQ(const QString& s);
QColor ToQColor(COLORREF c);
// The colour text is drawn in: its own, unless the test seam (TestSeam.h) gives one for
// every text.
QColor TextColor(const QColor& own);
// How wide a window must be for the desktop's title bar to show its whole title beside the
// window's icon and buttons.
int TitleBarWidth(const QString& title);
COLORREF FromQColor(const QColor& c);
QRect ToQRect(const RECT& rc);
RECT FromQRect(const QRect& r);
// Removes "&" mnemonics ("&&" stays one "&").
QString StripMnemonic(const QString& s);
// Key translation between Qt key codes and virtual keys.
UINT VirtualKeyFromQt(int qtKey, quint32 nativeVirtualKey, bool keypad);
int QtKeyFromVirtualKey(UINT vk);
unsigned MouseKeyState();
void SetLastMessagePos(QPoint global);

// The font of a handle (or the default GUI font for null).
class QFontHolder;
QFont FontOf(HFONT font);
HFONT DefaultGuiFont();
QImage* ImageOfBitmap(HBITMAP bmp);
// Makes a bitmap handle that owns a copy of the image.
HBITMAP BitmapFromImage(const QImage& img);
// Brush colour: a system colour index + 1, or a brush handle; false for a null brush.
bool BrushColor(HBRUSH brush, COLORREF& out);

// Closes the tip under an edit field that tells why it refused a character; false when
// the window is no edit field or shows none.
bool CloseRefusalTip(HWND hwnd);

// Shows the tooltip of a tooltip control's tool under the point; false when none.
bool HandleToolTipEvent(QWidget* w, const QPoint& global);

// Hooks.
bool RunKeyboardHooks(WPARAM vk, LPARAM keyData);  // true: consumed
void RunMouseHooks(UINT msg, const MOUSEHOOKSTRUCT& info);
void RunCallWndProcHooks(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool HandleHotKey(UINT vk, unsigned modifiers);  // true: a hot key fired
// The key combination grabbed on the desktop (DesktopHotKey.cpp): true when the desktop
// now delivers it to the program wherever the keyboard is; and its release.
bool GrabDesktopHotKey(unsigned modifiers, UINT vk);
void UngrabDesktopHotKey(unsigned modifiers, UINT vk);

// The frame of the shown modal window that blocks a top-level frame (the innermost: a box
// a modal dialog raised over it, which has no handle of the program's); null when none
// does. And the keyboard given to it.
QWidget* BlockingDialogFrame(QWidget* top);
void ActivateBlockingWindow(QWidget& window);

// The X11 connection Qt holds; null off X11 (off-screen, Wayland) or when it broke.
xcb_connection_t* X11Connection();
// A key another program sends to a window of the program reaches that window only, when it
// has the keyboard (DesktopSentKeys.cpp): installed as the application is made.
void KeepSentKeysToTheirWindow();

// The stack of top-level windows (Stacking.cpp). RaiseOnDesktop puts a shown top-level
// window on top (an off-screen platform has no stack: it is only noted); KeepStacking
// then puts back over it what must stay above it: the windows it owns, and for a window
// that takes no keyboard (WS_EX_NOACTIVATE: a panel that only tells something) the
// windows of its owner that do (a box waiting for an answer).
void RaiseOnDesktop(WindowData& d);
void KeepStacking(HWND hwnd);
// Notes the window as put on top where the program brings it forward by other means (a
// notice raised without the keyboard): the windows it is noted above are the ones it
// comes over.
void NoteOnTop(WindowData& d);
// Notes that KeepStacking is about to raise the shown top-level window only to keep it
// above another (DesktopActivation.cpp): a window manager may take the raise of a window
// for a request to activate it, and give it the keyboard with the time it carries the
// raise out (xfwm4 does).
void NoteRaisedToKeepStacking(QWidget& frame);
// The shown top-level windows bottom first, in the order the layer put them on top.
std::vector<HWND> NotedStacking();
// A window activated before the desktop showed it (DesktopActivation.cpp) gets the
// desktop's keyboard once shown, unless the trader clicked or typed in another window
// that takes the keyboard meanwhile (NoteInputElsewhere, from every press and key, with
// the X server's time of it when known, else 0), or
// another window was activated: that window keeps it, and the window passed over never
// takes it, not even for a moment. NoteActivation runs as a top-level window is
// activated, ActivateOnceShown as the desktop shows a window.
void NoteActivation(QWidget& frame);
void ActivateOnceShown(QWindow* window);
void NoteInputElsewhere(QWidget* target, unsigned long time);
// Holds the activation of the top-level window until the desktop shows every window the
// program has shown, their hints that they take no keyboard kept until then
// (SetActiveWindowOnceShown); false when none awaits the desktop: activate it at once.
bool HoldActivationUntilAllShown(QWidget& frame);
// Whether the desktop shows the top-level window now: on X11 once an exposure has come
// since the program showed it (NoteShownByProgram as it does); always elsewhere.
bool ShownByTheDesktop(QWidget& frame);
void NoteShownByProgram(QWidget& frame);
// Maps the top-level window shown next with the X11 hint that it takes no keyboard
// (without) or with its own hint. A window shown without activation is mapped so: every
// window manager then leaves the keyboard where it is, whatever its rule for a window
// mapped over its focused owner (icewm's stock rule gives that window the keyboard, a
// user time of 0 notwithstanding). Once the desktop shows the window its own hint comes
// back, so that the trader can still reach it (a click, the window manager's keys).
void MapWithoutKeyboard(QWidget& frame, bool without);
// A top-level window about to be mapped in its normal state says so in its WM_HINTS. The
// toolkit writes their initial state only as the program changes the window's state: a
// window minimised by the program along with its owner and brought back by the window
// manager (openbox brings an owner's windows back with it) keeps the iconic one, which the
// window manager takes, at the window's next map, for the wish to be mapped minimised
// (openbox then minimises its owner with it).
void MapInNormalState(QWidget& frame);
// An X atom by name; XCB_ATOM_NONE when the X server does not answer (XProperty.cpp).
std::uint32_t InternAtom(xcb_connection_t* connection, const char* name);
// The bytes of a window's property of `type`; empty when it has none.
std::string PropertyOf(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property, std::uint32_t type);
// The first 32-bit value of a window's property of `type` (a window, a cardinal, a state);
// false when it has none.
bool FirstValueOf(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property, std::uint32_t type,
                  std::uint32_t& value);
// Lists ICCCM's WM_TAKE_FOCUS in the top-level window's WM_PROTOCOLS, or leaves it out.
void ListTakeFocus(QWidget& frame, bool listed);
// Whether the window manager gives the keyboard, as it maps or activates a window, to every
// window that may take it, whatever its hint says: awesome's stock rules take a window whose
// hint says it takes no keyboard but that lists WM_TAKE_FOCUS for one that takes it when told
// to, and move the X server's keyboard into a window of awesome's own as they tell it. Once
// such a window manager holds a window for its focused one, it answers no later request to
// activate it, its hint given back or not: after an unlock the X server's keyboard stayed in
// awesome's window while awesome named the dialog that had it before the lock the active one
// (the keys typed were lost), or left the dialog for that window a moment after the program
// had given it the keyboard. There a window shown without the keyboard lists no WM_TAKE_FOCUS
// (the window manager takes it for one that takes no keyboard, and leaves it be) until its
// hint comes back, once the window manager has mapped it, or the program activates it. Not so
// under every window manager: i3 reads the list only as it maps a window, and gives one it
// read without WM_TAKE_FOCUS the X server's keyboard whenever it activates it, its hint
// notwithstanding, as it does when a notice is brought forward (RaiseShownWithoutKeyboard).
// A window manager does so once it was seen to (NoteManagerFocusesEveryWindowThatMayTakeTheKeyboard),
// for as long as it is the one that names its window on the root window; awesome, by its
// name, from the start (DesktopTakeFocus.cpp says why).
bool ManagerFocusesEveryWindowThatMayTakeTheKeyboard();
// The window manager was seen moving the keyboard out of a window of the program into a
// window of its own as it named active a window whose hint says it takes no keyboard but
// that lists WM_TAKE_FOCUS (DesktopActivation.cpp).
void NoteManagerFocusesEveryWindowThatMayTakeTheKeyboard();
// Whether the X window is one of the window manager's own: made by the X client that made
// the window it names on the root window as its own (EWMH's _NET_SUPPORTING_WM_CHECK).
bool WindowOfTheManager(xcb_connection_t* connection, std::uint32_t window);
// Calls `heard` with the window, the source (1 an application, 2 a task bar, a pager or a
// program in the trader's name) and the time of each request to activate a window (EWMH's
// _NET_ACTIVE_WINDOW) that reaches the window manager from now on, whoever sent it
// (DesktopActivationHeard.cpp); HearActivationRequestsSentSoFar calls it at once for those
// the X server took until then.
void HearActivationRequests(std::function<void(std::uint32_t window, std::uint32_t source, std::uint32_t time)> heard);
void HearActivationRequestsSentSoFar();
// Brings a top-level window shown without activation in front of the program's other
// windows where the window manager left it beneath one (at once, or once the desktop shows
// it), without giving it the keyboard: a window manager that takes the raise for a request
// to activate it (i3) is told where the keyboard is.
void RaiseShownWithoutKeyboard(QWidget& frame);
// Asks the window manager for the activation of a shown top-level window, with the X
// server's time now (ServerTimeNow). The toolkit's own request carries the time of the
// last event it heard (or it sets the keyboard itself when its keyboard is in a window the
// activated one owns); a window manager that moves the keyboard with that time (xfwm4) has
// the X server refuse the move when the keyboard moved since, as it does when the window
// manager gave it to another window by itself (a notice, as a window over it closed). The
// first activation after the trader's input is asked as his; so is the next one after a
// gesture of his the desktop took (NoteTradersGesture: he brought the program's windows
// back from the task bar, or started the program again), which a window manager that keeps
// applications from moving the keyboard (herbstluftwm) would otherwise refuse.
void AskDesktopToActivate(QWidget& frame);
// The X server's keyboard goes from a top-level window the program is about to hide to
// the window it activates in its place, when the first has it (as ICCCM lets a window with
// the keyboard move it among the program's windows), before the window manager hears of
// the hide. A window manager that withdraws the window with the keyboard moves it as it
// chooses meanwhile, and takes the toolkit's own move of it that comes after the hide
// (to the window that owns the hidden one, without asking the window manager) for its own
// next step: awesome then left the X server's keyboard in a window of its own, while it
// named the owner the active window and answered no request to activate it again (the
// keys typed into the dialog a box answered were lost, clicks into it brought nothing
// back). The activation follows the hide: a window manager that raises a window as it
// activates it would put it above the windows it owns still on the screen.
void HandKeyboardOver(QWidget& from, QWidget& to);
// The keyboard given back to `to` as another window went stays there, whatever window the
// window manager gives it to on its own as it takes that window down (DesktopGivenBack.cpp):
// NoteKeyboardGivenBackOnGoing notes it; ForgetKeyboardGivenBack ends it as the trader's
// input or the program's activation goes to another window than `unless` (null: any, a
// task bar's request); KeepKeyboardGivenBack, for each X focus event (`in`: a FocusIn, else
// a FocusOut; they share their layout) before the toolkit has it, tells the toolkit that
// the keyboard stayed in `to` and moves it back there; true when it changed the event.
void NoteKeyboardGivenBackOnGoing(QWidget& to);
void ForgetKeyboardGivenBack(const QWidget* unless);
bool KeepKeyboardGivenBack(xcb_focus_in_event_t& focus, bool in);
void NoteTradersGesture();
// The X server's time now (DesktopTime.cpp); false off X11 or when the server did not
// answer.
bool ServerTimeNow(std::uint32_t& time);

// Modal dialog navigation: the innermost modal dialog whose keys IsDialogMessage sees.
void PushModalDialog(HWND dlg);
void PopModalDialog(HWND dlg);
HWND InnermostModalDialog();

// Application internals.
void RequestDrain();
// Forgets a quit request that came while no loop ran.
void DiscardPendingQuit();
void EnsureApplication();
void InstallEventBridge();
void RegisterControlClasses();

}  // namespace UiPrivate
}  // namespace Platform
