// Core storage: keys, sequence numbers, the exchange-number index, the combination orders
// by leg, quote change flags, pending rates, changed rates, the instrument list with
// dropped instruments, changed sets, re-keyed details and the erasure of the position
// lists, and the quotes of a whole market found by their ids.
#include "CoreFixture.h"

#include "core/ChangedSet.h"

namespace CoreTest {
namespace {

class Storage : public CoreFixture {};

// A record as the changed sets know it: anything with a change mark.
struct Marked {
    mutable CVxChangeMark ChangeMark;
};

TEST(ChangedSet, HoldsEachRecordOnceAcrossClears) {
    std::vector<Marked> records(1000);
    CChangedSet<Marked> set;
    for (int round = 0; round < 3; ++round) {
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = round; i < records.size(); i += 2) set.Insert(&records[i]);
        }
        EXPECT_EQ((records.size() - round + 1) / 2, set.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const bool inserted = i % 2 == static_cast<std::size_t>(round % 2) && i >= static_cast<std::size_t>(round);
            EXPECT_EQ(inserted, set.Contains(&records[i]));
        }
        EXPECT_EQ(set.size(), set.ToSet().size());
        set.Clear();
        EXPECT_TRUE(set.empty());
        EXPECT_FALSE(set.Contains(&records[round]));
    }
}

// The mark is the record's where it lies: copying values in or out of a held record, or
// holding it in another set, never makes a set take a record for one it holds.
TEST(ChangedSet, CopiesAndOtherSetsDoNotShareTheMark) {
    CChangedSet<CVxStructPositionDetail> set;
    CChangedSet<CVxStructPositionDetail> other;
    CVxStructPositionDetail held;
    CVxStructPositionDetail apart;
    set.Insert(&held);

    const CVxStructPositionDetail copy = held;
    EXPECT_FALSE(set.Contains(&copy));
    apart = held;
    EXPECT_FALSE(set.Contains(&apart));
    held = apart;  // the values of a record not held, stored over a held one
    EXPECT_TRUE(set.Contains(&held));
    set.Insert(&held);
    EXPECT_EQ(1u, set.size());

    EXPECT_FALSE(other.Contains(&held));
    other.Insert(&apart);
    EXPECT_FALSE(set.Contains(&apart));
    set.Clear();
    EXPECT_TRUE(other.Contains(&apart));
    EXPECT_FALSE(set.Contains(&held));
}

TEST_F(Storage, OrderSequenceNumbersAndExchangeNumbers) {
    CVxStructOrder first = Order(0x4001, "rb2410", 1, 0, 3, 1, 3000);
    CVxStructOrder second = Order(0x4002, "rb2410", 1, 0, 3, 1, 3000);
    CVxStructOrder* a = storage.StoreOrder(first);
    CVxStructOrder* b = storage.StoreOrder(second);
    EXPECT_EQ(1, a->OrderSeqID);
    EXPECT_EQ(2, b->OrderSeqID);
    first.OrderID = "  1001";
    EXPECT_EQ(a, storage.StoreOrder(first));  // overwritten in place, first number kept
    EXPECT_EQ(1, a->OrderSeqID);
    EXPECT_EQ(3, storage.StoreOrder(Order(0x4003, "ag2412", 1, 0, 3, 1, 5000))->OrderSeqID);

    EXPECT_EQ(a, storage.FindOrderBySysID("  1001", 1));
    EXPECT_EQ(nullptr, storage.FindOrderBySysID("  1001", 2));
    // Orders not yet accepted have no number: an empty number never finds one of them.
    EXPECT_EQ(nullptr, storage.FindOrderBySysID("", 1));
    // The last order stored with a number owns it; a renumbered order leaves its old one.
    second.OrderID = "  1001";
    storage.StoreOrder(second);
    EXPECT_EQ(b, storage.FindOrderBySysID("  1001", 1));
    CVxStructOrder third = Order(0x4004, "rb2410", 1, 0, 3, 1, 3000);
    third.OrderID = "  2001";
    CVxStructOrder* c = storage.StoreOrder(third);
    third.OrderID = "  2002";
    storage.StoreOrder(third);
    EXPECT_EQ(nullptr, storage.FindOrderBySysID("  2001", 1));
    EXPECT_EQ(c, storage.FindOrderBySysID("  2002", 1));

    EXPECT_EQ(3u, storage.InstrumentOrders("rb2410").size());
    EXPECT_TRUE(storage.InstrumentOrders("cu2409").empty());
    EXPECT_EQ(a, storage.FindOrder(0x4001));
    EXPECT_EQ(nullptr, storage.FindOrder(0x4009));
}

