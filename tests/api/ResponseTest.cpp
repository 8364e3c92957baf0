// The response side: the three publication families with the asker's items, errors and
// missing fields, the rate and confirmation answers, the returns and quotes handed to
// the core, and the market-data subscription answers.
#include "GatewayFixture.h"

#include <cstdio>

#include "api/GatewayTypes.h"
#include "datatype/VxQuoteBlocks.h"
#include "platform/TextCodec.h"

using namespace TradeApi;
using namespace VxDataType;

namespace ApiTest {
namespace {

// Every test here starts connected and logged in. The base SetUp has to come first, and Connect
// has to precede Login; without the login the rate queries would be refused before reaching the
// API.
class Responses : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        Connect();
        Login();
    }
    // Gives the id under which the API call went out. An answer must carry it to find its asker,
    // so it is read after the request and before the answer is played. The name is that of the API
    // call, which can differ from the topic: ReqQryAllInstrument goes out as ReqQryInstrument.
    int LastId(const std::string& request) { return TraderJournal().Last(request).requestId; }
};

// Fields not set here are zero. The id has to fit InstrumentID together with its terminating zero.
CThostFtdcInstrumentField InstrumentField(const char* id) {
    CThostFtdcInstrumentField f{};
    std::strcpy(f.InstrumentID, id);
    std::strcpy(f.ExchangeID, "SHFE");
    f.ProductClass = '1';
    f.PriceTick = 1;
    return f;
}

// Records are gathered under their request id and published together when the last flag comes, so
// three callbacks give one publication, not three.
TEST_F(Responses, AListAnswerCarriesEveryRecordInOrderToTheAsker) {
    Listen("OnRspQryInstrument");
    Request("ReqQryAllInstrument", CVxParam(), 30101);
    const int id = LastId("ReqQryInstrument");
    Trader([=](auto& spi) {
        for (const char* name : {"rb1205", "cu1203", "al1204"}) {
            CThostFtdcInstrumentField f = InstrumentField(name);
            // The last flag is true for al1204 alone. If it were set earlier the list would be
            // closed before the remaining records arrived.
            spi.OnRspQryInstrument(&f, nullptr, id, std::strcmp(name, "al1204") == 0);
        }
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQryInstrument");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].topic.items().count(Item("ReqID", "", 30101)));
    // get returns null when the payload is of another type, hence the check before the list is
    // used.
    const auto* list = answers[0].param.get<std::vector<CVxStructInstrument>>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].InstrumentID.ToString(), "rb1205");
    EXPECT_EQ((*list)[2].InstrumentID.ToString(), "al1204");
}

