// The account banner, the status bar and the event log off-screen: the banner's texts in
// both looks and its query; the status bar's connection states, event line, exchange
// clocks and their colours; the event log receiving records from any thread.
#include <cstdlib>
#include <regex>
#include <thread>

#include "PaneFixture.h"
#include "TextContrast.h"
#include "log/Logger.h"
#include "skin/SkinGdi.h"
#include "views/ViewBanner.h"
#include "views/ViewLog.h"
#include "views/ViewStatusbar.h"
#include "vxnodes/VxNodeManager.h"
#include "vxnodes/VxNodePinT.h"

using namespace PaneTest;

namespace {

// Stands in for the user-function graph: counts its account queries.
class FakeUserFunction : public CVxNode {
public:
    static int& Queries() {
        static int queries = 0;
        return queries;
    }
    FakeUserFunction(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : CVxNode(agent, name, id, ownAgent, parent) {
        DeclareInPin<void()>(this, "QryAccount");
    }
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        return new FakeUserFunction(agent, name, id, ownAgent, parent);
    }
    void Describe(std::string& className, std::string& description, std::string& header, int& line) override {
        className = "USER_FUNCTION";
        description = "test";
        header = __FILE__;
        line = __LINE__;
    }
    void OnInput(CVxNodeInPin*, const CTopic&, const CVxParam&) override { ++Queries(); }
};

using AccountAndStatus = PaneFixture;

TEST_F(AccountAndStatus, BannerShowsTheAccountInBothLooks) {
    CVxNodeManager nodes;
    nodes.RegisterSample(new FakeUserFunction(nullptr, "USER_FUNCTION", 0, false, nullptr));
    Views::SetNodeManager(&nodes);
    CViewBanner pane;
    Show(pane, 700, 240);
    CVxStructAccount account;
    account.PreBalance = CVxTypeMoney(1234567.891);
    account.WithdrawQuota = CVxTypeMoney(500);
    recorder.Refresh<CVxStructAccount>("Account", {&account});
    recorder.Refresh<CVxStructAccount>("Account", {});  // an empty set changes nothing

    // The table: nineteen fields with two decimals, "手续费" left out under the old risk rule.
    pane.BroadcastApplySettings(nullptr);
    auto texts = pane.GetFieldTexts();
    ASSERT_EQ(texts.size(), 19u);
    EXPECT_EQ(texts[0].first, "静态权益");
    EXPECT_EQ(texts[10], (std::pair<std::string, std::string>("上次结算准备金", "1,234,567.89")));
    EXPECT_EQ(texts[9], (std::pair<std::string, std::string>("可取资金", "500.00")));
    const RECT button = WindowRectIn(pane.GetDlgItem(3009), pane);
    EXPECT_EQ(button.top, 167);
    OldRiskAlgFlag = true;
    pane.BroadcastApplySettings(nullptr);
    texts = pane.GetFieldTexts();
    OldRiskAlgFlag = false;
    EXPECT_EQ(texts.size(), 18u);
    for (const auto& t : texts) EXPECT_NE(t.first, "手续费");

    // The banner: the chosen fields without decimals; "可取资金" needs a manual query.
    CConfig& config = CConfig::GetInstance();
    CVxStructPaneConfig paneSetting;
    paneSetting.PaneName = "资金账户";
    paneSetting.HideTitle = true;
    config.m_PaneConfig.Set(paneSetting);
    config.m_ListCtrlColumns["资金账户"] = {{"上次结算准备金", 80}, {"可取资金", 80}, {"已删除", 80}};
    pane.BroadcastApplySettings(nullptr);
    EXPECT_EQ(pane.GetFieldTexts(), (std::vector<std::pair<std::string, std::string>>{
                                        {"上次结算准备金", "1,234,568"}, {"可取资金", "需手动查询"}}));

    // Drawn from the pane's skin element.
    auto element = std::make_shared<Skin::CSkinElement>();
    auto brush = std::make_shared<Skin::CSkinItemBrush>();
    brush->color = RGB(10, 40, 90);
    element->m_Brushes["bgbanner"] = brush;
    skin.m_Children["3000"] = element;
    pane.Invalidate(FALSE);
    EXPECT_EQ(Testing::GetWindowPixel(pane, 600, 45), RGB(10, 40, 90));

    recorder.Listen(CTopic(Item("ListCtrl", "MouseAction")));
    Testing::SendMouse(pane, WM_RBUTTONDOWN, 600, 20, MK_RBUTTON);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !recorder.got.empty(); }));
    EXPECT_TRUE(recorder.got[0].topic.HasKey(ListGesture::kRightClicked));

    FakeUserFunction::Queries() = 0;
    pane.SendMessage(WM_COMMAND, 3009);
    EXPECT_EQ(FakeUserFunction::Queries(), 1);
    Views::SetNodeManager(nullptr);
}