TEST_F(Storage, QuoteChangeFlags) {
    CVxStructQuote quote;
    quote.InstrumentID = "rb2410";
    quote.LastPrice.value = 3000;
    quote.PreSettlementPrice.value = 2990;
    auto stored = storage.StoreQuote(quote);
    EXPECT_TRUE(stored.preSettlementChanged);
    EXPECT_TRUE(stored.lastPriceChanged);

    quote.LastPrice.value = 3000.0005;
    auto again = storage.StoreQuote(quote);
    EXPECT_EQ(stored.quote, again.quote);
    EXPECT_FALSE(again.preSettlementChanged);
    EXPECT_FALSE(again.lastPriceChanged);
    EXPECT_DOUBLE_EQ(3000.0005, again.quote->LastPrice.value);  // stored all the same

    quote.LastPrice.value = 3001;
    quote.PreSettlementPrice.value = 2995;
    again = storage.StoreQuote(quote);
    EXPECT_TRUE(again.preSettlementChanged);
    EXPECT_TRUE(again.lastPriceChanged);
    EXPECT_DOUBLE_EQ(2995, storage.GetPreSettlementPrice("rb2410").value);

    const CVxTypePrice none = storage.GetPreSettlementPrice("ag2412");
    EXPECT_EQ(0.0, none.value);
    EXPECT_EQ(2, none.decimals);
}

// The quotes of a whole market, stored, some made by a look-up, then stored again: each id
// finds its own record however many there are, ids alike in their first sixteen bytes
// (long combination ids) included, and an id never stored finds none.
TEST_F(Storage, EveryQuoteIsFoundByItsIdAmongAWholeMarket) {
    std::vector<std::string> ids;
    for (int i = 0; i < 3000; ++i) ids.push_back("x" + std::to_string(100000 + i));
    for (int i = 0; i < 40; ++i) ids.push_back("ab2409-ab2410-00" + std::to_string(i));  // alike in 16 bytes
    std::vector<CVxStructQuote*> first;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i % 3 == 0) {
            first.push_back(storage.GetOrCreateQuote(ids[i]));
            continue;
        }
        CVxStructQuote quote;
        quote.InstrumentID = ids[i];
        quote.LastPrice.value = static_cast<double>(i);
        first.push_back(storage.StoreQuote(quote).quote);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CVxStructQuote quote;
        quote.InstrumentID = ids[i];
        quote.LastPrice.value = 1000.0 + static_cast<double>(i);
        EXPECT_EQ(first[i], storage.StoreQuote(quote).quote) << ids[i];
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const CVxStructQuote* found = storage.GetQuote(ids[i]);
        ASSERT_EQ(first[i], found) << ids[i];
        EXPECT_EQ(ids[i], found->InstrumentID.ToString());
        EXPECT_EQ(1000.0 + static_cast<double>(i), found->LastPrice.value);
    }
    EXPECT_EQ(ids.size(), storage.Quotes().size());
    for (const char* missing : {"x99999", "x103000", "ab2409-ab2410-0040", "ab2409-ab2410-00", ""})
        EXPECT_EQ(nullptr, storage.GetQuote(missing)) << missing;
}

