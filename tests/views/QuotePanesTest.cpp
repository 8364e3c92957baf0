// The quote panes off-screen, fed by the core's refresh topics: the quote table with the
// current instrument (group rows, temporary row, previous/next, a click announcing the
// row), the quote tiles (grid, exceptions, clicks without a second click on a double
// click), the quote table and tiles catching up when shown after they were hidden, the
// depth ladder's subscription by visibility, the instrument list's sort and paced rate
// queries and the lists it takes when shown, and a tick repainting only the cells it
// changed.
#include <chrono>
#include <functional>

#include "PaneFixture.h"
#include "dispatcher/MarkEnds.h"
#include "log/Logger.h"
#include "views/ViewInstrument.h"
#include "views/ViewQuoteBlock.h"
#include "views/ViewQuoteDeep.h"
#include "views/ViewQuoteList.h"

using namespace PaneTest;

namespace {

class QuotePanes : public PaneFixture {
protected:
    void SetGroup(std::vector<CVxTypeInstrumentID> instruments, std::set<CVxTypeInstrumentID> exceptions = {}) {
        CConfig& config = CConfig::GetInstance();
        CVxStructCustomInstrument group;
        group.GroupName = "自选";
        group.Instruments = std::move(instruments);
        group.Exceptions = std::move(exceptions);
        config.m_CustomInstruments.clear();
        config.m_CustomInstruments.Set(group);
        config.m_CurrentCustomGroup = "自选";
    }
    // The two ways a pane leaves the screen: its own window hidden, or the frame around it.
    struct HideWay {
        const char* name;
        std::function<void()> hide, show;
    };
    std::vector<HideWay> WaysToHide(CWindow& pane) {
        return {{"its own window", [&pane] { pane.ShowWindow(SW_HIDE); }, [&pane] { pane.ShowWindow(SW_SHOW); }},
                {"the frame around it", [this] { host.ShowWindow(SW_HIDE); }, [this] { host.ShowWindow(SW_SHOW); }}};
    }
    template <class List>
    static std::vector<std::string> Rows(List& list) {
        std::vector<std::string> ids;
        for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetRowAt(i)->InstrumentID.ToString());
        return ids;
    }
    template <class List>
    static int Selected(List& list) {
        std::vector<int> rows;
        return list.GetSelectedIndexes(rows) ? rows.front() : -1;
    }
};

