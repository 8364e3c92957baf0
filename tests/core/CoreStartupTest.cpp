// Start-up and live updates of the core singleton: returns held back until the snapshot
// is complete and replayed in arrival order, the refresh publication around the
// replay, direct handling afterwards, a snapshot refused once initialised, the core's
// notifications, and a second start on the same day giving the same account.
#include "CoreSingletonFixture.h"

#include "datatype/VxQuoteBlocks.h"
#include "settings/Config.h"

namespace CoreTest {
namespace {

// The day's returns: a buy-open of 2 filled at 3000, a sell-close of 1 of yesterday's
// position filled at 3050.
struct DayReturn {
    CVxStructOrder order;
    CVxStructTrade trade;
    bool isTrade;
};

std::vector<DayReturn> TheDay() {
    auto order = [](unsigned id, int direction, int offset, int status, const char* sysID) {
        return DayReturn{CoreSingleton::OrderReturn(id, "rb2410", direction, offset, status,
                                                    offset == 0 ? 2 : 1, 3000, sysID),
                         CVxStructTrade(), false};
    };
    auto trade = [](const char* id, int direction, int offset, double volume, double price, const char* sysID,
                    const char* time) {
        return DayReturn{CVxStructOrder(),
                         CoreFixture::Trade("rb2410", id, direction, offset, volume, price, Today(time), sysID), true};
    };
    return {order(0x4001, 1, 0, CVxEnumOrderStatus::NoTrade, "S1"),
            trade("T1", 1, 0, 2, 3000, "S1", "09:31:00"),
            order(0x4001, 1, 0, CVxEnumOrderStatus::AllTraded, "S1"),
            order(0x8001, 2, CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::NoTrade, "S2"),
            trade("T2", 2, CVxEnumOffsetFlag::Close, 1, 3050, "S2", "10:15:00"),
            order(0x8001, 2, CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::AllTraded, "S2")};
}

class Startup : public CoreSingleton {
protected:
    void Deliver(const DayReturn& update) {
        if (update.isTrade) {
            core->OnApiTrade(ReturnTopic("OnRtnTrade"), update.trade);
        } else {
            core->OnApiOrder(ReturnTopic("OnRtnOrder"), update.order);
        }
    }

