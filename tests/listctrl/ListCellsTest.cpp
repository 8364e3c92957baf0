// Cells of a shown quote list: change marks set by updates of rows in view and cleared
// by the list's one half-second timer, the colour rules of the column styles (sign colours,
// change colours, reference columns, chains that loop, text colours), the totals row,
// and gestures published with copies of the rows.
#include <gtest/gtest.h>

#include <chrono>

#include "ListTestSupport.h"
#include "listctrl/TradingLists.h"

using namespace VxDataType;
using namespace ListTest;

namespace {

constexpr int kListId = 3101;
const std::chrono::steady_clock::time_point kNoDue{};
constexpr COLORREF kRise = RGB(250, 10, 10), kFall = RGB(10, 250, 10), kUp = RGB(255, 200, 200),
                   kDown = RGB(200, 255, 200), kOwnBack = RGB(1, 2, 3), kRefText = RGB(4, 5, 6),
                   kRb = RGB(9, 9, 9);

CVxStructQuote Quote(const char* id, double last, double bid = 3499) {
    CVxStructQuote q;
    q.InstrumentID = id;
    q.PreSettlementPrice = CVxTypePrice(3500);
    q.LastPrice = CVxTypePrice(last);
    q.BidPrice1 = CVxTypePrice(bid);
    q.AskPrice1 = CVxTypePrice(bid + 2);
    return q;
}

class QuoteListTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        CConfig::GetInstance().m_ListCtrlColumns["ListCtrl报价表"] = {
            {"合约", 60}, {"最新价", 80}, {"涨跌幅", 80}, {"买价", 80}, {"卖价", 80}};
        ColumnStyle(kListId, "涨跌幅").m_Colors = {{"Text1", kFall}, {"Text2", kRise}};
        Skin::CSkinElement& last = ColumnStyle(kListId, "最新价");
        last.m_Strings["RefColumn"] = "涨跌幅";
        last.m_Colors = {{"BackgroundUpdate", kUp}, {"BackgroundUpdate2", kDown}};
        // Two columns referring to each other.
        ColumnStyle(kListId, "买价").m_Strings["RefColumn"] = "卖价";
        ColumnStyle(kListId, "买价").m_Colors["Background"] = kOwnBack;
        ColumnStyle(kListId, "卖价").m_Strings["RefColumn"] = "买价";
        ColumnStyle(kListId, "卖价").m_Colors["Text"] = kRefText;
        // Text colours by the cell's text.
        auto rb = std::make_shared<Skin::CSkinElement>();
        rb->m_Colors["TextColor"] = kRb;
        ColumnStyle(kListId, "合约").m_Children["rb"] = rb;

        list = std::make_unique<CVxListCtrlQuote>("ListCtrl报价表", &CConfig::GetInstance().m_QuoteColumnInfo);
        ASSERT_TRUE(list->AttachToControl(MakeControl(kListId)));
        ASSERT_TRUE(list->HasChangeStyles());
    }
    void TearDown() override {
        list.reset();
        UiFixture::TearDown();
    }
    int Marks(int row, int columnIndex) { return list->GetItems().ItemAt(row)->GetChangeBits(columnIndex); }
    COLORREF Background(int row, int position) {
        COLORREF background = 0, text = 0;
        list->GetItemColors(row, position, background, text);
        return background;
    }
    COLORREF Text(int row, int position) {
        COLORREF background = 0, text = 0;
        list->GetItemColors(row, position, background, text);
        return text;
    }

    std::unique_ptr<CVxListCtrlQuote> list;
};

}  // namespace

