// The order panel base: its inputs and handles, the messages every layout routes to it,
// activation and focus, the topics it subscribes while its pane is visible, and the
// helpers the other parts of the panel share.
#include "orderentry/ViewInsertOrderBase.h"

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "app/services/MenuItem.h"
#include "core/VxCore.h"
#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderPanelCore.h"
#include "orderentry/OrderTopics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "skin/SkinBmpBtn.h"
#include "skin/SkinMessages.h"

using namespace VxDataType;
using namespace Platform;
using Dispatcher::CTopic;

std::string OrderPanel::CounterText(const std::string& prefix, const CVxTypeVolume& openVolume, int openCount,
                                    int cancelCount, const std::string& lineBreak) {
    const CConfig& config = CConfig::GetInstance();
    std::string text = prefix;
    if (config.m_MaxOpenVolume != 0) text += "开仓" + openVolume.ToString() + "手" + lineBreak;
    if (config.m_MaxCancelCount != 0) text += "撤单" + std::to_string(cancelCount) + "笔" + lineBreak;
    if (config.m_MaxOpenCount != 0) text += "开仓" + std::to_string(openCount) + "笔";
    if (config.m_OpenLimitCFFEXOnly) text += "(股指)";
    return text;
}

CViewInsertOrderBase::CViewInsertOrderBase() = default;

CViewInsertOrderBase::~CViewInsertOrderBase() = default;

Dispatcher::CDispatcherAgent& CViewInsertOrderBase::Agent() {
    // Found once (the layout is complete by the first call): the cast costs a walk of the
    // class tree.
    if (!m_pAgent) m_pAgent = &dynamic_cast<Dispatcher::CDispatcherAgent&>(*this);
    return *m_pAgent;
}

HWND CViewInsertOrderBase::PanelWindow() { return Agent().GetAgentWindow(); }

HWND CViewInsertOrderBase::Control(int id) { return GetDlgItem(PanelWindow(), id); }

bool CViewInsertOrderBase::IsChecked(HWND button) const {
    return button && SendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CViewInsertOrderBase::SetChecked(HWND button, bool checked) {
    if (button) SendMessage(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

const CVxStructQuote* CViewInsertOrderBase::CoreQuote(const CVxTypeInstrumentID& instrument) {
    CVxCore* core = OrderPanel::Core();
    return core ? core->GetQuote(instrument) : nullptr;
}

const CVxStructInstrument* CViewInsertOrderBase::CoreInstrument(const CVxTypeInstrumentID& instrument) {
    CVxCore* core = OrderPanel::Core();
    if (!core) return nullptr;
    auto it = core->Instruments().find(instrument);
    return it == core->Instruments().end() ? nullptr : &it->second;
}

bool CViewInsertOrderBase::MaxOrderVolume(int offset, CVxTypeVolume& volume) {
    CVxCore* core = OrderPanel::Core();
    if (!core) return false;
    const std::string shown = Platform::GetWindowText(m_PriceInput.GetEditWindow());
    int kind = 0;
    const bool market =
        CVxDescriptorPrice::DescTypeFromString(shown, kind) && kind == CVxDescriptorPrice::DescType::Market;
    return core->GetMaxOrderVolume(m_InstrumentInput.GetInstrumentID(), GetDirection(), offset, GetHedgeFlag(),
                                   m_PriceInput.GetPrice(), market, volume);
}

// ---- Virtual operations without a field of their own.

void CViewInsertOrderBase::ShowQuote(const CVxStructQuote&) {}
void CViewInsertOrderBase::OnPanelChanged() {}
void CViewInsertOrderBase::UpdateCFFEXStat(CVxTypeVolume, int, int) {}
void CViewInsertOrderBase::SetVolumeMultiple(const CVxTypeVolumeMultiple&) {}
void CViewInsertOrderBase::RevealControl(HWND) {}

// ---- Set-up.

bool CViewInsertOrderBase::AttachInputs(int instrumentId, int priceId, int volumeId) {
    const HWND instrument = Control(instrumentId), price = Control(priceId), volume = Control(volumeId);
    if (!instrument || !price || !volume) return false;
    return m_InstrumentInput.SubclassWindow(instrument) && m_InstrumentInput.AttachToEdit() &&
           m_PriceInput.SubclassWindow(price) && m_PriceInput.AttachToEdit() && m_VolumeInput.SubclassWindow(volume) &&
           m_VolumeInput.AttachToEdit();
}

void CViewInsertOrderBase::InitPanel() {
    m_PriceInput.m_InstrumentSource = [this] { return m_InstrumentInput.GetInstrumentID(); };
    m_VolumeDescriptor = CVxDescriptorVolume(m_VolumeInput.GetVolume());
    RefreshQuoteDisplay();
    m_hPreview = Control(IDC_PREVIEW);
    m_hPriceFollow = Control(IDC_PRICE_FOLLOW);
    m_hAutoOffset = Control(IDC_AUTO_OFFSET);
    SetDirection(CVxEnumDirection::Buy);
    SetOffsetFlag(CVxEnumOffsetFlag::Open);
}

bool CViewInsertOrderBase::ProcessPanelMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_SETFOCUS:
        case WM_LBUTTONDOWN:
            Activate();
            result = 0;
            return message == WM_SETFOCUS;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) return false;
            switch (LOWORD(wParam)) {
                case IDC_PRICE_FOLLOW: OnPriceFollowButton(); break;
                case IDC_ORDER: OnOrderButton(); break;
                case IDC_AUTO_OFFSET: OnAutoOffsetButton(); break;
                case IDC_CLEAR: StartMakeOrder(false); break;
                case IDC_PARKED: OnParkedButton(); break;
                default: return false;
            }
            result = 0;
            return true;
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (!header || header->code != Skin::SKINBTN_CONTEXTMENU) return false;
            if (header->idFrom == IDC_AUTO_OFFSET) OnAutoOffsetMenu();
            else if (header->idFrom == IDC_PRICE_FOLLOW) OnPriceFollowMenu();
            else return false;
            result = 0;
            return true;
        }
        case WM_INPUT_INSTRUMENT_CHANGED:
            OnInstrumentChanged(static_cast<int>(wParam), static_cast<int>(lParam));
            result = 0;
            return true;
        case WM_INPUT_PRICE_CHANGED:
            OnPriceChanged(static_cast<int>(wParam));
            result = 0;
            return true;
        case WM_INPUT_VOLUME_CHANGED:
            OnVolumeChanged();
            result = 0;
            return true;
        default:
            return false;
    }
}

