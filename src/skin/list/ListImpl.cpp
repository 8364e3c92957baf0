// The list's life: construction, initialisation and teardown, the owner operations'
// defaults, focus and mode messages, timers and the notifications to the owner and the
// parent window.
#include "skin/list/ListImpl.h"

#include "platform/ui/Shell.h"
#include "skin/list/ListEditors.h"
#include "skin/list/ListImages.h"

namespace ListCtrl {

using namespace Platform;

void GetMessageFont(LOGFONT& lf) {
    NONCLIENTMETRICS metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    lf = metrics.lfMessageFont;
}

// Settles contradictory flags by fixed precedence, so a column ends with one alignment: centre
// beats right, right beats left. LEFT | RIGHT | CENTRE comes out as CENTRE, LEFT | RIGHT as RIGHT.
// Date-only likewise beats time-only.
int NormaliseColumnFlags(int flags) {
    if (flags & ITEM_FLAGS_CENTRE) flags &= ~(ITEM_FLAGS_LEFT | ITEM_FLAGS_RIGHT);
    if (flags & ITEM_FLAGS_RIGHT) flags &= ~ITEM_FLAGS_LEFT;
    if (flags & ITEM_FLAGS_DATE_ONLY) flags &= ~ITEM_FLAGS_TIME_ONLY;
    // Upper-casing is kept for text input only; the negative and operator options survive only
    // together with a number or float flag.
    if (flags & (ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_FLOAT)) flags &= ~ITEM_FLAGS_EDIT_UPPER;
    else flags &= ~(ITEM_FLAGS_EDIT_NEGATIVE | ITEM_FLAGS_EDIT_OPERATOR);
    if (flags & ITEM_FLAGS_COMBO_EDIT) flags &= ~(ITEM_FLAGS_DATE_ONLY | ITEM_FLAGS_TIME_ONLY | ITEM_FLAGS_DATETIME_NONE);
    return flags;
}

// The keys stand in the order of enum Colour, as do the defaults in RebuildColoursAndFonts: a
// colour added or moved in one place must be in all three. A number out of range gives an empty
// string, not null.
const char* CListImpl::ColourKey(int colour) {
    static const char* const keys[COLOUR_COUNT] = {
        "Background", "HeaderBackground", "HeaderBorder", "HeaderShadow", "HeaderSplitter", "HeaderSplitterShadow",
        "HeaderText", "HeaderHighlight", "SelectedItem", "SelectedText", "ItemText", "SelectOuter", "SelectInner",
        "SelectTop", "SelectBottom", "NoFocusTop", "NoFocusBottom", "NoFocusOuter", "NoFocusInner", "FocusTop",
        "FocusBottom", "ProgressTop", "ProgressBottom", "ItemFocus", "HyperLink"};
    return colour >= 0 && colour < COLOUR_COUNT ? keys[colour] : "";
}

// The scroll bar gets the address of the window handle, not its value, since no window exists yet.
// The three editor objects live as long as the list; OnDestroy ends only their windows.
CListImpl::CListImpl()
    : m_ScrollBar(&m_hWnd), m_pEdit(new CListEdit), m_pCombo(new CListCombo), m_pDate(new CListDate) {}

// The derived part is already gone here, so virtual calls made while the window is destroyed reach
// this class's versions, and the pure ones must not be reached. The window goes first because
// OnDestroy still uses the members; fonts and images are freed after it.
CListImpl::~CListImpl() {
    if (IsWindow()) DestroyWindow();
    m_setSelected.clear();
    m_aColumns.clear();
    if (m_hListFont) DeleteObject(m_hListFont);
    if (m_hLinkFont) DeleteObject(m_hLinkFont);
    if (m_hAnimImage) DeleteObject(m_hAnimImage);
    if (m_hImages) ImageList_Destroy(m_hImages);
}

// ---- owner operation defaults -----------------------------------------------------------

void CListImpl::OnFocus(HWND) {}
LRESULT CListImpl::OnApplySettings(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CListImpl::OnSaveSettings(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
bool CListImpl::SetItemText(int, int, const char*) { return false; }
HFONT CListImpl::GetItemFont(int, int) { return m_hListFont; }
void CListImpl::ReverseItems() {}
void CListImpl::SortItems(int, bool) {}

// The default ignores the row and answers for the whole column; an owner overrides it to vary the
// format by cell. A position outside the columns gives 0.
int CListImpl::GetColumnFormat(int, int position) {
    return position >= 0 && position < GetColumnCount() ? m_aColumns[static_cast<std::size_t>(position)].format : 0;
}

int CListImpl::GetColumnFlags(int, int position) {
    return position >= 0 && position < GetColumnCount() ? m_aColumns[static_cast<std::size_t>(position)].flags : 0;
}

// Override these two together: the default lookup finds no row, whatever identity it is given.
std::shared_ptr<const void> CListImpl::GetItemIdentity(int) { return nullptr; }
int CListImpl::FindItemByIdentity(const std::shared_ptr<const void>&) { return -1; }

void CListImpl::GetListFont(LOGFONT& lf) { GetMessageFont(lf); }

void CListImpl::UpdateSkin(HDC dc) {
    if (!dc) return;
    CRect clip;
    GetClipBox(dc, &clip);
    FillSolidRect(dc, &clip, m_colours[COLOUR_BACKGROUND]);
}

HWND CListImpl::BeginNumericEdit(int, const RECT&, int, int, const std::string&) { return 0; }

// ---- creation and teardown -------------------------------------------------------------------

bool CListImpl::Initialize() { return InitializeList(); }

bool CListImpl::InitializeList() {
    if (!m_hImages) m_hImages = CreateListImages();
    if (!m_hImages) return false;
    // System cursors from LoadCursor are shared, so the destructor does not free them.
    m_hDividerCursor = LoadCursor(IDC_SIZEWE);
    m_hHandCursor = LoadCursor(IDC_HAND);
    // Capturing `this` is sound because the scroll bar is a member and cannot outlive the list.
    m_ScrollBar.SetViewChangedHandler([this] {
        ResetScrollBars(-1, SB_BOTH, false);
        Invalidate(FALSE);
    });
    // Must come before ResetScrollBars below: the row and header heights are 0 until this call
    // measures the font.
    if (!RebuildColoursAndFonts()) return false;
    // Takes the border off and keeps the list's painting out of its child windows.
    ModifyStyle(WS_BORDER, WS_CLIPCHILDREN);
    SetOpaquePaint(m_hWnd, TRUE);  // every part repainted goes through a full buffer
    ResetScrollBars(-1, SB_BOTH, true);
    return true;
}

bool CListImpl::RebuildColoursAndFonts() {
    const COLORREF defaults[COLOUR_COUNT] = {
        GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT),
        GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),
        GetSysColor(COLOR_WINDOWTEXT), RGB(130, 140, 180), GetSysColor(COLOR_HIGHLIGHT),
        GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_WINDOWTEXT), RGB(170, 200, 245), RGB(230, 250, 250),
        RGB(210, 240, 250), RGB(185, 215, 250), RGB(250, 250, 250), RGB(235, 235, 235), RGB(220, 220, 220),
        RGB(245, 245, 245), RGB(235, 245, 245), RGB(225, 235, 245), RGB(170, 240, 170), RGB(45, 210, 50),
        RGB(180, 190, 210), RGB(0, 0, 200)};
    // Overwrites every colour, so one set elsewhere is lost at each rebuild, including those
    // OnSettingChange starts.
    for (int i = 0; i < COLOUR_COUNT; ++i) m_colours[i] = defaults[i];
    m_nWheelLines = 3;

