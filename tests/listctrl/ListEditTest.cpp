// In-place edits as the list core commits them: stored and announced by option lists,
// refused texts that leave the row and announce nothing, duplicate keys refused with
// a message, and order lists that only announce the edited copy, where the cells that
// modify an order commit only on Enter or Tab; an open edit ends when filters, sorts or
// a dropped row renumber the shown rows.
#include <gtest/gtest.h>

#include <functional>

#include "ListTestSupport.h"
#include "listctrl/OptionLists.h"
#include "listctrl/OrderListColumns.h"
#include "listctrl/TradingLists.h"
#include "platform/ui/Shell.h"

using namespace VxDataType;
using namespace ListTest;

namespace {

// Ends an edit of a cell the way an editor does: the list's own -1505 record.
void CommitCell(HWND list, int row, int position, const std::string& text, int exitKey = ListCtrl::EXIT_ENTER) {
    ListCtrl::CListNotify n;
    n.hdr.hwndFrom = list;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    n.hdr.code = static_cast<UINT>(ListCtrl::LCN_ENDEDIT);
    n.item = row;
    n.subItem = position;
    n.exitKey = exitKey;
    n.text = text.c_str();
    SendMessage(list, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

struct MessageBoxes {
    std::vector<std::pair<std::string, std::string>> shown;
    MessageBoxes() {
        SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, UINT) {
            shown.emplace_back(text, caption);
            return IDOK;
        });
    }
    ~MessageBoxes() { SetMessageBoxTestHook(nullptr); }
};

}  // namespace

TEST_F(UiFixture, OptionListsStoreAndAnnounceTakenEdits) {
    CVxListCtrlAutoStopLoss list("StopLossListCtrl");
    ASSERT_TRUE(list.Create(host.m_hWnd, RECT{0, 0, 400, 200}, "", WS_CHILD | WS_VISIBLE, 0, 5001));
    list.AddColumn("合约", &CVxStructAutoStopLoss::InstrumentID, 100, ListCtrl::ITEM_FORMAT_EDIT);
    list.AddColumn("止损调整价位", &CVxStructAutoStopLoss::StopLoss, 100, ListCtrl::ITEM_FORMAT_EDIT);
    for (const char* id : {"cu1109", "al1109"}) {
        CVxStructAutoStopLoss row;
        row.InstrumentID = id;
        row.StopLoss = 3;
        list.UpdateItem(row);
    }
    CGestureRecorder recorder;
    recorder.Listen<CVxStructAutoStopLoss>(ListGesture::kModified, "StopLossListCtrl");
    MessageBoxes boxes;

    CommitCell(list.m_hWnd, 1, 1, "5");  // taken: stored, then announced with the stored row
    EXPECT_EQ(list.GetRowAt(1)->StopLoss, 5);
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(param_cast<CVxStructAutoStopLoss>(&recorder.got[0].param)->StopLoss, 5);
    EXPECT_EQ(recorder.got[0].topic.GetValue("ColName"), "止损调整价位");

    CommitCell(list.m_hWnd, 1, 1, "5x");  // not a number: nothing stored, nothing announced
    CommitCell(list.m_hWnd, 1, 1, "");
    EXPECT_EQ(list.GetRowAt(1)->StopLoss, 5);

    // A key that another row has: refused with a message; the unchanged row is announced.
    CommitCell(list.m_hWnd, 1, 0, "CU1109");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "字段重复，修改失败！");
    EXPECT_EQ(boxes.shown[0].second, "错误");
    EXPECT_EQ(list.GetRowAt(1)->InstrumentID.ToString(), "al1109");
    ASSERT_TRUE(recorder.WaitFor(2));
    Testing::Pump();
    ASSERT_EQ(recorder.got.size(), 2u);
    EXPECT_EQ(param_cast<CVxStructAutoStopLoss>(&recorder.got[1].param)->InstrumentID.ToString(), "al1109");

    // The row's own key in another case is the same key; a new key moves the row to it
    // at the same place.
    CommitCell(list.m_hWnd, 0, 0, "CU1109");
    EXPECT_EQ(list.GetRowAt(0)->InstrumentID.ToString(), "CU1109");
    CommitCell(list.m_hWnd, 1, 0, "zn1109");
    EXPECT_EQ(list.GetRowAt(1)->InstrumentID.ToString(), "zn1109");
    EXPECT_EQ(list.GetItems().Find("zn1109"), 1);
    EXPECT_EQ(list.GetItems().Find("al1109"), -1);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(list.GetItemInstrumentID(1), CVxTypeInstrumentID("zn1109"));
}