TEST_F(QuoteListTest, ChangedCellsAreMarkedForHalfASecond) {
    EXPECT_EQ(list->UpdateItem(Quote("rb2410", 3500)), 0);
    EXPECT_EQ(list->UpdateItem(Quote("rb2410", 3500)), 0);  // the same instrument: one row
    EXPECT_EQ(list->GetCount(), 1);

    list->UpdateItem(Quote("rb2410", 3510, 3498));  // last price up, bid down
    EXPECT_EQ(Marks(0, 0), CVxListCtrlBase::kUnchanged);
    EXPECT_EQ(Marks(0, 1), CVxListCtrlBase::kRose);
    EXPECT_EQ(Marks(0, 2), CVxListCtrlBase::kRose);  // the change ratio rose with it
    EXPECT_EQ(Marks(0, 3), CVxListCtrlBase::kFell);
    EXPECT_EQ(Background(0, 1), kUp);
    EXPECT_NE(list->GetItems().ItemAt(0)->m_HighlightDue, kNoDue);
    ASSERT_TRUE(Testing::PumpUntil([&] { return list->GetItems().ItemAt(0)->m_ChangeBits == 0; }));
    EXPECT_EQ(list->GetItems().ItemAt(0)->m_HighlightDue, kNoDue);
    EXPECT_NE(Background(0, 1), kUp);

    list->UpdateItem(Quote("rb2410", 3505));  // a fall
    EXPECT_EQ(Marks(0, 1), CVxListCtrlBase::kFell);
    EXPECT_EQ(Background(0, 1), kDown);
    list->UpdateItem(Quote("rb2410", 3505));  // nothing changed: the marks go at once
    EXPECT_EQ(list->GetItems().ItemAt(0)->m_ChangeBits, 0u);
}

TEST_F(QuoteListTest, OneTimerClearsTheMarksOfEveryRowDue) {
    for (int i = 0; i < 10; ++i) list->UpdateItem(Quote(("c" + std::to_string(100 + i)).c_str(), 3500));
    Dispatcher::CDispatcher& dispatcher = *Dispatcher::CDispatcher::GetInstance();
    const std::size_t timersBefore = dispatcher.TimerCount();
    for (int i = 0; i < 10; ++i) list->UpdateItem(Quote(("c" + std::to_string(100 + i)).c_str(), 3510));
    EXPECT_EQ(dispatcher.TimerCount(), timersBefore + 1);
    // A row marked again stays marked until its later due time.
    const auto firstDue = list->GetItems().ItemAt(0)->m_HighlightDue;
    ASSERT_TRUE(Testing::PumpUntil([&] { return std::chrono::steady_clock::now() > firstDue - std::chrono::milliseconds(200); }));
    list->UpdateItem(Quote("c100", 3520));
    list->ClearDueHighlights(firstDue + std::chrono::milliseconds(100));  // the other rows, due just after
    EXPECT_EQ(Marks(0, 1), CVxListCtrlBase::kRose);
    for (int row = 1; row < 10; ++row) EXPECT_EQ(list->GetItems().ItemAt(row)->m_ChangeBits, 0u) << row;
    ASSERT_TRUE(Testing::PumpUntil([&] { return list->GetItems().ItemAt(0)->m_ChangeBits == 0; }));
    EXPECT_EQ(dispatcher.TimerCount(), timersBefore);
}

TEST_F(QuoteListTest, RowsOutOfViewGetNoMarks) {
    for (int i = 0; i < 60; ++i) list->UpdateItem(Quote(("c" + std::to_string(100 + i)).c_str(), 3500));
    ASSERT_FALSE(list->IsItemVisible(59, -1, true));
    list->UpdateItem(Quote("c159", 3600));
    EXPECT_EQ(list->GetItems().ItemAt(59)->m_ChangeBits, 0u);
    EXPECT_EQ(list->GetItems().ItemAt(59)->m_HighlightDue, kNoDue);
    EXPECT_DOUBLE_EQ(list->GetRowAt(59)->LastPrice.value, 3600);  // the data still changes
    // A hidden list marks nothing either.
    list->ShowWindow(SW_HIDE);
    list->UpdateItem(Quote("c100", 3600));
    EXPECT_EQ(list->GetItems().ItemAt(0)->m_ChangeBits, 0u);
}

TEST_F(QuoteListTest, ColourRules) {
    list->UpdateItem(Quote("rb2410", 3510));  // above the previous settlement
    list->UpdateItem(Quote("ag2412", 3490));  // below it
    list->UpdateItem(Quote("cu2405", 3500));  // unchanged
    // "涨跌幅" by its sign; "最新价" through its reference to "涨跌幅".
    for (int position : {1, 2}) {
        EXPECT_EQ(Text(0, position), kRise) << position;
        EXPECT_EQ(Text(1, position), kFall) << position;
        EXPECT_NE(Text(2, position), kRise) << position;
        EXPECT_NE(Text(2, position), kFall) << position;
    }
    // A chain that comes back to its start stops there: "买价" takes "卖价"'s text colour
    // first, then its own background; "卖价" the other way round.
    EXPECT_EQ(Text(0, 3), kRefText);
    EXPECT_EQ(Background(0, 3), kOwnBack);
    EXPECT_EQ(Text(0, 4), kRefText);
    EXPECT_EQ(Background(0, 4), kOwnBack);
    EXPECT_EQ(list->GetItemFont(0, 3), list->GetListFontHandle());
    // Text colours by the cell's text.
    EXPECT_EQ(Text(0, 0), kRb);
    EXPECT_NE(Text(1, 0), kRb);
    // Painting the cells goes through the same rules.
    list->UpdateWindow();
}

