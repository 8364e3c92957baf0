// The core singleton: its lifetime, its services over the dispatcher, the order-action
// path to the gateway, the exchange clock and statuses, and the market-data
// subscriptions it reconciles with the front.
#include "CoreSingletonFixture.h"

#include <set>

#include "settings/Config.h"

namespace CoreTest {
namespace {

using Request = MdJournal::Request;

template <class... A>
void SendService(Recorder& sender, const char* group, const char* name, A... args) {
    sender.Send(CTopic(Item(group, name, kServiceInt)), CVxParam(boost::make_tuple(args...)));
}

TEST_F(CoreSingleton, OneCoreUntilShutdown) {
    EXPECT_TRUE(CVxCore::HasInstance());
    EXPECT_EQ(core, &CVxCore::GetInstance());
    EXPECT_EQ(core, &CVxCore::CreateInstance(nullptr, "ignored"));
    ASSERT_NE(nullptr, core->GetGateway());
    ASSERT_NE(nullptr, core->GetAgent());
    EXPECT_EQ("CVxCore", core->GetAgent()->GetAgentName());
    CVxCore::Shutdown();
    EXPECT_FALSE(CVxCore::HasInstance());
    core = &CVxCore::CreateInstance(&factory, std::string());  // for TearDown
}

TEST_F(CoreSingleton, DataServices) {
    LoadInstruments();
    core->OnQuote(Quote("rb2410", 3010));

    const CCoreStorage::InstrumentList* list = nullptr;
    recorder.Send(CTopic(Item("CORE_DATA", "GetInstruemntListPtr", kServiceInt)), CVxParam(&list));
    EXPECT_EQ(&core->Instruments(), list);

    const CVxStructInstrument* instrument = nullptr;
    SendService(recorder, "CORE_DATA", "GetInstrumentPtr", CVxTypeInstrumentID("rb2410"), &instrument);
    ASSERT_NE(nullptr, instrument);
    EXPECT_EQ("rb2410", instrument->InstrumentID.ToString());
    SendService(recorder, "CORE_DATA", "GetInstrumentPtr", CVxTypeInstrumentID("zz"), &instrument);
    EXPECT_EQ(nullptr, instrument);

    const CVxStructQuote* quote = nullptr;
    SendService(recorder, "CORE_DATA", "GetQuotePtr", CVxTypeInstrumentID("rb2410"), &quote);
    ASSERT_NE(nullptr, quote);
    EXPECT_DOUBLE_EQ(3010, quote->LastPrice.value);

    core->MutableAccount().PreBalance.value = 5000;
    CVxStructAccount account;
    recorder.Send(CTopic(Item("CORE_DATA", "GetAccount", kServiceInt)), CVxParam(&account));
    EXPECT_DOUBLE_EQ(5000, account.PreBalance.value);

    // A default volume that is not positive is 1.
    CConfig& config = CConfig::GetInstance();
    const auto saved = config.m_ProductConfig;
    CVxStructInstrumentConfig entry;
    entry.InstrumentID = "rb";
    for (double preset : {0.0, -2.0, 3.0}) {
        entry.DefaultVolume.value = preset;
        config.m_ProductConfig = {entry};
        CVxTypeVolume volume;
        SendService(recorder, "CORE_DATA", "GetDefaultVolume", CVxTypeInstrumentID("rb2410"), &volume);
        EXPECT_DOUBLE_EQ(preset > 0 ? preset : 1, volume.value) << preset;
    }
    config.m_ProductConfig = saved;
}

TEST_F(CoreSingleton, ExchangeStatusesAndClock) {
    recorder.Listen("CORE_MSG", "OnExchangeStatus", 1);
    for (int exchange : {0, 2, 5}) core->OnExchangeStatus(exchange, CVxEnumInstrumentStatus::Continuous);
    Pump();
    ASSERT_EQ(3u, recorder.got.size());
    EXPECT_EQ(5, recorder.got[2].topic.GetInt("ExchangeID"));
    EXPECT_EQ(CVxEnumInstrumentStatus::Continuous, param_cast<CVxEnumInstrumentStatus>(recorder.got[1].param).code);
    // A status told again, as a log-in tells each one as it stands, is no change and goes
    // no further; a change does.
    recorder.got.clear();
    core->OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    core->OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);
    core->OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);
    core->OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    Pump();
    ASSERT_EQ(2u, recorder.got.size());
    EXPECT_EQ(CVxEnumInstrumentStatus::NoTrading, param_cast<CVxEnumInstrumentStatus>(recorder.got[0].param).code);
    EXPECT_EQ(CVxEnumInstrumentStatus::Continuous, param_cast<CVxEnumInstrumentStatus>(recorder.got[1].param).code);

