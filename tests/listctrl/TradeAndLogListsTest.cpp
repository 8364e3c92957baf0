// The trades pane's lists with their statistics rule, and the event log's keyless list.
#include <gtest/gtest.h>

#include <cmath>

#include "ListTestSupport.h"
#include "listctrl/TradeLists.h"
#include "listctrl/VxListCtrlSimple.h"

using namespace VxDataType;
using namespace ListTest;

namespace {

// Instrument and direction are fixed, so trades built with the default offset fall into one
// statistics row, and a test opens another row just by passing a different offset.
CVxStructTrade Trade(const char* tradeID, double volume, double price, double commission,
                     CVxEnumOffsetFlag offset = CVxEnumOffsetFlag::Open) {
    CVxStructTrade t;
    t.InstrumentID = "rb2410";
    t.TradeID = tradeID;
    t.Direction = CVxEnumDirection::Buy;
    t.Offset = offset;
    t.Volume = CVxTypeVolume(volume);
    t.Price = CVxTypePrice(price);
    t.Commission = CVxTypeMoney(commission);
    return t;
}

class TradeLists : public ::testing::Test {
protected:
    void SetUp() override { UseProgramFolder(); }
    CVxListCtrlTrade detail{"ListCtrl成交记录", &CConfig::GetInstance().m_TradeColumnInfo};
    CVxListCtrlTradeStat statistics{"ListCtrl成交统计", &CConfig::GetInstance().m_TradeStatColumnInfo};
};

}  // namespace

// Each call feeds one trade to both lists: the detail list keeps a row per trade, while the
// statistics list merges trades of the same key into one row.
TEST_F(TradeLists, StatisticsAddUpTradesOfOneKey) {
    ApplyTradeToLists(detail, statistics, Trade("1", 2, 3500, 1.5));
    ASSERT_EQ(statistics.GetCount(), 1);
    EXPECT_EQ(statistics.GetRowAt(0)->Price.ToString(), "3500.000");

    ApplyTradeToLists(detail, statistics, Trade("2", 3, 3510, 2.5));
    ASSERT_EQ(statistics.GetCount(), 1);
    const CVxStructTrade& row = *statistics.GetRowAt(0);
    EXPECT_DOUBLE_EQ(row.Volume.value, 5);
    // The price is the volume-weighted mean: (2 * 3500 + 3 * 3510) / 5 = 17530 / 5 = 3506.
    EXPECT_EQ(row.Price.ToString(), "3506.000");
    EXPECT_DOUBLE_EQ(row.Commission.value, 4);
    EXPECT_EQ(row.TradeID.ToString(), "1");  // the first trade's other fields
    ASSERT_EQ(detail.GetCount(), 2);
    EXPECT_EQ(detail.GetRowAt(0)->TradeID.ToString(), "2");  // the later on top

    // The same trade again with another commission replaces its contribution.
    ApplyTradeToLists(detail, statistics, Trade("2", 3, 3510, 3.0));
    EXPECT_EQ(detail.GetCount(), 2);
    EXPECT_DOUBLE_EQ(statistics.GetRowAt(0)->Volume.value, 5);
    EXPECT_EQ(statistics.GetRowAt(0)->Price.ToString(), "3506.000");
    // The earlier delivery is taken out before the new one is added: 4 - 2.5 + 3 = 4.5. Adding
    // alone would give 7, and the volume would grow from 5 to 8.
    EXPECT_DOUBLE_EQ(statistics.GetRowAt(0)->Commission.value, 4.5);

    // The offset is part of the key: a close makes a second row, on top.
    ApplyTradeToLists(detail, statistics, Trade("3", 1, 3520, 0.5, CVxEnumOffsetFlag::Close));
    ASSERT_EQ(statistics.GetCount(), 2);
    EXPECT_EQ(statistics.GetRowAt(0)->Offset.code, CVxEnumOffsetFlag::Close);
}

