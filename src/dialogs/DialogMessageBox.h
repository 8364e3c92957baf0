// The message box: the one window through which errors, results and notices from
// anywhere reach the user ("GUI_MESSAGEBOX" with "ShowMsg", "ShowText" and
// "ShowTextWithCheck"). It queues every message, shows the newest at once with its
// place in the queue, pages back and forth, offers "不再提示…" for messages that carry a
// settings flag, and forgets the queue when closed: repeated notices stack here, one
// key or click clears them all. Messages come at any time (a fill while the trader types
// an order): the box takes no key being typed, takes the keyboard once typing rests
// (Enter or Esc closes it then), is closed by Esc from the trading screen beneath it, and
// while the trader answers a question of the program (a dialog run modally) it waits, so
// that it never covers that question (CNoticeHold), unless it holds a notice to be seen at
// once (ShowAtOnce). It stays above the trading screen as a
// window of it, not above every window: a dialog the trader opens after a notice came
// comes above the notice. A long message makes the box taller: it is always read whole.
// A message that a dialog raised (its agent published it) makes the box a window of that
// dialog: in front of it, with the keyboard when the dialog has it, also while that
// dialog is the question of a modal run. ("GUI_MESSAGEBOX", "Close", 2) closes
// it as the trader would: the login box sends it when a new attempt answers the errors of
// the last one. ("GUI_MESSAGEBOX", "Withdraw", 2) with a text takes back the messages of
// that text that are no longer true (the login box's hint that the server is not running,
// once the login got through): the box shows the newest of the others, or closes.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxTypes.h"
#include "dialogs/NoticeHold.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

class CDialogMessageBox : public Skin::CSkinDialog<CDialogMessageBox> {
public:
    enum { IDD = 7500 };

    struct MessageItem {
        std::string title;
        std::string text;
        bool* flag = nullptr;  // the sender's "show messages of this kind" setting; not owned
    };

    CDialogMessageBox();
    ~CDialogMessageBox() override;

    BEGIN_MSG_MAP(CDialogMessageBox)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        COMMAND_HANDLER(1245, 0, OnPrevious)
        COMMAND_HANDLER(1246, 0, OnNext)
        COMMAND_HANDLER(1299, 0, OnCheck)
    END_MSG_MAP()

    void ShowMsg(const VxDataType::CVxTypeMsg& message);
    void ShowText(const std::string& text, const std::string& title);
    void ShowTextWithCheck(const std::string& text, const std::string& title, bool* flag);
    // A notice the trader must see at once (the user folder's: the disk does not answer):
    // shown also while a modal run goes on, over its dialog, without the keyboard.
    void ShowAtOnce(const std::string& text, const std::string& title);
    // Drops the queued messages of this text; closes the box when none is left.
    void Withdraw(const std::string& text);

    // Closes the box and forgets every queued message (OK, Enter, Esc, close box).
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD code, Platform::WORD id, Platform::HWND control) override {
        return OnOK(code, id, control);
    }

    const std::vector<MessageItem>& Queue() const { return m_Queue; }
    unsigned CurrentIndex() const { return m_nCurrent; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnPrevious(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnNext(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnCheck(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    static MessageItem ItemOf(const VxDataType::CVxTypeMsg& message);
    // The dialog whose agent published the message (0 when none did): the box answers it.
    Platform::HWND RaisedBy(const Dispatcher::CTopic& topic) const;
    void Add(MessageItem item, Platform::HWND raiser = 0, bool atOnce = false);
    void ShowCurrent();
    // Grows the box down (the text, and the line and buttons below it moving with it) so
    // that the whole text shows, within the screen; a short text keeps the template's size.
    void FitText();

    std::vector<MessageItem> m_Queue;
    unsigned m_nCurrent = 0;
    Platform::HWND m_hCheck = 0;
    Platform::HWND m_hPrevious = 0;
    Platform::HWND m_hNext = 0;
    Platform::HWND m_hScreen = 0;  // the window the box belongs to when no dialog raised it
    Platform::CDialogResize m_Layout;
    Platform::SIZE m_TemplateSize{0, 0};  // the box's size as its template makes it
    int m_TemplateTextHeight = 0;
    CNoticeHold m_Hold;
};