// The combination orders with a leg, in order-key order: an order that stops being a
// combination order leaves the list, one that becomes one joins it.
TEST_F(Storage, CombinationOrdersWithALeg) {
    AddInstrument("rb2410", 1);
    AddInstrument("SP rb2410&rb2501", 1, 10, CVxEnumProductClass::Combination);
    AddInstrument("SP rb2501&rb2505", 1, 10, CVxEnumProductClass::Combination);
    auto store = [this](unsigned id, const char* instrument, int type) {
        CVxStructOrder order = Order(id, instrument, 1, 0, CVxEnumOrderStatus::NoTrade, 1, 20);
        order.OrderType = type;
        LinkRecord(storage, order);
        return storage.StoreOrder(order);
    };
    CVxStructOrder* later = store(0x4003, "SP rb2410&rb2501", CVxEnumOrderType::Combination);
    CVxStructOrder* other = store(0x4002, "SP rb2501&rb2505", CVxEnumOrderType::Combination);
    store(0x4004, "rb2410", CVxEnumOrderType::Normal);
    CVxStructOrder* changing = store(0x4001, "SP rb2410&rb2501", CVxEnumOrderType::Normal);
    EXPECT_EQ((std::vector<CVxStructOrder*>{later}), storage.CombinationOrdersWithLeg("rb2410"));
    EXPECT_EQ((std::vector<CVxStructOrder*>{other, later}), storage.CombinationOrdersWithLeg("rb2501"));

    store(0x4001, "SP rb2410&rb2501", CVxEnumOrderType::Combination);
    EXPECT_EQ((std::vector<CVxStructOrder*>{changing, later}), storage.CombinationOrdersWithLeg("rb2410"));
    store(0x4003, "SP rb2410&rb2501", CVxEnumOrderType::Normal);
    EXPECT_EQ((std::vector<CVxStructOrder*>{changing}), storage.CombinationOrdersWithLeg("rb2410"));
    EXPECT_EQ((std::vector<CVxStructOrder*>{other}), storage.CombinationOrdersWithLeg("rb2505"));
}

TEST_F(Storage, PendingRatesOnlyForFutures) {
    AddInstrument("rb2410", 1);
    AddInstrument("rb2410C3000", 1, 10, CVxEnumProductClass::Options);
    AddInstrument("SP rb2410&rb2501", 1, 10, CVxEnumProductClass::Combination);
    CVxStructMarginRate rate;
    CVxStructCommissionRate commission;
    EXPECT_FALSE(storage.FindMarginRate(rate, "rb2410C3000", '1'));
    EXPECT_FALSE(storage.FindMarginRate(rate, "SP rb2410&rb2501", '1'));
    EXPECT_FALSE(storage.FindMarginRate(rate, "unknown", '1'));
    EXPECT_FALSE(storage.FindCommissionRate(commission, "rb2410C3000"));
    EXPECT_TRUE(storage.PendingMarginRates().empty());
    EXPECT_TRUE(storage.PendingCommissionRates().empty());

    EXPECT_FALSE(storage.FindMarginRate(rate, "rb2410", '3'));
    EXPECT_EQ("rb2410", rate.InstrumentID.ToString());
    EXPECT_EQ('3', rate.HedgeFlag.code);
    EXPECT_EQ(1u, storage.PendingMarginRates().count(CVxStructMarginRate::Key("rb2410", '3')));

    // A stored but invalid rate is found and still pending.
    CVxStructMarginRate invalid;
    invalid.InstrumentID = "rb2410";
    storage.StoreChangedMarginRates({invalid});
    storage.RemovePendingMarginRate("rb2410", '3');
    EXPECT_TRUE(storage.FindMarginRate(rate, "rb2410", '1'));
    EXPECT_EQ(1u, storage.PendingMarginRates().size());
    storage.RemovePendingMarginRate("rb2410", '1');
    storage.RemovePendingMarginRate("rb2410", '1');  // absent: no error
    SetMarginRate("rb2410", 0.1, 0, 0.1, 0);
    EXPECT_TRUE(storage.FindMarginRate(rate, "rb2410", '1'));
    EXPECT_DOUBLE_EQ(0.1, rate.LongMarginRatioByMoney);
    EXPECT_TRUE(storage.PendingMarginRates().empty());

    EXPECT_FALSE(storage.FindCommissionRate(commission, "rb2410"));
    EXPECT_EQ(1u, storage.PendingCommissionRates().count("rb2410"));
    storage.RemovePendingCommissionRate("rb2410");
    EXPECT_TRUE(storage.PendingCommissionRates().empty());
}