// The banner's cells hold their captions in a font whose "×" is narrower than an
// ideograph (the fallback of 宋体); the grid look outlines the table and its two value
// columns with the frame pen.
TEST_F(AccountAndStatus, BannerCellsHoldTheirCaptionsAndTheGridIsOutlined) {
    auto element = std::make_shared<Skin::CSkinElement>();
    auto font = std::make_shared<Skin::CSkinItemFont>();
    font->height = -12;
    font->face = "宋体";
    element->m_Fonts["labelfont"] = font;
    auto pen = std::make_shared<Skin::CSkinItemPen>();
    pen->color = RGB(160, 160, 160);
    pen->width = 1;
    element->m_Pens["penFrame"] = pen;
    skin.m_Children["3000"] = element;
    auto list = std::make_shared<Skin::CSkinElement>();
    list->m_Colors["colBgOddRow"] = RGB(244, 247, 251);
    list->m_Colors["colBgEvenRow"] = RGB(255, 255, 255);
    skin.m_Children["listctrl"] = list;

    CConfig& config = CConfig::GetInstance();
    CVxStructPaneConfig paneSetting;
    paneSetting.PaneName = "资金账户";
    paneSetting.HideTitle = true;
    config.m_PaneConfig.Set(paneSetting);
    config.m_ListCtrlColumns["资金账户"] = {{"冻结保证金", 80}};
    CViewBanner pane;
    Show(pane, 700, 240);
    pane.BroadcastApplySettings(nullptr);
    Testing::GetWindowPixel(pane, 1, 1);  // a paint: the query button follows the last cell
    HFONT labelFont = nullptr;
    ASSERT_TRUE(Skin::FindFont(element.get(), "labelfont", labelFont));
    SIZE caption{};
    {
        CClientDC dc(pane);
        SelectObject(dc, labelFont);
        GetTextExtentPoint32(dc, "冻结保证金", &caption);
    }
    const RECT button = WindowRectIn(pane.GetDlgItem(3009), pane);
    EXPECT_GT(button.left, caption.cx);

    paneSetting.HideTitle = false;
    config.m_PaneConfig.Set(paneSetting);
    pane.BroadcastApplySettings(nullptr);
    for (int x : {0, 110, 229, 340, 459}) EXPECT_EQ(Testing::GetWindowPixel(pane, x, 10), RGB(160, 160, 160)) << x;
    EXPECT_EQ(Testing::GetWindowPixel(pane, 400, 10), RGB(255, 255, 255));
    EXPECT_EQ(Testing::GetWindowPixel(pane, 60, 10), RGB(244, 247, 251));
}

// A banner cell is as wide as its caption or its value needs, each counted in GBK bytes
// (an ideograph is two): "可取资金" over "需手动查询" needs 14 half characters of the
// caption font or 11 half "09"s of the value font, not one per UTF-8 byte.
TEST_F(AccountAndStatus, BannerCellsAreSizedByGbkBytes) {
    auto element = std::make_shared<Skin::CSkinElement>();
    auto label = std::make_shared<Skin::CSkinItemFont>();
    label->height = -9;
    label->face = "宋体";
    element->m_Fonts["labelfont"] = label;
    auto money = std::make_shared<Skin::CSkinItemFont>();
    money->height = -16;
    money->face = "宋体";
    money->weight = 700;
    element->m_Fonts["moneyfont"] = money;
    skin.m_Children["3000"] = element;

    CConfig& config = CConfig::GetInstance();
    CVxStructPaneConfig paneSetting;
    paneSetting.PaneName = "资金账户";
    paneSetting.HideTitle = true;
    config.m_PaneConfig.Set(paneSetting);
    config.m_ListCtrlColumns["资金账户"] = {{"可取资金", 80}};
    CViewBanner pane;
    Show(pane, 700, 48);
    pane.BroadcastApplySettings(nullptr);
    Testing::GetWindowPixel(pane, 1, 1);  // a paint: the query button follows the last cell

    HFONT labelFont = nullptr, moneyFont = nullptr;
    ASSERT_TRUE(Skin::FindFont(element.get(), "labelfont", labelFont));
    ASSERT_TRUE(Skin::FindFont(element.get(), "moneyfont", moneyFont));
    SIZE cross{}, ideograph{}, digits{};
    {
        CClientDC dc(pane);
        SelectObject(dc, labelFont);
        GetTextExtentPoint32(dc, "×", &cross);
        GetTextExtentPoint32(dc, "国", &ideograph);
        SelectObject(dc, moneyFont);
        GetTextExtentPoint32(dc, "09", &digits);
    }
    const int half = std::max(cross.cx, ideograph.cx);
    ASSERT_GT(digits.cx * 11 / 2, half * 14 / 2);  // the value decides the width here
    const RECT button = WindowRectIn(pane.GetDlgItem(3009), pane);
    EXPECT_EQ(button.left, digits.cx * 11 / 2);
}