// The quote answer (a quote of every instrument) is published in blocks: every quote
// once, in the order of the answer, with its figures, whatever the answer's length; each
// answer (a second log-in asks again) carries its own quotes only.
TEST_F(Responses, TheQuoteAnswerCarriesEveryQuoteOnceInOrderInBlocks) {
    Listen("OnRspQryDepthMarketData");
    int asker = 30200;
    // Lengths 63, 64 and 65 lie around the point where a block of 64 would fill up, 1 is an answer
    // whose first record is also its last, and 200 needs several such blocks.
    for (const int length : {1, 63, 64, 65, 200}) {
        SCOPED_TRACE(length);
        // Cleared each round, so that the single answer expected below is this round's.
        recorder.got.clear();
        Request("ReqQryDepthMarketData", CVxParam(CVxTypeInstrumentID()), ++asker);
        const int id = LastId("ReqQryDepthMarketData");
        Trader([=](auto& spi) {
            for (int n = 0; n < length; ++n) {
                CThostFtdcDepthMarketDataField q{};
                // The name holds both the length and the position, such as a65n64 for the last
                // quote of the fourth round. A quote left over from an earlier answer would
                // therefore be recognised.
                std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "a%dn%d", length, n);
                q.LastPrice = 1000 + n;
                q.Volume = n;
                spi.OnRspQryDepthMarketData(&q, nullptr, id, n == length - 1);
            }
        });
        Settle();
        auto answers = recorder.With("CThostApiGateway", "OnRspQryDepthMarketData");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].topic.items().count(Item("ReqID", "", asker)));
        const auto* blocks = answers[0].param.get<CVxQuoteBlocks>();
        ASSERT_NE(blocks, nullptr);
        std::vector<CVxStructQuote> quotes;
        for (const auto& block : *blocks) {
            ASSERT_NE(block, nullptr);
            // An answer that exactly fills its blocks must not end with an empty one.
            EXPECT_FALSE(block->empty());
            EXPECT_LE(block->size(), kQuotesPerBlock);
            // The blocks are joined again in their order, so the checks below do not depend on
            // where one block ends and the next begins.
            quotes.insert(quotes.end(), block->begin(), block->end());
        }
        ASSERT_EQ(quotes.size(), static_cast<std::size_t>(length));
        for (int n = 0; n < length; ++n) {
            EXPECT_EQ(quotes[n].InstrumentID.ToString(), "a" + std::to_string(length) + "n" + std::to_string(n));
            EXPECT_DOUBLE_EQ(quotes[n].LastPrice.value, 1000 + n);
            EXPECT_DOUBLE_EQ(quotes[n].Volume.value, n);
        }
    }
}

// A quote answer refused by the broker is its error alone, with the broker's code.
TEST_F(Responses, ARefusedQuoteAnswerIsItsErrorAlone) {
    // Listen hears both the answer and the error of this name, so the missing answer below is a
    // real absence and not an unheard one.
    Listen("OnRspQryDepthMarketData");
    Request("ReqQryDepthMarketData", CVxParam(CVxTypeInstrumentID()), 30203);
    const int id = LastId("ReqQryDepthMarketData");
    Trader([=](auto& spi) {
        CThostFtdcRspInfoField info = RspInfo(90);
        CThostFtdcDepthMarketDataField q{};
        std::strcpy(q.InstrumentID, "rb1205");
        // The error comes with a record and without the last flag, and a record without error
        // follows to close the answer. Neither record may be published: an error anywhere in the
        // answer replaces the whole of it.
        spi.OnRspQryDepthMarketData(&q, &info, id, false);
        spi.OnRspQryDepthMarketData(&q, nullptr, id, true);
    });
    Settle();
    EXPECT_TRUE(recorder.With("CThostApiGateway", "OnRspQryDepthMarketData").empty());
    const auto errors = recorder.With("CThostApiGatewayError", "OnRspQryDepthMarketData");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].topic.items().count(Item("ReqID", "", 30203)));
    EXPECT_EQ(MessageOf(errors[0]).code, 90);
}

// For a list, no record is a valid result: the asker gets an empty list and can stop waiting. A
// rate answer without its record is an error instead, as RateAnswersNameTheInstrumentAskedFor
// shows.
TEST_F(Responses, AnAnswerWithoutDataIsAnEmptyList) {
    Listen("OnRspQryTrade");
    Request("ReqQryAllTrade", CVxParam(), 30102);
    const int id = LastId("ReqQryTrade");
    Trader([=](auto& spi) { spi.OnRspQryTrade(nullptr, nullptr, id, true); });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQryTrade");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].topic.items().count(Item("ReqID", "", 30102)));
    ASSERT_NE(answers[0].param.get<std::vector<CVxStructTrade>>(), nullptr);
    EXPECT_TRUE(answers[0].param.get<std::vector<CVxStructTrade>>()->empty());
}