TEST_F(QuoteListTest, GesturesCarryCopiesOfTheRows) {
    CGestureRecorder recorder;
    recorder.Listen<CVxStructQuote>(ListGesture::kLeftClicked, "ListCtrl报价表");
    recorder.Listen<CVxStructQuote>(ListGesture::kRightClicked, "ListCtrl报价表");
    for (const char* id : {"a1", "b1", "c1"}) list->UpdateItem(Quote(id, 3500));

    RECT cell;
    ASSERT_TRUE(list->GetCellRect(1, 1, cell));
    Testing::Click(list->m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    list->UpdateItem(Quote("b1", 3600));  // later changes do not reach the gesture
    ASSERT_TRUE(recorder.WaitFor(1));
    const Gesture& left = recorder.got[0];
    EXPECT_EQ(left.topic.GetValue("ColName"), "最新价");
    const CVxStructQuote* clicked = VxDataType::param_cast<CVxStructQuote>(&left.param);
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(clicked->InstrumentID.ToString(), "b1");
    EXPECT_DOUBLE_EQ(clicked->LastPrice.value, 3500);

    // Right click on a selected row with rows 0 and 2 selected: both, in display order.
    list->ResetSelection();
    list->SelectItem(2, -1, MK_CONTROL);
    list->SelectItem(0, -1, MK_CONTROL);
    ASSERT_TRUE(list->GetCellRect(2, 0, cell));
    Testing::SendMouse(list->m_hWnd, WM_RBUTTONDOWN, cell.left + 5, cell.top + 3, MK_RBUTTON);
    Testing::SendMouse(list->m_hWnd, WM_RBUTTONUP, cell.left + 5, cell.top + 3);
    ASSERT_TRUE(recorder.WaitFor(2));
    const Gesture& right = recorder.got[1];
    EXPECT_EQ(right.topic.GetValue("ColName"), "合约");
    EXPECT_EQ(right.topic.GetInt("RowCount"), 2);
    const auto* rows = VxDataType::param_cast<std::vector<CVxStructQuote>>(&right.param);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].InstrumentID.ToString(), "a1");
    EXPECT_EQ((*rows)[1].InstrumentID.ToString(), "c1");

    // Clicks outside the rows publish no row; a right click there publishes no rows.
    list->ResetSelection();
    list->OnListNotify(7, 0, ListCtrl::LCN_LEFTCLICK, ListCtrl::CListColumn());
    list->OnListNotify(-1, 0, ListCtrl::LCN_RIGHTCLICK, ListCtrl::CListColumn());
    ASSERT_TRUE(recorder.WaitFor(3));
    Testing::Pump();
    ASSERT_EQ(recorder.got.size(), 3u);
    EXPECT_EQ(recorder.got[2].topic.GetInt("RowCount"), 0);
    EXPECT_EQ(recorder.got[2].topic.GetValue("ColName"), "");
    EXPECT_TRUE(VxDataType::param_cast<std::vector<CVxStructQuote>>(&recorder.got[2].param)->empty());
}

TEST_F(QuoteListTest, InstrumentOfARow) {
    list->UpdateItem(Quote("rb2410", 3500));
    EXPECT_EQ(list->GetItemInstrumentID(0), CVxTypeInstrumentID("rb2410"));
    EXPECT_EQ(list->GetItemInstrumentID(1), CVxTypeInstrumentID());
    EXPECT_EQ(list->GetItemInstrumentID(-1), CVxTypeInstrumentID());
    EXPECT_EQ(list->GetItemText(5, 0), "");
    EXPECT_EQ(list->GetColumnFormat(0, 1), 0);
    EXPECT_EQ(list->GetColumnFlags(0, 1), ListCtrl::ITEM_FLAGS_RIGHT);
}

namespace {

struct Totals : CVxListCtrlStatHandler {
    bool GetStatText(const ListCtrl::CListColumn& column, std::string& text) override {
        if (column.title != "合约") return false;
        text = "合计";
        return true;
    }
};

}  // namespace