// The 查询 button after the banner's cells stays where the trader reaches for it while
// figures await their rates and come in, and while a value shortens: a cell keeps room
// for the mark and never narrows; a value that needs more room widens it.
TEST_F(AccountAndStatus, TheQueryButtonStaysPutAsMarksAndDigitsComeAndGo) {
    skin.m_Children["3000"] = std::make_shared<Skin::CSkinElement>();  // the pane paints with its skin
    CConfig& config = CConfig::GetInstance();
    CVxStructPaneConfig paneSetting;
    paneSetting.PaneName = "资金账户";
    paneSetting.HideTitle = true;
    config.m_PaneConfig.Set(paneSetting);
    config.m_ListCtrlColumns["资金账户"] = {{"静态权益", 80}, {"可用资金", 80}, {"冻结保证金", 80}};
    CViewBanner pane;
    Show(pane, 900, 48);
    pane.BroadcastApplySettings(nullptr);
    const auto buttonLeft = [&] {
        Testing::GetWindowPixel(pane, 1, 1);  // a paint: the button follows the last cell
        return WindowRectIn(pane.GetDlgItem(3009), pane).left;
    };
    CVxStructAccount account;
    account.PreBalance = CVxTypeMoney(1000000);
    recorder.Refresh<CVxStructAccount>("Account", {&account});
    const int start = buttonLeft();

    account.MarginRatesAwaited = true;
    recorder.Refresh<CVxStructAccount>("Account", {&account});
    EXPECT_NE(pane.GetFieldTexts()[2].second.find("(待费率)"), std::string::npos);
    EXPECT_EQ(buttonLeft(), start) << "the marks moved the button";
    account.MarginRatesAwaited = false;
    account.PreBalance = CVxTypeMoney(999990);
    recorder.Refresh<CVxStructAccount>("Account", {&account});
    EXPECT_EQ(buttonLeft(), start) << "a shorter value moved the button";
    account.PreBalance = CVxTypeMoney(100000000000000.0);
    recorder.Refresh<CVxStructAccount>("Account", {&account});
    EXPECT_GT(buttonLeft(), start) << "a longer value did not widen its cell";
}