// The first final answer uses up the link between request id and asker. Whatever comes later under
// the same id is still published, but without a ReqID, so it cannot be taken for a second reply to
// 30103.
TEST_F(Responses, AnErrorAnswerIsPublishedOnceAndEndsTheAsker) {
    Listen("OnRspQryInvestorPosition");
    Request("ReqQryInvestorPosition", CVxParam(CVxTypeInstrumentID()), 30103);
    const int id = LastId("ReqQryInvestorPosition");
    // The API delivers its texts in GBK, while the published message is compared as UTF-8 below,
    // so the gateway has to convert it. The string is captured by value, which keeps the
    // characters behind c_str alive while the callback runs.
    const std::string gbk = Platform::Utf8ToGbk("查询太频繁");
    Trader([=](auto& spi) {
        CThostFtdcRspInfoField info = RspInfo(90, gbk.c_str());
        spi.OnRspQryInvestorPosition(nullptr, &info, id, true);
    });
    Settle();
    // A late second answer for the same id reaches no asker.
    Trader([=](auto& spi) { spi.OnRspQryInvestorPosition(nullptr, nullptr, id, true); });
    Settle();
    auto errors = recorder.With("CThostApiGatewayError", "OnRspQryInvestorPosition");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(MessageOf(errors[0]).code, 90);
    EXPECT_EQ(MessageOf(errors[0]).text, "查询太频繁");
    EXPECT_TRUE(errors[0].topic.items().count(Item("ReqID", "", 30103)));
    auto answers = recorder.With("CThostApiGateway", "OnRspQryInvestorPosition");
    ASSERT_EQ(answers.size(), 1u);
    // The late answer had no error and no record, so it counts as an empty list; it is the missing
    // ReqID that marks it as nobody's.
    EXPECT_FALSE(answers[0].topic.HasKey("ReqID"));
}

// The broker may answer a rate query with the product, here rb, instead of the contract. The
// gateway remembers the instrument for each request and publishes the rate under rb1205, so that
// the asker can match it.
TEST_F(Responses, RateAnswersNameTheInstrumentAskedFor) {
    Listen("OnRspQryInstrumentMarginRate");
    Request("ReqQryInstrumentMarginRate",
            CVxParam(boost::make_tuple(CVxTypeInstrumentID("rb1205"), CVxEnumHedgeFlag('1'))), 30104);
    const int id = LastId("ReqQryInstrumentMarginRate");
    Trader([=](auto& spi) {
        CThostFtdcInstrumentMarginRateField f{};
        std::strcpy(f.InstrumentID, "rb");
        f.HedgeFlag = '1';
        f.LongMarginRatioByMoney = 0.08;
        spi.OnRspQryInstrumentMarginRate(&f, nullptr, id, true);
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspQryInstrumentMarginRate");
    ASSERT_EQ(answers.size(), 1u);
    const auto* rate = answers[0].param.get<CVxStructMarginRate>();
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->InstrumentID.ToString(), "rb1205");
    EXPECT_DOUBLE_EQ(rate->LongMarginRatioByMoney.value, 0.08);

    // Without its record the answer is an error.
    Listen("OnRspQryInstrumentCommissionRate");
    Request("ReqQryInstrumentCommissionRate", CVxParam(CVxTypeInstrumentID("rb1205")), 30105);
    const int commissionId = LastId("ReqQryInstrumentCommissionRate");
    // A single rate has no empty form to publish, so a null record with no error info becomes an
    // error with a text and code of the gateway's own.
    Trader([=](auto& spi) { spi.OnRspQryInstrumentCommissionRate(nullptr, nullptr, commissionId, true); });
    Settle();
    auto errors = recorder.With("CThostApiGatewayError", "OnRspQryInstrumentCommissionRate");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(MessageOf(errors[0]).text, "Empty Field");
    EXPECT_EQ(MessageOf(errors[0]).code, 10000);
}

// What counts is whether a record comes at all: null gives 0, a record gives 1, even one whose
// fields are all zero as here.
TEST_F(Responses, SettlementConfirmationIsAFlag) {
    Listen("OnRspQrySettlementInfoConfirm");
    for (bool confirmed : {false, true}) {
        // Asked anew in each round, because an answer with the last flag ends its request. The two
        // answers are then found in the order of the loop, false before true.
        Request("ReqQrySettlementInfoConfirm");
        const int id = LastId("ReqQrySettlementInfoConfirm");
        Trader([=](auto& spi) {
            CThostFtdcSettlementInfoConfirmField f{};
            spi.OnRspQrySettlementInfoConfirm(confirmed ? &f : nullptr, nullptr, id, true);
        });
        Settle();
    }
    auto answers = recorder.With("CThostApiGateway", "OnRspQrySettlementInfoConfirm");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].param.get<CVxTypeBool>()->value, 0);
    EXPECT_EQ(answers[1].param.get<CVxTypeBool>()->value, 1);
}