TEST_F(QuotePanes, QuoteTableKeepsTheCurrentInstrument) {
    StoreQuote("rb2410", 3500);
    SetGroup({"rb2410", "m2409", "zz999"});  // zz999 is unknown to the core, but shown
    recorder.Listen(CTopic(Item("CORE_MARKETDATA", "SubscribeQuoteVector", Views::kServiceInt)));
    recorder.Listen(CTopic(Item("CORE_MARKETDATA", "SubscribeQuoteSingle", Views::kServiceInt)));
    recorder.Listen(CTopic(Item("GUI_CurrentInstrument", "ChangeTo")));
    UseAllColumns("ListCtrl报价表", CConfig::GetInstance().m_QuoteColumnInfo);
    CViewQuoteList pane;
    Show(pane);
    pane.BroadcastApplySettings(nullptr);
    CVxListCtrlQuote& list = pane.List();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"rb2410", "m2409", "zz999"}));
    EXPECT_EQ(list.GetRowAt(0)->LastPrice.value, 3500);
    EXPECT_FALSE(list.GetRowAt(1)->LastPrice.IsValid());
    ASSERT_EQ(recorder.Of("CORE_MARKETDATA", "SubscribeQuoteVector").size(), 1u);
    EXPECT_EQ(core->QuoteSubscribers().at("CurrentVectorInstrumet").size(), 3u);
    EXPECT_EQ(CConfig::GetInstance().m_InstrumentID, CVxTypeInstrumentID("rb2410"));
    EXPECT_EQ(Selected(list), 0);

    // An instrument outside the group becomes the one temporary last row; another
    // replaces it; a group member removes it.
    recorder.Send(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")), CVxParam(CVxTypeInstrumentID("IF2406")));
    EXPECT_EQ(Rows(list).back(), "IF2406");
    EXPECT_EQ(Selected(list), 3);
    EXPECT_EQ(core->QuoteSubscribers().at("QuoteTempInst").count(CVxTypeInstrumentID("IF2406")), 1u);
    recorder.Send(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")), CVxParam(CVxTypeInstrumentID("zz999")));
    EXPECT_EQ(Rows(list).size(), 4u);  // unknown to the core: ignored
    recorder.Send(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")), CVxParam(CVxTypeInstrumentID("m2409")));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"rb2410", "m2409", "zz999"}));
    EXPECT_EQ(Selected(list), 1);

    // Next skips the unknown row and stops at the end; previous goes back.
    recorder.Send(CTopic(Item("GUI_CurrentInstrument", "ChangeToNext")));
    EXPECT_EQ(Selected(list), 1);
    recorder.Send(CTopic(Item("GUI_CurrentInstrument", "ChangeToPrevious")));
    EXPECT_EQ(Selected(list), 0);
    EXPECT_EQ(CConfig::GetInstance().m_InstrumentID, CVxTypeInstrumentID("rb2410"));

    // A click announces the row and makes it current.
    recorder.got.clear();
    ClickRow(list, 1);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !recorder.Of("GUI_CurrentInstrument", "ChangeTo").empty(); }));
    const auto changes = recorder.Of("GUI_CurrentInstrument", "ChangeTo");
    ASSERT_NE(changes.back().param.get<CVxTypeInstrumentID>(), nullptr);
    EXPECT_EQ(*changes.back().param.get<CVxTypeInstrumentID>(), CVxTypeInstrumentID("m2409"));
    EXPECT_EQ(CConfig::GetInstance().m_InstrumentID, CVxTypeInstrumentID("m2409"));

    // Refreshes update rows of the group and add none.
    StoreQuote("rb2410", 3512);
    StoreQuote("IF2406", 3900);
    EXPECT_EQ(list.GetRowAt(0)->LastPrice.value, 3512);
    EXPECT_EQ(Rows(list).size(), 3u);

    // Settings without the custom-instruments flag keep the rows.
    CSettingsChangeFlags columns;
    columns.bListColumns = true;
    CConfig::GetInstance().m_CustomInstruments.clear();
    pane.BroadcastApplySettings(&columns);
    EXPECT_EQ(Rows(list).size(), 3u);
}

