// Windows of the UI layer: creation by class name, the window operations (show, move,
// text, enable, focus, capture, invalidate, parent and owner, z-order, layered alpha,
// scroll bars, cursor), window classes, thread hooks and the CWindow handle wrapper.
// Every window is a message-core HWND; input, paint, size and focus reach its window
// procedure as window messages. Text is UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WinMessages.h"
#include "platform/ui/WinStyles.h"

namespace Platform {

// Passed as lParam of WM_CREATE.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = 0;
    UINT_PTR id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    std::string name;
    std::string className;
};

// WM_GETMINMAXINFO: a top-level window may change the limits of its size (its
// window rectangle), asked when it is created, shown and sized.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// A window class: the default procedure of its windows and how their background is
// erased. Built-in classes: "Button", "Edit", "Static", "ComboBox", "ListBox",
// "ScrollBar", "SysTreeView32", "SysTabControl32", "msctls_updown32",
// "msctls_progress32", "msctls_trackbar32", "SysDateTimePick32", "tooltips_class32",
// "RichEdit20W" (also "RichEdit20A", "RICHEDIT50W"), "VxHtmlView", "#32770" (dialogs),
// and the placeholders "VxCustomCtrl" and "VxInstrumentIDCtrl".
struct WNDCLASS {
    UINT style = 0;                 // CS_*
    WindowProc lpfnWndProc;         // empty: DefWindowProc
    HCURSOR hCursor = nullptr;      // null: arrow
    HBRUSH hbrBackground = nullptr; // null: nothing erased; or (HBRUSH)(COLOR_x + 1)
    std::string lpszClassName;
};
// Registers (or replaces) a class of plain windows; false for an empty name or the
// name of a built-in control class.
bool RegisterClass(const WNDCLASS& wc);
// A system colour index as a class background: (HBRUSH)(COLOR_x + 1).
HBRUSH SysColorClassBrush(int colorIndex);

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Creates a window of a registered class. Child windows (WS_CHILD) live in their
// parent's client area; other windows are top-level, owned by `parent` when given.
// Sends WM_CREATE (a -1 answer destroys the window and returns 0), then WM_SIZE and
// WM_MOVE; shows it when WS_VISIBLE is set. Returns 0 for an unknown class.
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
                    int x, int y, int width, int height, HWND parent, UINT_PTR id = 0,
                    void* createParam = nullptr);
// DestroyWindow (the message core's) destroys a window of the layer with the windows
// it owns (first), its children (after its own WM_DESTROY) and its native widgets, and
// sends WM_NCDESTROY last; the handle is then retired.

// The procedure every window procedure ends in for what it leaves unhandled: the
// built-in behaviour (erasing, WM_CLOSE destroys, WM_SETTEXT, WM_CONTEXTMENU and
// WM_MOUSEWHEEL go to the parent, ...) and, for input coming from the screen, the
// native behaviour of the control (typing into an edit field, clicking a button).
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default procedure of dialogs: WM_CLOSE becomes IDCANCEL, dialog background.
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(const WindowProc& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Replaces the window's procedure (subclassing) and returns the previous one.
WindowProc SetWindowProc(HWND hwnd, WindowProc proc);
WindowProc GetWindowProc(HWND hwnd);
// The default procedure of the window's class.
WindowProc GetClassWindowProc(HWND hwnd);

std::string GetClassName(HWND hwnd);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// GWL_STYLE and GWL_EXSTYLE changes are applied to the native window where they matter
// (visibility, enabled state, topmost, read-only, password).
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
DWORD GetWindowStyle(HWND hwnd);
DWORD GetWindowExStyle(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
int SetDlgCtrlID(HWND hwnd, int id);

BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);  // it and all its ancestors are shown
BOOL IsIconic(HWND hwnd);
// Whether the trader can see the top-level window: shown and not minimized, and shown by
// the desktop too (on X11 a window is mapped a moment after the program shows it, and is
// taken off the screen with its minimized owner).
BOOL IsShownOnDesktop(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);
// Positions are in the parent's client coordinates for child windows, in screen
// coordinates for top-level windows (whose window rectangle is their client area plus
// the menu bar and scroll bars: the frame drawn by the desktop is not included).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint = TRUE);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rc);  // screen coordinates
// Keeps a top-level window, the desktop's frame around it (title bar, borders) included,
// inside the work area of the screen it is on (the primary one when it is on none):
// too large, it shrinks to fit; partly outside, it moves in. A frame the desktop adds
// only once the window is shown is taken into account then too. False for a child
// window or an unknown one.
BOOL FitWindowToWorkArea(HWND hwnd);
// The arithmetic of FitWindowToWorkArea: the window's rectangle (without its frame) made
// to fit, with its frame of these widths (left, top, right, bottom), inside the area.
RECT FitRectToArea(const RECT& window, const RECT& frame, const RECT& area);
BOOL GetClientRect(HWND hwnd, RECT* rc);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);  // 0 = screen
RECT WindowRectIn(HWND window, HWND in);  // window's rectangle in `in`'s client coordinates
// Our own: the client size that shows the whole of what a window's shown child windows
// lay out, with as much room right of and below them as they keep left of and above them;
// for a window that scrolls sideways, the whole width its scroll bar reaches.
SIZE ContentExtent(HWND window);
BOOL BringWindowToTop(HWND hwnd);
HWND WindowFromPoint(POINT screenPt);
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);

