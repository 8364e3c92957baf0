// The list context menus: building, showing and carrying out.
#include "app/services/VxPopupMenuManager.h"

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "listctrl/ListGestures.h"
#include "log/Logger.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using VxDataType::MenuItem;

namespace {

using FillOrder = boost::tuple<VxDataType::CVxTypeInstrumentID, VxDataType::CVxEnumDirection,
                               VxDataType::CVxEnumOffsetFlag, VxDataType::CVxDescriptorPrice,
                               VxDataType::CVxDescriptorVolume, VxDataType::CVxEnumHedgeFlag>;
using OrderKeys = std::vector<VxDataType::CVxOrderUniqueID>;
using Orders = std::vector<VxDataType::CVxStructOrder>;
const int kService = static_cast<int>(0x80000000u);

// Params stay empty for commands that need no data, such as CancelAll. RunItem later looks them up
// by the names given here, so both sides must agree on name and exact type.
MenuItem Make(const std::string& text, int kind, std::map<std::string, CVxParam> params = {}) {
    MenuItem item;
    item.text = text;
    item.kind = kind;
    item.params = std::move(params);
    return item;
}

// The pointer refers into the item's own map, so it is good only while that item lives and its
// params are unchanged. Null means the name is absent.
const CVxParam* Param(const MenuItem& item, const std::string& name) {
    auto it = item.params.find(name);
    return it == item.params.end() ? nullptr : &it->second;
}

// The parameter by name as a T; throws bad_param_cast when it is missing or another type.
template <class T>
T Get(const MenuItem& item, const std::string& name) {
    const CVxParam* p = Param(item, name);
    if (!p) boost::throw_exception(VxDataType::bad_param_cast());
    return VxDataType::param_cast<T>(*p);
}

// The list name without its first "ListCtrl": the list's caption.
std::string ListCaption(std::string name) {
    // Only the first occurrence goes, and 8 is the length of "ListCtrl": "持仓ListCtrl" gives "持仓".
    // A name without it comes back whole.
    const auto at = name.find("ListCtrl");
    if (at != std::string::npos) name.erase(at, 8);
    return name;
}

}  // namespace

// The agent base gets the address of m_hWnd, not its value, because the handle exists only once
// Create has run. The window base is listed first in the class, so the member is already
// constructed by then.
CVxPopupMenuManager::CVxPopupMenuManager(CConfig& config)
    : Dispatcher::CDispatcherAgent(&m_hWnd, "CVxPopupMenuManager"), m_pConfig(&config) {
    // WM_CREATE is handled inside this call, so the topics are subscribed before the constructor
    // returns.
    Create(0, Platform::CRect(0, 0, 1, 1), "CVxPopupMenuManager", Platform::WS_POPUP);
}

// The window is destroyed here, while this class's message handler and members still exist, rather
// than being left to a base destructor.
CVxPopupMenuManager::~CVxPopupMenuManager() {
    if (IsWindow()) DestroyWindow();
}

Platform::BOOL CVxPopupMenuManager::ProcessWindowMessage(Platform::HWND, Platform::UINT uMsg, Platform::WPARAM wParam,
                                                         Platform::LPARAM lParam, Platform::LRESULT& lResult,
                                                         Platform::DWORD dwMsgMapID) {
    // Only the main message map is served; other map ids are reported as unhandled.
    if (dwMsgMapID != 0) return Platform::FALSE;
    if (ProcessAgentMessage(uMsg, wParam, lParam, lResult)) return Platform::TRUE;
    if (uMsg == Platform::WM_CREATE) {
        SubscribeTopics();
        lResult = 0;
        return Platform::TRUE;
    }
    if (uMsg == Platform::WM_COMMAND) {
        const int id = Platform::LOWORD(wParam);
        // Accepts 40000 to 40100, both included. OnMenuCommand then checks the index against the
        // items really present.
        if (id >= kMenuFirstCommand && id - kMenuFirstCommand <= kMenuMaxIndex) {
            OnMenuCommand(id);
            lResult = 0;
            return Platform::TRUE;
        }
    }
    return Platform::FALSE;
}

void CVxPopupMenuManager::SubscribeTopics() {
    Subscribe(CTopic(Item("ListCtrl", "MouseAction")),
              boost::function<void(const CTopic&, const CVxParam&)>(
                  [this](const CTopic& topic, const CVxParam& rows) { OnListMouseAction(topic, rows); }));
    Subscribe(CTopic(Item("CVxPopupMenuManager", "PopMenus")),
              boost::function<void(const std::vector<MenuItem>&)>(
                  [this](const std::vector<MenuItem>& items) { PopMenus(items); }));
}