TEST_F(AccountAndStatus, StatusBarFollowsConnectionsAndExchangeClocks) {
    CViewLog log;
    ASSERT_TRUE(log.Create(host));
    CViewStatusbar bar;
    bar.SetLogView(&log);
    Show(bar, 900, 20);
    EXPECT_EQ(bar.GetTradeState(), "交易: 断线");
    EXPECT_EQ(bar.GetLabelTip(CViewStatusbar::kQuoteStar), "行情: 断线");

    for (const char* event : {"MdFrontConnected", "FrontConnected", "TradeLoginSuccess"})
        recorder.Post(CTopic(Item("GUI_Message", event)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetTradeState() == "交易: 在线"; }));
    EXPECT_EQ(bar.GetQuoteState(), "行情: 未登录");  // connected, login pending or failed
    // The stars are green when online, red otherwise, in a shade that reads on the bar.
    auto textColor = [&](int id) {
        CClientDC dc(bar);
        bar.OnCtlColor(WM_CTLCOLORSTATIC, dc, bar.GetDlgItem(id), CViewStatusbar::IDD);
        return GetTextColor(dc);
    };
    auto shade = [&](int id) {
        const COLORREF c = textColor(id), back = Testing::GetWindowPixel(bar.GetDlgItem(id), 0, 0);
        EXPECT_GE(VxTest::ContrastRatio(c, back), 4.5) << id << " " << std::hex << c << " on " << back;
        return GetGValue(c) > GetRValue(c) && GetGValue(c) > GetBValue(c)   ? "green"
               : GetRValue(c) > GetGValue(c) && GetRValue(c) > GetBValue(c) ? "red"
                                                                             : "other";
    };
    EXPECT_STREQ(shade(CViewStatusbar::kTradeStar), "green");
    EXPECT_STREQ(shade(CViewStatusbar::kQuoteStar), "red");

    recorder.Post(CTopic(Item("GUI_Message", "FrontDisconnected")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetTradeState() == "交易: 断线"; }));
    const std::string line = bar.GetEventLine();
    EXPECT_TRUE(std::regex_match(line, std::regex("\\d\\d:\\d\\d:\\d\\d\t交易服务器连接中断\n"))) << line;
    EXPECT_EQ(GetDlgItemText(bar, CViewStatusbar::kEventLine), line);
    EXPECT_STREQ(shade(CViewStatusbar::kTradeStar), "red");
    // The star's tooltip follows the state at the next tick of the clocks.
    HWND star = bar.GetDlgItem(CViewStatusbar::kTradeStar);
    EXPECT_TRUE(Testing::PumpUntil([&] { return Testing::HoverForToolTip(star, 2, 2) == "交易: 断线"; }));

    recorder.Post(CTopic(Item("GUI_HTMLBox", "AppendHTML")), CVxParam(std::string("<b>通知</b>")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetEventLine().find("<b>通知</b>") != std::string::npos; }));
    core->OnExchangeStatus(CVxEnumExchangeType::CFFEX, CVxEnumInstrumentStatus::Continuous);
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetEventLine().find("中金所:连续交易") != std::string::npos; }));
    EXPECT_EQ(bar.GetLabelTip(CViewStatusbar::kFirstClock + 3), "中金所: 连续交易");

    // The clocks read exchange time: the local clock plus each exchange's offset.
    core->SetExchangeTimeOffset(CVxEnumExchangeType::DCE, 3600);
    CVxTypeDateTime before, after;
    before.SetNow();
    bar.Tick();
    after.SetNow();
    before.time += 3600;
    after.time += 3600;
    const std::string dce = GetDlgItemText(bar, CViewStatusbar::kFirstClock + 1);
    EXPECT_TRUE(dce == "大商 " + before.ToString() || dce == "大商 " + after.ToString()) << dce;
    // Every clock says whose it is, and shows whole.
    const char* const names[] = {"上期 ", "大商 ", "郑商 ", "中金 "};
    for (int i = 0; i < 4; ++i) {
        const HWND clock = bar.GetDlgItem(CViewStatusbar::kFirstClock + i);
        const std::string text = GetDlgItemText(bar, CViewStatusbar::kFirstClock + i);
        EXPECT_EQ(text.rfind(names[i], 0), 0u) << text;
        CClientDC dc(clock);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(clock, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32(dc, text, &size);
        RECT rc{};
        GetClientRect(clock, &rc);
        EXPECT_LE(size.cx, rc.right) << text;
    }

    // A click on the event line shows the event log at its last row.
    Testing::Click(bar.GetDlgItem(CViewStatusbar::kEventLine), 5, 5);
    ASSERT_TRUE(Testing::PumpUntil([&] { return log.IsWindowVisible() != FALSE; }));
    EXPECT_TRUE(log.List().IsSelected(log.List().GetCount() - 1));
}

// A refused statement marks the trading state until it is confirmed; the login after a
// change of trading day says which day began.
TEST_F(AccountAndStatus, StatusBarMarksARefusedStatementAndTellsOfANewTradingDay) {
    CViewStatusbar bar;
    Show(bar, 900, 20);
    recorder.Post(CTopic(Item("GUI_Message", "TradeLoginSuccess")));
    recorder.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedCancel")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetTradeState() == "交易: 结算单未确认"; }));
    EXPECT_NE(bar.GetEventLine().find("结算单未确认"), std::string::npos) << bar.GetEventLine();
    // A reconnection keeps the mark; the confirmation takes it away.
    recorder.Post(CTopic(Item("GUI_Message", "FrontDisconnected")));
    recorder.Post(CTopic(Item("GUI_Message", "TradeLoginSuccess")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetEventLine().find("交易服务器登录成功") != std::string::npos; }));
    EXPECT_EQ(bar.GetTradeState(), "交易: 结算单未确认");
    recorder.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetTradeState() == "交易: 在线"; }));

    recorder.Send(Views::RefreshTopic("NewTradingDay"), CVxParam(CVxTypeDateTime("20240604", "00:00:00", 0)));
    recorder.Post(CTopic(Item("GUI_Message", "FrontDisconnected")));
    recorder.Post(CTopic(Item("GUI_Message", "TradeLoginSuccess")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetEventLine().find("新交易日 20240604") != std::string::npos; }))
        << bar.GetEventLine();
    recorder.Post(CTopic(Item("GUI_Message", "TradeLoginSuccess")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return bar.GetEventLine().find("新交易日") == std::string::npos; }));
}

