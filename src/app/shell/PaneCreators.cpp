// The pane and dialog creators and the manager's questions to particular panes.
#include "app/shell/PaneCreators.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "app/layout/VxSplitLayout.h"
#include "app/services/ServiceUserPrompt.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/MainFrame.h"
#include "app/shell/OrderEntryBridge.h"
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
#include "listctrl/VxListCtrlAdv.h"
#include "login/DialogLogin.h"
#include "options/DialogOption.h"
#include "options/OptionSources.h"
#include "orderentry/OrderEntryShellUi.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "orderentry/ViewInsertOrderHorizon.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "orderentry/ViewInsertOrderVertical.h"
#include "platform/TextCodec.h"
#include "views/PaneSupport.h"
#include "views/ViewBanner.h"
#include "views/ViewInstrument.h"
#include "views/ViewLog.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderAll.h"
#include "views/ViewOrderParked.h"
#include "views/ViewPosition.h"
#include "views/ViewQuoteBlock.h"
#include "views/ViewQuoteDeep.h"
#include "views/ViewQuoteList.h"
#include "views/ViewStatusbar.h"
#include "views/ViewTrade.h"

using namespace Platform;

// Creates the manager's panes and dialogs and ties them to the main frame, the split layout and
// the order entry. CreateAll stores the new objects in the manager's members and registers them;
// ConnectServices then hands out callbacks that capture several of those raw pointers, so it must
// run after CreateAll, and DisconnectServices must take them back before the objects are deleted.
// The main frame has to exist before CreateAll, which copies its pointer into hooks. The remaining
// functions pass questions and commands to single windows and do nothing, or return false or 0,
// when the window's object is missing.
void CPaneCreators::CreateAll(CVxManager& m) {
    // A pane: constructed with its display name, stored in the manager's member,
    // registered with the split layout and appended to the window list.
    auto pane = [&m](auto*& member, const char* name, const char* description, int flags, auto... extra) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = new T(name, extra...);
        // The address of m_hWnd is registered, not its value, so a handle assigned or cleared
        // later is seen through it. The object must therefore live as long as its entry is in use.
        m.AddWindow(name, member, &member->m_hWnd, description, flags, true);
    };
    pane(m.m_pViewOrderStand, "标准下单板", "澜岳推荐下单板, 支持键盘及鼠标操作, 快捷输入", VIEW_POPOUT);
    pane(m.m_pViewOrderHorizon, "横条下单板", "横条下单板, 在屏幕上占据一个横条, 下单时从左到右输入", VIEW_POPOUT);
    pane(m.m_pViewOrderVertical, "竖条下单板", "竖条下单板, 在屏幕上占据一个竖条, 下单时从上到下输入", VIEW_POPOUT);
    pane(m.m_pViewInstrument, "合约列表", "显示交易所全部合约的信息及保证金率/手续费率", 0);
    // Has to be created before the depth ladder below, whose constructor argument dereferences
    // m_pViewQuoteList.
    pane(m.m_pViewQuoteList, "报价表", "以表格形式显示用户自选合约的报价", 0);
    pane(m.m_pViewQuoteBlock, "报价块", "以方块形式显示用户自选合约的报价, 适合鼠标下单操作", 0);
    // The depth ladder takes its colours and fonts from the quote table's list.
    pane(m.m_pViewQuoteDeep, "多档行情", "以上下方式显示当前合约买卖价和量", 0,
         static_cast<Skin::CSkinListCtrl*>(&m.m_pViewQuoteList->List()));
    pane(m.m_pViewPosition, "持仓", "显示用户持仓情况", 0);
    pane(m.m_pViewOrderAlive, "未成交单", "已报入交易所, 尚未成交完的委托单", 0);
    pane(m.m_pViewOrderAll, "所有委托单", "所有委托单", 0);
    pane(m.m_pViewOrderParked, "预埋单", "当进入交易状态时, 自动发出预埋的委托单", 0);
    pane(m.m_pViewTrade, "成交记录", "今日所有成交记录", 0);
    pane(m.m_pViewStatusbar, "状态栏", "显示事件记录, 交易所状态, 交易所时间等, 点击显示详细事件列表", VIEW_DOCKBOTTOM);
    pane(m.m_pViewBanner, "资金账户", "显示用户实时资金账户情况, 显示项目在选项中可设置", VIEW_DOCKTOP);

    // Built outside the pane helper because it is registered with false as the last argument,
    // where the panes pass true; the status bar receives it further down through SetLogView.
    m.m_pViewLog = new CViewLog("日志记录");
    m.AddWindow("日志记录", m.m_pViewLog, &m.m_pViewLog->m_hWnd, std::string(), 0, false);

    // A dialog: allocated, stored in the manager's member, appended to the list.
    auto dialog = [&m](auto*& member) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = new T();
        m.AddWindow(std::string(), member, &member->m_hWnd, std::string(), 0, false);
    };
    dialog(m.m_pDlgOption);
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

    // Copied by value into the lambdas below: they keep this pointer even if the manager's member
    // changes later, so the frame must outlive their last call.
    CMainFrame* frame = m.m_pMainFrame;
    m.m_pDlgLogin->m_fnSetTitleBarText = [frame](const std::string& text) { frame->SetTitleText(text); };
    m.m_pDlgLogin->m_fnLoginSuccess = [frame](const VxDataType::CVxStructInvestor& investor) {
        frame->OnLoginSuccess(investor);
    };
    CDialogOption::CHooks hooks;
    hooks.saveSettings = [&m](CSettingsChangeFlags* flags) { m.SaveSettings(flags); };
    hooks.applySettings = [&m](CSettingsChangeFlags* flags) { m.ApplySettings(flags); };
    // Null flags here, while the two hooks above pass on the flags of the dialog; this one goes
    // straight to the frame and not through the manager.
    hooks.saveFrameLayout = [frame] { frame->SaveSettings(nullptr); };
    m.m_pDlgOption->SetHooks(hooks);
    m.m_pViewStatusbar->SetLogView(m.m_pViewLog);
    m.m_pViewPosition->SetStopOrderBuilder(m.m_pViewOrderParked);
}

