// The in-place editors: showing each over a cell, the number filter, key capture, and
// ending the edit on focus loss with the -1505 record to the list.
#include "skin/list/ListEditors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datatype/MultiKey.h"
#include "platform/ui/Shell.h"

namespace ListCtrl {

using namespace Platform;

// ---- dates -----------------------------------------------------------------------------

namespace {

// Reads up to `count` characters at `pos` as a decimal number (non-digits end it).
int ReadPart(const std::string& text, std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = pos; i < text.size() && i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Byte offset of character index `chars` in UTF-8 text (the end when beyond).
std::size_t ByteOffset(const std::string& text, int chars) {
    std::size_t i = 0;
    for (int n = 0; i < text.size() && n < chars; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

int CharCount(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string Utf8Of(unsigned cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

bool IsExitKey(WPARAM ch) { return ch == EXIT_TAB || ch == EXIT_ENTER || ch == EXIT_ESCAPE; }

}  // namespace

bool ParseCellDate(const std::string& text, SYSTEMTIME& st) {
    st = SYSTEMTIME();
    if (text.empty()) return false;
    st.wYear = static_cast<WORD>(ReadPart(text, 0, 4));
    st.wMonth = static_cast<WORD>(ReadPart(text, 4, 2));
    st.wDay = static_cast<WORD>(ReadPart(text, 6, 2));
    st.wHour = static_cast<WORD>(ReadPart(text, 8, 2));
    st.wMinute = static_cast<WORD>(ReadPart(text, 10, 2));
    st.wSecond = static_cast<WORD>(ReadPart(text, 12, 2));
    return true;
}

std::string FormatCellDate(const SYSTEMTIME& st) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond);
    return buf;
}

std::string FormatDateText(const SYSTEMTIME& st, int flags) {
    auto date = [&] { return st.wYear == 0 ? std::string() : GetDateFormat(DATE_SHORTDATE, st); };
    auto time = [&] {
        SYSTEMTIME t = st;
        t.wYear = 0, t.wMonth = 0, t.wDay = 0, t.wDayOfWeek = 0;
        return GetTimeFormat(0, t);
    };
    if (flags & ITEM_FLAGS_DATE_ONLY) return date();
    if (flags & ITEM_FLAGS_TIME_ONLY) return time();
    return date() + " " + time();
}

// ---- the number filter -------------------------------------------------------------------

CNumberInput FilterNumberInput(const std::string& text, int selStart, int selEnd, unsigned ch, int flags) {
    CNumberInput out;
    if (flags & ITEM_FLAGS_KEY_CAPTURE) {
        if (!IsExitKey(ch)) out.action = CNumberInput::Refuse;
        return out;
    }
    const bool number = (flags & (ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_FLOAT)) != 0;
    if (!number || ch == 8) return out;
    const bool decimal = (flags & ITEM_FLAGS_EDIT_FLOAT) != 0;
    if ((flags & ITEM_FLAGS_EDIT_NEGATIVE) && ch == '-') {
        char buf[64];
        bool wasNegative;
        if (decimal) {
            double v = std::strtod(text.c_str(), nullptr);
            wasNegative = v < 0;
            std::snprintf(buf, sizeof buf, "%lf", -v);
        } else {
            long v = std::strtol(text.c_str(), nullptr, 10);
            wasNegative = v < 0;
            std::snprintf(buf, sizeof buf, "%ld", -v);
        }
        out.action = CNumberInput::Replace;
        out.text = buf;
        int shift = wasNegative ? -1 : 1;
        int n = CharCount(out.text);
        out.selStart = std::max(0, std::min(n, selStart + shift));
        out.selEnd = std::max(0, std::min(n, selEnd + shift));
        return out;
    }
    if (selStart > selEnd) std::swap(selStart, selEnd);
    std::string next = text.substr(0, ByteOffset(text, selStart)) + Utf8Of(ch) + text.substr(ByteOffset(text, selEnd));
    const bool comparison = (flags & ITEM_FLAGS_EDIT_OPERATOR) != 0;
    int dots = 0, lt = 0, eq = 0, gt = 0;
    long firstDigit = -1, lastMinus = -1, posLt = -1, posEq = -1, posGt = -1;
    for (std::size_t i = 0; i < next.size(); ++i) {
        char c = next[i];
        long p = static_cast<long>(i);
        if (c >= '0' && c <= '9') {
            if (firstDigit < 0) firstDigit = p;
        } else if (c == '-') {
            lastMinus = p;
        } else if (c == '.') {
            if (!decimal || ++dots > 1) return out.action = CNumberInput::Refuse, out;
        } else if (c == '<' || c == '=' || c == '>') {
            int& count = c == '<' ? lt : (c == '=' ? eq : gt);
            long& pos = c == '<' ? posLt : (c == '=' ? posEq : posGt);
            if (!comparison || ++count > 1) return out.action = CNumberInput::Refuse, out;
            pos = p;
        } else {
            out.action = CNumberInput::Refuse;
            return out;
        }
    }
    bool bad = (posEq >= 0 && posGt >= 0 && posEq < posGt) || (posEq >= 0 && posLt >= 0 && posEq < posLt);
    if (firstDigit >= 0) {
        for (long p : {posLt, posGt, posEq, lastMinus}) bad = bad || (p >= 0 && firstDigit < p);
    }
    if (bad) out.action = CNumberInput::Refuse;
    return out;
}

// ---- common --------------------------------------------------------------------------------

void CListEditorBase::Begin(int item, int subItem, int flags) {
    m_nItem = item;
    m_nSubItem = subItem;
    m_nFlags = flags;
    m_nExitKey = EXIT_FOCUS;
}

void CListEditorBase::Exit(int key) {
    m_nExitKey = key;
    Platform::SetFocus(m_hList);
}

LRESULT CListEditorBase::OnTabKey(UINT, WPARAM vk, LPARAM, BOOL& handled) {
    handled = vk == VK_TAB;
    if (handled) Exit(EXIT_TAB);
    return 0;
}

void CListEditorBase::OnExitCharacter(WPARAM ch) {
    if (ch != EXIT_TAB) Exit(static_cast<int>(ch));
}

void CListEditorBase::MakeFont() {
    LOGFONT lf;
    GetMessageFont(lf);
    m_font.CreateFontIndirect(&lf);
}

void CListEditorBase::NotifyDone(HWND editor, HWND list, const CListEditorBase& e, const std::string& text,
                                 SYSTEMTIME* date) {
    if (!IsWindow(list)) return;
    CListNotify n;
    n.hdr.hwndFrom = editor;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(editor));
    n.hdr.code = static_cast<UINT>(LCN_ENDEDIT);
    n.item = e.m_nItem;
    n.subItem = e.m_nSubItem;
    n.exitKey = e.m_nExitKey;
    n.text = text.c_str();
    n.date = date;
    SendMessage(list, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

// Applies the number filter to a character typed into an edit field; true when the
// character must not reach the field.
static bool FilterTyped(HWND field, UINT_PTR ch, int flags, bool combo) {
    int start = 0, end = 0;
    if (combo) {
        LRESULT sel = SendMessage(field, CB_GETEDITSEL, 0, 0);
        start = LOWORD(static_cast<std::uintptr_t>(sel));
        end = HIWORD(static_cast<std::uintptr_t>(sel));
    } else {
        CEdit(field).GetSel(start, end);
    }
    CNumberInput r = FilterNumberInput(GetWindowText(field), start, end, static_cast<unsigned>(ch), flags);
    if (r.action == CNumberInput::Replace) {
        SetWindowText(field, r.text);
        if (combo) SendMessage(field, CB_SETEDITSEL, 0, MAKELPARAM(r.selStart, r.selEnd));
        else SendMessage(field, EM_SETSEL, static_cast<WPARAM>(r.selStart), r.selEnd);
    }
    return r.action != CNumberInput::Accept;
}

// ---- edit box --------------------------------------------------------------------------------

CListEdit::~CListEdit() {
    if (IsWindow()) DestroyWindow();
}

bool CListEdit::ShowEditBox(int item, int subItem, HWND list, const RECT& cell, int flags, const std::string& text) {
    Begin(item, subItem, flags);
    m_hList = list;
    if (IsWindow()) DestroyWindow();
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    if (flags & (ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_FLOAT)) style |= ES_RIGHT;
    if (flags & ITEM_FLAGS_EDIT_UPPER) style |= ES_UPPERCASE;
    HWND edit = CreateWindowEx(0, "Edit", "", style, cell.left + 2, cell.top + 3, cell.right - 3 - (cell.left + 2),
                               cell.bottom - 2 - (cell.top + 3), list);
    if (!edit) return false;
    if (!SubclassWindow(edit)) {
        Platform::DestroyWindow(edit);
        return false;
    }
    MakeFont();
    SetFont(static_cast<HFONT>(m_font.m_hObject));
    SetMargins(5, 5);
    SetWindowText(text);
    ShowWindow(SW_SHOW);
    int start = 0;
    const int length = CharCount(text);
    if ((flags & ITEM_FLAGS_PRICE) && length > 2) {
        start = length - 2;
        if (text[ByteOffset(text, start)] == '.') --start;
    }
    SetSel(start, -1);
    SendMessage(EM_SCROLLCARET);
    SetFocus();
    return true;
}

LRESULT CListEdit::OnChar(UINT, WPARAM ch, LPARAM, BOOL& handled) {
    if (IsExitKey(ch)) {
        OnExitCharacter(ch);
        return 0;
    }
    handled = FilterTyped(m_hWnd, ch, m_nFlags, false);
    return 0;
}

LRESULT CListEdit::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;  // the control's own handling runs as well
    if (!IsWindowVisible()) return 0;
    HWND self = m_hWnd;
    std::string text = GetWindowText();
    NotifyDone(self, m_hList, *this, text, nullptr);
    if (Platform::IsWindow(self)) Platform::ShowWindow(self, SW_HIDE);
    return 0;
}

// ---- combo box -------------------------------------------------------------------------------

CListCombo::CListCombo() : m_edit(this, 1) {}

CListCombo::~CListCombo() {
    if (IsWindow()) DestroyWindow();
}

bool CListCombo::IsEditorWindow(HWND hwnd) const {
    return m_hWnd && hwnd && (hwnd == m_hWnd || Platform::IsChild(m_hWnd, hwnd));
}

bool CListCombo::ShowComboBox(const std::string& text, const std::vector<std::string>& items, HWND list, int item,
                              int subItem, const RECT& cell, int flags) {
    Begin(item, subItem, flags);
    m_hList = list;
    m_bTracking = m_bHot = false;
    m_bSwapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    m_clrHighlight = GetSysColor(COLOR_HIGHLIGHT);
    m_clrHighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    if (IsWindow()) DestroyWindow();
    const bool editable = (flags & ITEM_FLAGS_COMBO_EDIT) != 0;
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | CBS_AUTOHSCROLL | (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (flags & ITEM_FLAGS_EDIT_UPPER) style |= CBS_UPPERCASE;
    const int left = cell.left + (editable ? 1 : 3);
    const int height = (cell.bottom - cell.top) * 7;
    HWND combo = CreateWindowEx(0, "ComboBox", "", style, left, cell.top, cell.right - left, height, list);
    if (!combo) return false;
    if (!SubclassWindow(combo)) {
        Platform::DestroyWindow(combo);
        return false;
    }
    MakeFont();
    SetFont(static_cast<HFONT>(m_font.m_hObject), FALSE);
    if (HWND editChild = GetWindow(GW_CHILD)) m_edit.SubclassWindow(editChild);
    for (const std::string& s : items) AddString(s);
    if (editable) {
        SetWindowText(text);
        SetEditSel(0, -1);
    } else {
        SetCurSel(FindStringExact(-1, text));
    }
    SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), (cell.bottom - cell.top) - 6);
    COMBOBOXINFO info;
    if (!GetComboBoxInfo(m_hWnd, &info)) {
        DestroyWindow();
        return false;
    }
    m_rcItem = info.rcItem;
    m_rcButton = info.rcButton;
    m_rcButton.DeflateRect(0, 1);
    m_rcButton.OffsetRect(-2, 0);
    ShowWindow(SW_SHOW);
    SetFocus();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return true;
}

LRESULT CListCombo::OnChar(UINT, WPARAM ch, LPARAM, BOOL& handled) {
    if (IsExitKey(ch)) {
        OnExitCharacter(ch);
        return 0;
    }
    if (m_nFlags & ITEM_FLAGS_KEY_CAPTURE) return 0;  // the key itself was shown on key down
    if (!(m_nFlags & ITEM_FLAGS_COMBO_EDIT)) {
        handled = FALSE;
        return 0;
    }
    handled = FilterTyped(m_hWnd, ch, m_nFlags, true);
    return 0;
}

LRESULT CListCombo::OnKeyCapture(UINT message, WPARAM vk, LPARAM lParam, BOOL& handled) {
    if (!(m_nFlags & ITEM_FLAGS_KEY_CAPTURE)) return OnTabKey(message, vk, lParam, handled);
    const int key = static_cast<int>(vk);
    const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0 && key != static_cast<int>(VK_CONTROL);
    const bool alt = GetAsyncKeyState(VK_MENU) < 0 && key != static_cast<int>(VK_MENU);
    const bool shift = GetAsyncKeyState(VK_SHIFT) < 0 && key != static_cast<int>(VK_SHIFT);
    const bool plain = !ctrl && !alt && !shift;
    if (plain && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        handled = FALSE;  // goes on and ends the edit
        return 0;
    }
    if (plain && vk == VK_TAB) return OnTabKey(WM_KEYDOWN, vk, 0, handled);
    std::string text = plain && vk == VK_BACK ? std::string() : VxDataType::CMultiKey(key, ctrl, alt, shift).ToString();
    SetWindowText(text);
    if (m_edit.m_hWnd) {
        int n = CharCount(text);
        SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(n, n));
        m_edit.SendMessage(EM_SCROLLCARET);
    }
    return 0;
}

LRESULT CListCombo::OnReflectedCommand(UINT, WPARAM w, LPARAM, BOOL& handled) {
    if (HIWORD(w) != CBN_KILLFOCUS) {
        handled = FALSE;
        return 0;
    }
    // Focus moving between the combo and its own edit field, or into its open list of
    // choices (the drop button was pressed), is no end of the edit.
    if (IsEditorWindow(GetFocus()) || !IsWindowVisible() || GetDroppedState()) return 0;
    EndEdit();
    return 0;
}

bool CListCombo::IsButtonPressed() const {
    if (!m_bHot) return false;
    POINT at{GET_X_LPARAM(GetMessagePos()), GET_Y_LPARAM(GetMessagePos())};
    ScreenToClient(&at);
    CRect area = m_rcButton;
    if (!(m_nFlags & ITEM_FLAGS_COMBO_EDIT)) GetClientRect(&area);  // a drop-down list is one button
    const bool down = GetAsyncKeyState(m_bSwapped ? VK_RBUTTON : VK_LBUTTON) < 0;
    return down && area.PtInRect(at);
}

LRESULT CListCombo::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC paint(m_hWnd);
    CRect client;
    GetClientRect(&client);
    CMemoryDC dc(paint, client);
    CRect clip = paint.m_ps.rcPaint;
    const bool buttonOnly = clip == m_rcButton;
    if (!buttonOnly && Platform::IsWindow(m_hList)) {
        // The list's own picture behind the combo's parts.
        POINT origin{0, 0};
        MapWindowPoints(m_hList, &origin, 1);
        POINT old;
        SetViewportOrgEx(dc, -origin.x, -origin.y, &old);
        Platform::SendMessage(m_hList, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)), 0);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }
    if (!(m_nFlags & ITEM_FLAGS_COMBO_EDIT) && !buttonOnly) {
        dc.FillSolidRect(&m_rcItem, m_clrHighlight);
        const int sel = GetCurSel();
        const std::string text = sel >= 0 ? GetLBText(sel) : std::string();
        if (!text.empty()) {
            HGDIOBJ old = dc.SelectFont(GetFont());
            dc.SetTextColor(m_clrHighlightText);
            dc.SetBkMode(TRANSPARENT);
            CRect rc = m_rcItem;
            rc.OffsetRect(1, 1);
            dc.DrawText(text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            dc.SelectFont(old);
        }
    }
    CRect button = m_rcButton;
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLDOWN | (IsButtonPressed() ? DFCS_PUSHED | DFCS_FLAT : 0));
    return 0;
}

