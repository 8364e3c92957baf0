// The depth view: its quote histories, its painting and its clicks.
#include "views/ViewQuoteDeep.h"

#include <boost/function.hpp>

#include "listctrl/ListGestures.h"
#include "settings/Config.h"
#include "views/PaneDrawing.h"
#include "views/PaneSupport.h"

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;
using PaneDrawing::CSelect;

namespace {

constexpr COLORREF kBidRow = RGB(255, 128, 128);
constexpr COLORREF kAskRow = RGB(128, 255, 128);
constexpr COLORREF kAtLast = RGB(128, 128, 255);
constexpr COLORREF kHover = RGB(255, 255, 128);
constexpr COLORREF kUnset = Skin::CSkinListCtrl::kNoColour;

COLORREF Blend(COLORREF a, int w, COLORREF b) {
    auto channel = [w](unsigned x, unsigned y) { return (x * w + y * (256 - w)) / 256; };
    return RGB(channel(a & 0xFF, b & 0xFF), channel((a >> 8) & 0xFF, (b >> 8) & 0xFF),
               channel((a >> 16) & 0xFF, (b >> 16) & 0xFF));
}

// "买①" .. "买⑩" and "卖①" .. "卖⑩".
std::string Label(const char* side, int row) {
    std::string label = side;
    label += "\xE2\x91";
    label += static_cast<char>(0xA0 + row);
    return label;
}

}  // namespace

// What the painting takes from the quote table's list.
struct CViewQuoteDeep::Style {
    COLORREF background = RGB(255, 255, 255);
    COLORREF itemText = RGB(0, 0, 0);
    COLORREF inner = RGB(192, 192, 192);
    HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    int titleHeight = 18;
    int pitch = 20;
    const Skin::CSkinListCtrl::CColumnStyle* instrument = nullptr;
    const Skin::CSkinListCtrl::CColumnStyle* change = nullptr;
    const Skin::CSkinListCtrl::CColumnStyle* bid = nullptr;

    explicit Style(Skin::CSkinListCtrl* list) {
        if (!list || !list->IsWindow()) return;
        list->LoadSkin(false);
        background = list->GetColour(ListCtrl::CListImpl::COLOUR_BACKGROUND);
        itemText = list->GetColour(ListCtrl::CListImpl::COLOUR_ITEM_TEXT);
        inner = list->GetColour(ListCtrl::CListImpl::COLOUR_NOFOCUS_INNER);
        if (list->GetListFontHandle()) font = list->GetListFontHandle();
        if (list->GetRowHeight() > 0) titleHeight = list->GetRowHeight();
        if (list->GetHeaderHeight() > 0) pitch = list->GetHeaderHeight();
        instrument = list->FindColumnStyle(list->FindColumnByTitle("合约"));
        change = list->FindColumnStyle(list->FindColumnByTitle("涨跌"));
        bid = list->FindColumnStyle(list->FindColumnByTitle("买价"));
    }
};

CViewQuoteDeep::CViewQuoteDeep(const std::string& paneName, Skin::CSkinListCtrl* styleList)
    : CSkinDialog(paneName), m_pStyleList(styleList), m_PaneName(paneName) {}

LRESULT CViewQuoteDeep::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Subscribe(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")),
              boost::function<void(const CVxTypeInstrumentID&)>([this](const CVxTypeInstrumentID&) { Invalidate(FALSE); }));
    SetOpaquePaint(m_hWnd, TRUE);  // every part repainted goes through a full buffer
    return TRUE;
}

void CViewQuoteDeep::BroadcastApplySettings(CSettingsChangeFlags*) {
    const CConfig& config = CConfig::GetInstance();
    auto it = config.m_PaneConfig.find(GetAgentName());
    const bool visible = it != config.m_PaneConfig.end() && it->second.IsVisible;
    if (visible && !m_nQuoteSubscription) {
        m_nQuoteSubscription =
            Subscribe(Views::RefreshTopic("Quote"), boost::function<void(const std::vector<const CVxStructQuote*>&)>(
                                                        [this](const std::vector<const CVxStructQuote*>& q) { OnRefreshQuote(q); }));
    } else if (!visible && m_nQuoteSubscription) {
        Unsubscribe(m_nQuoteSubscription);
        m_nQuoteSubscription = 0;
    }
    if (IsWindow()) Invalidate(FALSE);
}

const DepthLadder::History* CViewQuoteDeep::FindHistory(const CVxTypeInstrumentID& id) const {
    auto it = m_Histories.find(id);
    return it == m_Histories.end() ? nullptr : &it->second;
}

