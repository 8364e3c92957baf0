// One quote tile of the pane "报价块": the instrument's last price, change, low, high,
// best bid and ask with their volumes, open interest and volume, drawn entirely from the
// skin element "quoteblock" (ten pictures: normal, pointer over the bid or ask half,
// pressed on either half, and the same five while an update shows), with a volume box.
// A click on the left half names the bid, on the right half the ask; the order service
// turns it into an order or a panel fill.
#pragma once

#include <string>

#include "datatype/VxMarket.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/WindowImpl.h"
#include "skin/VolumeInput.h"

namespace Skin {
class CSkinElement;
}

class CControlQuoteBlock
    : public Platform::CWindowImpl<CControlQuoteBlock, Platform::CWindow, Platform::CWinTraits<0x56000000, 0>> {
public:
    DECLARE_WND_CLASS_EX("VxQuoteBlock", Platform::CS_DBLCLKS, Platform::COLOR_WINDOW)

    static constexpr int kItems = 11;
    static constexpr int kBandHeight = 26;  // the instrument band at the top takes no clicks
    static constexpr int kVolumeBoxId = 3201;

    explicit CControlQuoteBlock(const VxDataType::CVxStructQuote& quote);
    ~CControlQuoteBlock() override;

    // Creates the tile hidden at (x, y), its volume box filled with the instrument's
    // default volume, then shows it; false when the window cannot be made.
    bool Create(Platform::HWND parent, int x, int y, Dispatcher::CDispatcherAgent* agent);
    // A refreshed quote: shown with the update pictures until EndHighlight.
    void SetQuote(const VxDataType::CVxStructQuote& quote);
    void EndHighlight();

    const VxDataType::CVxStructQuote& GetQuote() const { return m_Quote; }
    bool IsSettled() const { return m_bSettled; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CControlVolumeInput& VolumeBox() { return m_VolumeBox; }
    // The texts of the eleven items in drawing order (last price and change empty for a
    // combination).
    std::string GetItemText(int item) const;

    BEGIN_MSG_MAP(CControlQuoteBlock)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(Platform::WM_SETCURSOR, OnSetCursor)
        MESSAGE_HANDLER(Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(Platform::WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(Platform::WM_CAPTURECHANGED, OnCaptureChanged)
        MESSAGE_HANDLER(Platform::WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(Platform::WM_CTLCOLOREDIT, OnCtlColorEdit)
    END_MSG_MAP()

private:
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEraseBackground(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 1; }
    Platform::LRESULT OnSetFocus(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSetCursor(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnMouseMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL& handled);
    Platform::LRESULT OnLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnLButtonUp(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnLButtonDblClk(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnRButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnCaptureChanged(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnMouseLeave(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnCtlColorEdit(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);

    // Posts the click ("LeftClicked" or "DoubleClicked") at a point through the agent.
    void ClickAction(const char* action, int x, int y);
    void Repaint();
    // Reads the skin again when the element "quoteblock" is another than the one read.
    void LoadSkin();
    void Draw(Platform::HDC dc);

    Platform::HIMAGELIST m_hImages = nullptr;
    Platform::POINT m_Positions[kItems] = {};
    Platform::HFONT m_Fonts[kItems] = {};
    Platform::COLORREF m_Colors[kItems] = {};
    CControlVolumeInput m_VolumeBox;
    Dispatcher::CDispatcherAgent* m_pAgent = nullptr;
    VxDataType::CVxStructQuote m_Quote;
    int m_nWidth = 172;
    int m_nHeight = 107;
    bool m_bPressed = false;
    bool m_bHovering = false;
    bool m_bEndingDoubleClick = false;  // the release after a double click is no click
    int m_nPointerX = 0;
    int m_nPointerY = 0;
    bool m_bSettled = true;
    const Skin::CSkinElement* m_pSkinRead = nullptr;
};