BOOL SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);
int GetWindowTextLength(HWND hwnd);
BOOL SetDlgItemText(HWND dlg, int id, const std::string& text);
std::string GetDlgItemText(HWND dlg, int id);
BOOL SetDlgItemInt(HWND dlg, int id, int value, BOOL isSigned = TRUE);
// Reads a decimal integer; *ok (optional) is FALSE when the text is not one.
int GetDlgItemInt(HWND dlg, int id, BOOL* ok = nullptr, BOOL isSigned = TRUE);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);

HWND GetParent(HWND hwnd);       // the parent of a child window, the owner of a popup
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);    // first child
HWND GetDlgItem(HWND dlg, int id);  // a direct child with that id
BOOL IsChild(HWND parent, HWND hwnd);  // any descendant
// Direct children, in z-order (top first); of GetDesktopWindow(), the top-level windows.
std::vector<HWND> GetChildWindows(HWND hwnd);
// The shown top-level windows, bottom first, in the order they were put on top.
std::vector<HWND> GetShownTopLevelWindows();
// The desktop stands for "no window" as a parent; it is not a window of the layer.
HWND GetDesktopWindow();

HWND SetFocus(HWND hwnd);  // returns the window that had the focus
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
// Activates the top-level window once the desktop shows every window the program has
// shown (windows given back together: after the unlock, from the tray). Until then no
// other window of the program takes the keyboard: each shown without activation takes it
// again only once all are on the screen, and the window is then activated last, so the
// window manager has no change of the program's left to answer by moving the keyboard
// (xfwm4 takes the raise of a window for a request to activate it). At once when all are
// shown; after at most 1.5 s when one never comes; not at all when the trader clicked or
// typed in another window meanwhile, or the program activated another one.
void SetActiveWindowOnceShown(HWND hwnd);
// Hides a top-level window and activates `next` in its place (a box answered, the dialog
// that raised it). The X server's keyboard comes to `next` while the window is still on
// the screen: the window manager never finds it in a window it withdraws, which it would
// answer by moving the keyboard where it chose (awesome: into a window of its own, while
// taking `next` for the active one). Nor does a notice the window leaves under the pointer
// take the keyboard from `next` (a window manager whose focus follows the pointer gives it
// one). Only hidden when `next` is null, hidden or disabled.
void HideActivating(HWND hwnd, HWND next);
// Brings a shown top-level window that does not take the keyboard now (a notice) in front
// of the program's other windows, where the window manager placed it beneath one; the
// keyboard stays where it is.
void BringForwardWithoutKeyboard(HWND hwnd);
// Of a window that owns no other: the shown window of it and those it owns that had the
// keyboard last (as it went off the screen, while it is minimised or hidden), else the
// window itself.
HWND GetLastActivePopup(HWND owner);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();  // sends WM_CAPTURECHANGED to the window that had it
HWND GetCapture();

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL UpdateWindow(HWND hwnd);  // paints what is invalid now
// Copies the part of the client area that waits to be painted into the region (inside
// WM_PAINT: the part being painted). NULLREGION, SIMPLEREGION, COMPLEXREGION, or
// RGN_ERROR for an unknown window or region.
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN region, UINT flags);
// Our own: a window that paints every pixel of what it repaints (through a buffer of its
// own) says so, and a repainted part of it then no longer has the windows below it
// (frames, splitters, panes) drawn first.
BOOL SetOpaquePaint(HWND hwnd, BOOL opaque);
// Our own: a window that asked with NotifyVisibility is sent WM_VISIBILITYCHANGED
// whenever it comes on the screen or leaves it, whether by its own ShowWindow or
// because an ancestor (a tab's pane, a pop-out frame) was shown or hidden; wParam is
// TRUE when it is now visible with all its ancestors. A pane that does no work while
// unseen catches up on it.
constexpr UINT WM_VISIBILITYCHANGED = 0x9E10;
BOOL NotifyVisibility(HWND hwnd, BOOL notify);

// Layered windows: alpha 0..255 for the whole window (LWA_ALPHA).
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
// The window's alpha as shown now (255 when it is opaque); the colour key is never used.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);