void CViewQuoteDeep::OnRefreshQuote(const std::vector<const CVxStructQuote*>& quotes) {
    const CVxTypeInstrumentID& current = CConfig::GetInstance().m_InstrumentID;
    for (const CVxStructQuote* quote : quotes) {
        if (!quote) continue;
        DepthLadder::History& history = m_Histories[quote->InstrumentID];
        DepthLadder::AddQuote(history, *quote);
        if (quote->InstrumentID != current) continue;
        m_nAskDirection = DepthLadder::BestPriceDirection(history, false);
        m_nBidDirection = DepthLadder::BestPriceDirection(history, true);
        if (m_nHighlightTimer) Dispatcher::CDispatcherAgent::KillTimer(m_nHighlightTimer);
        m_nHighlightTimer = Dispatcher::CDispatcherAgent::SetTimer(boost::function<void()>([this] {
                                                                       m_nHighlightTimer = 0;
                                                                       Invalidate(FALSE);
                                                                   }),
                                                                   0.5);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

LRESULT CViewQuoteDeep::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    PaneDrawing::PaintBuffered(m_hWnd, wParam, [this](HDC dc, const RECT& client) { Paint(dc, client); });
    return 0;
}

void CViewQuoteDeep::Paint(HDC dc, const RECT& client) {
    const Style style(m_pStyleList);
    m_Client = client;
    FillSolidRect(dc, &client, style.background);
    SetBkMode(dc, TRANSPARENT);
    CSelect font(dc, style.font);

    m_LargestVolume = 0;
    const DepthLadder::History& history = m_Histories[CConfig::GetInstance().m_InstrumentID];
    const auto bids = DepthLadder::BuildSide(history, true, m_LargestVolume);
    const auto asks = DepthLadder::BuildSide(history, false, m_LargestVolume);

    const int t = style.titleHeight, p = style.pitch, w = client.right, h = client.bottom;
    m_nTitleHeight = t;
    m_nMiddle = t + (h - t) / 2 + 1;
    m_nHoverSide = SideAt(m_nPointerX, m_nPointerY);
    m_ShownRows.clear();
    const int x0 = p + w / 2 + 2;
    const bool highlight = m_nHighlightTimer != 0;
    for (int i = 0; i < static_cast<int>(asks.size()); ++i) {
        RECT value{x0, m_nMiddle - p * (i + 1) + 1, w - 2, m_nMiddle - p * i - 1};
        DrawRow(dc, style, asks[static_cast<std::size_t>(i)], value, Label("卖", i), kAskRow,
                i == 0 && highlight ? m_nAskDirection : 0);
    }
    for (int d = 0; d < static_cast<int>(bids.size()); ++d) {
        RECT value{x0, m_nMiddle + p * d + 2, w - 2, m_nMiddle + p * (d + 1)};
        DrawRow(dc, style, bids[static_cast<std::size_t>(d)], value, Label("买", d), kBidRow,
                d == 0 && highlight ? m_nBidDirection : 0);
    }
    DrawTitle(dc, style, history, RECT{0, 0, w, t});
    HPEN pen = CreatePen(PS_SOLID, 1, style.inner);
    {
        CSelect select(dc, pen);
        MoveToEx(dc, 0, t, nullptr);
        LineTo(dc, w, t);
        MoveToEx(dc, 0, m_nMiddle, nullptr);
        LineTo(dc, w, m_nMiddle);
    }
    DeleteObject(pen);
}

void CViewQuoteDeep::DrawRow(HDC dc, const Style& style, const DepthLadder::Row& row, const RECT& value,
                             const std::string& label, COLORREF rowColor, int direction) {
    RECT labelRect{2, value.top, value.left - 2, value.bottom};
    SetTextColor(dc, row.atLast ? kAtLast : Blend(style.itemText, 192, style.background));
    DrawText(dc, label, -1, &labelRect, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
    if (!IsZeroNumber(m_LargestVolume) && row.volume.IsValid()) {
        const int width = static_cast<int>(row.volume.value * (value.right - value.left) / m_LargestVolume);
        RECT bar{value.right - width, value.top, value.right, value.bottom};
        FillSolidRect(dc, &bar, Blend(rowColor, 64, style.background));
    }
    SetTextColor(dc, style.itemText);
    RECT volumeRect = value;
    const std::string volume = row.volume.ToString(), price = row.price.ToString();
    DrawText(dc, volume, -1, &volumeRect, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
    if (direction != 0 && style.bid) {
        if (style.bid->fontUpdate) SelectObject(dc, style.bid->fontUpdate);
        if (direction < 0 && style.bid->textUpdate2 != kUnset) SetTextColor(dc, style.bid->textUpdate2);
        else if (style.bid->textUpdate != kUnset) SetTextColor(dc, style.bid->textUpdate);
    }
    const POINT pointer{m_nPointerX, m_nPointerY};
    if (row.record && PtInRect(&labelRect, pointer)) SetTextColor(dc, Blend(kHover, 128, style.itemText));
    DrawText(dc, price, -1, &labelRect, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
    if (direction != 0) SelectObject(dc, style.font);
    m_ShownRows.push_back(ShownRow{label, price, volume});
}

void CViewQuoteDeep::DrawTitle(HDC dc, const Style& style, const DepthLadder::History& history, const RECT& band) {
    RECT fill{band.left, band.top, band.right, band.bottom + 3};
    FillSolidRect(dc, &fill, style.background);
    SetTextColor(dc, style.itemText);
    SelectObject(dc, style.font);
    RECT area{band.left + 4, band.top, band.right - 4, band.bottom};
    const UINT line = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    {
        const auto* own = style.instrument;
        if (own && own->text != kUnset) SetTextColor(dc, own->text);
        CSelect font(dc, own ? own->fontNormal : nullptr);
        DrawText(dc, CConfig::GetInstance().m_InstrumentID.ToString(), -1, &area, line | DT_LEFT);
    }
    if (history.empty()) return;
    const CVxTypePrice change = history.front().GetChange();
    std::string text = change.ToString();
    SetTextColor(dc, style.itemText);
    if (change.IsValid() && style.change) {
        if (change.value > 0) {
            text = "+" + text;
            if (style.change->text != kUnset) SetTextColor(dc, style.change->text);
        } else if (change.value < 0) {
            auto minus = style.change->textColors.find("-");
            if (minus != style.change->textColors.end()) SetTextColor(dc, minus->second);
        }
    }
    DrawText(dc, text, -1, &area, line | DT_RIGHT);
}

LRESULT CViewQuoteDeep::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    Invalidate(FALSE);
    handled = FALSE;
    return 0;
}

LRESULT CViewQuoteDeep::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_nHoverSide == kNoSide) {
        handled = FALSE;
        return 0;
    }
    if (!m_hHand) m_hHand = LoadCursor(IDC_HAND);
    SetCursor(m_hHand);
    return TRUE;
}

LRESULT CViewQuoteDeep::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) info->ptMinTrackSize = POINT{155, 80};
    return 0;
}