// A position's margin worked out before its rate came reads "(待费率)"; the rate then
// gives the same margin: the mark goes from the screen at once, with the cell redrawn,
// although the value did not move.
TEST_F(UiFixture, AMarkThatGoesWithTheValueUnchangedIsRedrawn) {
    CConfig::GetInstance().m_ListCtrlColumns["ListCtrl持仓"] = {{"合约", 60}, {"总持仓", 60}, {"占用保证金", 120}};
    CVxListCtrlPosition list("ListCtrl持仓", &CConfig::GetInstance().m_PositionColumnInfo);
    ASSERT_TRUE(list.AttachToControl(MakeControl(3103)));
    CVxStructPosition p;
    p.InstrumentID = "rb2705";
    p.Position.value = 2;
    p.Margin.value = 7560;
    p.MarginRateAwaited = true;
    list.UpdateItem(p, -1);
    list.UpdateWindow();
    EXPECT_EQ(list.GetItemText(0, 2), "7,560.00(待费率)");
    RECT cell{};
    ASSERT_TRUE(list.GetCellRect(0, 2, cell));
    const auto redrawn = [&] {
        for (const RECT& r : Testing::TakeInvalidatedRects(list))
            if (r.left <= cell.left && r.right >= cell.right && r.top <= cell.top && r.bottom >= cell.bottom) return true;
        return false;
    };
    Testing::RecordInvalidations(list);
    list.UpdateItem(p, -1);  // nothing new: nothing drawn again
    EXPECT_FALSE(redrawn());
    p.MarginRateAwaited = false;
    list.UpdateItem(p, -1);
    EXPECT_EQ(list.GetItemText(0, 2), "7,560.00");
    EXPECT_TRUE(redrawn()) << "the mark stays on the screen";
    p.MarginRateAwaited = true;  // a new day's rates are asked again
    list.UpdateItem(p, -1);
    EXPECT_TRUE(redrawn()) << "the mark does not show";
}

TEST_F(UiFixture, TheTotalsRow) {
    constexpr int id = 3102;
    ListElement(id).m_Colors = {{"colStatBg", RGB(7, 7, 7)}, {"colStatText", RGB(8, 8, 8)}};
    CConfig::GetInstance().m_ListCtrlColumns["ListCtrl持仓"] = {{"合约", 60}, {"总持仓", 60}};
    CVxListCtrlPosition list("ListCtrl持仓", &CConfig::GetInstance().m_PositionColumnInfo);
    ASSERT_TRUE(list.AttachToControl(MakeControl(id)));
    list.SetColumnFormat("总持仓", ListCtrl::ITEM_FORMAT_EDIT, ListCtrl::ITEM_FLAGS_RIGHT | ListCtrl::ITEM_FLAGS_EDIT_NUMBER);
    for (const char* instrument : {"a", "b", "c"}) {
        CVxStructPosition p;
        p.InstrumentID = instrument;
        list.UpdateItem(p, -1);
    }
    Totals totals;
    EXPECT_EQ(list.SetStatHandler(&totals), nullptr);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemText(3, 0), "合计");
    EXPECT_EQ(list.GetItemText(3, 1), "");
    COLORREF background = 0, text = 0;
    list.GetItemColors(3, 0, background, text);
    EXPECT_EQ(background, RGB(7, 7, 7));
    EXPECT_EQ(text, RGB(8, 8, 8));
    EXPECT_EQ(list.GetColumnFormat(3, 1), 0);
    EXPECT_EQ(list.GetColumnFlags(3, 1), ListCtrl::ITEM_FLAGS_RIGHT);
    EXPECT_EQ(list.GetColumnFormat(2, 1), ListCtrl::ITEM_FORMAT_EDIT);
    EXPECT_EQ(list.GetItemInstrumentID(3), CVxTypeInstrumentID());

    CGestureRecorder recorder;
    recorder.Listen<CVxStructPosition>(ListGesture::kLeftClicked);
    list.OnListNotify(3, 0, ListCtrl::LCN_LEFTCLICK, ListCtrl::CListColumn());  // the totals row: nothing
    list.OnListNotify(2, 0, ListCtrl::LCN_LEFTCLICK, ListCtrl::CListColumn());
    ASSERT_TRUE(recorder.WaitFor(1));
    Testing::Pump();
    EXPECT_EQ(recorder.got.size(), 1u);

    EXPECT_EQ(list.SetStatHandler(nullptr), &totals);
    EXPECT_EQ(list.GetItemCount(), 3);
}