    // A product's own status (jd while DCE trades at night) is told as the product's and
    // leaves the exchange's as it was. The exchange's next return speaks for the product
    // again: a product whose own status then differs from it is told that it follows its
    // exchange (a log-in's returns tell the products still apart after it).
    recorder.got.clear();
    recorder.Listen("CORE_MSG", "OnProductStatus", 1);
    const auto product = [&](std::size_t i) {
        const auto& told = param_cast<CVxStructInstrumentStatus>(recorder.got.at(i).param);
        return told.InstrumentID.ToString() + " " + char(told.InstrumentStatus.code) + " " +
               std::to_string(recorder.got.at(i).topic.GetInt("ExchangeID"));
    };
    core->OnProductStatus(CVxEnumExchangeType::DCE, CVxTypeInstrumentID("jd"), CVxEnumInstrumentStatus::NoTrading);
    core->OnExchangeStatus(CVxEnumExchangeType::SHFE, CVxEnumInstrumentStatus::NoTrading);
    core->OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    core->OnProductStatus(CVxEnumExchangeType::DCE, CVxTypeInstrumentID("jd"), CVxEnumInstrumentStatus::NoTrading);
    core->OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::NoTrading);
    Pump();
    ASSERT_EQ(5u, recorder.got.size());
    EXPECT_EQ(product(0), "jd 1 2");
    EXPECT_EQ(recorder.got[1].topic.GetInt("ExchangeID"), CVxEnumExchangeType::SHFE);  // SHFE's own change
    EXPECT_EQ(product(2), "jd 2 2");  // DCE's status, unchanged, speaks for jd again
    EXPECT_EQ(product(3), "jd 1 2");
    EXPECT_EQ(param_cast<CVxEnumInstrumentStatus>(recorder.got[4].param).code, CVxEnumInstrumentStatus::NoTrading);
    core->OnExchangeStatus(CVxEnumExchangeType::DCE, CVxEnumInstrumentStatus::Continuous);
    Pump();

    for (int exchange : {0, 2, 5}) {
        CVxEnumInstrumentStatus status = CVxEnumInstrumentStatus::NoTrading;
        SendService(recorder, "CORE_DATA", "GetExchangeStatus", CVxEnumExchangeType(exchange), &status);
        EXPECT_EQ(exchange == 2 ? CVxEnumInstrumentStatus::Continuous : CVxEnumInstrumentStatus::NoTrading,
                  status.code);
    }

    core->SetExchangeTimeOffset(CVxEnumExchangeType::DCE, -30);
    CVxTypeDateTime shfe(1, 7, 0), dce(1, 7, 0), other(1, 7, 0);
    SendService(recorder, "CORE_MARKETDATA", "GetExchangeTime", CVxEnumExchangeType(CVxEnumExchangeType::SHFE), &shfe);
    SendService(recorder, "CORE_MARKETDATA", "GetExchangeTime", CVxEnumExchangeType(CVxEnumExchangeType::DCE), &dce);
    SendService(recorder, "CORE_MARKETDATA", "GetExchangeTime", CVxEnumExchangeType(5), &other);
    EXPECT_EQ(-30, dce.time - shfe.time);
    EXPECT_EQ(7, shfe.milliseconds);  // the caller's milliseconds stay
    EXPECT_EQ(1, other.time);

    // The clock posts every exchange's time every half second.
    recorder.got.clear();
    recorder.Listen("CORE_MSG", "OnExchangeTime", 1);
    ASSERT_TRUE(Platform::PumpUntil([&] { return recorder.got.size() >= 4; }, std::chrono::seconds(5)));
    for (int exchange = 1; exchange <= 4; ++exchange) {
        EXPECT_EQ(exchange, recorder.got[exchange - 1].topic.GetInt("ExchangeID"));
    }
    EXPECT_EQ(-30, param_cast<CVxTypeDateTime>(recorder.got[1].param).time -
                       param_cast<CVxTypeDateTime>(recorder.got[0].param).time);
}

