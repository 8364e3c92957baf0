// The trader's hand on an X desktop, for the desktop journeys: a click goes to the place on
// the screen where the X server says a control is (and fails the journey when another
// window covers it there), keys go to whatever window the server gives them to; the
// terminal is run until it has taken them, as the X server says (Settle).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "Trader.h"
#include "XDesktop.h"
#include "platform/ui/WinTypes.h"

class QTimer;
class QWidget;

namespace Journey {

// Sees what the X server hands the program: the journey's mark (XDesktop::Mark), and the
// presses and releases of a button of the pointer the trader holds (the master pointer,
// not the device under it). The window manager holds the pointer while it takes a click on
// a window for itself, and keys typed meanwhile reach the program first: a click is
// through once its release has come.
class ServerWatch : public QAbstractNativeEventFilter {
public:
    ServerWatch(xcb_atom_t mark, std::uint8_t inputExtension) : mark_(mark), inputExtension_(inputExtension) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;
    int marks = 0;
    int presses = 0;
    int releases = 0;

private:
    xcb_atom_t mark_;
    std::uint8_t inputExtension_;
};

class XHand {
public:
    explicit XHand(Trader& trader);
    ~XHand();
    XHand(const XHand&) = delete;
    XHand& operator=(const XHand&) = delete;

    XDesktop& X() { return x_; }
    // Whether the top-level window is the desktop's active window and has the keyboard, as
    // the window manager and the X server say.
    bool HasKeyboard(HWND top);
    bool HasKeyboardIn(xcb_window_t window);
    // The X window of a program's top-level window.
    static xcb_window_t Window(HWND top);
    // The edit inside an input of the order panel or a dialog (the input itself when it
    // holds none).
    static HWND Edit(HWND input);

    // Runs the terminal until it has taken every key and click sent so far: the mark
    // written after them has come to it, and what it queued meanwhile is handled.
    void Settle();
    // Runs the terminal until the window manager and it are done with what came before:
    // the terminal has heard the window manager's moves, and the window manager has
    // carried out what the terminal asked in answer. A trader sees where the keyboard
    // stays only then: a window manager showing several windows again may pass it through
    // each in turn (jwm), before the terminal has heard of any.
    void AwaitDesktop();

    // A click at a point of a control's client area (its middle when none is given); back
    // once the terminal has taken it.
    void Click(HWND control, Platform::POINT at = Platform::POINT{-1, -1});
    void ClickButton(HWND parent, const std::string& caption);
    // The left button pressed at a point of a control's client area (where the X server
    // shows it, as a click) and let go at a point of the screen, the pointer moved between
    // them with the button held; back once the terminal has taken it.
    void Drag(HWND control, Platform::POINT at, int screenX, int screenY);
    // The click on a button that ends the dialog the journey works in (from
    // Trader::WhenDialog), as its last step there: back once the terminal has the click.
    // The dialog's own run takes it and ends when the step returns; a wait for the terminal
    // inside that run would be cut short by its end.
    void ClickToClose(HWND dialog, const std::string& caption);
    void Press(xcb_keysym_t key, std::initializer_list<xcb_keysym_t> held = {}) { x_.Press(key, held); }
    // A key held down as a hand holds it, for so long: let go by a timer of the terminal,
    // whatever run of it (a box's) goes on meanwhile. Holding says whether it is still down.
    void Hold(xcb_keysym_t key, int ms);
    bool Holding() const { return held_ != 0; }
    // Types over the text of the field that has the keyboard: selects it, and the first
    // character typed takes its place.
    void TypeOver(const std::string& text);
    // Opens a menu of the trading screen with Alt and its letter and chooses in it with
    // the keys (Up from the first item to the last, Enter), typed ahead as a trader who
    // knows the menu types them: back once the menu has closed.
    void ChooseInMenu(xcb_keysym_t letter, std::initializer_list<xcb_keysym_t> keys);
    // The same in the first menu (系统), opened with F10: a window manager may keep Alt and
    // a letter for itself (i3 makes the window full-screen with Alt+F).
    void ChooseInSystemMenu(std::initializer_list<xcb_keysym_t> keys);
    // The next message box shows on the desktop and is answered with its button of this
    // caption (Enter when it is the default one, else a click) once the desktop shows it
    // with the keyboard, inside the box's own run; the boxes after it are answered as
    // before.
    void AnswerNextBox(const std::string& button);
    // The same, `meanwhile` run first, once the box has the keyboard (inside its run): the
    // box is answered once it has the keyboard again.
    void AnswerNextBox(const std::string& button, std::function<void()> meanwhile);
    // A double click with the left button at a point of an X window, in its own pixels, as
    // a hand makes it: the button released only once the X server has let its press go on
    // (XDesktop::PressButtonThrough) and the terminal has it, the second click close after
    // the first; back once the terminal has both releases.
    ::testing::AssertionResult DoubleClickAt(xcb_window_t window, int x, int y, const std::string& what);
    // A click at a point of an X window, in its own pixels (an icon in the tray); back once
    // the terminal has taken it.
    ::testing::AssertionResult ClickAt(xcb_window_t window, int x, int y, const std::string& what);
    // A click on the middle of the title bar the window manager draws over the window.
    void ClickTitleBar(HWND top);
    // A double click there, which maximises the window or gives it back its normal size.
    void DoubleClickTitleBar(HWND top);
    // The window moved by its title bar, dragged with the left button held so far right and
    // down; back once the window manager has moved it so.
    void DragTitleBar(HWND top, int right, int down);
    // The same drag, where the window goes left to the window manager (one maximised stays
    // so on the monitor it is dropped on: openbox).
    void PullTitleBar(HWND top, int right, int down);
    // Quits through 系统 > 退出 by keys from the trading screen (its title bar clicked
    // first when it has not the keyboard; F10 opens the menu), the question answered with 确定.
    void Quit();