    LOGFONT lf;
    GetListFont(lf);
    HFONT font = CreateFontIndirect(&lf);
    // The link font differs from the list font only in its underline.
    lf.lfUnderline = 1;
    HFONT link = CreateFontIndirect(&lf);
    // Both new fonts must exist before the old ones are deleted; on failure the list keeps the
    // pair it had.
    if (!font || !link) {
        if (font) DeleteObject(font);
        if (link) DeleteObject(link);
        return false;
    }
    if (m_hListFont) DeleteObject(m_hListFont);
    if (m_hLinkFont) DeleteObject(m_hLinkFont);
    m_hListFont = font;
    m_hLinkFont = link;

    CClientDC dc(m_hWnd);
    HGDIOBJ old = dc.SelectFont(m_hListFont);
    SIZE size;
    BOOL measured = dc.GetTextExtent("Height", -1, &size);
    // The font is selected out again because GDI cannot delete one that is still selected into a
    // device context.
    dc.SelectFont(old);
    if (!measured) return false;
    const int headerHeight = size.cy + 6;
    // The drop arrows reach beyond the header by a fixed length: made anew for a new height.
    if (IsWindow() && (headerHeight != m_nHeaderHeight || !m_DropArrows.IsWindow()) &&
        !m_DropArrows.Create(m_hWnd, headerHeight))
        return false;
    // Stored only after the arrows were made, so a failed attempt leaves the old height and the
    // next rebuild tries again.
    m_nHeaderHeight = headerHeight;
    // The header is the text height plus 6, so a margin of -6 makes a row exactly as high as its
    // text, and a smaller one counts as 0. With text 13 high the header is 19; margin -3 gives
    // rows of 16, margin -7 gives 19.
    m_nRowHeight = m_nHeaderHeight + (m_nRowMargin < -6 ? 0 : m_nRowMargin);
    if (IsWindow() && !m_TitleTip.Create(m_hWnd)) return false;
    return true;
}

