// The parked and conditional orders pane: its list, buttons and filters, and the trading
// core and order service it gives the book.
#include "views/ViewOrderParked.h"

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "log/Logger.h"
#include "settings/Config.h"
#include "views/OrderPaneActions.h"
#include "views/PaneSupport.h"
#include "views/logic/LostLocalOrders.h"

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

// ---- the list ----------------------------------------------------------------------------------

int CViewOrderParked::CVxListCtrlParkedOrder::GetColumnFormat(int row, int position) {
    ListCtrl::CListColumn column;
    if (row < 0 || row >= GetCount() || !GetColumn(position, column) ||
        !CParkedOrderBook::IsCellEditable(*GetRowAt(row), column.title))
        return ListCtrl::ITEM_FORMAT_NONE;
    return Base::GetColumnFormat(row, position);
}

void CViewOrderParked::CVxListCtrlParkedOrder::OnListNotify(int row, int columnIndex, int code,
                                                            const ListCtrl::CListColumn& column) {
    if (code == ListCtrl::LCN_MODIFIED) return;
    Base::OnListNotify(row, columnIndex, code, column);
}

// ---- the pane ----------------------------------------------------------------------------------

CViewOrderParked::CViewOrderParked(const std::string& paneName)
    : CSkinDialog(paneName),
      m_List("ListCtrl" + paneName, &CConfig::GetInstance().m_ParkedOrderColumnInfo),
      m_Book(*this, CConfig::GetInstance()),
      m_StopOrders(m_Book) {}

CViewOrderParked::~CViewOrderParked() {
    // Whatever else ends the session (a desktop logout), the orders still unsent stay in
    // the file for the next start to tell; those the trader deleted at the exit are gone.
    if (m_pKeeper && m_List.IsWindow()) KeepNow();
    // The list goes before the book's host does; its rows are dropped with it.
    if (m_List.IsWindow()) m_List.DestroyWindow();
}

LRESULT CViewOrderParked::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{4201, CDialogResize::GrowXY}, {3510, CDialogResize::MoveY}, {4203, CDialogResize::MoveY},
                           {4204, CDialogResize::MoveY}, {4205, CDialogResize::MoveY}, {3502, CDialogResize::MoveY},
                           {3503, CDialogResize::MoveY}, {3504, CDialogResize::MoveY},
                           {4210, CDialogResize::MoveY | CDialogResize::GrowX}});
    m_List.AttachToControl(GetDlgItem(4201));
    HWND note = GetDlgItem(4210);
    m_pNote = std::make_unique<CVxStatic>(::Platform::GetWindowText(note), false);
    m_pNote->SubclassWindow(note);
    CheckDlgButton(3510, BST_CHECKED);
    SetFilter(CParkedOrderBook::kFilterAll);
    Subscribe(Views::RefreshTopic("Quote"), boost::function<void(const std::vector<const CVxStructQuote*>&)>(
                                                [this](const std::vector<const CVxStructQuote*>& q) { m_Book.OnRefreshQuote(q); }));
    OrderPaneActions::SubscribeOrders(*this,
                                      [this](const std::vector<const CVxStructOrder*>& o) { m_Book.OnRefreshOrder(o); });
    Subscribe(CTopic(Item("CORE_MSG", "OnExchangeStatus", 1)),
              boost::function<void(const CTopic&, const CVxEnumInstrumentStatus&)>(
                  [this](const CTopic& topic, const CVxEnumInstrumentStatus& status) {
                      m_Book.OnExchangeStatus(topic.GetInt("ExchangeID"), status);
                      SettlePhasesSoon();
                  }));
    Subscribe(CTopic(Item("CORE_MSG", "OnProductStatus", 1)),
              boost::function<void(const CVxStructInstrumentStatus&)>([this](const CVxStructInstrumentStatus& status) {
                  m_Book.OnProductStatus(status.ExchangeID.code, status.InstrumentID, status.InstrumentStatus);
                  SettlePhasesSoon();
              }));
    Subscribe(Views::RefreshTopic("NewTradingDay"), boost::function<void()>([this] { m_Book.OnNewTradingDay(); }));
    Subscribe(Views::RefreshTopic("ALL_INITED"), boost::function<void()>([this] {
                  TellLostOrders();
                  Later([this] { m_Book.OnDayLoaded(); });
              }));
    Subscribe(CTopic(Item("GUI_Message", "FrontDisconnected")), boost::function<void()>([this] {
                  m_bTradeDown = true;
                  m_bStatementWaits = false;
              }));
    Subscribe(CTopic(Item("GUI_Message", "TradeLoginSuccess")), boost::function<void()>([this] {
                  m_bTradeDown = false;
                  Later([this] { m_Book.SendArmed(); });
              }));
    // The statement shown at a log-in, until it is confirmed; refused, it still waits.
    Subscribe(CTopic(Item("GUI_DialogSettlementInfo", "Show")), boost::function<void()>([this] { m_bStatementWaits = true; }));
    Subscribe(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")), boost::function<void()>([this] {
                  m_bStatementWaits = false;
                  Later([this] { m_Book.SendArmed(); });
              }));
    // Told by the door when a write of the file ended or is late: the requests that waited
    // for it may go.
    m_pKeeper = std::make_unique<CLocalOrderKeeper>(CConfig::GetInstance().GetUserFilePath("localorders.txt"), [this] {
        KeepNow();
        m_Book.SendHeld();
    });
    m_LostOrders = m_pKeeper->ReadLost();
    m_List.SetColumnFormat("触发条件", ListCtrl::ITEM_FORMAT_NUMERIC,
                           ListCtrl::ITEM_FLAGS_PRICE | ListCtrl::ITEM_FLAGS_EDIT_NUMBER | ListCtrl::ITEM_FLAGS_RIGHT);
    m_List.SetColumnFormat("报单手数", ListCtrl::ITEM_FORMAT_NUMERIC,
                           ListCtrl::ITEM_FLAGS_VOLUME | ListCtrl::ITEM_FLAGS_EDIT_NUMBER | ListCtrl::ITEM_FLAGS_RIGHT);
    m_List.SetColumnFormat("报单价格", ListCtrl::ITEM_FORMAT_NUMERIC,
                           ListCtrl::ITEM_FLAGS_PRICE | ListCtrl::ITEM_FLAGS_EDIT_FLOAT | ListCtrl::ITEM_FLAGS_RIGHT);
    return TRUE;
}