    // The start-of-day snapshot: 3 long contracts of rb2410 from yesterday.
    void Snapshot(const CVxStructAccount& account) {
        core->ApplySnapshot({Quote("rb2410", 3010), Quote("IF2406", 3500)}, account,
                            {CoreFixture::Detail("rb2410", 1, 3, 2990, Yesterday(), "Y1")});
        core->ApplyMarginRates(MarginRates());
        core->ApplyCommissionRates(CommissionRates());
    }
};

TEST_F(Startup, ReturnsWaitForTheSnapshotAndReplayInOrder) {
    LoadInstruments();
    ConnectMd();
    factory.journal->Take();
    recorder.ListenRefresh();
    recorder.Listen("CThostApiGateway", "OnRtnOrder", 0);
    recorder.Listen("CThostApiGateway", "OnRtnTrade", 0);

    // Two returns and a quote arrive during the login.
    const std::vector<DayReturn> day = TheDay();
    Deliver(day[0]);
    Deliver(day[1]);
    core->OnApiQuote(ReturnTopic("MdOnRtnDepthMarketData"), Quote("rb2410", 3030));
    Deliver(day[2]);
    core->OnApiTrade(ReturnTopic("OnRtnTrade"), CoreFixture::Trade("IF2406", "F1", 1, 0, 1, 3500, Today(), "SF"));
    EXPECT_TRUE(core->Orders().empty());
    EXPECT_TRUE(core->Trades().empty());
    Pump();
    EXPECT_TRUE(recorder.got.empty());

    Snapshot(CVxStructAccount());
    Pump();
    recorder.got.clear();
    // The snapshot's position asked for its quotes, and the front confirmed them.
    EXPECT_EQ((std::vector<MdJournal::Request>{{"sub", {"rb2410"}}}), factory.journal->Take());
    core->AddSubscribedInstrument("rb2410");
    core->SetAllInited();
    Pump();

    // The replayed quote flushes what was replayed before it; then the instruments, the
    // rest, and the end. The returns are not passed on again.
    const std::vector<std::string> names = recorder.Names();
    ASSERT_FALSE(names.empty());
    const auto instruments = std::find(names.begin(), names.end(), "Instruments");
    ASSERT_NE(names.end(), instruments);
    EXPECT_NE(instruments, std::find(names.begin(), instruments, "Quote"));
    EXPECT_NE(instruments, std::find(names.begin(), instruments, "Trade"));
    EXPECT_NE(names.end(), std::find(instruments, names.end(), "Position"));
    EXPECT_EQ("ALL_INITED", names.back());
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "OnRtnOrder"));
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "OnRtnTrade"));

    // Applied in arrival order: the trade found its order, the later return finished it.
    const CVxStructOrder* order = core->FindOrder(0x4001);
    ASSERT_NE(nullptr, order);
    EXPECT_EQ(CVxEnumOrderStatus::AllTraded, order->OrderStatus.code);
    EXPECT_DOUBLE_EQ(2, order->VolumeTraded.value);
    EXPECT_DOUBLE_EQ(3030, core->GetQuote("rb2410")->LastPrice.value);
    EXPECT_DOUBLE_EQ(5, core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1))->Position.value);
    // A position opened by a replayed trade asks for its quotes.
    EXPECT_EQ((std::vector<MdJournal::Request>{{"sub", {"IF2406"}}}), factory.journal->Take());

    // From now on returns are handled at once; a second snapshot is refused.
    recorder.got.clear();
    Deliver(day[3]);
    ASSERT_FALSE(recorder.got.empty());
    EXPECT_EQ("OnRtnOrder", recorder.got.front().name);  // sent before the call returned
    EXPECT_EQ(0x8001u, param_cast<CVxStructOrder>(recorder.got.front().param).UniqueID.value);
    LogCapture log;
    core->ApplySnapshot({}, CVxStructAccount(), {});
    EXPECT_EQ(1u, log.lines.size());
    EXPECT_DOUBLE_EQ(5, core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1))->Position.value);
}

// The login's quotes come in blocks: loaded in their order (a later quote of an
// instrument wins, its tick volume the rise over the earlier one), each block emptied
// once loaded, empty blocks and all.
TEST_F(Startup, TheSnapshotsQuotesInBlocksLoadInOrderAndEachBlockIsEmptied) {
    LoadInstruments();
    CVxStructQuote later = Quote("rb2410", 3020);
    later.Volume.value = 130;
    const CVxQuoteBlocks blocks = {std::make_shared<CVxQuoteBlock>(CVxQuoteBlock{Quote("rb2410", 3010)}),
                                   std::make_shared<CVxQuoteBlock>(),
                                   std::make_shared<CVxQuoteBlock>(CVxQuoteBlock{Quote("IF2406", 3500), later})};
    core->ApplySnapshotInBlocks(blocks, CVxStructAccount(),
                                {CoreFixture::Detail("rb2410", 1, 3, 2990, Yesterday(), "Y1")});
    ASSERT_NE(nullptr, core->GetQuote("rb2410"));
    ASSERT_NE(nullptr, core->GetQuote("IF2406"));
    EXPECT_DOUBLE_EQ(3020, core->GetQuote("rb2410")->LastPrice.value);
    EXPECT_DOUBLE_EQ(30, core->GetQuote("rb2410")->LastVolume.value);
    EXPECT_DOUBLE_EQ(3500, core->GetQuote("IF2406")->LastPrice.value);
    EXPECT_EQ(2u, core->Quotes().size());
    ASSERT_NE(nullptr, core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1)));
    EXPECT_DOUBLE_EQ(3, core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1))->Position.value);
    for (const auto& block : blocks) EXPECT_TRUE(block->empty());
}