// Mouse tracking: asks for one WM_MOUSELEAVE when the pointer leaves the window.
constexpr DWORD TME_LEAVE = 0x2;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
    DWORD dwFlags = 0;
    HWND hwndTrack = 0;
    DWORD dwHoverTime = 0;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
// With the left button down at pt (screen): waits until the pointer moves beyond the
// drag distance (TRUE) or the button is released or Esc pressed (FALSE).
BOOL DragDetect(HWND hwnd, POINT pt);

// Scroll bars of a window with WS_VSCROLL / WS_HSCROLL, or of a "ScrollBar" control
// (bar SB_CTL). Moving a bar sends WM_VSCROLL / WM_HSCROLL with SB_* codes; the bar's
// position changes only through SetScrollInfo, SetScrollPos or while the thumb is dragged.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_DISABLENOSCROLL = 0x8;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw = TRUE);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw = TRUE);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw = TRUE);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rc = nullptr, const RECT* clip = nullptr);

// Cursors.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
HCURSOR LoadCursor(int id);
// A cursor from a picture file (PNG or BMP) with its hot spot; null when unreadable.
HCURSOR LoadCursorFromFile(const std::string& path, int hotX = 0, int hotY = 0);
// Sets the cursor of the window under the pointer (or of the capture window); call it
// from WM_SETCURSOR or WM_MOUSEMOVE. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
// Key state: the high bit (negative value) while the key is down, bit 0 toggled.
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
// Screen position of the last message taken from the queue or input event translated.
DWORD GetMessagePos();
DWORD GetTickCount();
// The tick (GetTickCount) of the last key, mouse button or wheel turn the program's
// windows received; 0 while none came.
DWORD GetLastInputTick();
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
UINT GetDoubleClickTime();
void MessageBeep(UINT type);

// Thread hooks. A keyboard hook sees each key message before its window (code
// HC_ACTION, wParam the virtual key, lParam the keystroke data, bit 31 set for key up)
// and consumes it by answering nonzero. A mouse hook sees each mouse message (wParam
// the message, lParam a MOUSEHOOKSTRUCT*). A call-window-procedure hook sees each
// message sent to a window procedure (lParam a CWPSTRUCT*). Hooks run newest first;
// CallNextHookEx passes on.
constexpr int WH_KEYBOARD = 2;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_MOUSE = 7;
constexpr int HC_ACTION = 0;
struct MOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd = 0;
    UINT wHitTestCode = 0;
};
struct CWPSTRUCT {
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = 0;
};
using HOOKPROC = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// System-wide hot keys: a key press matching a registered combination sends WM_HOTKEY
// (wParam id) to the window. The combination is registered with the desktop where it
// allows (an X11 key grab), so it works wherever the keyboard is; otherwise (Wayland,
// off-screen, a key another program holds) only while the program has the keyboard.
// FALSE when another window of the program holds the combination.
constexpr UINT MOD_ALT = 0x1;
constexpr UINT MOD_CONTROL = 0x2;
constexpr UINT MOD_SHIFT = 0x4;
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
BOOL UnregisterHotKey(HWND hwnd, int id);
// Whether the window's hot key of that id is registered with the desktop.
BOOL IsHotKeyOnDesktop(HWND hwnd, int id);

// A handle with the window operations as members, as the GUI code is written against.
// Copying copies the handle only.
class CWindow {
public:
    HWND m_hWnd = 0;

    CWindow(HWND hwnd = 0) : m_hWnd(hwnd) {}
    CWindow& operator=(HWND hwnd) { m_hWnd = hwnd; return *this; }
    operator HWND() const { return m_hWnd; }
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() { HWND h = m_hWnd; m_hWnd = 0; return h; }

