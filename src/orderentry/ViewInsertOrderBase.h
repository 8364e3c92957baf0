// The order panel base: what the three order-panel layouts share. It holds the
// instrument, price and volume inputs, the handles of the direction, offset, hedge,
// price-follow and preview controls, the preview pack (how an automatic-offset order
// would be split), the keyboard focus order and the label groups; it subscribes the
// panel's topics while its pane is configured visible, handles the messages every
// layout routes to it, and implements the order button, the open/close preview, the
// fill and clearing, the keyboard flow, the parked/conditional button and the field
// reactions.
//
// A layout T derives from Skin::CSkinDialog<T> and from this class; its message map
// passes messages to ProcessPanelMessage, its WM_INITDIALOG stores its handles and
// attaches the inputs (AttachInputs) before calling InitPanel, its key hook calls OnKey
// and its apply-settings calls Subscribe. The base finds its window and its dispatcher
// agent through the layout's agent part.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/WinTypes.h"
#include "skin/InstrumentInput.h"
#include "skin/PriceInput.h"
#include "skin/VolumeInput.h"

class CViewInsertOrderBase {
public:
    // Control ids every layout's template uses with the same meaning.
    enum : int {
        IDC_PREVIEW = 3305,       // "------": the preview of the split
        IDC_PRICE_FOLLOW = 3319,  // 价格
        IDC_ORDER = 3320,         // 下单
        IDC_AUTO_OFFSET = 3321,   // 开平
        IDC_CLEAR = 3322,         // 取消
        IDC_PARKED = 3324,        // 预埋/条件
    };

    CViewInsertOrderBase();
    virtual ~CViewInsertOrderBase();
    CViewInsertOrderBase(const CViewInsertOrderBase&) = delete;
    CViewInsertOrderBase& operator=(const CViewInsertOrderBase&) = delete;

    // ---- Virtual operations (the base's behaviour; layouts replace some).

    // Shows or hides the preview text and the offset control (SW_SHOW / SW_HIDE), the
    // text built from the preview pack; each layout does it (the base does nothing).
    virtual void ShowPreview(int previewShowCommand, int offsetShowCommand);
    virtual void SetInstrument(const VxDataType::CVxTypeInstrumentID& instrument);
    virtual void SetPrice(VxDataType::CVxDescriptorPrice price);
    virtual void SetVolume(const VxDataType::CVxDescriptorVolume& volume);
    virtual void SetDirection(VxDataType::CVxEnumDirection direction);
    virtual void ShowOffsetFlag(VxDataType::CVxEnumOffsetFlag offset);
    virtual void SetHedgeFlag(VxDataType::CVxEnumHedgeFlag hedge);
    virtual void ShowQuote(const VxDataType::CVxStructQuote& quote);
    virtual VxDataType::CVxEnumDirection GetDirection();
    virtual VxDataType::CVxEnumOffsetFlag GetShownOffsetFlag();
    virtual VxDataType::CVxEnumOffsetFlag GetOffsetFlag();
    virtual VxDataType::CVxEnumHedgeFlag GetHedgeFlag();
    virtual void OnPanelChanged();
    virtual void UpdateCFFEXStat(VxDataType::CVxTypeVolume openVolume, int openCount, int cancelCount);
    virtual void SetVolumeMultiple(const VxDataType::CVxTypeVolumeMultiple& multiple);
    // Orders the focus entries by one edge of their window rectangles (0 left, 4 top,
    // 8 right, 12 bottom: the edge's place in the rectangle record).
    virtual void SortFocusOrder(int edge);
    // After FocusControl gave a control the focus: a layout that scrolls brings it into
    // view (the base does nothing).
    virtual void RevealControl(Platform::HWND control);

    // ---- Set-up and routing (base).

    // Subclasses the three placeholders and builds the inputs; false when one fails.
    bool AttachInputs(int instrumentId, int priceId, int volumeId);
    // WM_INITDIALOG, after the layout's own initialisation.
    void InitPanel();
    // The messages every layout routes here; true when handled (result set).
    bool ProcessPanelMessage(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam,
                             Platform::LRESULT& result);
    // The apply-settings part of the base: subscriptions by the pane's visibility, the
    // 预埋/条件 button, the volume multiple, the preview and the CFFEX counters.
    void Subscribe();
    bool IsSubscribed() const { return !m_Subscriptions.empty(); }

    // ---- Focus and keys.

