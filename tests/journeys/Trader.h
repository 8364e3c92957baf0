// The trader at the terminal: everything a journey does goes through the mouse and the
// keyboard of the real windows, and everything it checks is what the trader sees (window
// texts, list cells, message boxes). Modal dialogs are worked inside the dialog's own
// loop (WhenDialog), message boxes are read and answered as they come (Boxes,
// AnswerBoxes). Finding a window by the manager's members is only where to look.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "SoundRecorder.h"
#include "platform/ui/WinTypes.h"

class CVxManager;
namespace Platform {
class CTreeViewCtrl;
}
namespace ListCtrl {
class CListImpl;
}

namespace Journey {

using Platform::HWND;
using Platform::UINT;

// A message box as the trader saw it, with the answer given.
struct Box {
    std::string caption, text;
    UINT type = 0;
    int answer = 0;
};

class Trader {
public:
    Trader(CVxManager& manager, int deskChannel, std::string outputFolder, Platform::CSoundRecorder& speaker);
    ~Trader();
    Trader(const Trader&) = delete;
    Trader& operator=(const Trader&) = delete;

    CVxManager& App() { return manager_; }
    // What the terminal has sounded so far (waves and tones).
    Platform::CSoundRecorder& Speaker() { return speaker_; }

    // ---------------------------------------------------------------- waiting
    // Runs the terminal until done() holds; false after timeoutMs.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000);
    // Lets the terminal run for a while (quotes arrive, timers fire).
    void Wait(int ms);
    // Runs the terminal until what is queued for it now has been handled, and what that
    // queues in turn (the notice a refresh raises): a note sent through its queue comes
    // back three times over. What has not reached the terminal yet is not waited for.
    void HandleQueued();

    // ---------------------------------------------------------------- windows
    HWND MainFrame() const;
    HWND LoginDialog() const;
    // A child at any depth whose text is exactly `text` (0 when none is shown).
    static HWND FindChildByText(HWND parent, const std::string& text);
    // The shown top-level window whose caption is `caption` (0 when none).
    static HWND FindTopLevel(const std::string& caption);
    // Whether the desktop shows `upper` over `lower` in its stack of windows (both shown).
    static bool ShownAbove(HWND upper, HWND lower);
    static std::string Text(HWND window);
    // Whether the trading screen's title leads with the account holder's name ("name - "),
    // not the program's: the name comes with the broker's answer about the investor.
    static bool TitleNamesTheHolder(const std::string& title);

    // ---------------------------------------------------------------- mouse and keys
    // A click where another window covers the point on the desktop (an always-on-top
    // window over an ordinary one) fails the journey: the trader cannot reach it.
    void Click(HWND window);                       // the middle of the window
    void ClickAt(HWND window, int x, int y);
    void DoubleClickAt(HWND window, int x, int y);
    void RightClickAt(HWND window, int x, int y);
    // Clicks the button (or check box) with this caption inside the window.
    void ClickButton(HWND parent, const std::string& caption);
    // Clicks into the field, clears it with the keyboard and types the text.
    void TypeInto(HWND field, const std::string& text);
    // Types into the window that has the keyboard focus.
    void Type(const std::string& text);
    // A key to the window holding the keyboard focus (or to `window`).
    void Press(UINT vk, UINT mods = 0, HWND window = 0);
    void ChooseInCombo(HWND combo, const std::string& item);
    // The calendar of a date field, dropped down with a click on the field's button: what
    // it shows (the month, the year, the days of the week from left to right), a day
    // chosen in it with the mouse, and its picture in the output folder.
    std::vector<std::string> CalendarTexts(HWND picker);
    void ChooseInCalendar(HWND picker, int year, int month, int day);
    void CalendarPicture(HWND picker, const std::string& name);
    // Clicks the item at the path of a tree view, opening the levels above it with a
    // double click where they are closed.
    void ChooseInTree(HWND tree, const std::vector<std::string>& path);
    // Opens the options (选项 > 选项设置) on the page at the tree path; the dialog.
    HWND OpenOptions(const std::vector<std::string>& page);
    // Brings a docked pane to the front with a click on its tab.
    void ShowPane(const std::string& name);
    // Where the tab of a docked pane is: its tab control and the tab's rectangle there;
    // false (the journey failed) when the pane is not docked or has no tab.
    bool PaneTab(const std::string& name, HWND& tabs, Platform::RECT& tab);
    // Opens a menu of the main window's command bar with a click and chooses the item
    // at the path ("系统(&F)", "修改密码(&P)"); the "&" marks may be left out.
    void ChooseMenu(const std::vector<std::string>& path);
    // The next popup menu (a context menu) is answered with the item at this path.
    void AnswerNextMenu(const std::vector<std::string>& path);
    // The next menus are worked with the keyboard only: the keys (vk, MOD_* flags) go one
    // after another into the menus as they open (call before the key that opens the first).
    void PressInMenus(const std::vector<std::pair<UINT, UINT>>& keys);
    // While byHand holds, the menus are worked by the keys and clicks that reach them from
    // the desktop (the X server's), with nothing answering in their place.
    void MenusByHand(bool byHand);
    // Whether keys given to PressInMenus still wait for their menus.
    bool PressingInMenus() const { return pressingInMenus_; }

