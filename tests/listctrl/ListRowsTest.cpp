// Rows by key: display order of both kinds of list, selection that stays on the same
// rows through inserts, deletes and updates, filters, sorting, and the option pages'
// delete and move buttons.
#include <gtest/gtest.h>

#include <vector>

#include "ListTestSupport.h"
#include "listctrl/OptionLists.h"
#include "listctrl/TradingLists.h"

using namespace VxDataType;

namespace {

using NewestFirst = CVxListCtrl<CVxStructOrder, 1, CVxOrderUniqueID, &CVxStructOrder::GetKey>;
using InOrder = CVxListCtrl<CVxStructOrder, 0, CVxOrderUniqueID, &CVxStructOrder::GetKey>;

CVxStructOrder Order(std::uint32_t id, double price = 3500) {
    CVxStructOrder o;
    o.UniqueID = CVxOrderUniqueID(id);
    o.InstrumentID = "IF2403";
    o.Price = CVxDescriptorPrice(CVxTypePrice(price));
    return o;
}

// The keys of the shown rows, top to bottom.
template <class List>
std::vector<std::uint32_t> Shown(const List& list) {
    std::vector<std::uint32_t> ids;
    for (int d = 0; d < list.GetCount(); ++d) ids.push_back(list.GetRowAt(d)->UniqueID.value);
    return ids;
}

template <class List>
std::vector<std::uint32_t> SelectedIds(const List& list) {
    std::vector<CVxStructOrder> rows;
    list.GetSelectedRows(rows);
    std::vector<std::uint32_t> ids;
    for (const CVxStructOrder& row : rows) ids.push_back(row.UniqueID.value);
    return ids;
}

template <class List>
void Select(List& list, std::initializer_list<int> rows) {
    list.ResetSelection();
    for (int row : rows) list.SelectItem(row, -1, Platform::MK_CONTROL);
}

struct EvenIds : CVxListCtrlFilterHandler<CVxStructOrder> {
    bool Accept(const CVxStructOrder& row) override { return row.UniqueID.value % 2 == 0; }
};

}  // namespace