// Needs the split layout, the order service and the prompt service set in the manager as well as
// the panes, since their pointers are copied into the callbacks or used without a test.
void CPaneCreators::ConnectServices(CVxManager& m) {
    CDialogGuide::SetApplySettings([&m] {
        // The window as the trader left it (maximized, its panes) is what the reload lays out.
        if (m.m_pMainFrame) m.m_pMainFrame->SaveSettings(nullptr);
        // All five flags are set so that the apply treats every group of settings as changed.
        CSettingsChangeFlags all{true, true, true, true, true};
        m.ApplySettings(&all);
    });
    // The pane of the list that got the focus keeps it across layout rebuilds.
    CVxSplitLayout* layout = m.m_pSplitLayout;
    VxListAdv::SetPaneFocusHandler([layout](HWND pane) { layout->SetFocusedPane(pane); });
    // The options' display page lists the layout's panes, the order panel page the
    // vertical order panel's items (in the GBK byte order of their names, as it keeps them).
    Option::Sources().paneNames = [layout] { return layout->GetPaneNames(); };
    CViewInsertOrderVertical* vertical = m.m_pViewOrderVertical;
    Option::Sources().orderPanelItems = [vertical] {
        std::vector<std::string> names;
        for (const auto& group : vertical->GetGroups()) names.push_back(group.first);
        // Only the comparison converts to GBK; the returned names stay UTF-8. The two orders
        // differ: 开 is BF AA and 平 is C6 BD in GBK, so 开 sorts first, while in UTF-8 (E5 BC 80 and
        // E5 B9 B3) 平 would.
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return Utf8ToGbk(a) < Utf8ToGbk(b); });
        return names;
    };
    ServiceUserOrderAction* service = m.m_pOrderService;
    Views::COrderRoad road;
    road.MakeOrderPack = [service](const VxDataType::CVxOrderActionPack& pack, const std::string& description,
                                   bool* confirm, int packAction) {
        // The road carries the pack action as a plain int and it is turned back into the enum here
        // without a range check, so callers must pass a value of CVxEnumOrderPackAction.
        return service->MakeOrderPack(pack, description, confirm, CVxEnumOrderPackAction(packAction));
    };
    road.MakeOrder = [service](const VxDataType::CVxDescriptorPrice& price, const VxDataType::CVxDescriptorVolume& volume,
                               const VxDataType::CVxTypeInstrumentID& instrument, VxDataType::CVxEnumUserAction* action,
                               VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumOffsetFlag offset,
                               VxDataType::CVxEnumHedgeFlag hedge, bool closeOnly) {
        service->MakeOrder(price, volume, instrument, action, direction, offset, hedge, closeOnly);
    };
    // Handed over once both functions are filled in; the views reach the order service through
    // this road instead of holding the service themselves.
    Views::SetOrderRoad(road);
    // A refused request that a row of 预埋单 took back is told by the pane, as waiting there.
    CViewOrderParked* parked = m.m_pViewOrderParked;
    // The pane's answer is returned to the prompt service, which learns from it whether a row took
    // the refused order back.
    m.m_pPromptService->m_fnTakenBackByRow = [parked](const VxDataType::CVxStructOrder& refused) {
        return parked->TookBack(refused);
    };
    // The manager's member owns the bridge through a raw pointer, and DisconnectServices deletes
    // it. Pair the two calls: a second connect without a disconnect would overwrite the pointer to
    // the first bridge.
    m.m_pOrderEntryBridge = new COrderEntryBridge(m);
    OrderEntry::SetShell(m.m_pOrderEntryBridge);
    InstallOrderEntryUi();
}