    // Whether the field reads the text once the terminal has taken the keys sent.
    ::testing::AssertionResult Reads(HWND field, const std::string& text);
    // Clicks into the field, types over what it holds once its window has the keyboard, and
    // says whether it then reads the text.
    ::testing::AssertionResult TypeInto(HWND field, const std::string& text);

    // Opens 代理及服务器配置 from the login box as a trader does: a click drops its list of
    // servers, End and Enter choose the last entry. Succeeds once the dialog's step (a
    // Trader::WhenDialog that sets `served`) has run.
    ::testing::AssertionResult OpenServerDialog(HWND login, const bool& served);

    // Logs in by hand: investor and password typed, Enter, the statement confirmed with a
    // click; back once the trading screen is up and loaded.
    void LogIn();

private:
    // The middle of the title bar the window manager draws over the window, the pointer
    // moved there; fails where another window covers it.
    ::testing::AssertionResult PointAtTitleBar(HWND top, int& across, int& down);
    // Sends the click; true once the X server has handed the terminal its release.
    ::testing::AssertionResult SendClick(HWND control, Platform::POINT at);
    // Where a point of a control's client area lies in its top-level X window, once the
    // terminal has laid that window out at the size the X server gives it and the point
    // stays put; fails when the server does not know the control.
    ::testing::AssertionResult PointAsDrawn(HWND control, Platform::POINT at, xcb_window_t& window, Platform::POINT& native);
    // Waits, as a hand whose click the window manager would take, while another client
    // holds the pointer (not for long: a moment's grab).
    void WaitWhileAnotherHoldsThePointer();
    // A click on a title bar at a point of the screen, its release sent once the window
    // manager has taken the press (where it answers requests); true once it has taken the
    // release as well, false where it cannot say.
    bool ClickTitleBarAt(int x, int y);
    // The click at a point of a top-level X window, in its own pixels.
    ::testing::AssertionResult SendClickAt(xcb_window_t window, int x, int y, const std::string& what);
    // Where on the screen a point of an X window (in its own pixels) is, once the window is
    // on the screen and the window manager has placed it; fails when another window covers
    // it there.
    ::testing::AssertionResult PointOnTheScreen(xcb_window_t window, int nativeX, int nativeY, const std::string& what,
                                                int& screenX, int& screenY);
    void AnswerBox(QWidget& box, const std::string& button, const std::function<void()>& meanwhile);
    // Opens a menu with the key (with the keys held), chooses in it with the keys.
    void WorkMenu(xcb_keysym_t opener, std::initializer_list<xcb_keysym_t> held, std::initializer_list<xcb_keysym_t> keys);