// Answering -1 to WM_CREATE makes the window's creation fail.
LRESULT CListImpl::OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return Initialize() ? 0 : -1; }

LRESULT CListImpl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    // Set before any child window goes: destroying a focused editor can send the focus back here,
    // and OnSetFocus must then leave the owner alone.
    m_bDestroying = true;
    StopAnimation();
    KillTimer(TIMER_EDIT);
    KillTimer(TIMER_RESIZE_SCROLL);
    KillTimer(TIMER_RUBBER_SCROLL);
    // An open edit is forgotten, not stored, before its editor window is destroyed.
    DropEditState();
    if (m_pEdit->IsWindow()) m_pEdit->DestroyWindow();
    if (m_pCombo->IsWindow()) m_pCombo->DestroyWindow();
    if (m_pDate->IsWindow()) m_pDate->DestroyWindow();
    if (m_TitleTip.IsWindow()) m_TitleTip.DestroyWindow();
    if (m_DropArrows.IsWindow()) m_DropArrows.DestroyWindow();
    m_DragImage.Hide();
    if (m_DragImage.IsWindow()) m_DragImage.DestroyWindow();
    return 0;
}

// ---- focus and modes --------------------------------------------------------------------------------

LRESULT CListImpl::OnSetFocus(UINT, WPARAM previous, LPARAM, BOOL&) {
    // While the window goes (its editors with it), the owner may be gone already.
    if (m_bDestroying) return 0;
    if (!m_bDialogKeys) {
        // A list whose top-level window is a dialog is one of the dialog's controls.
        const HWND root = Platform::GetAncestor(m_hWnd, GA_ROOT);
        // "#32770" is the system's window class for dialogs. Only the top-level window is tested,
        // so a dialog nested in an ordinary frame does not count. Once set, the mode stays on.
        if (root && root != m_hWnd && Platform::GetClassName(root) == "#32770") {
            m_bDialogKeys = true;
            m_bCellFocus = 1;
        }
    }
    OnFocus(static_cast<HWND>(previous));
    Invalidate(FALSE);
    return 0;
}

LRESULT CListImpl::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) {
    Invalidate(FALSE);
    return 0;
}

LRESULT CListImpl::OnCancelMode(UINT, WPARAM, LPARAM, BOOL&) {
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so OnCaptureChanged may already
    // have cancelled a header drag; the later test covers a drag without the capture.
    if (m_bButtonCaptured && GetCapture() == m_hWnd) ReleaseCapture();
    m_bButtonCaptured = 0;
    HideTitleTip();
    if (m_nDragColumn >= 0) EndHeaderDrag(false);
    m_nPressedColumn = -1;
    m_nDragColumn = -1;
    InvalidateHeader();
    return 0;
}

