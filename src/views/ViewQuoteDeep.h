// The pane "多档行情": the current instrument's book, asks above and bids below a middle
// line, each level with its label, price, volume and volume bar; the best prices flash
// for half a second when they move. Only the levels of the newest quote are shown (the
// quote records carry the best bid and ask). A click in the ask or bid half is handed to
// the order service as a click on the ask or bid column of a quote list, with the quote
// that is newest when the click comes. Colours, fonts and row sizes come from the quote
// table's list. Quotes are followed only while the pane is configured visible.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "skin/SkinDialog.h"
#include "skin/list/SkinListCtrl.h"
#include "views/logic/DepthLadder.h"

class CViewQuoteDeep : public Skin::CSkinDialog<CViewQuoteDeep> {
public:
    enum { IDD = 3200 };
    enum : int { kNoSide = 0, kBidSide = 1, kAskSide = 2 };
    // A row as the last paint drew it.
    struct ShownRow {
        std::string label, price, volume;
    };

    CViewQuoteDeep(const std::string& paneName = "多档行情", Skin::CSkinListCtrl* styleList = nullptr);

    BEGIN_MSG_MAP(CViewQuoteDeep)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_SETCURSOR, OnSetCursor)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(Platform::WM_MOUSEMOVE, OnPointerMove)
        MESSAGE_HANDLER(Platform::WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDBLCLK, OnLButtonDblClk)
    END_MSG_MAP()

    // Follows quotes while the pane is configured visible; repaints.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;
    void OnRefreshQuote(const std::vector<const VxDataType::CVxStructQuote*>& quotes);

    bool IsSubscribed() const { return m_nQuoteSubscription != 0; }
    const DepthLadder::History* FindHistory(const VxDataType::CVxTypeInstrumentID& id) const;
    int GetHoverSide() const { return m_nHoverSide; }
    // The rows the last paint drew, asks from the middle line up, then bids downwards.
    const std::vector<ShownRow>& GetShownRows() const { return m_ShownRows; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEraseBackground(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 1; }
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnSetCursor(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnPointerMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL& handled);
    Platform::LRESULT OnMouseLeave(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnLButtonDblClk(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);

    struct Style;
    void Paint(Platform::HDC dc, const Platform::RECT& client);
    void DrawRow(Platform::HDC dc, const Style& style, const DepthLadder::Row& row, const Platform::RECT& value,
                 const std::string& label, Platform::COLORREF rowColor, int direction);
    void DrawTitle(Platform::HDC dc, const Style& style, const DepthLadder::History& history, const Platform::RECT& band);
    // The half of the ladder at a point: ask above the middle line, bid below it, none in
    // the title band, on the line or while there is no quote.
    int SideAt(int x, int y) const;
    // Posts a click at the point as a quote-list gesture, with the newest quote.
    void PostClick(const char* gesture, int x, int y);

    int m_nPointerX = -1, m_nPointerY = -1;
    int m_nHoverSide = kNoSide;
    long m_nQuoteSubscription = 0;
    double m_LargestVolume = 0;
    Platform::RECT m_Client{};
    int m_nTitleHeight = 0, m_nMiddle = 0;  // where the last paint put the title band and the middle line
    std::vector<ShownRow> m_ShownRows;
    Skin::CSkinListCtrl* m_pStyleList;
    std::map<VxDataType::CVxTypeInstrumentID, DepthLadder::History> m_Histories;
    long m_nHighlightTimer = 0;
    int m_nAskDirection = 0, m_nBidDirection = 0;
    Platform::HCURSOR m_hHand = nullptr;
    std::string m_PaneName;
};
