// The guide dialog's pages, choices, steps and finish.
#include "dialogs/DialogGuide.h"

#include "dialogs/DialogCommon.h"
#include "dialogs/data/TextTools.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Controls.h"
#include "settings/Config.h"
#include "settings/Folders.h"

using namespace Platform;

namespace {

std::function<void()>& ApplySettings() {
    static std::function<void()> apply;
    return apply;
}

const char kChoicePrefix[] = "choice:";

}  // namespace

void CDialogGuide::SetApplySettings(std::function<void()> apply) { ApplySettings() = std::move(apply); }

CDialogGuide::CDialogGuide() : CSkinDialog("CDialogGuide") {}

LRESULT CDialogGuide::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) { return FALSE; }

void CDialogGuide::Start() {
    m_Script.Load(Utility::GetModulePath("config/GuideScript.xml"));
    m_History.clear();
    m_Current = CGuidePageState();
    m_Current.page = m_Script.startPage;
    m_PageTicks.clear();
    Navigate();
    Dialogs::ShowCentred(m_hWnd);
}

void CDialogGuide::Navigate() {
    std::string bytes;
    const std::string path = Utility::GetModulePath("config/P_" + m_Current.page + ".html");
    m_PageText = ReadWholeFile(path, bytes) ? DialogText::ToUtf8(bytes)
                                            : "<p>无法打开向导页面 " + DialogText::EscapeMarkup(path) + "</p>";
    Render();
    Platform::ShowWindow(GetDlgItem(1245), m_History.empty() ? SW_HIDE : SW_SHOW);
    Platform::ShowWindow(GetDlgItem(1246), m_Current.finish ? SW_HIDE : SW_SHOW);
    Platform::ShowWindow(GetDlgItem(1247), SW_SHOW);
}

// The page with a mark before each choice link: ticked or not.
void CDialogGuide::Render() {
    std::string html;
    const std::string link = std::string("<a href=\"") + kChoicePrefix;
    std::size_t at = 0;
    while (true) {
        const std::size_t found = m_PageText.find(link, at);
        if (found == std::string::npos) break;
        const std::size_t end = m_PageText.find('"', found + link.size());
        if (end == std::string::npos) break;
        const std::string item = m_PageText.substr(found + link.size(), end - found - link.size());
        html += m_PageText.substr(at, found - at);
        html += m_PageTicks.count(item) ? "■ " : "□ ";
        html += link + item;
        at = end;
    }
    html += m_PageText.substr(at);
    CHtmlView(GetDlgItem(1224)).SetHtml(html);
}

void CDialogGuide::ToggleChoice(const std::string& item) {
    if (!m_PageTicks.erase(item)) m_PageTicks.insert(item);
    Render();
}

LRESULT CDialogGuide::OnLinkClicked(int, NMHDR* header, BOOL& handled) {
    const auto* view = reinterpret_cast<const NMHTMLVIEW*>(header);
    if (view->url.rfind(kChoicePrefix, 0) != 0) {
        handled = FALSE;
        return 0;
    }
    ToggleChoice(view->url.substr(sizeof(kChoicePrefix) - 1));
    return 1;
}

LRESULT CDialogGuide::OnNext(WORD, WORD, HWND, BOOL&) {
    m_Current.ticked = m_PageTicks;
    m_History.push_back(m_Current);
    m_Script.CollectFlags(m_Current.page, m_Current.ticked, m_Current.collected);
    if (const CGuidePagePath* path = m_Script.NextPath(m_Current.page, m_Current.collected)) {
        m_Current.page = path->to;
        m_Current.finish = path->finish;
        m_PageTicks.clear();
        Navigate();
    }
    return 0;
}

LRESULT CDialogGuide::OnBack(WORD, WORD, HWND, BOOL&) {
    if (m_History.empty()) return 0;
    m_Current = m_History.back();
    m_History.pop_back();
    m_PageTicks = m_Current.ticked;  // the page shows the choices it was left with
    Navigate();
    return 0;
}

void CDialogGuide::ApplyFlags() {
    m_Current.ticked = m_PageTicks;
    m_Script.CollectFlags(m_Current.page, m_Current.ticked, m_Current.collected);
    ApplyGuideFlags(m_Current.collected, CConfig::GetInstance());
    if (ApplySettings()) ApplySettings()();
    ShowWindow(SW_HIDE);
}

LRESULT CDialogGuide::OnFinishClicked(WORD, WORD, HWND, BOOL&) {
    ApplyFlags();
    CConfig::GetInstance().m_bGuideFinished = 1;
    return 0;
}

LRESULT CDialogGuide::OnCancel(WORD, WORD, HWND) {
    ShowWindow(SW_HIDE);
    CConfig::GetInstance().m_bGuideFinished = 1;
    return 0;
}