// ---- Activation and focus.

void CViewInsertOrderBase::Activate() {
    OrderEntry::IOrderEntryShell& shell = OrderEntry::Shell();
    shell.SetCurrentOrderPanel(PanelWindow());
    shell.NoteFocusedWindow(PanelWindow());
    if (!m_FocusOrder.empty()) FocusControl(m_FocusOrder.front());
}

bool CViewInsertOrderBase::FocusControl(HWND window) {
    OrderEntry::Shell().ShowPane(PanelWindow());
    if (!IsWindow(window) || !(GetWindowStyle(window) & WS_VISIBLE) || !IsWindowEnabled(window)) return false;
    HWND target = window;
    auto isRadio = [](HWND w) { return (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; };
    if (isRadio(window)) {
        // The checked button of the group, or the first window after it that is none.
        for (HWND next = GetWindow(window, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
            if (!isRadio(next) || IsChecked(next)) {
                target = next;
                break;
            }
        }
        if (IsChecked(window)) target = window;
    }
    // An input is entered directly: where its edit has the focus already, the focus is not
    // taken away and given back.
    if (target == m_InstrumentInput.m_hWnd) m_InstrumentInput.TakeFocus();
    else if (target == m_PriceInput.m_hWnd) m_PriceInput.TakeFocus();
    else if (target == m_VolumeInput.m_hWnd) m_VolumeInput.TakeFocus();
    else SetFocus(target);
    RevealControl(target);
    return true;
}

void CViewInsertOrderBase::RepaintControl(HWND window) {
    if (!window) return;
    const RECT onPanel = WindowRectIn(window, PanelWindow());
    InvalidateRect(PanelWindow(), &onPanel, TRUE);
    UpdateWindow(PanelWindow());
    InvalidateRect(window, nullptr, TRUE);
}

// ---- Settings and topics.

void CViewInsertOrderBase::Subscribe() {
    CConfig& config = CConfig::GetInstance();
    if (m_hPreview) ShowWindow(m_hPreview, SW_HIDE);
    auto pane = config.m_PaneConfig.find(Agent().GetAgentName());
    const bool visible = pane != config.m_PaneConfig.end() && pane->second.IsVisible;
    if (pane != config.m_PaneConfig.end()) {
        auto parked = config.m_PaneConfig.find(OrderEntry::Shell().ParkedOrdersPaneName());
        if (HWND button = Control(IDC_PARKED); button && parked != config.m_PaneConfig.end()) {
            EnableWindow(button, parked->second.IsVisible ? TRUE : FALSE);
        }
    }
    if (!visible) {
        for (long id : m_Subscriptions) Agent().Unsubscribe(id);
        m_Subscriptions.clear();
    } else if (m_Subscriptions.empty()) {
        SubscribeTopics();
        // A panel shown after the current instrument was chosen has missed its "ChangeTo":
        // it takes the current instrument over, as a shown panel did.
        if (!config.m_InstrumentID.IsEmpty() && config.m_InstrumentID != m_InstrumentInput.GetInstrumentID())
            SetInstrument(config.m_InstrumentID);
    }
    SetVolumeMultiple(config.m_DefaultVolumeMultiple);
    RefreshOffsetFlag();
    if (CVxCore* core = OrderPanel::Core()) {
        const CTradingDayStat& stat = config.m_OpenLimitCFFEXOnly ? core->StatCFFEX() : core->StatAll();
        UpdateCFFEXStat(stat.m_OpenVolume, stat.m_OpenCount, stat.m_CancelCount);
    }
}

void CViewInsertOrderBase::SubscribeTopics() {
    Dispatcher::CDispatcherAgent& agent = Agent();
    const std::string name = agent.GetAgentName();
    auto add = [this, &agent](const Dispatcher::Item& item, auto function) {
        m_Subscriptions.push_back(agent.Subscribe(CTopic(item), function));
    };
    using Dispatcher::Item;
    using Id = const CVxTypeInstrumentID&;
    add(Item(OrderTopics::kCurrentInstrument, "ChangeTo", 0),
        boost::function<void(Id)>([this](Id id) { FollowInstrument(id); }));
    add(Item(OrderTopics::kInsertOrder, "InstrumentID", 0),
        boost::function<void(Id)>([this](Id id) { SetInstrument(id); }));
    add(Item(OrderTopics::kInsertOrder, "Direction", 0),
        boost::function<void(CVxEnumDirection)>([this](CVxEnumDirection d) { SetDirection(d); }));
    add(Item(OrderTopics::kInsertOrder, "OffsetFlag", 0),
        boost::function<void(CVxEnumOffsetFlag)>([this](CVxEnumOffsetFlag o) { SetOffsetFlag(o); }));
    add(Item(OrderTopics::kInsertOrder, "Price", 0),
        boost::function<void(CVxDescriptorPrice)>([this](CVxDescriptorPrice p) { SetPrice(p); }));
    add(Item(OrderTopics::kInsertOrder, "Volume", 0),
        boost::function<void(const CVxDescriptorVolume&)>([this](const CVxDescriptorVolume& v) { SetVolume(v); }));
    add(Item(OrderTopics::kInsertOrder, "RefreshOffsetFlag", 0), boost::function<void()>([this] { RefreshOffsetFlag(); }));
    add(Item(OrderTopics::kInsertOrder, "VolumeMultiple", 0),
        boost::function<void(const CVxTypeVolumeMultiple&)>(
            [this](const CVxTypeVolumeMultiple& m) { SetVolumeMultiple(m); }));
    add(Item(OrderTopics::kOrderPanel, "FillOrder", 1),
        boost::function<void(Id, CVxEnumDirection, CVxEnumOffsetFlag, const CVxDescriptorPrice&, CVxDescriptorVolume,
                             CVxEnumHedgeFlag)>(
            [this](Id id, CVxEnumDirection d, CVxEnumOffsetFlag o, const CVxDescriptorPrice& p, CVxDescriptorVolume v,
                   CVxEnumHedgeFlag h) { FillOrder(id, d, o, p, std::move(v), h); }));
    add(Item(OrderTopics::kOrderPanel, OrderTopics::kUndoGesture, 1),
        boost::function<void(std::chrono::steady_clock::time_point)>(
            [this](std::chrono::steady_clock::time_point clicked) { UndoGesture(clicked); }));
    const std::pair<const char*, HWND*> focusRequests[] = {
        {"FocusToInstrument", nullptr}, {"FocusToDirection", &m_hDirection}, {"FocusToOffset", &m_hOffset},
        {"FocusToVolume", nullptr},     {"FocusToPrice", nullptr},           {"FocusToOKButton", nullptr}};
    for (const auto& focusRequest : focusRequests) {
        const std::string which = focusRequest.first;
        HWND* const handle = focusRequest.second;
        add(Item(name, which, 0), boost::function<void()>([this, which, handle] {
                HWND target = handle ? *handle : 0;
                if (which == "FocusToInstrument") target = m_InstrumentInput.m_hWnd;
                else if (which == "FocusToVolume") target = m_VolumeInput.m_hWnd;
                else if (which == "FocusToPrice") target = m_PriceInput.m_hWnd;
                else if (which == "FocusToOKButton") target = Control(IDC_ORDER);
                FocusControl(target);
            }));
    }
    add(Item(OrderTopics::kRefreshData, "Quote", OrderTopics::kServiceInt),
        boost::function<void(const std::vector<const CVxStructQuote*>&)>(
            [this](const std::vector<const CVxStructQuote*>& quotes) { OnQuotesRefreshed(quotes); }));
    add(Item(OrderTopics::kRefreshData, "Trade", OrderTopics::kServiceInt),
        boost::function<void(const std::set<const CVxStructTrade*>&)>(
            [this](const std::set<const CVxStructTrade*>& trades) { OnTradesRefreshed(trades); }));
    add(Item(OrderTopics::kRefreshData, "Order", OrderTopics::kServiceInt),
        boost::function<void(const std::set<const CVxStructOrder*>&)>(
            [this](const std::set<const CVxStructOrder*>& orders) { OnOrdersRefreshed(orders); }));
    add(Item(OrderTopics::kGuiMessage, OrderTopics::kStartMakeOrder, 0),
        boost::function<void()>([this] { StartMakeOrder(true); }));
    add(Item(OrderTopics::kGateway, "OnRspQryInstrumentMarginRate", 0),
        boost::function<void(const CVxStructMarginRate&)>(
            [this](const CVxStructMarginRate& rate) { OnRspQryInstrumentMarginRate(rate); }));
    add(Item("CORE_MSG", "UpdateCFFEXStat", 1),
        boost::function<void(CVxTypeVolume, int, int)>(
            [this](CVxTypeVolume volume, int opens, int cancels) { UpdateCFFEXStat(volume, opens, cancels); }));
}

// ---- Shared helpers.

CVxDescriptorVolume CViewInsertOrderBase::CurrentVolumeDescriptor() {
    if (m_VolumeDescriptor.kind == CVxDescriptorVolume::DescType::Given) {
        m_VolumeDescriptor.volume = m_VolumeInput.GetVolume();
        m_VolumeDescriptor.fixed = true;
    }
    return m_VolumeDescriptor;
}

void CViewInsertOrderBase::MakeVolumeExplicit() {
    m_VolumeDescriptor.kind = CVxDescriptorVolume::DescType::Given;
    m_VolumeDescriptor.volume = m_VolumeInput.GetVolume();
    m_VolumeDescriptor.fixed = true;
}

void CViewInsertOrderBase::ShowPriceInInput(const CVxDescriptorPrice& price) {
    m_PriceDescriptor = price;
    m_PriceInput.SetPrice(price);
}

void CViewInsertOrderBase::PreparePack(const CVxTypeInstrumentID& instrument, CVxEnumDirection direction,
                                       CVxEnumOffsetFlag offset, const CVxDescriptorPrice& price,
                                       const CVxDescriptorVolume& volume, CVxEnumHedgeFlag hedge, bool typed) {
    m_ActionPack.m_Actions.clear();
    m_ActionPack.m_ErrorText.clear();
    m_ActionPack.m_bTyped = typed;
    Agent().Send(CTopic(Dispatcher::Item(OrderTopics::kOrderAction, OrderTopics::kPrepareMakeOrder,
                                         OrderTopics::kServiceInt)),
                 CVxParam(boost::tuple<CVxOrderActionPack&, const CVxTypeInstrumentID&, CVxEnumDirection,
                                       CVxEnumOffsetFlag, const CVxDescriptorPrice&, const CVxDescriptorVolume&,
                                       CVxEnumHedgeFlag>(m_ActionPack, instrument, direction, offset, price, volume,
                                                         hedge)));
}

void CViewInsertOrderBase::PostMenu(const std::vector<MenuEntry>& entries) {
    std::vector<MenuItem> items;
    for (const MenuEntry& entry : entries) {
        MenuItem item;
        item.text = entry.text;
        item.kind = MenuItem::CallFunction;
        item.marked = entry.checked;
        if (entry.action) item.params["func"] = CVxParam(boost::function<void()>(entry.action));
        items.push_back(std::move(item));
    }
    Agent().Post(CTopic(Dispatcher::Item("CVxPopupMenuManager", "PopMenus", 0)), CVxParam(items));
}

void CViewInsertOrderBase::PostErrorBox(const std::string& text) {
    Agent().Post(CTopic(Dispatcher::Item(OrderTopics::kMessageBox, "ShowText", 2)),
                 CVxParam(boost::tuple<std::string, std::string>(text, OrderTopics::kErrorTitle)));
}
