// The quote tiles pane: building, placing, scrolling and refreshing the tiles.
#include "views/ViewQuoteBlock.h"

#include <algorithm>
#include <boost/function.hpp>

#include "settings/Config.h"
#include "views/PaneSupport.h"

using namespace Platform;
using namespace VxDataType;

CViewQuoteBlock::CViewQuoteBlock(const std::string& paneName) : CSkinDialog(paneName), m_ScrollBar(&m_hWnd) {}

CViewQuoteBlock::~CViewQuoteBlock() { m_Tiles.clear(); }

POINT CViewQuoteBlock::TilePosition(int index, int width) {
    const int columns = std::max(width / kPitchX, 1);
    return POINT{(index % columns) * kPitchX + kMargin, (index / columns) * kPitchY + kMargin};
}

int CViewQuoteBlock::ContentHeight(int count, int width) {
    return count > 0 ? TilePosition(count - 1, width).y + kTileBottom : 0;
}

LRESULT CViewQuoteBlock::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Platform::NotifyVisibility(m_hWnd, TRUE);
    Subscribe(Views::RefreshTopic("Quote"), boost::function<void(const std::vector<const CVxStructQuote*>&)>(
                                                [this](const std::vector<const CVxStructQuote*>& q) { OnRefreshQuote(q); }));
    return TRUE;
}

int CViewQuoteBlock::ViewWidth() const {
    RECT view{};
    m_ScrollBar.GetViewRect(&view);
    return view.right - view.left;
}

int CViewQuoteBlock::ViewHeight() const {
    RECT view{};
    m_ScrollBar.GetViewRect(&view);
    return view.bottom - view.top;
}

void CViewQuoteBlock::BroadcastApplySettings(CSettingsChangeFlags* flags) {
    if (flags && !flags->bCustomInstruments) return;
    m_Tiles.clear();
    m_TileOf.clear();
    m_HighlightEnds.Clear();
    const CConfig& config = CConfig::GetInstance();
    auto group = config.m_CustomInstruments.find(config.m_CurrentCustomGroup);
    if (group != config.m_CustomInstruments.end()) {
        const int width = ViewWidth();
        for (const CVxTypeInstrumentID& id : group->second.Instruments) {
            if (group->second.Exceptions.count(id)) continue;
            const CVxStructQuote* quote = Views::LookupQuote(*this, id);
            CVxStructQuote empty;
            empty.InstrumentID = id;
            m_Tiles.push_back(std::make_unique<CControlQuoteBlock>(quote ? *quote : empty));
            m_TileOf.emplace(id, TileEntry{m_Tiles.back().get(), {}});
            const POINT at = TilePosition(static_cast<int>(m_Tiles.size()) - 1, width);
            if (IsWindow()) m_Tiles.back()->Create(m_hWnd, at.x, at.y, this);
        }
    }
    m_bBehind = false;
    m_nPosition = 0;
    ScrollTo(0);
}

void CViewQuoteBlock::PlaceTiles() {
    const int width = ViewWidth(), height = ViewHeight();
    for (std::size_t i = 0; i < m_Tiles.size(); ++i) {
        CControlQuoteBlock& tile = *m_Tiles[i];
        if (!tile.IsWindow()) continue;
        const POINT at = TilePosition(static_cast<int>(i), width);
        const int top = at.y - m_nPosition;
        tile.MoveWindow(at.x, top, tile.GetWidth(), tile.GetHeight());
        // Only the tiles in view are shown: a tick of a tile scrolled away costs no
        // painting (with a large group, hundreds of tiles lie outside the view).
        const bool inView = top < height && top + tile.GetHeight() > 0;
        if (inView == ((tile.GetStyle() & WS_VISIBLE) != 0)) continue;
        // A tile holding the keyboard stays shown: hidden, it would hand the keyboard to
        // the next tile's volume box, and digits typed on would change another volume.
        const HWND focus = ::Platform::GetFocus();
        if (!inView && focus && (focus == tile.m_hWnd || ::Platform::IsChild(tile.m_hWnd, focus))) continue;
        tile.ShowWindow(inView ? SW_SHOWNA : SW_HIDE);
    }
}

