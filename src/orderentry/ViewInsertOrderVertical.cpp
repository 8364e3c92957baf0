// The vertical order bar: its stacked groups, figures, colours and background.
#include "orderentry/ViewInsertOrderVertical.h"

#include <algorithm>
#include <boost/function.hpp>
#include <vector>

#include "orderentry/OrderPanelCore.h"
#include "orderentry/OrderPanelLayout.h"
#include "orderentry/OrderTopics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "skin/ReadableColour.h"
#include "skin/SkinBmpBtn.h"
#include "skin/SkinElement.h"
#include "skin/SkinGdi.h"

using namespace VxDataType;
using namespace Platform;

namespace {

enum : int {
    IDC_INSTRUMENT = 3901, IDC_DIRECTION = 3902, IDC_OFFSET = 3903, IDC_PRICE = 3904, IDC_VOLUME = 3905,
    IDC_HEDGE = 3906, IDC_HINT = 3910, IDC_FUNDS = 3911, IDC_OPENABLE = 3912, IDC_CLOSABLE = 3913,
};

// The direction's colours behind the fields when the scheme gives none ("bgBuy", "bgSell"
// of the panel's skin element): a dark scheme gives dark tints, on which its light texts
// and check boxes read. The direction list's text takes "textBuy" and "textSell".
constexpr COLORREF kBuyColor = RGB(255, 208, 255);
constexpr COLORREF kSellColor = RGB(186, 255, 196);

// The controls that move with the order button.
const int kBelowGroups[] = {CViewInsertOrderBase::IDC_CLEAR, CViewInsertOrderBase::IDC_PARKED};
// The figures, stacked below the buttons in this order.
const int kFigures[] = {IDC_HINT, IDC_FUNDS, IDC_OPENABLE, IDC_CLOSABLE};
// The fields that reach to the right edge (the figures too, as they are stacked), and the
// button row that shares the width.
const int kToRightEdge[] = {IDC_INSTRUMENT, IDC_OFFSET, CViewInsertOrderBase::IDC_PREVIEW, IDC_PRICE, IDC_VOLUME};
const int kButtonRow[] = {CViewInsertOrderBase::IDC_ORDER, CViewInsertOrderBase::IDC_CLEAR,
                          CViewInsertOrderBase::IDC_PARKED};
constexpr int kEdge = 4;       // room between the controls and the panel's right edge
constexpr int kButtonGap = 3;  // between two buttons of the row
constexpr int kFirstGroup = 7;  // the top of the first group placed
constexpr int kLeastWidth = 155;

}  // namespace

CViewInsertOrderVertical::CViewInsertOrderVertical(const std::string& paneName) : CSkinDialog(paneName) {}

CViewInsertOrderVertical::~CViewInsertOrderVertical() {
    if (IsWindow()) DestroyWindow();
    if (m_hDirectionBrush) DeleteObject(m_hDirectionBrush);
}

LRESULT CViewInsertOrderVertical::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // The figures' spacing as the template gives it, in the dialog font.
    const RECT order = WindowRectIn(GetDlgItem(IDC_ORDER), m_hWnd), hint = WindowRectIn(GetDlgItem(IDC_HINT), m_hWnd);
    m_FigureGap = hint.top - order.bottom;
    m_FigureLine = hint.bottom - hint.top;
    m_FigureSpacing = WindowRectIn(GetDlgItem(IDC_FUNDS), m_hWnd).top - hint.bottom;
    for (const char* text : {"买入", "卖出"}) CComboBox(GetDlgItem(IDC_DIRECTION)).AddString(text);
    for (const char* text : {"开仓", "平今", "平仓"}) CComboBox(GetDlgItem(IDC_OFFSET)).AddString(text);
    m_hDirection = GetDlgItem(IDC_DIRECTION);
    m_hOffset = GetDlgItem(IDC_OFFSET);
    m_hHedge = GetDlgItem(IDC_HEDGE);
    AttachInputs(IDC_INSTRUMENT, IDC_PRICE, IDC_VOLUME);
    RegisterGroup(1196, IDC_INSTRUMENT, 0);
    RegisterGroup(1197, IDC_DIRECTION, IDC_HEDGE);
    RegisterGroup(IDC_AUTO_OFFSET, IDC_OFFSET, IDC_PREVIEW);
    RegisterGroup(IDC_PRICE_FOLLOW, IDC_PRICE, 0);
    RegisterGroup(1200, IDC_VOLUME, 0);
    const int focusOrder[] = {IDC_INSTRUMENT, IDC_DIRECTION, IDC_OFFSET, IDC_PRICE, IDC_VOLUME, IDC_ORDER};
    for (int id : focusOrder) m_FocusOrder.push_back(GetDlgItem(id));
    Dispatcher::CDispatcherAgent::Subscribe(
        Dispatcher::CTopic(Dispatcher::Item(OrderTopics::kRefreshData, "Account", OrderTopics::kServiceInt)),
        boost::function<void(const std::set<const CVxStructAccount*>&)>(
            [this](const std::set<const CVxStructAccount*>& accounts) { OnAccountsRefreshed(accounts); }));
    InitPanel();
    return TRUE;
}

