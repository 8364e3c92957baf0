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

// Leads the user through HTML pages along a script and turns the ticked choices into settings.
// Start loads the script, OnNext saves the page's state and follows the path that fits the flags
// collected so far, and OnBack takes the saved state back. Navigate loads the page named in
// m_Current and sets m_PageTicks for it, so m_Current has to be filled in first. ApplyFlags
// changes the configuration and then calls the function held here, which all guide dialogs share.
std::function<void()>& ApplySettings() {
    static std::function<void()> apply;
    return apply;
}

const char kChoicePrefix[] = "choice:";

}  // namespace

void CDialogGuide::SetApplySettings(std::function<void()> apply) { ApplySettings() = std::move(apply); }

CDialogGuide::CDialogGuide() : CSkinDialog("CDialogGuide") {}

// FALSE tells the dialog manager not to set the focus itself; Start decides whether the guide
// takes the keyboard.
LRESULT CDialogGuide::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) { return FALSE; }

void CDialogGuide::Start(bool withKeyboard) {
    m_Script.Load(Utility::GetModulePath("config/GuideScript.xml"));
    // History and state are emptied before Navigate, which hides the back button by the empty
    // history. Flags collected in an earlier run go with them.
    m_History.clear();
    m_Current = CGuidePageState();
    m_Current.page = m_Script.startPage;
    Navigate(false);
    if (withKeyboard) {
        Dialogs::ShowCentred(m_hWnd);
    } else {
        CenterWindow(::Platform::GetWindow(m_hWnd, GW_OWNER));
        ShowWindow(SW_SHOWNA);
    }
}

void CDialogGuide::Navigate(bool restore) {
    std::string bytes;
    const std::string path = Utility::GetModulePath("config/P_" + m_Current.page + ".html");
    // A page that cannot be read is replaced by a paragraph naming its path, escaped because it
    // goes into markup.
    m_Page = CGuidePage(ReadWholeFile(path, bytes)
                            ? DialogText::ToUtf8(bytes)
                            : "<p>无法打开向导页面 " + DialogText::EscapeMarkup(path) + "</p>");
    m_PageTicks = restore ? m_Current.ticked : m_Page.InitiallyTicked();
    Render();
    Platform::ShowWindow(GetDlgItem(1245), m_History.empty() ? SW_HIDE : SW_SHOW);
    Platform::ShowWindow(GetDlgItem(1246), m_Current.finish ? SW_HIDE : SW_SHOW);
    Platform::ShowWindow(GetDlgItem(1247), SW_SHOW);
}

void CDialogGuide::Render() { CHtmlView(GetDlgItem(1224)).SetHtml(m_Page.Render(m_PageTicks)); }

void CDialogGuide::ClickChoice(std::size_t choice) {
    if (m_Page.Click(choice, m_PageTicks)) Render();
}

LRESULT CDialogGuide::OnLinkClicked(int, NMHDR* header, BOOL& handled) {
    const std::string& url = reinterpret_cast<const NMHTMLVIEW*>(header)->url;
    const std::string number = url.rfind(kChoicePrefix, 0) == 0 ? url.substr(sizeof(kChoicePrefix) - 1) : std::string();
    // "choice:12" leaves "12". At most six digits keep std::stoul from throwing; other links are
    // marked unhandled.
    if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos) {
        handled = FALSE;
        return 0;
    }
    ClickChoice(std::stoul(number));
    return 1;
}

LRESULT CDialogGuide::OnNext(WORD, WORD, HWND, BOOL&) {
    m_Current.ticked = m_PageTicks;
    // Saved before this page's flags are collected, so that going back and ticking otherwise does
    // not keep flags from the earlier choice.
    m_History.push_back(m_Current);
    m_Script.CollectFlags(m_Current.page, m_Current.ticked, m_Current.collected);
    if (const CGuidePagePath* path = m_Script.NextPath(m_Current.page, m_Current.collected)) {
        m_Current.page = path->to;
        m_Current.finish = path->finish;
        Navigate(false);
    }
    return 0;
}

LRESULT CDialogGuide::OnBack(WORD, WORD, HWND, BOOL&) {
    if (m_History.empty()) return 0;
    // The whole state comes back, including the collected flags as they were before that page was
    // left.
    m_Current = m_History.back();
    m_History.pop_back();
    Navigate(true);  // the page shows the choices it was left with
    return 0;
}

void CDialogGuide::ApplyFlags() {
    // The page on which the user finishes was not left through OnNext, so its ticks are collected
    // here.
    m_Current.ticked = m_PageTicks;
    m_Script.CollectFlags(m_Current.page, m_Current.ticked, m_Current.collected);
    ApplyGuideFlags(m_Current.collected, CConfig::GetInstance());
    // Called after the configuration has changed, so that it works from the new settings; with no
    // function set this step is skipped.
    if (ApplySettings()) ApplySettings()();
    ShowWindow(SW_HIDE);
}

LRESULT CDialogGuide::OnFinishClicked(WORD, WORD, HWND, BOOL&) {
    ApplyFlags();
    Finished();
    return 0;
}

LRESULT CDialogGuide::OnCancel(WORD, WORD, HWND) {
    ShowWindow(SW_HIDE);
    Finished();
    return 0;
}

void CDialogGuide::Finished() {
    CConfig& config = CConfig::GetInstance();
    config.m_bGuideFinished = 1;
    config.NoteChange();
}
