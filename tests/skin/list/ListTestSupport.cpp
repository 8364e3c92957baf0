// The list tests' table-backed list, recording parent, stand-in input and fixture.
#include "ListTestSupport.h"

#include <cstdio>
#include <cstdlib>

namespace ListTest {

// ---- the list ----------------------------------------------------------------------------

void CTestList::Fill(int count, int columns) {
    // Only the two tables change here; InsertItem is not called, so the control is not told of the
    // new rows.
    rows.clear();
    keys.clear();
    for (int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        rows.push_back(row);
        keys.push_back(100 + r);
    }
}

void CTestList::InsertRow(int at, std::vector<std::string> row, int key) {
    // Both tables change before InsertItem, so a GetItemCount or GetItemText call from inside it
    // already meets the new row. `at` may equal the row count, which appends.
    rows.insert(rows.begin() + at, std::move(row));
    keys.insert(keys.begin() + at, key);
    InsertItem(at);
}

void CTestList::RemoveRow(int at) {
    rows.erase(rows.begin() + at);
    keys.erase(keys.begin() + at);
    DeleteItem(at);
}

std::string CTestList::GetItemText(int row, int index) {
    // Recorded ahead of the range check, so requests for rows or columns that don't exist show up
    // in `asked` too.
    asked.emplace_back(row, index);
    if (row < 0 || row >= GetItemCount() || index < 0) return std::string();
    // Must come before the lookup below: with virtualRows set, `rows` may hold fewer rows than
    // GetItemCount reports.
    if (virtualRows >= 0) return "x";
    const auto& r = rows[static_cast<std::size_t>(row)];
    return index < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(index)] : std::string();
}

bool CTestList::GetItemColors(int row, int position, COLORREF& background, COLORREF& text) {
    // As the list templates do: the column's skin style, its update colours for a marked cell.
    const CColumnStyle* style = FindColumnStyle(position);
    // kNoColour, like a missing style, leaves the caller's colour as it came in. Later steps win:
    // style, then FindCellTextColor, then the update colours.
    if (!style) return true;
    if (style->background != kNoColour) background = style->background;
    if (style->text != kNoColour) text = style->text;
    FindCellTextColor(position, style, row, text);
    // Tests for the key alone, so an entry whose value is false still marks the cell.
    if (marked.count({row, position})) {
        if (style->backgroundUpdate != kNoColour) background = style->backgroundUpdate;
        if (style->textUpdate != kNoColour) text = style->textUpdate;
    }
    return true;
}

bool CTestList::SetItemText(int row, int index, const char* text) {
    stored.push_back(Stored{row, index, text});
    if (row >= 0 && row < GetItemCount() && index >= 0) {
        auto& r = rows[static_cast<std::size_t>(row)];
        // A short row grows to reach the column: with 3 texts, index 5 resizes it to 6 and leaves
        // 3 and 4 empty.
        if (index >= static_cast<int>(r.size())) r.resize(static_cast<std::size_t>(index) + 1);
        r[static_cast<std::size_t>(index)] = text;
    }
    return true;
}

std::shared_ptr<const void> CTestList::GetItemIdentity(int row) {
    if (!keyed || row < 0 || row >= GetItemCount()) return nullptr;
    // Each call makes a new object, so identities of one row differ as pointers and have to be
    // compared through FindItemByIdentity, which reads the key.
    return std::make_shared<int>(keys[static_cast<std::size_t>(row)]);
}

int CTestList::FindItemByIdentity(const std::shared_ptr<const void>& identity) {
    // The identity must be non-null and point to an int, as GetItemIdentity makes it. With
    // duplicate keys the first row wins.
    const int key = *static_cast<const int*>(identity.get());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return static_cast<int>(i);
    }
    return -1;
}

std::vector<int> CTestList::ColumnIndexes() const {
    std::vector<int> out;
    for (const CListColumn& c : m_aColumns) out.push_back(c.index);
    return out;
}

std::vector<int> CParent::Codes() const {
    std::vector<int> out;
    for (const Note& n : notes) out.push_back(n.code);
    return out;
}

// ---- the stand-in input ----------------------------------------------------------------------

CFakeInput::~CFakeInput() {
    if (IsWindow()) DestroyWindow();
}

