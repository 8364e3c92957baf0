// A quote tile: drawing, hover and press tracking, clicks.
#include "views/ControlQuoteBlock.h"

#include <boost/tuple/tuple.hpp>

#include "core/VxCore.h"
#include "datatype/VxPosition.h"
#include "skin/SkinGdi.h"
#include "views/PaneDrawing.h"
#include "views/PaneSupport.h"

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

// Draws one quote tile and turns mouse input on it into posted actions. Quote updates and mouse
// handlers only change state (the quote, the settled flag, pointer position, hover and press) and
// invalidate; Draw then derives the picture and texts from that state. Mouse capture ties a press
// to its release, and ClickAction reads the side from the pointer and the volume from the box. An
// item's index here is also its index in GetItemText and in the position, font and colour arrays,
// so the orders must change together.
const char* const kSkinNames[CControlQuoteBlock::kItems] = {"inst",    "last",    "update", "low", "high", "bid1",
                                                            "ask1",    "bidvol1", "askvol1", "oi",  "vol"};

HCURSOR HandCursor() {
    static const HCURSOR hand = LoadCursor(IDC_HAND);
    return hand;
}

// Falls back to a lookup by ID when the quote carries no instrument. An instrument that is still
// unknown counts as no combination, so its last price and change are shown.
bool IsCombination(const CVxStructQuote& quote) {
    const CVxStructInstrument* instrument = quote.Instrument;
    if (!instrument && CVxCore::HasInstance()) instrument = CVxCore::GetInstance().FindInstrument(quote.InstrumentID);
    return instrument && instrument->ProductClass == CVxEnumProductClass::Combination;
}

}  // namespace

CControlQuoteBlock::CControlQuoteBlock(const CVxStructQuote& quote) : m_Quote(quote) { LoadSkin(); }

CControlQuoteBlock::~CControlQuoteBlock() {
    if (IsWindow()) DestroyWindow();
}

// May be called again: an existing window is destroyed first. The size comes from the skin read in
// the constructor. If only the volume box fails, the tile is still shown and the result is true.
bool CControlQuoteBlock::Create(HWND parent, int x, int y, Dispatcher::CDispatcherAgent* agent) {
    m_pAgent = agent;
    if (IsWindow()) DestroyWindow();
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    if (!CWindowImpl::Create(parent, RECT{x, y, x + m_nWidth, y + m_nHeight}, std::string(), style)) return false;
    if (m_VolumeBox.Create(m_hWnd, RECT{57, 77, 115, 93}, std::string(), WS_CHILD | WS_TABSTOP)) {
        ::Platform::SetWindowLongPtr(m_VolumeBox.GetEditWindow(), GWL_STYLE,
                                     ::Platform::GetWindowStyle(m_VolumeBox.GetEditWindow()) | ES_CENTER);
        m_VolumeBox.ShowWindow(SW_SHOW);
        m_VolumeBox.SetDlgCtrlID(kVolumeBoxId);
        CVxTypeVolume volume;
        if (m_pAgent) {
            // The request carries a pointer to the local volume and the answer is read right after
            // it, so this has to be a Send and not a Post.
            m_pAgent->Send(Views::ServiceTopic("CORE_DATA", "GetDefaultVolume"),
                           CVxParam(boost::tuple<const CVxTypeInstrumentID&, CVxTypeVolume*>(m_Quote.InstrumentID, &volume)));
        }
        m_VolumeBox.SetVolume(volume);
    }
    ShowWindow(SW_SHOW);
    return true;
}

// A tick and its end are painted with the next paint pass, with every other tile of the
// burst; a mouse gesture repaints at once.
void CControlQuoteBlock::SetQuote(const CVxStructQuote& quote) {
    m_Quote = quote;
    m_bSettled = false;
    if (IsWindow()) Invalidate(FALSE);
}

void CControlQuoteBlock::EndHighlight() {
    m_bSettled = true;
    if (IsWindow()) Invalidate(FALSE);
}

void CControlQuoteBlock::Repaint() {
    if (!IsWindow()) return;
    Invalidate(FALSE);
    UpdateWindow();
}

// Elements are compared by address, so repeated calls with the same skin return early. The size of
// one picture becomes the size of the tile.
void CControlQuoteBlock::LoadSkin() {
    const Skin::CSkinElement* element = Skin::FindSection("quoteblock");
    if (!element || element == m_pSkinRead) return;
    m_pSkinRead = element;
    if (Skin::FindImageList(element, "imagelist", m_hImages)) {
        int cx = 0, cy = 0;
        if (ImageList_GetIconSize(m_hImages, &cx, &cy) && cx > 0 && cy > 0) {
            m_nWidth = cx;
            m_nHeight = cy;
        }
    }
    for (int i = 0; i < kItems; ++i) {
        const std::string name = kSkinNames[i];
        Skin::CSkinPoint point;
        // An item without a position in the skin keeps the one it had.
        if (element->FindPoint(name + "_pos", point)) m_Positions[i] = POINT{point.x, point.y};
        Skin::FindFont(element, name + "_font", m_Fonts[i]);
        Skin::FindColor(element, name + "_color", m_Colors[i]);
    }
}