LRESULT CListImpl::OnCaptureChanged(UINT, WPARAM, LPARAM newCapture, BOOL&) {
    // Losing the capture to another window ends a drag as a cancel.
    if (static_cast<HWND>(newCapture) != m_hWnd && m_nDragColumn >= 0) EndHeaderDrag(false);
    return 0;
}

LRESULT CListImpl::OnGetDlgCode(UINT, WPARAM vk, LPARAM, BOOL&) {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    // In a dialog Tab is left to the dialog, except while a Tab that ended an edit is still
    // waiting to be handled here.
    if (!m_bDialogKeys || m_nEditorTab) code |= DLGC_WANTTAB;
    int row, column;
    // Enter is claimed only when there is a cell to edit; otherwise the dialog keeps it, for its
    // default button.
    if (m_bDialogKeys && vk == VK_RETURN && CellToEdit(row, column)) code |= DLGC_WANTALLKEYS;
    return code;
}

LRESULT CListImpl::OnEditTakesEscape(UINT, WPARAM, LPARAM, BOOL&) {
    return m_bEditing && Platform::IsChild(m_hWnd, GetFocus()) ? 1 : 0;
}

LRESULT CListImpl::OnSettingChange(UINT, WPARAM, LPARAM, BOOL&) {
    // The result is not checked: if the new fonts cannot be made, the old ones stay in use.
    RebuildColoursAndFonts();
    ResetScrollBars(-1, SB_BOTH, true);
    Invalidate(FALSE);
    return 0;
}

LRESULT CListImpl::OnSysKeyDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    HideTitleTip();
    // Passed on so that the system's default handling of Alt keys and menus still works.
    handled = FALSE;
    return 0;
}

LRESULT CListImpl::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled) {
    switch (id) {
    case TIMER_RESIZE_SCROLL:
        ResizeAutoScrollTick();
        return 0;
    case TIMER_EDIT: {
        // Windows timers repeat, so this one is stopped before the editor opens. The cell is the
        // one in focus now, not when the timer was started.
        KillTimer(TIMER_EDIT);
        int row, column;
        if (GetFocusCell(row, column)) EditItem(row, column);
        return 0;
    }
    case TIMER_RUBBER_SCROLL: {
        if (!m_bRubberBand) {
            KillTimer(TIMER_RUBBER_SCROLL);
            return 0;
        }
        // WM_TIMER carries no pointer position, so the last message's is used, in screen
        // coordinates. The casts to short keep the sign on monitors left of or above the main one:
        // a low word of 65526 is x = -10.
        DWORD pos = GetMessagePos();
        POINT pt{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
        ScreenToClient(&pt);
        RubberBandAutoScroll(pt);
        UpdateRubberBand(pt);
        return 0;
    }
    case TIMER_ANIMATION:
        if (!AnimationStep()) StopAnimation();
        return 0;
    default:
        handled = FALSE;
        return 0;
    }
}

// ---- notifications --------------------------------------------------------------------------------------

void CListImpl::NotifyParent(int position, int row, int code) {
    CListColumn column;
    int index = 0;
    if (position >= 0 && position < GetColumnCount()) {
        // A copy, so the owner may change the columns during OnListNotify without upsetting this
        // call.
        column = m_aColumns[static_cast<std::size_t>(position)];
        index = column.index;
    }
    OnListNotify(row, index, code, column);
    // The owner's handler may have destroyed the window, in which case the parent is not told.
    if (!IsWindow()) return;
    CListNotify n;
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    n.hdr.code = static_cast<UINT>(code);
    n.item = row;
    n.subItem = index;
    HWND parent = GetParent();
    // Sent, not posted: the record is on the stack and valid only until the call returns, so a
    // parent that needs it later must copy it.
    if (parent) Platform::SendMessage(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

LRESULT CListImpl::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr || static_cast<int>(hdr->code) != LCN_ENDEDIT) {
        handled = FALSE;  // reflected to the child that sent it
        return 0;
    }
    // The cast relies on senders of LCN_ENDEDIT passing a whole CListNotify. Its column is a
    // position, unlike the index NotifyParent sends out.
    CommitEdit(*reinterpret_cast<const CListNotify*>(lParam));
    return 0;
}

}  // namespace ListCtrl