// A confirmation's record is not passed on: the payload is empty and the topic alone says that it
// succeeded.
TEST_F(Responses, PlainAnswersOnlySaySucceededAndOnRspErrorIsAnError) {
    Listen("OnRspSettlementInfoConfirm");
    Listen("OnRspError");
    Request("ReqSettlementInfoConfirm", CVxParam(), 30106);
    const int id = LastId("ReqSettlementInfoConfirm");
    Trader([=](auto& spi) {
        CThostFtdcSettlementInfoConfirmField f{};
        spi.OnRspSettlementInfoConfirm(&f, nullptr, id, true);
        CThostFtdcRspInfoField info = RspInfo(3, "bad");
        // Request id 0 belongs to no request made here, so this error has no asker, yet it must
        // still be published.
        spi.OnRspError(&info, 0, true);
    });
    Settle();
    auto answers = recorder.With("CThostApiGateway", "OnRspSettlementInfoConfirm");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].param.empty());
    auto errors = recorder.With("CThostApiGatewayError", "OnRspError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(MessageOf(errors[0]).code, 3);
}

// The answer is used twice: some of its figures go into the core's account, and the full record is
// published. PreBalance and Deposit are taken over, but Balance is a figure the core works out
// itself and must not be overwritten.
TEST_F(Responses, AccountAnswerUpdatesTheCoresApiValuesFirst) {
    Listen("OnRspQryTradingAccount");
    // Set to a value other than the 999 in the answer, so that overwriting it would be seen.
    core.account.Balance.value = 123;
    Request("ReqQryTradingAccount");
    const int id = LastId("ReqQryTradingAccount");
    Trader([=](auto& spi) {
        CThostFtdcTradingAccountField f{};
        f.PreBalance = 1000;
        f.Deposit = 50;
        f.Balance = 999;
        spi.OnRspQryTradingAccount(&f, nullptr, id, true);
    });
    Settle();
    EXPECT_DOUBLE_EQ(core.account.PreBalance.value, 1000);
    EXPECT_DOUBLE_EQ(core.account.Deposit.value, 50);
    EXPECT_DOUBLE_EQ(core.account.Balance.value, 123);  // the core's own figure
    // One answer leads to one mark and one refresh, however many figures it changes.
    EXPECT_EQ(core.accountMarks, 1);
    EXPECT_EQ(core.refreshes, 1);
    auto answers = recorder.With("CThostApiGateway", "OnRspQryTradingAccount");
    ASSERT_EQ(answers.size(), 1u);
    // The listener gets the broker's 999, not the core's 123.
    EXPECT_DOUBLE_EQ(answers[0].param.get<CVxStructAccount>()->Balance.value, 999);
}

