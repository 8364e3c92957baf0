// The record list: rows of one record type T kept by key (T's key function), shown
// through the skinned list, with cells, sorting and change marks from the column
// accessors. N = 0 shows rows in storage order; N = 1 shows the newest first (display
// index = count - 1 - storage position). Every row index taken or returned is a display
// index of the shown store: the filtered store while a filter handler is set, else the
// store of all rows. Updates mark cells that rose or fell for half a second (one timer of
// the list's agent clears every mark due) while the skin styles changes; gestures are
// posted as ListGestures.h says. All on the user-interface thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/function.hpp>

#include "dispatcher/MarkEnds.h"
#include "listctrl/VxListCtrlBase.h"
#include "listctrl/columns/ItemPtr.h"
#include "platform/ui/Shell.h"

// Decides which rows a filtered list shows.
template <class T>
class CVxListCtrlFilterHandler {
public:
    virtual ~CVxListCtrlFilterHandler() = default;
    virtual bool Accept(const T& row) = 0;
};

namespace VxListDetail {

// Row types with an "InstrumentID" member answer it as the instrument of their rows.
template <class T, class = void>
struct HasInstrumentID : std::false_type {};
template <class T>
struct HasInstrumentID<T, std::void_t<decltype(std::declval<const T&>().InstrumentID)>>
    : std::is_same<std::decay_t<decltype(std::declval<const T&>().InstrumentID)>, VxDataType::CVxTypeInstrumentID> {};

// The row a cell's value is compared with for the colours by sign of the column styles
// ("Background1"/"Text1" below it, "Background2"/"Text2" above it): a default row,
// unless a row type says otherwise.
template <class T>
struct ColourReference {
    static T Make() { return T{}; }
};

}  // namespace VxListDetail

template <class T, int N, class Key, Key (T::*GetKeyFn)() const>
class CVxListCtrl : public CVxListCtrlBase {
    static_assert(N == 0 || N == 1, "N is 0 (storage order) or 1 (newest first)");

public:
    using Row = T;
    using KeyType = Key;
    using Accessor = VxDataType::CVxStructItemPtrBase<T>;
    using AccessorPtr = boost::shared_ptr<Accessor>;

    // One row: the row as last stored, its change marks (two bits per column index
    // 0..31: 0 unchanged, 1 rose, 2 fell), when its marks are due to be cleared (none:
    // the clock's zero) and its storage position.
    struct CItem {
        T m_Row;
        std::uint64_t m_ChangeBits = 0;
        std::chrono::steady_clock::time_point m_HighlightDue{};
        int m_Index = 0;

        CItem() = default;
        explicit CItem(const T& row) : m_Row(row) {}
        int GetChangeBits(int column) const {
            return column >= 0 && column < 32 ? static_cast<int>((m_ChangeBits >> (2 * column)) & 3u) : 0;
        }
        void SetChangeBits(int column, int state) {
            if (column < 0 || column >= 32) return;
            m_ChangeBits &= ~(std::uint64_t{3} << (2 * column));
            m_ChangeBits |= std::uint64_t(state & 3) << (2 * column);
        }
    };

    // A row store: items by key (an item keeps its address while stored) and the
    // storage order. Indexes are display indexes unless named storage positions.
    class CItemArray {
    public:
        std::map<Key, CItem> m_Map;
        std::vector<CItem*> m_Order;

        int GetCount() const { return static_cast<int>(m_Order.size()); }
        // The item at a storage position.
        CItem* GetAt(int position) const { return m_Order[static_cast<std::size_t>(position)]; }
        // The item at a display index.
        CItem* ItemAt(int display) const { return GetAt(ToStorage(display)); }
        int ToStorage(int display) const { return N == 0 ? display : GetCount() - 1 - display; }
        int ToDisplay(int position) const { return N == 0 ? position : GetCount() - 1 - position; }