    HWND Create(const std::string& className, HWND parent, const RECT& rc, const std::string& text = std::string(),
                DWORD style = 0, DWORD exStyle = 0, UINT_PTR id = 0, void* param = nullptr);
    BOOL DestroyWindow();
    BOOL IsWindow() const { return Platform::IsWindow(m_hWnd); }

    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return Platform::SendMessage(m_hWnd, msg, w, l); }
    BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return Platform::PostMessage(m_hWnd, msg, w, l); }
    void SendMessageToDescendants(UINT msg, WPARAM w = 0, LPARAM l = 0, BOOL deep = TRUE) const;

    DWORD GetStyle() const { return GetWindowStyle(m_hWnd); }
    DWORD GetExStyle() const { return GetWindowExStyle(m_hWnd); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    int GetDlgCtrlID() const { return Platform::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id) { return Platform::SetDlgCtrlID(m_hWnd, id); }
    LONG_PTR GetWindowLongPtr(int index) const { return Platform::GetWindowLongPtr(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR v) { return Platform::SetWindowLongPtr(m_hWnd, index, v); }

    BOOL ShowWindow(int cmd) { return Platform::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return Platform::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return Platform::IsIconic(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return Platform::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return Platform::IsWindowEnabled(m_hWnd); }
    BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { return Platform::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    BOOL MoveWindow(const RECT* rc, BOOL repaint = TRUE) {
        return Platform::MoveWindow(m_hWnd, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return Platform::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND after, const RECT* rc, UINT flags) {
        return Platform::SetWindowPos(m_hWnd, after, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, flags);
    }
    BOOL ResizeClient(int width, int height, BOOL repaint = TRUE);
    BOOL CenterWindow(HWND center = 0);
    BOOL GetWindowRect(RECT* rc) const { return Platform::GetWindowRect(m_hWnd, rc); }
    BOOL GetClientRect(RECT* rc) const { return Platform::GetClientRect(m_hWnd, rc); }
    BOOL ClientToScreen(POINT* pt) const { return Platform::ClientToScreen(m_hWnd, pt); }
    BOOL ClientToScreen(RECT* rc) const;
    BOOL ScreenToClient(POINT* pt) const { return Platform::ScreenToClient(m_hWnd, pt); }
    BOOL ScreenToClient(RECT* rc) const;
    int MapWindowPoints(HWND to, RECT* rc) const { return Platform::MapWindowPoints(m_hWnd, to, reinterpret_cast<POINT*>(rc), 2); }
    int MapWindowPoints(HWND to, POINT* pts, UINT n) const { return Platform::MapWindowPoints(m_hWnd, to, pts, n); }
    BOOL BringWindowToTop() { return Platform::BringWindowToTop(m_hWnd); }

    BOOL SetWindowText(const std::string& text) { return Platform::SetWindowText(m_hWnd, text); }
    std::string GetWindowText() const { return Platform::GetWindowText(m_hWnd); }
    int GetWindowTextLength() const { return Platform::GetWindowTextLength(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

    HWND GetParent() const { return Platform::GetParent(m_hWnd); }
    HWND SetParent(HWND p) { return Platform::SetParent(m_hWnd, p); }
    HWND GetTopLevelParent() const { return GetAncestor(m_hWnd, GA_ROOT); }
    HWND GetWindow(UINT rel) const { return Platform::GetWindow(m_hWnd, rel); }
    HWND GetTopWindow() const { return Platform::GetTopWindow(m_hWnd); }
    HWND GetDlgItem(int id) const { return Platform::GetDlgItem(m_hWnd, id); }
    BOOL IsChild(HWND h) const { return Platform::IsChild(m_hWnd, h); }
    BOOL SetDlgItemText(int id, const std::string& t) { return Platform::SetDlgItemText(m_hWnd, id, t); }
    std::string GetDlgItemText(int id) const { return Platform::GetDlgItemText(m_hWnd, id); }
    BOOL SetDlgItemInt(int id, int v, BOOL isSigned = TRUE) { return Platform::SetDlgItemInt(m_hWnd, id, v, isSigned); }
    int GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const { return Platform::GetDlgItemInt(m_hWnd, id, ok, isSigned); }
    BOOL CheckDlgButton(int id, UINT check) { return Platform::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return Platform::IsDlgButtonChecked(m_hWnd, id); }

    HWND SetFocus() { return Platform::SetFocus(m_hWnd); }
    HWND SetCapture() { return Platform::SetCapture(m_hWnd); }
    BOOL SetForegroundWindow() { return Platform::SetForegroundWindow(m_hWnd); }
    BOOL Invalidate(BOOL erase = TRUE) { return Platform::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(const RECT* rc, BOOL erase = TRUE) { return Platform::InvalidateRect(m_hWnd, rc, erase); }
    BOOL UpdateWindow() { return Platform::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* rc = nullptr, HRGN rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return Platform::RedrawWindow(m_hWnd, rc, rgn, flags);
    }
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    BOOL SetTimer(UINT_PTR id, UINT ms) { return Platform::SetTimer(m_hWnd, id, ms); }
    BOOL KillTimer(UINT_PTR id) { return Platform::KillTimer(m_hWnd, id); }
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
        return Platform::SetLayeredWindowAttributes(m_hWnd, key, alpha, flags);
    }
    int SetScrollInfo(int bar, const SCROLLINFO* si, BOOL redraw = TRUE) { return Platform::SetScrollInfo(m_hWnd, bar, si, redraw); }
    BOOL GetScrollInfo(int bar, SCROLLINFO* si) const { return Platform::GetScrollInfo(m_hWnd, bar, si); }
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return Platform::SetScrollPos(m_hWnd, bar, pos, redraw); }
    int GetScrollPos(int bar) const { return Platform::GetScrollPos(m_hWnd, bar); }
    BOOL ShowScrollBar(int bar, BOOL show = TRUE) { return Platform::ShowScrollBar(m_hWnd, bar, show); }
    std::string GetClassName() const { return Platform::GetClassName(m_hWnd); }
};

}  // namespace Platform
