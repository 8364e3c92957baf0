// The rows of the pane "预埋单" and the roads by which they leave: what counts as sent,
// hand-over and refresh of server conditional orders, delete, clear, filters and
// editable cells; the exchange road, the quote road with its trailing stops, cancel
// first, and a preparation that fails.
#include <gtest/gtest.h>

#include "FakeParkedHost.h"
#include "views/logic/ParkedOrderBook.h"

using namespace VxDataType;
using namespace ViewsTest;

namespace {

class ParkedBook : public ::testing::Test {
protected:
    ParkedBook() : config(false), book(host, config) {
        host.AddInstrument("rb2410", "rb", CVxEnumExchangeType::SHFE, 1);
        host.AddInstrument("IF2406", "IF", CVxEnumExchangeType::CFFEX, 0.2, 1);
    }
    // Publishes a quote of the instrument with this last price to the quote road.
    void Quote(const char* id, double last) {
        CVxStructQuote& quote = host.SetQuote(id, last);
        book.OnRefreshQuote({&quote});
    }
    // An exchange's status, and the book acting on the phases once it settled.
    void Status(int exchange, int status) {
        book.OnExchangeStatus(exchange, status);
        book.OnPhasesSettled();
    }
    CVxStructOrder& Add(const CVxStructOrder& row) {
        host.rows.push_back(row);
        host.rows.back().Quote = host.FindQuote(row.InstrumentID);
        return host.rows.back();
    }
    // Stops of rb 10 ticks away that cancel the working closing orders first, and such
    // orders working at the core under these ids.
    void CancelFirstStopsOver(std::initializer_list<unsigned> working) {
        config.m_bCancelOrderBeforeStopLoss = true;
        SetStop(config, "rb", 10, 0, 0);
        for (unsigned id : working) {
            CVxStructOrder order = ServerOrder(id, "rb2410", CVxEnumOrderStatus::NoTrade);
            order.OrderKind = CVxEnumOrderKind::Ordinary;
            host.coreOrders[id] = order;
        }
    }
    // The broker's refusal of the insert the channel made for a sent row.
    void Refuse(CVxStructOrder insert, const char* text, int code) {
        insert.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
        insert.OrderStatus = CVxEnumOrderStatus::Canceled;
        insert.StatusMsg = CVxTypeMsg(text, code);
        book.OnRefreshOrder({&insert});
    }
    double Trigger(unsigned id) const { return host.Row(id)->ConditionPrice.value; }
    int State(unsigned id) const { return host.Row(id)->ParkedStatus.code; }

    FakeParkedHost host;
    CConfig config;
    CParkedOrderBook book;
};

TEST_F(ParkedBook, EveryWaitingRowCountsAsUnsent) {
    EXPECT_TRUE(book.AllOrdersSent());
    // A parked order sent by hand is lost on quit as well: the main frame must warn.
    Add(LocalRow(1, "rb2410", CVxEnumOrderKind::Parked));
    EXPECT_FALSE(book.AllOrdersSent());
    host.rows[0].ParkedStatus = CVxEnumParkedStatus::SentFromPane;
    Add(ServerOrder(2, "rb2410", CVxEnumOrderStatus::NotTouched));
    EXPECT_TRUE(book.AllOrdersSent());
}

TEST_F(ParkedBook, ServerConditionalOrdersGoToTheCoreAndFollowItsRefreshes) {
    CVxStructOrder server = ServerOrder(0, "rb2410", 0);
    server.ParkedStatus = CVxEnumParkedStatus::UnknownState;
    book.AddOrder(server);
    EXPECT_TRUE(host.rows.empty());
    ASSERT_EQ(host.submitted.size(), 1u);

    const CVxStructOrder waiting = ServerOrder(7, "rb2410", CVxEnumOrderStatus::NotTouched);
    const CVxStructOrder ordinary = [] {
        CVxStructOrder o = ServerOrder(8, "rb2410", CVxEnumOrderStatus::NoTrade);
        o.OrderKind = CVxEnumOrderKind::Ordinary;
        return o;
    }();
    book.OnRefreshOrder({&waiting, &ordinary});
    ASSERT_EQ(host.rows.size(), 1u);
    EXPECT_EQ(host.rows[0].GetParkedStateText(), "服务器等待触发");

    CVxStructOrder triggered = waiting;
    triggered.OrderStatus = CVxEnumOrderStatus::Touched;
    book.OnRefreshOrder({&triggered});
    EXPECT_EQ(host.rows[0].GetParkedStateText(), "已发送");
    // The order the broker made of it comes back ordinary: accepted, the row stays sent;
    // refused by the exchange, the row says so and why, and the trader is told.
    CVxStructOrder made = triggered;
    made.OrderKind = CVxEnumOrderKind::Ordinary;
    made.OrderStatus = CVxEnumOrderStatus::NoTrade;
    book.OnRefreshOrder({&made});
    EXPECT_EQ(host.rows[0].GetParkedStateText(), "已发送");
    EXPECT_TRUE(host.errors.empty());
    made.OrderStatus = CVxEnumOrderStatus::Canceled;
    made.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    made.StatusMsg = CVxTypeMsg("已撤单报单被拒绝SHFE:价格超出涨停板", 0);
    book.OnRefreshOrder({&made});
    ASSERT_EQ(host.rows.size(), 1u);
    EXPECT_EQ(host.rows[0].GetParkedStateText(), "已拒绝: 已撤单报单被拒绝SHFE:价格超出涨停板");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("已触发, 报单被拒绝, 原因: 已撤单报单被拒绝SHFE:价格超出涨停板"), std::string::npos)
        << host.errors[0];

