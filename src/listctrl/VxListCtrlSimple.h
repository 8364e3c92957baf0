// The keyless list of the event log: rows of one record type appended in arrival order
// (oldest on top), shown through column accessors of text members; no updates, keys,
// sorting, filters, totals or change marks. With a row limit the oldest rows give way
// to new ones, so a long run cannot grow the list without bound.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "listctrl/VxListCtrlBase.h"
#include "listctrl/columns/ItemPtr.h"

template <class T>
class CVxListCtrlSimple : public CVxListCtrlBase {
public:
    using AccessorPtr = boost::shared_ptr<VxDataType::CVxStructItemPtrBase<T>>;

    explicit CVxListCtrlSimple(const std::string& agentName) : CVxListCtrlBase(agentName) { m_bSortOnHeaderClick = 0; }
    ~CVxListCtrlSimple() override {
        if (IsWindow()) DestroyWindow();
    }

    // Adds a plain text column (no editor) showing a member of the row.
    template <class M>
    int AddColumn(M T::*member, const std::string& title, int width) {
        m_ColumnAccessors.push_back(AccessorPtr(new VxDataType::CVxStructItemPtr<T, M T::*>(member)));
        return ListCtrl::CListImpl::AddColumn(title, width, ListCtrl::ITEM_FORMAT_NONE, 0);
    }

    // Appends a row at the bottom; the rows in view stay where they are. Beyond the row
    // limit the oldest row is dropped first.
    void AddItem(const T& row) {
        if (m_nMaxRows > 0 && static_cast<int>(m_Rows.size()) >= m_nMaxRows) {
            m_Rows.pop_front();
            ListCtrl::CListImpl::DeleteItem(0);
        }
        m_Rows.push_back(row);
        InsertItem(static_cast<int>(m_Rows.size()) - 1);
    }
    int GetCount() const { return static_cast<int>(m_Rows.size()); }
    const T& GetRowAt(int row) const { return m_Rows[static_cast<std::size_t>(row)]; }
    // 0 (the default): no limit.
    void SetMaxRows(int rows) { m_nMaxRows = rows; }

    int CollectSelectedRows(std::vector<T>& rows) const {
        for (int row : m_setSelected) {
            if (row >= 0 && row < GetCount()) rows.push_back(GetRowAt(row));
        }
        return static_cast<int>(rows.size());
    }

    std::string GetItemText(int row, int columnIndex) override {
        if (columnIndex < 0 || columnIndex >= static_cast<int>(m_ColumnAccessors.size()) || row < 0 || row >= GetCount())
            return std::string();
        return m_ColumnAccessors[static_cast<std::size_t>(columnIndex)]->GetText(GetRowAt(row));
    }

    bool SetItemText(int row, int columnIndex, const char* text) override {
        if (columnIndex < 0 || columnIndex >= static_cast<int>(m_ColumnAccessors.size()) || row < 0 || row >= GetCount())
            return false;
        return m_ColumnAccessors[static_cast<std::size_t>(columnIndex)]->SetText(m_Rows[static_cast<std::size_t>(row)],
                                                                                text ? text : "");
    }

    void OnListNotify(int row, int, int code, const ListCtrl::CListColumn& column) override {
        if (code == ListCtrl::LCN_RIGHTCLICK) {
            std::vector<T> rows;
            const int count = CollectSelectedRows(rows);
            PostGesture(ListGesture::kRightClicked, ListGesture::RowsTypeName<T>(), column.title, rows, count);
            return;
        }
        if (row < 0 || row >= GetCount()) return;
        const char* gesture = code == ListCtrl::LCN_LEFTCLICK  ? ListGesture::kLeftClicked
                              : code == ListCtrl::LCN_DBLCLICK ? ListGesture::kDoubleClicked
                              : code == ListCtrl::LCN_MODIFIED ? ListGesture::kModified
                                                               : nullptr;
        if (gesture) PostGesture(gesture, ListGesture::RowTypeName<T>(), column.title, GetRowAt(row));
    }

protected:
    int GetRowCount() const override { return GetCount(); }
    int GetCellChange(int, int) const override { return kUnchanged; }
    int CompareWithDefault(int, int) override { return 0; }

    std::deque<T> m_Rows;
    std::vector<AccessorPtr> m_ColumnAccessors;
    int m_nMaxRows = 0;
};