void CViewOrderParked::DeleteUnsentOrders() {
    m_Book.DeleteUnsent();
    if (m_pKeeper) KeepNow();
}

LRESULT CViewOrderParked::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

void CViewOrderParked::SetFilter(int filterId) {
    m_nFilter = filterId;
    m_List.SetFilterHandler(filterId == CParkedOrderBook::kFilterAll ? nullptr : this);
}

LRESULT CViewOrderParked::OnFilter(WORD, WORD id, HWND, BOOL&) {
    SetFilter(id);
    return 0;
}

LRESULT CViewOrderParked::OnDelete(WORD, WORD, HWND, BOOL&) {
    std::vector<CVxStructOrder> rows;
    m_List.GetSelectedRows(rows);
    m_Book.RemoveOrders(rows);
    return 0;
}

LRESULT CViewOrderParked::OnSendNow(WORD, WORD, HWND, BOOL&) {
    std::vector<CVxStructOrder> rows;
    m_List.GetSelectedRows(rows);
    m_Book.SendNow(rows);
    HWND button = GetDlgItem(3503);
    ::Platform::EnableWindow(button, FALSE);
    ::Platform::InvalidateRect(button, nullptr, TRUE);
    return 0;
}

LRESULT CViewOrderParked::OnClearSent(WORD, WORD, HWND, BOOL&) {
    m_Book.ClearSent();
    return 0;
}

LRESULT CViewOrderParked::OnListCellChanged(int, NMHDR* header, BOOL&) {
    const int row = reinterpret_cast<const ListCtrl::CListNotify*>(header)->item;
    const bool waiting = row >= 0 && row < m_List.GetCount() &&
                         m_List.GetRowAt(row)->ParkedStatus == CVxEnumParkedStatus::NotSent;
    HWND button = GetDlgItem(3503);
    ::Platform::EnableWindow(button, waiting ? TRUE : FALSE);
    ::Platform::InvalidateRect(button, nullptr, TRUE);
    return 0;
}

// ---- the book's host -------------------------------------------------------------------------

int CViewOrderParked::GetRowCount() const {
    return const_cast<CVxListCtrlParkedOrder&>(m_List).GetAllItems().GetCount();
}

const CVxStructOrder& CViewOrderParked::GetRow(int index) const {
    return const_cast<CVxListCtrlParkedOrder&>(m_List).GetAllItems().GetAt(index)->m_Row;
}

void CViewOrderParked::UpsertRow(const CVxStructOrder& row) {
    m_List.UpdateItem(row, -1);
    ScheduleKeep();
}

void CViewOrderParked::DeleteRow(const CVxOrderUniqueID& id) {
    m_List.DeleteItem(id);
    ScheduleKeep();
}

void CViewOrderParked::SelectOrders(const CVxDescriptorOrderAlive& descriptor, std::set<CVxStructOrder*>& orders) {
    if (CVxCore::HasInstance()) CVxCore::GetInstance().SelectOrders(descriptor, orders);
}