    CVxStructOrder rejected = waiting;
    rejected.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    book.OnRefreshOrder({&rejected});
    EXPECT_TRUE(host.rows.empty());
}

TEST_F(ParkedBook, DeleteCancelsWaitingServerOrdersAndDropsTheRest) {
    Add(LocalRow(1, "rb2410", CVxEnumOrderKind::Parked));
    Add(ServerOrder(2, "rb2410", CVxEnumOrderStatus::NotTouched));
    Add(ServerOrder(3, "rb2410", CVxEnumOrderStatus::Touched));
    host.coreOrders[2] = host.rows[1];
    book.RemoveOrders(std::vector<CVxStructOrder>(host.rows));  // the pane passes copies
    ASSERT_EQ(host.rows.size(), 1u);  // stays until the broker's cancel return removes it
    EXPECT_EQ(host.rows[0].UniqueID.value, 2u);
    ASSERT_EQ(host.packs.size(), 1u);
    const SentPack& sent = host.packs[0];
    EXPECT_EQ(sent.description, "撤单");
    EXPECT_FALSE(sent.confirm);
    EXPECT_EQ(sent.action, 0);
    ASSERT_EQ(sent.pack.m_Actions.size(), 1u);
    EXPECT_EQ(sent.pack.m_Actions[0].Order, &host.coreOrders[2]);

    host.packs.clear();
    host.coreOrders.clear();  // no longer cancellable at the broker: nothing is sent
    book.RemoveOrders(std::vector<CVxStructOrder>(host.rows));
    EXPECT_TRUE(host.packs.empty());
    EXPECT_EQ(host.rows.size(), 1u);
}

TEST_F(ParkedBook, ClearSentKeepsWaitingAndCoreRequestedRows) {
    Add(LocalRow(1, "rb2410", CVxEnumOrderKind::Parked)).ParkedStatus = CVxEnumParkedStatus::SentFromPane;
    Add(LocalRow(2, "rb2410", CVxEnumOrderKind::Parked));
    Add(LocalRow(3, "rb2410", CVxEnumOrderKind::LocalCondition)).ParkedStatus = CVxEnumParkedStatus::Sent;
    Add(ServerOrder(4, "rb2410", CVxEnumOrderStatus::Touched));
    Add(ServerOrder(5, "rb2410", CVxEnumOrderStatus::NotTouched));
    book.ClearSent();
    std::vector<unsigned> left;
    for (const CVxStructOrder& row : host.rows) left.push_back(row.UniqueID.value);
    EXPECT_EQ(left, (std::vector<unsigned>{2, 3, 5}));
}

TEST_F(ParkedBook, FiltersAndEditableCells) {
    const CVxStructOrder parked = LocalRow(1, "rb2410", CVxEnumOrderKind::ParkedOther);
    const CVxStructOrder condition = ConditionRow(2, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490);
    CVxStructOrder sent = condition;
    sent.ParkedStatus = CVxEnumParkedStatus::SentFromPane;
    const CVxStructOrder serverWaiting = ServerOrder(3, "rb2410", CVxEnumOrderStatus::NotTouched);
    const CVxStructOrder serverTriggered = ServerOrder(4, "rb2410", CVxEnumOrderStatus::Touched);
    struct Case {
        const CVxStructOrder* row;
        bool parkedFilter, conditionFilter, sentFilter;
    } cases[] = {
        {&parked, true, false, false},       {&condition, false, true, false},
        {&sent, false, false, true},         {&serverWaiting, false, true, false},
        {&serverTriggered, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->GetKindText() + c.row->GetParkedStateText());
        EXPECT_TRUE(CParkedOrderBook::FilterRow(CParkedOrderBook::kFilterAll, *c.row));
        EXPECT_EQ(CParkedOrderBook::FilterRow(CParkedOrderBook::kFilterParked, *c.row), c.parkedFilter);
        EXPECT_EQ(CParkedOrderBook::FilterRow(CParkedOrderBook::kFilterCondition, *c.row), c.conditionFilter);
        EXPECT_EQ(CParkedOrderBook::FilterRow(CParkedOrderBook::kFilterSent, *c.row), c.sentFilter);
    }

    CVxStructOrder atMarket = condition;
    atMarket.Price = CVxDescriptorPrice();
    EXPECT_TRUE(CParkedOrderBook::IsCellEditable(condition, "触发条件"));
    EXPECT_TRUE(CParkedOrderBook::IsCellEditable(condition, "报单价格"));
    EXPECT_FALSE(CParkedOrderBook::IsCellEditable(atMarket, "报单价格"));
    EXPECT_FALSE(CParkedOrderBook::IsCellEditable(parked, "触发条件"));
    EXPECT_TRUE(CParkedOrderBook::IsCellEditable(parked, "报单手数"));
    EXPECT_FALSE(CParkedOrderBook::IsCellEditable(parked, "合约"));
    EXPECT_FALSE(CParkedOrderBook::IsCellEditable(sent, "报单手数"));
}

