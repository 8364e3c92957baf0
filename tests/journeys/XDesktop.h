// The X desktop as the trader's hand and eye, for the desktop journeys: key presses and
// clicks sent through the X server (XTest), as a keyboard and a mouse send them, at points
// of the screen; and what the X server and the window manager say of the windows (the
// active window, their stacking, the window each is transient for, their states, where a
// window is on the screen, the screen's monitors). A connection of its own to the display,
// beside the program's.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Journey {

class XDesktop {
public:
    XDesktop();  // the display of $DISPLAY
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Connected() const;

    // ---- what the window manager and the server say
    // _NET_ACTIVE_WINDOW (0 when none).
    xcb_window_t ActiveWindow();
    // _NET_CLIENT_LIST_STACKING: the managed windows, bottom first.
    std::vector<xcb_window_t> Stacking();
    // Whether the X server shows `upper` above `lower` (both on the screen), as the window
    // manager stacked the frames that hold them.
    bool StackedAbove(xcb_window_t upper, xcb_window_t lower);
    // WM_TRANSIENT_FOR of the window (0 when it has none).
    xcb_window_t TransientFor(xcb_window_t window);
    // Whether _NET_WM_STATE of the window holds the state ("_NET_WM_STATE_MODAL").
    bool HasState(xcb_window_t window, const std::string& state);
    // The window that has the keyboard (the server's input focus).
    xcb_window_t Focus();
    // WM_STATE of the window as its window manager sets it: 1 normal, 3 iconic, 0 when
    // withdrawn or not managed.
    int WmState(xcb_window_t window);
    // The window's title as title bars and task bars show it: _NET_WM_NAME, else WM_NAME.
    std::string Title(xcb_window_t window);
    // Whether the window is on the screen (mapped, and all its ancestors).
    bool Viewable(xcb_window_t window);
    // How many colours the window shows on the screen, read back from the X server (0
    // when it cannot be read): a window that shows nothing but its background shows one.
    std::size_t ColoursShown(xcb_window_t window);
    // Where a point of the window lies on the screen; false when the server cannot say.
    bool ToScreen(xcb_window_t window, int x, int y, int& screenX, int& screenY);
    // A window's place on the screen and its size (of a window manager's frame: the window
    // with its title bar and borders); false when the server cannot say.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Area& other) const {
            return x == other.x && y == other.y && width == other.width && height == other.height;
        }
        std::string Text() const;  // "x,y widthxheight"
    };
    bool Placed(xcb_window_t window, Area& area);
    // How many colours a part of the window (in its own pixels) holds, read back from the X
    // server (0 when it cannot be read). Under a compositing window manager that is what
    // the program drew into it; what the screen shows there is read by ColoursOnScreen (a
    // part of the screen: what the compositor painted, windows above it included).
    std::size_t ColoursIn(xcb_window_t window, const Area& part);
    std::size_t ColoursOnScreen(const Area& part);
    // A top-level window's place with the frame the window manager draws around it, as it
    // says (_NET_FRAME_EXTENTS; a frame window may hold invisible borders or shadows
    // beside it, metacity's does), else its frame window's.
    bool Framed(xcb_window_t window, Area& area);
    // The part of the screen the window manager leaves to windows (_NET_WORKAREA).
    Area WorkArea();
    // Whether the window's frame lies wholly inside the work area.
    bool InWorkArea(xcb_window_t window);
    // The screen's monitors, as RandR has them (xrandr --listmonitors), and the work area
    // on each (its part of _NET_WORKAREA).
    std::vector<Area> Monitors();
    std::vector<Area> MonitorWorkAreas();
    // Whether the area lies wholly inside one of the areas.
    static bool InsideOneOf(const Area& area, const std::vector<Area>& areas);
    // Changes the screen as its user does with xrandr ("-s 1024x768", "--delmonitor R"), on
    // a server that allows it (Xvnc); what xrandr said when it failed, else empty.
    std::string Xrandr(const std::string& arguments);
    // The top-level window of the screen (a window manager's frame) shown at a point, and
    // the one that holds a window (itself when it has no frame).
    xcb_window_t TopAt(int screenX, int screenY);
    xcb_window_t TopOf(xcb_window_t window);
    // Writes the mark on a window: the program that owns it hears of that after every key
    // and click sent before (MarkAtom names the property).
    void Mark(xcb_window_t window);
    xcb_atom_t MarkAtom();
    // The major opcode of the X input extension (0 when the server has none).
    std::uint8_t InputExtension();
    // Whether the window manager has written the property of the screen's root window
    // ("_NET_CLIENT_LIST_STACKING") since the last call: it does as it takes a click.
    bool RootWritten(const std::string& property);
    // Watches the keyboard come to the window and leave it, from now on (one window at a
    // time; `inItNow`: the keyboard is in it already): KeyboardLeftAfterComing says whether
    // the keyboard, once it came to the window, left it again since, however briefly (keys
    // typed then went elsewhere).
    void WatchKeyboard(xcb_window_t window, bool inItNow = false);
    bool KeyboardLeftAfterComing();
    // The window manager has taken every event sent before once it answers a request made
    // after them (the frame a window of this connection, which it does not manage, would
    // have). MarkWindowManager makes the request: false when the window manager takes no
    // such request. WindowManagerMarked says whether it has answered it.
    bool MarkWindowManager();
    bool WindowManagerMarked();
    // Waits (5 s at most) until the window manager has done what it does with the windows
    // as they are now: awesome shows a window just mapped where the program placed it, then
    // moves it where its rules place it, under its title bar. It has once it carries out a
    // request made now, the move of a window of this connection it does not manage, which
    // every window manager carries out as asked (the server then says the window moved);
    // false when that did not come.
    bool AwaitWindowManager();

    // ---- what a task bar asks of the window manager
    // Iconifies the window (ICCCM WM_CHANGE_STATE), as a task bar's or the title bar's
    // minimise does.
    void Iconify(xcb_window_t window);
    // Activates the window as a task bar does when it is clicked (_NET_ACTIVE_WINDOW from
    // a pager), bringing an iconified one back.
    void ActivateFromTaskBar(xcb_window_t window);
    // Closes the window as its close button and a task bar do (_NET_CLOSE_WINDOW).
    void CloseFromDesktop(xcb_window_t window);

    // ---- the hand
    // The left button pressed and released at a point of the screen. The double click sends
    // its four steps at once: for what the window manager takes itself (a title bar); one on
    // a program's window goes through XHand::DoubleClickAt.
    void ClickAt(int screenX, int screenY);
    void DoubleClickAt(int screenX, int screenY);
    // The pointer moved to a point (with the buttons held as they are); the left button
    // pressed there, or let go.
    void MoveTo(int screenX, int screenY);
    void PressButton();
    void ReleaseButton();
    // The left button pressed where the pointer is, over the window: back once the X
    // server has let the press go on. A window manager may freeze the pointer on a press
    // while it decides on it (icewm on its task bar, which it never focuses, and on the
    // tray in it), then lets the press go on to the window; a release and a press sent
    // meanwhile are lost on the way. False when the window manager kept the press;
    // `grabSeen` says whether a grab took the pointer out of the window meanwhile.
    bool PressButtonThrough(xcb_window_t window, bool& grabSeen);
    // Whether another client holds the pointer grabbed (a window manager does for a moment
    // as it gives a new window the keyboard, fvwm say): a press sent meanwhile goes to that
    // client, not to the window under the pointer. Asked by grabbing it and letting it go.
    bool PointerHeldByAnother();
    // A key (an X key symbol, XK_Tab) pressed and released while the keys `held` are down,
    // as a finger strikes it: down for a moment (10 ms), then up.
    void Press(xcb_keysym_t key, std::initializer_list<xcb_keysym_t> held = {});
    // A key put down, and let go: between them the server repeats it as it does a key a
    // hand holds down.
    void KeyDown(xcb_keysym_t key);
    void KeyUp(xcb_keysym_t key);
    // Characters typed one key each (digits, small letters, '.').
    void Type(const std::string& text);
    // A key (with the modifier keys `held` down) sent to the window itself, as any program
    // on the display may send it (XSendEvent), wherever the keyboard is.
    void SendKey(xcb_window_t window, xcb_keysym_t key, std::initializer_list<xcb_keysym_t> held = {});