// Trades, statuses and quotes that nobody asked for are handed to the core directly, with a topic
// that names the callback. The fake core keeps each kind in a list of its own, so the order
// between trades and quotes is not checked.
TEST_F(Responses, ReturnsGoToTheCore) {
    Listen("OnRtnInstrumentStatus");
    Trader([](auto& spi) {
        CThostFtdcTradeField t{};
        std::strcpy(t.InstrumentID, "rb1205");
        std::strcpy(t.TradeID, "88");
        spi.OnRtnTrade(&t);
        CThostFtdcInstrumentStatusField s{};
        std::strcpy(s.ExchangeID, "DCE");
        s.InstrumentStatus = '2';
        spi.OnRtnInstrumentStatus(&s);
        // A product's own status (its exchange trades on without it) is published and
        // handed over as the product's, not as the exchange's.
        std::strcpy(s.InstrumentID, "jd");
        s.InstrumentStatus = '1';
        spi.OnRtnInstrumentStatus(&s);
    });
    Md([](auto& spi) {
        CThostFtdcDepthMarketDataField q{};
        std::strcpy(q.InstrumentID, "IF1201");
        q.LastPrice = 2500;
        spi.OnRtnDepthMarketData(&q);
    });
    Settle();
    ASSERT_EQ(core.trades.size(), 1u);
    EXPECT_TRUE(core.trades[0].first.items().count(Item("CThostApiGateway", "OnRtnTrade")));
    EXPECT_EQ(core.trades[0].second.TradeID.ToString(), "88");
    ASSERT_EQ(core.quotes.size(), 1u);
    EXPECT_TRUE(core.quotes[0].first.items().count(Item("CThostApiGateway", "MdOnRtnDepthMarketData")));
    EXPECT_TRUE(core.quotes[0].first.items().count(Item("InstrumentID", "IF1201")));
    EXPECT_DOUBLE_EQ(core.quotes[0].second.LastPrice.value, 2500);
    ASSERT_EQ(core.statuses.size(), 1u);
    // DCE is handed over as 2 and the status as its character code, so '2' arrives as 50.
    EXPECT_EQ(core.statuses[0], std::make_pair(2, int('2')));
    // The same exchange number 2, then the product and its status '1'. The exchange list above
    // must stay at one entry, or jd's status would be taken for that of the whole exchange.
    EXPECT_EQ(core.productStatuses, std::vector<std::string>{"2 jd 1"});
    const auto published = recorder.With("CThostApiGateway", "OnRtnInstrumentStatus");
    // Listeners get both statuses under one topic and tell them apart by the instrument id in the
    // payload.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].param.get<CVxStructInstrumentStatus>()->InstrumentID.ToString(), "jd");
}

// Ticks share the gateway's tick topic, given each tick's instrument. A tick that
// arrives while the core handles another (the core's handling runs a loop) is handed
// over with a topic of its own, and the first tick's topic still names its instrument.
TEST_F(Responses, EachTickIsHandedOverWithItsOwnInstrument) {
    // Makes the callback for one tick. Just the pointer is captured, which is enough because the
    // ids are string literals and outlive the call.
    auto tick = [](const char* id) {
        return [id](TradeApi::CThostFtdcMdSpi& spi) {
            CThostFtdcDepthMarketDataField q{};
            std::strcpy(q.InstrumentID, id);
            spi.OnRtnDepthMarketData(&q);
        };
    };
    std::vector<std::string> after;
    core.duringQuote = [&](const CTopic& topic) {
        // The core records a quote before it calls this, so a size of 2 means that IF1201 is being
        // handled. The nested tick raises the size to 3, which keeps it from starting another.
        if (core.quotes.size() == 2) {
            Md(tick("m2409"));
            // Flush and PumpMessages bring m2409 to the core now, inside the handling of IF1201,
            // instead of after it.
            factory.Md()->Flush();
            Platform::PumpMessages();
        }
        // Read after the nested tick is done. Had that tick written into the same topic, the outer
        // call would find m2409 here instead of IF1201.
        after.push_back(topic.GetValue("InstrumentID"));
    };
    Md(tick("rb1205"));
    Md(tick("IF1201"));
    Settle();
    std::vector<std::string> handed;
    for (const auto& quote : core.quotes) {
        handed.push_back(quote.first.GetValue("InstrumentID"));
        EXPECT_EQ(handed.back(), quote.second.InstrumentID.ToString());
        EXPECT_TRUE(quote.first.items().count(Item("CThostApiGateway", "MdOnRtnDepthMarketData")));
        // Two items, the callback's name and the instrument: giving the shared topic a new
        // instrument must replace the old one, not add to it.
        EXPECT_EQ(quote.first.size(), 2u);
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"rb1205", "IF1201", "m2409"}));
    // The order in which handling ended: m2409 came last but finished inside IF1201, so it stands
    // before it. The list above has the order of arrival.
    EXPECT_EQ(after, (std::vector<std::string>{"rb1205", "m2409", "IF1201"}));
}

