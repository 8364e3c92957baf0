// The command bar: menu captions, popups, group tabs and run-time menu items.
#include "app/shell/CommandBar.h"

#include <cctype>

#include "app/layout/VxSplitLayout.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MainMenu.h"
#include "app/shell/VxManager.h"
#include "log/Logger.h"
#include "platform/ui/Menu.h"
#include "settings/Config.h"

using namespace Platform;

namespace {

// A menu's item whose text equals the text exactly; -1 when none.
int FindItem(HMENU menu, const std::string& text) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (GetMenuString(menu, static_cast<UINT>(i), MF_BYPOSITION) == text) return i;
    return -1;
}

// The caption as shown: without the "&" of the mnemonic.
std::string CaptionText(std::string text) {
    for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) text.erase(at, 1);
    return text;
}

// The counter of run-time items; the first gets 35021.
int g_RuntimeItems = 20;

}  // namespace

CVxCommandBarCtrl::CVxCommandBarCtrl(CMainFrame& frame) : m_Frame(frame), m_Snapshots(frame.GetConfig()) {
    m_Snapshots.m_fnSaveSettings = [this](CSettingsChangeFlags* flags) { m_Frame.GetManager().SaveSettings(flags); };
    m_Snapshots.m_fnApplySettings = [this](CSettingsChangeFlags* flags) { m_Frame.GetManager().ApplySettings(flags); };
    m_Snapshots.m_fnRebuildMenu = [this] { RebuildSavedConfigMenu(); };
}

CVxCommandBarCtrl::~CVxCommandBarCtrl() {
    if (IsWindow()) DestroyWindow();
    if (m_hMenu) DestroyMenu(m_hMenu);
}

HWND CVxCommandBarCtrl::CreateBar(HWND frame, HMENU menu) {
    m_hMenu = menu;
    CRect rc;
    ::Platform::GetClientRect(frame, &rc);
    return Create(frame, CRect(0, 0, rc.Width(), kHeight), std::string(),
                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
}

HMENU CVxCommandBarCtrl::OptionsMenu() const {
    const int options = m_hMenu ? FindItem(m_hMenu, "选项(&O)") : -1;
    return options < 0 ? nullptr : GetSubMenu(m_hMenu, options);
}

LRESULT CVxCommandBarCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    LOGFONT lf;
    SystemParametersInfo(SPI_GETICONTITLELOGFONT, 0, &lf, 0);
    m_Font.CreateFontIndirect(&lf);
    // The current group's tab is framed and its name bold.
    m_GroupTabs.Create(m_hWnd, CRect(0, 0, m_nTabStripWidth, kHeight),
                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DockSplitTab::CTCS_TOOLTIPS | DockSplitTab::CTCS_BOLDSELECTEDTAB |
                           DockSplitTab::CTCS_FLATEDGE | DockSplitTab::CTCS_HOTTRACK);
    if (HMENU options = OptionsMenu()) {
        const int saved = FindItem(options, "加载保存的配置");
        if (saved >= 0) m_hSavedConfigMenu = GetSubMenu(options, saved);
    }
    RebuildSavedConfigMenu();
    MeasureCaptions();
    m_Frame.Subscribe(Dispatcher::CTopic(Dispatcher::Item("GUI_MAINFRAME", "AddMenuItem")),
                      boost::function<void(const std::string&, const Dispatcher::CTopic&)>(
                          [this](const std::string& path, const Dispatcher::CTopic& topic) { AddMenuItem(path, topic); }));
    return 0;
}

LRESULT CVxCommandBarCtrl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_GroupTabs.IsWindow()) m_GroupTabs.DestroyWindow();
    handled = FALSE;
    return 0;
}

void CVxCommandBarCtrl::MeasureCaptions(CDC& dc) {
    m_Captions.clear();
    HFONT old = dc.SelectFont(m_Font);
    int x = 4;
    for (int i = 0; i < GetMenuItemCount(m_hMenu); ++i) {
        SIZE size{};
        dc.GetTextExtent(CaptionText(GetMenuString(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION)), -1, &size);
        m_Captions.push_back(CRect(x, 2, x + size.cx + 16, kHeight - 2));
        x += size.cx + 16;
    }
    dc.SelectFont(old);
}

void CVxCommandBarCtrl::MeasureCaptions() {
    CClientDC dc(m_hWnd);
    MeasureCaptions(dc);
    Invalidate();
}