std::string CControlQuoteBlock::GetItemText(int item) const {
    const CVxStructQuote& q = m_Quote;
    switch (item) {
        case 0: return q.InstrumentID.ToString();
        case 1: return IsCombination(q) ? std::string() : q.LastPrice.ToString();
        case 2: return IsCombination(q) ? std::string() : q.GetChange().ToString();
        case 3: return q.LowestPrice.ToString();
        case 4: return q.HighestPrice.ToString();
        case 5: return q.BidPrice1.ToString();
        case 6: return q.AskPrice1.ToString();
        case 7: return q.BidVolume1.ToString();
        case 8: return q.AskVolume1.ToString();
        case 9: return q.OpenInterest.ToString();
        case 10: return q.Volume.ToString();
        default: return std::string();
    }
}

LRESULT CControlQuoteBlock::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    PaneDrawing::PaintBuffered(m_hWnd, wParam, [this](HDC dc, const RECT&) { Draw(dc); });
    return 0;
}

// The skin is checked first because a new element replaces the pictures, fonts and positions used
// below.
void CControlQuoteBlock::Draw(HDC dc) {
    LoadSkin();
    if (m_hImages) {
        const bool right = m_nPointerX > m_nWidth / 2;
        int image = 0;
        if (m_nPointerY > kBandHeight - 1) {
            if (m_bPressed) image = right ? 4 : 3;
            else if (m_bHovering) image = right ? 2 : 1;
        }
        // The second five pictures are the update set. With width 172, a pointer at x 100, y 50
        // hovering over an unsettled tile gives 2 + 5 = picture 7; in the top 26 rows it gives 0 +
        // 5.
        ImageList_Draw(m_hImages, image + (m_bSettled ? 0 : 5), dc, 0, 0, ILD_TRANSPARENT);
    } else {
        RECT all{0, 0, m_nWidth, m_nHeight};
        FillSolidRect(dc, &all, GetSysColor(COLOR_WINDOW));
    }
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < kItems; ++i) {
        if (m_Fonts[i]) SelectObject(dc, m_Fonts[i]);
        SetTextColor(dc, m_Colors[i]);
        TextOut(dc, m_Positions[i].x, m_Positions[i].y, GetItemText(i));
    }
}

LRESULT CControlQuoteBlock::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_VolumeBox.IsWindow()) m_VolumeBox.SetFocus();
    return 0;
}

LRESULT CControlQuoteBlock::OnSetCursor(UINT, WPARAM, LPARAM, BOOL&) {
    SetCursor(HandCursor());
    return TRUE;
}

// Compares the old and new pointer places before storing the new one, so moves within the same
// half and band cause no repaint. While captured, leaving the tile lifts the press and coming back
// restores it, so a release outside is no click.
LRESULT CControlQuoteBlock::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const bool halfChanged = (x > m_nWidth / 2) != (m_nPointerX > m_nWidth / 2);
    const bool bandChanged = (y > kBandHeight - 1) != (m_nPointerY > kBandHeight - 1);
    m_nPointerX = x;
    m_nPointerY = y;
    if (halfChanged || bandChanged) Repaint();
    if (GetCapture() == m_hWnd) {
        RECT rc{};
        GetClientRect(&rc);
        const bool inside = PtInRect(&rc, POINT{x, y});
        if (inside != m_bPressed) {
            m_bPressed = inside;
            Repaint();
        }
    } else if (!m_bHovering) {
        m_bHovering = true;
        Repaint();
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        TrackMouseEvent(&track);
    }
    // Leaves the message to further processing as well.
    handled = FALSE;
    return 0;
}

LRESULT CControlQuoteBlock::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    SetCapture();
    if (GetCapture() == m_hWnd) {
        m_bPressed = true;
        Repaint();
    }
    return 0;
}

LRESULT CControlQuoteBlock::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (GetCapture() == m_hWnd) {
        // Must run before ReleaseCapture, which sends WM_CAPTURECHANGED and so clears m_bPressed.
        if (m_bPressed && !m_bEndingDoubleClick) ClickAction("LeftClicked", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ReleaseCapture();
    }
    m_bEndingDoubleClick = false;
    m_bPressed = false;
    Repaint();
    return 0;
}

// A double click arrives as down, up, double click, up: the first release posts LeftClicked, this
// posts DoubleClicked, and the flag keeps the last release silent.
LRESULT CControlQuoteBlock::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (GetCapture() != m_hWnd) SetCapture();
    if (!m_bPressed) {
        m_bPressed = true;
        Repaint();
    }
    m_bEndingDoubleClick = true;
    ClickAction("DoubleClicked", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}

LRESULT CControlQuoteBlock::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_pAgent) m_pAgent->Post(Views::RightClickTopic<CVxStructQuote>(), CVxParam(std::vector<CVxStructQuote>()));
    return 0;
}

// Also covers capture taken by another window, where no release would arrive to end the press.
LRESULT CControlQuoteBlock::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) {
    m_bPressed = false;
    Repaint();
    return 0;
}

LRESULT CControlQuoteBlock::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_bHovering) {
        m_bHovering = false;
        Repaint();
    }
    return 0;
}

LRESULT CControlQuoteBlock::OnCtlColorEdit(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return ::Platform::SendMessage(GetParent(), message, wParam, lParam);
}

// Rows 0 to 25 are the band and post nothing. The volume is read from the box at the moment of the
// click.
void CControlQuoteBlock::ClickAction(const char* action, int x, int y) {
    if (y < kBandHeight || !m_pAgent) return;
    CTopic topic(Item("MouseAction", action));
    topic.AddItem(Item("QuoteBlock", "MouseAction"));
    topic.AddItem(Item("ColName", x < m_nWidth / 2 ? "买价" : "卖价"));
    topic.AddItem(Item("Volume", "", static_cast<int>(m_VolumeBox.GetVolume().value)));
    m_pAgent->Post(topic, CVxParam(m_Quote));
}