TEST_F(ParkedBook, ExchangeRoadSendsWaitingKindTwoRowsOfThatExchangeOnce) {
    Add(LocalRow(1, "rb2410", CVxEnumOrderKind::ParkedOther));
    Add(LocalRow(2, "rb2410", CVxEnumOrderKind::Parked));
    Add(LocalRow(3, "rb2410", CVxEnumOrderKind::ParkedCancel));
    CVxStructOrder cffex = LocalRow(4, "IF2406", CVxEnumOrderKind::ParkedOther);
    cffex.ExchangeID = CVxEnumExchangeType::CFFEX;
    Add(cffex);
    for (int status : {CVxEnumInstrumentStatus::NoTrading, CVxEnumInstrumentStatus::Closed,
                       CVxEnumInstrumentStatus::BeforeTrading}) {
        Status(CVxEnumExchangeType::SHFE, status);
    }
    EXPECT_TRUE(host.packs.empty());

    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    ASSERT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(host.packs[0].description, "发出条件单");
    EXPECT_EQ(host.packs[0].action, 1);
    EXPECT_FALSE(host.packs[0].confirm);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
    EXPECT_EQ(State(2), CVxEnumParkedStatus::NotSent);
    EXPECT_EQ(State(3), CVxEnumParkedStatus::NotSent);
    EXPECT_EQ(State(4), CVxEnumParkedStatus::NotSent);

    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::AuctionOrdering);
    EXPECT_EQ(host.packs.size(), 1u);  // never twice
    Status(CVxEnumExchangeType::CFFEX, CVxEnumInstrumentStatus::AuctionOrdering);
    EXPECT_EQ(host.packs.size(), 2u);
}

// A parked order made while its exchange trades waits for the exchange to trade again: a
// log-in's repeat of the status as it stands sends nothing, a change into trading does,
// also one that came about while the connection was down.
TEST_F(ParkedBook, ExchangeRoadSendsOnAChangeIntoTradingNotOnTheSameStatusToldAgain) {
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);
    Add(LocalRow(1, "rb2410", CVxEnumOrderKind::ParkedOther));
    CVxStructOrder dce = LocalRow(2, "m2409", CVxEnumOrderKind::ParkedOther);
    dce.ExchangeID = CVxEnumExchangeType::DCE;
    Add(dce);

    // The connection is lost and comes back: each exchange's status is told as it stands,
    // SHFE's unchanged, DCE's changed meanwhile into trading.
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::AuctionOrdering);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::NotSent);
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    ASSERT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(State(2), CVxEnumParkedStatus::SentFromPane);

    // SHFE closes and opens again.
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Closed);
    EXPECT_EQ(host.packs.size(), 1u);
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::AuctionOrdering);
    ASSERT_EQ(host.packs.size(), 2u);
    EXPECT_EQ(host.packs[1].pack.m_Actions.at(0).InstrumentID, CVxTypeInstrumentID("rb2410"));
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);

    // An order made after SHFE's next open came, before the book acted on it, waits for the
    // open after.
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::NoTrading);
    book.OnExchangeStatus(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    Add(LocalRow(3, "rb2410", CVxEnumOrderKind::ParkedOther));
    book.OnPhasesSettled();
    EXPECT_EQ(State(3), CVxEnumParkedStatus::NotSent);
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::NoTrading);
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    EXPECT_EQ(State(3), CVxEnumParkedStatus::SentFromPane);
}

// A parked order follows its own product's phase. At 21:00 DCE opens its night session
// and the return after its exchange's says jd stays closed: m's order goes, jd's waits
// through the night and goes at 9:00, when DCE's return speaks for jd again. The returns
// of a moment are acted on together, whatever their order; a log-in's repeat of them sends
// nothing; a product that opens by its own return while its exchange trades goes then.
TEST_F(ParkedBook, AParkedOrderFollowsItsProductsOwnPhaseNotItsExchanges) {
    host.AddInstrument("jd2705", "jd", CVxEnumExchangeType::DCE, 1);
    host.AddInstrument("m2705", "m", CVxEnumExchangeType::DCE, 1);
    const auto dceRow = [&](unsigned id, const char* instrument) {
        CVxStructOrder row = LocalRow(id, instrument, CVxEnumOrderKind::ParkedOther);
        row.ExchangeID = CVxEnumExchangeType::DCE;
        Add(row);
    };
    const auto jd = [&](int status) { book.OnProductStatus(CVxEnumExchangeType::DCE, CVxTypeInstrumentID("jd"), status); };
    const auto sent = [&] {
        std::string instruments;
        for (const SentPack& p : host.packs) instruments += p.pack.m_Actions.at(0).InstrumentID.ToString() + " ";
        return instruments;
    };
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);  // 15:00
    dceRow(1, "jd2705");
    dceRow(2, "m2705");

    // 21:00: the exchange's return, then jd's.
    book.OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    jd(CVxEnumInstrumentStatus::NoTrading);
    book.OnPhasesSettled();
    EXPECT_EQ(sent(), "m2705 ");
    EXPECT_EQ(State(1), CVxEnumParkedStatus::NotSent);
    // A log-in at 22:00 tells both again (the core passes on the exchange's only when it
    // changed, and jd's as told).
    jd(CVxEnumInstrumentStatus::NoTrading);
    book.OnPhasesSettled();
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);  // 23:00
    EXPECT_EQ(sent(), "m2705 ");
    EXPECT_EQ(State(1), CVxEnumParkedStatus::NotSent);

    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);  // 9:00
    EXPECT_EQ(sent(), "m2705 jd2705 ");
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);

    // Made at 9:05, a jd order waits for the next open. jd closes on its own while DCE
    // trades on, and opens again: by a return of its own, or by the core's word that jd
    // follows its exchange again (a log-in whose returns no longer set jd apart).
    dceRow(3, "jd2705");
    book.OnPhasesSettled();
    EXPECT_EQ(State(3), CVxEnumParkedStatus::NotSent);
    jd(CVxEnumInstrumentStatus::NoTrading);
    book.OnPhasesSettled();
    EXPECT_EQ(State(3), CVxEnumParkedStatus::NotSent);
    jd(CVxEnumInstrumentStatus::Continuous);
    book.OnPhasesSettled();
    EXPECT_EQ(State(3), CVxEnumParkedStatus::SentFromPane);
    EXPECT_EQ(sent(), "m2705 jd2705 jd2705 ");
}