LRESULT CVxCommandBarCtrl::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    PlaceGroupTabs();
    return 0;
}

void CVxCommandBarCtrl::PlaceGroupTabs() {
    if (!m_GroupTabs.IsWindow()) return;
    CRect rc;
    GetClientRect(&rc);
    m_GroupTabs.SetWindowPos(0, rc.right - m_nTabStripWidth, 0, m_nTabStripWidth, rc.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CVxCommandBarCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC dc(m_hWnd);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    CRect line(rc.left, rc.bottom - 1, rc.right, rc.bottom);
    dc.FillSolidRect(&line, GetSysColor(COLOR_BTNSHADOW));
    MeasureCaptions(dc);
    HFONT old = dc.SelectFont(m_Font);
    dc.SetBkMode(TRANSPARENT);
    for (std::size_t i = 0; i < m_Captions.size(); ++i) {
        CRect caption(m_Captions[i]);
        if (static_cast<int>(i) == m_nHot) dc.FillSolidRect(&caption, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(GetSysColor(static_cast<int>(i) == m_nHot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        dc.DrawText(CaptionText(GetMenuString(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION)), -1, &caption,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectFont(old);
    return 0;
}

LRESULT CVxCommandBarCtrl::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int hot = -1;
    for (std::size_t i = 0; i < m_Captions.size(); ++i)
        if (CRect(m_Captions[i]).PtInRect(pt)) hot = static_cast<int>(i);
    if (hot != m_nHot) {
        m_nHot = hot;
        Invalidate();
        TRACKMOUSEEVENT tme{};
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
    }
    return 0;
}

LRESULT CVxCommandBarCtrl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_nHot = -1;
    Invalidate();
    return 0;
}

LRESULT CVxCommandBarCtrl::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (std::size_t i = 0; i < m_Captions.size(); ++i) {
        if (CRect(m_Captions[i]).PtInRect(pt)) {
            OpenPopup(static_cast<int>(i));
            break;
        }
    }
    return 0;
}

void CVxCommandBarCtrl::OpenPopup(int index, bool byKeys) {
    const int count = static_cast<int>(m_Captions.size());
    UINT chosen = 0;
    // Left and Right on an open popup go on to the neighbouring caption's, round the bar.
    for (int step = 0; index >= 0 && index < count; index = (index + step + count) % count) {
        HMENU popup = GetSubMenu(m_hMenu, index);
        if (!popup) break;
        m_nHot = index;
        Invalidate();
        POINT pt{m_Captions[index].left, m_Captions[index].bottom};
        ClientToScreen(&pt);
        chosen = TrackMenuBarPopup(popup, pt.x, pt.y, m_Frame.m_hWnd, &step, byKeys);
        if (!step) break;
        byKeys = true;  // Left or Right went on to the neighbour
    }
    m_nHot = -1;
    Invalidate();
    // Commands arrive at the frame as WM_COMMAND; the frame hands 35001..35501 back here.
    if (chosen) ::Platform::PostMessage(m_Frame.m_hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

int CVxCommandBarCtrl::FindAccessKey(UINT vk) const {
    for (int i = 0; i < GetMenuItemCount(m_hMenu); ++i) {
        const std::string text = GetMenuString(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        for (std::size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size(); at = text.find('&', at + 2)) {
            if (text[at + 1] == '&') continue;  // "&&" is an ampersand
            if (static_cast<UINT>(std::toupper(static_cast<unsigned char>(text[at + 1]))) == vk) return i;
            break;
        }
    }
    return -1;
}

void CVxCommandBarCtrl::ApplySettings(const CSettingsChangeFlags* flags) {
    if (!flags || flags->bLayout) UpdateDepthCheck();
    if (!flags || flags->bCustomInstruments) RebuildGroupTabs();
}

void CVxCommandBarCtrl::UpdateDepthCheck() {
    HMENU options = OptionsMenu();
    if (!options) return;
    VxDataType::CVxStructPaneConfig pane;
    const bool shown = m_Frame.GetConfig().m_PaneConfig.Find("多档行情", pane) && pane.IsVisible;
    CheckMenuItem(options, MainMenu::ID_DEPTH, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
}

void CVxCommandBarCtrl::RebuildGroupTabs() {
    if (!m_GroupTabs.IsWindow()) return;
    const CConfig& config = m_Frame.GetConfig();
    m_GroupTabs.DeleteAllItems();
    for (const auto& [name, group] : config.m_CustomInstruments) {
        auto* item = new DockSplitTab::CCustomTabItem;
        item->SetText(name);
        item->SetToolTip((group.FastKey.IsSet() ? "按" + group.FastKey.ToString() + "键或" : std::string()) + "单击切换到" +
                         name);
        m_GroupTabs.InsertItem(m_GroupTabs.GetItemCount(), item, name == config.m_CurrentCustomGroup);
    }
    m_nTabStripWidth = m_GroupTabs.GetWholeWidth();
    PlaceGroupTabs();
}

bool CVxCommandBarCtrl::SelectGroupTab(const std::string& name) {
    for (int i = 0; i < m_GroupTabs.GetItemCount(); ++i) {
        if (m_GroupTabs.GetItem(i)->GetText() == name) {
            m_GroupTabs.SetCurSel(i);
            return true;
        }
    }
    return false;
}

LRESULT CVxCommandBarCtrl::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->hwndFrom == m_GroupTabs.m_hWnd && header->code == TCN_SELCHANGE) {
        OnGroupTabChanged();
        return 0;
    }
    handled = FALSE;
    return 0;
}

void CVxCommandBarCtrl::OnGroupTabChanged() {
    const int sel = m_GroupTabs.GetCurSel();
    if (sel >= 0 && sel < m_GroupTabs.GetItemCount()) {
        m_Frame.GetConfig().m_CurrentCustomGroup = m_GroupTabs.GetItem(sel)->GetText();
        m_Frame.GetConfig().NoteChange();
        for (const char* pane : {"报价块", "报价表"}) m_Frame.GetManager().ApplyPaneSettings(pane, nullptr);
    }
    if (HWND previous = m_GroupTabs.GetPrevFocusWindow()) {
        if (::Platform::IsWindow(previous)) ::Platform::SetFocus(previous);
        m_GroupTabs.ClearPrevFocusWindow();
    }
}

void CVxCommandBarCtrl::RebuildSavedConfigMenu() {
    ConfigSnapshots::RebuildMenu(m_hSavedConfigMenu, m_Frame.GetConfig().m_SavedConfigs);
}

bool CVxCommandBarCtrl::AddMenuItem(const std::string& path, const Dispatcher::CTopic& topic) {
    const int id = kFirstRuntimeCommand + g_RuntimeItems++;
    // Ids past the run-time range would be those of "加载文件..." and the saved configurations.
    if (id > kLastRuntimeCommand) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "GLOBAL", "菜单项过多, 未添加: " + path);
        return false;
    }
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    HMENU menu = m_hMenu;
    bool newTopLevel = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int at = FindItem(menu, parts[i]);
        HMENU sub = at >= 0 ? GetSubMenu(menu, at) : nullptr;
        if (sub) {
            menu = sub;
            continue;
        }
        if (i + 1 == parts.size()) {
            AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(id), parts[i]);
            break;
        }
        HMENU popup = CreatePopupMenu();
        if (menu == m_hMenu) {
            InsertMenu(menu, MainMenu::kHelpPopup, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), parts[i]);
            newTopLevel = true;
        } else {
            AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), parts[i]);
        }
        menu = popup;
    }
    m_RuntimeTopics[static_cast<unsigned>(id)] = topic;
    if (newTopLevel) MeasureCaptions();
    return true;
}

void CVxCommandBarCtrl::OnMenuItemCommand(int id) {
    if (id < ConfigSnapshots::kLoadFileCommand) {
        auto it = m_RuntimeTopics.find(static_cast<unsigned>(id));
        if (it != m_RuntimeTopics.end()) {
            long* none = nullptr;  // receivers must not read through it
            m_Frame.Post(it->second, VxDataType::CVxParam(none));
        }
    } else if (id == ConfigSnapshots::kLoadFileCommand) {
        m_Snapshots.LoadFromFile(m_Frame.m_hWnd);
    } else if (id <= ConfigSnapshots::kLastSavedCommand) {
        const std::string name = GetMenuString(m_hSavedConfigMenu, static_cast<UINT>(id), MF_BYCOMMAND);
        if (!name.empty()) m_Snapshots.LoadSaved(name, m_Frame.m_hWnd);
    }
}