TEST_F(CoreSingleton, QuoteSubscriptionsFollowTheWishes) {
    LoadInstruments();
    std::vector<CVxStructInstrument> instruments(core->Instruments().size());
    std::transform(core->Instruments().begin(), core->Instruments().end(), instruments.begin(),
                   [](const auto& entry) { return entry.second; });
    CVxStructInstrument combination;
    combination.InstrumentID = "SP rb2410&rb2501";
    combination.ProductClass = CVxEnumProductClass::Combination;
    instruments.push_back(combination);
    core->SetInstruments(instruments);
    ConnectMd();
    const auto journal = factory.journal;

    SendService(recorder, "CORE_MARKETDATA", "SubscribeQuoteSingle", std::string("A"), CVxTypeInstrumentID("rb2410"));
    EXPECT_EQ((std::vector<Request>{{"sub", {"rb2410"}}}), journal->Take());
    core->AddSubscribedInstrument("rb2410");  // the front's answer
    SendService(recorder, "CORE_MARKETDATA", "SubscribeQuoteVector", std::string("B"),
                std::vector<CVxTypeInstrumentID>{"rb2410", "IF2406", "IF2406"});
    EXPECT_EQ((std::vector<Request>{{"sub", {"IF2406"}}}), journal->Take());
    core->AddSubscribedInstrument("IF2406");
    SendService(recorder, "CORE_MARKETDATA", "SubscribeQuoteSet", std::string("B"), std::set<CVxTypeInstrumentID>());
    EXPECT_EQ((std::vector<Request>{{"unsub", {"IF2406"}}}), journal->Take());
    core->RemoveSubscribedInstrument("IF2406");

    // A combination brings its legs; the front is asked for the ids as the exchange spells them.
    SendService(recorder, "CORE_MARKETDATA", "SubscribeQuoteSingle", std::string("C"),
                CVxTypeInstrumentID("SP rb2410&rb2501"));
    EXPECT_EQ((std::vector<Request>{{"sub", {"SP rb2410&rb2501", "rb2501"}}}), journal->Take());

    // After a disconnection everything wished is asked again, in one request.
    core->ClearSubscribedInstruments();
    core->UpdateMarketDataSubscriptions();
    EXPECT_EQ((std::vector<Request>{{"sub", {"SP rb2410&rb2501", "rb2410", "rb2501"}}}), journal->Take());
}

// The instruments of held positions are subscribed; a position closed to nothing gives its
// instrument up at the trade that closed it, and nobody else wanting it, the front is asked
// to stop sending its quotes. An instrument someone else wants stays.
TEST_F(CoreSingleton, APositionClosedToNothingIsUnsubscribedAtTheTradeThatClosedIt) {
    LoadInstruments();
    ConnectMd();
    core->ApplySnapshot({Quote("rb2410", 3010), Quote("IF2406", 3500)}, CVxStructAccount(),
                        {CoreFixture::Detail("rb2410", 1, 3, 2990, Yesterday(), "Y1"),
                         CoreFixture::Detail("IF2406", 1, 1, 3490, Yesterday(), "Y2")});
    core->ApplyMarginRates(MarginRates());
    core->ApplyCommissionRates(CommissionRates());
    core->SetAllInited();
    Pump();
    const auto journal = factory.journal;
    std::set<std::string> asked;
    for (const auto& [what, ids] : journal->Take())
        if (what == "sub") asked.insert(ids.begin(), ids.end());
    ASSERT_EQ((std::set<std::string>{"IF2406", "rb2410"}), asked) << "the held instruments are not subscribed";
    for (const char* id : {"rb2410", "IF2406"}) core->AddSubscribedInstrument(id);  // the front's answers

    // Two of the three lots closed: still held, nothing changes.
    core->OnApiTrade(ReturnTopic("OnRtnTrade"),
                     CoreFixture::Trade("rb2410", "T8", 2, CVxEnumOffsetFlag::Close, 2, 3050, Today("10:15:00"), "S8"));
    Pump();
    EXPECT_TRUE(journal->Take().empty());
    // The last one: unsubscribed. IF2406, closed too but wanted by a view, stays.
    SendService(recorder, "CORE_MARKETDATA", "SubscribeQuoteSingle", std::string("A"), CVxTypeInstrumentID("IF2406"));
    core->OnApiTrade(ReturnTopic("OnRtnTrade"),
                     CoreFixture::Trade("rb2410", "T9", 2, CVxEnumOffsetFlag::Close, 1, 3050, Today("10:16:00"), "S9"));
    Pump();
    EXPECT_EQ((std::vector<Request>{{"unsub", {"rb2410"}}}), journal->Take());
    core->RemoveSubscribedInstrument("rb2410");  // the front's answer
    core->OnApiTrade(ReturnTopic("OnRtnTrade"),
                     CoreFixture::Trade("IF2406", "T10", 2, CVxEnumOffsetFlag::Close, 1, 3510, Today("10:17:00"), "S10"));
    Pump();
    EXPECT_TRUE(journal->Take().empty());
}