LRESULT CListCombo::OnMouseMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;  // the combo's own handling goes on (a press opens the list)
    m_bHot = true;
    InvalidateRect(&m_rcButton, FALSE);
    if (message == WM_MOUSEMOVE && !m_bTracking) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        m_bTracking = TrackMouseEvent(&track) != FALSE;
    }
    return 0;
}

LRESULT CListCombo::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    m_bTracking = false;
    InvalidateRect(&m_rcButton, FALSE);
    return 0;
}

void CListCombo::EndEdit() {
    std::string text;
    if (m_nFlags & ITEM_FLAGS_COMBO_EDIT) {
        text = GetWindowText();
    } else {
        int sel = GetCurSel();
        // Leaving a drop-down list with nothing chosen stores nothing (as Esc does),
        // rather than erasing the cell.
        if (sel < 0) m_nExitKey = EXIT_ESCAPE;
        else text = GetLBText(sel);
    }
    HWND self = m_hWnd;
    NotifyDone(self, m_hList, *this, text, nullptr);
    if (Platform::IsWindow(self)) Platform::ShowWindow(self, SW_HIDE);
}

// ---- date picker ------------------------------------------------------------------------------

CListDate::~CListDate() {
    if (IsWindow()) DestroyWindow();
}

bool CListDate::IsEditorWindow(HWND hwnd) const {
    return m_hWnd && hwnd && (hwnd == m_hWnd || Platform::IsChild(m_hWnd, hwnd));
}