// The product's own return came too late: its parked order went at its exchange's open
// and the broker refused it for the product's hours. It is not spent: it waits (未发送)
// for the product's open and the log says so; then it goes, once.
TEST_F(ParkedBook, AParkedOrderRefusedForItsProductsHoursWaitsForItsOpen) {
    host.AddInstrument("jd2705", "jd", CVxEnumExchangeType::DCE, 1);
    CVxStructOrder row = LocalRow(1, "jd2705", CVxEnumOrderKind::ParkedOther);
    row.ExchangeID = CVxEnumExchangeType::DCE;
    Add(row);
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    ASSERT_EQ(host.createdOrders.size(), 1u);
    book.OnProductStatus(CVxEnumExchangeType::DCE, CVxTypeInstrumentID("jd"), CVxEnumInstrumentStatus::NoTrading);
    book.OnPhasesSettled();
    Refuse(host.createdOrders[0], "已撤单报单被拒绝DCE:jd 当前不在交易时段，12月17日 9:00 开始交易", 0);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::NotSent);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_NE(host.events[0].find("被拒绝 (已撤单报单被拒绝DCE:jd 当前不在交易时段"), std::string::npos) << host.events[0];
    EXPECT_NE(host.events[0].find("jd 不在交易时段, 待其进入交易状态时发出"), std::string::npos) << host.events[0];
    EXPECT_FALSE(book.AllOrdersSent());

    // Refused while its product trades, it was spent as any refused order is.
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);
    Status(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    ASSERT_EQ(host.packs.size(), 2u);
    Refuse(host.createdOrders.at(1), "CTP:资金不足", 31);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
    EXPECT_EQ(host.events.size(), 1u);
}

// Armed at its product's open while the statement waited for confirmation, a parked order
// whose product closed again before trading was back waits for the next open instead of
// being sent to be refused.
TEST_F(ParkedBook, AnArmedParkedOrderWhoseProductClosedMeanwhileWaitsForTheNextOpen) {
    Add(LocalRow(1, "rb2410", CVxEnumOrderKind::ParkedOther));
    host.tradingReady = false;
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Armed);
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::NoTrading);
    host.tradingReady = true;
    book.SendArmed();
    EXPECT_TRUE(host.packs.empty());
    EXPECT_EQ(State(1), CVxEnumParkedStatus::NotSent);
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    EXPECT_EQ(host.packs.size(), 1u);
}

TEST_F(ParkedBook, QuoteRoadSendsOnTheConditionAndNeverTwice) {
    host.SetQuote("rb2410", 3510);
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3500));
    Add(ConditionRow(2, "IF2406", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 9999));
    Quote("rb2410", 3500.5);
    EXPECT_TRUE(host.packs.empty());
    EXPECT_EQ(Trigger(1), 3500);  // no trailing without a setting
    Quote("rb2410", 3500);
    ASSERT_EQ(host.packs.size(), 1u);
    ASSERT_EQ(host.packs[0].pack.m_Actions.size(), 1u);
    EXPECT_EQ(host.packs[0].pack.m_Actions[0].InstrumentID, CVxTypeInstrumentID("rb2410"));
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
    Quote("rb2410", 3400);
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    EXPECT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(State(2), CVxEnumParkedStatus::NotSent);
}

// A local order gets a mark of its own, kept when the row is made again over it. Sent, it
// is given to the file as going out, with its mark and trading day, before its pack goes
// to the order service; the pack's inserts carry the mark; it stays in the file, its row
// deleted meanwhile or not, until the pack is done.
TEST_F(ParkedBook, ARowGoingOutIsKeptWithItsMarkUntilItsPackIsDone) {
    book.AddOrder(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3500));
    const std::string mark = host.Row(1)->BusinessUnit.ToString();
    EXPECT_EQ(mark.rfind("VxL", 0), 0u) << mark;
    book.AddOrder(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    EXPECT_EQ(host.Row(1)->BusinessUnit.ToString(), mark) << "a row made again lost its mark";
    book.AddOrder(ConditionRow(2, "IF2406", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3000));
    EXPECT_NE(host.Row(2)->BusinessUnit.ToString(), mark);

    std::vector<std::pair<std::vector<CKeptLocalOrder>, std::size_t>> given;  // going out, packs made then
    host.onKeepRows = [&] { given.emplace_back(book.GoingOut(), host.packs.size()); };
    const std::string text = DescribeLocalOrder(*host.Row(1));
    Quote("rb2410", 3490);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].first, (std::vector<CKeptLocalOrder>{{text, mark, "20240603", false}}));
    EXPECT_EQ(given[0].second, 0u) << "given to the file only after its pack went out";
    ASSERT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(host.packs[0].pack.m_BusinessUnit, mark);

    book.RemoveOrders({*host.Row(1)});
    EXPECT_EQ(host.Row(1), nullptr);
    EXPECT_EQ(book.GoingOut().size(), 1u) << "its requests still go out";
    ASSERT_TRUE(host.packs[0].pack.m_Finished);
    host.packs[0].pack.m_Finished();
    ASSERT_EQ(given.size(), 2u);
    EXPECT_TRUE(given[1].first.empty());
}