    // WM_SETFOCUS and WM_LBUTTONDOWN: the panel becomes the current order panel.
    void Activate();
    // Shows the pane and focuses the window (a radio group's checked button); false when
    // it is missing, hidden or disabled.
    bool FocusControl(Platform::HWND window);
    void RepaintControl(Platform::HWND window);
    // The keyboard flow; true when the key was handled.
    bool OnKey(int virtualKey);
    bool MoveFocus(int step);
    bool FocusStep(int start, int step);
    Platform::HWND FindGroupLeader(Platform::HWND window) const;
    void RegisterGroup(int id0, int id1, int id2);
    // The control's top-left corner in the panel's client coordinates.
    Platform::POINT ControlOrigin(Platform::HWND window);

    // ---- The order.

    // 下单: collects the six values, asks about an unusual price or volume, and sends
    // ("APP_ORDERACTION", "MakeOrderByPanel").
    void OnOrderButton();
    // 预埋/条件: the panel's order as a parked or conditional order.
    void OnParkedButton();

    // ---- Preview, fill and clearing.

    void RefreshOffsetFlag();
    // Shows the preview or the offset list for the preview pack; `shown` is the volume the
    // input shows when the caller has just read it.
    void UpdatePreviewVisibility(const VxDataType::CVxTypeVolume* shown = nullptr);
    void SetOffsetFlag(VxDataType::CVxEnumOffsetFlag offset);
    void OnAutoOffsetButton();
    void OnAutoOffsetMenu();
    void SetCloseVolumeSelect(int select, bool cancelFirst);
    // Fills the panel from a click gesture.
    void FillOrder(const VxDataType::CVxTypeInstrumentID& instrument, VxDataType::CVxEnumDirection direction,
                   VxDataType::CVxEnumOffsetFlag offset, const VxDataType::CVxDescriptorPrice& price,
                   VxDataType::CVxDescriptorVolume volume, VxDataType::CVxEnumHedgeFlag hedge);
    // Switches to the instrument a list made current (its row was clicked or chosen).
    void FollowInstrument(const VxDataType::CVxTypeInstrumentID& instrument);
    // The double click that came at `clicked` went no further (its order was refused or
    // not confirmed): when the changes of the last gesture came with it (within a double
    // click's time before it, or after it), the panel shows again what it showed before
    // them, unless the trader changed it since.
    void UndoGesture(std::chrono::steady_clock::time_point clicked);
    // After an order (afterOrder) or by 取消: clears what the settings say.
    void StartMakeOrder(bool afterOrder);
    void OnTradesRefreshed(const std::set<const VxDataType::CVxStructTrade*>& trades);
    void OnOrdersRefreshed(const std::set<const VxDataType::CVxStructOrder*>& orders);
    void RefreshIfInstrumentAffected(const VxDataType::CVxStructInstrument* record);
    void OnRspQryInstrumentMarginRate(const VxDataType::CVxStructMarginRate& rate);

    // ---- Fields.

    void OnInstrumentChanged(int known, int typed);
    void OnPriceChanged(int byUser);
    void OnVolumeChanged();
    void OnPriceFollowButton();
    void OnPriceFollowMenu();
    bool ApplyPriceFollow(const VxDataType::CVxTypeInstrumentID& instrument);
    void OnDirectionChanged();
    void RefreshQuoteDisplay();
    void OnQuotesRefreshed(const std::vector<const VxDataType::CVxStructQuote*>& quotes);

    // ---- Read access for layouts and tests.