TEST_F(QuotePanes, ATickRepaintsOnlyTheCellsItChangedInItsRow) {
    // The last price is marked while it changes; the bid's colours follow the last price.
    auto list = std::make_shared<Skin::CSkinElement>();
    auto last = std::make_shared<Skin::CSkinElement>();
    last->m_Colors["TextUpdate"] = RGB(224, 0, 0);
    auto bid = std::make_shared<Skin::CSkinElement>();
    bid->m_Strings["RefColumn"] = "最新价";
    list->m_Children["最新价"] = last;
    list->m_Children["买价"] = bid;
    skin.m_Children["3101"] = list;
    StoreQuote("rb2410", 3500);
    StoreQuote("m2409", 3100);
    SetGroup({"rb2410", "m2409", "IF2406"});
    UseAllColumns("ListCtrl报价表", CConfig::GetInstance().m_QuoteColumnInfo);
    CViewQuoteList pane;
    Show(pane, 900, 300);
    pane.BroadcastApplySettings(nullptr);
    CVxListCtrlQuote& quotes = pane.List();
    ASSERT_TRUE(quotes.HasChangeStyles());
    Testing::Pump();

    const int columns = quotes.GetColumnCount();
    auto texts = [&](int row) {
        std::vector<std::string> out;
        for (int p = 0; p < columns; ++p) out.push_back(quotes.GetItemText(row, quotes.GetColumnIndex(p)));
        return out;
    };
    auto cell = [&](int row, int position) {
        RECT rc{};
        EXPECT_TRUE(quotes.GetCellRect(row, position, rc));
        return rc;
    };
    // Whether the rectangles cover exactly the cells at these positions of the row (and
    // nothing of any other row or column).
    RECT client{};
    quotes.GetListClientRect(&client);
    auto coverExactly = [&](const std::vector<RECT>& rects, int row, const std::set<int>& positions) {
        for (int p = 0; p < columns; ++p) {
            const RECT c = cell(row, p);
            const POINT middle{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
            if (c.right <= c.left || !PtInRect(&client, middle)) continue;  // hidden or out of view
            bool covered = false;
            for (const RECT& r : rects) covered = covered || PtInRect(&r, middle);
            if (covered != (positions.count(p) > 0)) return ::testing::AssertionFailure() << "column " << p;
        }
        const RECT band = cell(row, -1);
        for (const RECT& r : rects) {
            if (r.top != band.top || r.bottom != band.bottom) return ::testing::AssertionFailure() << "another row";
        }
        return ::testing::AssertionSuccess();
    };

    // The last price moves; everything else of the quote stays.
    auto tick = [&](double lastPrice) {
        CVxStructQuote quote = *core->GetQuote("m2409");
        quote.LastPrice = CVxTypePrice(lastPrice);
        core->OnQuote(quote);
    };
    Testing::RecordInvalidations(quotes);
    const std::vector<std::string> before = texts(1);
    tick(3104);
    const std::vector<std::string> after = texts(1);
    std::set<int> changed;
    for (int p = 0; p < columns; ++p) {
        if (before[static_cast<std::size_t>(p)] != after[static_cast<std::size_t>(p)]) changed.insert(p);
    }
    const int lastPrice = quotes.FindColumnByTitle("最新价"), bidPrice = quotes.FindColumnByTitle("买价");
    ASSERT_TRUE(changed.count(lastPrice));
    ASSERT_FALSE(changed.count(bidPrice));
    ASSERT_FALSE(changed.count(quotes.FindColumnByTitle("卖价")));
    std::set<int> expected = changed;
    expected.insert(bidPrice);  // its colours follow the last price
    EXPECT_TRUE(coverExactly(Testing::TakeInvalidatedRects(quotes), 1, expected));
    EXPECT_EQ(texts(1), after);

    // Half a second later the mark goes: the last price and the bid again, nothing else.
    std::vector<RECT> cleared;
    ASSERT_TRUE(Testing::PumpUntil(
        [&] {
            for (const RECT& r : Testing::TakeInvalidatedRects(quotes)) cleared.push_back(r);
            return !cleared.empty();
        },
        3000));
    EXPECT_TRUE(coverExactly(cleared, 1, {lastPrice, bidPrice}));

    // A quote that changes nothing shown repaints nothing.
    tick(3104);
    Testing::Pump();
    EXPECT_TRUE(Testing::TakeInvalidatedRects(quotes).empty());
}

// A quote whose new value reads as the old repaints nothing: the update time moves within
// its second (the time shows whole seconds). A new second repaints the time's cell only.
TEST_F(QuotePanes, ANewValueThatReadsAsTheOldRepaintsNothing) {
    StoreQuote("m2409", 3100);
    SetGroup({"m2409"});
    auto& shownColumns = CConfig::GetInstance().m_ListCtrlColumns["ListCtrl报价表"];
    shownColumns.clear();
    for (const char* name : {"合约", "最新价", "行情更新时间"}) {
        CVxListColumnDisplay display;
        display.Name = name;
        display.Width = 80;
        shownColumns.push_back(display);
    }
    CViewQuoteList pane;
    Show(pane, 900, 300);
    pane.BroadcastApplySettings(nullptr);
    CVxListCtrlQuote& quotes = pane.List();
    Testing::Pump();
    const int time = quotes.FindColumnByTitle("行情更新时间");
    RECT cell{};
    ASSERT_TRUE(quotes.GetCellRect(0, time, cell));
    Testing::RecordInvalidations(quotes);
    struct Step {
        std::int64_t second;
        int millisecond;
        bool repainted;
    } steps[] = {{1717376400, 0, true}, {1717376400, 500, false}, {1717376401, 0, true}, {1717376401, 999, false}};
    std::string shown = quotes.GetItemText(0, quotes.GetColumnIndex(time));
    for (const Step& step : steps) {
        CVxStructQuote quote = *core->GetQuote("m2409");
        quote.UpdateTime = CVxTypeDateTime(step.second, step.millisecond);
        core->OnQuote(quote);
        Testing::Pump();
        const std::vector<RECT> rects = Testing::TakeInvalidatedRects(quotes);
        const std::string now = quotes.GetItemText(0, quotes.GetColumnIndex(time));
        EXPECT_EQ(now != shown, step.repainted) << step.second << "." << step.millisecond;
        if (step.repainted) {
            ASSERT_EQ(rects.size(), 1u) << step.second << "." << step.millisecond;
            EXPECT_EQ(CRect(rects[0]), CRect(cell));
        } else {
            EXPECT_TRUE(rects.empty()) << step.second << "." << step.millisecond;
        }
        shown = now;
    }
}

// A refresh of more quotes than the table has rows (the whole market ticked at once)
// updates each row from its own quote, and only the table's rows.
TEST_F(QuotePanes, QuoteTableTakesARefreshLargerThanItself) {
    StoreQuote("rb2410", 3500);
    StoreQuote("m2409", 3100);
    StoreQuote("IF2406", 3800);
    SetGroup({"m2409"});
    CViewQuoteList pane;
    Show(pane, 900, 300);
    pane.BroadcastApplySettings(nullptr);
    CVxListCtrlQuote& quotes = pane.List();
    core->SetAllInited();
    const CTopic feed(Item("CThostApiGateway", "MdOnRtnDepthMarketData"));
    for (const char* id : {"rb2410", "m2409", "IF2406"}) {
        CVxStructQuote quote = *core->GetQuote(id);
        quote.LastPrice = CVxTypePrice(quote.LastPrice.value + 7);
        core->OnApiQuote(feed, quote);
    }
    Testing::Pump();  // one refresh of the three
    EXPECT_EQ(Rows(quotes), (std::vector<std::string>{"m2409"}));
    EXPECT_DOUBLE_EQ(quotes.GetRowAt(0)->LastPrice.value, 3107);
}

// A tiles pane that is not on the screen (its tab hides it, or the frame around it is
// hidden) does nothing with the refreshes, and is given the core's quotes when shown.
TEST_F(QuotePanes, HiddenTilesCatchUpWhenShown) {
    StoreQuote("rb2410", 3500);
    SetGroup({"rb2410", "m2409"});
    CViewQuoteBlock pane;
    Show(pane, 400, 300);
    pane.BroadcastApplySettings(nullptr);
    ASSERT_EQ(pane.Tiles().size(), 2u);
    CControlQuoteBlock& rb = *pane.Tiles()[0];
    CControlQuoteBlock& m = *pane.Tiles()[1];
    double price = 3500;
    for (const HideWay& way : WaysToHide(pane)) {
        ASSERT_TRUE(Testing::PumpUntil([&] { return rb.IsSettled(); })) << way.name;
        const std::string shown = rb.GetItemText(1);
        way.hide();
        Testing::Pump();
        StoreQuote("rb2410", ++price);
        StoreQuote("m2409", price - 400);
        StoreQuote("rb2410", ++price);
        EXPECT_EQ(rb.GetItemText(1), shown) << way.name;
        EXPECT_TRUE(rb.IsSettled()) << way.name;
        way.show();
        Testing::Pump();
        EXPECT_EQ(rb.GetItemText(1), std::to_string(static_cast<int>(price))) << way.name;
        EXPECT_EQ(m.GetItemText(1), std::to_string(static_cast<int>(price) - 401)) << way.name;
        EXPECT_TRUE(rb.IsSettled()) << way.name;
        // Shown, it follows the refreshes again.
        StoreQuote("rb2410", ++price);
        EXPECT_EQ(rb.GetItemText(1), std::to_string(static_cast<int>(price))) << way.name;
    }
}

// A quote table that is not on the screen leaves its rows as they are, and shows the
// core's quotes as soon as it is shown, without marking them as just changed; shown, it
// follows the refreshes again.
TEST_F(QuotePanes, HiddenQuoteTableCatchesUpWhenShown) {
    auto list = std::make_shared<Skin::CSkinElement>();
    auto last = std::make_shared<Skin::CSkinElement>();
    last->m_Colors["TextUpdate"] = RGB(224, 0, 0);
    list->m_Children["最新价"] = last;
    skin.m_Children["3101"] = list;
    StoreQuote("rb2410", 3500);
    StoreQuote("m2409", 3100);
    SetGroup({"rb2410", "m2409"});
    UseAllColumns("ListCtrl报价表", CConfig::GetInstance().m_QuoteColumnInfo);
    CViewQuoteList pane;
    Show(pane, 900, 300);
    pane.BroadcastApplySettings(nullptr);
    CVxListCtrlQuote& quotes = pane.List();
    const int lastPrice = quotes.FindColumnByTitle("最新价");
    ASSERT_GE(lastPrice, 0);
    auto shownLast = [&](int row) { return quotes.GetItemText(row, quotes.GetColumnIndex(lastPrice)); };
    auto marked = [&](int row) {
        COLORREF background = 0, text = 0;
        quotes.GetItemColors(row, lastPrice, background, text);
        return text == RGB(224, 0, 0);
    };
    double price = 3500;
    for (const HideWay& way : WaysToHide(pane)) {
        ASSERT_TRUE(Testing::PumpUntil([&] { return !marked(0) && !marked(1); })) << way.name;
        const std::string before = shownLast(0);
        way.hide();
        Testing::Pump();
        StoreQuote("rb2410", ++price);
        StoreQuote("m2409", price - 400);
        StoreQuote("rb2410", ++price);
        EXPECT_EQ(shownLast(0), before) << way.name;
        way.show();
        Testing::Pump();
        EXPECT_EQ(shownLast(0), std::to_string(static_cast<int>(price))) << way.name;
        EXPECT_EQ(shownLast(1), std::to_string(static_cast<int>(price) - 401)) << way.name;
        EXPECT_FALSE(marked(0) || marked(1)) << way.name;
        StoreQuote("rb2410", ++price);
        EXPECT_EQ(shownLast(0), std::to_string(static_cast<int>(price))) << way.name;
        EXPECT_TRUE(marked(0)) << way.name;
    }
}

TEST_F(QuotePanes, TilesFollowTheGroupAndClickOncePerGesture) {
    struct Case {
        int count, width, x5, y5, height;
    } cases[] = {{10, 400, 185, 245, 600}, {10, 150, 5, 605, 1200}, {6, 540, 365, 125, 240}};
    for (const Case& c : cases) {
        const POINT p = CViewQuoteBlock::TilePosition(5, c.width);
        EXPECT_EQ(p.x, c.x5) << c.width;
        EXPECT_EQ(p.y, c.y5) << c.width;
        EXPECT_EQ(CViewQuoteBlock::ContentHeight(c.count, c.width), c.height) << c.width;
    }

    StoreQuote("rb2410", 3500);
    SetGroup({"rb2410", "m2409", "IF2406"}, {"m2409"});
    CViewQuoteBlock pane;
    Show(pane, 400, 300);
    pane.BroadcastApplySettings(nullptr);
    ASSERT_EQ(pane.Tiles().size(), 2u);
    CControlQuoteBlock& rb = *pane.Tiles()[0];
    EXPECT_EQ(rb.GetItemText(1), "3500");  // in the instrument's decimals
    EXPECT_EQ(rb.GetItemText(2), "10");
    EXPECT_EQ(pane.Tiles()[1]->GetItemText(1), "-");
    EXPECT_EQ(static_cast<int>(rb.VolumeBox().GetVolume().value), 1);  // the default volume

    StoreQuote("rb2410", 3501);
    EXPECT_FALSE(rb.IsSettled());
    EXPECT_EQ(rb.GetItemText(1), "3501");
    ASSERT_TRUE(Testing::PumpUntil([&] { return rb.IsSettled(); }));

    // A tile ticked again while it shows its update pictures keeps them until the end
    // of the later tick, not of the first: it settles no sooner than the pictures' time
    // after the later tick (a slow machine only settles it later).
    using Clock = std::chrono::steady_clock;
    StoreQuote("rb2410", 3502);
    const Clock::time_point first = Clock::now();
    Testing::PumpUntil([&] { return Clock::now() > first + std::chrono::milliseconds(250); });
    const Clock::time_point second = Clock::now();
    StoreQuote("rb2410", 3503);
    Clock::time_point settled{};
    ASSERT_TRUE(Testing::PumpUntil([&] {
        settled = Clock::now();
        return rb.IsSettled();
    }));
    EXPECT_GE(settled - second, Dispatcher::CMarkEnds<CVxTypeInstrumentID>::kMarkTime)
        << "settled at the end of the first tick's pictures";

    recorder.Listen(CTopic(Item("QuoteBlock", "MouseAction")));
    const int below = CControlQuoteBlock::kBandHeight + 10;
    Testing::Click(rb.m_hWnd, 10, 5);  // the instrument band takes no clicks
    Testing::Click(rb.m_hWnd, rb.GetWidth() / 2, below);
    Testing::SendMouse(rb.m_hWnd, WM_LBUTTONDBLCLK, 10, below, MK_LBUTTON);
    Testing::SendMouse(rb.m_hWnd, WM_LBUTTONUP, 10, below);
    Testing::Pump();
    std::vector<std::string> clicks;
    for (const Got& g : recorder.got) clicks.push_back(g.topic.GetValue("MouseAction") + " " + g.topic.GetValue("ColName"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"LeftClicked 卖价", "DoubleClicked 买价"}));
    ASSERT_FALSE(recorder.got.empty());
    EXPECT_EQ(recorder.got[0].topic.GetInt("Volume"), 1);
    ASSERT_NE(recorder.got[0].param.get<CVxStructQuote>(), nullptr);
    EXPECT_EQ(recorder.got[0].param.get<CVxStructQuote>()->InstrumentID, CVxTypeInstrumentID("rb2410"));
}