TEST(ListRows, DisplayOrderOfBothKinds) {
    NewestFirst newest("ListCtrlA");
    for (std::uint32_t id : {1u, 2u, 3u}) newest.AddItem(Order(id), 0);
    EXPECT_EQ(Shown(newest), (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(newest.GetItems().Find(CVxOrderUniqueID(1)), 2);
    EXPECT_EQ(newest.GetItems().GetAt(0)->m_Row.UniqueID.value, 1u);  // stored in arrival order
    newest.AddItem(Order(4), -1);                                      // the bottom: storage position 0
    EXPECT_EQ(Shown(newest), (std::vector<std::uint32_t>{3, 2, 1, 4}));
    EXPECT_EQ(newest.GetItems().GetAt(0)->m_Row.UniqueID.value, 4u);

    InOrder inOrder("ListCtrlB");
    inOrder.AddItem(Order(1), -1);
    inOrder.AddItem(Order(2), -1);
    inOrder.AddItem(Order(3), 0);
    inOrder.AddItem(Order(4), 99);  // beyond the end appends
    EXPECT_EQ(Shown(inOrder), (std::vector<std::uint32_t>{3, 1, 2, 4}));
    for (int d = 0; d < inOrder.GetCount(); ++d) EXPECT_EQ(inOrder.GetItems().ItemAt(d)->m_Index, d);

    // A known key keeps its row wherever it is; its values are replaced.
    EXPECT_EQ(newest.UpdateItem(Order(1, 3600), 0), 2);
    EXPECT_DOUBLE_EQ(newest.GetRowAt(2)->Price.price.value, 3600);
    EXPECT_EQ(newest.GetCount(), 4);
    EXPECT_TRUE(newest.DeleteItem(CVxOrderUniqueID(2)));
    EXPECT_FALSE(newest.DeleteItem(CVxOrderUniqueID(2)));
    EXPECT_EQ(Shown(newest), (std::vector<std::uint32_t>{3, 1, 4}));
}

TEST(ListRows, SelectionStaysOnTheSameRows) {
    NewestFirst list("ListCtrlSel");
    for (std::uint32_t id = 1; id <= 5; ++id) list.AddItem(Order(id), 0);  // shown 5 4 3 2 1
    Select(list, {1, 3});
    ASSERT_EQ(SelectedIds(list), (std::vector<std::uint32_t>{4, 2}));

    list.UpdateItem(Order(6), 0);  // a new order on top
    EXPECT_EQ(SelectedIds(list), (std::vector<std::uint32_t>{4, 2}));
    list.DeleteItem(CVxOrderUniqueID(5));  // a row above the selection goes
    EXPECT_EQ(SelectedIds(list), (std::vector<std::uint32_t>{4, 2}));
    list.DeleteItem(CVxOrderUniqueID(4));  // a selected row goes: it leaves the selection
    EXPECT_EQ(SelectedIds(list), (std::vector<std::uint32_t>{2}));
    list.UpdateItem(Order(3, 3700));  // an update moves nothing
    EXPECT_EQ(SelectedIds(list), (std::vector<std::uint32_t>{2}));

    // Adding a row whose key is listed updates it: no row moves, nothing shifts.
    const int count = list.GetCount();
    EXPECT_EQ(list.AddItem(Order(6, 3800), 0), 0);
    EXPECT_EQ(list.GetCount(), count);
    EXPECT_DOUBLE_EQ(list.GetRowAt(0)->Price.price.value, 3800);
    EXPECT_EQ(SelectedIds(list), (std::vector<std::uint32_t>{2}));

    std::vector<int> indexes;
    EXPECT_TRUE(list.GetSelectedIndexes(indexes));
    EXPECT_EQ(indexes, (std::vector<int>{2}));
    list.DeleteAllItems();
    EXPECT_FALSE(list.GetSelectedIndexes(indexes));
    std::vector<CVxStructOrder> kept(1);  // the caller's vector is only appended to
    EXPECT_EQ(list.GetSelectedRows(kept), 1);
}

TEST(ListRows, FiltersShowAcceptedRowsAndClearTheSelection) {
    InOrder list("ListCtrlFilter");
    for (std::uint32_t id = 1; id <= 6; ++id) list.AddItem(Order(id), -1);
    Select(list, {1, 4});
    EvenIds even;
    list.SetFilterHandler(&even);
    EXPECT_EQ(Shown(list), (std::vector<std::uint32_t>{2, 4, 6}));
    // The selected indexes named rows 2 and 5 of all rows; they would name other orders now.
    EXPECT_TRUE(SelectedIds(list).empty());

    // An update the filter rejects leaves the shown rows; all rows keep the new values.
    CVxStructOrder odd = Order(4, 3900);
    odd.UniqueID = CVxOrderUniqueID(4);
    struct Below3800 : CVxListCtrlFilterHandler<CVxStructOrder> {
        bool Accept(const CVxStructOrder& row) override { return row.Price.price.value < 3800; }
    } cheap;
    list.SetFilterHandler(&cheap);
    EXPECT_EQ(list.UpdateItem(odd, 0), -1);
    EXPECT_EQ(Shown(list), (std::vector<std::uint32_t>{1, 2, 3, 5, 6}));
    EXPECT_DOUBLE_EQ(list.GetAllItems().ItemAt(3)->m_Row.Price.price.value, 3900);
    // Accepted again, it comes back at the position given.
    EXPECT_EQ(list.UpdateItem(Order(4, 3500), 0), 0);
    EXPECT_EQ(Shown(list), (std::vector<std::uint32_t>{4, 1, 2, 3, 5, 6}));

    // Deleting a row the filter hides still removes it from all rows.
    list.UpdateItem(Order(5, 3999));
    EXPECT_FALSE(list.DeleteItem(CVxOrderUniqueID(5)));
    EXPECT_EQ(list.GetAllItems().Find(CVxOrderUniqueID(5)), -1);

    list.SetFilterHandler(nullptr);
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(ListRows, HeaderSortsGiveTheSameOrderOnBothKinds) {
    NewestFirst newest("ListCtrlSortA");
    InOrder inOrder("ListCtrlSortB");
    newest.AddColumn("报单价格", &CVxStructOrder::Price, 80);
    inOrder.AddColumn("报单价格", &CVxStructOrder::Price, 80);
    const std::vector<std::pair<std::uint32_t, double>> rows = {{1, 3500}, {2, 3600}, {3, 3500}, {4, 3400}};
    for (const auto& [id, price] : rows) {
        newest.AddItem(Order(id, price), 0);
        inOrder.AddItem(Order(id, price), -1);
    }
    // Shown before the sort: newest 4 3 2 1, in order 1 2 3 4.
    newest.SortItems(0, true);
    inOrder.SortItems(0, true);
    // Descending by price; the equal rows 1 and 3 in the reverse of their ascending order.
    EXPECT_EQ(Shown(inOrder), (std::vector<std::uint32_t>{2, 3, 1, 4}));
    EXPECT_EQ(Shown(newest), (std::vector<std::uint32_t>{2, 3, 1, 4}));
    inOrder.ReverseItems();
    EXPECT_EQ(Shown(inOrder), (std::vector<std::uint32_t>{4, 1, 3, 2}));
    newest.SortItems(0, false);
    EXPECT_EQ(Shown(newest), (std::vector<std::uint32_t>{4, 1, 3, 2}));
    newest.SortItems(5, true);  // no such column: nothing
    EXPECT_EQ(Shown(newest), (std::vector<std::uint32_t>{4, 1, 3, 2}));
}

TEST(ListRows, OptionButtonsDeleteAndMoveTheSelectedRows) {
    CVxListCtrlPaneConfig list("m_ListPane");
    for (const char* name : {"a", "b", "c", "d"}) {
        CVxStructPaneConfig pane;
        pane.PaneName = name;
        list.UpdateItem(pane);
    }
    auto names = [&list] {
        std::string s;
        for (int d = 0; d < list.GetCount(); ++d) s += list.GetRowAt(d)->PaneName;
        return s;
    };
    Select(list, {0, 2});
    EXPECT_TRUE(list.MoveSelectedItemsUp());  // only c moves: a is at the top already
    EXPECT_EQ(names(), "acbd");
    std::vector<int> selected;
    list.GetSelectedIndexes(selected);
    EXPECT_EQ(selected, (std::vector<int>{0, 1}));
    Select(list, {2, 3});
    EXPECT_FALSE(list.MoveSelectedItemsDown());
    Select(list, {1, 2});
    EXPECT_TRUE(list.MoveSelectedItemsDown());
    EXPECT_EQ(names(), "adcb");
    Select(list, {1, 3});
    EXPECT_EQ(list.DeleteSelectedItems(), 2);
    EXPECT_EQ(names(), "ac");
    EXPECT_EQ(list.GetItemInstrumentID(0), CVxTypeInstrumentID());  // panes have no instrument
}

TEST(ListRows, PositionListsPlaceRowsAsTheirPaneAsks) {
    ListTest::UseProgramFolder();
    const CConfig& config = CConfig::GetInstance();
    CVxListCtrlPosition positions("ListCtrl持仓", &config.m_PositionColumnInfo);
    auto position = [](const char* id, int exchange = 1) {
        CVxStructPosition p;
        p.InstrumentID = id;
        p.ExchangeID = exchange;
        return p;
    };
    for (const char* id : {"a", "b", "c"}) positions.UpdateItem(position(id), -1);
    EXPECT_EQ(positions.UpdateItem(position("n"), 1), 1);
    EXPECT_EQ(positions.UpdateItem(position("z"), 10), 4);
    EXPECT_EQ(positions.UpdateItem(position("b"), 10), 2);
    EXPECT_EQ(positions.UpdateItem(position("b", 2), -1), 5);  // another exchange: another row
    EXPECT_EQ(positions.IndexOfRow(position("n")), 1);
    EXPECT_EQ(positions.GetItemInstrumentID(1), CVxTypeInstrumentID("n"));
    EXPECT_EQ(positions.GetItemInstrumentID(6), CVxTypeInstrumentID());
    EXPECT_FALSE(positions.DeleteRow(position("q")));

    CVxListCtrlPositionDetail details("ListCtrl持仓明细", &config.m_PositionDetailColumnInfo);
    for (const char* trade : {"1", "2", "3"}) {
        CVxStructPositionDetail d;
        d.InstrumentID = "m2405";
        d.TradeID = trade;
        details.UpdateItem(d);
    }
    EXPECT_EQ(details.GetRowAt(0)->TradeID.ToString(), "3");  // the newest on top
    EXPECT_EQ(details.GetRowAt(2)->TradeID.ToString(), "1");
    CVxStructPositionDetail first;
    first.InstrumentID = "m2405";
    first.TradeID = "1";
    EXPECT_EQ(details.IndexOfRow(first), 2);
}

// A row keeps a change mark for each column index 0 to 31; a column of a higher index is
// never marked and marking it leaves the others' marks as they are.
TEST(ListRows, OnlyColumnIndexesBelow32CarryChangeMarks) {
    InOrder::CItem item;
    item.SetChangeBits(0, CVxListCtrlBase::kRose);
    item.SetChangeBits(31, CVxListCtrlBase::kFell);
    const std::uint64_t marks = item.m_ChangeBits;
    for (int column : {32, 33, 40, 63, 64, 1000, -1}) {
        item.SetChangeBits(column, CVxListCtrlBase::kRose);
        EXPECT_EQ(item.GetChangeBits(column), CVxListCtrlBase::kUnchanged) << column;
        EXPECT_EQ(item.m_ChangeBits, marks) << column;
    }
    EXPECT_EQ(item.GetChangeBits(0), CVxListCtrlBase::kRose);
    EXPECT_EQ(item.GetChangeBits(31), CVxListCtrlBase::kFell);
    EXPECT_EQ(item.GetChangeBits(30), CVxListCtrlBase::kUnchanged);
}
