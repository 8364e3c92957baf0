// The data centre's returns: an order filled by trades against a recomputation from its
// details, repeated trades, the daily counters and limits, quotes (the latest tick's
// volume, the price-change pass), and the login snapshot.
#include "CoreFixture.h"

#include "core/RecalcPasses.h"
#include "settings/Config.h"

namespace CoreTest {
namespace {

// Settings the tests change, restored afterwards.
class ConfigGuard {
public:
    // The values are saved in the same order in which the destructor ties them. Three of the four
    // are ints, so swapping two of them in one place would compile and restore the wrong limits.
    ConfigGuard() : config_(CConfig::GetInstance()), saved_(config_.m_MaxOpenVolume, config_.m_MaxOpenCount,
                                                             config_.m_MaxCancelCount, config_.m_OpenLimitCFFEXOnly) {}
    // Runs also when a failed ASSERT returns from the test early, so changed limits do not leak
    // into the tests that follow.
    ~ConfigGuard() {
        std::tie(config_.m_MaxOpenVolume, config_.m_MaxOpenCount, config_.m_MaxCancelCount,
                 config_.m_OpenLimitCFFEXOnly) = saved_;
    }
    CConfig& operator*() { return config_; }

private:
    // Must stay declared before saved_: members are initialised in declaration order, and saved_
    // is filled by reading through this reference.
    CConfig& config_;
    std::tuple<int, int, int, bool> saved_;
};

class DataCenter : public CoreFixture {
protected:
    // Both instruments get the same multiplier, prices and rates and differ in exchange, so
    // per-exchange results can be told apart. One lot at 3000 takes 3000 × 10 × 0.1 = 3000 of
    // margin and 3000 × 10 × 0.0001 = 3 of commission.
    void SetUp() override {
        for (const auto& [id, exchange] : {std::pair<const char*, int>{"rb2410", 1}, {"IF2406", 4}}) {
            AddInstrument(id, exchange, 10);
            SetQuote(id, 3010, 3000);
            SetMarginRate(id, 0.1, 0, 0.1, 0);
            SetCommissionRate(id, 0.0001, 0, 0.0001, 0, 0.0001, 0);
        }
    }