TEST_F(Storage, ChangedRates) {
    CVxStructMarginRate rate;
    rate.IsValid = 1;
    rate.InstrumentID = "rb2410";
    rate.LongMarginRatioByMoney = 0.1;
    rate.LongMarginRatioByVolume = 0;
    rate.ShortMarginRatioByMoney = 0.1;
    rate.ShortMarginRatioByVolume = 0;
    EXPECT_EQ(1u, storage.StoreChangedMarginRates({rate}).size());
    EXPECT_TRUE(storage.StoreChangedMarginRates({rate}).empty());
    CVxStructMarginRate other = rate;
    other.ShortMarginRatioByVolume = 1;
    CVxStructMarginRate hedge = rate;
    hedge.HedgeFlag = '3';
    auto changed = storage.StoreChangedMarginRates({rate, other, hedge});
    ASSERT_EQ(2u, changed.size());
    EXPECT_DOUBLE_EQ(1, changed[0].ShortMarginRatioByVolume);
    EXPECT_EQ('3', changed[1].HedgeFlag.code);
    EXPECT_EQ(2u, storage.MarginRates().size());

    CVxStructCommissionRate commission;
    commission.IsValid = 1;
    commission.InstrumentID = "rb2410";
    for (auto* ratio : {&commission.OpenRatioByMoney, &commission.CloseRatioByMoney,
                        &commission.CloseTodayRatioByMoney}) {
        *ratio = 0.0001;
    }
    for (auto* ratio : {&commission.OpenRatioByVolume, &commission.CloseRatioByVolume,
                        &commission.CloseTodayRatioByVolume}) {
        *ratio = 0;
    }
    EXPECT_EQ(1u, storage.StoreChangedCommissionRates({commission}).size());
    EXPECT_TRUE(storage.StoreChangedCommissionRates({commission}).empty());
    commission.CloseTodayRatioByVolume = 2;
    EXPECT_EQ(1u, storage.StoreChangedCommissionRates({commission}).size());
    commission.IsValid = 0;
    EXPECT_EQ(1u, storage.StoreChangedCommissionRates({commission}).size());
    // An invalid stored rate is replaced even by equal ratios.
    EXPECT_EQ(1u, storage.StoreChangedCommissionRates({commission}).size());

    storage.ClearRateLists();
    EXPECT_TRUE(storage.MarginRates().empty());
    EXPECT_TRUE(storage.CommissionRates().empty());
}

TEST_F(Storage, InstrumentListKeepsDroppedInstrumentsForTheirRecords) {
    CVxStructInstrument rb;
    rb.InstrumentID = "rb2410";
    rb.ProductID = "rb";
    rb.IsTrading = 1;
    CVxStructInstrument ag = rb;
    ag.InstrumentID = "ag2412";
    ag.ProductID = "ag";
    ag.InstrumentName = "白银2412";
    ag.ExpireDate = "20241216";
    CVxStructInstrument spread = rb;
    spread.InstrumentID = "SP rb2410&rb2501";
    spread.ProductID = "SP";
    spread.ProductClass = CVxEnumProductClass::Combination;
    storage.SetInstruments({rb, ag, spread});
    EXPECT_EQ(3u, storage.Instruments().size());
    EXPECT_EQ((std::set<CVxTypeInstrumentID>{"rb", "ag", "SP"}), storage.ProductIDs());
    const CVxStructInstrument* stored = storage.FindInstrument("SP rb2410&rb2501");
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ("rb2410", stored->Leg1InstrumentID.ToString());
    EXPECT_EQ("rb2501", stored->Leg2InstrumentID.ToString());
    EXPECT_EQ(&storage.MarginRates(), stored->MarginRates);
    CVxStructQuote* spreadQuote = storage.GetQuote("SP rb2410&rb2501");
    ASSERT_NE(nullptr, spreadQuote);
    EXPECT_EQ(1u, storage.LegCombinationQuotes("rb2410").count(spreadQuote));
    EXPECT_EQ(1u, storage.LegCombinationQuotes("rb2501").count(spreadQuote));

    CVxStructQuote* agQuote = storage.GetOrCreateQuote("ag2412");
    CVxStructInstrument* agStored = storage.FindInstrument("ag2412");
    EXPECT_EQ(agStored, agQuote->Instrument);

    storage.SetInstruments({rb, spread});
    EXPECT_EQ(2u, storage.Instruments().size());
    EXPECT_EQ(0u, storage.Instruments().count("ag2412"));
    EXPECT_EQ((std::set<CVxTypeInstrumentID>{"rb", "SP"}), storage.ProductIDs());
    // The quote and the record it points at remain, no longer tradable.
    EXPECT_EQ(agQuote, storage.GetQuote("ag2412"));
    EXPECT_EQ(agStored, storage.FindInstrument("ag2412"));
    EXPECT_EQ(0, agStored->IsTrading);
    EXPECT_EQ("白银2412(已到期)", agQuote->GetInstrumentName().ToString());  // as the quote board names it
    EXPECT_EQ(agStored, storage.GetOrCreateInstrument("ag2412"));

    // Listed again, it comes back at the same address.
    storage.SetInstruments({rb, ag, spread});
    EXPECT_EQ(agStored, &storage.Instruments().at("ag2412"));
    EXPECT_EQ(1, agStored->IsTrading);

    // An id listed twice is stored once, as its later entry says.
    CVxStructInstrument agAgain = ag;
    agAgain.VolumeMultiple = CVxTypeMultiple(15);
    storage.SetInstruments({ag, spread, agAgain, rb});
    EXPECT_EQ(3u, storage.Instruments().size());
    EXPECT_EQ(agStored, storage.FindInstrument("ag2412"));
    EXPECT_EQ(15, agStored->VolumeMultiple.value);
}