// The status bar stamps its lines in exchange (China) time, as its clocks, also on a
// machine whose clock runs in another zone.
TEST_F(AccountAndStatus, StatusBarLinesAreStampedInChinaTime) {
    const char* zone = std::getenv("TZ");
    const std::string savedZone = zone ? zone : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    CViewStatusbar bar;
    Show(bar, 900, 20);
    CVxTypeDateTime before, after;
    before.SetNow();
    VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "SYSTEM", "交易服务器连接成功");
    after.SetNow();
    const std::string stamp = bar.GetEventLine().substr(0, 8);
    EXPECT_TRUE(stamp == before.ToString() || stamp == after.ToString()) << stamp << " " << before.ToString();
    if (zone) setenv("TZ", savedZone.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(StatusBarClock, ColourByPhaseAndTheLastMinute) {
    CVxTypeDateTime close("20240603", "15:00:00", 6);
    struct Case {
        int phase;
        const char* time;
        bool blink;
        COLORREF colour;
    } cases[] = {
        {'2', "14:58:59", false, RGB(136, 136, 255)}, {'2', "14:59:00", false, RGB(136, 136, 255)},
        {'2', "14:59:30", true, RGB(136, 136, 255)},  {'3', "14:59:30", false, RGB(255, 0, 0)},
        {'2', "15:00:00", false, RGB(136, 136, 255)}, {'6', "10:00:00", true, RGB(255, 0, 0)},
        {0, "10:00:00", true, RGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        const CVxTypeDateTime clock("20240603", c.time, 6);
        EXPECT_EQ(CViewStatusbar::ClockColor(c.phase, clock.time, close.time, c.blink), c.colour) << c.time;
    }
}

TEST_F(AccountAndStatus, EventLogListsRecordsFromAnyThread) {
    CViewLog log;
    VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "SYSTEM", "no window yet");
    ASSERT_TRUE(log.Create(host));
    auto& list = log.List();
    EXPECT_EQ(list.GetCount(), 0);

    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", "行情服务器连接中断");
    VxLog::CLogger::GetInstance()->Log(35, "odd level", "ORDER", "");
    std::thread worker([] { VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "GATEWAY", "from a worker"); });
    worker.join();
    ASSERT_TRUE(Testing::PumpUntil([&] { return list.GetCount() == 3; }));
    const CViewLog::CVxStructLog& warning = list.GetRowAt(0);
    EXPECT_EQ(warning.level, "警告");
    EXPECT_EQ(warning.category, "SYSTEM");
    EXPECT_EQ(warning.message, "行情服务器连接中断");
    EXPECT_TRUE(std::regex_match(warning.time, std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}")));
    EXPECT_EQ(list.GetRowAt(1).level, "无效");
    EXPECT_EQ(list.GetRowAt(2).message, "from a worker");

    // The log keeps its latest rows only: the oldest go first.
    for (int i = 0; i < CViewLog::kMaxRows; ++i)
        list.AddItem(CViewLog::CVxStructLog{"", "信息", "TEST", std::to_string(i)});
    EXPECT_EQ(list.GetCount(), CViewLog::kMaxRows);
    EXPECT_EQ(list.GetRowAt(0).message, "0");
    EXPECT_EQ(list.GetRowAt(list.GetCount() - 1).message, std::to_string(CViewLog::kMaxRows - 1));

    log.ShowLastRow();
    EXPECT_TRUE(log.IsWindowVisible());
    log.SendMessage(WM_COMMAND, IDCANCEL);  // the close box only hides it
    EXPECT_FALSE(log.IsWindowVisible());
    EXPECT_TRUE(log.IsWindow());
}

}  // namespace
