// The keyboard (navigation, check-box toggles, select-all, type-ahead; in a dialog also
// F2 and Enter, with Tab left to the dialog) and in-place edits: opening the right editor
// over a cell and committing what it reports.
#include "skin/list/ListImpl.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/ui/Dialog.h"
#include "skin/list/ListEditors.h"

namespace ListCtrl {

using namespace Platform;

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

}  // namespace

LRESULT CListImpl::OnKeyDown(UINT, WPARAM vk, LPARAM, BOOL&) {
    StopAnimation();
    if (m_nDragColumn >= 0) {
        if (vk == VK_ESCAPE) EndHeaderDrag(false);
        return 0;
    }
    m_bKeySelecting = true;
    HandleKey(static_cast<UINT>(vk));
    m_bKeySelecting = false;
    return 0;
}

void CListImpl::HandleKey(UINT vk) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int editorTab = m_nEditorTab;
    m_nEditorTab = 0;
    int row, column;
    GetFocusCell(row, column);
    const int last = GetItemCount() - 1;
    const int columns = GetColumnCount();
    int newRow = row;
    bool moveRow = false, moveColumn = false;
    if (m_bDialogKeys && (vk == VK_F2 || vk == VK_RETURN)) {
        if (!ctrl && CellToEdit(row, column)) {
            SetFocusCell(row, column);
            EditItem(row, column);
        }
        return;
    }
    switch (vk) {
    case VK_TAB:
        if (ctrl) return;
        if (m_bDialogKeys) {
            // Only the Tab of an edit reaches a list in a dialog; others go to the dialog.
            if (editorTab) MoveEditOn(editorTab < 0);
            return;
        }
        if (m_bCellFocus && columns > 0) {
            int next = shift ? column - 1 : column + 1;
            SetFocusCell(m_nFocusRow, std::max(0, std::min(next, columns - 1)));
        }
        SelectItem(m_nFocusRow, m_nFocusColumn, shift ? MK_SHIFT : 0);
        return;
    case VK_UP: newRow = std::max(row - 1, 0), moveRow = true; break;
    case VK_DOWN: newRow = row + 1 < last ? row + 1 : last, moveRow = true; break;
    case VK_HOME: newRow = 0, moveRow = true; break;
    case VK_END: newRow = last, moveRow = true; break;
    case VK_PRIOR: {
        const int n = std::max(VisibleRows(false), 1);
        newRow = row >= n ? row - n + 1 : 0;
        moveRow = true;
        break;
    }
    case VK_NEXT: {
        const int step = std::max(VisibleRows(false) - 1, 0);
        newRow = row + step < last ? row + step : last;
        moveRow = true;
        break;
    }
    case VK_LEFT:
    case VK_RIGHT:
        if (m_bCellFocus) {
            int next = vk == VK_LEFT ? std::max(column - 1, 0) : std::min(column + 1, columns - 1);
            SetFocusCell(row, next);
        } else {
            const int step = ctrl ? 50 : 5;
            const int x = m_ScrollBar.GetScrollPos(SB_HORZ) + (vk == VK_LEFT ? -step : step);
            m_ScrollBar.SetScrollPos(std::max(x, 0), SB_HORZ);
            Invalidate(FALSE);
        }
        moveColumn = true;
        break;
    case VK_SPACE:
        if (row >= 0 && column >= 0 && !(GetColumnFlags(row, column) & ITEM_FLAGS_READ_ONLY)) {
            const int format = GetColumnFormat(row, column);
            if (format == ITEM_FORMAT_CHECKBOX || format == ITEM_FORMAT_CHECKBOX3) ToggleCheckCell(row, column);
        }
        return;
    default:
        if (vk == 'A' && ctrl) {
            if (!m_bSingleSelect) {
                for (int r = 0; r <= last; ++r) m_setSelected.insert(m_setSelected.end(), r);
                Invalidate(FALSE);
            }
            return;
        }
        if (!ctrl && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9))) {
            unsigned ch = vk >= VK_NUMPAD0 ? static_cast<unsigned>('0' + (vk - VK_NUMPAD0)) : static_cast<unsigned>(vk);
            TypeAhead(ch, row, column);
        }
        return;
    }
    if (moveRow) {
        m_nFocusRow = newRow;
        m_nFocusColumn = column;
        EnsureVisible(newRow, column);
    }
    if ((moveRow || moveColumn) && !ctrl) SelectItem(m_nFocusRow, m_nFocusColumn, shift ? MK_SHIFT : 0);
    else if (moveRow) Invalidate(FALSE);
}