// A new list mixes ids kept, new ids before, between and after them, and ids dropped
// between them: the list holds exactly the new ids in order, kept ones at their address.
TEST_F(Storage, ANewInstrumentListInterleavesWithTheStoredOne) {
    auto list = [](std::initializer_list<const char*> ids) {
        std::vector<CVxStructInstrument> instruments;
        for (const char* id : ids) {
            CVxStructInstrument instrument;
            instrument.InstrumentID = id;
            instrument.ProductID = std::string(id).substr(0, 1);
            instrument.IsTrading = 1;
            instruments.push_back(instrument);
        }
        return instruments;
    };
    storage.SetInstruments(list({"c1", "e1", "g1", "i1"}));
    const CVxStructInstrument* c1 = storage.FindInstrument("c1");
    const CVxStructInstrument* g1 = storage.FindInstrument("g1");
    storage.SetInstruments(list({"j1", "a1", "g1", "d1", "c1", "h1"}));
    std::vector<std::string> ids;
    for (const auto& [id, instrument] : storage.Instruments()) {
        ids.push_back(id.ToString());
        EXPECT_EQ(&instrument, storage.FindInstrument(id));
    }
    EXPECT_EQ((std::vector<std::string>{"a1", "c1", "d1", "g1", "h1", "j1"}), ids);
    EXPECT_EQ(c1, &storage.Instruments().at("c1"));
    EXPECT_EQ(g1, &storage.Instruments().at("g1"));
    EXPECT_EQ((std::set<CVxTypeInstrumentID>{"a", "c", "d", "g", "h", "j"}), storage.ProductIDs());
    EXPECT_EQ(0, storage.FindInstrument("e1")->IsTrading);  // dropped, kept aside
    EXPECT_EQ(0u, storage.Instruments().count("i1"));
}

TEST_F(Storage, UnknownIdsGetDefaultRecords) {
    CVxStructInstrument* instrument = storage.GetOrCreateInstrument("zz9999");
    EXPECT_EQ(1, instrument->ExchangeID.code);
    EXPECT_EQ(CVxEnumProductClass::Futures, instrument->ProductClass.code);
    EXPECT_TRUE(storage.ProductIDs().empty());  // no product: nothing to list
    CVxStructQuote* quote = storage.GetOrCreateQuote("zz9999");
    EXPECT_EQ(instrument, quote->Instrument);
    EXPECT_EQ(quote, storage.GetOrCreateQuote("zz9999"));
    EXPECT_TRUE(storage.ChangedQuotes().Contains(quote));

    CVxStructInstrument copy;
    EXPECT_TRUE(storage.GetInstrument("zz9999", copy));
    EXPECT_FALSE(storage.GetInstrument("yy0000", copy));
}

