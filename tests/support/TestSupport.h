// The test driver of the UI layer's windows, for tests without a screen
// (QT_QPA_PLATFORM=offscreen) and on an X server: grab a window's picture, send it
// synthetic mouse and keyboard input (which goes the same way as real input: message
// filters, window procedure, native control), run the loop until a condition holds, and
// answer in place of a person what the program asks (message boxes, menus, common
// dialogs, modal dialogs shown, files handed to the desktop) through the layer's test seam.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/WinTypes.h"

namespace Platform {

struct CommonDialogRequest;

// Answers in place of a person: while a hook is set, MessageBox asks it (text, caption,
// type) for its answer; TrackPopupMenu for the command chosen (0: dismissed) instead of
// showing the menu; the common dialogs for their choice (it fills the request's out
// fields and answers true for OK); ShellExecute (verb, file, params) for its answer
// instead of handing the file to the desktop. The modal-dialog hook is called inside the
// loop of each modal dialog shown (posted once it shows): tests drive dialogs through it.
// Null: none.
void SetMessageBoxTestHook(std::function<int(const std::string&, const std::string&, UINT)> hook);
void SetMenuTestHook(std::function<UINT(HMENU menu, HWND owner)> hook);
void SetCommonDialogTestHook(std::function<bool(CommonDialogRequest&)> hook);
void SetShellExecuteTestHook(std::function<INT_PTR(const std::string&, const std::string&, const std::string&)> hook);
void SetModalDialogHook(std::function<void(HWND dlg)> hook);

namespace Testing {

// The window as it is drawn now (painting it first), as a bitmap owned by the caller;
// null for an unknown window.
HBITMAP CaptureWindow(HWND hwnd);
// One pixel of the client area (0x00BBGGRR), CLR_INVALID outside (also outside the
// shape of a shaped window, which its picture leaves transparent).
COLORREF GetWindowPixel(HWND hwnd, int x, int y);
// The window's picture taken once, for reading many of its pixels: each reads as
// GetWindowPixel reads it, as the window was drawn when the picture was taken (taking
// a picture per pixel makes a scan of a cell take seconds).
class WindowPicture {
public:
    explicit WindowPicture(HWND hwnd);
    ~WindowPicture();
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;
    COLORREF Pixel(int x, int y) const;

private:
    HBITMAP bitmap_;
    bool shaped_;
};
// The window drawn as CaptureWindow draws it, but with every text (its own drawing, the
// controls' texts, also selected and disabled ones) in the marker colour: the pixels in
// which the two pictures differ are the texts' and their background is the rest.
HBITMAP CaptureWindowTextMarked(HWND hwnd, COLORREF marker);
// The same two pictures of the popup open now (a date field's calendar, a menu); null
// when none is open.
HBITMAP CaptureOpenPopup();
HBITMAP CaptureOpenPopupTextMarked(COLORREF marker);
void CloseOpenPopup();
// Writes the window's picture as PNG; false on failure.
bool SaveWindowImage(HWND hwnd, const std::string& pngPath);
// One pixel of the client area as the screen shows it now: what was last painted there,
// without painting the window anew (a window nobody repainted after a change still shows
// its old picture). CLR_INVALID outside the client area or while it is not shown.
COLORREF GetShownPixel(HWND hwnd, int x, int y);
// The icon a top-level window shows (title bar, task entry) at that size, as a bitmap
// owned by the caller; null when it shows none of its own.
HBITMAP CaptureWindowIcon(HWND hwnd, int size);
// The title an X11 desktop shows for a top-level window (its _NET_WM_NAME); empty when
// there is none or no X display.
std::string DesktopTitle(HWND hwnd);

// The pages PrintText prints for the text, written as a PDF file of A4 pages (portrait,
// or landscape); false when the file cannot be written.
bool PrintTextToPdf(const std::string& text, const std::string& pdfPath, bool landscape = false);

// Mouse input at a point of the window's client area. msg is WM_MOUSEMOVE,
// WM_LBUTTONDOWN/UP/DBLCLK, WM_RBUTTONDOWN/UP or WM_MBUTTONDOWN/UP; keys are MK_* flags
// of the buttons held and of Shift and Ctrl.
void SendMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0);
// The same input queued as the desktop queues it: handled by the loop that runs next, so
// a handler that waits inside its own loop for the button to come up (a drag detection)
// sees the button-up that follows.
void PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0);
void Click(HWND hwnd, int x, int y);        // left button down and up
void ClickCenter(HWND hwnd);                 // at the middle of the client area
void SendWheel(HWND hwnd, int delta, int x, int y);
// Keyboard input to the window with the focus (the window is focused first when it
// does not contain the focus). mods: MOD_SHIFT, MOD_CONTROL, MOD_ALT.
void SendKeyDown(HWND hwnd, UINT vk, UINT mods = 0);
void SendKeyUp(HWND hwnd, UINT vk, UINT mods = 0);
void PressKey(HWND hwnd, UINT vk, UINT mods = 0);  // down and up, with its character
void TypeText(HWND hwnd, const std::string& utf8);  // each character as a key press
// Presses keys (vk, MOD_* flags) one after another into the popup menus the program
// shows, as a desktop gives the keyboard to an open menu: each key waits until a popup
// menu is open and goes to it (after Left or Right along a menu bar, which close one menu
// and open the next, the next key goes to the new one). Returns at once: the keys go in
// from the loops that run meanwhile (the menus' own). Then done(true) after the last
// key, or done(false) when no menu was open for timeoutMs.
void PressKeysInPopupMenus(const std::vector<std::pair<UINT, UINT>>& keys, std::function<void(bool)> done,
                           int timeoutMs = 10000);