// Rows triggered while the file does not hold what was given to it yet: their requests
// wait, the rows reading sent (a later quote sends none of them again), until the file
// holds them; then they go out in the order they were triggered, once.
TEST_F(ParkedBook, ARowsRequestsWaitUntilTheFileHoldsItAsGoingOut) {
    book.AddOrder(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    book.AddOrder(ConditionRow(2, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3480));
    const std::string first = host.Row(1)->BusinessUnit.ToString(), second = host.Row(2)->BusinessUnit.ToString();
    host.recorded = false;
    Quote("rb2410", 3489);
    EXPECT_TRUE(host.packs.empty()) << "sent before the file held it";
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
    book.SendHeld();
    EXPECT_TRUE(host.packs.empty()) << "sent before the file held it";
    Quote("rb2410", 3479);
    EXPECT_TRUE(host.packs.empty());
    EXPECT_EQ(book.GoingOut().size(), 2u);

    host.recorded = true;
    book.SendHeld();
    ASSERT_EQ(host.packs.size(), 2u);
    EXPECT_EQ(host.packs[0].pack.m_BusinessUnit, first);
    EXPECT_EQ(host.packs[1].pack.m_BusinessUnit, second);
    book.SendHeld();
    Quote("rb2410", 3470);
    EXPECT_EQ(host.packs.size(), 2u) << "sent again";
}

// A row deleted while its requests wait for the file, whose pack the order service then
// refuses: the row is not made again, and it no longer counts as going out.
TEST_F(ParkedBook, ARowDeletedWhileItsRequestsWaitStaysDeletedWhenTheyAreRefused) {
    book.AddOrder(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    host.recorded = false;
    Quote("rb2410", 3489);
    book.RemoveOrders({*host.Row(1)});
    ASSERT_EQ(book.GoingOut().size(), 1u);
    host.recorded = true;
    host.refusePacks = true;
    book.SendHeld();
    EXPECT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(host.Row(1), nullptr) << "made again";
    EXPECT_TRUE(book.GoingOut().empty());
}

// Another trading day loaded while a row's requests wait for the file (their cancels name
// the old day's orders, which the core lets go): they never go out; the row waits armed,
// no longer going out, and goes out with requests made anew once the day is loaded.
TEST_F(ParkedBook, RequestsWaitingForTheFileAtANewTradingDayAreMadeAgainOfTheNewDay) {
    CancelFirstStopsOver({50});
    book.AddOrder(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    host.recorded = false;
    Quote("rb2410", 3489);
    ASSERT_EQ(book.GoingOut().size(), 1u);
    book.OnNewTradingDay();
    host.coreOrders.clear();
    host.recorded = true;
    book.SendHeld();
    EXPECT_TRUE(host.packs.empty()) << "sent with the old day's orders";
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Armed);
    EXPECT_TRUE(book.GoingOut().empty());
    book.OnDayLoaded();
    ASSERT_EQ(host.packs.size(), 1u);
    ASSERT_EQ(host.packs[0].pack.m_Actions.size(), 1u) << "a cancel of the old day's order";
    EXPECT_EQ(host.packs[0].pack.m_Actions[0].Action, CVxEnumOrderAction::Insert);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
}

TEST_F(ParkedBook, ConditionsOnBidAndAskWithAnEmptyBook) {
    // Buy when the ask is at most 3400, sell when the bid is at least 3600.
    struct Case {
        const char* name;
        double ask, askVolume, bid, bidVolume, dayVolume;
        bool buySent, sellSent;
    } cases[] = {
        {"best prices meet both", 3400, 5, 3600, 5, 100, true, true},
        {"best prices meet neither", 3401, 5, 3599, 5, 100, false, false},
        // Empty book before the first trade: the previous settlement (3390) stands in.
        {"empty book before trading", kNoValue, kNoValue, kNoValue, kNoValue, 0, true, false},
        // Empty book after trading: the limit prices stand in.
        {"empty book after trading", kNoValue, kNoValue, kNoValue, kNoValue, 100, false, false},
        {"zero prices and volumes after trading", 0, 0, 0, 0, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.rows.clear();
        host.packs.clear();
        CVxStructQuote& quote = host.SetQuote("rb2410", 3500);
        quote.AskPrice1 = CVxTypePrice(c.ask);
        quote.AskVolume1 = CVxTypeVolume(c.askVolume);
        quote.BidPrice1 = CVxTypePrice(c.bid);
        quote.BidVolume1 = CVxTypeVolume(c.bidVolume);
        quote.Volume = CVxTypeVolume(c.dayVolume);
        quote.PreSettlementPrice = CVxTypePrice(3390);
        quote.UpperLimitPrice = CVxTypePrice(3700);
        quote.LowerLimitPrice = CVxTypePrice(3300);
        Add(ConditionRow(1, "rb2410", CVxEnumDirection::Buy, CVxEnumCompareType::LessEqual, 3400,
                         COptionEnumPriceSelector::Ask, CVxEnumOffsetFlag::Open));
        Add(ConditionRow(2, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::GreaterEqual, 3600,
                         COptionEnumPriceSelector::Bid, CVxEnumOffsetFlag::Open));
        book.OnRefreshQuote({&quote});
        EXPECT_EQ(State(1) == CVxEnumParkedStatus::SentFromPane, c.buySent);
        EXPECT_EQ(State(2) == CVxEnumParkedStatus::SentFromPane, c.sellSent);
    }
}

TEST_F(ParkedBook, TrailingMovesStopTriggersTowardTheMarketOnly) {
    SetStop(config, "rb", 0, 0, 10);
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3480));
    Add(ConditionRow(2, "rb2410", CVxEnumDirection::Buy, CVxEnumCompareType::GreaterEqual, 3530));
    Add(ConditionRow(3, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::GreaterEqual, 3600));  // a take profit
    Add(ConditionRow(4, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3400,
                     COptionEnumPriceSelector::Last, CVxEnumOffsetFlag::Open));
    struct Step {
        double last, sellStop, buyStop;
    } steps[] = {{3495, 3485, 3505}, {3492, 3485, 3502}, {3500, 3490, 3502}, {3498, 3490, 3502}};
    for (const Step& s : steps) {
        Quote("rb2410", s.last);
        EXPECT_EQ(Trigger(1), s.sellStop) << s.last;
        EXPECT_EQ(Trigger(2), s.buyStop) << s.last;
        EXPECT_EQ(Trigger(3), 3600);
        EXPECT_EQ(Trigger(4), 3400);
    }
    EXPECT_TRUE(host.packs.empty());

    config.m_bStopLossToServer = true;  // stops then live at the broker: no local trailing
    Quote("rb2410", 3520);
    EXPECT_EQ(Trigger(1), 3490);
}

TEST_F(ParkedBook, TriggeredStopCancelsWorkingClosingOrdersFirst) {
    CancelFirstStopsOver({50});
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    Quote("rb2410", 3489);
    ASSERT_EQ(host.packs.size(), 1u);
    const auto& actions = host.packs[0].pack.m_Actions;
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].Action, CVxEnumOrderAction::Cancel);
    EXPECT_EQ(actions[0].Order, &host.coreOrders[50]);
    EXPECT_EQ(actions[1].Action, CVxEnumOrderAction::Insert);
    EXPECT_EQ(host.packs[0].action, 1);  // the insert waits for the cancel
}