// The views are sent the core's own instrument list, not a copy of the whole market; a
// view that keeps what it was sent keeps a list of its own.
TEST_F(Startup, TheInstrumentListIsSentWithoutACopy) {
    LoadInstruments();
    const CCoreStorage::InstrumentList* seen = nullptr;
    std::size_t seenSize = 0;
    recorder.Subscribe<void(const CCoreStorage::InstrumentList&)>(
        CTopic(Item("GUI_REFRESHDATA", "Instruments", kServiceInt)), [&](const CCoreStorage::InstrumentList& list) {
            seen = &list;
            seenSize = list.size();
        });
    recorder.Listen("GUI_REFRESHDATA", "Instruments", kServiceInt);
    Snapshot(CVxStructAccount());
    core->SetAllInited();
    EXPECT_EQ(&core->Instruments(), seen);
    EXPECT_EQ(2u, seenSize);

    core->SetInstruments({});
    ASSERT_EQ(1u, recorder.got.size());
    const auto* kept = param_cast<CCoreStorage::InstrumentList>(&recorder.got.front().param);
    ASSERT_NE(nullptr, kept);
    EXPECT_NE(&core->Instruments(), kept);
    ASSERT_EQ(2u, kept->size());
    EXPECT_EQ(1u, kept->count("IF2406"));
}

TEST_F(Startup, LiveTradesAreRefreshedBeforeTheyAreDelivered) {
    LoadInstruments();
    Snapshot(CVxStructAccount());
    core->SetAllInited();
    Pump();
    recorder.ListenRefresh();
    recorder.Listen("CThostApiGateway", "OnRtnTrade", 0);
    recorder.Listen("CORE_MSG", "OnTrade", 1);

    const std::vector<DayReturn> day = TheDay();
    Deliver(day[0]);
    recorder.got.clear();
    Deliver(day[1]);
    const std::vector<std::string> sent = recorder.Names();
    EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), "Position"));
    EXPECT_EQ(sent.end(), std::find(sent.begin(), sent.end(), "OnRtnTrade"));
    Pump();
    const std::vector<std::string> names = recorder.Names();
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "OnRtnTrade"));
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "OnTrade"));
    for (const Recorder::Got& got : recorder.got) {
        if (got.name == "OnTrade") {
            EXPECT_EQ("rb2410", got.topic.GetValue("InstrumentID"));
            EXPECT_EQ(&core->Trades().begin()->second, param_cast<const CVxStructTrade*>(got.param));
        }
    }

    // Nothing changed, nothing sent.
    recorder.got.clear();
    core->PublishRefreshData();
    EXPECT_TRUE(recorder.got.empty());
}

TEST_F(Startup, ABurstOfLiveQuotesIsRefreshedOnceWithTheLatestOfEach) {
    LoadInstruments();
    Snapshot(CVxStructAccount());
    core->SetAllInited();
    Pump();
    recorder.ListenRefresh();
    auto quoteRefreshes = [&] {
        std::vector<std::vector<const CVxStructQuote*>> sets;
        for (const Recorder::Got& got : recorder.got) {
            if (got.name != "Quote") continue;
            const auto* set = param_cast<std::vector<const CVxStructQuote*>>(&got.param);
            EXPECT_NE(set, nullptr);
            if (set) sets.push_back(*set);
        }
        return sets;
    };

    // Three quotes queued as the feed brings them: nothing goes out while they are
    // applied, one refresh after them with the newest of each instrument.
    core->OnApiQuote(ReturnTopic("MdOnRtnDepthMarketData"), Quote("rb2410", 3020));
    core->OnApiQuote(ReturnTopic("MdOnRtnDepthMarketData"), Quote("IF2406", 3510));
    core->OnApiQuote(ReturnTopic("MdOnRtnDepthMarketData"), Quote("rb2410", 3040));
    EXPECT_TRUE(recorder.got.empty());
    Pump();
    auto sets = quoteRefreshes();
    ASSERT_EQ(sets.size(), 1u);
    // Each quote once, in address order (as a set of the pointers would hold them).
    ASSERT_EQ(sets[0].size(), 2u);
    EXPECT_LT(sets[0][0], sets[0][1]);
    std::map<std::string, double> last;
    for (const CVxStructQuote* quote : sets[0]) last[quote->InstrumentID.ToString()] = quote->LastPrice.value;
    EXPECT_EQ(last, (std::map<std::string, double>{{"IF2406", 3510}, {"rb2410", 3040}}));
    const std::vector<std::string> names = recorder.Names();
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "Position"));  // the held rb2410 re-valued once
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "Account"));

    // A return that publishes at once takes the quote's changes with it; the posted
    // refresh then finds nothing left.
    recorder.got.clear();
    core->OnApiQuote(ReturnTopic("MdOnRtnDepthMarketData"), Quote("rb2410", 3050));
    Deliver(TheDay()[0]);
    ASSERT_EQ(quoteRefreshes().size(), 1u);
    Pump();
    EXPECT_EQ(quoteRefreshes().size(), 1u);

    // And a later burst is refreshed again.
    recorder.got.clear();
    core->OnApiQuote(ReturnTopic("MdOnRtnDepthMarketData"), Quote("rb2410", 3060));
    Pump();
    sets = quoteRefreshes();
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].size(), 1u);
    EXPECT_EQ((*sets[0].begin())->LastPrice.value, 3060);
}

