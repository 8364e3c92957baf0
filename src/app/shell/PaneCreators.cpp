// The pane and dialog creators and the manager's questions to particular panes.
#include "app/shell/PaneCreators.h"

#include <boost/function.hpp>

#include "app/layout/VxSplitLayout.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogChangePassword.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "login/DialogLogin.h"
#include "skin/SkinDialog.h"

using namespace Platform;

namespace {

// A pane whose class this build does not have yet: an empty pane under the right name,
// so that the layout, the broadcast and the shutdown treat it like the others. IDD is
// the docked pane's template (9100); the event log's stand-in is a pop-up (9101).
template <int Template>
class CViewStandIn : public Skin::CSkinDialog<CViewStandIn<Template>> {
public:
    using SkinDialog = Skin::CSkinDialog<CViewStandIn<Template>>;
    enum { IDD = Template };
    explicit CViewStandIn(const std::string& name) : SkinDialog(name), m_Name(name) {}
    BEGIN_MSG_MAP(CViewStandIn)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        this->SetDlgItemText(1000, m_Name);
        return TRUE;
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
        ::Platform::MoveWindow(this->GetDlgItem(1000), 0, HIWORD(lParam) / 2 - 8, LOWORD(lParam), 16, TRUE);
        return 0;
    }
    std::string m_Name;
};

struct PaneRow {
    const char* name;
    const char* description;
    int flags;
};

// The panes in creation order.
const PaneRow kPanes[] = {
    {"标准下单板", "澜岳推荐下单板, 支持键盘及鼠标操作, 快捷输入", VIEW_POPOUT},
    {"横条下单板", "横条下单板, 在屏幕上占据一个横条, 下单时从左到右输入", VIEW_POPOUT},
    {"竖条下单板", "竖条下单板, 在屏幕上占据一个竖条, 下单时从上到下输入", VIEW_POPOUT},
    {"合约列表", "显示交易所全部合约的信息及保证金率/手续费率", 0},
    {"报价表", "以表格形式显示用户自选合约的报价", 0},
    {"报价块", "以方块形式显示用户自选合约的报价, 适合鼠标下单操作", 0},
    {"多档行情", "以上下方式显示当前合约买卖价和量", 0},
    {"持仓", "显示用户持仓情况", 0},
    {"未成交单", "已报入交易所, 尚未成交完的委托单", 0},
    {"所有委托单", "所有委托单", 0},
    {"预埋单", "当进入交易状态时, 自动发出预埋的委托单", 0},
    {"成交记录", "今日所有成交记录", 0},
    {"状态栏", "显示事件记录, 交易所状态, 交易所时间等, 点击显示详细事件列表", VIEW_DOCKBOTTOM},
    {"资金账户", "显示用户实时资金账户情况, 显示项目在选项中可设置", VIEW_DOCKTOP},
};

}  // namespace


void CPaneCreators::CreateAll(CVxManager& m) {
    auto add = [&m](const std::string& name, Skin::CSkinDialogBase* skin, HWND* window, const std::string& description,
                    int flags, bool pane) { m.AddWindow(name, skin, window, description, flags, pane); };
    for (const PaneRow& row : kPanes) {
        auto* view = new CViewStandIn<9100>(row.name);
        add(row.name, view, &view->m_hWnd, row.description, row.flags, true);
    }
    auto* log = new CViewStandIn<9101>("日志记录");
    add("日志记录", log, &log->m_hWnd, std::string(), 0, false);

    // A dialog: allocated, stored in the manager's member, appended to the list.
    auto dialog = [&](auto*& member) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = new T();
        add(std::string(), member, &member->m_hWnd, std::string(), 0, false);
    };
    dialog(m.m_pDlgLogin);
    dialog(m.m_pDlgMessageBox);
    dialog(m.m_pDlgTextBox);
    dialog(m.m_pDlgChangePassword);
    dialog(m.m_pDlgConnecting);
    dialog(m.m_pDlgSettlementInfo);
    dialog(m.m_pDlgQuerySettlementInfo);
    dialog(m.m_pDlgTransferMoney);
    dialog(m.m_pDlgReport);
    dialog(m.m_pDlgHTML);
    dialog(m.m_pDlgGuide);

    CMainFrame* frame = m.m_pMainFrame;
    m.m_pDlgLogin->m_fnSetTitleBarText = [frame](const std::string& text) { frame->SetTitleText(text); };
    m.m_pDlgLogin->m_fnLoginSuccess = [frame](const VxDataType::CVxStructInvestor& investor) {
        frame->OnLoginSuccess(investor);
    };
}

void CPaneCreators::ConnectServices(CVxManager& m) {
    CDialogGuide::SetApplySettings([&m] {
        CSettingsChangeFlags all{true, true, true, true, true};
        m.ApplySettings(&all);
    });
}

void CPaneCreators::DisconnectServices(CVxManager&) { CDialogGuide::SetApplySettings(nullptr); }

void CPaneCreators::ShowOptionsPage(CVxManager&, const std::string&) {}

bool CPaneCreators::HasUnsentLocalOrders(const CVxManager&) { return false; }

int CPaneCreators::ShownPositionRows(const CVxManager&) { return 0; }