void CVxPopupMenuManager::OnListMouseAction(const CTopic& topic, const CVxParam& rows) {
    // Cleared before the gesture is checked, so any other mouse gesture on a list also drops the
    // items of the previous menu.
    m_Items.clear();
    if (!topic.HasKey(ListGesture::kRightClicked)) return;
    const std::string agent = topic.GetAgentName();
    const int selected = topic.GetInt("RowCount");

    // The type of the rows picks the menu: get returns null for a type that does not match, and
    // rows of an unknown type get only the general list commands below.
    if (rows.get<std::vector<VxDataType::CVxStructQuote>>()) {
        m_Items.push_back(Make("设置自选合约", MenuItem::SetCustomInstruments));
    } else if (const auto* orders = rows.get<Orders>()) {
        OrderKeys keys;
        Orders kept;
        for (const VxDataType::CVxStructOrder& order : *orders) {
            // Orders that cannot be cancelled, or are not of the ordinary kind, are left out of
            // both lists. If none remain, the whole order block is missing from the menu.
            if (!order.IsCancelable() || order.OrderKind != VxDataType::CVxEnumOrderKind::Ordinary) continue;
            keys.push_back(order.UniqueID);
            kept.push_back(order);
        }
        if (!kept.empty()) {
            // The cancel commands cover every kept order, but the panel can be filled from one
            // only, so the first supplies it. With three kept orders, OrderKeys holds three ids
            // and FillOrder describes the first.
            const VxDataType::CVxStructOrder& first = kept.front();
            VxDataType::CVxDescriptorVolume remaining;
            remaining.kind = VxDataType::CVxDescriptorVolume::DescType::Given;
            remaining.volume = first.VolumeTotal;
            const FillOrder fill(first.InstrumentID, first.Direction, first.Offset, first.Price, remaining, first.HedgeFlag);
            m_Items.push_back(Make("撤单", MenuItem::CancelOrders, {{"FillOrder", fill}, {"OrderKeys", keys}}));
            m_Items.push_back(Make("全撤", MenuItem::CancelAll));
            m_Items.push_back(Make("撤单并填到下单板", MenuItem::CancelAndFill, {{"FillOrder", fill}, {"OrderKeys", keys}}));
            m_Items.push_back(Make("按对手价改单", MenuItem::ModifyToCounterPrice,
                                   {{"FillOrder", fill}, {"OrderKeys", keys}, {"Orders", kept}}));
        }
    } else if (const auto* positions = rows.get<std::vector<VxDataType::CVxStructPosition>>()) {
        if (!positions->empty())
            m_Items.push_back(Make("市价反手", MenuItem::ReversePosition, {{"position", positions->front()}}));
    }

    const std::map<std::string, CVxParam> list = {{"ListAgentName", agent}};
    // An empty text makes ShowMenu draw a separator. It still takes an index: for quotes the first
    // command is 40000, the separator holds 1, and the column-width item is 40002.
    if (!m_Items.empty()) m_Items.push_back(Make(std::string(), MenuItem::CallFunction));
    m_Items.push_back(Make("自动调整列宽", MenuItem::AutoSizeColumns, list));
    if (!agent.empty() && selected > 0) m_Items.push_back(Make("导出列表", MenuItem::ExportList, list));
    // Offered only for lists whose default columns the configuration holds under this agent name.
    if (m_pConfig->m_DefaultListCtrlColumns.count(agent))
        m_Items.push_back(Make("表格列设置", MenuItem::ColumnSettings, list));

    // The tuple carries m_Items by reference, so a receiver can add to the very list ShowMenu
    // reads next. The topic and rows are references into this call as well, so a receiver must not
    // keep them.
    Send(CTopic(Item("VxPopupMenuManager", "SetMenus")),
         CVxParam(boost::tuple<std::vector<MenuItem>&, const CTopic&, const CVxParam&>(m_Items, topic, rows)));
    ShowMenu();
}

// Replaces the list as a whole and shows it as given: no general list commands are added and no
// SetMenus topic is sent.
void CVxPopupMenuManager::PopMenus(const std::vector<MenuItem>& items) {
    m_Items = items;
    ShowMenu();
}

void CVxPopupMenuManager::ShowMenu() {
    if (m_Items.empty()) return;
    Platform::CMenu menu;
    menu.CreatePopupMenu();
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        const MenuItem& item = m_Items[i];
        if (item.text.empty()) {
            menu.AppendMenu(Platform::MF_SEPARATOR);
        } else {
            // The id encodes the position in m_Items, which is how OnMenuCommand finds the item
            // again; inserting or removing items after this point would shift the meaning of the
            // ids.
            menu.AppendMenu(Platform::MF_STRING | (item.marked ? Platform::MF_CHECKED : 0u),
                            static_cast<Platform::UINT_PTR>(kMenuFirstCommand + static_cast<int>(i)), item.text);
        }
    }
    Platform::POINT pt{};
    Platform::GetCursorPos(&pt);
    // Null here means the pointer lies on no monitor. Its x is then pulled into the nearest
    // monitor's work area: with a work area from 0 to 1920, x = -5 becomes 0.
    if (!Platform::MonitorFromPoint(pt, Platform::MONITOR_DEFAULTTONULL)) {
        Platform::MONITORINFO info;
        if (Platform::GetMonitorInfo(Platform::MonitorFromPoint(pt, Platform::MONITOR_DEFAULTTONEAREST), &info)) {
            if (pt.x < info.rcWork.left) pt.x = info.rcWork.left;
            if (pt.x > info.rcWork.right) pt.x = info.rcWork.right;
        }
    }
    // The choice comes back to m_hWnd as WM_COMMAND, so m_Items must outlive the local menu
    // object.
    menu.TrackPopupMenu(Platform::TPM_RIGHTBUTTON, pt.x, pt.y, m_hWnd);
}