TEST_F(UiFixture, OrderListsAnnounceEditedCopiesOnEnterOrTabOnly) {
    CConfig::GetInstance().m_ListCtrlColumns["ListCtrl未成交单"] = {{"合约", 60}, {"报单价格", 80}, {"未成交手数", 60}};
    CVxListCtrlOrder list("ListCtrl未成交单", &CConfig::GetInstance().m_OrderColumnInfo);
    ASSERT_TRUE(list.AttachToControl(MakeControl(5002)));
    list.m_bCommitEdits = false;
    PinOrderListColumns(list, true);
    EXPECT_TRUE(list.GetColumnFlags(0, 1) & ListCtrl::ITEM_FLAGS_COMMIT_ON_KEY);
    EXPECT_EQ(list.GetColumnFormat(0, 1), ListCtrl::ITEM_FORMAT_NUMERIC);

    CVxStructOrder order;
    order.UniqueID = CVxOrderUniqueID(0x4001);
    order.InstrumentID = "IF2403";
    order.Price = CVxDescriptorPrice(CVxTypePrice(3500));
    order.Volume = CVxDescriptorVolume(CVxTypeVolume(2));
    order.VolumeTotal = CVxTypeVolume(2);
    list.UpdateItem(order);
    CGestureRecorder recorder;
    recorder.Listen<CVxStructOrder>(ListGesture::kModified, "ListCtrl未成交单");

    // A focus loss or a scroll ends the edit without a modification.
    CommitCell(list.m_hWnd, 0, 1, "3600", ListCtrl::EXIT_FOCUS);
    // Text that is no price never becomes one.
    CommitCell(list.m_hWnd, 0, 1, "36oo");
    CommitCell(list.m_hWnd, 0, 1, "-");
    // Enter: the edited copy goes out; the list keeps its row.
    CommitCell(list.m_hWnd, 0, 1, "3,600.2");
    ASSERT_TRUE(recorder.WaitFor(1));
    CommitCell(list.m_hWnd, 0, 2, "1", ListCtrl::EXIT_TAB);
    ASSERT_TRUE(recorder.WaitFor(2));
    Testing::Pump();
    ASSERT_EQ(recorder.got.size(), 2u);
    const CVxStructOrder* priced = param_cast<CVxStructOrder>(&recorder.got[0].param);
    ASSERT_NE(priced, nullptr);
    EXPECT_DOUBLE_EQ(priced->Price.price.value, 3600.2);
    EXPECT_EQ(recorder.got[0].topic.GetValue("ColName"), "报单价格");
    EXPECT_DOUBLE_EQ(param_cast<CVxStructOrder>(&recorder.got[1].param)->VolumeTotal.value, 1);
    EXPECT_EQ(recorder.got[1].topic.GetValue("ColName"), "未成交手数");
    EXPECT_DOUBLE_EQ(list.GetRowAt(0)->Price.price.value, 3500);

    // Without in-list modification the two cells have no editor.
    PinOrderListColumns(list, false);
    EXPECT_EQ(list.GetColumnFormat(0, 1), 0);
    EXPECT_EQ(list.GetColumnFlags(0, 1), ListCtrl::ITEM_FLAGS_RIGHT);
}

// An open editor names its row by display index; whatever renumbers the shown rows ends
// it, so the text typed never reaches another row.
TEST_F(UiFixture, RenumberingTheShownRowsEndsTheOpenEdit) {
    using Orders = CVxListCtrl<CVxStructOrder, 0, CVxOrderUniqueID, &CVxStructOrder::GetKey>;
    struct EvenIds : CVxListCtrlFilterHandler<CVxStructOrder> {
        bool Accept(const CVxStructOrder& row) override { return row.UniqueID.value % 2 == 0; }
    } even;
    struct NotZz : CVxListCtrlFilterHandler<CVxStructOrder> {
        bool Accept(const CVxStructOrder& row) override { return row.InstrumentID.ToString() != "zz"; }
    } notZz;
    auto order = [](std::uint32_t id, const char* instrument) {
        CVxStructOrder o;
        o.UniqueID = CVxOrderUniqueID(id);
        o.InstrumentID = instrument;
        return o;
    };
    struct Case {
        const char* what;
        CVxListCtrlFilterHandler<CVxStructOrder>* filterBefore;
        std::function<void(Orders&)> renumber;
    } cases[] = {
        {"a new filter", nullptr, [&](Orders& list) { list.SetFilterHandler(&even); }},
        {"the filter removed", &even, [](Orders& list) { list.SetFilterHandler(nullptr); }},
        {"a sort", nullptr, [](Orders& list) { list.SortItems(0, false); }},
        {"a reversal", nullptr, [](Orders& list) { list.ReverseItems(); }},
        {"the edited row dropped by the filter", &notZz,
         [&](Orders& list) { EXPECT_EQ(list.UpdateItem(order(2, "zz")), -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Orders list("ListCtrlRenumber");
        ASSERT_TRUE(list.Create(host.m_hWnd, RECT{0, 0, 400, 200}, "", WS_CHILD | WS_VISIBLE, 0, 5003));
        list.AddColumn("合约", &CVxStructOrder::InstrumentID, 100, ListCtrl::ITEM_FORMAT_EDIT);
        for (std::uint32_t id : {3u, 2u, 1u, 4u}) list.UpdateItem(order(id, "x"));
        if (c.filterBefore) list.SetFilterHandler(c.filterBefore);
        list.SetFocus();
        ASSERT_TRUE(list.EditItem(1, 0));
        ASSERT_TRUE(list.IsEditing());
        Testing::TypeText(GetFocus(), "typed");
        c.renumber(list);
        EXPECT_FALSE(list.IsEditing());
        // Enter on whatever has the focus now stores nothing anywhere.
        Testing::PressKey(GetFocus(), VK_RETURN);
        Testing::Pump();
        for (int d = 0; d < list.GetAllItems().GetCount(); ++d)
            EXPECT_NE(list.GetAllItems().ItemAt(d)->m_Row.InstrumentID.ToString(), "typed") << d;
        list.SetFilterHandler(nullptr);
        list.DestroyWindow();
    }
}