    // ---------------------------------------------------------------- dialogs and boxes
    // The next modal dialog to be shown runs `work` inside its own loop; work closes it.
    void WhenDialog(const std::function<void(HWND dialog)>& work);
    // The next file dialog is answered with this path (as typed into it); the name it
    // proposed lands in `proposed`.
    void AnswerNextFileDialog(const std::string& path, std::string* proposed = nullptr);
    // The next font dialog is answered with this face at this pixel height.
    void AnswerNextFontDialog(const std::string& face, int height);
    // Message boxes are answered by the policy (by default: the first button, 确定 or 是).
    void AnswerBoxes(std::function<int(const Box&)> policy);
    // While byHand holds, message boxes are shown on the desktop and answered by the keys
    // and clicks that reach them from it, with nothing answering in their place.
    void BoxesByHand(bool byHand);
    const std::vector<Box>& Boxes() const { return boxes_; }
    // What the terminal handed to the desktop to open (documents, web pages), as
    // "verb file params"; nothing is really started.
    const std::vector<std::string>& Opened() const { return opened_; }
    // Texts of the boxes shown since the last call.
    std::vector<std::string> TakeBoxTexts();

    // The program's own message window ("GUI_MESSAGEBOX"): what it shows now, as
    // "title: text" ("" when it is hidden); every queued message, paged through with its
    // buttons from the newest back to the oldest; waiting for a message that contains a
    // text; closing it with 确定.
    std::string ShownMessage() const;
    HWND MessageWindow() const;
    std::vector<std::string> ReadMessages();
    bool WaitForMessage(const std::string& fragment, int timeoutMs = 20000);
    void CloseMessages();

    // ---------------------------------------------------------------- lists
    // The list's shown cells, row by row, as texts; and its column captions.
    static std::vector<std::vector<std::string>> Rows(ListCtrl::CListImpl& list);
    static std::vector<std::string> Columns(ListCtrl::CListImpl& list);
    // The cell under a column caption of a row (empty when there is no such column).
    static std::string Cell(ListCtrl::CListImpl& list, int row, const std::string& column);
    // The row whose cell under `column` reads `text`; -1 when none.
    static int FindRow(ListCtrl::CListImpl& list, const std::string& column, const std::string& text);
    // Where a row's cell is drawn, in the list window's client coordinates.
    static Platform::RECT CellRect(ListCtrl::CListImpl& list, int row, const std::string& column);
    // The column titles and cells the list draws cut (by a column narrower than their text,
    // or by the edge of a list that cannot scroll on to them), as "column: text" lines;
    // empty when all read whole.
    static std::string CutTexts(ListCtrl::CListImpl& list);

