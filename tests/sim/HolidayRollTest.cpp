// The broker's trading days follow the exchanges' calendar: the evening before a holiday
// rolls to the first trading day after it, a holiday is no trading day of its own and
// gets no statement, the new year 2027 of the shipped calendar closes from the night of
// 31 December to Monday 4 January while the positions in contracts that end on 31
// December or later are kept to their last trading day, a year the calendar does not
// cover closes its weekends and fixed-date holidays (and says so once) until the
// trader's own file adds its holidays, and a fixed trading day that is a holiday is
// refused.
#include <algorithm>
#include <mutex>
#include <set>
#include <sstream>

#include "ShippedCalendar.h"
#include "StatementCells.h"
#include "TempDir.h"
#include "TradingHelpers.h"
#include "platform/AtomicFile.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

class HolidayRollTest : public BrokerTest {
protected:
    void TearDown() override {
        client.reset();
        broker.reset();
        Sim::SetLogSink(nullptr);
    }

    // A broker keeping its data, with the calendar given, its clock at `start`; with
    // `hours`, each product trades in its own sessions only.
    void StartAt(Sim::TimeMs start, Calendar::TradingCalendar calendar, bool hours = false) {
        Sim::BrokerOptions o = Options();
        o.clockStart = clock = start;
        o.core.dataDir = data.Path();
        o.core.calendar = std::move(calendar);
        o.core.tradingHours = hours;
        o.config.investors[0].initialDeposit = 1e8;  // every order is covered
        StartBroker(o);
    }
    // The broker's log from now on.
    void KeepLog() {
        Sim::SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
    }
    int Logged(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        int n = 0;
        for (const std::string& line : log) n += line.find(text) != std::string::npos;
        return n;
    }
    // A client of the day now.
    TraderClient& Client() {
        if (!client) client = LoggedIn();
        return *client;
    }
    // Buys one lot at the day's upper limit, which trades at once with the book's ask:
    // "" when it traded, else the text it was refused with.
    std::string BuyOne(const std::string& instrument) { return OpenOne(instrument, Direction::Buy); }
    // The same on either side (a sale at the lower limit), of one lot or more.
    std::string OpenOne(const std::string& instrument, char direction, int volume = 1) {
        TraderClient& c = Client();
        const auto quote = QuoteOf(c, instrument);
        const double price = direction == Direction::Buy ? quote.UpperLimitPrice : quote.LowerLimitPrice;
        const std::string ref = Send(c, {instrument, direction, OffsetFlag::Open, price, volume});
        EXPECT_TRUE(c.rec.WaitFor([&](const std::vector<Event>& ev) {
            for (const Event& e : ev)
                if (e.name == "OnRtnOrder" && ref == e.As<CThostFtdcOrderField>().OrderRef &&
                    (e.As<CThostFtdcOrderField>().OrderStatus == OrderStatus::AllTraded ||
                     e.As<CThostFtdcOrderField>().OrderStatus == OrderStatus::Canceled))
                    return true;
            return false;
        })) << instrument;
        const auto returns = OrderReturns(c, ref);
        if (returns.empty() || returns.back().OrderStatus == OrderStatus::AllTraded) return "";
        return Platform::GbkToUtf8(returns.back().StatusMsg);
    }
    // The instruments the investor holds.
    std::set<std::string> Held() {
        std::set<std::string> held;
        for (const auto& p : Positions(Client()))
            if (p.Position > 0) held.insert(p.InstrumentID);
        return held;
    }
    // Moves the clock on to `t`; the trading day then. A change of day drops the client.
    std::string DayAt(Sim::TimeMs t) {
        const std::string before = broker->TradingDay();
        broker->AdvanceTime(t - clock);
        clock = t;
        const std::string day = broker->TradingDay();
        if (day != before) client.reset();
        return day;
    }
    std::vector<std::string> StatementDays() {
        std::vector<std::string> days;
        broker->Run([&](Sim::BrokerCore& core) { days = core.Store().StatementDays("9999", "000001"); });
        return days;
    }