void CVxPopupMenuManager::CancelByKeys(const MenuItem& item) {
    VxDataType::CVxDescriptorOrderAlive descriptor;
    descriptor.kind = VxDataType::CVxDescriptorOrderAlive::DescType::GivenIds;
    // Throws bad_param_cast when the ids are missing, before anything is sent.
    descriptor.ids = Get<OrderKeys>(item, "OrderKeys");
    Send(CTopic(Item("APP_ORDERACTION", "CancelOrderByDescriptor", kService)), CVxParam(descriptor));
}

void CVxPopupMenuManager::OnMenuCommand(int id) {
    const int index = id - kMenuFirstCommand;
    if (index < 0 || index >= static_cast<int>(m_Items.size())) return;
    const MenuItem item = m_Items[index];  // a handler may replace the items
    try {
        RunItem(item);
    } catch (const VxDataType::bad_param_cast&) {
        // An item built elsewhere with a parameter of another type does nothing.
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "GLOBAL", "菜单项参数类型不符: " + item.text);
    }
}

void CVxPopupMenuManager::RunItem(const MenuItem& item) {
    switch (item.kind) {
    case MenuItem::CallFunction:
        // Without a "func" parameter, or with an empty function, the item does nothing.
        if (const CVxParam* f = Param(item, "func")) {
            const auto func = VxDataType::param_cast<boost::function<void()>>(*f);
            if (func) func();
        }
        break;
    case MenuItem::PostTopic: {
        // "Param" is optional and defaults to an empty value, while a missing "Topic" throws.
        const CVxParam* param = Param(item, "Param");
        Post(Get<CTopic>(item, "Topic"), param ? *param : CVxParam());
        break;
    }
    case MenuItem::SetCustomInstruments:
        if (m_fnShowOptionPage) m_fnShowOptionPage("自选合约");
        break;
    case MenuItem::CancelOrders:
        CancelByKeys(item);
        break;
    case MenuItem::CancelAll: {
        VxDataType::CVxDescriptorOrderAlive descriptor;
        descriptor.kind = VxDataType::CVxDescriptorOrderAlive::DescType::All;
        Send(CTopic(Item("APP_ORDERACTION", "CancelOrderByDescriptor", kService)), CVxParam(descriptor));
        break;
    }
    case MenuItem::CancelAndFill:
        // FillOrder is read before anything is sent, so an item lacking it throws here and cancels
        // nothing.
        Post(CTopic(Item("GUI_ORDERPANEL", "FillOrder", 1)), CVxParam(Get<FillOrder>(item, "FillOrder")));
        CancelByKeys(item);
        break;
    case MenuItem::ModifyToCounterPrice:
        // Each order is a copy, so the new price goes into the posted request and leaves the
        // item's list alone.
        for (VxDataType::CVxStructOrder order : Get<Orders>(item, "Orders")) {
            // Orders without a quote or without a usable counter-party price are skipped.
            if (!order.Quote) continue;
            // A buy takes the ask and a sell the bid: with 3500 bid and 3501 asked, a buy order
            // moves to 3501 and a sell order to 3500.
            const VxDataType::CVxTypePrice price = order.Direction == VxDataType::CVxEnumDirection::Buy
                                                        ? order.Quote->GetAskPrice()
                                                        : order.Quote->GetBidPrice();
            if (!price.IsValid()) continue;
            order.Price = VxDataType::CVxDescriptorPrice(price);
            // Built like the gesture of a list whose price column was edited, so the change goes
            // to whoever handles such edits. It has no right-click key, so OnListMouseAction opens
            // no menu for it.
            CTopic topic(Item("ListCtrl", "MouseAction"));
            topic.AddItem(Item("ColName", "报单价格"));
            topic.AddItem(Item(ListGesture::kModified, ListGesture::RowTypeName<VxDataType::CVxStructOrder>()));
            Post(topic, CVxParam(order));
            // With confirmation on, only the first usable order is posted. Skipped orders do not
            // count: if the first of three has no quote, the second is posted and the third is
            // not.
            if (m_pConfig->m_bConfirmBeforeModify) break;
        }
        break;
    case MenuItem::ReversePosition:
        Post(CTopic(Item("Position", "NegPosition")), CVxParam(Get<VxDataType::CVxStructPosition>(item, "position")));
        break;
    case MenuItem::ExportList:
        // The agent name stored when the menu was built addresses the list that was clicked.
        Post(CTopic(Item(Get<std::string>(item, "ListAgentName"), "ExportCSV")), CVxParam(std::string()));
        break;
    case MenuItem::AutoSizeColumns:
        Post(CTopic(Item(Get<std::string>(item, "ListAgentName"), "AutoSizeAllColumn")));
        break;
    case MenuItem::ColumnSettings:
        if (m_fnShowOptionPage) m_fnShowOptionPage("表格设置/" + ListCaption(Get<std::string>(item, "ListAgentName")));
        break;
    default:
        break;
    }
}