TEST_F(QuotePanes, OnlyTheTilesInViewAreShownAndScrollingBringsTheOthers) {
    std::vector<CVxTypeInstrumentID> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(CVxTypeInstrumentID("x" + std::to_string(2400 + i)));
    SetGroup(ids);
    CViewQuoteBlock pane;
    Show(pane, 200, 260);  // one column, a little over two rows
    pane.BroadcastApplySettings(nullptr);
    ASSERT_EQ(pane.Tiles().size(), 8u);
    auto shown = [&] {
        std::vector<int> indexes;
        for (std::size_t i = 0; i < pane.Tiles().size(); ++i)
            if (pane.Tiles()[i]->GetStyle() & WS_VISIBLE) indexes.push_back(static_cast<int>(i));
        return indexes;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
    // The second tile's volume box has the keyboard: scrolled away, the tile keeps it
    // (hidden, it would hand the keyboard to another tile's volume box).
    const HWND box = pane.Tiles()[1]->VolumeBox().GetEditWindow();
    SetFocus(box);
    ASSERT_EQ(GetFocus(), box);
    pane.ScrollTo(5 * CViewQuoteBlock::kPitchY);
    EXPECT_EQ(GetFocus(), box);
    const int top = pane.GetScrollPosition() / CViewQuoteBlock::kPitchY;
    EXPECT_GE(top, 4);
    const std::vector<int> scrolled = shown();
    for (int i : scrolled) EXPECT_TRUE(i >= top - 1 || i == 1) << i;
    EXPECT_NE(std::find(scrolled.begin(), scrolled.end(), 7), scrolled.end());  // the last one
    EXPECT_EQ(std::find(scrolled.begin(), scrolled.end(), 0), scrolled.end());
    pane.ScrollTo(0);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
}

TEST_F(QuotePanes, DepthViewFollowsQuotesOnlyWhileShown) {
    CConfig& config = CConfig::GetInstance();
    CVxStructPaneConfig setting;
    setting.PaneName = "多档行情";
    setting.IsVisible = false;
    config.m_PaneConfig.Set(setting);
    config.m_InstrumentID = "rb2410";
    CViewQuoteDeep pane;
    Show(pane, 300, 300);
    pane.BroadcastApplySettings(nullptr);
    StoreQuote("rb2410", 3500);  // the core publishes the refresh
    EXPECT_TRUE(!pane.FindHistory("rb2410") || pane.FindHistory("rb2410")->empty());

    setting.IsVisible = true;
    config.m_PaneConfig.Set(setting);
    pane.BroadcastApplySettings(nullptr);
    EXPECT_TRUE(pane.IsSubscribed());
    StoreQuote("rb2410", 3500, 3499, 3502);
    StoreQuote("rb2410", 3500, 3498, 3501);
    ASSERT_NE(pane.FindHistory("rb2410"), nullptr);
    EXPECT_EQ(pane.FindHistory("rb2410")->size(), 2u);
    // Only the newest quote's book: the ask of 3502 left it.
    Testing::PumpUntil([&] { return !pane.GetShownRows().empty(); });
    const auto shown = [&] {
        std::vector<std::string> rows;
        for (const auto& row : pane.GetShownRows()) rows.push_back(row.label + " " + row.price + " " + row.volume);
        return rows;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"卖① 3501 7", "买① 3498 5"}));

    // A click anywhere in the ask half hands the newest quote to the order service as
    // "卖价"; one in the title band hands nothing.
    recorder.Listen(CTopic(Item("ListCtrl", "MouseAction")));
    Testing::SendMouse(pane.m_hWnd, WM_MOUSEMOVE, 250, 60);
    Testing::PumpUntil([&] { return pane.GetHoverSide() != CViewQuoteDeep::kNoSide; });
    EXPECT_EQ(pane.GetHoverSide(), CViewQuoteDeep::kAskSide);
    Testing::SendMouse(pane.m_hWnd, WM_LBUTTONDOWN, 250, 5, MK_LBUTTON);
    Testing::SendMouse(pane.m_hWnd, WM_LBUTTONDOWN, 250, 60, MK_LBUTTON);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !recorder.got.empty(); }));
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].topic.GetValue("ColName"), "卖价");
    ASSERT_NE(recorder.got[0].param.get<CVxStructQuote>(), nullptr);
    EXPECT_EQ(recorder.got[0].param.get<CVxStructQuote>()->AskPrice1.value, 3501);
    // A double click in the bid half after the book moved on sends the quote of that moment.
    StoreQuote("rb2410", 3500, 3497, 3500);
    Testing::SendMouse(pane.m_hWnd, WM_LBUTTONDBLCLK, 250, 250, MK_LBUTTON);
    ASSERT_TRUE(Testing::PumpUntil([&] { return recorder.got.size() == 2; }));
    EXPECT_EQ(recorder.got[1].topic.GetValue("ColName"), "买价");
    EXPECT_EQ(recorder.got[1].param.get<CVxStructQuote>()->BidPrice1.value, 3497);
}

