// Cell colours, fonts, formats and flags of the record lists, the totals row, and the
// gesture posts.
#include "listctrl/VxListCtrlBase.h"

namespace {

using Skin::CSkinListCtrl;

constexpr Platform::COLORREF kNoColour = CSkinListCtrl::kNoColour;

// A colour of kNoColour leaves out as it is, so a run of calls works as layers: the last one that
// carries a real colour wins.
void Take(Platform::COLORREF candidate, Platform::COLORREF& out) {
    if (candidate != kNoColour) out = candidate;
}

}  // namespace

// The positions on the current "RefColumn" chain.
struct CVxListCtrlBase::Visited {
    static constexpr int kMax = 32;
    int positions[kMax];
    int count = 0;

    // False when the position is on the chain already (or the chain is too long).
    bool Enter(int position) {
        // A full chain is refused in the same way as a repeat, which keeps the array in bounds and
        // also limits how deep ApplyCellColors and CellFont can recurse.
        if (count == kMax) return false;
        for (int i = 0; i < count; ++i) {
            if (positions[i] == position) return false;
        }
        positions[count++] = position;
        return true;
    }
};

CVxListCtrlBase::CVxListCtrlBase(const std::string& agentName) : CSkinListCtrl(agentName) {}

// With 5 stored rows and a handler the count is 6, and row 5 is the one IsTotalsRow recognises.
int CVxListCtrlBase::GetItemCount() { return GetRowCount() + (m_pStatHandler ? 1 : 0); }

CVxListCtrlStatHandler* CVxListCtrlBase::SetStatHandler(CVxListCtrlStatHandler* handler) {
    CVxListCtrlStatHandler* previous = m_pStatHandler;
    // The pointer is switched before InsertItem because GetItemCount reads it. The list never
    // deletes a handler, so the caller keeps ownership of both the old and the new one.
    m_pStatHandler = handler;
    InsertItem(-1);  // scroll ranges and a repaint for the row that came or went
    return previous;
}

std::string CVxListCtrlBase::GetStatCellText(int columnIndex) {
    const int position = FindColumn(columnIndex);
    ListCtrl::CListColumn column;
    std::string text;
    // Text that a handler writes while returning false is dropped, and the cell stays empty.
    if (m_pStatHandler && position >= 0 && GetColumn(position, column) && m_pStatHandler->GetStatText(column, text))
        return text;
    return std::string();
}

std::string CVxListCtrlBase::CaptionOfIndex(int columnIndex) const {
    ListCtrl::CListColumn column;
    const int position = FindColumn(columnIndex);
    return position >= 0 && GetColumn(position, column) ? column.title : std::string();
}

void CVxListCtrlBase::InvalidateColumns(int row, const ColumnSet& indexes) {
    if (indexes.none()) return;
    InvalidateCells(row, [&](int position) {
        // The cell's own value, then the columns its colours follow.
        Visited visited;
        // Follows the same "RefColumn" links as the colours. If A refers to B and B to C, a change
        // in C repaints A as well. The walk ends without a repaint at a column with no reference,
        // an unknown title or a repeated position.
        for (int p = position; p >= 0 && visited.Enter(p);) {
            const int index = GetColumnIndex(p);
            // An index outside 0..63 cannot be looked up in the set (test would throw), so it
            // counts as changed: a needless repaint rather than a stale cell.
            if (index < 0 || index >= static_cast<int>(indexes.size()) || indexes.test(static_cast<std::size_t>(index)))
                return true;
            const CColumnStyle* style = FindColumnStyle(p);
            if (!style || style->refColumn.empty()) return false;
            p = FindColumnByTitle(style->refColumn);
        }
        return false;
    });
}

CVxListCtrlBase::ColumnSet CVxListCtrlBase::ShowingMarks(const ColumnSet& marked) {
    ColumnSet showing;
    for (std::size_t index = 0; index < marked.size(); ++index) {
        if (!marked.test(index)) continue;
        // The set holds column indexes while styles are found by position, hence the conversion.
        const CColumnStyle* style = FindColumnStyle(FindColumn(static_cast<int>(index)));
        showing[index] = style && style->showsChanges;
    }
    return showing;
}

bool CVxListCtrlBase::IsRowInView(int row) {
    return IsWindow() && IsWindowVisible() && IsItemVisible(row, -1, true);
}

