// The automatic open/close page: bindings, tips, and the layout that follows the choice.
#include "options/OptionOrderAuto.h"

#include "options/DataExchange.h"

namespace Option {

using namespace Platform;

namespace {

// Where 1157 and the Alt check box 1315 sat when the layout rule first ran (client
// coordinates of the page), kept for the process.
struct CLayoutMemory {
    bool taken = false;
    int left = 0;
    int top1157 = 0;
    int top1315 = 0;
};
CLayoutMemory g_Layout;

POINT ClientTopLeft(HWND page, HWND control) {
    RECT rc;
    GetWindowRect(control, &rc);
    POINT pt{rc.left, rc.top};
    ScreenToClient(page, &pt);
    return pt;
}

}  // namespace

void COptionOrderAuto::InitPage() {
    AddOption(DDX_Radio, &CConfig::m_DefualtCloseVolumeSelect, 1155,
              "◆快速下单时，若没有反向持仓，则按默认手数开仓。若有反向持仓，会对此持仓进行全部平仓，以前挂有的平仓单会被首先撤销。");
    AddTip(1156, "◆快速下单时，若没有反向持仓，则按默认手数开仓。若有反向持仓，会按默认手数进行平仓。若默认手数大于可平手数，"
                 "则按可平手数平仓，当可平手数为0则先撤原平仓单");
    AddTip(1157, "◆快速下单时，若没有反向持仓，则按默认手数开仓。若有反向持仓，会按默认手数进行平仓。若默认手数大于可平手数，"
                 "则按可平手数平仓，超出部分为开仓单。");
    AddOption(DDX_Bool, &CConfig::m_bAltSwitchAutoClose, 1315,
              "◆当按住ALT键临时切换成按持仓量全平模式，比如：当键盘快速下单按1是分笔平时，按Alt+1则为全平。也可以在双击鼠标平仓时按住Alt键临时转换");
    AddOption(DDX_Bool, &CConfig::m_bCancelBeforeInsert, 1326, "◆下单前先撤销同向挂单，比如开仓时先撤原开仓单");
}

void COptionOrderAuto::OnLoad(CConfig& config) {
    ApplyLayout(config.m_DefualtCloseVolumeSelect);
    Platform::ShowWindow(GetDlgItem(1327), config.m_bCancelBeforeInsert ? SW_HIDE : SW_SHOW);
    Platform::ShowWindow(GetDlgItem(1326), config.m_bCancelBeforeInsert ? SW_SHOW : SW_HIDE);
}

void COptionOrderAuto::ApplyLayout(int index) {
    HWND third = GetDlgItem(1157);
    HWND alt = GetDlgItem(1315);
    if (!g_Layout.taken) {
        const POINT at1157 = ClientTopLeft(m_hWnd, third);
        g_Layout = {true, at1157.x, at1157.y, ClientTopLeft(m_hWnd, alt).y};
    }
    Platform::ShowWindow(alt, index == 1 ? SW_SHOW : SW_HIDE);
    Platform::SetWindowPos(third, 0, g_Layout.left, index == 1 ? g_Layout.top1157 : g_Layout.top1315, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT COptionOrderAuto::OnCloseChoice(WORD, WORD id, HWND, BOOL&) {
    ApplyLayout(id - 1155);
    return 0;
}

LRESULT COptionOrderAuto::OnDefaultVolumes(WORD, WORD, HWND, BOOL&) {
    GotoPage(m_hWnd, "下单/常规/默认手数");
    return 0;
}

LRESULT COptionOrderAuto::OnMore(WORD, WORD, HWND, BOOL&) {
    Platform::ShowWindow(GetDlgItem(1327), SW_HIDE);
    Platform::ShowWindow(GetDlgItem(1326), SW_SHOW);
    return 0;
}

}  // namespace Option