// The core's log shows the order of events: a login answer makes it subscribe again, each
// confirmed instrument is added or removed one at a time, and a lost front clears them all.
TEST_F(Responses, MarketDataSubscriptionsFollowTheFront) {
    Listen("MdOnRspUserLogin");
    Listen("MdOnFrontDisconnected");
    Request("ReqMdUserLogin");
    // The topic is ReqMdUserLogin, but the market-data API's own call is ReqUserLogin, and it is
    // kept in that object's journal.
    const int id = MdJournal().Last("ReqUserLogin").requestId;
    Md([=](auto& spi) {
        CThostFtdcRspInfoField info = RspInfo(7, "no");
        spi.OnRspUserLogin(nullptr, &info, id, true);  // with an error: re-subscribe all the same
        CThostFtdcSpecificInstrumentField a{}, b{};
        std::strcpy(a.InstrumentID, "rb1205");
        std::strcpy(b.InstrumentID, "cu1203");
        // These answers come with request id 0 and are still acted on, so the core's list follows
        // what the front confirms and does not depend on a pending request. The last flag makes no
        // difference: both instruments are added.
        spi.OnRspSubMarketData(&a, nullptr, 0, false);
        spi.OnRspSubMarketData(&b, nullptr, 0, true);
        spi.OnRspUnSubMarketData(&a, nullptr, 0, true);
        spi.OnFrontDisconnected(0x1001);
    });
    Settle();
    EXPECT_EQ(core.log, (std::vector<std::string>{"update", "add rb1205", "add cu1203", "remove rb1205", "clear"}));
    // The failed login is reported as an error as well; the update of the subscriptions does not
    // hide it.
    EXPECT_EQ(recorder.With("CThostApiGatewayError", "MdOnRspUserLogin").size(), 1u);
    auto lost = recorder.With("CThostApiGateway", "MdOnFrontDisconnected");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].param.get<CVxEnumDisconnectedReason>()->code, 0x1001);
    EXPECT_FALSE(gateway->IsMdConnected());
}

// The ids come from a std::set, so they go out in its order and not as given: IF1201 stands before
// rb1205.
TEST_F(Responses, SubscriptionRequestsListTheIdsInOrder) {
    ListenError("SubscribeMarketData");
    Request("SubscribeMarketData",
            CVxParam(std::set<CVxTypeInstrumentID>{CVxTypeInstrumentID("rb1205"), CVxTypeInstrumentID("IF1201")}));
    EXPECT_EQ(MdJournal().Last("SubscribeMarketData").field, "IF1201,rb1205");
    // Called directly with an empty topic, so there is no asker here.
    gateway->UnSubscribeMarketData(CTopic(), {CVxTypeInstrumentID("IF1201")});
    EXPECT_EQ(MdJournal().Last("UnSubscribeMarketData").field, "IF1201");
    // An empty set is refused with 10001 before the API is called. The count of 1 at the end is
    // the first subscription alone.
    Request("SubscribeMarketData", CVxParam(std::set<CVxTypeInstrumentID>()), 30107);
    Settle();
    auto errors = recorder.With("CThostApiGatewayError", "SubscribeMarketData");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(MessageOf(errors[0]).code, 10001);
    EXPECT_EQ(MdJournal().Count("SubscribeMarketData"), 1);
}

}  // namespace
}  // namespace ApiTest
