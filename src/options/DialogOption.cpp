// The options dialog: the page tree, page paths, page switching over the working copy,
// and the apply sequence.
#include "options/DialogOption.h"

#include "dialogs/DialogCommon.h"
#include "options/OptionAdvanceListCtrl.h"
#include "options/OptionCustomInstrument.h"
#include "options/OptionCustomInstrumentGroup.h"
#include "options/OptionDisplay.h"
#include "options/OptionInstrument.h"
#include "options/OptionListSkin.h"
#include "options/OptionOrderActionGeneral.h"
#include "options/OptionOrderActionKeyboard.h"
#include "options/OptionOrderAdvance.h"
#include "options/OptionOrderAuto.h"
#include "options/OptionOrderGeneral.h"
#include "options/OptionOrderKeyboard.h"
#include "options/OptionOrderMouse.h"
#include "options/OptionOrderPanel.h"
#include "options/OptionOrderStopLoss.h"
#include "options/OptionPrompt.h"
#include "options/OptionRisk.h"

using namespace Platform;
using Option::CVxOptionPageBase;

namespace {

constexpr int kTreeId = 1152;
const std::string kTableSettings = "表格设置";

// The components of a path: "/" separates, consecutive separators count as one, and a
// leading or trailing separator gives an empty component.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') {
            current += path[i];
            continue;
        }
        parts.push_back(current);
        current.clear();
        while (i + 1 < path.size() && path[i + 1] == '/') ++i;
    }
    parts.push_back(current);
    return parts;
}

// Guards the wheel forwarding against coming back into itself.
bool g_bForwardingWheel = false;

}  // namespace

std::string ListCtrlNameToCaption(const std::string& listName) {
    std::string caption = listName;
    const std::size_t at = caption.find("ListCtrl");
    if (at != std::string::npos) caption.erase(at, 8);
    return caption;
}

CDialogOption::CDialogOption(CConfig& live)
    : CSkinDialog("CDialogOption"), m_Live(live), m_pWorking(std::make_unique<CConfig>(false)) {}

CDialogOption::~CDialogOption() {
    // The pages' windows are children of the dialog's: they go before it.
    m_pCurrentPage = nullptr;
    m_Pages.clear();
    if (IsWindow()) DestroyWindow();
}

LRESULT CDialogOption::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Tree.Attach(GetDlgItem(kTreeId));
    BuildTree();
    return FALSE;
}

HTREEITEM CDialogOption::AddNode(const std::string& caption, HTREEITEM parent, std::unique_ptr<CVxOptionPageBase> page) {
    LPARAM data = 0;
    if (page) {
        m_Pages.push_back(std::move(page));
        data = static_cast<LPARAM>(m_Pages.size());  // 1-based; 0 means no page
    }
    return m_Tree.InsertItem(caption, parent, TVI_LAST, data);
}

void CDialogOption::BuildTree() {
    using namespace Option;
    HTREEITEM custom = AddNode("自选合约", TVI_ROOT, std::make_unique<COptionCustomInstrument>());
    AddNode("合约组设置", custom, std::make_unique<COptionCustomInstrumentGroup>());

    HTREEITEM order = AddNode("下单", TVI_ROOT, nullptr);
    HTREEITEM general = AddNode("常规", order, std::make_unique<COptionOrderGeneral>());
    AddNode("默认手数", general, std::make_unique<COptionInstrument>());
    AddNode("自动开平", general, std::make_unique<COptionOrderAuto>());
    AddNode("数量倍率", general, std::make_unique<COptionOrderAdvance>());
    m_Tree.Expand(general);
    AddNode("下单板", order, std::make_unique<COptionOrderPanel>());
    AddNode("键盘快速下单", order, std::make_unique<COptionOrderKeyboard>());
    AddNode("鼠标快速下单", order, std::make_unique<COptionOrderMouse>());
    AddNode("自动止损", order, std::make_unique<COptionOrderStopLoss>());
    m_Tree.Expand(order);

    HTREEITEM action = AddNode("撤单及改单", TVI_ROOT, nullptr);
    AddNode("常规", action, std::make_unique<COptionOrderActionGeneral>());
    AddNode("键盘快速撤改单", action, std::make_unique<COptionOrderActionKeyboard>());
    m_Tree.Expand(action);

    HTREEITEM display = AddNode("显示", TVI_ROOT, nullptr);
    AddNode("常规", display, std::make_unique<COptionDisplay>());
    AddNode("表格字体颜色", display, std::make_unique<COptionListSkin>());
    m_Tree.Expand(display);

    AddNode("风险管理", TVI_ROOT, std::make_unique<COptionRisk>());
    AddNode("提示及反馈", TVI_ROOT, std::make_unique<COptionPrompt>());
    m_hTableNode = AddNode(kTableSettings, TVI_ROOT, nullptr);
    for (const auto& entry : m_Live.m_DefaultListCtrlColumns) {
        AddNode(ListCtrlNameToCaption(entry.first), m_hTableNode,
                std::make_unique<COptionAdvanceListCtrl>(entry.first, m_Live));
    }
}