TEST_F(CoreSingleton, OrderActionsGoToTheGateway) {
    LoadInstruments();
    core->OnQuote(Quote("rb2410", 3010));
    core->SetAllInited();
    core->GetGateway()->m_SessionID = 9;
    recorder.Listen("CThostApiGateway", "OnRtnOrder", 0);

    CVxStructOrder request;
    request.InstrumentID = "rb2410";
    request.Direction = CVxEnumDirection::Buy;
    request.Price.kind = CVxDescriptorPrice::DescType::Last;
    request.Volume = CVxDescriptorVolume(CVxTypeVolume(2.0));
    CVxStructOrder* created = nullptr;
    SendService(recorder, "CORE_TRADING", "CreateOrder", static_cast<CVxOrderGroup*>(nullptr),
                static_cast<const CVxStructOrder&>(request), &created);
    ASSERT_NE(nullptr, created);

    // A modify is stored but sent nowhere.
    recorder.Send(CTopic(Item("CORE_TRADING", "ReqOrderAction", kServiceInt)),
                  CVxParam(boost::make_tuple(static_cast<const CVxStructOrder*>(created),
                                             CVxEnumOrderAction(3))));
    Pump();
    EXPECT_TRUE(recorder.got.empty());
    EXPECT_EQ("未知", created->StatusMsg.text);
    EXPECT_EQ(-1, created->StatusMsg.code);
    EXPECT_EQ(CVxEnumParkedStatus::Sent, created->ParkedStatus.code);
    EXPECT_EQ(9, created->SessionID);
    EXPECT_EQ(CVxEnumOrderPriceType::LimitPrice, created->PriceType.code);
    EXPECT_DOUBLE_EQ(3010, created->Price.price.value);
    EXPECT_DOUBLE_EQ(2, created->VolumeTotal.value);

    // An insert reaches the gateway, which has no trader object here: the order comes
    // back rejected, to the asker's own item.
    created->SessionID = 4;
    CTopic asker = CTopic(Item("CORE_TRADING", "ReqOrderAction", kServiceInt)).AddItem(Item("TID", "", 31));
    recorder.Send(asker, CVxParam(boost::make_tuple(static_cast<const CVxStructOrder*>(created),
                                                    CVxEnumOrderAction(CVxEnumOrderAction::Insert))));
    EXPECT_EQ(4, created->SessionID);
    EXPECT_EQ(CVxEnumOrderAction::Insert, created->Action.code);
    ASSERT_TRUE(Platform::PumpUntil([&] { return !recorder.got.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(31, recorder.got[0].topic.GetInt("TID"));
    const auto* returned = param_cast<CVxStructOrder>(&recorder.got[0].param);
    ASSERT_NE(nullptr, returned);
    EXPECT_EQ(created->UniqueID, returned->UniqueID);
    EXPECT_EQ(CVxEnumOrderSubmitStatus::InsertRejected, created->SubmitStatus.code);
}

TEST_F(CoreSingleton, InsertsWithoutAUsablePriceOrVolumeAreRefusedToTheirAsker) {
    LoadInstruments();
    core->OnQuote(Quote("rb2410", 3010));  // IF2406 has no quote
    core->SetAllInited();
    recorder.Listen("CThostApiGateway", "OnRtnOrder", 0);
    using Kind = CVxDescriptorPrice::DescType;
    struct Case {
        const char* instrument;
        int priceKind;
        double price, volume;
        const char* refusal;
    };
    const Case cases[] = {
        {"IF2406", Kind::Last, kNoValue, 1, "下单价格错误!"},      // no quote: no last price
        {"IF2406", Kind::Opposite, kNoValue, 1, "下单价格错误!"},  // nor a best price
        {"rb2410", Kind::Limit, kNoValue, 1, "下单价格错误!"},     // a limit order without its price
        {"rb2410", Kind::Last, kNoValue, kNoValue, "下单手数错误!"},
        {"rb2410", Kind::Limit, 3000, 0, "下单手数错误!"},
        {"rb2410", Kind::Limit, 3000, -2, "下单手数错误!"},
        {"rb2410", Kind::Limit, 3000, 2.5, "下单手数错误!"},
        {"rb2410", Kind::Limit, 3000, 3e9, "下单手数错误!"},
    };
    int tid = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + std::to_string(c.priceKind) + " " + std::to_string(c.volume));
        CVxStructOrder request;
        request.InstrumentID = c.instrument;
        request.Price.kind = c.priceKind;
        request.Price.price.value = c.price;
        request.Volume = CVxDescriptorVolume(CVxTypeVolume(c.volume));
        CVxStructOrder* created = nullptr;
        SendService(recorder, "CORE_TRADING", "CreateOrder", static_cast<CVxOrderGroup*>(nullptr),
                    static_cast<const CVxStructOrder&>(request), &created);
        ASSERT_NE(nullptr, created);
        recorder.got.clear();
        CTopic asker = CTopic(Item("CORE_TRADING", "ReqOrderAction", kServiceInt)).AddItem(Item("TID", "", ++tid));
        recorder.Send(asker, CVxParam(boost::make_tuple(static_cast<const CVxStructOrder*>(created),
                                                        CVxEnumOrderAction(CVxEnumOrderAction::Insert))));
        ASSERT_TRUE(Platform::PumpUntil([&] { return !recorder.got.empty(); }, std::chrono::seconds(5)));
        EXPECT_EQ(tid, recorder.got[0].topic.GetInt("TID"));
        const auto* returned = param_cast<CVxStructOrder>(&recorder.got[0].param);
        ASSERT_NE(nullptr, returned);
        EXPECT_EQ(created->UniqueID, returned->UniqueID);
        // Refused by the core itself: the gateway's "调用API出错" would mean it went further.
        EXPECT_EQ(c.refusal, created->StatusMsg.text);
        EXPECT_EQ(kGatewayBadArgument, created->StatusMsg.code);
        EXPECT_EQ(CVxEnumOrderSubmitStatus::InsertRejected, created->SubmitStatus.code);
        EXPECT_TRUE(created->IsFailed());
    }
}

TEST_F(CoreSingleton, ServerConditionKeepsItsPrice) {
    LoadInstruments();
    core->OnQuote(Quote("rb2410", 3010));
    CVxStructOrder order = OrderReturn(0x4001, "rb2410", 1, 0, CVxEnumOrderStatus::NoStatus, 3, 2990, "");
    order.OrderKind = CVxEnumOrderKind::ServerCondition;
    order.Price.kind = CVxDescriptorPrice::DescType::Last;
    order.Price.price.value = 2990;
    order.PriceType = CVxEnumOrderPriceType::LastPrice;
    CVxStructOrder* stored = core->ReqOrderAction(CTopic(), &order, CVxEnumOrderAction(3));
    ASSERT_NE(nullptr, stored);
    EXPECT_DOUBLE_EQ(2990, stored->Price.price.value);
    EXPECT_EQ(CVxEnumOrderPriceType::LastPrice, stored->PriceType.code);
    EXPECT_DOUBLE_EQ(3, stored->VolumeTotal.value);
}

// A price the program took from the quote by a rule (对手价+2T here) is taken again from
// the quote of the moment, kept within the day's limits; a quote without the side leaves
// the price the order was prepared at; a typed price is never taken again.
TEST_F(CoreSingleton, APriceByRuleIsTakenFromTheQuoteOfTheMoment) {
    LoadInstruments();
    CVxStructQuote quote = Quote("rb2410", 3010);
    quote.AskPrice1.value = 3011;
    quote.AskVolume1.value = 5;
    quote.BidPrice1.value = 3009;
    quote.BidVolume1.value = 5;
    quote.UpperLimitPrice.value = 3150;
    quote.LowerLimitPrice.value = 2850;
    core->OnQuote(quote);
    core->SetAllInited();
    CVxStructOrder order = OrderReturn(0x4001, "rb2410", CVxEnumDirection::Buy, 0, CVxEnumOrderStatus::NoStatus, 1, 2990, "");
    order.Price.kind = CVxDescriptorPrice::DescType::Opposite;
    order.Price.adjustment.value = 2;

    for (const auto& [ask, expected] : {std::pair<double, double>{3011, 3013}, {3149, 3150}}) {
        SCOPED_TRACE(ask);
        quote.AskPrice1.value = ask;
        core->OnQuote(quote);
        CVxStructOrder taken = order;
        EXPECT_TRUE(core->RepriceByRule(taken));
        EXPECT_DOUBLE_EQ(expected, taken.Price.price.value);
    }
    CVxStructOrder typed = order;
    typed.Price = CVxDescriptorPrice(CVxTypePrice(2990));
    EXPECT_FALSE(core->RepriceByRule(typed));
    EXPECT_DOUBLE_EQ(2990, typed.Price.price.value);

    // No quote of IF2406 yet: the price it was prepared at stands, and the order goes at it
    // rather than being refused for want of one.
    CVxStructOrder unquoted = order;
    unquoted.InstrumentID = "IF2406";
    unquoted.Price.fixed = true;
    EXPECT_FALSE(core->RepriceByRule(unquoted));
    EXPECT_DOUBLE_EQ(2990, unquoted.Price.price.value);
    CVxStructOrder* stored = core->ReqOrderAction(CTopic(), &unquoted, CVxEnumOrderAction(CVxEnumOrderAction::Insert));
    ASSERT_NE(nullptr, stored);
    EXPECT_DOUBLE_EQ(2990, stored->Price.price.value);
    EXPECT_NE("下单价格错误!", stored->StatusMsg.text);
}

// A working order whose cancel is asked for reads as being cancelled until the cancel is
// answered, and is not cancelled a second time meanwhile.
TEST_F(CoreSingleton, AnOrderWhoseCancelIsNotAnsweredYetReadsAsBeingCancelled) {
    LoadInstruments();
    core->SetAllInited();
    CVxStructOrder working = OrderReturn(0x4001, "rb2410", CVxEnumDirection::Buy, 0, CVxEnumOrderStatus::NoTrade, 1, 2990, "12");
    working.Action = CVxEnumOrderAction::Insert;
    working.SubmitStatus = CVxEnumOrderSubmitStatus::Accepted;
    const CVxStructOrder* stored = core->OnOrder(working);
    ASSERT_NE(nullptr, stored);
    ASSERT_TRUE(stored->IsCancelable());
    core->ReqOrderAction(CTopic(), stored, CVxEnumOrderAction(CVxEnumOrderAction::Cancel));
    EXPECT_EQ("撤单中, 等待回应", stored->GetDetailText());
    EXPECT_EQ("撤单中", stored->GetResultText());
    EXPECT_FALSE(stored->IsCancelable());
    EXPECT_TRUE(stored->IsPending()) << "it still works at the broker";
}

TEST_F(CoreSingleton, GroupsOverTheDispatcher) {
    LoadInstruments();
    CVxOrderGroup* group = nullptr;
    SendService(recorder, "CORE_TRADING", "CreateOrderGroup", std::string("CVxOrderGroupAll"), &group);
    ASSERT_NE(nullptr, group);
    CVxOrderGroup* none = group;
    SendService(recorder, "CORE_TRADING", "CreateOrderGroup", std::string("nothing"), &none);
    EXPECT_EQ(nullptr, none);
}

}  // namespace
}  // namespace CoreTest
