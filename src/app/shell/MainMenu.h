// The main window's menus, built in code: the command bar's menu ("系统(&F)" with the
// report submenu, "银期转账(&T)", "选项(&O)" with the saved-configuration submenu,
// "帮助(&H)") and the tray menu, with the command ids the main frame handles.
#pragma once

#include "platform/ui/WinTypes.h"

namespace MainMenu {

enum : int {
    ID_CHANGE_PASSWORD = 30001,
    ID_TRANSFER = 30004,
    ID_QUERY_ACCOUNT = 30005,
    ID_SETTLEMENT_HISTORY = 30007,
    ID_HELP = 32816,
    ID_OPTIONS = 32830,
    ID_GUIDE = 32847,
    ID_SHOW_MAIN = 32874,
    ID_LOCK = 32883,
    ID_REPORT = 32892,        // the report dialog with the trader's choices
    ID_REPORT_TODAY = 32893,  // quick reports: today, 7 days, 30 days
    ID_REPORT_WEEK = 32894,
    ID_REPORT_MONTH = 32895,
    ID_SAVE_CONFIG = 32900,
    ID_CFMMC = 32902,
    ID_DEFAULT_VOLUMES = 32904,
    ID_DEPTH = 32907,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

// Position of "选项(&O)" in the bar's menu and of "加载保存的配置" inside it.
constexpr int kOptionsPopup = 2;
constexpr int kSavedConfigPopup = 3;
// Run-time top-level popups go before this position ("帮助(&H)").
constexpr int kHelpPopup = 3;

// A new menu bar; the caller owns it.
Platform::HMENU CreateMainMenu();
// A new tray popup ("显示主界面", a separator, "退出"); the caller owns it.
Platform::HMENU CreateTrayMenu();

}  // namespace MainMenu