TEST_F(Storage, StoresAndSettersMarkRecordsChangedOnce) {
    AddInstrument("rb2410", 1);
    SetQuote("rb2410", 3000, 2990);
    storage.ClearChanged();
    CVxStructPosition* position = storage.GetOrCreatePosition(CVxStructPosition::Key("rb2410", 1, '1', 1));
    EXPECT_DOUBLE_EQ(3000, position->LastPrice.value);  // from the quote
    storage.SetPositionMargin(position, CVxTypeMoney(10.0));
    storage.SetPositionLastPrice(position, CVxTypePrice(3001));
    CVxStructPositionDetail* detail = storage.StoreDetail(Detail("rb2410", 1, 1, 3000, Today(), "T1"), nullptr);
    storage.SetDetailMargin(detail, CVxTypeMoney(5.0));
    CVxStructOrder* order = storage.StoreOrder(Order(1, "rb2410", 1, 0, 3, 1, 3000));
    storage.SetOrderFrozenMargin(order, CVxTypeMoney(3.0));
    CVxStructTrade trade;
    trade.InstrumentID = "rb2410";
    CVxStructTrade* storedTrade = storage.StoreTrade(trade);

    EXPECT_EQ(1u, storage.ChangedPositions().size());
    EXPECT_EQ(1u, storage.ChangedDetails().size());
    EXPECT_EQ(1u, storage.ChangedOrders().size());
    EXPECT_EQ(1u, storage.ChangedTrades().size());
    EXPECT_TRUE(storage.ChangedQuotes().empty());
    EXPECT_EQ(1u, storage.InstrumentTrades("rb2410").count(storedTrade));
    EXPECT_EQ(10.0, position->Margin.value);
    EXPECT_EQ(3.0, order->FrozenMargin.value);

    storage.SetTradingDay(CVxTypeDateTime("20240604", "00:00:00", 3));
    EXPECT_EQ(storage.GetTradingDay(), storage.GetAccount().DateTime);
    EXPECT_EQ(1u, storage.ChangedAccount().size());

    storage.ClearChanged();
    for (auto size : {storage.ChangedPositions().size(), storage.ChangedDetails().size(),
                      storage.ChangedOrders().size(), storage.ChangedTrades().size(), storage.ChangedAccount().size(),
                      storage.ChangedQuotes().size(), storage.ChangedCombines().size()}) {
        EXPECT_EQ(0u, size);
    }
}

TEST_F(Storage, ReKeyedDetailMovesWithItsIndexEntries) {
    AddInstrument("rb2410", 1);
    CVxStructPositionDetail plain = Detail("rb2410", 1, 2, 3000, Today(), "T1");
    plain.ExchangeID = 1;
    CVxStructPositionDetail* stored = storage.StoreDetail(plain, nullptr);
    const auto oldKey = plain.GetKey();

    CVxStructPositionDetail leg = plain;
    leg.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
    leg.CombTradeID = "10000";
    ASSERT_NE(oldKey, leg.GetKey());
    EXPECT_EQ(stored, storage.StoreDetail(leg, stored));
    EXPECT_EQ(nullptr, storage.FindPositionDetail(oldKey));
    EXPECT_EQ(stored, storage.FindPositionDetail(leg.GetKey()));
    EXPECT_EQ(1u, storage.Details().size());
    EXPECT_EQ((std::vector<CVxStructPositionDetail*>{stored}), storage.SelectOpenDetails("rb2410", 1, '1', -1));
    EXPECT_EQ(1u, storage.InstrumentPositionDetails("rb2410").size());

    // Another detail holding the new key: neither record changes.
    CVxStructPositionDetail* other = storage.StoreDetail(Detail("rb2410", 1, 5, 3010, Today(), "T2"), nullptr);
    CVxStructPositionDetail clash = *other;
    clash.CombineType = leg.CombineType;
    clash.CombTradeID = leg.CombTradeID;
    clash.TradeID = "T1";
    clash.Volume.value = 9;
    LogCapture log;
    EXPECT_EQ(other, storage.StoreDetail(clash, other));
    EXPECT_EQ(1u, log.lines.size());
    EXPECT_DOUBLE_EQ(5, other->Volume.value);
    EXPECT_DOUBLE_EQ(2, stored->Volume.value);
    EXPECT_EQ(2u, storage.SelectOpenDetails("rb2410", 1, '1', -1).size());

    // A detail moved to another position leaves the old position's index.
    CVxStructPositionDetail hedged = *other;
    hedged.HedgeFlag = '3';
    storage.StoreDetail(hedged, other);
    EXPECT_EQ(1u, storage.PositionDetails(CVxStructPosition::Key("rb2410", 1, '1', 1)).size());
    EXPECT_EQ(1u, storage.PositionDetails(CVxStructPosition::Key("rb2410", 1, '3', 1)).count(other));
}

