// The pane "报价块": the current custom group's instruments (less its exceptions) as a
// scrollable grid of quote tiles, 180 by 120 pixels apart with a margin of 5. A refresh
// redraws the changed tiles with their update pictures for half a second. While the
// pane is not on the screen (its tab or pop-out hidden) refreshes only note that the
// tiles are behind; they are given the core's quotes when it is shown again. The
// group's quotes are subscribed by the quote table.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dispatcher/MarkEnds.h"
#include "skin/SkinDialog.h"
#include "skin/list/SkinScrollBar.h"
#include "views/ControlQuoteBlock.h"

class CViewQuoteBlock : public Skin::CSkinDialog<CViewQuoteBlock> {
public:
    enum { IDD = 3200 };
    static constexpr int kPitchX = 180, kPitchY = 120, kMargin = 5, kTileBottom = 115;

    explicit CViewQuoteBlock(const std::string& paneName = "报价块");
    ~CViewQuoteBlock() override;

    BEGIN_MSG_MAP(CViewQuoteBlock)
        CHAIN_MSG_MAP(SkinDialog)
        if (m_ScrollBar.ProcessWindowMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(Platform::WM_VSCROLL, OnVScroll)
        MESSAGE_HANDLER(Platform::WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(Platform::WM_VISIBILITYCHANGED, OnVisibilityChanged)
    END_MSG_MAP()

    // Rebuilds the tiles (everything, or the custom-instruments flag); the children are
    // not told.
    void BroadcastApplySettings(CSettingsChangeFlags* flags) override;
    void OnRefreshQuote(const std::vector<const VxDataType::CVxStructQuote*>& quotes);

    // Where tile `index` sits in a view `width` pixels wide, and the height of the grid.
    static Platform::POINT TilePosition(int index, int width);
    static int ContentHeight(int count, int width);

    const std::vector<std::unique_ptr<CControlQuoteBlock>>& Tiles() const { return m_Tiles; }
    int GetScrollPosition() const { return m_nPosition; }
    // Scrolls the grid so that its row at q is at the top (limited to the grid).
    void ScrollTo(int q);

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnVScroll(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnMouseWheel(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnRButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnVisibilityChanged(Platform::UINT, Platform::WPARAM shown, Platform::LPARAM, BOOL&);
    // Gives every tile the core's quote of its instrument (after refreshes it missed).
    void CatchUp();
    int ViewWidth() const;
    int ViewHeight() const;
    // Places the tiles for the width and shows the grid's top.
    void PlaceTiles();
    // Ends a tile's update pictures when the end that comes due is its latest one.
    void EndHighlight(const VxDataType::CVxTypeInstrumentID& id, std::chrono::steady_clock::time_point due);

    struct TileEntry {
        CControlQuoteBlock* tile;
        std::chrono::steady_clock::time_point highlightDue;  // the end of its update pictures; a later tick moves it
    };

    Skin::CSkinScrollBar m_ScrollBar;
    std::vector<std::unique_ptr<CControlQuoteBlock>> m_Tiles;
    // The first tile of each instrument: a tick finds its tile without a walk.
    std::map<VxDataType::CVxTypeInstrumentID, TileEntry> m_TileOf;
    // The ends of the tiles' update pictures, served by one timer.
    Dispatcher::CMarkEnds<VxDataType::CVxTypeInstrumentID> m_HighlightEnds{
        *this, [this](const VxDataType::CVxTypeInstrumentID& id, std::chrono::steady_clock::time_point due) {
            EndHighlight(id, due);
        }};
    int m_nPosition = 0;
    // Refreshes came while the pane was not on the screen.
    bool m_bBehind = false;
};
