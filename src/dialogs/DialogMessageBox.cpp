// The message box's queue, paging and prompt check box.
#include "dialogs/DialogMessageBox.h"

#include <boost/function.hpp>

#include <algorithm>
#include <cstdio>

#include "dialogs/DialogCommon.h"
#include "dispatcher/Dispatcher.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;

// Queues messages from topics and direct calls and shows one at a time. Each of them ends in Add,
// which appends the item, makes it the current one, fills the controls through ShowCurrent, picks
// the owner window and lets m_Hold show the box. m_nCurrent indexes m_Queue, and an empty queue
// means the box is closed, so the next message opens it afresh. OnOK is the one way of closing:
// the "Close" topic and a Withdraw that empties the queue go through it too.
CDialogMessageBox::CDialogMessageBox() : CSkinDialog("CDialogMessageBox"), m_Hold(*this) {}

CDialogMessageBox::~CDialogMessageBox() { m_Queue.clear(); }

LRESULT CDialogMessageBox::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_hCheck = GetDlgItem(1299);
    m_hPrevious = GetDlgItem(1245);
    m_hNext = GetDlgItem(1246);
    // Taken while the box still has its first owner; Add may later hand the box to another dialog,
    // and this is what it returns to.
    m_hScreen = Platform::GetWindow(m_hWnd, GW_OWNER);
    m_Layout.Init(m_hWnd, {{7501, CDialogResize::GrowY}, {7502, CDialogResize::MoveY}, {IDOK, CDialogResize::MoveY},
                           {1245, CDialogResize::MoveY}, {1246, CDialogResize::MoveY}, {1299, CDialogResize::MoveY}});
    RECT box{}, text{};
    ::Platform::GetWindowRect(m_hWnd, &box);
    ::Platform::GetClientRect(GetDlgItem(7501), &text);
    // Measured before any message is shown: FitText works out each height from these sizes, not
    // from the box's present one.
    m_TemplateSize = SIZE{box.right - box.left, box.bottom - box.top};
    m_TemplateTextHeight = text.bottom - text.top;
    const CTopic showMsg(Item("GUI_MESSAGEBOX", "ShowMsg", 2));
    const CTopic showText(Item("GUI_MESSAGEBOX", "ShowText", 2));
    const CTopic withCheck(Item("GUI_MESSAGEBOX", "ShowTextWithCheck", 2));
    // The handlers take the topic as well as the message, because RaisedBy finds the publishing
    // dialog from it.
    Subscribe(showMsg, boost::function<void(const CTopic&, const VxDataType::CVxTypeMsg&)>(
                           [this](const CTopic& topic, const VxDataType::CVxTypeMsg& m) { Add(ItemOf(m), RaisedBy(topic)); }));
    Subscribe(showText, boost::function<void(const CTopic&, const std::string&, const std::string&)>(
                            [this](const CTopic& topic, const std::string& text, const std::string& title) {
                                Add({title, text, nullptr}, RaisedBy(topic));
                            }));
    Subscribe(withCheck, boost::function<void(const CTopic&, const std::string&, const std::string&, bool*)>(
                             [this](const CTopic& topic, const std::string& text, const std::string& title, bool* flag) {
                                 Add({title, text, flag}, RaisedBy(topic));
                             }));
    // Closing through OnOK means that "Closed" is posted here as well.
    Subscribe(CTopic(Item("GUI_MESSAGEBOX", "Close", 2)), boost::function<void()>([this] { OnOK(0, IDOK, 0); }));
    Subscribe(CTopic(Item("GUI_MESSAGEBOX", "Withdraw", 2)),
              boost::function<void(const std::string&)>([this](const std::string& text) { Withdraw(text); }));
    return TRUE;
}

HWND CDialogMessageBox::RaisedBy(const CTopic& topic) const { return CNoticeHold::RaisedBy(topic, m_hScreen, m_hWnd); }

void CDialogMessageBox::Withdraw(const std::string& text) {
    // The text must match exactly, and every queued copy goes. When nothing matches, the page
    // being read stays as it is.
    const auto from = std::remove_if(m_Queue.begin(), m_Queue.end(), [&](const MessageItem& item) { return item.text == text; });
    if (from == m_Queue.end()) return;
    m_Queue.erase(from, m_Queue.end());
    if (m_Queue.empty()) {
        OnOK(0, IDOK, 0);
        return;
    }
    m_nCurrent = static_cast<unsigned>(m_Queue.size() - 1);
    ShowCurrent();
}

CDialogMessageBox::MessageItem CDialogMessageBox::ItemOf(const VxDataType::CVxTypeMsg& message) {
    std::string title = message.title;
    // A title the sender gave wins. Otherwise code 0 gives "成功", a positive one such as 20000
    // "错误", and a negative one "信息".
    if (title.empty()) title = message.code == 0 ? "成功" : message.code > 0 ? "错误" : "信息";
    return {title, message.text, nullptr};
}

void CDialogMessageBox::ShowMsg(const VxDataType::CVxTypeMsg& message) { Add(ItemOf(message)); }

void CDialogMessageBox::ShowText(const std::string& text, const std::string& title) { Add({title, text, nullptr}); }

// The flag's address stays in the queue until the message is dropped, and is read and written
// meanwhile, so the flag must live that long.
void CDialogMessageBox::ShowTextWithCheck(const std::string& text, const std::string& title, bool* flag) {
    Add({title, text, flag});
}

void CDialogMessageBox::ShowAtOnce(const std::string& text, const std::string& title) { Add({title, text, nullptr}, 0, true); }