    // ---------------------------------------------------------------- trading screens
    // A banner figure ("冻结保证金") as a number (thousands separators dropped).
    double Banner(const std::string& name) const;
    // Waits until the banner's money is the broker's own (dynamic equity, margin,
    // frozen margin, commission, close and position profit) and says where it is not.
    ::testing::AssertionResult BannerMatchesBroker(const std::string& investor = "000001", int timeoutMs = 20000);
    // The standard order panel filled by mouse and keys: instrument, direction ("买入",
    // "卖出"), offset ("开仓", "平今", "平仓"), volume and price. Returns the panel.
    Platform::HWND FillOrderPanel(const std::string& instrument, const std::string& direction,
                                  const std::string& offset, int volume, const std::string& price);
    // The panel filled as above, then "下单". The next confirmation is read and
    // answered: its text lands in `confirmation`.
    void OrderByPanel(const std::string& instrument, const std::string& direction, const std::string& offset,
                      int volume, const std::string& price, std::string* confirmation = nullptr);
    // One lot of each instrument bought by the panel through the book, each waited for
    // until the broker's lots show it traded.
    void BuyALotOfEach(std::initializer_list<const char*> instruments);
    // Answers the next order confirmation with 确定 (or 取消), keeping its text.
    void ConfirmNext(std::string* text = nullptr, bool accept = true);

    // ---------------------------------------------------------------- the desk
    // Asks the desk (the process keeping the broker) for a request; its answer.
    std::string AskDesk(const std::string& name, const std::vector<std::string>& args = {});
    // The broker's book of an instrument, and the broker's funds of an investor.
    struct BrokerQuote {
        double last = 0, bid = 0, ask = 0, upper = 0, lower = 0, tick = 0;
        // A price through the book by 10 ticks, for an order meant to trade at once: the
        // broker's market moves every half second while the order is typed (seconds on a
        // loaded machine), and a new order trades at the book's price whatever its limit.
        double BuyThrough() const { return ask + 10 * tick; }
        double SellThrough() const { return bid - 10 * tick; }
    };
    BrokerQuote Quote(const std::string& instrument);
    double BrokerFunds(const std::string& investor, const std::string& name);
    // A price as the panels take it ("3836", "478.42").
    static std::string PriceText(double price, double tick);

    // A picture of the window in the journey's output folder.
    void Picture(HWND window, const std::string& name);

    // ---------------------------------------------------------------- the day's standard steps
    // Logs in through the login dialog; waits until the login dialog is gone or a box or
    // the status line says why not.
    void TypeLogin(const std::string& user, const std::string& password);
    // Logs in and gets to the trading screen: the settlement statement is confirmed and a
    // first-run guide is finished on the way when they come.
    void LogIn(const std::string& user = "000001", const std::string& password = "123456");
    // The part of LogIn after the login was asked for, however the trader asked.
    void ReachTheTradingScreen();
    // Quits through 系统 > 退出, answering the question with yes.
    void Quit();

private:
    // Menus are answered from the journey's paths (ChooseMenu, AnswerNextMenu), message
    // boxes by the policy.
    void AnswerMenusFromPaths();
    void AnswerBoxesFromPolicy();
    static bool IsItemShown(Platform::CTreeViewCtrl& tree, Platform::HTREEITEM item);
    // Whether a click at the point reaches the window (no window covers it on the
    // desktop); the journey fails where it does not.
    static bool Reachable(HWND window, int x, int y);

    CVxManager& manager_;
    int desk_;
    Platform::CSoundRecorder& speaker_;
    std::string output_;
    std::vector<Box> boxes_;
    std::vector<std::string> opened_;
    std::size_t boxesTaken_ = 0;
    std::function<int(const Box&)> policy_;
    bool pressingInMenus_ = false;
};

}  // namespace Journey