    Trader& trader_;
    XDesktop x_;
    ServerWatch watch_;
    std::unique_ptr<QObject> boxWatch_;  // sees the next message box shown
    xcb_keysym_t held_ = 0;            // the key Hold holds down
    std::unique_ptr<QTimer> release_;  // lets it go
};

// ---- what the desktop journeys share
// The order panel's inputs: the instrument, the volume and the price (each holds an edit).
constexpr int kPanelInstrument = 3301, kPanelVolume = 3302, kPanelPrice = 3303;
// The amount of 银期转账.
constexpr int kTransferAmount = 7705;
// A desk whose display has a window manager.
Desk::Options WithWindowManager(WindowManager manager = WindowManager::Openbox);
// The trader has been through the first-run guide before.
void GuideFinished(Desk& desk);
// Runs a journey in the terminal on a desk with a window manager, the guide done before
// (and `prepare` run on the desk), once the trader has logged in by hand; whether the
// terminal session ended well.
bool RunLoggedInOnDesktop(const std::function<void(Trader&, XHand&)>& journey,
                          WindowManager manager = WindowManager::Openbox,
                          const std::function<void(Desk&)>& prepare = nullptr);
// A window's frame as the window manager places it.
XDesktop::Area FramedAt(XDesktop& x, HWND window);
// The windows of the list that do not lie wholly in the work area of a monitor, by name
// with where they are: their frames, or the window itself where it is maximised (a window
// manager may hang a maximised window's borders past the screen's edge).
std::string OutsideTheWorkArea(XDesktop& x, const std::vector<std::pair<HWND, std::string>>& windows);
// Whether the dialog is in front of the trading screen with the keyboard, as the window
// manager and the X server say.
bool InFront(XHand& hand, HWND dialog, HWND screen);
// The log-in's notices (通知, 交易通知) are read once they came, and closed with Esc typed
// into the trading screen.
void ReadTheLoginsNotices(Trader& trader, XHand& hand);
// Brings a docked pane to the front with a click on its tab, through the X server.
void ShowPane(Trader& trader, XHand& hand, const std::string& name);
// 全撤 by its key, Alt+C, from the working orders' list; the question is answered with Enter.
void CancelAllByItsKey(Trader& trader, XHand& hand);
// The program's icon in the desktop's tray, once the tray shows it: its X window and the
// middle of it, in its own pixels.
::testing::AssertionResult TrayIconShown(Trader& trader, XHand& hand, xcb_window_t& icon, int& middleX, int& middleY);
// A buy of rb2705 typed into the order panel and confirmed with Enter rests 10 ticks below
// the market, once the broker has it: its price, and the quote it was priced from.
::testing::AssertionResult RestABuy(Trader& trader, XHand& hand, std::string& price, Trader::BrokerQuote& quote);
// Locks with Ctrl+L and unlocks with the password typed into the lock box once it has the
// keyboard; back once the trading screen is shown again.
void LockAndUnlock(Trader& trader, XHand& hand);
// 银期转账 opened from the trading screen's menu by keys (the screen has the keyboard), and
// Tab pressed until the keyboard is in its amount, as a trader at the keyboard goes there.
::testing::AssertionResult OpenTheTransferAtItsAmount(Trader& trader, XHand& hand);
// The standard order panel dragged out of the dock by its tab and dropped at a point of
// the screen floats, once the desktop shows it: the window it floats in.
::testing::AssertionResult PopOutTheOrderPanel(Trader& trader, XHand& hand, int screenX, int screenY, HWND& floating);

// The journeys where window managers differ run under each of them: openbox, and icewm
// with its stock settings (it gives a window the keyboard when it maps it over its
// focused owner, and leaves the windows a panel less of the screen); that of a notice
// arriving while an order is typed under xfwm4 as well; those of the keyboard and the
// places of windows after the lock under i3 too (a tiling one: it takes every main
// window's place and size itself, and floats the dialogs).
class UnderEachWindowManager : public ::testing::TestWithParam<WindowManager> {};
// The window managers, and a journey's name under each ("icewm").
::testing::internal::ParamGenerator<WindowManager> OpenboxAndIcewm();
::testing::internal::ParamGenerator<WindowManager> OpenboxIcewmAndXfwm4();
::testing::internal::ParamGenerator<WindowManager> OpenboxIcewmXfwm4AndI3();
// Every window manager the journeys know, the tiling ones and those whose frame lies on top.
::testing::internal::ParamGenerator<WindowManager> EveryWindowManager();
std::string NameOfParam(const ::testing::TestParamInfo<WindowManager>& info);
void PrintTo(WindowManager manager, std::ostream* out);

}  // namespace Journey