void CDialogOption::ShowPage(const std::string& path) {
    m_PagePath = path;
    if (IsWindow() && !IsWindowVisible()) Dialogs::ShowCentred(m_hWnd);
}

LRESULT CDialogOption::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (!wParam) return 0;
    CSettingsChangeFlags flags;
    flags.bSkin = true;
    flags.bListColumns = true;
    flags.bCustomInstruments = true;
    if (m_Hooks.saveSettings) m_Hooks.saveSettings(&flags);
    m_Session.Begin(m_Live, *m_pWorking);
    if (m_pCurrentPage) m_pCurrentPage->LoadFromConfig(*m_pWorking);
    if (m_PagePath.compare(0, kTableSettings.size(), kTableSettings) != 0 && m_hTableNode) {
        m_Tree.Expand(m_hTableNode, TVE_COLLAPSE);
    }
    SelectPath(m_PagePath);
    return 0;
}

bool CDialogOption::SelectPath(const std::string& path) {
    const std::vector<std::string> parts = SplitPath(path);
    HTREEITEM item = m_Tree.GetRootItem();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        while (item && m_Tree.GetItemText(item) != parts[i]) item = m_Tree.GetNextSiblingItem(item);
        if (!item) return false;
        if (i + 1 == parts.size()) return m_Tree.SelectItem(item) != FALSE;
        item = m_Tree.GetChildItem(item);
    }
    return false;
}

LRESULT CDialogOption::OnSelChanged(int, NMHDR* header, BOOL&) {
    HTREEITEM item = m_Tree.GetSelectedItem();
    if (!item) return 0;
    if (CVxOptionPageBase* page = PageOf(item)) {
        ShowPageObject(page);
        return 0;
    }
    HTREEITEM child = m_Tree.GetChildItem(item);
    if (!child) return 0;
    // Up and Down walk every node: a node without a page reached by the keys keeps the
    // selection and shows the page of its first child; a click or a path selects that child.
    if (reinterpret_cast<const NMTREEVIEW*>(header)->action != TVC_BYKEYBOARD) {
        m_Tree.SelectItem(child);
        return 0;
    }
    for (; child; child = m_Tree.GetChildItem(child)) {
        if (CVxOptionPageBase* page = PageOf(child)) {
            ShowPageObject(page);
            break;
        }
    }
    return 0;
}

CVxOptionPageBase* CDialogOption::PageOf(HTREEITEM item) {
    const LPARAM data = m_Tree.GetItemData(item);
    return data > 0 && static_cast<std::size_t>(data) <= m_Pages.size() ? m_Pages[static_cast<std::size_t>(data) - 1].get()
                                                                          : nullptr;
}

void CDialogOption::ShowPageObject(CVxOptionPageBase* page) {
    if (m_pCurrentPage) {
        m_pCurrentPage->SaveToConfig(*m_pWorking);
        Platform::ShowWindow(m_pCurrentPage->GetPageWindow(), SW_HIDE);
    }
    page->CreatePage(m_hWnd);
    // Tab goes from the tree into the page, then on to the buttons.
    Platform::SetWindowPos(page->GetPageWindow(), m_Tree, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    page->LoadFromConfig(*m_pWorking);
    // The tip line speaks of the page's own controls only: another page's tip goes.
    Platform::SetDlgItemText(m_hWnd, Option::IDC_OPTION_TIP, std::string());
    Platform::ShowWindow(page->GetPageWindow(), SW_SHOW);
    m_pCurrentPage = page;
}

bool CDialogOption::OnKeyDown(UINT virtualKey) {
    if (virtualKey != VK_RETURN) return false;
    const HWND focus = Platform::GetFocus();
    const LRESULT code = focus ? Platform::SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
    return !(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

LRESULT CDialogOption::OnOK(WORD, WORD, HWND) {
    if (m_pCurrentPage) m_pCurrentPage->SaveToConfig(*m_pWorking);
    CSettingsChangeFlags flags = m_Session.Commit(m_Live, *m_pWorking);
    if (flags.bLayout && m_Hooks.saveFrameLayout) m_Hooks.saveFrameLayout();
    ShowWindow(SW_HIDE);
    if (m_Hooks.applySettings) m_Hooks.applySettings(&flags);
    m_Live.Save();
    return 0;
}

LRESULT CDialogOption::OnCancel(WORD, WORD, HWND) {
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CDialogOption::OnDialogMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
    Platform::SetDlgItemText(m_hWnd, Option::IDC_OPTION_TIP, std::string());
    handled = FALSE;
    return 0;
}

LRESULT CDialogOption::OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT cursor{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HWND target = Platform::WindowFromPoint(cursor);
    if (!g_bForwardingWheel && target && target != m_hWnd && Platform::IsWindow(target)) {
        g_bForwardingWheel = true;
        Platform::SendMessage(target, message, wParam, lParam);
        g_bForwardingWheel = false;
    }
    return 0;
}

LRESULT CDialogOption::OnGotoPage(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (lParam) SelectPath(reinterpret_cast<const char*>(lParam));
    return 0;
}