const CVxStructInstrument* CViewOrderParked::FindInstrument(const CVxTypeInstrumentID& id) {
    return Views::LookupInstrument(*this, id);
}

CVxStructQuote* CViewOrderParked::FindQuote(const CVxTypeInstrumentID& id) {
    return CVxCore::HasInstance() ? CVxCore::GetInstance().GetQuote(id) : nullptr;
}

CVxOrderUniqueID CViewOrderParked::NewGroupOrderID() { return CVxCore::GetInstance().NewGroupOrderID(); }

CVxTypeDateTime CViewOrderParked::Now() {
    std::int64_t seconds = 0;
    int milliseconds = 0;
    m_Clock.GetTime(seconds, milliseconds);
    return CVxTypeDateTime(seconds, milliseconds);
}

std::string CViewOrderParked::TradingDay() {
    if (!CVxCore::HasInstance() || !CVxCore::GetInstance().WasAllInited()) return std::string();
    return CVxCore::GetInstance().GetTradingDay().Format("%Y%m%d");
}

void CViewOrderParked::PrepareMarketPrice(CVxStructOrder& order) {
    if (!CVxCore::HasInstance()) return;
    CVxCore::GetInstance().PrepareOrderPrice(order.PriceType, order.TimeCondition, order.InstrumentID, order.Direction,
                                             order.Price);
}

void CViewOrderParked::SubmitServerOrder(const CVxStructOrder& order) {
    CVxStructOrder* created = nullptr;
    Send(Views::ServiceTopic("CORE_TRADING", "CreateOrder"),
         CVxParam(boost::tuple<CVxOrderGroup*, const CVxStructOrder&, CVxStructOrder**>(nullptr, order, &created)));
    if (!created) return;
    // A conditional order goes out in turn with the others the terminal sends on its own.
    Send(Views::ServiceTopic("CORE_TRADING", "ReqOrderActionInTurn"),
         CVxParam(boost::tuple<const CVxStructOrder*, CVxEnumOrderAction>(created, CVxEnumOrderAction::Insert)));
}

void CViewOrderParked::PrepareMakeOrder(CVxOrderActionPack& pack, const CVxStructOrder& row) {
    Views::PrepareOrderPack(*this, pack, row.InstrumentID, row.Direction, row.Offset, row.Price, row.Volume,
                            row.HedgeFlag);
}

bool CViewOrderParked::MakeOrderPack(CVxOrderActionPack& pack, const std::string& description, bool* confirm,
                                     int packAction) {
    const Views::COrderRoad& road = Views::GetOrderRoad();
    if (road.MakeOrderPack) return road.MakeOrderPack(pack, description, confirm, packAction);
    ReportError(description + ": 下单服务不可用!");
    return false;
}

bool CViewOrderParked::IsTradingReady() {
    return !m_bTradeDown && !m_bStatementWaits && CVxCore::HasInstance() && CVxCore::GetInstance().IsAllInited();
}

std::string CViewOrderParked::TradingWait() {
    if (m_bStatementWaits) return "结算单等待确认, 确认后发出";
    if (m_bTradeDown) return "交易服务器连接中断, 连接恢复后发出";
    return "交易日数据加载中, 加载后发出";
}

bool CViewOrderParked::NeverReachedTrading(const CVxStructOrder& refused) {
    // The broker's error while the day's statement is not confirmed (CTP's own number):
    // nothing goes out until it is. The gateway's refusal for a lost session may come in
    // before the news of the loss: nothing goes out until the next log-in.
    constexpr int kStatementNotConfirmed = 42;
    if (refused.StatusMsg.code == kStatementNotConfirmed) m_bStatementWaits = true;
    const std::string& why = refused.StatusMsg.text;
    if (why == kTradeDownOrderNotSent || why == kTradeDownCancelNotSent) m_bTradeDown = true;
    return refused.StatusMsg.code == kGatewayApiFailed || refused.StatusMsg.code == kStatementNotConfirmed;
}

void CViewOrderParked::LogEvent(const std::string& text) {
    VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "ORDER", text);
}

void CViewOrderParked::Later(std::function<void()> work) {
    Dispatcher::CDispatcherAgent::SetTimer(boost::function<void()>([work = std::move(work)] { work(); }), 0);
}

void CViewOrderParked::SettlePhasesSoon() {
    // The returns of one moment come together: half a second holds them on a loaded
    // machine, and a product's return later than that still finds its order unspent.
    constexpr double kPhasesSettle = 0.5;
    if (m_PhasesTimer) return;
    m_PhasesTimer = Dispatcher::CDispatcherAgent::SetTimer(boost::function<void()>([this] {
                                                              m_PhasesTimer = 0;
                                                              m_Book.OnPhasesSettled();
                                                          }),
                                                          kPhasesSettle);
}