    Sim::TimeMs clock = 0;
    std::unique_ptr<TraderClient> client;
    std::mutex logMutex;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(HolidayRollTest, TheEveningBeforeAHolidayRollsPastItAndTheHolidayHasNoStatement) {
    StartAt(Sim::FromChina(2026, 9, 24, 10, 0), VxTest::ShippedCalendar());
    EXPECT_EQ(broker->TradingDay(), "20260924");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 24, 20, 0)), "20260928");  // 中秋 is Friday to Sunday
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 25, 20, 0)), "20260928");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 27, 21, 0)), "20260928");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 28, 20, 0)), "20260929");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 29, 20, 0)), "20260930");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 30, 20, 0)), "20261008");  // and 国庆
    // The opening statement of the new account, then one for each trading day settled.
    EXPECT_EQ(StatementDays(), (std::vector<std::string>{"20260923", "20260924", "20260928", "20260929", "20260930"}));
    auto c = LoggedIn();
    EXPECT_NE(StatementOf(*c, "20260928").find("日期 Date：20260928"), std::string::npos);
    EXPECT_EQ(StatementOf(*c, "20260925"), "");
}

// The statement queries of a trader's dialog: a holiday (国庆) has no statement and the
// answer is empty, as for any day without one; a month (six digits) is refused with the
// broker's word that it keeps each trading day's statement and no month's.
TEST_F(HolidayRollTest, AMonthsStatementIsRefusedWithTheWordThatOnlyDaysAreKept) {
    StartAt(Sim::FromChina(2026, 9, 30, 10, 0), VxTest::ShippedCalendar());
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 30, 20, 0)), "20261008");
    for (const char* asked : {"20261001", "202609", "20260930"}) {
        SCOPED_TRACE(asked);
        auto answer = Client().Ask("OnRspQrySettlementInfo", [&](int id) {
            CThostFtdcQrySettlementInfoField f{};
            Put(f.TradingDay, asked);
            return Client().api->ReqQrySettlementInfo(&f, id);
        });
        ASSERT_FALSE(answer.empty());
        if (std::string(asked).size() == 6) {
            ASSERT_EQ(answer.size(), 1u);
            EXPECT_EQ(answer[0].ErrorId(), 1097);
            EXPECT_EQ(answer[0].ErrorText(), "CTP:柜台只保存每个交易日的结算单，不提供月结算单，请按交易日查询");
        } else {
            EXPECT_EQ(answer[0].ErrorId(), 0);
            EXPECT_EQ(answer[0].field.empty(), asked == std::string("20261001"));  // the day's statement in pieces
        }
    }
}

// 2026-12-14 was the 10th trading day of December, where the broker used to end jd2612 and
// eg2612 (and settle and drop their positions); they trade to the 4th-last trading day,
// 28 December. fu2701 ends on the last trading day of December. 31 December's evening holds
// no night session, 1 January 2027 is closed and the next trading day is Monday 4 January.
TEST_F(HolidayRollTest, TheShippedCalendarKeepsContractsToTheirLastDayAndClosesTheNewYear) {
    StartAt(Sim::FromChina(2026, 12, 14, 10, 0), VxTest::ShippedCalendar(), true);
    ASSERT_EQ(broker->TradingDay(), "20261214");
    for (const char* id : {"jd2612", "eg2612", "fu2701", "rb2701"}) EXPECT_EQ(BuyOne(id), "") << id;

    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 14, 20, 0)), "20261215");
    EXPECT_EQ(Held(), (std::set<std::string>{"eg2612", "fu2701", "jd2612", "rb2701"}));
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 28, 10, 0)), "20261228");
    EXPECT_EQ(Held(), (std::set<std::string>{"eg2612", "fu2701", "jd2612", "rb2701"}));
    EXPECT_EQ(BuyOne("jd2612"), "");  // its last trading day
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 28, 20, 0)), "20261229");
    EXPECT_EQ(Held(), (std::set<std::string>{"fu2701", "rb2701"}));

    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 31, 14, 0)), "20261231");
    EXPECT_EQ(BuyOne("fu2701"), "");  // its last trading day
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 31, 20, 0)), "20270104");
    EXPECT_EQ(Held(), (std::set<std::string>{"rb2701"}));
    // No night session, no session on New Year's Day; the quotes stand still meanwhile.
    const std::string closed = "已撤单报单被拒绝SHFE:rb 当前不在交易时段，1月4日 9:00 开始交易";
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 31, 21, 30)), "20270104");
    const auto night = QuoteOf(Client(), "rb2705");
    EXPECT_EQ(BuyOne("rb2705"), closed);
    EXPECT_EQ(BuyOne("au2702"), "已撤单报单被拒绝SHFE:au 当前不在交易时段，1月4日 9:00 开始交易");
    EXPECT_EQ(BuyOne("SR705"), "已撤单报单被拒绝CZCE:SR 当前不在交易时段，1月4日 9:00 开始交易");
    EXPECT_EQ(DayAt(Sim::FromChina(2027, 1, 1, 10, 30)), "20270104");
    EXPECT_EQ(BuyOne("rb2705"), closed);
    EXPECT_EQ(BuyOne("IF2701"), "已撤单报单被拒绝CFFEX:IF 当前不在交易时段，1月4日 9:30 开始交易");
    const auto holiday = QuoteOf(Client(), "rb2705");
    EXPECT_DOUBLE_EQ(holiday.LastPrice, night.LastPrice);
    EXPECT_EQ(holiday.Volume, night.Volume);
    EXPECT_STREQ(holiday.UpdateTime, night.UpdateTime);

    EXPECT_EQ(DayAt(Sim::FromChina(2027, 1, 4, 9, 5)), "20270104");
    EXPECT_EQ(BuyOne("rb2705"), "");
    EXPECT_GT(QuoteOf(Client(), "rb2705").Volume, holiday.Volume);
    EXPECT_EQ(DayAt(Sim::FromChina(2027, 1, 4, 20, 0)), "20270105");
    EXPECT_EQ(StatementDays(), (std::vector<std::string>{"20261211", "20261214", "20261215", "20261228", "20261229",
                                                         "20261231", "20270104"}));
}