bool CListDate::ShowDateBox(int item, int subItem, HWND list, const RECT& cell, int flags, SYSTEMTIME& st) {
    Begin(item, subItem, flags);
    m_hList = list;
    if (IsWindow()) DestroyWindow();
    DWORD style = WS_CHILD | WS_CLIPCHILDREN;
    if (flags & ITEM_FLAGS_DATETIME_NONE) style |= DTS_SHOWNONE;
    if (flags & ITEM_FLAGS_TIME_ONLY) style |= DTS_UPDOWN;
    HWND picker = CreateWindowEx(0, "SysDateTimePick32", "", style, cell.left + 3, cell.top + 2,
                                 cell.right - 3 - (cell.left + 3), cell.bottom - 2 - (cell.top + 2), list);
    if (!picker) return false;
    if (!SubclassWindow(picker)) {
        Platform::DestroyWindow(picker);
        return false;
    }
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    MakeFont();
    SendMessage(DTM_SETMCFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
    SetFont(static_cast<HFONT>(m_font.m_hObject));
    // The user's short date and time formats, as the cells show them.
    const std::string date = GetLocaleInfo(LOCALE_SSHORTDATE), time = GetLocaleInfo(LOCALE_STIMEFORMAT);
    SetFormat((flags & ITEM_FLAGS_DATE_ONLY) ? date : (flags & ITEM_FLAGS_TIME_ONLY) ? time : date + " " + time);
    if (flags & ITEM_FLAGS_TIME_ONLY) {
        SYSTEMTIME now;
        GetSystemTime(&now);
        st.wYear = now.wYear, st.wMonth = now.wMonth, st.wDay = now.wDay, st.wDayOfWeek = now.wDayOfWeek;
    }
    const bool none = !(flags & ITEM_FLAGS_TIME_ONLY) && st.wYear == 0;
    SetSystemTime(none ? GDT_NONE : GDT_VALID, &st);
    ShowWindow(SW_SHOW);
    SetFocus();
    return true;
}

LRESULT CListDate::OnChar(UINT, WPARAM ch, LPARAM, BOOL& handled) {
    if (!IsExitKey(ch)) {
        handled = FALSE;
        return 0;
    }
    OnExitCharacter(ch);
    return 0;
}

LRESULT CListDate::OnKillFocus(UINT, WPARAM newFocus, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (!IsWindowVisible()) return 0;
    // The picker's own parts (its calendar, its fields) keep the edit going.
    if (IsEditorWindow(static_cast<HWND>(newFocus)) || IsEditorWindow(GetFocus())) return 0;
    std::string text = "1";
    m_date = SYSTEMTIME();
    if (GetSystemTime(&m_date) == GDT_NONE) {
        m_date = SYSTEMTIME();
        text = "0";
    }
    if (m_nFlags & ITEM_FLAGS_DATE_ONLY) m_date.wHour = m_date.wMinute = m_date.wSecond = m_date.wMilliseconds = 0;
    if (m_nFlags & ITEM_FLAGS_TIME_ONLY) m_date.wYear = m_date.wMonth = m_date.wDayOfWeek = m_date.wDay = 0;
    HWND self = m_hWnd;
    NotifyDone(self, m_hList, *this, text, &m_date);
    if (Platform::IsWindow(self)) Platform::ShowWindow(self, SW_HIDE);
    return 0;
}

LRESULT CListDate::OnReflectedNotify(UINT, WPARAM, LPARAM l, BOOL& handled) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(l);
    if (hdr->code != DTN_CLOSEUP) {
        handled = FALSE;
        return 0;
    }
    SetFocus();
    return 0;
}

}  // namespace ListCtrl