void CPaneCreators::DisconnectServices(CVxManager& m) {
    CDialogGuide::SetApplySettings(nullptr);
    // Tested because the prompt service may already be gone at this point; the other callbacks are
    // reset through static or free functions and need no object.
    if (m.m_pPromptService) m.m_pPromptService->m_fnTakenBackByRow = nullptr;
    VxListAdv::SetPaneFocusHandler(nullptr);
    Option::Sources().paneNames = nullptr;
    Option::Sources().orderPanelItems = nullptr;
    Views::SetOrderRoad(Views::COrderRoad());
    // The order entry lets go of the bridge before it is deleted, so it is not left with a
    // dangling pointer. Clearing the member afterwards makes a repeated disconnect harmless, as
    // deleting null does nothing.
    OrderEntry::SetShell(nullptr);
    delete m.m_pOrderEntryBridge;
    m.m_pOrderEntryBridge = nullptr;
}

void CPaneCreators::ShowOptionsPage(CVxManager& m, const std::string& page) {
    if (m.m_pDlgOption) m.m_pDlgOption->ShowPage(page);
}

bool CPaneCreators::HasUnsentLocalOrders(const CVxManager& m) {
    // Without the pane there can be no unsent rows to report, so the answer is false; otherwise a
    // single order not yet sent is enough for true.
    return m.m_pViewOrderParked && !m.m_pViewOrderParked->AllOrdersSent();
}

void CPaneCreators::DeleteUnsentLocalOrders(CVxManager& m) {
    if (m.m_pViewOrderParked) m.m_pViewOrderParked->DeleteUnsentOrders();
}

int CPaneCreators::ShownPositionRows(const CVxManager& m) {
    // Counts the rows of the position list as it stands now, so it follows what the pane displays
    // and not a separate store of positions.
    return m.m_pViewPosition ? m.m_pViewPosition->PositionList().GetItems().GetCount() : 0;
}