TEST_F(QuotePanes, InstrumentListSortsOnceAndAsksOneRateAtATime) {
    recorder.Listen(CTopic(Item("CThostApiGateway", "ReqQryInstrumentMarginRate")));
    recorder.Listen(CTopic(Item("CThostApiGateway", "ReqQryInstrumentCommissionRate")));
    recorder.Listen(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")));
    UseAllColumns("ListCtrl合约列表", CConfig::GetInstance().m_InstrumentColumnInfo);
    CViewInstrument pane;
    Show(pane);
    recorder.Send(Views::RefreshTopic("Instruments"), CVxParam(core->Instruments()));
    CViewInstrument::CVxListCtrlInstrumentView& list = pane.List();
    std::vector<std::string> ids;
    for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetRowAt(i)->InstrumentID.ToString());
    EXPECT_EQ(ids, (std::vector<std::string>{"rb2410", "m2409", "IF2406"}));  // by exchange, then id

    // Rows marked while their rate cells were drawn: one request per run, margin first.
    recorder.got.clear();
    list.GetRowAt(1)->MarginRateMissing = true;
    list.GetRowAt(1)->CommissionRateMissing = true;
    Testing::PumpUntil([] { return false; }, 250);  // past the 200 ms since the first run
    pane.QueryNextRates(false);
    pane.QueryNextRates(false);  // within 200 ms: nothing
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].topic.GetValue("CThostApiGateway"), "ReqQryInstrumentMarginRate");
    recorder.Send(CTopic(Item("CThostApiGateway", "OnRspQryInstrumentMarginRate")));  // the answer: next in 0.21 s
    ASSERT_TRUE(Testing::PumpUntil([&] { return recorder.got.size() >= 2; }));
    EXPECT_EQ(recorder.got[1].topic.GetValue("CThostApiGateway"), "ReqQryInstrumentCommissionRate");

    // Getting the focus reports the pane to the shell and selects no row, so the current
    // instrument stays as it was.
    HWND reported = 0;
    VxListAdv::SetPaneFocusHandler([&reported](HWND focused) { reported = focused; });
    recorder.got.clear();
    SetFocus(list);
    Testing::Pump();
    VxListAdv::SetPaneFocusHandler(nullptr);
    EXPECT_EQ(reported, pane.m_hWnd);
    EXPECT_TRUE(list.GetSelectedItems().empty());
    EXPECT_TRUE(recorder.Of("GUI_CurrentInstrument", "SetCurInst").empty());

    recorder.got.clear();
    ClickRow(list, 2);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !recorder.got.empty(); }));
    EXPECT_EQ(*recorder.got[0].param.get<CVxTypeInstrumentID>(), CVxTypeInstrumentID("IF2406"));
}