TEST_F(ParkedBook, ARejectedCancelBeforeATriggeredStopDiscardsTheRowAndTellsTheTrader) {
    CancelFirstStopsOver({50, 51});
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    Add(ConditionRow(2, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3480));
    Quote("rb2410", 3485);  // row 1 goes: its pack cancels 50 and 51, then closes
    ASSERT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);

    // The first cancel succeeds, the second is rejected: the channel stops there and the
    // stop is never sent.
    CVxStructOrder cancelled = host.coreOrders[50];
    cancelled.Action = CVxEnumOrderAction::Cancel;
    cancelled.OrderStatus = CVxEnumOrderStatus::Canceled;
    book.OnRefreshOrder({&cancelled});
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
    EXPECT_TRUE(host.errors.empty());
    CVxStructOrder refused = host.coreOrders[51];
    refused.Action = CVxEnumOrderAction::Cancel;
    refused.SubmitStatus = CVxEnumOrderSubmitStatus::CancelRejected;
    refused.StatusMsg = CVxTypeMsg("CTP:报单已全成交或已撤销，不能再撤", 26);
    book.OnRefreshOrder({&refused});
    EXPECT_EQ(host.Row(1)->GetParkedStateText(), "已废弃");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("撤原平仓单 rb2410 失败, CTP:报单已全成交或已撤销，不能再撤"), std::string::npos)
        << host.errors[0];
    book.OnRefreshOrder({&refused});  // told once
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(State(2), CVxEnumParkedStatus::NotSent);  // another row is not touched
}

TEST_F(ParkedBook, ARefusedServerOrderStaysShownAsDiscarded) {
    CVxStructOrder refused = ServerOrder(9, "rb2410", CVxEnumOrderStatus::NoStatus);
    refused.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    refused.StatusMsg = CVxTypeMsg("经纪公司不接受服务器条件单", 10001);
    book.OnRefreshOrder({&refused});
    ASSERT_NE(host.Row(9), nullptr);
    EXPECT_EQ(host.Row(9)->GetParkedStateText(), "已废弃");
    EXPECT_EQ(host.Row(9)->StatusMsg.text, "经纪公司不接受服务器条件单");
    EXPECT_TRUE(host.Row(9)->IsFailed());
    EXPECT_TRUE(host.errors.empty());  // announced as any refused order, by the prompts
    EXPECT_TRUE(book.AllOrdersSent());  // nothing waits
    book.RemoveOrders({*host.Row(9)});  // "删除" takes it away
    EXPECT_TRUE(host.rows.empty());
    EXPECT_TRUE(host.packs.empty());
}

TEST_F(ParkedBook, FailedPreparationSendsNothingAndDiscardsTheRow) {
    CancelFirstStopsOver({50});
    host.prepareError = "下单价格错误!";
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    Quote("rb2410", 3480);
    EXPECT_TRUE(host.packs.empty());  // the closing orders stay working
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Discarded);
    EXPECT_EQ(host.Row(1)->GetParkedStateText(), "已废弃");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("下单价格错误!"), std::string::npos);
    Quote("rb2410", 3470);
    EXPECT_EQ(host.errors.size(), 1u);
}

// A triggered row whose pack the order service refuses (its own checks, say)
// reads as discarded, not as sent, and is not sent again on the next quote; the service
// told the trader why, so the book adds no box of its own.
TEST_F(ParkedBook, ARowWhosePackTheServiceRefusesIsDiscardedNotShownAsSent) {
    host.refusePacks = true;
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    Quote("rb2410", 3480);
    ASSERT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Discarded);
    EXPECT_EQ(host.Row(1)->GetParkedStateText(), "已废弃");
    EXPECT_TRUE(host.errors.empty());
    Quote("rb2410", 3470);
    EXPECT_EQ(host.packs.size(), 1u);
}

