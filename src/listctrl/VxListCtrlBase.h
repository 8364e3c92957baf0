// What the record lists share whatever their row type: the totals row and its handler,
// cell colours and fonts from the column styles of the skin (row colours, a referenced
// column's style first, text colours by cell text, colours by the value's sign against
// a default row, the half-second change colours), editor formats and flags, and the
// posting of gestures. The row templates answer the three questions it asks per cell.
#pragma once

#include <bitset>
#include <string>

#include "datatype/VxParam.h"
#include "listctrl/ListGestures.h"
#include "skin/list/SkinListCtrl.h"

// The text of a totals row, asked per column (the row after the last row).
class CVxListCtrlStatHandler {
public:
    virtual ~CVxListCtrlStatHandler() = default;
    virtual bool GetStatText(const ListCtrl::CListColumn& column, std::string& text) = 0;
};

class CVxListCtrlBase : public Skin::CSkinListCtrl {
public:
    // Change states of a cell.
    enum : int { kUnchanged = 0, kRose = 1, kFell = 2 };

    explicit CVxListCtrlBase(const std::string& agentName);

    // Rows of the shown store, plus the totals row while a totals handler is set.
    int GetItemCount() override;
    bool GetItemColors(int row, int columnPosition, Platform::COLORREF& background, Platform::COLORREF& text) override;
    Platform::HFONT GetItemFont(int row, int columnPosition) override;
    int GetColumnFormat(int row, int columnPosition) override;
    int GetColumnFlags(int row, int columnPosition) override;

    // Installs (or with null removes) the totals row; returns the previous handler.
    CVxListCtrlStatHandler* SetStatHandler(CVxListCtrlStatHandler* handler);
    CVxListCtrlStatHandler* GetStatHandler() const { return m_pStatHandler; }

    // True (the default): in-place edits are stored by the list and then announced.
    // False: the list stores nothing and announces the edited copy; the owner stores it.
    bool m_bCommitEdits = true;

protected:
    // The rows of the shown store.
    virtual int GetRowCount() const = 0;
    // The change state of a cell (kUnchanged, kRose, kFell).
    virtual int GetCellChange(int row, int columnIndex) const = 0;
    // -1 when the cell's value orders below that of a default row, 1 above, 0 neither.
    virtual int CompareWithDefault(int row, int columnIndex) = 0;

    // Column indexes; an index beyond the set's size always counts as in it.
    using ColumnSet = std::bitset<64>;
    // Repaints the cells of a row whose column index is in the set, and those whose
    // colours follow one of them ("RefColumn").
    void InvalidateColumns(int row, const ColumnSet& indexes);
    // The columns of the set whose marks show: their style has an update colour or font.
    ColumnSet ShowingMarks(const ColumnSet& marked);

    bool IsTotalsRow(int row) { return m_pStatHandler && row == GetRowCount(); }
    // The totals row's text in the column with this index ("" when none).
    std::string GetStatCellText(int columnIndex);
    // Change marks are kept while the skin styles changes or an editor is open.
    bool IsTrackingChanges() const { return HasChangeStyles() || IsEditing(); }
    // The list window is shown and the row at least partly in view.
    bool IsRowInView(int row);
    // Posts ("ListCtrl", "MouseAction"), ("ColName", caption), (gesture, type name) and,
    // with rowCount >= 0, ("RowCount", "", rowCount) from the list's agent.
    void PostGesture(const std::string& gesture, const std::string& typeName, const std::string& caption,
                     VxDataType::CVxParam param, int rowCount = -1);
    // The caption of the column with this index ("" when none).
    std::string CaptionOfIndex(int columnIndex) const;

private:
    // Column styles may refer to other columns ("RefColumn"); a chain that comes back to
    // a column already on it stops there.
    struct Visited;
    void ApplyCellColors(int row, int position, Platform::COLORREF& background, Platform::COLORREF& text, Visited& visited);
    Platform::HFONT CellFont(int row, int position, Visited& visited);

    CVxListCtrlStatHandler* m_pStatHandler = nullptr;
};