// With a total volume of 0 a weighted mean would be 0 / 0, so the row has to keep the price it
// already has. The repeated trade "2" takes the replacing path with zero volumes as well.
TEST_F(TradeLists, TradesWithoutVolumeKeepAUsablePrice) {
    ApplyTradeToLists(detail, statistics, Trade("1", 0, 3500, 0));
    ApplyTradeToLists(detail, statistics, Trade("2", 0, 3600, 0));
    ApplyTradeToLists(detail, statistics, Trade("2", 0, 3600, 0));
    const CVxStructTrade& row = *statistics.GetRowAt(0);
    EXPECT_TRUE(std::isfinite(row.Price.value));
    EXPECT_EQ(row.Price.ToString(), "3500.000");
    // An earlier delivery that was the whole row leaves price 0 before the new one adds.
    CVxStructTrade only = Trade("9", 2, 3500, 1);
    CVxStructTrade again = AddTradeToStatistics(only, &only, Trade("9", 2, 3550, 1));
    // Volume 2 - 2 = 0 at price 0, then (0 * 0 + 2 * 3550) / 2 = 3550: nothing of the old 3500
    // remains in the mean.
    EXPECT_DOUBLE_EQ(again.Price.value, 3550);
    EXPECT_DOUBLE_EQ(again.Volume.value, 2);
}

namespace {

// The rows below are built by aggregate initialization, so the order of these members decides
// which text lands in which field.
struct LogLine {
    std::string time, level, category, message;
};

}  // namespace

TEST_F(UiFixture, TheLogListAppendsRowsInArrivalOrder) {
    CVxListCtrlSimple<LogLine> list("ListCtrl日志记录");
    ASSERT_TRUE(list.Create(host.m_hWnd, RECT{0, 0, 500, 300}, "", WS_CHILD | WS_VISIBLE, 0, 6001));
    // Column positions follow the order of these calls, not the order of the members: 0 is level,
    // 1 is time, 2 is message. The category has no column.
    list.AddColumn(&LogLine::level, "级别", 50);
    list.AddColumn(&LogLine::time, "时间", 200);
    list.AddColumn(&LogLine::message, "信息", 200);
    for (const char* m : {"c", "a", "b"}) list.AddItem(LogLine{"2024/03/05 09:30:15.000", "信息", "GLOBAL", m});
    EXPECT_EQ(list.GetItemText(0, 2), "c");
    EXPECT_EQ(list.GetItemText(2, 0), "信息");
    // Row 3 is one past the last of the three rows; asking for it gives empty text.
    EXPECT_EQ(list.GetItemText(3, 0), "");

    // A header click never reorders.
    RECT header;
    ASSERT_TRUE(list.GetColumnRect(2, header));
    Testing::Click(list.m_hWnd, (header.left + header.right) / 2, (header.top + header.bottom) / 2);
    EXPECT_EQ(list.GetItemText(0, 2), "c");

    // With a limit the oldest rows give way; the selection stays on the same rows.
    list.SelectItem(2, -1, 0);
    list.SetMaxRows(3);
    // The list is already at its limit of 3, so this fourth row pushes out "c" and leaves a, b, d.
    // The selected "b" moves from index 2 to index 1.
    list.AddItem(LogLine{"", "警告", "ORDER", "d"});
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 2), "a");
    CGestureRecorder recorder;
    recorder.Listen<LogLine>(ListGesture::kRightClicked);
    // The notification names row -1, yet the gesture still carries the selected rows.
    list.OnListNotify(-1, 0, ListCtrl::LCN_RIGHTCLICK, ListCtrl::CListColumn());
    ASSERT_TRUE(recorder.WaitFor(1));
    const auto* rows = param_cast<std::vector<LogLine>>(&recorder.got[0].param);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 1u);
    // A selection that had stayed at index 2 would deliver "d" here.
    EXPECT_EQ((*rows)[0].message, "b");
    EXPECT_EQ(recorder.got[0].topic.GetInt("RowCount"), 1);
}