        int Find(const Key& key) const {
            auto it = m_Map.find(key);
            return it == m_Map.end() ? -1 : ToDisplay(it->second.m_Index);
        }
        // Stores a new key at a display position (-1 or beyond the end: after the last
        // row) or replaces the row, marks and their due time of a present key in place.
        int Insert(const CItem& item, int display) {
            const Key key = (item.m_Row.*GetKeyFn)();
            auto it = m_Map.find(key);
            if (it != m_Map.end()) {
                it->second.m_Row = item.m_Row;
                it->second.m_ChangeBits = item.m_ChangeBits;
                it->second.m_HighlightDue = item.m_HighlightDue;
                return ToDisplay(it->second.m_Index);
            }
            const int count = GetCount();
            const int d = static_cast<int>(std::min<unsigned>(static_cast<unsigned>(display), static_cast<unsigned>(count)));
            const int s = N == 0 ? d : count - d;
            CItem* stored = &m_Map.emplace(key, item).first->second;
            m_Order.insert(m_Order.begin() + s, stored);
            Renumber(s);
            return d;
        }
        void RemoveAt(int display) {
            const int s = ToStorage(display);
            const Key key = (GetAt(s)->m_Row.*GetKeyFn)();
            m_Order.erase(m_Order.begin() + s);
            m_Map.erase(key);
            Renumber(s);
        }
        bool Remove(const Key& key) {
            const int d = Find(key);
            if (d < 0) return false;
            RemoveAt(d);
            return true;
        }
        void Clear() {
            m_Order.clear();
            m_Map.clear();
        }
        void Swap(int i, int j) {
            std::swap(m_Order[static_cast<std::size_t>(i)], m_Order[static_cast<std::size_t>(j)]);
            m_Order[static_cast<std::size_t>(i)]->m_Index = i;
            m_Order[static_cast<std::size_t>(j)]->m_Index = j;
        }
        void Reverse() {
            std::reverse(m_Order.begin(), m_Order.end());
            Renumber(0);
        }
        // Stable, ascending by the accessor's order of the rows.
        void Sort(const Accessor& accessor) {
            if (m_Order.empty()) return;
            std::stable_sort(m_Order.begin(), m_Order.end(),
                             [&accessor](const CItem* a, const CItem* b) { return accessor.Less(a->m_Row, b->m_Row); });
            Renumber(0);
        }

    private:
        void Renumber(int from) {
            for (std::size_t i = static_cast<std::size_t>(from); i < m_Order.size(); ++i) m_Order[i]->m_Index = static_cast<int>(i);
        }
    };

    explicit CVxListCtrl(const std::string& agentName) : CVxListCtrlBase(agentName) {}
    ~CVxListCtrl() override {
        m_fnInstrumentID.clear();
        if (IsWindow()) DestroyWindow();  // editors and inputs go while the rows exist
    }

    // ---- columns --------------------------------------------------------------------------

    // Adds a column shown through an accessor of the binding (a member pointer, getter,
    // function or callback pair; listctrl/columns/ItemPtr.h). Returns its position.
    template <class Binding>
    int AddColumn(const std::string& title, Binding binding, int width, int format = 0, int flags = 0) {
        m_ColumnAccessors.push_back(AccessorPtr(new VxDataType::CVxStructItemPtr<T, Binding>(std::move(binding))));
        return ListCtrl::CListImpl::AddColumn(title, width, format, flags);
    }
    // Adds a column record shown through a shared accessor.
    int AddColumn(const ListCtrl::CListColumn& column, const AccessorPtr& accessor) {
        m_ColumnAccessors.push_back(accessor);
        return AddColumnRecord(column);
    }
    // Removes every column and its accessor; rows stay.
    void DeleteAllColumns() {
        CancelEdit(0, false, -1);
        m_ColumnAccessors.clear();
        RemoveAllColumns();
    }
    const std::vector<AccessorPtr>& GetColumnAccessors() const { return m_ColumnAccessors; }

    // ---- reading --------------------------------------------------------------------------