void CListImpl::TypeAhead(unsigned ch, int row, int column) {
    const int searchIndex = m_nTypeAheadColumn >= 0 ? m_nTypeAheadColumn : m_nSortColumn >= 0 ? m_nSortColumn : 0;
    int start = row + 1;
    const DWORD now = GetTickCount();
    const char c = static_cast<char>(ch);
    if (m_strTypeAhead.empty() || now - m_dwTypeAheadTime >= 800) {
        if (m_strTypeAhead.empty() || c != m_strTypeAhead[0]) start = 0;
        m_strTypeAhead = std::string(1, c);
    } else {
        if (m_strTypeAhead.empty() || c != m_strTypeAhead[0]) m_strTypeAhead += c;
        if (m_strTypeAhead.size() >= 2 && row >= 0 && StartsWithNoCase(GetItemText(row, searchIndex), m_strTypeAhead)) {
            m_dwTypeAheadTime = now;
            return;
        }
    }
    m_dwTypeAheadTime = now;
    const int count = GetItemCount();
    int found = -1;
    for (int r = std::max(start, 0); r < count && found < 0; ++r) {
        if (StartsWithNoCase(GetItemText(r, searchIndex), m_strTypeAhead)) found = r;
    }
    for (int r = 0; r < count && found < 0; ++r) {
        if (StartsWithNoCase(GetItemText(r, searchIndex), m_strTypeAhead)) found = r;
    }
    if (found < 0) return;
    SelectItem(found, column, 0);
    EnsureVisible(found, column);
}

// ---- in-place edits ------------------------------------------------------------------------------

bool CListImpl::IsCellEditable(int row, int position) {
    if (row < 0 || row >= GetItemCount() || position < 0 || position >= GetColumnCount()) return false;
    if (GetColumnFlags(row, position) & ITEM_FLAGS_READ_ONLY) return false;
    switch (GetColumnFormat(row, position)) {
    case ITEM_FORMAT_EDIT:
    case ITEM_FORMAT_DATETIME:
    case ITEM_FORMAT_NUMERIC:
        return true;
    case ITEM_FORMAT_COMBO:
        return !m_aColumns[static_cast<std::size_t>(position)].comboItems.empty();
    default:
        return false;
    }
}

int CListImpl::EditableColumn(int row, int position, int step) {
    for (; position >= 0 && position < GetColumnCount(); position += step) {
        if (IsCellEditable(row, position)) return position;
    }
    return -1;
}

bool CListImpl::CellToEdit(int& row, int& position) {
    if (!GetFocusCell(row, position)) return false;
    if (!IsCellEditable(row, position)) position = EditableColumn(row, 0, 1);
    return position >= 0;
}