void CDialogMessageBox::Add(MessageItem item, HWND raiser, bool atOnce) {
    // Has to be read before the item is added, after which the queue is never empty.
    const bool opening = m_Queue.empty();
    m_Queue.push_back(std::move(item));
    m_nCurrent = static_cast<unsigned>(m_Queue.size() - 1);
    ShowCurrent();
    // The box belongs to the dialog that raised its message, on the desktop too, so that
    // the window manager keeps it in front of that dialog; a message that came by itself
    // leaves it where it is, or opens it over the trading screen.
    const HWND owner = raiser ? raiser : opening ? m_hScreen : Platform::GetWindow(m_hWnd, GW_OWNER);
    if (owner != Platform::GetWindow(m_hWnd, GW_OWNER)) Platform::SetParent(m_hWnd, owner);
    if (opening) {
        CenterWindow(owner);
        // Opened afresh, the box has its keyboard on 确定 for when the trader comes to it, not
        // where it was left in the last one (a Space meant for 确定 would tick 不再提示…).
        // The box is hidden yet: this takes no keyboard from anywhere.
        Platform::SetFocus(GetDlgItem(IDOK));
    }
    // Comes last, when text, size, owner and place are settled, so the box does not appear half
    // prepared.
    m_Hold.Show(raiser != 0, atOnce);
}

void CDialogMessageBox::ShowCurrent() {
    const unsigned count = static_cast<unsigned>(m_Queue.size());
    // Also covers the empty queue, where index 0 is already out of range.
    if (m_nCurrent >= count) return;
    const MessageItem& item = m_Queue[m_nCurrent];
    Platform::ShowWindow(m_hPrevious, m_nCurrent > 0 ? SW_SHOW : SW_HIDE);
    Platform::ShowWindow(m_hNext, m_nCurrent + 1 < count ? SW_SHOW : SW_HIDE);
    if (item.flag) {
        Platform::SetWindowText(m_hCheck, "不再提示" + item.title);
        Platform::ShowWindow(m_hCheck, SW_SHOW);
        // The check box says the opposite of the flag: a true flag (keep showing) leaves it
        // unticked, a false one ticks it. OnCheck turns it round in the same way.
        CButton(m_hCheck).SetCheck(*item.flag ? BST_UNCHECKED : BST_CHECKED);
    } else {
        Platform::ShowWindow(m_hCheck, SW_HIDE);
    }
    SetDlgItemText(7501, item.text);
    FitText();
    if (count < 2) {
        SetWindowText(item.title);
    } else {
        char caption[64];
        // Counted from 1 for the reader: index 1 of three messages gives "(2/3) " before the
        // title. A single message has no counter.
        std::snprintf(caption, sizeof caption, "(%u/%u) ", m_nCurrent + 1, count);
        SetWindowText(caption + item.title);
    }
}

void CDialogMessageBox::FitText() {
    const int needed = StaticTextHeight(GetDlgItem(7501));
    // Never negative, so a short text brings the box back to its template height after a long one.
    const int grow = std::max(0, needed - m_TemplateTextHeight);
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    // With a template height of 200, a template text height of 60 and a text needing 100, the box
    // becomes 240 high. The work area caps this, but never below the template height.
    const int height = std::min(m_TemplateSize.cy + grow, std::max<int>(m_TemplateSize.cy, area.bottom - area.top));
    RECT box{};
    ::Platform::GetWindowRect(m_hWnd, &box);
    // At the right height already, the box is neither moved nor laid out again.
    if (box.bottom - box.top == height) return;
    // Grown, the box stays on the screen: it moves up as far as it has to.
    const int top = std::max<int>(area.top, std::min<int>(box.top, area.bottom - height));
    ::Platform::SetWindowPos(m_hWnd, 0, box.left, top, m_TemplateSize.cx, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The controls are placed from the box's new size, so this has to follow SetWindowPos.
    m_Layout.Apply(m_hWnd);
}

LRESULT CDialogMessageBox::OnPrevious(WORD, WORD, HWND, BOOL&) {
    if (m_nCurrent > 0) {
        --m_nCurrent;
        ShowCurrent();
    }
    return 0;
}

LRESULT CDialogMessageBox::OnNext(WORD, WORD, HWND, BOOL&) {
    // Adding 1 to the index instead of taking 1 from the size avoids unsigned wrap-around when the
    // queue is empty.
    if (m_nCurrent + 1 < m_Queue.size()) {
        ++m_nCurrent;
        ShowCurrent();
    }
    return 0;
}

LRESULT CDialogMessageBox::OnCheck(WORD, WORD, HWND, BOOL&) {
    // The click is written straight to the sender's flag, and ShowCurrent reads it from there, so
    // the tick is still right after paging away and back.
    if (m_nCurrent < m_Queue.size() && m_Queue[m_nCurrent].flag) {
        *m_Queue[m_nCurrent].flag = CButton(m_hCheck).GetCheck() != BST_CHECKED;
        CConfig::GetInstance().NoteChange();  // the flags are settings
    }
    return 0;
}

LRESULT CDialogMessageBox::OnOK(WORD, WORD, HWND) {
    m_Hold.Hide();
    // Emptied before "Closed" is posted, so that a message sent in answer to it starts a new queue
    // instead of joining the old one.
    m_Queue.clear();
    m_nCurrent = 0;
    // The dialog whose answer this was may go on now.
    Post(CTopic(Item("GUI_MESSAGEBOX", "Closed", 2)));
    return 0;
}