// The cells of the instrument's row in a table of the statement (the first such row
// after the table's heading).
std::vector<std::string> RowOf(const std::string& statement, const std::string& table, const std::string& instrument) {
    const std::size_t at = statement.find(table);
    if (at == std::string::npos) return {};
    std::istringstream lines(statement.substr(at));
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> cells = VxTest::StatementCells(line);
        if (std::find(cells.begin(), cells.end(), instrument) != cells.end()) return cells;
    }
    return {};
}

// The trading notices of the day, each whole.
std::vector<std::string> TradingNotices(TraderClient& c) {
    auto pieces = Fields<CThostFtdcTradingNoticeField>(c.Ask("OnRspQryTradingNotice", [&](int id) {
        CThostFtdcQryTradingNoticeField f{};
        return c.api->ReqQryTradingNotice(&f, id);
    }));
    std::vector<std::string> notices(1);
    for (const auto& piece : pieces) {
        if (piece.FieldContent[0] == 0) notices.emplace_back();
        else notices.back() += Platform::GbkToUtf8(piece.FieldContent);
    }
    notices.pop_back();
    return notices;
}

// A long lot of jd2612 and two short lots of eg2612 held into their last trading day, 28
// December 2026: they end with the change of day at that day's settlement price, and the
// next day's statement lists them under 交割明细 with that price, their lots and what they
// made from their open prices (逐笔), adding nothing to a day whose balance the last one's
// statement already marked them into. The investor is told in a trading notice of that
// day, also after the broker was restarted, until a session has the notice: then no more.
TEST_F(HolidayRollTest, LotsHeldIntoTheirLastTradingDayAreDeliveredInTheNextStatementAndNoticed) {
    StartAt(Sim::FromChina(2026, 12, 28, 10, 0), VxTest::ShippedCalendar(), true);
    EXPECT_EQ(OpenOne("jd2612", Direction::Buy), "");
    EXPECT_EQ(OpenOne("eg2612", Direction::Sell, 2), "");
    EXPECT_EQ(BuyOne("rb2701"), "");
    // After the close the quotes stand still: the day settles at these prices.
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 28, 15, 30)), "20261228");
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "jd2612", 4123, 4122, 5, 4124, 5));
    ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "eg2612", 4456, 4455, 5, 4457, 5));
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 28, 20, 0)), "20261229");
    EXPECT_EQ(Held(), (std::set<std::string>{"rb2701"}));

    const std::string last = StatementOf(Client(), "20261228");
    const std::vector<std::string> jdHeld = RowOf(last, "持仓明细", "jd2612");
    const std::vector<std::string> egHeld = RowOf(last, "持仓明细", "eg2612");
    ASSERT_EQ(jdHeld.size(), 14u) << last;
    ASSERT_EQ(egHeld.size(), 14u) << last;
    EXPECT_EQ(jdHeld[9], "4123.00");  // 结算价
    const double jdOpen = std::stod(jdHeld[7]), egOpen = std::stod(egHeld[7]);

    // Told on the day they were delivered, also after a restart of that day, until a
    // session has the notice.
    auto restart = [&] {
        client.reset();
        broker->Stop();
        broker.reset();
        StartAt(Sim::FromChina(2026, 12, 29, 10, 0), VxTest::ShippedCalendar(), true);
    };
    restart();
    const std::vector<std::string> notices = TradingNotices(Client());
    ASSERT_EQ(notices.size(), 2u);
    const std::string& told = notices[1];
    EXPECT_NE(told.find("jd2612 多头 1手，20261228 开仓"), std::string::npos) << told;
    EXPECT_NE(told.find("按 20261228 结算价 4123 交割"), std::string::npos) << told;
    EXPECT_NE(told.find("eg2612 空头 2手，20261228 开仓"), std::string::npos) << told;
    EXPECT_NE(told.find("按 20261228 结算价 4456 交割"), std::string::npos) << told;
    EXPECT_EQ(TradingNotices(Client()).size(), 1u) << "told again once a session had the notice";
    restart();
    EXPECT_EQ(TradingNotices(Client()).size(), 1u) << "told again after a restart once a session had the notice";

    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 29, 20, 0)), "20261230");
    const std::string next = StatementOf(Client(), "20261229");
    const std::vector<std::string> jd = RowOf(next, "交割明细", "jd2612");
    const std::vector<std::string> eg = RowOf(next, "交割明细", "eg2612");
    // 交割日期 交易所 品种 合约 开仓日期 买/卖 投/保 手数 开仓价 昨结算 交割价 交割盈亏 逐笔盈亏
    ASSERT_EQ(jd.size(), 13u) << next;
    ASSERT_EQ(eg.size(), 13u) << next;
    EXPECT_EQ(std::vector<std::string>(jd.begin(), jd.begin() + 8),
              (std::vector<std::string>{"20261229", "大商所", "鸡蛋", "jd2612", "20261228", "买", "投机", "1"}));
    EXPECT_EQ(std::vector<std::string>(eg.begin(), eg.begin() + 8),
              (std::vector<std::string>{"20261229", "大商所", "乙二醇", "eg2612", "20261228", "卖", "投机", "2"}));
    EXPECT_DOUBLE_EQ(std::stod(jd[8]), jdOpen);
    EXPECT_EQ(std::vector<std::string>(jd.begin() + 9, jd.begin() + 12),
              (std::vector<std::string>{"4123.00", "4123.00", "0.00"}));
    EXPECT_EQ(std::vector<std::string>(eg.begin() + 9, eg.begin() + 12),
              (std::vector<std::string>{"4456.00", "4456.00", "0.00"}));
    EXPECT_NEAR(std::stod(jd[12]), (4123 - jdOpen) * 10, 0.005);
    EXPECT_NEAR(std::stod(eg[12]), (egOpen - 4456) * 10 * 2, 0.005);
    // The day begins where the last one ended and, nothing traded, ends there too.
    EXPECT_DOUBLE_EQ(SummaryValue(next, "期初结存 Balance b/f："), SummaryValue(last, "期末结存 Balance c/f："));
    EXPECT_DOUBLE_EQ(SummaryValue(next, "期末结存 Balance c/f："), SummaryValue(next, "期初结存 Balance b/f："));
    EXPECT_DOUBLE_EQ(SummaryValue(next, "交割盈亏 Delivery P/L："), 0);
    EXPECT_TRUE(RowOf(next, "持仓明细", "jd2612").empty());
    EXPECT_EQ(TradingNotices(Client()).size(), 1u) << "told again the day after";
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 30, 20, 0)), "20261231");
    EXPECT_EQ(StatementOf(Client(), "20261230").find("交割明细"), std::string::npos) << "listed again the day after";
}