// The core's own lists published while the instrument list is out of sight are taken into
// its rows when it comes back, as if it had taken each as it came: the first sorted once,
// a later one's new instruments after it, an instrument a later list no longer names kept.
TEST_F(QuotePanes, InstrumentListTakesTheListsPublishedOutOfSightWhenShown) {
    UseAllColumns("ListCtrl合约列表", CConfig::GetInstance().m_InstrumentColumnInfo);
    std::vector<CVxStructInstrument> first, second;
    for (const auto& entry : core->Instruments()) first.push_back(entry.second);
    for (const CVxStructInstrument& instrument : first) {
        if (instrument.InstrumentID != CVxTypeInstrumentID("m2409")) second.push_back(instrument);
        if (instrument.InstrumentID != CVxTypeInstrumentID("rb2410")) continue;
        second.push_back(instrument);
        second.back().InstrumentID = "ag2412";
        second.back().ProductID = "ag";
    }
    for (std::size_t way = 0; way < 2; ++way) {
        core->SetInstruments(first);
        CViewInstrument pane;
        Show(pane);
        const HideWay hiding = WaysToHide(pane)[way];
        SCOPED_TRACE(hiding.name);
        hiding.hide();
        recorder.Send(Views::RefreshTopic("Instruments"), CVxParam::Referring(core->Instruments()));
        EXPECT_EQ(pane.List().GetCount(), 0);  // nothing copied while nobody sees it
        core->SetInstruments(second);
        recorder.Send(Views::RefreshTopic("Instruments"), CVxParam::Referring(core->Instruments()));
        hiding.show();
        CViewInstrument::CVxListCtrlInstrumentView& list = pane.List();
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"rb2410", "m2409", "IF2406", "ag2412"}));
        EXPECT_EQ(list.GetRowAt(2)->PriceTick.value, 0.2);
        EXPECT_EQ(list.GetRowAt(3)->MarginRates, &core->MarginRates());
    }
}