    // An order return as the gateway hands it over.
    static CVxStructOrder Return(unsigned id, const char* instrument, int offset, int status, double volume,
                                 double price, const char* sysID, int kind = CVxEnumOrderKind::Ordinary) {
        // The direction is fixed at 1, so a closing return built here holds volume of the short
        // side, as the snapshot test relies on.
        CVxStructOrder order = Order(id, instrument, 1, offset, status, volume, price);
        order.Volume.volume.value = volume;
        order.OrderID = sysID;
        order.OrderKind = kind;
        return order;
    }
};

TEST_F(DataCenter, OrderFilledInTwoTradesMatchesARecomputation) {
    center.OnOrder(Return(0x4001, "rb2410", 0, CVxEnumOrderStatus::NoTrade, 5, 3010, "S1"));
    EXPECT_DOUBLE_EQ(15050, storage.GetAccount().FrozenMargin.value);  // 5 × 10 × 3010 × 0.1

    // The trade comes in before the order return that reports it, and finds its order through the
    // system id "S1". The return gives just the total volume of 5, so the split into 2 traded and
    // 3 left rests on T1.
    center.OnTrade(Trade("rb2410", "T1", 1, 0, 2, 3000, Today("09:31:00"), "S1"));
    center.OnOrder(Return(0x4001, "rb2410", 0, CVxEnumOrderStatus::PartTraded, 5, 3010, "S1"));
    // The pointer is kept across the later trade and return and read again below, so the centre
    // has to update the stored order in place.
    const CVxStructOrder* order = storage.FindOrder(0x4001);
    EXPECT_DOUBLE_EQ(2, order->VolumeTraded.value);
    EXPECT_DOUBLE_EQ(3, order->VolumeTotal.value);
    // The 3 lots still open keep 3 × 10 × 3010 × 0.1 = 9030 frozen, at the order's price and not
    // at the trade's 3000.
    EXPECT_DOUBLE_EQ(9030, storage.GetAccount().FrozenMargin.value);

    center.OnTrade(Trade("rb2410", "T2", 1, 0, 3, 3010, Today("09:32:00"), "S1"));
    center.OnOrder(Return(0x4001, "rb2410", 0, CVxEnumOrderStatus::AllTraded, 5, 3010, "S1"));
    EXPECT_DOUBLE_EQ(5, order->VolumeTraded.value);
    EXPECT_DOUBLE_EQ(0, order->VolumeTotal.value);
    EXPECT_EQ(CVxEnumOrderStatus::AllTraded, order->OrderStatus.code);
    // The average is weighted by volume: (2 × 3000 + 3 × 3010) / 5 = 3006. A plain mean of the two
    // prices would give 3005.
    EXPECT_EQ("3006.000", order->AveragePrice.ToString());
    EXPECT_EQ(Today("09:32:00"), order->LastTradeTime);
    EXPECT_EQ(2u, storage.Trades().size());
    EXPECT_EQ(2u, storage.Details().size());

    // The same details stored into an empty data centre give the same totals.
    TestDataCenter recomputed;
    // Day, instruments, quotes and margin rates go in before the details, because the rebuild
    // values the details with them. Commission rates are not copied, so the commission is checked
    // against a worked figure at the end instead.
    recomputed.SetTradingDay(storage.GetTradingDay());
    for (const auto& [id, instrument] : storage.Instruments()) recomputed.StoreInstrument(instrument);
    for (const auto& [id, quote] : storage.Quotes()) recomputed.StoreQuote(quote);
    for (const auto& [key, rate] : storage.MarginRates()) recomputed.StoreChangedMarginRates({rate});
    // Copies, so the rebuild cannot alter the details held by the data centre it is compared with.
    std::vector<CVxStructPositionDetail> details;
    for (const auto& [key, detail] : storage.Details()) details.push_back(detail);
    RebuildFromDetails(details, recomputed.Registry());

    const CVxStructPosition* position = FindPosition("rb2410", 1, 1);
    const CVxStructPosition* expected =
        recomputed.FindPosition(CVxStructPosition::Key("rb2410", 1, CVxEnumHedgeFlag::Speculation, 1));
    ASSERT_NE(nullptr, position);
    ASSERT_NE(nullptr, expected);
    EXPECT_DOUBLE_EQ(5, position->Position.value);
    EXPECT_DOUBLE_EQ(expected->Position.value, position->Position.value);
    EXPECT_DOUBLE_EQ(expected->OpenPrice.value, position->OpenPrice.value);
    EXPECT_DOUBLE_EQ(expected->Margin.value, position->Margin.value);
    EXPECT_DOUBLE_EQ(expected->PositionProfit.value, position->PositionProfit.value);
    EXPECT_DOUBLE_EQ(recomputed.GetAccount().CurrMargin.value, storage.GetAccount().CurrMargin.value);
    EXPECT_DOUBLE_EQ(recomputed.GetAccount().PositionProfit.value, storage.GetAccount().PositionProfit.value);
    // An exact comparison: once the order is filled, the frozen amounts must return to zero
    // without a rounding residue from the partial releases.
    EXPECT_EQ(0.0, storage.GetAccount().FrozenMargin.value);
    EXPECT_EQ(0.0, storage.GetAccount().FrozenCommission.value);
    // 0.0001 × 10 × (6000 + 9030) = 15.03, charged at the trade prices and not at the order's
    // price.
    EXPECT_DOUBLE_EQ(0.0001 * 10 * (2 * 3000 + 3 * 3010), storage.GetAccount().Commission.value);
}

TEST_F(DataCenter, RepeatedTradeChangesNothing) {
    center.OnTrade(Trade("rb2410", "T1", 1, 0, 2, 3000));
    const double commission = storage.GetAccount().Commission.value;
    // Empties the record of changes left by the first trade, so that whatever is found there
    // afterwards comes from the repeat.
    storage.ClearChanged();
    center.OnTrade(Trade("rb2410", "T1", 1, 0, 2, 3000));
    EXPECT_EQ(1u, storage.Details().size());
    EXPECT_DOUBLE_EQ(commission, storage.GetAccount().Commission.value);
    EXPECT_TRUE(storage.ChangedTrades().empty());
    EXPECT_TRUE(storage.ChangedAccount().empty());
    // The same trade id in the other direction is another trade.
    center.OnTrade(Trade("rb2410", "T1", 2, 0, 1, 3000));
    EXPECT_EQ(2u, storage.Trades().size());
}

TEST_F(DataCenter, CountersAndLimits) {
    // Restores the shared settings when the test ends; the limits below are written straight into
    // the singleton.
    ConfigGuard config;
    (*config).m_MaxOpenVolume = 10;
    (*config).m_MaxCancelCount = 3;
    (*config).m_MaxOpenCount = 0;
    (*config).m_OpenLimitCFFEXOnly = false;

    center.OnTrade(Trade("rb2410", "T1", 1, 0, 5, 3000));
    EXPECT_FALSE(center.IsTradingLimitReached());  // 5 is not above half of 10
    center.OnTrade(Trade("IF2406", "T2", 1, 0, 1, 3000));
    // The total is now 5 + 1 = 6, above half of the limit of 10.
    EXPECT_TRUE(center.IsTradingLimitReached());
    EXPECT_DOUBLE_EQ(6, center.StatAll().m_OpenVolume.value);
    EXPECT_DOUBLE_EQ(1, center.StatCFFEX().m_OpenVolume.value);
    (*config).m_OpenLimitCFFEXOnly = true;
    // With the CFFEX-only switch on, the volume compared is the single IF2406 lot, and 1 is not
    // above 5.
    EXPECT_FALSE(center.IsTradingLimitReached());
    (*config).m_OpenLimitCFFEXOnly = false;
    (*config).m_MaxOpenVolume = 0;

    // Each cancelled order once; parked orders never.
    unsigned id = 0x4001;
    // Two orders each report their cancellation twice, so counting returns instead of orders would
    // give 4 and not 2.
    for (int n = 0; n < 2; ++n) {
        center.OnOrder(Return(id, "rb2410", 0, CVxEnumOrderStatus::NoTrade, 1, 3000, "C"));
        center.OnOrder(Return(id, "rb2410", 0, CVxEnumOrderStatus::Canceled, 1, 3000, "C"));
        center.OnOrder(Return(id, "rb2410", 0, CVxEnumOrderStatus::Canceled, 1, 3000, "C"));
        ++id;
    }
    center.OnOrder(Return(id++, "rb2410", 0, CVxEnumOrderStatus::Canceled, 1, 3000, "P", CVxEnumOrderKind::Parked));
    EXPECT_EQ(2, center.StatAll().m_CancelCount);
    EXPECT_EQ(2, center.CancelCount("rb2410"));
    // Two cancels stay below the limit of 3, which is compared whole and not halved like the open
    // volume. The open volume limit is 0 by now, and with 6 lots opened this also shows that zero
    // switches that limit off.
    EXPECT_FALSE(center.IsTradingLimitReached());
    // This order is first seen already cancelled, with no working return before it, and still
    // counts. It is the third cancel and reaches the limit, whereas the parked one above did not.
    center.OnOrder(Return(id++, "IF2406", 0, CVxEnumOrderStatus::Canceled, 1, 3000, "C"));
    EXPECT_TRUE(center.IsTradingLimitReached());
    EXPECT_EQ(1, center.StatCFFEX().m_CancelCount);

    // Opening orders that traded count once.
    center.OnOrder(Return(id, "rb2410", 0, CVxEnumOrderStatus::PartTraded, 2, 3000, "O"));
    center.OnOrder(Return(id, "rb2410", 0, CVxEnumOrderStatus::AllTraded, 2, 3000, "O"));
    // Two returns of one order make one. The trades T1 and T2 came without orders and add to the
    // open volume but not to this count, and the cancelled orders did not trade.
    EXPECT_EQ(1, center.StatAll().m_OpenCount);
}

TEST_F(DataCenter, CancelledReturnOfAWorkingOrderIsACancel) {
    center.OnOrder(Return(0x4001, "rb2410", 0, CVxEnumOrderStatus::NoTrade, 1, 3000, "S1"));
    const CVxStructOrder* order =
        center.OnOrder(Return(0x4001, "rb2410", 0, CVxEnumOrderStatus::Canceled, 1, 3000, "S1"));
    // The return is built with a status but no action, so the centre has to derive the action from
    // the move to Canceled.
    EXPECT_EQ(CVxEnumOrderAction::Cancel, order->Action.code);
    // The working order had 1 × 10 × 3000 × 0.1 = 3000 frozen, and the cancellation must release
    // all of it.
    EXPECT_EQ(0.0, storage.GetAccount().FrozenMargin.value);
}

TEST_F(DataCenter, QuotesKeepTheLatestTicksVolume) {
    CVxStructQuote quote = *storage.GetQuote("rb2410");
    // Quotes carry the day's running volume, and the latest volume is the difference from the
    // quote before: 103 − 100 = 3, then 110 − 103 = 7. A repeated tick has a difference of 0 and
    // must keep the 3.
    const struct {
        double volume, latest;
    } ticks[] = {{103, 3}, {103, 3}, {110, 7}};  // the stored quote traded 100
    for (const auto& tick : ticks) {
        quote.Volume.value = tick.volume;
        center.OnQuote(quote);
        EXPECT_DOUBLE_EQ(tick.latest, storage.GetQuote("rb2410")->LastVolume.value) << tick.volume;
    }
}

// A tick reaches its instrument through the quote stored before it: an instrument
// unknown at the first tick, then listed with a tick of 0.2, and listed again with 0.05,
// gives each later tick its decimals and exchange as listed then.
TEST_F(DataCenter, TicksShowTheirInstrumentAsListedThen) {
    CVxStructQuote tick;
    tick.InstrumentID = "ni2501";
    tick.LastPrice.value = 123450.2;
    // Stores the instrument directly and sends no tick, so the loop below can check what the next
    // tick picks up.
    auto listed = [&](double priceTick, int exchange) {
        CVxStructInstrument instrument;
        instrument.InstrumentID = "ni2501";
        instrument.ExchangeID = exchange;
        instrument.PriceTick = CVxTypePrice(priceTick);
        instrument.Normalize();
        storage.StoreInstrument(instrument);
    };
    center.OnQuote(tick);
    // Held through the whole test: later ticks must update this same record, since the loop
    // compares the address again.
    const CVxStructQuote* stored = storage.GetQuote("ni2501");
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(storage.FindInstrument("ni2501"), stored->Instrument);  // a default record
    // The expected decimals follow from the price tick: 0.2 needs one and 0.05 needs two. The
    // exchange changes too, so a value left from the first listing would show.
    const struct {
        double priceTick;
        int exchange, decimals;
    } listings[] = {{0.2, 1, 1}, {0.05, 2, 2}};
    for (const auto& listing : listings) {
        listed(listing.priceTick, listing.exchange);
        center.OnQuote(tick);
        EXPECT_EQ(stored, storage.GetQuote("ni2501"));
        EXPECT_EQ(storage.FindInstrument("ni2501"), stored->Instrument) << listing.priceTick;
        EXPECT_EQ(listing.decimals, stored->LastPrice.decimals) << listing.priceTick;
        EXPECT_EQ(listing.exchange, stored->ExchangeID.code) << listing.priceTick;
    }
}

TEST_F(DataCenter, QuotesRevalueOnlyOnARealPriceMove) {
    CVxStructPositionDetail* detail = ApplyDetail(Detail("rb2410", 1, 2, 3000, Today(), "D1"));
    CVxStructQuote quote = *storage.GetQuote("rb2410");
    // A move of 0.0005 from 3010 is too small to count as a price change: the quote takes the new
    // price, while the detail stays valued at 3010.
    quote.LastPrice.value = 3010.0005;
    const int flushes = center.flushes;
    center.OnQuote(quote);
    EXPECT_EQ(flushes + 1, center.flushes);  // the quote itself is published at once
    EXPECT_DOUBLE_EQ(3010.0005, storage.GetQuote("rb2410")->LastPrice.value);
    EXPECT_DOUBLE_EQ(3010, detail->LastPrice.value);

    quote.LastPrice.value = 3020;
    center.OnQuote(quote);
    EXPECT_DOUBLE_EQ(3020, detail->LastPrice.value);
    // (3020 − 3000) × 2 lots × 10 = 400, and the account must follow the detail.
    EXPECT_DOUBLE_EQ(400, detail->PositionProfit.value);
    EXPECT_DOUBLE_EQ(400, storage.GetAccount().PositionProfit.value);

    // Before the day's first trade the previous settlement is the price.
    quote.Volume.value = 0;
    // A price far from the settlement of 3000, so that using it in spite of the zero volume would
    // be noticed.
    quote.LastPrice.value = 3100;
    center.OnQuote(quote);
    EXPECT_DOUBLE_EQ(3000, detail->LastPrice.value);
}

TEST_F(DataCenter, AveragePriceMarginFollowsEveryQuote) {
    storage.SetMarginAlgorithm(CVxEnumMarginAlgorithm::AverageLast);
    CVxStructPositionDetail* detail = ApplyDetail(Detail("rb2410", 1, 1, 3000, Today(), "D1"));
    CVxStructQuote quote = *storage.GetQuote("rb2410");
    // The last price is left unchanged, so a revaluation that waits for a price move would miss
    // this quote. The average is turnover / (volume × multiplier) = 305000 / (10 × 10) = 3050.
    quote.Volume.value = 10;
    quote.Turnover.value = 10 * 10 * 3050;  // an average of 3050
    center.OnQuote(quote);
    // 1 × 10 × 3050 × 0.1 = 3050; the last price of 3010 would give 3010. Margin and average price
    // are equal here because multiplier times rate is 1.
    EXPECT_DOUBLE_EQ(3050, detail->Margin.value);
    EXPECT_DOUBLE_EQ(3050, storage.GetAccount().CurrMargin.value);
    EXPECT_DOUBLE_EQ(3050, FindPosition("rb2410", 1, 1)->Margin.value);
}

TEST_F(DataCenter, SnapshotReplacesPositionsAndStartsTheDayTotalsAtZero) {
    center.OnTrade(Trade("rb2410", "T1", 1, 0, 1, 3000));
    CVxStructPosition* oldPosition = FindPosition("rb2410", 1, 1);
    ASSERT_NE(nullptr, oldPosition);
    // A working close order stored before the snapshot keeps holding its volume.
    center.OnOrder(Return(0x4001, "rb2410", CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::NoTrade, 1, 3000, "S1"));
    center.OnOrder(Return(0x4005, "rb2410", 0, CVxEnumOrderStatus::NoTrade, 1, 3000, "S5"));

    CVxStructAccount account;
    account.FromApi = 1;
    account.PreBalance.value = 100000;
    // These three must not survive the load: commission and close profit restart at zero, and the
    // margin is worked out from the details.
    account.Commission.value = 55;
    account.CloseProfit.value = 77;
    account.CurrMargin.value = 999;
    CVxStructQuote quote = *storage.GetQuote("IF2406");
    quote.LastPrice.value = 3020;
    std::vector<CVxStructPositionDetail> details = {Detail("IF2406", 1, 2, 2990, Yesterday(), "Y1"),
                                                    Detail("rb2410", 2, 3, 3000, Yesterday(), "Y2")};
    // Close profit carried by a detail must not find its way into the account's day total either.
    details[1].CloseProfit.value = 120;
    center.LoadSnapshot({quote}, account, details);

    const CVxStructAccount& loaded = storage.GetAccount();
    EXPECT_EQ(0, loaded.FromApi);
    EXPECT_DOUBLE_EQ(100000, loaded.PreBalance.value);
    EXPECT_EQ(0.0, loaded.Commission.value);
    EXPECT_EQ(0.0, loaded.CloseProfit.value);
    // Yesterday's lots are margined at the previous settlement of 3000, not at the open price of
    // 2990 or the last price of 3020: 6000 + 9000 = 15000.
    EXPECT_DOUBLE_EQ(2 * 10 * 3000 * 0.1 + 3 * 10 * 3000 * 0.1, loaded.CurrMargin.value);
    EXPECT_DOUBLE_EQ(3000, loaded.FrozenMargin.value);  // the working open order
    EXPECT_EQ(loaded.DateTime, storage.GetTradingDay());
    EXPECT_DOUBLE_EQ(3020, storage.GetQuote("IF2406")->LastPrice.value);

    // The detail opened by T1 is not in the snapshot and must be gone, leaving Y1 and Y2.
    EXPECT_EQ(2u, storage.Details().size());
    EXPECT_EQ(nullptr, FindPosition("rb2410", 1, 1));
    const CVxStructPosition* shortSide = FindPosition("rb2410", 2, 1);
    ASSERT_NE(nullptr, shortSide);
    EXPECT_DOUBLE_EQ(3, shortSide->Position.value);
    // The buy-to-close order now holds 1 of the 3 short lots that arrived with the snapshot,
    // although it was stored before them.
    EXPECT_DOUBLE_EQ(1, shortSide->PendingClose.value);
    // The per-instrument list must drop the old long position as well; an entry left behind would
    // make this 2.
    EXPECT_EQ(1u, storage.InstrumentPositions("rb2410").size());
    EXPECT_EQ(1u, storage.SelectOpenDetails("rb2410", 2, CVxEnumHedgeFlag::Speculation, -1).size());
    // The replaced position is no longer listed but still readable through old pointers.
    EXPECT_DOUBLE_EQ(1, oldPosition->Position.value);
}

}  // namespace
}  // namespace CoreTest