// A trader who logs in only two days after the lots were delivered (nobody asked for the
// notices on the day) is told of them then, each lot with the day it was opened, so that
// two lots of one price read as two; once a session has the notice it is not told again.
TEST_F(HolidayRollTest, DeliveredLotsAreToldLaterUntilASessionHasTheNotice) {
    StartAt(Sim::FromChina(2026, 12, 24, 10, 0), VxTest::ShippedCalendar(), true);
    auto buyAt4100 = [&] {
        ASSERT_TRUE(Sim::Testing::SetQuote(*broker, "jd2612", 4100, 4099, 5, 4100, 5));
        EXPECT_EQ(BuyOne("jd2612"), "");
    };
    buyAt4100();
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 24, 20, 0)), "20261225");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 25, 20, 0)), "20261228");
    DayAt(Sim::FromChina(2026, 12, 28, 10, 0));
    buyAt4100();
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 28, 20, 0)), "20261229");
    EXPECT_EQ(Held(), (std::set<std::string>{}));
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 29, 20, 0)), "20261230");

    const std::vector<std::string> notices = TradingNotices(Client());
    ASSERT_EQ(notices.size(), 2u) << "not told of the lots delivered two days before";
    const std::string& told = notices[1];
    EXPECT_NE(told.find("jd2612 多头 1手，20261224 开仓，开仓价 4100，按 20261228 结算价"), std::string::npos) << told;
    EXPECT_NE(told.find("jd2612 多头 1手，20261228 开仓，开仓价 4100，按 20261228 结算价"), std::string::npos) << told;
    EXPECT_EQ(TradingNotices(Client()).size(), 1u) << "told again once a session had the notice";
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 30, 20, 0)), "20261231");
    EXPECT_EQ(TradingNotices(Client()).size(), 1u) << "told again on the next day";
}