// A detail stored again under its own key keeps one entry in each index, under the
// position its exchange now names.
TEST_F(Storage, DetailStoredAgainUnderItsKeyIsIndexedUnderItsPosition) {
    AddInstrument("rb2410", 1);
    struct Case {
        const char* what;
        const char* tradeID;
        double volume;
        int exchange;
    };
    const Case cases[] = {
        {"only its volume changes", "T1", 1, 1},
        {"its exchange changes", "T2", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVxStructPositionDetail plain = Detail("rb2410", 1, 2, 3000, Today(), c.tradeID);
        plain.ExchangeID = 1;
        CVxStructPositionDetail* stored = storage.StoreDetail(plain, nullptr);
        CVxStructPositionDetail again = plain;
        again.Volume.value = c.volume;
        again.ExchangeID = c.exchange;
        ASSERT_EQ(plain.GetKey(), again.GetKey());
        EXPECT_EQ(stored, storage.StoreDetail(again, stored));
        EXPECT_EQ(stored, storage.FindPositionDetail(plain.GetKey()));
        EXPECT_DOUBLE_EQ(c.volume, stored->Volume.value);
        EXPECT_EQ(1u, storage.PositionDetails(CVxStructPosition::Key("rb2410", 1, '1', c.exchange)).count(stored));
        EXPECT_EQ(c.exchange == 1 ? 1u : 0u,
                  storage.PositionDetails(CVxStructPosition::Key("rb2410", 1, '1', 1)).count(stored));
        EXPECT_EQ(1u, storage.InstrumentPositionDetails("rb2410").count(stored));
        const std::vector<CVxStructPositionDetail*> open = storage.SelectOpenDetails("rb2410", 1, '1', -1);
        EXPECT_EQ(1, std::count(open.begin(), open.end(), stored));
    }
}

TEST_F(Storage, ClearingThePositionListsClearsTheirIndexesAndMarks) {
    AddInstrument("rb2410", 1);
    SetQuote("rb2410", 3000, 2990);
    ApplyDetail(Detail("rb2410", 1, 2, 3000, Today(), "T1"));
    ApplyDetail(Detail("rb2410", 2, 1, 3000, Yesterday(), "T0"));
    CVxStructPositionCombine combine;
    combine.InstrumentID = "SP rb2410&rb2501";
    combine.Volume.value = 1;
    storage.StoreCombinePosition(combine);
    CVxStructCloseDetail closed;
    closed.InstrumentID = "rb2410";
    storage.StoreCloseDetail(closed);

    storage.ClearPositionLists();
    EXPECT_TRUE(storage.Positions().empty());
    EXPECT_TRUE(storage.Details().empty());
    EXPECT_TRUE(storage.Combines().empty());
    EXPECT_TRUE(storage.CloseDetails().empty());
    EXPECT_TRUE(storage.ChangedPositions().empty());
    EXPECT_TRUE(storage.ChangedDetails().empty());
    EXPECT_TRUE(storage.ChangedCombines().empty());
    EXPECT_TRUE(storage.InstrumentPositions("rb2410").empty());
    EXPECT_TRUE(storage.InstrumentPositionDetails("rb2410").empty());
    EXPECT_TRUE(storage.PositionDetails(CVxStructPosition::Key("rb2410", 1, '1', 1)).empty());
    EXPECT_TRUE(storage.SelectOpenDetails("rb2410", 1, '1', -1).empty());

    // Re-added details rebuild the positions from nothing.
    ApplyDetail(Detail("rb2410", 1, 3, 3000, Today(), "T1"));
    CVxStructPosition* position = FindPosition("rb2410", 1, 1);
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(3, position->Position.value);
    EXPECT_EQ(1u, storage.InstrumentPositions("rb2410").size());
}

TEST_F(Storage, ClosedDetailsAreLinked) {
    AddInstrument("IF2406", 4);
    CVxStructCloseDetail closed;
    closed.InstrumentID = "IF2406";
    closed.OpenPrice.value = 3500;
    CVxStructCloseDetail* stored = storage.StoreCloseDetail(closed);
    EXPECT_EQ(4, stored->ExchangeID.code);
    EXPECT_EQ(0, stored->OpenPrice.decimals);
    EXPECT_EQ(CVxTypeDateTime::KindDateTime, stored->CloseDate.kind);
    EXPECT_EQ(1u, storage.CloseDetails().size());
}

}  // namespace
}  // namespace CoreTest