void CViewInsertOrderVertical::BroadcastApplySettings(CSettingsChangeFlags*) {
    std::vector<std::string> names;
    for (const CVxStructOptionNameItem& item : CConfig::GetInstance().m_VPanelItems) names.push_back(item.ItemName);
    const int y = OrderPanel::PlaceGroups(names, m_Groups, kFirstGroup, 28, [this](const std::vector<HWND>& group, int top) {
        const POINT reference = ControlOrigin(group.size() > 1 ? group[1] : group[0]);
        for (HWND control : group) {
            const POINT origin = ControlOrigin(control);
            OrderPanel::MoveControlTo(control, origin.x, top + origin.y - reference.y);
        }
    });
    // The button row below the last group; without a group placed the template's
    // arrangement stays.
    if (y != kFirstGroup) {
        const HWND order = GetDlgItem(IDC_ORDER);
        const POINT orderOrigin = ControlOrigin(order);
        const int shift = y + 4 - orderOrigin.y;
        OrderPanel::MoveControlTo(order, orderOrigin.x, y + 4);
        for (int id : kBelowGroups) {
            const HWND control = GetDlgItem(id);
            const POINT origin = ControlOrigin(control);
            OrderPanel::MoveControlTo(control, origin.x, origin.y + shift);
        }
    }
    FitToWidth();
    SortFocusOrder(4);
    ::Platform::InvalidateRect(m_hWnd, nullptr, TRUE);
    CViewInsertOrderBase::Subscribe();
}

void CViewInsertOrderVertical::FitToWidth() {
    if (!m_hHedge) return;  // sized before the dialog's set-up
    RECT client{};
    ::Platform::GetClientRect(m_hWnd, &client);
    const int right = client.right - kEdge;
    auto resize = [this](int id, int left, int width) {
        const HWND control = GetDlgItem(id);
        const RECT rc = WindowRectIn(control, m_hWnd);
        ::Platform::MoveWindow(control, left, rc.top, std::max(width, 1), rc.bottom - rc.top, TRUE);
    };
    for (int id : kToRightEdge) {
        const RECT rc = WindowRectIn(GetDlgItem(id), m_hWnd);
        resize(id, rc.left, right - rc.left);
    }
    // 保值 keeps to the right edge; the direction list takes what is left of it.
    const RECT hedge = WindowRectIn(m_hHedge, m_hWnd), direction = WindowRectIn(m_hDirection, m_hWnd);
    resize(IDC_HEDGE, right - (hedge.right - hedge.left), hedge.right - hedge.left);
    resize(IDC_DIRECTION, direction.left, right - (hedge.right - hedge.left) - kButtonGap - direction.left);
    // Each button at least as wide as its caption; the width left over is shared alike.
    int needed = 0;
    std::vector<int> widths;
    for (int id : kButtonRow) {
        widths.push_back(Skin::PushCaptionWidth(GetDlgItem(id), GetDlgItemText(id)) + 2 * kButtonGap);
        needed += widths.back();
    }
    int x = WindowRectIn(GetDlgItem(IDC_ORDER), m_hWnd).left;
    const int room = right - x - kButtonGap * static_cast<int>(widths.size() - 1);
    const int extra = (room - needed) / static_cast<int>(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int width = room >= needed ? widths[i] + extra : widths[i] * room / std::max(needed, 1);
        resize(kButtonRow[i], x, width);
        x += width + kButtonGap;
    }
    m_nLeastWidth = client.right - room + needed;
    StackFigures(right, true);
}

int CViewInsertOrderVertical::StackFigures(int right, bool place) {
    int top = WindowRectIn(GetDlgItem(IDC_ORDER), m_hWnd).bottom + m_FigureGap, bottom = top;
    for (int id : kFigures) {
        const HWND figure = GetDlgItem(id);
        const int left = WindowRectIn(figure, m_hWnd).left, width = std::max(right - left, 1);
        const int height = std::max<int>(StaticTextExtent(figure, width).cy, m_FigureLine);
        if (place) ::Platform::MoveWindow(figure, left, top, width, height, TRUE);
        bottom = top + height;
        top = bottom + m_FigureSpacing;
    }
    return bottom;
}

