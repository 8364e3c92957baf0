// The main window's menus.
#include "app/shell/MainMenu.h"

#include "platform/ui/Menu.h"

using namespace Platform;

namespace MainMenu {

namespace {

// Builds the command bar's menu and the tray menu entry by entry, using the command ids from the
// header. A popup takes the next free position in its parent when it is appended, and the header's
// position constants count on that order, separators included. Moving or inserting an entry ahead
// of one of those positions means changing the constants too.
void Item(HMENU menu, int id, const char* text) { AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(id), text); }
void Separator(HMENU menu) { AppendMenu(menu, MF_SEPARATOR, 0); }
void Popup(HMENU bar, HMENU popup, const char* text) {
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
}

}  // namespace

HMENU CreateMainMenu() {
    HMENU bar = CreateMenu();

    HMENU system = CreatePopupMenu();
    Item(system, ID_QUERY_ACCOUNT, "查期货账户资金");
    Item(system, ID_SETTLEMENT_HISTORY, "查历史结算单");
    HMENU reports = CreatePopupMenu();
    Item(reports, ID_REPORT_TODAY, "今日报告");
    Item(reports, ID_REPORT_WEEK, "最近一周报告");
    Item(reports, ID_REPORT_MONTH, "最近一月报告");
    Separator(reports);
    Item(reports, ID_REPORT, "交易及账户报告...");
    Popup(system, reports, "交易报告");
    Item(system, ID_CFMMC, "保证金监控中心");
    Separator(system);
    Item(system, ID_CHANGE_PASSWORD, "修改密码(&P)");
    Item(system, ID_LOCK, "锁定软件(&L)\tCtrl+L");
    Separator(system);
    Item(system, ID_APP_EXIT, "退出(&Q)");
    Popup(bar, system, "系统(&F)");

    HMENU transfer = CreatePopupMenu();
    Item(transfer, ID_TRANSFER, "银期转账(&T)");
    Popup(bar, transfer, "银期转账(&T)");

    HMENU options = CreatePopupMenu();
    Item(options, ID_GUIDE, "快速设置向导");
    Separator(options);
    Item(options, ID_SAVE_CONFIG, "保存当前配置");
    // Appended empty and without keeping its handle, so it has to be found again by position: in
    // this popup the guide is 0, the separator 1, saving 2 and this submenu 3, which is
    // kSavedConfigPopup.
    AppendMenu(options, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "加载保存的配置");
    Separator(options);
    Item(options, ID_DEPTH, "显示多档行情");
    Separator(options);
    Item(options, ID_DEFAULT_VOLUMES, "品种默认手数");
    Item(options, ID_OPTIONS, "选项设置");
    // Third on the bar after positions 0 and 1, hence kOptionsPopup = 2; the help popup then lands
    // on 3, kHelpPopup.
    Popup(bar, options, "选项(&O)");

    HMENU help = CreatePopupMenu();
    Item(help, ID_HELP, "使用说明");
    Separator(help);
    Item(help, ID_APP_ABOUT, "关于");
    Popup(bar, help, "帮助(&H)");
    return bar;
}

HMENU CreateTrayMenu() {
    HMENU tray = CreatePopupMenu();
    Item(tray, ID_SHOW_MAIN, "显示主界面");
    Separator(tray);
    Item(tray, ID_APP_EXIT, "退出");
    return tray;
}

}  // namespace MainMenu