void CViewQuoteBlock::ScrollTo(int q) {
    const int page = ViewHeight();
    const int height = ContentHeight(static_cast<int>(m_Tiles.size()), ViewWidth());
    if (page <= 1) {
        m_nPosition = 0;
        PlaceTiles();
        return;
    }
    q = std::max(std::min(q, height - page), 0);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = height <= page ? 0 : height;
    info.nPage = static_cast<UINT>(page);
    info.nPos = q;
    m_ScrollBar.SetScrollInfo(info, SB_VERT);
    m_nPosition = q;
    PlaceTiles();
    Invalidate(TRUE);
}

LRESULT CViewQuoteBlock::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC dc(m_hWnd);
    m_ScrollBar.Paint(dc);
    return 0;
}

LRESULT CViewQuoteBlock::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    m_nPosition = 0;
    ScrollTo(0);
    return 0;
}

LRESULT CViewQuoteBlock::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!info) return 0;
    const int bar = (GetStyle() & WS_VSCROLL) ? m_ScrollBar.GetBarSize() : 0;
    info->ptMinTrackSize = POINT{183 + bar, 130};
    return 0;
}

LRESULT CViewQuoteBlock::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int p = m_nPosition, v = ViewHeight();
    const int height = ContentHeight(static_cast<int>(m_Tiles.size()), ViewWidth());
    int q = p;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: q = std::max(p - 30, 0); break;
        case SB_LINEDOWN: q = p + 30; break;
        case SB_PAGEUP: q = std::max(p - v, 0); break;
        case SB_PAGEDOWN: q = p + v; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            SCROLLINFO info;
            info.fMask = SIF_TRACKPOS;
            m_ScrollBar.GetScrollInfo(SB_VERT, info);
            if (info.nTrackPos == p) return 0;
            q = info.nTrackPos;
            break;
        }
        case SB_TOP: q = 0; break;
        case SB_BOTTOM: q = height; break;
        default: return 0;
    }
    ScrollTo(q);
    return 0;
}

LRESULT CViewQuoteBlock::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int delta = static_cast<short>(HIWORD(wParam));
    ScrollTo(m_nPosition - (5 * delta / 120) * 20);
    return 0;
}

LRESULT CViewQuoteBlock::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    Post(Views::RightClickTopic<CVxStructQuote>(), CVxParam(std::vector<CVxStructQuote>()));
    return 0;
}

LRESULT CViewQuoteBlock::OnVisibilityChanged(UINT, WPARAM shown, LPARAM, BOOL&) {
    if (shown && m_bBehind) CatchUp();
    return 0;
}

void CViewQuoteBlock::CatchUp() {
    m_bBehind = false;
    for (const auto& tile : m_Tiles) {
        if (const CVxStructQuote* quote = Views::LookupQuote(*this, tile->GetQuote().InstrumentID)) {
            tile->SetQuote(*quote);
            tile->EndHighlight();
        }
    }
}

void CViewQuoteBlock::OnRefreshQuote(const std::vector<const CVxStructQuote*>& quotes) {
    if (!IsWindowVisible()) {
        m_bBehind = m_bBehind || !m_Tiles.empty();
        return;
    }
    for (const CVxStructQuote* quote : quotes) {
        if (!quote) continue;
        auto it = m_TileOf.find(quote->InstrumentID);
        if (it == m_TileOf.end()) continue;
        it->second.tile->SetQuote(*quote);
        it->second.highlightDue = m_HighlightEnds.Add(quote->InstrumentID);
    }
}

void CViewQuoteBlock::EndHighlight(const CVxTypeInstrumentID& id, std::chrono::steady_clock::time_point due) {
    auto it = m_TileOf.find(id);
    if (it != m_TileOf.end() && it->second.highlightDue == due) it->second.tile->EndHighlight();
}
