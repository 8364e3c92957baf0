// The owner-drawn report list. It stores no rows: it keeps the columns, the selection,
// the focus cell, the scroll and header state, and asks its owner (a derived class) for
// the row count and each cell's text, colours, font, format and flags. It paints itself
// double-buffered, scrolls (with a short slide for line and page steps), sizes and
// moves its columns, edits cells in place and reports clicks, selection changes and
// edits to its owner (OnListNotify) and its parent window (WM_NOTIFY, CListNotify).
//
// Rows are display rows 0 .. GetItemCount() - 1. A column has a position (its place in
// the display order) and an index (fixed when added, naming the owner's field); every
// operation says which it takes.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/WindowImpl.h"
#include "skin/list/ListPopups.h"
#include "skin/list/ListTypes.h"
#include "skin/list/SkinScrollBar.h"

namespace ListCtrl {

class CListEdit;
class CListCombo;
class CListDate;

class CListImpl : public Platform::CWindowImpl<CListImpl> {
public:
    DECLARE_WND_CLASS_EX("ListCtrl", Platform::CS_HREDRAW | Platform::CS_VREDRAW | Platform::CS_DBLCLKS,
                         Platform::COLOR_WINDOW)

    enum : Platform::UINT_PTR {
        TIMER_RESIZE_SCROLL = 1001,
        TIMER_EDIT = 1002,
        TIMER_RUBBER_SCROLL = 1003,
        TIMER_ANIMATION = 1004,
    };
    // The 25 colours, in this order (skin keys in ColourKey).
    enum Colour {
        COLOUR_BACKGROUND, COLOUR_HEADER_BACKGROUND, COLOUR_HEADER_BORDER, COLOUR_HEADER_SHADOW,
        COLOUR_HEADER_SPLITTER, COLOUR_HEADER_SPLITTER_SHADOW, COLOUR_HEADER_TEXT, COLOUR_HEADER_HIGHLIGHT,
        COLOUR_SELECTED_ITEM, COLOUR_SELECTED_TEXT, COLOUR_ITEM_TEXT, COLOUR_SELECT_OUTER, COLOUR_SELECT_INNER,
        COLOUR_SELECT_TOP, COLOUR_SELECT_BOTTOM, COLOUR_NOFOCUS_TOP, COLOUR_NOFOCUS_BOTTOM, COLOUR_NOFOCUS_OUTER,
        COLOUR_NOFOCUS_INNER, COLOUR_FOCUS_TOP, COLOUR_FOCUS_BOTTOM, COLOUR_PROGRESS_TOP, COLOUR_PROGRESS_BOTTOM,
        COLOUR_ITEM_FOCUS, COLOUR_HYPERLINK, COLOUR_COUNT
    };
    static const char* ColourKey(int colour);
    // Hit flags of HitTestHeader.
    enum : int { HEADER_DIVIDER = 0x1, HEADER_DIVIDER_OWN = 0x2, HEADER_DIVIDER_HIDDEN = 0x4 };

    CListImpl();
    ~CListImpl() override;
    CListImpl(const CListImpl&) = delete;
    CListImpl& operator=(const CListImpl&) = delete;