void CListImpl::MoveEditOn(bool back) {
    int row, column;
    const int next = GetFocusCell(row, column) ? EditableColumn(row, column + (back ? -1 : 1), back ? -1 : 1) : -1;
    if (next < 0) {
        // Past the row's last editable cell the keyboard goes on to the dialog's next control.
        const HWND control = Platform::GetNextDlgTabItem(GetAncestor(m_hWnd, GA_ROOT), m_hWnd, back);
        if (control && control != m_hWnd) {
            Platform::SetFocus(control);
            if (Platform::SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                Platform::SendMessage(control, EM_SETSEL, 0, -1);
        }
        return;
    }
    SetFocusCell(row, next);
    EditItem(row, next);
}

bool CListImpl::EditItem(int row, int position) {
    EnsureVisible(row, position);
    CRect cell;
    if (GetFocus() != m_hWnd || !GetCellRect(row, position, cell)) return false;
    const int flags = GetColumnFlags(row, position);
    if (flags & ITEM_FLAGS_READ_ONLY) return true;
    if (m_nLastButton == static_cast<int>(WM_LBUTTONDOWN) && (flags & ITEM_FLAGS_DELAY_EDIT) && GetKeyState(VK_LBUTTON) < 0)
        return false;
    const int format = GetColumnFormat(row, position);
    if (format != ITEM_FORMAT_EDIT && format != ITEM_FORMAT_DATETIME && format != ITEM_FORMAT_COMBO &&
        format != ITEM_FORMAT_NUMERIC)
        return true;
    const int index = GetColumnIndex(position);
    const std::vector<std::string>& items = m_aColumns[static_cast<std::size_t>(position)].comboItems;
    if (format == ITEM_FORMAT_COMBO && items.empty()) return false;
    m_bEditing = 1;
    m_nEditRow = row;
    m_nEditColumn = index;
    m_editIdentity = GetItemIdentity(row);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const std::string text = GetItemText(row, index);
    HWND editor = 0;
    switch (format) {
    case ITEM_FORMAT_EDIT:
        if (m_pEdit->ShowEditBox(row, position, m_hWnd, cell, flags, text)) editor = m_pEdit->m_hWnd;
        break;
    case ITEM_FORMAT_DATETIME: {
        SYSTEMTIME st;
        ParseCellDate(text, st);
        if (m_pDate->ShowDateBox(row, position, m_hWnd, cell, flags, st)) editor = m_pDate->m_hWnd;
        break;
    }
    case ITEM_FORMAT_COMBO:
        if (m_pCombo->ShowComboBox(text, items, m_hWnd, row, position, cell, flags)) editor = m_pCombo->m_hWnd;
        break;
    default:
        editor = BeginNumericEdit(position, cell, row, flags, text);
        break;
    }
    if (!editor) {
        DropEditState();
        Invalidate(FALSE);
        return false;
    }
    Platform::SendMessage(editor, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);
    return true;
}

int CListImpl::CurrentEditRow() const {
    if (m_editIdentity) return const_cast<CListImpl*>(this)->FindItemByIdentity(m_editIdentity);
    return m_nEditRow;
}

void CListImpl::DropEditState() {
    m_bEditing = 0;
    m_nEditRow = -1;
    m_nEditColumn = -1;
    m_editIdentity.reset();
}

void CListImpl::CommitEdit(const CListNotify& notify) {
    if (m_bDestroying) return;
    const bool session = m_nEditColumn >= 0;
    const int row = session ? CurrentEditRow() : notify.item;
    const int position = session ? FindColumn(m_nEditColumn) : notify.subItem;
    DropEditState();
    if (row < 0 || row >= GetItemCount() || position < 0 || position >= GetColumnCount()) {
        // The edited row or column is gone: nothing is stored anywhere else.
        Invalidate(FALSE);
        return;
    }
    int exitKey = notify.exitKey & 0xFF;
    if ((GetColumnFlags(row, position) & ITEM_FLAGS_COMMIT_ON_KEY) && exitKey != EXIT_TAB && exitKey != EXIT_ENTER)
        exitKey = EXIT_ESCAPE;
    if (exitKey != EXIT_ESCAPE) {
        std::string text;
        if (exitKey == EXIT_DELETE) {
        } else if (!notify.date) {
            text = notify.text ? notify.text : "";
        } else if (notify.text && std::atoi(notify.text) != 0) {
            text = FormatCellDate(*notify.date);
        }
        SetItemText(row, GetColumnIndex(position), text.c_str());
        if (exitKey == EXIT_TAB) {
            m_nEditorTab = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
            PostMessage(WM_KEYDOWN, VK_TAB);
        }
        NotifyParent(position, row, LCN_MODIFIED);
    }
    if (IsWindow()) InvalidateItem(row, -1);
}

void CListImpl::EndEditByFocus() {
    if (!m_bEditing || !IsWindow()) return;
    SetFocus();
    // An editor that never held the focus reports nothing: forget it all the same.
    if (m_bEditing && !FocusedEditor()) {
        if (m_pEdit->IsWindow()) m_pEdit->ShowWindow(SW_HIDE);
        if (m_pCombo->IsWindow()) m_pCombo->ShowWindow(SW_HIDE);
        if (m_pDate->IsWindow()) m_pDate->ShowWindow(SW_HIDE);
        CancelNumericEdit();
        DropEditState();
        Invalidate(FALSE);
    }
}

int CListImpl::FocusedEditor() const {
    HWND focus = GetFocus();
    if (!focus) return 0;
    if (m_pEdit->m_hWnd && focus == m_pEdit->m_hWnd) return 1;
    if (m_pCombo->IsEditorWindow(focus)) return 2;
    if (m_pDate->IsEditorWindow(focus)) return 3;
    return 0;
}

}  // namespace ListCtrl