TEST_F(ParkedBook, RowMadeBeforeTheFirstQuoteWatchesTheQuoteRefreshed) {
    host.rows.push_back(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    ASSERT_EQ(host.rows[0].Quote, nullptr);
    Quote("rb2410", 3488);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
}

// A stop whose price is met while the trading front is down waits, armed, and goes out
// once trading is back, priced then; it still counts as unsent and is told in the log.
TEST_F(ParkedBook, AConditionMetWhileTradingIsDownIsArmedAndGoesOutOnceTradingIsBack) {
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    host.tradingReady = false;
    Quote("rb2410", 3489);
    EXPECT_TRUE(host.packs.empty()) << "sent while trading is down";
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Armed);
    EXPECT_EQ(host.Row(1)->GetParkedStateText(), "已触发待发");
    EXPECT_FALSE(book.AllOrdersSent());
    EXPECT_TRUE(CParkedOrderBook::FilterRow(CParkedOrderBook::kFilterCondition, *host.Row(1)));
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_NE(host.events[0].find("连接恢复后发出"), std::string::npos) << host.events[0];
    Quote("rb2410", 3480);
    book.SendArmed();  // still down
    EXPECT_TRUE(host.packs.empty());

    host.tradingReady = true;
    book.SendArmed();
    ASSERT_EQ(host.packs.size(), 1u);
    EXPECT_EQ(host.packs[0].description, "发出条件单");
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
    book.SendArmed();
    Quote("rb2410", 3470);
    EXPECT_EQ(host.packs.size(), 1u) << "sent twice";
}

// A parked order whose exchange trades again, or one sent by hand, while trading is not
// ready (a reconnection, a statement waiting) is not sent to be refused and lost: it
// waits armed and goes out once trading is ready.
TEST_F(ParkedBook, ARowSentWhileTradingIsNotReadyWaitsArmedAndGoesOutOnceItIs) {
    Add(LocalRow(1, "rb2410", CVxEnumOrderKind::ParkedOther));
    Add(LocalRow(2, "rb2410", CVxEnumOrderKind::Parked));
    host.tradingReady = false;
    Status(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::Continuous);
    book.SendNow({*host.Row(2)});
    EXPECT_TRUE(host.packs.empty());
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Armed);
    EXPECT_EQ(State(2), CVxEnumParkedStatus::Armed);
    EXPECT_FALSE(book.AllOrdersSent());
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_NE(host.events[0].find("报单未发出, 交易服务器连接中断, 连接恢复后发出"), std::string::npos) << host.events[0];
    EXPECT_TRUE(host.errors.empty());

    host.tradingReady = true;
    book.SendArmed();
    EXPECT_EQ(host.packs.size(), 2u);
    EXPECT_EQ(State(1), CVxEnumParkedStatus::SentFromPane);
    EXPECT_EQ(State(2), CVxEnumParkedStatus::SentFromPane);
}

// A sent row none of whose orders reached trading (its first insert refused because the
// session was down or its statement not confirmed) waits armed again, the trader is told
// that it waits in the pane (not that it failed), and it goes out once trading is back;
// one refused by the broker for another reason, or one part of which went out already,
// is not sent again, and its refusal is the trader's to hear as any refused order's.
TEST_F(ParkedBook, ASentRowWhoseFirstInsertNeverReachedTradingWaitsAndTheTraderIsToldSo) {
    const struct Case {
        const char* name;
        bool firstAccepted;
        int code;
        const char* text;
        int state;
    } cases[] = {
        {"the API did not send it", false, 10002, "交易服务器连接中断, 报单未发出", CVxEnumParkedStatus::Armed},
        {"lost with the connection", false, 10002, "交易连接中断, 经纪公司未收到此委托", CVxEnumParkedStatus::Armed},
        {"the statement is not confirmed", false, 42, "CTP:结算结果未确认", CVxEnumParkedStatus::Armed},
        {"refused by the broker", false, 31, "CTP:资金不足", CVxEnumParkedStatus::SentFromPane},
        {"the second leg after the first went out", true, 10002, "调用API出错", CVxEnumParkedStatus::SentFromPane},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeParkedHost host;
        CParkedOrderBook book(host, config);
        host.rows.push_back(LocalRow(1, "rb2410", CVxEnumOrderKind::Parked));
        book.SendNow({host.rows[0]});
        ASSERT_EQ(host.packs.size(), 1u);
        ASSERT_EQ(host.createdOrders.size(), 1u);
        CVxStructOrder insert = host.createdOrders[0];
        if (c.firstAccepted) {
            insert.SubmitStatus = CVxEnumOrderSubmitStatus::Accepted;
            insert.OrderStatus = CVxEnumOrderStatus::NoTrade;
            book.OnRefreshOrder({&insert});
            insert = host.CreateInsert(host.packs[0].pack.m_Actions[0]);
            host.packs[0].pack.m_InsertCreated(insert);
        }
        host.tradingReady = false;  // the session went down with it
        insert.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
        insert.StatusMsg = CVxTypeMsg(c.text, c.code);
        book.OnRefreshOrder({&insert});
        const bool waits = c.state == CVxEnumParkedStatus::Armed;
        EXPECT_EQ(host.Row(1)->ParkedStatus.code, c.state);
        EXPECT_TRUE(host.errors.empty());
        EXPECT_EQ(book.TookBack(insert), waits) << "the refusal is told as a failure exactly when the row does not wait";
        EXPECT_FALSE(book.TookBack(insert)) << "answered once";
        ASSERT_EQ(host.waiting.size(), waits ? 1u : 0u);
        if (waits) {
            EXPECT_NE(host.waiting[0].find(c.text), std::string::npos) << host.waiting[0];
            EXPECT_NE(host.waiting[0].find("预埋单"), std::string::npos) << host.waiting[0];
            EXPECT_NE(host.waiting[0].find("连接恢复后发出"), std::string::npos) << host.waiting[0];
        }
        host.tradingReady = true;
        book.SendArmed();
        EXPECT_EQ(host.packs.size(), waits ? 2u : 1u);
        EXPECT_EQ(host.Row(1)->ParkedStatus.code, CVxEnumParkedStatus::SentFromPane);
    }
}

