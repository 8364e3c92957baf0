// Menus: popup menus with items, separators, check marks, disabled items and submenus,
// TrackPopupMenu (returning the command or sending WM_COMMAND), and the menu bar of a
// top-level window. WM_INITMENUPOPUP reaches the owner before a popup opens. Item texts
// are UTF-8; "&" marks the mnemonic and "\t" starts the shortcut text.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Window.h"

namespace Platform {

constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;

constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_BITMAP = 0x4;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_MENUBARBREAK = 0x20;
constexpr UINT MF_MENUBREAK = 0x40;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MF_RADIOCHECK = 0x200;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MFS_GRAYED = 0x3;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_CENTERALIGN = 0x4;
constexpr UINT TPM_RIGHTALIGN = 0x8;
constexpr UINT TPM_TOPALIGN = 0x0;
constexpr UINT TPM_VCENTERALIGN = 0x10;
constexpr UINT TPM_BOTTOMALIGN = 0x20;
constexpr UINT TPM_LEFTBUTTON = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_NONOTIFY = 0x80;
constexpr UINT TPM_RETURNCMD = 0x100;

HMENU CreateMenu();       // a menu bar
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its submenus
BOOL IsMenu(HMENU menu);
// idOrSub: the command id, or the submenu (as UINT_PTR) with MF_POPUP; the menu owns
// its submenus.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSub, const std::string& text = std::string());
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, const std::string& text = std::string());
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, const std::string& text = std::string());
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // a submenu is released, not destroyed
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // a submenu is destroyed
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);  // previous state or (DWORD)-1
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // previous state or -1
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // (UINT)-1 for submenus and separators
HMENU GetSubMenu(HMENU menu, int position);
std::string GetMenuString(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // (UINT)-1 when not found

// Shows the popup at the screen point and runs it modally (window messages keep being
// delivered). With TPM_RETURNCMD returns the chosen command (0 when dismissed);
// otherwise posts WM_COMMAND (id, 0) to the owner and returns whether one was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rc = nullptr);
// A menu bar's popup, shown as TrackPopupMenu with TPM_RETURNCMD does, where Left and
// Right on the popup itself (not in a submenu; Right where no submenu opens) close it and
// are answered in `step` (-1, +1; 0 otherwise), so that the bar opens its neighbour.
// Opened by the keyboard (byKeys), the popup shows with its first item marked.
UINT TrackMenuBarPopup(HMENU menu, int x, int y, HWND owner, int* step, bool byKeys = false);

// The menu bar of a top-level window; commands arrive as posted WM_COMMAND. The window
// owns the menu from then on (destroyed with it or when replaced).
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);  // shows changes made to the bar's menu

class CMenu {
public:
    HMENU m_hMenu = nullptr;
    CMenu(HMENU h = nullptr) : m_hMenu(h) {}
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    operator HMENU() const { return m_hMenu; }
    bool IsNull() const { return m_hMenu == nullptr; }
    void Attach(HMENU h) { DestroyMenu(); m_hMenu = h; }
    HMENU Detach() { HMENU h = m_hMenu; m_hMenu = nullptr; return h; }
    BOOL CreateMenu() { Attach(Platform::CreateMenu()); return m_hMenu != nullptr; }
    BOOL CreatePopupMenu() { Attach(Platform::CreatePopupMenu()); return m_hMenu != nullptr; }
    BOOL DestroyMenu() {
        if (!m_hMenu) return FALSE;
        Platform::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        return TRUE;
    }
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const std::string& text = std::string()) { return Platform::AppendMenu(m_hMenu, flags, id, text); }
    BOOL AppendMenu(UINT flags, HMENU sub, const std::string& text) { return Platform::AppendMenu(m_hMenu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text); }
    BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, const std::string& text = std::string()) { return Platform::InsertMenu(m_hMenu, pos, flags, id, text); }
    BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id = 0, const std::string& text = std::string()) { return Platform::ModifyMenu(m_hMenu, pos, flags, id, text); }
    BOOL DeleteMenu(UINT pos, UINT flags) { return Platform::DeleteMenu(m_hMenu, pos, flags); }
    BOOL RemoveMenu(UINT pos, UINT flags) { return Platform::RemoveMenu(m_hMenu, pos, flags); }
    DWORD CheckMenuItem(UINT id, UINT flags) { return Platform::CheckMenuItem(m_hMenu, id, flags); }
    BOOL EnableMenuItem(UINT id, UINT flags) { return Platform::EnableMenuItem(m_hMenu, id, flags); }
    int GetMenuItemCount() const { return Platform::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int pos) const { return Platform::GetMenuItemID(m_hMenu, pos); }
    HMENU GetSubMenu(int pos) const { return Platform::GetSubMenu(m_hMenu, pos); }
    std::string GetMenuString(UINT item, UINT flags) const { return Platform::GetMenuString(m_hMenu, item, flags); }
    UINT GetMenuState(UINT item, UINT flags) const { return Platform::GetMenuState(m_hMenu, item, flags); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner) { return Platform::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner); }
};

}  // namespace Platform