HWND CFakeInput::Create(HWND list, const RECT& rc, std::function<VxDataType::CVxTypeInstrumentID()> instrument) {
    if (IsWindow()) DestroyWindow();
    m_hList = list;
    instrumentSource = std::move(instrument);
    // Created without WS_VISIBLE, so OnKillFocus sends nothing until the field is shown.
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | ES_AUTOHSCROLL, rc.left, rc.top, rc.right - rc.left,
                               rc.bottom - rc.top, list, 77);
    // Subclassing routes the edit's messages through this class's map; `creates` counts only the
    // fields that got this far.
    if (!edit || !SubclassWindow(edit)) return 0;
    ++creates;
    return m_hWnd;
}

void CFakeInput::SetValue(double value, int decimals) {
    shownValue = value;
    shownDecimals = decimals;
    char buf[64];
    // Values from 1e40 up show as "-", while shownValue keeps the number itself. Otherwise 12.5
    // with 2 decimals gives "12.50".
    if (value >= 1e40) std::snprintf(buf, sizeof buf, "-");
    else std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    SetWindowText(buf);
}

LRESULT CFakeInput::OnChar(UINT, WPARAM ch, LPARAM, BOOL& handled) {
    // Tab, Enter and Esc go to the list and not to the edit; other characters are left to the
    // edit's own handling.
    if (ch != 9 && ch != 13 && ch != 27) {
        handled = FALSE;
        return 0;
    }
    Platform::SendMessage(m_hList, WM_EDIT_KEY_END, ch, static_cast<LPARAM>(m_hWnd));
    return 0;
}

LRESULT CFakeInput::OnKillFocus(UINT, WPARAM newFocus, LPARAM, BOOL& handled) {
    // The edit still needs this message for its own focus handling, whether or not the list is
    // told.
    handled = FALSE;
    if (IsWindowVisible()) Platform::SendMessage(m_hList, WM_EDIT_DONE, m_hWnd, static_cast<LPARAM>(newFocus));
    return 0;
}

// ---- fixture ------------------------------------------------------------------------------------

void ListFixture::SetUp() {
    // An application already running, as after an earlier test in the same process, is accepted
    // too.
    ASSERT_TRUE(InitUiApplication() || IsUiApplicationRunning());
    ASSERT_TRUE(parent.Create(0, CRect(40, 40, 640, 540), "list", WS_POPUP | WS_VISIBLE));
}

void ListFixture::TearDown() {
    // The skin root is a global, cleared so that it doesn't carry over into the next test. The
    // list goes before the parent that owns its window.
    Skin::g_pSkinRoot = nullptr;
    if (list.IsWindow()) list.DestroyWindow();
    if (parent.IsWindow()) parent.DestroyWindow();
    Testing::Pump();
}

void ListFixture::Make(int columns, int count, int width, int height) {
    // Filled before the window exists, so the list finds its rows from its first message on.
    list.Fill(count, columns);
    ASSERT_TRUE(list.Create(parent, CRect(0, 0, width, height), "", WS_CHILD | WS_VISIBLE, 0, kListId));
    for (int c = 0; c < columns; ++c) list.AddColumn("C" + std::to_string(c), 80);
    list.ResetScrollBars(-1, SB_BOTH, true);
    Testing::Pump();
}

POINT ListFixture::CellPoint(int row, int position) {
    RECT rc;
    EXPECT_TRUE(list.GetCellRect(row, position, rc));
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

POINT ListFixture::HeaderPoint(int position, int dx) {
    RECT rc;
    EXPECT_TRUE(list.GetColumnRect(position, rc));
    // For a column from 80 to 160 the middle is 120, so a dx of 38 gives 158, just inside the
    // right edge.
    return POINT{(rc.left + rc.right) / 2 + dx, (rc.top + rc.bottom) / 2};
}

void ListFixture::Click(POINT pt, WPARAM keys) {
    // MK_LBUTTON goes with the press only, since by the release the button is no longer down.
    Testing::SendMouse(list, WM_LBUTTONDOWN, pt.x, pt.y, keys | MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, pt.x, pt.y, keys);
}

bool Near(COLORREF c, COLORREF expected, int tolerance) {
    // Each channel is compared by itself and the limit is included: at tolerance 12, 200 against
    // 212 passes and 213 does not.
    return std::abs(GetRValue(c) - GetRValue(expected)) <= tolerance &&
           std::abs(GetGValue(c) - GetGValue(expected)) <= tolerance &&
           std::abs(GetBValue(c) - GetBValue(expected)) <= tolerance;
}

}  // namespace ListTest