    CItemArray& GetItems() { return m_pFilterHandler ? m_FilteredItems : m_AllItems; }
    const CItemArray& GetItems() const { return m_pFilterHandler ? m_FilteredItems : m_AllItems; }
    CItemArray& GetAllItems() { return m_AllItems; }
    int GetCount() const { return GetItems().GetCount(); }
    // The row at a display index of the shown store (the index must be valid).
    const T* GetRowAt(int display) const { return &GetItems().ItemAt(display)->m_Row; }
    static Key KeyOf(const T& row) { return (row.*GetKeyFn)(); }
    // The display index of the row with row's key, -1 when none.
    int IndexOfRow(const T& row) const { return GetItems().Find(KeyOf(row)); }
    // Copies the stored row with the record's key over the record: true; false and the
    // record untouched when the list has none.
    bool LookupRow(T& row) const {
        const int d = IndexOfRow(row);
        if (d < 0) return false;
        row = *GetRowAt(d);
        return true;
    }
    bool GetSelectedIndexes(std::vector<int>& indexes) const {
        indexes.clear();
        const int count = GetCount();
        for (int row : m_setSelected) {
            if (row >= 0 && row < count) indexes.push_back(row);
        }
        return !indexes.empty();
    }
    int GetSelectedRows(std::vector<T>& rows) const {
        const int count = GetCount();
        for (int row : m_setSelected) {
            if (row >= 0 && row < count) rows.push_back(*GetRowAt(row));
        }
        return static_cast<int>(rows.size());
    }

    // ---- writing --------------------------------------------------------------------------

    // Inserts a row with a new key at a display position (-1: after the last row, 0: on
    // top), or updates the row of a known key in place, marking each shown cell whose
    // value rose or fell. Only the cells that change on screen are repainted (their text
    // or colour, their marks, values read outside the row, and the totals row when a
    // value it sums changed). Returns the display index, -1 when the filter rejects the
    // row.
    int UpdateItem(const T& row, int position = N == 1 ? 0 : -1) {
        const Key key = KeyOf(row);
        int d = GetItems().Find(key);
        if (m_pFilterHandler && d >= 0) m_AllItems.Insert(CItem(row), position);
        SetSortColumn(-1);
        if (d < 0) return InsertNew(row, position);
        CItem* item = GetItems().ItemAt(d);
        const std::uint64_t marksBefore = item->m_ChangeBits;
        const bool tracking = IsTrackingChanges();
        const bool inView = IsRowInView(d);
        const bool totalsInView = GetStatHandler() && IsRowInView(GetCount());
        ColumnSet changedColumns;  // values that changed: the totals row sums them
        ColumnSet redrawnColumns;  // cells that look different
        bool marked = false;
        if (tracking || inView || totalsInView) {
            const bool mark = tracking && inView && HasChangeStyles();
            if (tracking) item->m_ChangeBits = 0;
            for (int p = 0; p < GetColumnCount(); ++p) {
                const int c = GetColumnIndex(p);
                if (c < 0 || c >= static_cast<int>(m_ColumnAccessors.size())) continue;
                const Accessor& a = *m_ColumnAccessors[static_cast<std::size_t>(c)];
                // A value read outside the row is repainted anyway (and only compared for marks).
                const bool outside = a.ReadsOutsideRow();
                int state = kUnchanged;
                if (tracking || !outside) state = a.Less(item->m_Row, row) ? kRose : a.Less(row, item->m_Row) ? kFell : kUnchanged;
                if (c < static_cast<int>(changedColumns.size())) {
                    const bool valueMoved = state != kUnchanged || outside;
                    if (valueMoved) changedColumns.set(static_cast<std::size_t>(c));
                    // A cell whose text may carry a mark looks new when only the mark came
                    // or went (a figure's rates came in and gave the same value).
                    if (inView && (valueMoved || *a.MayAppend() != '\0') &&
                        (outside || LooksDifferent(a, item->m_Row, row)))
                        redrawnColumns.set(static_cast<std::size_t>(c));
                }
                if (state == kUnchanged || !tracking) continue;
                CancelEdit(d, true, c);
                if (mark) {
                    item->SetChangeBits(c, state);
                    marked = true;
                }
            }
        }
        if (m_pFilterHandler && !m_pFilterHandler->Accept(row)) {
            CancelEdit(d, false, -1);  // rows from d on move up
            GetItems().RemoveAt(d);
            if (IsWindow()) ListCtrl::CListImpl::DeleteItem(d);
            return -1;
        }
        if (marked) item->m_HighlightDue = m_HighlightEnds.Add(key);
        item->m_Row = row;
        if (totalsInView && changedColumns.any()) InvalidateItem(GetCount(), -1);
        if (inView) InvalidateColumns(d, redrawnColumns | ShowingMarks(MarkedColumns(marksBefore ^ item->m_ChangeBits)));
        return d;
    }