    // ---- owner operations ---------------------------------------------------------------
    virtual void OnFocus(HWND previous);
    virtual void OnListNotify(int row, int columnIndex, int code, const CListColumn& column) = 0;
    virtual LRESULT OnApplySettings(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnSaveSettings(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // Asked again at every use, never cached.
    virtual int GetItemCount() = 0;
    virtual std::string GetItemText(int row, int columnIndex) = 0;
    // Both colours come in preset to the list background and item text colours.
    virtual bool GetItemColors(int row, int columnPosition, COLORREF& background, COLORREF& text) = 0;
    virtual bool SetItemText(int row, int columnIndex, const char* text);
    virtual Platform::HFONT GetItemFont(int row, int columnPosition);
    virtual void ReverseItems();
    virtual void SortItems(int columnIndex, bool reverse);
    virtual int GetColumnFormat(int row, int columnPosition);
    virtual int GetColumnFlags(int row, int columnPosition);
    // A row identity that survives inserts, deletes, sorts and filters (for an owner
    // with keyed rows); an edit commits to the row that has its identity at the end,
    // and is dropped when none has. Null (the default): rows are taken as they stand.
    virtual std::shared_ptr<const void> GetItemIdentity(int row);
    // The display row of an identity, -1 when no row has it.
    virtual int FindItemByIdentity(const std::shared_ptr<const void>& identity);

    // ---- creation -------------------------------------------------------------------------
    // The derived class's initialisation; WM_CREATE fails when it answers false. The
    // owner calls it itself after subclassing a list control of a dialog.
    virtual bool Initialize();

    // ---- columns ----------------------------------------------------------------------------
    int AddColumn(const std::string& title, int width, int format = ITEM_FORMAT_NONE, int flags = 0);
    int AddColumnRecord(const CListColumn& column);  // returns the new position
    bool SetColumnComboList(int position, int flags, const std::vector<std::string>& items);
    bool GetColumnComboList(int position, std::vector<std::string>& items) const;
    // Sets the editing properties (fixed, format, flags, image, combo items) of a column;
    // its title, width and index stay.
    bool SetColumnProperties(int position, const CListColumn& properties);
    // Removes every column (indexes start again at 0).
    void RemoveAllColumns();
    int GetColumnCount() const { return static_cast<int>(m_aColumns.size()); }
    int FindColumn(int columnIndex) const;
    int GetColumnIndex(int position) const;
    bool GetColumn(int position, CListColumn& column) const;
    int GetColumnWidth(int position) const;
    bool SetColumnWidth(int position, int width);
    bool AutoSizeColumn(int position);

    // ---- rows and selection --------------------------------------------------------------------
    void InsertItem(int row);
    void DeleteItem(int row);
    void ResetSelection();
    bool SelectItem(int row, int columnPosition, unsigned keyFlags);
    void SetFocusCell(int row, int columnPosition);
    bool GetFocusCell(int& row, int& columnPosition) const;
    bool IsSelected(int row) const { return m_setSelected.count(row) != 0; }
    const std::set<int>& GetSelectedItems() const { return m_setSelected; }
    bool EditItem(int row, int columnPosition);
    bool IsEditing() const { return m_bEditing != 0; }
    void InvalidateItem(int row, int columnPosition = -1);
    // Repaints the cells of a row at the positions `pick` chooses (cells side by side as
    // one rectangle); nothing for a row out of view.
    void InvalidateCells(int row, const std::function<bool(int columnPosition)>& pick);
    int GetSortColumn() const { return m_nSortColumn; }
    void SetSortColumn(int columnIndex) { m_nSortColumn = columnIndex; }
    // The column (by index) that typed letters and digits search; -1: the sort column, or
    // index 0 while no column is sorted.
    void SetTypeAheadColumn(int columnIndex) { m_nTypeAheadColumn = columnIndex; }

    // ---- geometry ---------------------------------------------------------------------------------
    bool GetCellRect(int row, int columnPosition, Platform::RECT& rc);
    bool GetColumnRect(int position, Platform::RECT& rc);
    bool IsItemVisible(int row, int columnPosition, bool partial);
    void EnsureVisible(int row, int columnPosition);
    bool HitTest(int x, int y, int& row, int& columnPosition);
    bool HitTestHeader(int x, int y, int& columnPosition, int& flags);
    // The client area without the scroll bars.
    void GetListClientRect(Platform::RECT* rc) const { m_ScrollBar.GetViewRect(rc); }
    int GetHeaderHeight() const { return m_bShowHeader ? m_nHeaderHeight : 0; }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetTopRow() const;

    // ---- scrolling --------------------------------------------------------------------------------
    void ResetScrollBars(int position, int bars, bool recount);
    Skin::CSkinScrollBar& GetScrollBar() { return m_ScrollBar; }

    // ---- notifications and settings ------------------------------------------------------------
    void NotifyParent(int columnPosition, int row, int code);
    Platform::HFONT GetListFontHandle() const { return m_hListFont; }
    COLORREF GetColour(int colour) const { return m_colours[colour]; }
    // Rebuilds colours, fonts, heights and the title tip; false when something cannot be made.
    bool RebuildColoursAndFonts();

    // Options the owners set.
    int m_bShowHeader = 1;
    int m_bSortOnHeaderClick = 1;
    int m_bSingleSelect = 0;
    int m_bCellFocus = 0;
    int m_bSmoothScroll = 1;
    // Set when the list first takes the keyboard inside a dialog window, where it is one
    // control among others: Tab and Shift+Tab go on to the next and the previous control,
    // the arrows choose a cell (cell focus) without opening its editor, and F2 or Enter
    // edits the chosen cell (the row's first editable cell while no column is chosen).
    bool m_bDialogKeys = false;

    BEGIN_MSG_MAP(CListImpl)
        if (m_ScrollBar.ProcessWindowMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        MESSAGE_HANDLER(Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(Platform::WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_HSCROLL, OnHScroll)
        MESSAGE_HANDLER(Platform::WM_VSCROLL, OnVScroll)
        MESSAGE_HANDLER(Platform::WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(Platform::WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
        MESSAGE_HANDLER(Platform::WM_CANCELMODE, OnCancelMode)
        MESSAGE_HANDLER(Platform::WM_CAPTURECHANGED, OnCaptureChanged)
        MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(WM_EDIT_TAKES_ESCAPE, OnEditTakesEscape)
        MESSAGE_HANDLER(Platform::WM_SYSCOLORCHANGE, OnSettingChange)
        MESSAGE_HANDLER(Platform::WM_SETTINGCHANGE, OnSettingChange)
        MESSAGE_HANDLER(Platform::WM_FONTCHANGE, OnSettingChange)
        MESSAGE_HANDLER(Platform::WM_NOTIFY, OnNotify)
        MESSAGE_HANDLER(Platform::WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(Platform::WM_SYSKEYDOWN, OnSysKeyDown)
        MESSAGE_HANDLER(Platform::WM_TIMER, OnTimer)
        MESSAGE_HANDLER(Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(Platform::WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(Platform::WM_RBUTTONUP, OnRButtonUp)
        MESSAGE_HANDLER(Platform::WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

protected:
    // ---- the derived class's part of the skin ------------------------------------------------
    // Fills the LOGFONT of the list font (default: the message font).
    virtual void GetListFont(Platform::LOGFONT& lf);
    // The background layer of every paint (and of the scroll slide): fills the clip box.
    virtual void UpdateSkin(Platform::HDC dc);
    // Opens the price or volume input over a format-9 cell; its window or 0.
    virtual HWND BeginNumericEdit(int columnPosition, const Platform::RECT& cell, int row, int flags,
                                  const std::string& text);
    // Ends an open price or volume input without storing it.
    virtual void CancelNumericEdit() {}
    // A column's width or the columns' order changed (the trader's drag, an automatic size):
    // a list that keeps its columns in the settings notes it there.
    virtual void OnColumnsChanged() {}

    // The list's own initialisation steps (images, cursors, colours and fonts, title tip).
    bool InitializeList();
    // Ends an open editor by taking the focus back (scrolling, sizing, the wheel).
    void EndEditByFocus();
    // The commit of an ended edit: the -1505 record with the column as a position.
    void CommitEdit(const CListNotify& notify);
    // The editor whose window has the focus: 1 edit, 2 combo, 3 date; 0 none.
    int FocusedEditor() const;
    // Whether a cell opens an editor (edit box, date, combo with choices, price or volume).
    bool IsCellEditable(int row, int position);
    // The first editable cell of the row from `position` on, stepping by `step`; -1 when none.
    int EditableColumn(int row, int position, int step);
    // The cell F2 or Enter edits in a dialog: the focus cell when editable, else the first
    // editable cell of the focus row; false when there is none.
    bool CellToEdit(int& row, int& position);
    // The keys of OnKeyDown (the handler marks them as the keyboard's).
    void HandleKey(UINT vk);
    // In a dialog, the Tab that ended an edit: the editor of the row's next (back: the
    // previous) editable cell opens; after the last, the keyboard goes on to the dialog's
    // next (previous) control.
    void MoveEditOn(bool back);
    // The cell's row now (through its identity when the owner keeps one), -1 when gone.
    int CurrentEditRow() const;
    // Forgets an open edit's state without storing anything.
    void DropEditState();

    // ---- message handlers ------------------------------------------------------------------------
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCancelMode(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&);
    // Whether the keyboard is in the editor of a cell: Esc in a dialog ends the edit only.
    LRESULT OnEditTakesEscape(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSysKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    // ---- pieces of the behaviour ----------------------------------------------------------------
    int VisibleRows(bool partial) const;  // N or N'
    int ColumnLeft(int position) const;   // content x of a column's left edge
    void RecountTotalWidth();
    void HeaderClick(int position);
    void UpdateRubberBand(Platform::POINT pt);
    bool RubberBandAutoScroll(Platform::POINT pt);
    void OfferTitleTip(int row, int position, Platform::POINT pt);
    void HideTitleTip();
    void UpdateHotCell(int row, int position);
    bool IsLinkCell(int row, int position);
    void ToggleCheckCell(int row, int position);
    void ResizeColumnTo(Platform::POINT screen);
    void ResizeAutoScrollTick();
    void StartHeaderDrag(Platform::POINT pointer);
    // The picture of a header column for its drag: the header face, frame, image and title.
    Platform::HBITMAP MakeHeaderDragPicture(int position);
    void EndHeaderDrag(bool drop);
    bool UpdateDropPosition(int x, int y);
    bool MoveDraggedColumn();
    void StopAnimation();
    bool StartAnimation(int oldFirst, int newFirst);
    bool AnimationStep();
    void TypeAhead(unsigned ch, int row, int column);
    void InvalidateHeader();

    // ---- painting ------------------------------------------------------------------------------
    void PaintList(Platform::HDC dc, const Platform::RECT& clip);
    void DrawRow(Platform::HDC dc, const Platform::RECT& rowRect, const Platform::RECT& clip, int row);
    void DrawCell(Platform::HDC dc, const Platform::RECT& cell, int row, int position, bool focusCell);
    void DrawHeader(Platform::HDC dc, const Platform::RECT& clip);
    void DrawHeaderCell(Platform::HDC dc, const Platform::RECT& cell, int position, bool withSortArrow);
    void DrawRubberBand(Platform::HDC dc);
    void DrawSelectionBox(Platform::HDC dc, const Platform::RECT& rc, COLORREF outer, COLORREF inner, COLORREF top,
                          COLORREF bottom);
    // Whether the list has the keyboard and no row shows it (it is empty, or none is
    // chosen): a frame in the selection's outline colour round the rows shows it then.
    bool KeyboardWithoutMark();
    void DrawKeyboardFrame(Platform::HDC dc, const Platform::RECT& rows);
    static unsigned TextFlags(int flags);

    // ---- state ------------------------------------------------------------------------------------
    Skin::CSkinScrollBar m_ScrollBar;
    int m_bButtonCaptured = 0;
    int m_bLeaveTracking = 0;
    int m_bResizing = 0;
    int m_bRubberBand = 0;
    int m_bHorzScroll = 1;
    int m_bVertScroll = 1;
    int m_bHorzShown = 0;
    int m_bVertShown = 0;
    int m_bResizeArmed = 0;
    int m_bEditing = 0;
    bool m_bKeyboardFramed = false;  // the last picture had the keyboard's frame
    int m_bAnimating = 0;
    int m_bAnimateDown = 0;
    bool m_bDestroying = false;
    Platform::CPoint m_ptPress;
    Platform::CPoint m_ptPressContent;
    Platform::CRect m_rcRubberBand;
    int m_nRowHeight = 0;
    int m_nRowMargin = 0;
    int m_nHeaderHeight = 0;
    int m_nAnchorRow = -1;
    int m_nFocusRow = -1;
    int m_nFocusColumn = -1;
    int m_nHotRow = -1;
    int m_nHotColumn = -1;
    int m_nTipRow = -1;
    int m_nTipColumn = -1;
    int m_nWheelLines = 3;
    int m_nTotalWidth = 0;
    int m_nSortColumn = -1;
    int m_nTypeAheadColumn = -1;
    int m_bSortFlag = 1;
    int m_nDragColumn = -1;
    int m_nPressedColumn = -1;
    int m_nHotHeader = -1;
    int m_nDropPosition = -1;
    int m_nDropHeaderColumn = -1;
    int m_nResizeColumn = -1;
    int m_nAnimPixelsLeft = 0;
    int m_nAnimPixelsPerStep = 0;
    int m_nAnimSteps = 0;
    int m_nAnimImageHeight = 0;
    int m_nResizePointer = 0;
    int m_nResizeWidth = 0;
    int m_nResizeStart = 0;
    Platform::DWORD m_dwTypeAheadTime = 0;
    Platform::DWORD m_dwRubberScrollTime = 0;
    std::string m_strTypeAhead;
    Platform::HBITMAP m_hAnimImage = nullptr;
    int m_nLastButton = 0;
    bool m_bKeySelecting = false;    // a key chose the selection: no editor opens by itself
    int m_nEditorTab = 0;  // the Tab (1) or Shift+Tab (-1) an edit ended with, posted and not yet handled
    COLORREF m_colours[COLOUR_COUNT] = {};
    Platform::HCURSOR m_hDividerCursor = nullptr;
    Platform::HCURSOR m_hHandCursor = nullptr;
    Platform::HFONT m_hListFont = nullptr;
    Platform::HFONT m_hLinkFont = nullptr;
    Platform::HIMAGELIST m_hImages = nullptr;
    CDropArrows m_DropArrows;
    CHeaderDragImage m_DragImage;
    CTitleTip m_TitleTip;
    std::unique_ptr<CListEdit> m_pEdit;
    std::unique_ptr<CListCombo> m_pCombo;
    std::unique_ptr<CListDate> m_pDate;
    std::vector<CListColumn> m_aColumns;
    std::set<int> m_setSelected;
    // The open edit: its cell, the row's identity and whether the edit started.
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    std::shared_ptr<const void> m_editIdentity;
};

}  // namespace ListCtrl