TEST_F(Startup, LimitReachedIsAnnounced) {
    CConfig& config = CConfig::GetInstance();
    const int saved = config.m_MaxOpenVolume;
    config.m_MaxOpenVolume = 2;
    LoadInstruments();
    core->SetAllInited();
    recorder.Listen("CORE_MSG", "UpdateCFFEXStat", 1);
    Deliver(TheDay()[0]);
    Deliver(TheDay()[1]);  // 2 opened: above half of 2
    Pump();
    config.m_MaxOpenVolume = saved;
    ASSERT_EQ(1u, recorder.got.size());
    const auto stat = param_cast<boost::tuple<CVxTypeVolume, int, int>>(recorder.got[0].param);
    EXPECT_DOUBLE_EQ(2, boost::get<0>(stat).value);
}

TEST_F(Startup, SecondStartOnTheSameDayGivesTheSameAccount) {
    // First start: the snapshot, then the day's returns live.
    LoadInstruments();
    Snapshot(CVxStructAccount());
    core->SetAllInited();
    for (const DayReturn& update : TheDay()) Deliver(update);
    const CVxStructPosition first = *core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1));
    const CVxStructAccount firstAccount = core->GetAccount();
    EXPECT_DOUBLE_EQ(4, first.Position.value);
    EXPECT_DOUBLE_EQ(500, firstAccount.CloseProfit.value);  // 1 × 10 × (3050 − the settlement 3000)
    EXPECT_DOUBLE_EQ(6, firstAccount.Commission.value);

    // Second start: the broker's account already counts the day, the snapshot is still
    // the start of the day, and the private flow replays the day before initialisation.
    CVxCore::Shutdown();
    Pump();
    core = &CVxCore::CreateInstance(&factory, std::string());
    core->SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3));
    LoadInstruments();
    for (const DayReturn& update : TheDay()) Deliver(update);
    CVxStructAccount broker;
    broker.Commission.value = firstAccount.Commission.value;
    broker.CloseProfit.value = firstAccount.CloseProfit.value;
    Snapshot(broker);
    core->SetAllInited();

    const CVxStructPosition second = *core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1));
    EXPECT_DOUBLE_EQ(first.Position.value, second.Position.value);
    EXPECT_DOUBLE_EQ(first.TodayVolume.value, second.TodayVolume.value);
    EXPECT_DOUBLE_EQ(first.YdVolume.value, second.YdVolume.value);
    EXPECT_DOUBLE_EQ(first.CloseProfit.value, second.CloseProfit.value);
    EXPECT_DOUBLE_EQ(first.Margin.value, second.Margin.value);
    EXPECT_DOUBLE_EQ(firstAccount.CloseProfit.value, core->GetAccount().CloseProfit.value);
    EXPECT_DOUBLE_EQ(firstAccount.Commission.value, core->GetAccount().Commission.value);
    EXPECT_DOUBLE_EQ(firstAccount.CurrMargin.value, core->GetAccount().CurrMargin.value);
    EXPECT_DOUBLE_EQ(firstAccount.FrozenMargin.value, core->GetAccount().FrozenMargin.value);
}

}  // namespace
}  // namespace CoreTest