    // Inserts a row at a display position; a row whose key is listed is updated instead
    // (so the selection never shifts as if a row had come).
    int AddItem(const T& row, int position = N == 1 ? 0 : -1) {
        if (GetItems().Find(KeyOf(row)) >= 0) return UpdateItem(row, position);
        SetSortColumn(-1);
        return InsertNew(row, position);
    }

    // Removes the row with this key from both stores; false when the shown store does
    // not hold it.
    bool DeleteItem(const Key& key) {
        const int d = GetItems().Find(key);
        if (m_pFilterHandler) m_AllItems.Remove(key);
        if (d < 0) return false;
        CancelEdit(d, false, -1);
        GetItems().RemoveAt(d);
        ListCtrl::CListImpl::DeleteItem(d);
        return true;
    }
    bool DeleteRow(const T& row) { return DeleteItem(KeyOf(row)); }

    void DeleteAllItems() {
        CancelEdit(0, false, -1);
        m_AllItems.Clear();
        m_FilteredItems.Clear();
        ResetSelection();
        ResetScrollBars(-1, Platform::SB_BOTH, true);
        if (IsWindow()) Invalidate(TRUE);
    }

    // The option pages' delete, up and down buttons.
    int DeleteSelectedItems() {
        std::vector<int> selected;
        GetSelectedIndexes(selected);
        for (std::size_t i = 0; i < selected.size(); ++i) {
            DeleteRow(T(*GetRowAt(selected[i] - static_cast<int>(i))));
        }
        return static_cast<int>(selected.size());
    }
    bool MoveSelectedItemsUp() {
        std::vector<int> selected;
        GetSelectedIndexes(selected);
        bool moved = false;
        for (std::size_t k = 0; k < selected.size(); ++k) {
            const int row = selected[k];
            if (static_cast<int>(k) >= row) continue;  // a block already at the top stays
            MoveRow(row, row - 1);
            moved = true;
        }
        if (moved && IsWindow()) Invalidate(TRUE);
        return moved;
    }
    bool MoveSelectedItemsDown() {
        std::vector<int> selected;
        GetSelectedIndexes(selected);
        const int count = GetCount();
        const int n = static_cast<int>(selected.size());
        bool moved = false;
        for (int k = 0; k < n; ++k) {
            const int row = selected[static_cast<std::size_t>(n - 1 - k)];
            if (row >= count - 1 - k) continue;  // a block already at the bottom stays
            MoveRow(row, row + 1);
            moved = true;
        }
        if (moved && IsWindow()) Invalidate(TRUE);
        return moved;
    }

    // Shows only the rows the handler accepts (null: all rows again). The selection,
    // focus and anchor are cleared, since their indexes would name other rows now.
    CVxListCtrlFilterHandler<T>* SetFilterHandler(CVxListCtrlFilterHandler<T>* handler) {
        CVxListCtrlFilterHandler<T>* previous = m_pFilterHandler;
        CancelEdit(0, false, -1);
        SetSortColumn(-1);
        m_FilteredItems.Clear();
        if (handler) {
            for (int d = 0; d < m_AllItems.GetCount(); ++d) {
                const CItem* item = m_AllItems.ItemAt(d);
                if (handler->Accept(item->m_Row)) m_FilteredItems.Insert(CItem(item->m_Row), -1);
            }
        }
        m_pFilterHandler = handler;
        ResetSelection();
        InsertItem(-1);
        return previous;
    }

    // Clears the marks of every row due by `until` (a row marked again since its entry
    // was queued waits for its later entry) and, unless it is pending, sets the timer for
    // the next row due. The timer calls it when it fires.
    void ClearDueHighlights(std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now()) {
        m_HighlightEnds.EndDue(until);
    }

    // The instrument of rows without an instrument member (default: none).
    boost::function<VxDataType::CVxTypeInstrumentID(const T&)> m_fnInstrumentID;

    // ---- the list core's questions ----------------------------------------------------------

    std::string GetItemText(int row, int columnIndex) override {
        if (columnIndex < 0 || columnIndex >= static_cast<int>(m_ColumnAccessors.size())) return std::string();
        if (row >= 0 && row < GetCount()) return m_ColumnAccessors[static_cast<std::size_t>(columnIndex)]->GetText(*GetRowAt(row));
        return IsTotalsRow(row) ? GetStatCellText(columnIndex) : std::string();
    }

