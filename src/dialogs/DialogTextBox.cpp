// The text box's subscriptions and texts.
#include "dialogs/DialogTextBox.h"

#include <boost/function.hpp>

#include "core/VxCore.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/data/AccountText.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;

CDialogTextBox::CDialogTextBox() : CSkinDialog("CDialogTextBox"), m_Hold(*this) {}

LRESULT CDialogTextBox::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_hScreen = Platform::GetWindow(m_hWnd, GW_OWNER);
    using Text2 = void(const std::string&, const std::string&);
    auto showText = [this](const std::string& text, const std::string& title) { ShowText(text, title); };
    Subscribe(CTopic(Item("GUI_TextBox", "ShowNotice", 0)),
              boost::function<void(const VxDataType::CVxTypeNotice&)>([this](const auto& n) { ShowNotice(n); }));
    Subscribe(CTopic(Item("GUI_TextBox", "ShowAccount", 0)),
              boost::function<void(const VxDataType::CVxStructAccount&)>([this](const auto& a) { ShowAccount(a); }));
    Subscribe(CTopic(Item("GUI_TextBox", "ShowBankAccount", 0)),
              boost::function<void(const VxDataType::CVxStructBankAccount&)>([this](const auto& a) { ShowBankAccount(a); }));
    Subscribe(CTopic(Item("GUI_TextBox", "ShowText", 0)), boost::function<Text2>(showText));
    Subscribe<void(const CTopic&, const std::string&, const std::string&)>(
        CTopic(Item("GUI_TEXTBOX", "ShowText", 2)), [this](const CTopic& topic, const std::string& text, const std::string& title) {
            if (const HWND raiser = CNoticeHold::RaisedBy(topic, m_hScreen, m_hWnd))
                ShowAnswer(text, title, raiser);
            else
                ShowText(text, title);
        });
    return TRUE;
}

void CDialogTextBox::ShowNotice(const VxDataType::CVxTypeNotice& notice) {
    if (notice.empty()) return;
    SetText(notice, "通知", m_hScreen);
    CenterWindow(m_hScreen);
    m_Hold.Show();
}

void CDialogTextBox::ShowAnswer(const std::string& text, const std::string& title, HWND raiser) {
    SetText(text, title, raiser);
    CenterWindow(raiser);
    // The box's keyboard on its 确定, for when the trader comes to it; it is hidden yet (or
    // already the answer's): this takes no keyboard from anywhere.
    Platform::SetFocus(GetDlgItem(IDOK));
    m_Hold.Show(true);
}

void CDialogTextBox::ShowAccount(const VxDataType::CVxStructAccount& account) {
    const VxDataType::CVxStructAccount copy = account;
    const auto rule = CVxCore::HasInstance() ? CVxCore::GetInstance().GetFloatProfitAlgorithm() : copy.FloatProfitAlgorithm;
    ShowText(FormatAccountText(copy, rule), "期货资金账户详情");
}

void CDialogTextBox::ShowBankAccount(const VxDataType::CVxStructBankAccount& account) {
    ShowText(account.ToString(), "银行资金账户详情");
}

void CDialogTextBox::SetText(const std::string& text, const std::string& title, HWND owner) {
    // The box is a window of the dialog it answers, on the desktop too, so that the window
    // manager keeps it in front of that dialog; any other text belongs to the trading screen.
    if (owner && owner != Platform::GetWindow(m_hWnd, GW_OWNER)) Platform::SetParent(m_hWnd, owner);
    SetWindowText(title);
    SetDlgItemText(7201, text);
}

void CDialogTextBox::ShowText(const std::string& text, const std::string& title) {
    SetText(text, title, m_hScreen);
    Dialogs::ShowCentred(m_hWnd);
}

LRESULT CDialogTextBox::OnOK(WORD, WORD, HWND) {
    m_Hold.Hide();
    ShowWindow(SW_HIDE);
    Post(CTopic(Item("GUI_TEXTBOX", "Closed", 2)));
    return 0;
}

LRESULT CDialogTextBox::OnCancel(WORD code, WORD id, HWND control) { return OnOK(code, id, control); }