// Deleted while it waits, the row never goes out.
TEST_F(ParkedBook, ARowWaitingToBeSentAgainCanBeWithdrawn) {
    host.rows.push_back(LocalRow(1, "rb2410", CVxEnumOrderKind::Parked));
    book.SendNow({host.rows[0]});
    CVxStructOrder insert = host.createdOrders[0];
    host.tradingReady = false;
    insert.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
    insert.StatusMsg = CVxTypeMsg("交易服务器连接中断, 报单未发出", 10002);
    book.OnRefreshOrder({&insert});
    ASSERT_EQ(State(1), CVxEnumParkedStatus::Armed);
    book.RemoveOrders({*host.Row(1)});
    EXPECT_EQ(host.Row(1), nullptr);
    host.tradingReady = true;
    book.SendArmed();
    EXPECT_EQ(host.packs.size(), 1u);
}

// An insert found after the log-in never to have reached the broker (trading is ready
// again): the row goes out again at once, and the refusal is not told as a failure; a
// second such refusal makes it wait instead of sending it again and again.
TEST_F(ParkedBook, ARowRefusedWhileTradingIsReadyAgainGoesOutAgainOnce) {
    host.rows.push_back(LocalRow(1, "rb2410", CVxEnumOrderKind::Parked));
    book.SendNow({host.rows[0]});
    for (std::size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        CVxStructOrder insert = host.createdOrders.back();
        insert.SubmitStatus = CVxEnumOrderSubmitStatus::InsertRejected;
        insert.StatusMsg = CVxTypeMsg("交易连接中断, 经纪公司未收到此委托", 10002);
        book.OnRefreshOrder({&insert});
        EXPECT_TRUE(book.TookBack(insert));
        EXPECT_EQ(host.packs.size(), 2u);
    }
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Armed);
    EXPECT_EQ(host.waiting.size(), 1u);
}

// A triggered stop whose cancel-first never reached trading waits armed again, not
// discarded, and the trader is told so instead of the cancel's failure.
TEST_F(ParkedBook, ACancelFirstThatNeverReachedTradingArmsTheRowAgain) {
    CancelFirstStopsOver({50});
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    Quote("rb2410", 3485);
    ASSERT_EQ(host.packs.size(), 1u);
    CVxStructOrder refused = host.coreOrders[50];
    refused.Action = CVxEnumOrderAction::Cancel;
    refused.SubmitStatus = CVxEnumOrderSubmitStatus::CancelRejected;
    refused.StatusMsg = CVxTypeMsg("交易服务器连接中断, 撤单未发出", 10002);
    host.tradingReady = false;
    book.OnRefreshOrder({&refused});
    EXPECT_EQ(State(1), CVxEnumParkedStatus::Armed);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(book.TookBack(refused));
    EXPECT_EQ(host.waiting.size(), 1u);
    ASSERT_FALSE(host.events.empty());
    EXPECT_NE(host.events.back().find("未能发出 (交易服务器连接中断, 撤单未发出)"), std::string::npos) << host.events.back();
    host.tradingReady = true;
    book.SendArmed();
    EXPECT_EQ(host.packs.size(), 2u);
}

// The server conditional orders still waiting when the trading day ends expire at the
// broker: the trader is told which (the log and a notice), not left to find them gone.
TEST_F(ParkedBook, ServerOrdersExpiringWithTheDayAreNamed) {
    host.rows.push_back(ServerOrder(2, "rb2410", CVxEnumOrderStatus::NotTouched));
    host.rows.push_back(ServerOrder(3, "IF2406", CVxEnumOrderStatus::Touched));
    book.OnNewTradingDay();
    EXPECT_TRUE(host.rows.empty());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("交易日结束, 以下服务器条件单已失效"), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find("rb2410"), std::string::npos) << host.errors[0];
    EXPECT_EQ(host.errors[0].find("IF2406"), std::string::npos) << "a triggered one did not expire";
    book.OnDayLoaded();
    book.OnNewTradingDay();
    EXPECT_EQ(host.errors.size(), 1u) << "told twice";
}

// While another trading day is loaded nothing fires on the quotes coming in; local rows
// stay, the old day's server conditional orders go.
TEST_F(ParkedBook, WhileAnotherTradingDayLoadsNoRowFires) {
    Add(ConditionRow(1, "rb2410", CVxEnumDirection::Sell, CVxEnumCompareType::LessEqual, 3490));
    host.rows.push_back(ServerOrder(2, "rb2410", CVxEnumOrderStatus::NotTouched));
    book.OnNewTradingDay();
    ASSERT_EQ(host.rows.size(), 1u);
    EXPECT_EQ(host.rows[0].UniqueID.value, 1u);
    Quote("rb2410", 3400);
    EXPECT_TRUE(host.packs.empty());
    EXPECT_EQ(State(1), CVxEnumParkedStatus::NotSent);
    book.OnDayLoaded();
    Quote("rb2410", 3401);
    EXPECT_EQ(host.packs.size(), 1u);
}

}  // namespace