void CViewOrderParked::ScheduleKeep() {
    if (m_bKeepScheduled || !m_pKeeper) return;
    m_bKeepScheduled = true;
    Later([this] {
        m_bKeepScheduled = false;
        KeepNow();
    });
}

void CViewOrderParked::KeepNow() {
    if (!m_pKeeper) return;
    // Orders lost before and not told yet stay in the file until they are; an order
    // going out is kept as such, once, whatever its row reads now.
    std::vector<CKeptLocalOrder> kept = m_LostOrders;
    const std::vector<CKeptLocalOrder> goingOut = m_Book.GoingOut();
    std::set<std::string> marks;
    const auto once = [&marks](const std::string& mark) { return mark.empty() || marks.insert(mark).second; };
    for (const CKeptLocalOrder& order : goingOut)
        if (once(order.mark)) kept.push_back(order);
    std::vector<const CVxStructOrder*> waiting;
    for (int i = 0; i < GetRowCount(); ++i) {
        const CVxStructOrder& row = GetRow(i);
        if (!IsKeptLocalOrder(row)) continue;
        waiting.push_back(&row);
        if (once(row.BusinessUnit.ToString()))
            kept.push_back(CKeptLocalOrder{DescribeLocalOrder(row), row.BusinessUnit.ToString(), std::string(), false});
    }
    m_pKeeper->Keep(kept);
    // The last session's file, unreadable at the start, could be read now: its orders are
    // told as those read at the start are.
    const std::vector<CKeptLocalOrder> found = m_pKeeper->TakeFoundLost();
    m_LostOrders.insert(m_LostOrders.end(), found.begin(), found.end());
    if (!found.empty() && m_bDayLoaded && m_List.IsWindow()) TellLostOrders();
    TellNotRecorded(waiting);
}

void CViewOrderParked::TellNotRecorded(const std::vector<const CVxStructOrder*>& waiting) {
    const bool newFailure = !m_pKeeper->TakeFailure().empty();
    const std::string why = m_pKeeper->NotRecorded();
    const bool willRecord = m_pKeeper->WillRecord();
    if (why.empty() || newFailure || willRecord != m_bToldWillRecord) m_NotRecordedTold.clear();
    if (why.empty()) return;
    // Told at once: these are the orders a stop relies on, and a terminal that ends
    // uncleanly now could not tell the next start that they were lost.
    std::string orders;
    for (const CVxStructOrder* row : waiting)
        if (m_NotRecordedTold.insert(row->UniqueID).second) orders += DescribeLocalOrder(*row) + "\n";
    if (orders.empty() || !m_List.IsWindow()) return;
    m_bToldWillRecord = willRecord;
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
         CVxParam(boost::tuple<std::string, std::string>(
             "本地预埋单和条件单无法记录到用户文件夹:\n" + why + "\n\n没有记录的单子:\n" + orders +
                 "\n这些单子仍在本终端中等候发出。但在记录下来之前，如果本终端意外结束（被强制结束、断电），"
                 "下次启动时不能提示它们已经失效。\n" +
                 (willRecord ? "磁盘写入后，或问题解决后（腾出磁盘空间，或改正上面所说的文件或文件夹的权限），程序会自动记录。"
                             : "本终端不再记录它们。"),
             "警告")));
}

void CViewOrderParked::TellLostOrders() {
    m_bDayLoaded = true;
    if (m_LostOrders.empty()) return;
    // The broker's orders of the day, as the log-in loaded them, say which went out.
    std::vector<const CVxStructOrder*> day;
    if (CVxCore::HasInstance())
        for (const auto& [id, order] : CVxCore::GetInstance().Orders())
            if (!order.BusinessUnit.IsEmpty()) day.push_back(&order);
    const std::vector<CLostLocalOrder> judged = JudgeLostOrders(m_LostOrders, day, TradingDay());
    for (const CLostLocalOrder& one : judged)
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER", LostOrderLogLine(one));
    std::string title;
    const std::string text = LostOrdersMessage(judged, m_pKeeper ? m_pKeeper->SetAsideAs() : std::string(), title);
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)), CVxParam(boost::tuple<std::string, std::string>(text, title)));
    m_LostOrders.clear();
    ScheduleKeep();
}

void CViewOrderParked::ReportError(const std::string& text) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER", text);
    Views::ShowError(*this, text);
}

void CViewOrderParked::ReportWaiting(const std::string& text) {
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
         CVxParam(boost::tuple<std::string, std::string>(text, "预埋单等待发出")));
}