void CViewInsertOrderVertical::ShowFigure(int id, const std::string& text) {
    if (GetDlgItemText(id) == text) return;
    SetDlgItemText(id, text);
    RECT client{};
    ::Platform::GetClientRect(m_hWnd, &client);
    StackFigures(client.right - kEdge, true);
    ::Platform::InvalidateRect(m_hWnd, nullptr, TRUE);
    OrderPanel::ShowWholeContent(m_hWnd);
}

LRESULT CViewInsertOrderVertical::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    FitToWidth();
    ::Platform::InvalidateRect(m_hWnd, nullptr, TRUE);
    handled = FALSE;
    return 0;
}

LRESULT CViewInsertOrderVertical::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // Room for the button captions and for every figure at the size its text takes at that
    // width, where it may take more lines than now.
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const int width = std::max(kLeastWidth, m_nLeastWidth);
    const int longer = StackFigures(width - kEdge, false) - WindowRectIn(GetDlgItem(IDC_CLOSABLE), m_hWnd).bottom;
    info->ptMinTrackSize = POINT{width, ContentExtent(m_hWnd).cy + std::max(longer, 0)};
    return 0;
}

LRESULT CViewInsertOrderVertical::OnDirectionSelected(WORD, WORD, HWND, BOOL&) {
    OnDirectionChanged();
    ::Platform::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CViewInsertOrderVertical::OnOffsetSelected(WORD, WORD, HWND, BOOL&) {
    MakeVolumeExplicit();
    if (IsChecked(m_hAutoOffset)) {
        SetChecked(m_hAutoOffset, false);
        RepaintControl(m_hAutoOffset);
    }
    RefreshOffsetFlag();
    return 0;
}

LRESULT CViewInsertOrderVertical::OnHedgeClicked(WORD, WORD, HWND, BOOL&) {
    RefreshOffsetFlag();
    OnPanelChanged();
    return 0;
}

void CViewInsertOrderVertical::OnAccountsRefreshed(const std::set<const CVxStructAccount*>& accounts) {
    if (accounts.empty() || !*accounts.begin()) return;
    ShowFigure(IDC_FUNDS, "可用资金：" + (*accounts.begin())->GetAvailable().ToString());
}

void CViewInsertOrderVertical::ShowPreview(int previewShowCommand, int offsetShowCommand) {
    const HWND preview = GetDlgItem(IDC_PREVIEW);
    if (previewShowCommand == SW_SHOW) {
        // A cancel on a line of its own (the first cancel only), the other requests two to
        // a line.
        const bool closingCancel = !CConfig::GetInstance().m_bCancelBeforeInsert;
        std::vector<std::string> lines;
        int onLine = 0;  // requests on the last line; 2 when it is full
        bool cancelShown = false;
        for (const CVxOrderAction& action : m_ActionPack.m_Actions) {
            std::string summary;
            action.GetSummary(closingCancel, summary);
            if (action.Action == CVxEnumOrderAction::Cancel) {
                if (cancelShown) continue;
                cancelShown = true;
                lines.push_back(summary);
                onLine = 2;
            } else if (onLine == 1) {
                lines.back() += "," + summary;
                onLine = 2;
            } else {
                lines.push_back(summary);
                onLine = 1;
            }
        }
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
        ::Platform::SetWindowText(preview, text);
        DWORD style = ::Platform::GetWindowStyle(preview);
        style = lines.size() <= 1 ? (style | SS_CENTERIMAGE) : (style & ~SS_CENTERIMAGE);
        ::Platform::SetWindowLongPtr(preview, GWL_STYLE, static_cast<LONG_PTR>(style));
    }
    ::Platform::ShowWindow(preview, previewShowCommand);
    ::Platform::ShowWindow(m_hOffset, offsetShowCommand);
}

void CViewInsertOrderVertical::SetDirection(CVxEnumDirection direction) {
    CViewInsertOrderBase::SetDirection(direction);
    ::Platform::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CViewInsertOrderVertical::OnPanelChanged() {
    if (m_InstrumentInput.GetInstrumentID().IsEmpty() || !OrderPanel::Core()) return;
    CVxTypeVolume open, close, closeToday;
    MaxOrderVolume(CVxEnumOffsetFlag::Open, open);
    MaxOrderVolume(CVxEnumOffsetFlag::Close, close);
    MaxOrderVolume(CVxEnumOffsetFlag::CloseToday, closeToday);
    m_OpenText = "可开手数：" + open.ToString();
    m_CloseText = " 可平/今：" + close.ToString() + "/" + closeToday.ToString();
    ShowFigure(IDC_OPENABLE, m_OpenText);
    ShowFigure(IDC_CLOSABLE, m_CloseText);
}

void CViewInsertOrderVertical::UpdateCFFEXStat(CVxTypeVolume openVolume, int openCount, int cancelCount) {
    m_CounterText = OrderPanel::CounterText("已", openVolume, openCount, cancelCount, "");
    SetVolumeMultiple(CConfig::GetInstance().m_DefaultVolumeMultiple);
}

void CViewInsertOrderVertical::SetVolumeMultiple(const CVxTypeVolumeMultiple& multiple) {
    // The hint takes the lines its text needs; the figures below it move down.
    const std::string text = multiple.ToString();
    CVxCore* core = OrderPanel::Core();
    if (core && core->IsTradingLimitReached()) {
        ShowFigure(IDC_HINT, m_CounterText + (text != "1" ? "\n数量倍率: " + text : std::string()));
    } else {
        ShowFigure(IDC_HINT, text != "1" ? "数量倍率: " + text : std::string());
    }
}

HBRUSH CViewInsertOrderVertical::DirectionBrush() {
    const bool buy = GetDirection() == CVxEnumDirection::Buy;
    COLORREF colour = buy ? kBuyColor : kSellColor;
    Skin::FindColor(Skin::CSkinElement::FindChildById(IDD), buy ? "bgBuy" : "bgSell", colour);
    if (!m_hDirectionBrush || colour != m_DirectionColour) {
        // The new brush is made before the old one goes, so that it never takes the old
        // one's handle, by which the controls know what they painted with.
        HBRUSH old = m_hDirectionBrush;
        m_hDirectionBrush = CreateSolidBrush(colour);
        m_DirectionColour = colour;
        if (old) DeleteObject(old);
    }
    return m_hDirectionBrush;
}

HBRUSH CViewInsertOrderVertical::OnCtlColor(UINT message, HDC dc, HWND control, int dialogId) {
    const bool buy = GetDirection() == CVxEnumDirection::Buy;
    const int id = ::Platform::GetDlgCtrlID(control);
    if (control == m_hDirection) {
        HBRUSH brush = CSkinDialogBase::OnCtlColor(message, dc, control, dialogId);
        COLORREF colour = buy ? RGB(240, 0, 0) : RGB(0, 128, 0);
        Skin::FindColor(Skin::CSkinElement::FindChildById(IDD), buy ? "textBuy" : "textSell", colour);
        SetTextColor(dc, Skin::ReadableOn(colour, Skin::ControlBackground(brush, dialogId)));
        return brush;
    }
    if (message == WM_CTLCOLORSTATIC && id > 0 && id < IDC_HINT) {
        // The scheme's font and text colour, on the direction's colour.
        CSkinDialogBase::OnCtlColor(message, dc, control, dialogId);
        HBRUSH brush = DirectionBrush();
        SetTextColor(dc, Skin::ReadableOn(GetTextColor(dc), m_DirectionColour));
        SetBkColor(dc, m_DirectionColour);
        return brush;
    }
    return CSkinDialogBase::OnCtlColor(message, dc, control, dialogId);
}

bool CViewInsertOrderVertical::PaintBackground(HDC dc, int dialogId, const RECT& rc) {
    HBRUSH background = nullptr;
    if (!Skin::FindBrushInElements(Skin::CSkinElement::FindChildById(dialogId), "bgbrush", background,
                                   Skin::FindSection("dialog")))
        background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &rc, background);
    // The direction's colour behind the fields, which reach to the right edge.
    RECT client{};
    ::Platform::GetClientRect(m_hWnd, &client);
    RECT area{1, 1, client.right - 2, WindowRectIn(GetDlgItem(IDC_ORDER), m_hWnd).top - 2};
    FillRect(dc, &area, DirectionBrush());
    DrawEdge(dc, &area, EDGE_ETCHED, BF_RECT);
    const RECT hint = WindowRectIn(GetDlgItem(IDC_HINT), m_hWnd), funds = WindowRectIn(GetDlgItem(IDC_FUNDS), m_hWnd);
    RECT figures{std::min(hint.left, funds.left) - 2, std::min(hint.top, funds.top) - 2,
                 std::max(hint.right, funds.right) + 2, std::max(hint.bottom, funds.bottom) + 2};
    // The figures framed on the panel's own background, on which the scheme's texts read.
    DrawEdge(dc, &figures, EDGE_ETCHED, BF_RECT);
    return true;
}