    const VxDataType::CVxOrderActionPack& GetActionPack() const { return m_ActionPack; }
    const std::vector<Platform::HWND>& GetFocusOrder() const { return m_FocusOrder; }
    const std::map<std::string, std::vector<Platform::HWND>>& GetGroups() const { return m_Groups; }
    // The descriptors the inputs stand for.
    const VxDataType::CVxDescriptorPrice& GetStoredPrice() const { return m_PriceDescriptor; }
    const VxDataType::CVxDescriptorVolume& GetStoredVolume() const { return m_VolumeDescriptor; }
    CControlInstrumentInput& InstrumentInput() { return m_InstrumentInput; }
    CControlPriceInput& PriceInput() { return m_PriceInput; }
    CControlVolumeInput& VolumeInput() { return m_VolumeInput; }
    bool IsBusy() const { return m_bBusy; }

protected:
    Dispatcher::CDispatcherAgent& Agent();
    Platform::HWND PanelWindow();
    Platform::HWND Control(int id);
    bool IsChecked(Platform::HWND button) const;
    void SetChecked(Platform::HWND button, bool checked);
    // The volume descriptor with a kind-0 descriptor's volume read from the input.
    VxDataType::CVxDescriptorVolume CurrentVolumeDescriptor();
    // The volume input's descriptor made explicit: kind 0 with the number shown.
    void MakeVolumeExplicit();
    // Shows a descriptor in the price input and remembers it.
    void ShowPriceInInput(const VxDataType::CVxDescriptorPrice& price);
    // Sends "PrepareMakeOrder" with the panel's pack; the service fills it. `typed`: an
    // order sent as typed (refused when it is above the exchange's largest); otherwise one
    // the terminal sends later on its own (a parked or conditional order), cut into pieces
    // the exchange takes.
    void PreparePack(const VxDataType::CVxTypeInstrumentID& instrument, VxDataType::CVxEnumDirection direction,
                     VxDataType::CVxEnumOffsetFlag offset, const VxDataType::CVxDescriptorPrice& price,
                     const VxDataType::CVxDescriptorVolume& volume, VxDataType::CVxEnumHedgeFlag hedge,
                     bool typed = true);
    void PostErrorBox(const std::string& text);
    // Posts a popup menu to the menu manager ("CVxPopupMenuManager", "PopMenus"): each
    // entry's text (empty: a separator), check mark and what choosing it does.
    struct MenuEntry {
        std::string text;
        bool checked;
        std::function<void()> action;
    };
    void PostMenu(const std::vector<MenuEntry>& entries);
    // One short text per request of the preview pack, of the cancels only the first.
    std::vector<std::string> PreviewSummaries() const;
    const VxDataType::CVxStructQuote* CoreQuote(const VxDataType::CVxTypeInstrumentID& instrument);
    const VxDataType::CVxStructInstrument* CoreInstrument(const VxDataType::CVxTypeInstrumentID& instrument);
    // The core's largest volume for the panel's instrument, direction and hedge flag with
    // the offset mode, at the price shown (at the market when it shows 市价); false when
    // the core has none.
    bool MaxOrderVolume(int offset, VxDataType::CVxTypeVolume& volume);

    std::map<std::string, std::vector<Platform::HWND>> m_Groups;
    std::vector<Platform::HWND> m_FocusOrder;
    std::vector<long> m_Subscriptions;
    VxDataType::CVxOrderActionPack m_ActionPack;
    CControlInstrumentInput m_InstrumentInput;
    CControlPriceInput m_PriceInput;
    CControlVolumeInput m_VolumeInput;
    Platform::HWND m_hDirection = 0;
    Platform::HWND m_hOffset = 0;
    Platform::HWND m_hAutoOffset = 0;
    Platform::HWND m_hHedge = 0;
    Platform::HWND m_hPriceFollow = 0;
    Platform::HWND m_hPreview = 0;
    bool m_bBusy = false;
    // What the price and volume inputs stand for (a followed price kind, a 全部 volume).
    VxDataType::CVxDescriptorPrice m_PriceDescriptor;
    VxDataType::CVxDescriptorVolume m_VolumeDescriptor;

private:
    // What the panel shows, as the trader left it or a fill made it.
    struct CShownOrder {
        std::string instrument, volume;
        VxDataType::CVxEnumDirection direction;
        VxDataType::CVxEnumOffsetFlag offset;  // 自动 while 开平 is checked
        VxDataType::CVxEnumHedgeFlag hedge;
        CControlPriceInput::CState price;
        bool follow = false;
        VxDataType::CVxDescriptorPrice priceDescriptor;
        VxDataType::CVxDescriptorVolume volumeDescriptor;
        // The same fields shown alike.
        bool LooksLike(const CShownOrder& other) const;
    };
    CShownOrder GetShownOrder();
    void ShowOrder(const CShownOrder& shown);
    // Around each change a click gesture makes: the changes that follow one another within
    // a double click's time, with nothing changed between them, are one gesture's.
    void BeginGestureChange();
    void EndGestureChange();

    void SubscribeTopics();

    // What the panel showed before the last gesture and after its last change, and when
    // that change came; until taken back.
    struct CGestureChange {
        CShownOrder before, after;
        std::chrono::steady_clock::time_point when;
    };
    std::optional<CGestureChange> m_Gesture;
    // The layout's agent part (Agent).
    Dispatcher::CDispatcherAgent* m_pAgent = nullptr;
};