    bool SetItemText(int row, int columnIndex, const char* text) override {
        m_bEditRefused = false;
        if (row < 0 || row >= GetCount() || columnIndex < 0 || columnIndex >= static_cast<int>(m_ColumnAccessors.size()))
            return false;
        CItem* item = GetItems().ItemAt(row);
        T edited = item->m_Row;
        if (!m_ColumnAccessors[static_cast<std::size_t>(columnIndex)]->SetText(edited, text ? text : "")) {
            m_bEditRefused = true;  // not a value of the column: nothing stored or announced
            return false;
        }
        const Key oldKey = KeyOf(item->m_Row);
        const Key newKey = KeyOf(edited);
        if (!m_bCommitEdits) {
            if (!(oldKey < newKey) && !(newKey < oldKey)) {
                PostGesture(ListGesture::kModified, ListGesture::RowTypeName<T>(), CaptionOfIndex(columnIndex), edited);
            }
            return false;
        }
        if (!(oldKey < newKey) && !(newKey < oldKey)) {
            item->m_Row = edited;
            item->m_ChangeBits = 0;
            item->m_HighlightDue = {};
            if (m_pFilterHandler) m_AllItems.Insert(CItem(edited), -1);
            return true;
        }
        if (m_AllItems.Find(newKey) >= 0) {
            Platform::MessageBox(m_hWnd, "字段重复，修改失败！", "错误", Platform::MB_OK | Platform::MB_ICONERROR);
            return false;
        }
        m_AllItems.Remove(oldKey);
        m_AllItems.Insert(CItem(edited), row);
        if (m_pFilterHandler) {
            m_FilteredItems.RemoveAt(row);
            if (m_pFilterHandler->Accept(edited)) m_FilteredItems.Insert(CItem(edited), row);
            else ListCtrl::CListImpl::DeleteItem(row);
        }
        return true;
    }

    void OnListNotify(int row, int columnIndex, int code, const ListCtrl::CListColumn& column) override {
        (void)columnIndex;
        if (code == ListCtrl::LCN_RIGHTCLICK) {
            std::vector<T> rows;
            const int count = GetSelectedRows(rows);
            PostGesture(ListGesture::kRightClicked, ListGesture::RowsTypeName<T>(), column.title, rows, count);
            return;
        }
        if (row < 0 || row >= GetCount()) return;
        switch (code) {
        case ListCtrl::LCN_LEFTCLICK:
            PostGesture(ListGesture::kLeftClicked, ListGesture::RowTypeName<T>(), column.title, *GetRowAt(row));
            break;
        case ListCtrl::LCN_DBLCLICK:
            PostGesture(ListGesture::kDoubleClicked, ListGesture::RowTypeName<T>(), column.title, *GetRowAt(row));
            break;
        case ListCtrl::LCN_MODIFIED:
            if (m_bCommitEdits && !m_bEditRefused) {
                PostGesture(ListGesture::kModified, ListGesture::RowTypeName<T>(), column.title, *GetRowAt(row));
            }
            m_bEditRefused = false;
            break;
        default:
            break;
        }
    }

    void ReverseItems() override {
        CancelEdit(0, false, -1);
        GetItems().Reverse();
        if (IsWindow()) Invalidate(FALSE);
    }

    // Shows the rows ascending by the column (descending with `reverse`); rows of equal
    // value keep their order ascending and appear reversed descending.
    void SortItems(int columnIndex, bool reverse) override {
        if (columnIndex < 0 || columnIndex >= static_cast<int>(m_ColumnAccessors.size())) return;
        CancelEdit(0, false, -1);
        CItemArray& items = GetItems();
        items.Sort(*m_ColumnAccessors[static_cast<std::size_t>(columnIndex)]);
        if (reverse == (N == 0)) items.Reverse();
        if (IsWindow()) Invalidate(FALSE);
    }

    VxDataType::CVxTypeInstrumentID GetItemInstrumentID(int row) override {
        if (row < 0 || row >= GetCount()) return VxDataType::CVxTypeInstrumentID();
        const T& stored = *GetRowAt(row);
        if constexpr (VxListDetail::HasInstrumentID<T>::value) {
            return stored.InstrumentID;
        } else {
            return m_fnInstrumentID ? m_fnInstrumentID(stored) : VxDataType::CVxTypeInstrumentID();
        }
    }