LRESULT CViewQuoteDeep::OnPointerMove(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    if (m_nPointerX < 0) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        TrackMouseEvent(&track);
    }
    m_nPointerX = GET_X_LPARAM(lParam);
    m_nPointerY = GET_Y_LPARAM(lParam);
    Invalidate(FALSE);
    handled = FALSE;
    return 0;
}

LRESULT CViewQuoteDeep::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_nPointerX = m_nPointerY = -1;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return 0;
}

int CViewQuoteDeep::SideAt(int x, int y) const {
    const DepthLadder::History* history = FindHistory(CConfig::GetInstance().m_InstrumentID);
    if (!history || history->empty() || x <= 0 || y <= m_nTitleHeight || y == m_nMiddle) return kNoSide;
    return y < m_nMiddle ? kAskSide : kBidSide;
}

void CViewQuoteDeep::PostClick(const char* gesture, int x, int y) {
    const int side = SideAt(x, y);
    if (side == kNoSide) return;
    // The quote newest now: an order from the ladder is priced at the book as it is, never
    // at a level an earlier quote had.
    const CVxStructQuote& quote = FindHistory(CConfig::GetInstance().m_InstrumentID)->front();
    const bool volume = CConfig::GetInstance().m_QuoteUseClickedVolume && x >= m_Client.right * 2 / 3;
    const char* column = side == kBidSide ? (volume ? "买量" : "买价") : (volume ? "卖量" : "卖价");
    CTopic topic(Item("ListCtrl", "MouseAction"));
    topic.AddItem(Item(gesture, ListGesture::RowTypeName<CVxStructQuote>()));
    topic.AddItem(Item("ColName", column));
    Post(topic, CVxParam(quote));
}

LRESULT CViewQuoteDeep::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    PostClick(ListGesture::kLeftClicked, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}

LRESULT CViewQuoteDeep::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&) {
    PostClick(ListGesture::kDoubleClicked, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}