private:
    xcb_atom_t Atom(const std::string& name);
    // A client message about the window sent to the window manager.
    void AskWindowManager(xcb_window_t window, const std::string& type, std::initializer_list<std::uint32_t> data);
    xcb_keycode_t KeyCode(xcb_keysym_t symbol);
    void Fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0, std::uint32_t delayMs = 0);
    // Waits until the server has carried out every request sent so far.
    void Sync();
    // Waits until a moment has passed since a key was last let go.
    void AfterLastKeyUp();
    // Keeps what RootWritten, KeyboardLeftAfterComing, WindowManagerMarked and
    // AwaitWindowManager ask for of an event come to the connection.
    void Note(const xcb_generic_event_t& event);
    // Waits for events to come to the connection; false when none came by the time.
    bool EventsUntil(std::chrono::steady_clock::time_point until);

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    // The window of the requests made of the window manager, which it does not manage.
    xcb_window_t Unmanaged();
    xcb_window_t unmanaged_ = 0;
    bool marked_ = false;
    bool moved_ = false;             // the window manager carried out AwaitWindowManager's move
    std::uint32_t unmanagedX_ = 0;  // where that window is
    std::vector<xcb_atom_t> written_;  // root properties written, not yet asked for
    xcb_window_t watched_ = 0;         // the window whose keyboard is watched
    bool came_ = false, left_ = false;  // the keyboard came to it; and left it after
    std::chrono::steady_clock::time_point lastUp_;  // when a key was last let go
};

}  // namespace Journey