    // An open edit follows its row by key through inserts, deletes, sorts and filters.
    std::shared_ptr<const void> GetItemIdentity(int row) override {
        if (row < 0 || row >= GetCount()) return nullptr;
        return std::make_shared<const Key>(KeyOf(*GetRowAt(row)));
    }
    int FindItemByIdentity(const std::shared_ptr<const void>& identity) override {
        return identity ? GetItems().Find(*static_cast<const Key*>(identity.get())) : -1;
    }

protected:
    int GetRowCount() const override { return GetCount(); }
    int GetCellChange(int row, int columnIndex) const override {
        return row >= 0 && row < GetCount() ? GetItems().ItemAt(row)->GetChangeBits(columnIndex) : kUnchanged;
    }
    int CompareWithDefault(int row, int columnIndex) override {
        if (row < 0 || row >= GetCount() || columnIndex < 0 || columnIndex >= static_cast<int>(m_ColumnAccessors.size()))
            return 0;
        return SideOfReference(*m_ColumnAccessors[static_cast<std::size_t>(columnIndex)], *GetRowAt(row));
    }

    std::vector<AccessorPtr> m_ColumnAccessors;
    CItemArray m_AllItems;
    CItemArray m_FilteredItems;
    CVxListCtrlFilterHandler<T>* m_pFilterHandler = nullptr;
    // Rows whose marks are to be cleared, by due time, with the timer that clears them.
    Dispatcher::CMarkEnds<Key> m_HighlightEnds{
        GetAgent(), [this](const Key& key, std::chrono::steady_clock::time_point due) { EndHighlight(key, due); }};

private:
    // Where a row's value lies against the colour reference: -1 below, 1 above, 0 level.
    static int SideOfReference(const Accessor& a, const T& row) {
        static const T reference = VxListDetail::ColourReference<T>::Make();
        return a.Less(row, reference) ? -1 : a.Less(reference, row) ? 1 : 0;
    }
    // A cell shows its text, and its colours follow the text and the side of the colour
    // reference (marks aside): a new value with the same text on the same side draws the
    // same cell.
    static bool LooksDifferent(const Accessor& a, const T& before, const T& after) {
        return a.GetText(before) != a.GetText(after) || SideOfReference(a, before) != SideOfReference(a, after);
    }
    // The columns that have a change state in the marks (two bits per column index).
    static ColumnSet MarkedColumns(std::uint64_t marks) {
        ColumnSet columns;
        for (std::size_t c = 0; c < 32; ++c) columns[c] = ((marks >> (2 * c)) & 3u) != 0;
        return columns;
    }
    // Clears a row's marks when the end that comes due is its latest one (a row marked
    // again since waits for its later end).
    void EndHighlight(const Key& key, std::chrono::steady_clock::time_point due) {
        const int d = GetItems().Find(key);
        if (d < 0) return;
        CItem* item = GetItems().ItemAt(d);
        if (item->m_HighlightDue != due) return;
        const ColumnSet marked = ShowingMarks(MarkedColumns(item->m_ChangeBits));
        item->m_ChangeBits = 0;
        item->m_HighlightDue = {};
        InvalidateColumns(d, marked);
    }

    // A row whose key the shown store lacks: into all rows and, when accepted, into the
    // filtered store; the list core learns of the new display row.
    int InsertNew(const T& row, int position) {
        if (position >= 0) CancelEdit(position, false, -1);  // rows from `position` on move down
        int d = m_AllItems.Insert(CItem(row), position);
        if (m_pFilterHandler) d = m_pFilterHandler->Accept(row) ? m_FilteredItems.Insert(CItem(row), position) : -1;
        InsertItem(d);
        return d;
    }
    // Exchanges two adjacent display rows and carries the selection with the moved one.
    void MoveRow(int from, int to) {
        CItemArray& items = GetItems();
        items.Swap(items.ToStorage(from), items.ToStorage(to));
        m_setSelected.erase(from);
        m_setSelected.insert(to);
    }

    bool m_bEditRefused = false;
};