// Beyond the calendar's years the broker still closes 1 January (2029: a Monday) and 1 to
// 3 October (Monday to Wednesday), and the evenings before them, and says once that the
// year's holidays are not known. The trader's own file then adds them.
TEST_F(HolidayRollTest, AYearTheCalendarDoesNotCoverClosesItsFixedDateHolidays) {
    KeepLog();
    StartAt(Sim::FromChina(2028, 12, 29, 14, 0), Calendar::TradingCalendar(), true);
    EXPECT_EQ(broker->TradingDay(), "20281229");
    EXPECT_EQ(DayAt(Sim::FromChina(2028, 12, 29, 20, 0)), "20290102");
    EXPECT_EQ(DayAt(Sim::FromChina(2028, 12, 29, 21, 30)), "20290102");
    EXPECT_EQ(BuyOne("rb2905"), "已撤单报单被拒绝SHFE:rb 当前不在交易时段，1月2日 9:00 开始交易");
    EXPECT_EQ(DayAt(Sim::FromChina(2029, 1, 1, 10, 0)), "20290102");
    EXPECT_EQ(BuyOne("rb2905"), "已撤单报单被拒绝SHFE:rb 当前不在交易时段，1月2日 9:00 开始交易");
    EXPECT_EQ(DayAt(Sim::FromChina(2029, 1, 2, 10, 0)), "20290102");
    EXPECT_EQ(BuyOne("rb2905"), "");

    EXPECT_EQ(DayAt(Sim::FromChina(2029, 9, 28, 20, 0)), "20291004");
    EXPECT_EQ(DayAt(Sim::FromChina(2029, 10, 2, 10, 0)), "20291004");
    EXPECT_EQ(BuyOne("rb2911"), "已撤单报单被拒绝SHFE:rb 当前不在交易时段，10月4日 9:00 开始交易");
    EXPECT_EQ(DayAt(Sim::FromChina(2029, 10, 4, 10, 0)), "20291004");
    EXPECT_EQ(BuyOne("rb2911"), "");
    EXPECT_EQ(StatementDays(), (std::vector<std::string>{"20281228", "20281229", "20290102"}));
    EXPECT_EQ(Logged("does not know the holidays of 2029"), 1);
    EXPECT_EQ(Logged("does not know the holidays of 2028"), 1);
    broker->Stop();
    broker.reset();

    // With the trader's own 2029 (国庆 to Sunday 7 October): Monday 8 October.
    VxTest::TempDir folder;
    const std::string own = folder / Calendar::kUserCalendarFile;
    ASSERT_TRUE(Platform::WriteFileAtomic(
        own, "<calendar><year value='2029'><closed from='20291001' to='20291007' name='国庆节'/></year></calendar>"));
    Calendar::TradingCalendar calendar;
    std::string error;
    ASSERT_TRUE(calendar.Load(own, error)) << error;
    DataFolder fresh;
    Sim::BrokerOptions o = Options();
    o.clockStart = clock = Sim::FromChina(2029, 9, 28, 10, 0);
    o.core.dataDir = fresh.Path();
    o.core.calendar = calendar;
    StartBroker(o);
    EXPECT_EQ(DayAt(Sim::FromChina(2029, 9, 28, 20, 0)), "20291008");
    broker->Stop();
    broker.reset();
}

TEST_F(HolidayRollTest, AFixedTradingDayThatIsAHolidayOrAWeekendIsRefused) {
    const struct {
        const char* day;
        const char* said;
    } cases[] = {
        {"20261001", "not a trading day: 20261001 (国庆节)"},
        {"20261212", "not a trading day: 20261212"},
    };
    for (const auto& k : cases) {
        Sim::BrokerOptions o = Options();
        o.core.calendar = VxTest::ShippedCalendar();
        o.core.tradingDay = k.day;
        Sim::Broker refused(o);
        std::string error;
        EXPECT_FALSE(refused.Start(error)) << k.day;
        EXPECT_EQ(error, k.said);
    }
}