// The client point in the middle of the first link to `href` that an HTML view shows
// (to click it); false when it shows no such link.
bool FindHtmlLink(HWND view, const std::string& href, POINT* point);
// Opens a combo box's drop-down list with a click and clicks the item with that text
// in it; false when the window is no combo box or holds no such item.
bool ChooseComboItem(HWND combo, const std::string& utf8Text);

// The calendar a date field drops down, opened with a click on the field's drop-down
// button when it is not open. CalendarTexts: what it shows, the month and the year of
// its title, then the names of the days of the week from left to right (empty when no
// calendar opens). ChooseCalendarDay: clicks the month arrows until the day's month is
// shown, then clicks the day; false when it cannot. SaveCalendarImage: the open
// calendar's picture as PNG.
std::vector<std::string> CalendarTexts(HWND picker);
bool ChooseCalendarDay(HWND picker, int year, int month, int day);
bool SaveCalendarImage(HWND picker, const std::string& pngPath);

// Works a scroll bar of a window (SB_VERT, SB_HORZ) or a scroll-bar control (SB_CTL) as
// the mouse would: code SB_LINEUP/DOWN, SB_PAGEUP/DOWN, SB_TOP/BOTTOM, or SB_THUMBTRACK
// (dragging the thumb to pos and letting go). False when the window has no such bar.
bool ScrollBarAction(HWND hwnd, int bar, int code, int pos = 0);

// The texts of the menu Qt offers on a right click into a single-line edit field, in
// order (separators left out).
std::vector<std::string> EditContextMenuTexts(HWND edit);

// Rests the pointer at a point of the window as the desktop does before a tooltip and
// returns the tooltip text shown (empty when none).
std::string HoverForToolTip(HWND hwnd, int x, int y);

// Minimizes or maximizes a top-level window as its title bar's buttons do.
void MinimizeFromTitleBar(HWND hwnd);
void MaximizeFromTitleBar(HWND hwnd);
// Brings a minimized or maximized window back to its normal size as the title bar does.
void RestoreFromTitleBar(HWND hwnd);
// A top-level window's rectangle on the screen with the frame the desktop draws around it
// (title bar, borders); the window's own rectangle while it has no frame.
RECT WindowFrameRect(HWND hwnd);
// The top-level window the desktop keeps this one above: on X11 the X server's
// WM_TRANSIENT_FOR of the window, elsewhere its transient parent; 0 when none.
HWND DesktopOwner(HWND hwnd);
// A point of a window's client area as the X server knows it, to reach it through the
// server: the X window of its top-level window and the point in that window's own pixels
// (the desktop's scale applied); false off X11.
bool NativePoint(HWND hwnd, POINT client, unsigned long& nativeWindow, POINT& native);
// The X window of a top-level window; 0 off X11 or before it has one.
unsigned long NativeWindow(HWND top);
// The program's shown top-level windows as the desktop stacks them, bottom first: the X
// server's own order on X11 (a desktop without a window manager, as tests run), the order
// in which the layer put them on top elsewhere.
std::vector<HWND> DesktopStackingOrder();
// Whether the desktop shows the top-level window now (on X11 it maps a window a moment
// after the program shows it), as the program has heard.
bool ShownByDesktop(HWND hwnd);
// Whether the whole of the window is in sight in its top-level window: cut by no edge of a
// window it lies in, nor hidden under the scroll bars of a top-level window whose client
// scrolls in it.
bool WhollyShown(HWND hwnd);
// The program's top-level window that has the desktop's keyboard, once the desktop has
// carried out every request the program sent before; 0 when none of them has it or off
// X11.
HWND DesktopKeyboardWindow();
// Runs the loop (up to 2 s) until the program has heard of the desktop's last move of the
// keyboard: the desktop carries out the program's requests for it a moment later, and a
// window it showed late may have taken the keyboard and been asked to give it back.
void SettleDesktopKeyboard();

// Invalidation of a window's client area: from RecordInvalidations on, every rectangle
// invalidated in the window (InvalidateRect; the whole client area for none) is kept,
// and TakeInvalidatedRects hands over those kept since the last call.
void RecordInvalidations(HWND hwnd);
std::vector<RECT> TakeInvalidatedRects(HWND hwnd);

// Runs the loop (native events and window messages) until done() holds or the timeout
// passes; true when done() held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Handles what is pending now.
void Pump();
// Handles what is pending and forgets a quit request no loop took (a main window of an
// earlier test ended the program), so the next loop runs.
void PumpAndForgetQuit();

}  // namespace Testing
}  // namespace Platform