// Collects the log lines written while it exists.
class LogLines : public VxLog::CLoggerHandleBase {
public:
    LogLines() { VxLog::CLogger::GetInstance()->AddHandle("GLOBAL", this, false); }
    ~LogLines() override { VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this); }
    void Write(int, const std::string& text, const std::string&, const std::string&) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

TEST_F(QuotePanes, ARateThatNeverComesIsAskedOnceASecondAFewTimesThenGivenUp) {
    recorder.Listen(CTopic(Item("CThostApiGateway", "ReqQryInstrumentMarginRate")));
    UseAllColumns("ListCtrl合约列表", CConfig::GetInstance().m_InstrumentColumnInfo);
    CViewInstrument pane;
    auto now = CViewInstrument::Clock::now();
    pane.m_fnNow = [&now] { return now; };
    Show(pane);
    recorder.Send(Views::RefreshTopic("Instruments"), CVxParam(core->Instruments()));
    CViewInstrument::CVxListCtrlInstrumentView& list = pane.List();
    LogLines log;
    using Question = boost::tuple<CVxTypeInstrumentID, CVxEnumHedgeFlag>;
    auto asked = [&] {
        std::vector<std::string> ids;
        for (const auto& got : recorder.got) ids.push_back(boost::get<0>(*got.param.get<Question>()).ToString());
        return ids;
    };
    // Every answer is an error and every repaint finds m2409's margin rate still missing;
    // the broker answers at once, so the loop runs every 0.21 s.
    recorder.got.clear();
    for (int run = 0; run < 40; ++run) {
        now += std::chrono::milliseconds(250);
        list.GetRowAt(1)->MarginRateMissing = true;
        if (run == 6) list.GetRowAt(0)->MarginRateMissing = true;  // another instrument meanwhile
        pane.QueryNextRates(false);
    }
    EXPECT_EQ(asked(), (std::vector<std::string>{"m2409", "m2409", "rb2410", "m2409"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("m2409 的保证金率查询 3 次仍未得到"), std::string::npos) << log.lines[0];

    // A new instrument list (a new login) gives it its tries again.
    recorder.Send(Views::RefreshTopic("Instruments"), CVxParam(core->Instruments()));
    recorder.got.clear();
    now += std::chrono::seconds(1);
    list.GetRowAt(1)->MarginRateMissing = true;
    pane.QueryNextRates(false);
    EXPECT_EQ(asked(), std::vector<std::string>{"m2409"});
}

}  // namespace