void CVxListCtrlBase::PostGesture(const std::string& gesture, const std::string& typeName, const std::string& caption,
                                  VxDataType::CVxParam param, int rowCount) {
    Dispatcher::CTopic topic(Dispatcher::Item("ListCtrl", "MouseAction"));
    topic.AddItem(Dispatcher::Item("ColName", caption));
    topic.AddItem(Dispatcher::Item(gesture, typeName));
    // Zero is still posted, for example for a right click with no rows selected; only a negative
    // count leaves the item out.
    if (rowCount >= 0) topic.AddItem(Dispatcher::Item("RowCount", std::string(), rowCount));
    GetAgent().Post(topic, std::move(param));
}

bool CVxListCtrlBase::GetItemColors(int row, int position, Platform::COLORREF& background, Platform::COLORREF& text) {
    Visited visited;
    ApplyCellColors(row, position, background, text, visited);
    return true;
}

void CVxListCtrlBase::ApplyCellColors(int row, int position, Platform::COLORREF& background, Platform::COLORREF& text, Visited& visited) {
    const Platform::COLORREF rowBackground = row % 2 == 0 ? GetEvenRowBackground() : GetOddRowBackground();
    background = rowBackground != kNoColour ? rowBackground : GetColour(COLOUR_BACKGROUND);
    text = GetColour(COLOUR_ITEM_TEXT);
    // The totals row lies one past the last stored row, so it must return before GetCellChange and
    // CompareWithDefault are asked about a row the store does not have.
    if (IsTotalsRow(row)) {
        Take(GetStatBackground(), background);
        Take(GetStatText(), text);
        return;
    }
    const CColumnStyle* style = FindColumnStyle(position);
    if (!style || !visited.Enter(position)) return;
    if (!style->refColumn.empty()) {
        const int referenced = FindColumnByTitle(style->refColumn);
        // The referenced column is applied first, as a base for this column's own colours. The
        // call starts by resetting both colours to the row defaults, so running it after any Take
        // below would wipe out this column's style.
        if (referenced >= 0) ApplyCellColors(row, referenced, background, text, visited);
    }
    const int index = GetColumnIndex(position);
    // The change state and the sign come from this column's own value; the referenced column has
    // already used its own in the nested call.
    const int change = GetCellChange(row, index);
    Take(style->background, background);
    Take(style->text, text);
    FindCellTextColor(position, style, row, text);
    // The comparison with the default row is made only when the style has a colour that depends on
    // its result.
    const bool bySign = style->background1 != kNoColour || style->background2 != kNoColour ||
                        style->text1 != kNoColour || style->text2 != kNoColour;
    const int sign = bySign ? CompareWithDefault(row, index) : 0;
    if (sign < 0) Take(style->background1, background);
    if (sign > 0) Take(style->background2, background);
    // Change colours come after the sign colours and so cover them while a mark lasts. A fallen
    // value takes backgroundUpdate2 if that is set and otherwise keeps backgroundUpdate; the text
    // colours below follow the same order.
    if (change != kUnchanged) Take(style->backgroundUpdate, background);
    if (change == kFell) Take(style->backgroundUpdate2, background);
    if (sign < 0) Take(style->text1, text);
    if (sign > 0) Take(style->text2, text);
    if (change != kUnchanged) Take(style->textUpdate, text);
    if (change == kFell) Take(style->textUpdate2, text);
}

Platform::HFONT CVxListCtrlBase::GetItemFont(int row, int position) {
    if (IsTotalsRow(row)) return GetStatFont() ? GetStatFont() : GetListFontHandle();
    Visited visited;
    return CellFont(row, position, visited);
}

Platform::HFONT CVxListCtrlBase::CellFont(int row, int position, Visited& visited) {
    const CColumnStyle* style = FindColumnStyle(position);
    if (!style || !visited.Enter(position)) return GetListFontHandle();
    // Unlike colours, fonts are not layered: the first match is returned. The update font beats
    // the normal one, and the referenced column is asked only when this column supplies neither.
    if (style->fontUpdate && GetCellChange(row, GetColumnIndex(position)) != kUnchanged) return style->fontUpdate;
    if (style->fontNormal) return style->fontNormal;
    if (!style->refColumn.empty()) {
        const int referenced = FindColumnByTitle(style->refColumn);
        // The shared visited record makes a circular chain end in the list font.
        if (referenced >= 0) return CellFont(row, referenced, visited);
    }
    return GetListFontHandle();
}

int CVxListCtrlBase::GetColumnFormat(int row, int position) {
    if (IsTotalsRow(row)) return ListCtrl::ITEM_FORMAT_NONE;
    return CSkinListCtrl::GetColumnFormat(row, position);
}

int CVxListCtrlBase::GetColumnFlags(int row, int position) {
    const int flags = CSkinListCtrl::GetColumnFlags(row, position);
    // Only the three lowest bits survive on the totals row, so flags of 13 become 5.
    return IsTotalsRow(row) ? flags & 7 : flags;
}
