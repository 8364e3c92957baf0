// The HTML notice box's pages.
#include "dialogs/DialogHTML.h"

#include <boost/function.hpp>

#include "dialogs/data/NoticePage.h"
#include "settings/Config.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;

// Shows the notices published under "GUI_HTMLBox" in an HTML view. HTML and AppendHTML each build
// a page body, with m_Notices as the shared store, and ShowPage fills the view before m_Hold shows
// the box. Closing empties the store.
CDialogHTML::CDialogHTML() : CSkinDialog("CDialogHTML"), m_Hold(*this) {}

LRESULT CDialogHTML::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_hBrowser = GetDlgItem(1224);
    Subscribe(CTopic(Item("GUI_HTMLBox", "HTML", 0)),
              boost::function<void(const std::string&)>([this](const std::string& text) { HTML(text); }));
    Subscribe(CTopic(Item("GUI_HTMLBox", "AppendHTML", 0)),
              boost::function<void(const std::string&)>([this](const std::string& text) { AppendHTML(text); }));
    return TRUE;
}

void CDialogHTML::HTML(const std::string& text) {
    if (text.empty()) return;
    ShowPage(NoticeBody(m_Notices, text), "通知");
}

void CDialogHTML::AppendHTML(const std::string& text) {
    if (text.empty()) return;
    // Stored even when the setting keeps the box from showing, so a later page can still include
    // it. Being a set, it holds a repeated text once.
    m_Notices.insert(text);
    if (CConfig::GetInstance().m_bPromptTradingNotice) ShowPage(NoticeParagraphs(m_Notices), "交易通知");
}

void CDialogHTML::ShowPage(const std::string& body, const std::string& caption) {
    SetWindowText(caption);
    CHtmlView(m_hBrowser).SetHtml(NoticePage(body));
    // Centred only while hidden: a box already open stays where the user moved it.
    if (!IsWindowVisible()) CenterWindow(Platform::GetWindow(m_hWnd, GW_OWNER));
    m_Hold.Show();
}

LRESULT CDialogHTML::OnOK(WORD, WORD, HWND) {
    m_Notices.clear();
    m_Hold.Hide();
    return 0;
}

LRESULT CDialogHTML::OnCancel(WORD code, WORD id, HWND control) { return OnOK(code, id, control); }
