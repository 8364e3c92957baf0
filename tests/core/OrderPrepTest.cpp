// Order preparation: prices of price descriptors, market orders on exchanges without
// them, default volumes from the settings, orderable volumes, the split of automatic
// offsets, the selection of working orders, and instrument ids typed by the user.
#include "CoreFixture.h"

#include "settings/Config.h"

namespace CoreTest {
namespace {

class OrderPrep : public CoreFixture {
protected:
    void SetUp() override {
        CConfig& config = CConfig::GetInstance();
        saved_ = std::make_unique<CConfig>(false);
        saved_->CopyFrom(config);
        config.m_ProductConfig.clear();
        config.m_DefaultVolumeMultiple = 1.0;
        config.m_DefualtCloseVolumeSelect = 1;
        config.m_bAltSwitchAutoClose = false;
        config.m_bCancelBeforeInsert = false;
        config.m_SimMarketPrice = false;

        AddInstrument("cu1305", 1, 5);
        AddInstrument("cu1306", 1, 5);
        AddInstrument("m2409", 2, 10);
        CVxStructInstrument* rb = AddInstrument("rb2410", 1, 10);
        rb->PriceTick = CVxTypePrice(0.2, 1);
        AddInstrument("SP rb2410&rb2501", 1, 10, CVxEnumProductClass::Combination);
        for (const char* id : {"rb2410", "m2409"}) {
            CVxStructQuote quote = *storage.GetOrCreateQuote(id);
            quote.LastPrice.value = 5000;
            quote.PreSettlementPrice.value = 4990;
            quote.AskPrice1.value = 5001;
            quote.AskVolume1.value = 3;
            quote.BidPrice1.value = 4999;
            quote.BidVolume1.value = 4;
            quote.UpperLimitPrice.value = 5001.2;
            quote.LowerLimitPrice.value = 4800;
            quote.Volume.value = 100;
            storage.StoreQuote(quote);
        }
        SetMarginRate("rb2410", 0.1, 0, 0.1, 0);
        CVxStructAccount account;
        account.PreBalance.value = 100000;
        storage.SetAccount(account);
    }
    void TearDown() override { CConfig::GetInstance().CopyFrom(*saved_); }

    static CVxStructInstrumentConfig Entry(const char* id, double volume) {
        CVxStructInstrumentConfig entry;
        entry.InstrumentID = id;
        entry.DefaultVolume.value = volume;
        return entry;
    }

    CConfig& Config() { return CConfig::GetInstance(); }

private:
    std::unique_ptr<CConfig> saved_;
};

TEST_F(OrderPrep, PriceDescriptors) {
    using Kind = CVxDescriptorPrice::DescType;
    const struct {
        const char* name;
        int kind, direction, ticks;
        bool resolved;
        double price;
    } cases[] = {
        {"opposite buy", Kind::Opposite, 1, 0, true, 5001},
        {"opposite sell", Kind::Opposite, 2, 0, true, 4999},
        {"ask", Kind::Ask1, 2, 0, true, 5001},
        {"bid", Kind::Bid1, 1, 0, true, 4999},
        {"last", Kind::Last, 1, 0, true, 5000},
        {"buy 2 ticks above the ask, held at the upper limit", Kind::Opposite, 1, 2, true, 5001.2},
        {"sell 1 tick below the bid", Kind::Opposite, 2, 1, true, 4998.8},
        {"market takes no price", Kind::Market, 1, 0, false, kNoValue},
        {"open cost takes no price", Kind::OpenCost, 1, 0, false, kNoValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVxDescriptorPrice price;
        price.kind = c.kind;
        price.adjustment = c.ticks;
        EXPECT_EQ(c.resolved, center.ResolvePriceDescriptor(price, "rb2410", c.direction));
        EXPECT_NEAR(c.price, price.price.value, 1e-9);
        EXPECT_EQ(c.resolved, price.fixed);
    }
}

TEST_F(OrderPrep, NoKnownPriceResolvesNothing) {
    CVxDescriptorPrice price;
    price.kind = CVxDescriptorPrice::DescType::Last;
    EXPECT_FALSE(center.ResolvePriceDescriptor(price, "cu1305", 1));  // no quote
    EXPECT_FALSE(price.price.IsValid());

    // Unset limit prices do not lift an adjusted price.
    CVxStructQuote quote = *storage.GetQuote("rb2410");
    quote.UpperLimitPrice = CVxTypePrice();
    quote.LowerLimitPrice = CVxTypePrice();
    storage.StoreQuote(quote);
    price.kind = CVxDescriptorPrice::DescType::Opposite;
    price.adjustment = 3;
    EXPECT_TRUE(center.ResolvePriceDescriptor(price, "rb2410", 2));
    EXPECT_NEAR(4998.4, price.price.value, 1e-9);

    CVxDescriptorPrice limit(CVxTypePrice(4321.0));
    EXPECT_TRUE(center.ResolvePriceDescriptor(limit, "rb2410", 1));
    EXPECT_DOUBLE_EQ(4321, limit.price.value);
    EXPECT_FALSE(center.ResolvePriceDescriptor(limit = CVxDescriptorPrice(CVxTypePrice()), "rb2410", 1));
}

TEST_F(OrderPrep, MarketOrders) {
    CVxEnumOrderPriceType type;
    CVxEnumOrderTimeConditionType condition;
    CVxDescriptorPrice market;
    EXPECT_TRUE(center.PrepareOrderPrice(type, condition, "rb2410", 1, market));
    EXPECT_EQ(CVxEnumOrderPriceType::AnyPrice, type.code);
    EXPECT_EQ(CVxEnumOrderTimeConditionType::Immediate, condition.code);
    EXPECT_EQ(0.0, market.price.value);

    Config().m_SimMarketPrice = true;
    market = CVxDescriptorPrice();
    EXPECT_TRUE(center.PrepareOrderPrice(type, condition, "rb2410", 1, market));
    EXPECT_EQ(CVxEnumOrderPriceType::LimitPrice, type.code);
    EXPECT_EQ(CVxEnumOrderTimeConditionType::Today, condition.code);
    EXPECT_DOUBLE_EQ(5001.2, market.price.value);
    market = CVxDescriptorPrice();
    center.PrepareOrderPrice(type, condition, "rb2410", 2, market);
    EXPECT_DOUBLE_EQ(4800, market.price.value);
    // DCE takes market orders.
    market = CVxDescriptorPrice();
    center.PrepareOrderPrice(type, condition, "m2409", 1, market);
    EXPECT_EQ(CVxEnumOrderPriceType::AnyPrice, type.code);
    EXPECT_EQ(0.0, market.price.value);

    CVxDescriptorPrice last;
    last.kind = CVxDescriptorPrice::DescType::Last;
    EXPECT_TRUE(center.PrepareOrderPrice(type, condition, "m2409", 1, last));
    EXPECT_EQ(CVxEnumOrderPriceType::LimitPrice, type.code);
    EXPECT_EQ(CVxEnumOrderTimeConditionType::Today, condition.code);
}

TEST_F(OrderPrep, DefaultVolumes) {
    Config().m_ProductConfig = {Entry("CU", 5), Entry("cu1305", 3)};
    EXPECT_DOUBLE_EQ(3, center.LookupDefaultVolume("cu1305").value);
    EXPECT_DOUBLE_EQ(5, center.LookupDefaultVolume("cu1306").value);
    EXPECT_DOUBLE_EQ(1, center.LookupDefaultVolume("zz9999").value);  // not listed
    Config().m_ProductConfig = {Entry("cu", 5), Entry("CU", 7)};
    EXPECT_DOUBLE_EQ(7, center.LookupDefaultVolume("cu1306").value);
    // An entry without a volume says nothing.
    Config().m_ProductConfig = {Entry("cu", 5), Entry("cu1306", kNoValue)};
    EXPECT_DOUBLE_EQ(5, center.LookupDefaultVolume("cu1306").value);
    // A combination also by its "leg/leg" form.
    Config().m_ProductConfig = {Entry("RB2410/RB2501", 4)};
    EXPECT_DOUBLE_EQ(4, center.LookupDefaultVolume("SP rb2410&rb2501").value);

    CVxDescriptorVolume preset;
    preset.kind = CVxDescriptorVolume::DescType::Preset;
    Config().m_ProductConfig = {Entry("cu1305", 3)};
    Config().m_DefaultVolumeMultiple = 1.5;
    EXPECT_TRUE(center.ResolveVolumeDescriptor(preset, "cu1305"));
    EXPECT_DOUBLE_EQ(4, preset.volume.value);  // 4.5 + 0.1 cut
    Config().m_ProductConfig = {Entry("cu1305", 0)};
    Config().m_DefaultVolumeMultiple = 1.0;
    EXPECT_TRUE(center.ResolveVolumeDescriptor(preset, "cu1305"));
    EXPECT_DOUBLE_EQ(1, preset.volume.value);
    CVxDescriptorVolume all;
    all.kind = CVxDescriptorVolume::DescType::All;
    EXPECT_FALSE(center.ResolveVolumeDescriptor(all, "cu1305"));
}

TEST_F(OrderPrep, OrderableVolumes) {
    CVxTypeVolume today, close, open;
    // 100000 available at 5000 × 10 × 0.1 = 5000 a contract.
    EXPECT_TRUE(center.GetOrderableVolumes("rb2410", 1, CVxEnumOffsetFlag::Open, false, '1', CVxTypePrice(5000.0),
                                           today, close, open));
    EXPECT_DOUBLE_EQ(20, open.value);
    // A price above the upper limit is margined at the limit.
    center.GetOrderableVolumes("rb2410", 1, 0, false, '1', CVxTypePrice(6000.0), today, close, open);
    EXPECT_DOUBLE_EQ(19, open.value);

    // No rate, or no price known: no open volume.
    EXPECT_FALSE(center.GetOrderableVolumes("m2409", 1, 0, false, '1', CVxTypePrice(5000.0), today, close, open));
    SetMarginRate("cu1305", 0.1, 0, 0.1, 0);
    EXPECT_FALSE(center.GetOrderableVolumes("cu1305", 1, 0, false, '1', CVxTypePrice(), today, close, open));
    EXPECT_EQ(0.0, open.value);
    // Nothing charged per contract: no answer rather than an endless volume.
    SetMarginRate("cu1306", 0, 0, 0, 0);
    EXPECT_FALSE(center.GetOrderableVolumes("cu1306", 1, 0, false, '1', CVxTypePrice(5000.0), today, close, open));
    EXPECT_EQ(0.0, open.value);
    EXPECT_FALSE(center.GetOrderableVolumes("zz", 1, 0, false, '1', CVxTypePrice(5000.0), today, close, open));

    // Close volumes come from the opposite position.
    ApplyDetail(Detail("rb2410", 2, 1, 5000, Today(), "D1"));
    ApplyDetail(Detail("rb2410", 2, 5, 5000, Yesterday(), "Y1"));
    EXPECT_TRUE(center.GetOrderableVolumes("rb2410", 1, CVxEnumOffsetFlag::Auto, false, '1', CVxTypePrice(5000.0),
                                           today, close, open));
    EXPECT_DOUBLE_EQ(1, today.value);
    EXPECT_DOUBLE_EQ(5, close.value);
    EXPECT_TRUE(center.GetOrderableVolumes("rb2410", 1, CVxEnumOffsetFlag::Close, false, '1', CVxTypePrice(),
                                           today, close, open));
    EXPECT_EQ(0.0, today.value);
    EXPECT_DOUBLE_EQ(5, close.value);

    // The maximum with choice 0 counts the closable volumes in total.
    EXPECT_TRUE(center.GetOrderableVolumes("rb2410", 1, CVxEnumOffsetFlag::Auto, true, '1', CVxTypePrice(5000.0),
                                           today, close, open));
    EXPECT_GT(open.value, 0);
    CVxTypeVolume maximum;
    Config().m_DefualtCloseVolumeSelect = 0;
    EXPECT_TRUE(
        center.GetMaxOrderVolume("rb2410", 1, CVxEnumOffsetFlag::Auto, '1', CVxTypePrice(5000.0), false, maximum));
    EXPECT_DOUBLE_EQ(1 + 5 + open.value, maximum.value);
}

// What the panels offer is what the broker takes: an open needs the margin and the
// commission of each lot within the money available, and no more lots than the exchange
// takes in one limit order; a 平今 or 平昨 where the exchange takes every close as 平仓
// goes out, and is counted, as one.
TEST_F(OrderPrep, VolumesAndOffsetsAsTheBrokerTakesThem) {
    CVxTypeVolume today, close, open;
    // 100000 at 5000 × 10 × 0.1 = 5000 of margin and 5000 × 10 × 0.0005 = 25 of fee a lot.
    SetCommissionRate("rb2410", 0.0005, 0, 0, 0, 0, 0);
    EXPECT_TRUE(center.GetOrderableVolumes("rb2410", 1, CVxEnumOffsetFlag::Open, false, '1', CVxTypePrice(5000.0),
                                           today, close, open));
    EXPECT_DOUBLE_EQ(19, open.value);
    CVxStructInstrument rb = *center.FindInstrument("rb2410");
    rb.MaxLimitOrderVolume = CVxTypeVolume(500.0);
    storage.StoreInstrument(rb);
    CVxStructAccount rich;
    rich.PreBalance.value = 10000000;
    storage.SetAccount(rich);
    center.GetOrderableVolumes("rb2410", 1, CVxEnumOffsetFlag::Open, false, '1', CVxTypePrice(5000.0), today, close,
                               open);
    EXPECT_DOUBLE_EQ(500, open.value);  // 1990 by the money

    const CVxStructInstrument& m = *center.FindInstrument("m2409");
    for (int offset : {CVxEnumOffsetFlag::CloseToday, CVxEnumOffsetFlag::CloseYesterday, CVxEnumOffsetFlag::Close}) {
        EXPECT_EQ(CVxEnumOffsetFlag::Close, center.ExchangeOffset(m, offset).code) << offset;
    }
    EXPECT_EQ(CVxEnumOffsetFlag::Open, center.ExchangeOffset(m, CVxEnumOffsetFlag::Open).code);
    EXPECT_EQ(CVxEnumOffsetFlag::CloseToday, center.ExchangeOffset(rb, CVxEnumOffsetFlag::CloseToday).code);
    ApplyDetail(Detail("m2409", 2, 1, 5000, Today(), "D1"));
    ApplyDetail(Detail("m2409", 2, 2, 5000, Yesterday(), "Y1"));
    CVxTypeVolume most;
    EXPECT_TRUE(center.GetMaxOrderVolume("m2409", 1, CVxEnumOffsetFlag::CloseToday, '1', CVxTypePrice(), false, most));
    EXPECT_DOUBLE_EQ(3, most.value);
}

// The panels' largest volume is what the orders they send can carry at the exchange: a
// limit order's lots, a market order's where it goes out at the market (not where it is
// sent as a limit order at the limit price), for a close as for an open.
TEST_F(OrderPrep, TheLargestVolumeIsWhatEachOrderCanCarry) {
    CVxStructInstrument rb = *center.FindInstrument("rb2410");
    rb.MaxLimitOrderVolume = CVxTypeVolume(500.0);
    rb.MaxMarketOrderVolume = CVxTypeVolume(60.0);
    storage.StoreInstrument(rb);
    CVxStructAccount rich;
    rich.PreBalance.value = 1e9;
    storage.SetAccount(rich);
    ApplyDetail(Detail("rb2410", 2, 700, 5000, Yesterday(), "Y1"));  // a buy closes these 700 first
    const struct {
        const char* what;
        int offset;
        bool market, sentAtLimitPrice;
        double most;
    } cases[] = {
        {"open at a limit price", CVxEnumOffsetFlag::Open, false, false, 500},
        {"open at the market", CVxEnumOffsetFlag::Open, true, false, 60},
        {"open at the market sent at the limit price", CVxEnumOffsetFlag::Open, true, true, 500},
        {"close at a limit price", CVxEnumOffsetFlag::Close, false, false, 500},
        {"close at the market", CVxEnumOffsetFlag::Close, true, false, 60},
        {"automatic: a close and an open, each one order", CVxEnumOffsetFlag::Auto, false, false, 1000},
        {"automatic at the market", CVxEnumOffsetFlag::Auto, true, false, 120},
    };
    for (const auto& c : cases) {
        Config().m_SimMarketPrice = c.sentAtLimitPrice;
        CVxTypeVolume most;
        EXPECT_TRUE(center.GetMaxOrderVolume("rb2410", 1, c.offset, '1', CVxTypePrice(5000.0), c.market, most))
            << c.what;
        EXPECT_DOUBLE_EQ(c.most, most.value) << c.what;
    }
    // Without limits from the instrument, only the money and the position bound it.
    rb.MaxLimitOrderVolume = CVxTypeVolume();
    rb.MaxMarketOrderVolume = CVxTypeVolume();
    storage.StoreInstrument(rb);
    CVxTypeVolume most;
    EXPECT_TRUE(center.GetMaxOrderVolume("rb2410", 1, CVxEnumOffsetFlag::Close, '1', CVxTypePrice(5000.0), true, most));
    EXPECT_DOUBLE_EQ(700, most.value);
}

TEST_F(OrderPrep, AutoOffsetSplit) {
    const CVxStructInstrument& rb = *storage.FindInstrument("rb2410");
    CVxDescriptorVolume volume(CVxTypeVolume(3.0));
    CVxTypeVolume today, close, open;
    bool cancelFirst = true;

    // Nothing to close: everything opens.
    Config().m_bCancelBeforeInsert = true;
    EXPECT_TRUE(center.SplitAutoOffset(rb, 1, '1', CVxTypePrice(5000.0), volume, today, close, open, cancelFirst));
    EXPECT_DOUBLE_EQ(3, open.value);
    EXPECT_TRUE(cancelFirst);
    Config().m_bCancelBeforeInsert = false;

    // SHFE: 1 contract of today and 5 older held short; a buy of 3 closes today's first.
    ApplyDetail(Detail("rb2410", 2, 1, 5000, Today(), "D1"));
    ApplyDetail(Detail("rb2410", 2, 5, 5000, Yesterday(), "Y1"));
    const struct {
        int choice;
        double volume, today, close, open;
        bool cancelFirst;
    } cases[] = {
        {1, 3, 1, 2, 0, false},
        {2, 8, 1, 5, 2, false},
        {0, 8, 1, 5, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Config().m_DefualtCloseVolumeSelect = c.choice;
        volume.volume.value = c.volume;
        EXPECT_TRUE(center.SplitAutoOffset(rb, 1, '1', CVxTypePrice(5000.0), volume, today, close, open, cancelFirst));
        EXPECT_DOUBLE_EQ(c.today, today.value);
        EXPECT_DOUBLE_EQ(c.close, close.value);
        EXPECT_DOUBLE_EQ(c.open, open.value);
        EXPECT_EQ(c.cancelFirst, cancelFirst);
    }

    // Elsewhere today's details close as plain closes.
    ApplyDetail(Detail("m2409", 2, 1, 5000, Today(), "D2"));
    ApplyDetail(Detail("m2409", 2, 5, 5000, Yesterday(), "Y2"));
    Config().m_DefualtCloseVolumeSelect = 1;
    volume.volume.value = 3;
    center.SplitAutoOffset(*storage.FindInstrument("m2409"), 1, '1', CVxTypePrice(5000.0), volume, today, close, open,
                           cancelFirst);
    EXPECT_EQ(0.0, today.value);
    EXPECT_DOUBLE_EQ(3, close.value);
}

TEST_F(OrderPrep, SelectOrders) {
    auto working = [&](unsigned id, int direction, int offset, bool locked = false) {
        CVxStructOrder order = Order(id, "rb2410", direction, offset, CVxEnumOrderStatus::NoTrade, 1, 5000);
        order.CancelLock = locked;
        return ApplyOrder(order);
    };
    CVxStructOrder* first = working(0x4001, 1, 0);
    CVxStructOrder* locked = working(0x8001, 2, 1, true);
    CVxStructOrder* last = working(0xC001, 2, 0);
    ApplyOrder(Order(0x10001, "rb2410", 1, 0, CVxEnumOrderStatus::Canceled, 1, 5000));

    using Kind = CVxDescriptorOrderAlive::DescType;
    CVxDescriptorOrderAlive descriptor;
    descriptor.instrument = "rb2410";
    descriptor.direction = 2;
    const struct {
        int kind;
        std::set<CVxStructOrder*> expected;
    } cases[] = {
        {Kind::All, {first, last}},
        {Kind::Direction, {last}},
        {Kind::Earliest, {first}},
        {Kind::Latest, {last}},
        {Kind::InstrumentDirectionClosing, {locked}},
    };
    std::set<CVxStructOrder*> selected;
    for (const auto& c : cases) {
        descriptor.kind = c.kind;
        EXPECT_TRUE(center.SelectOrders(descriptor, selected));
        EXPECT_EQ(c.expected, selected) << c.kind;
    }
    descriptor.kind = Kind::GivenIds;
    descriptor.ids = {0x4001, 0x10001, 0x99999};
    center.SelectOrders(descriptor, selected);
    EXPECT_EQ(std::set<CVxStructOrder*>{first}, selected);
}

TEST_F(OrderPrep, TypedInstrumentIds) {
    CVxTypeInstrumentID text("CU1305");
    EXPECT_TRUE(center.NormalizeInstrumentID(text));
    EXPECT_EQ("cu1305", text.ToString());
    text = "CU";
    EXPECT_TRUE(center.NormalizeInstrumentID(text));
    EXPECT_EQ("cu", text.ToString());
    text = "RB2410/RB2501";
    EXPECT_TRUE(center.NormalizeInstrumentID(text));
    EXPECT_EQ("SP rb2410&rb2501", std::string(text.View()));
    text = "xx1";
    EXPECT_FALSE(center.NormalizeInstrumentID(text));
    EXPECT_EQ("xx1", text.ToString());
    text = CVxTypeInstrumentID();
    EXPECT_FALSE(center.NormalizeInstrumentID(text));

    CVxTypeMultiple multiple;
    EXPECT_TRUE(center.FindVolumeMultiple("cu1305", multiple));
    EXPECT_DOUBLE_EQ(5, multiple.value);
    EXPECT_TRUE(center.FindVolumeMultiple("cu1301", multiple));  // no longer listed: its product's
    EXPECT_DOUBLE_EQ(5, multiple.value);
    // A product whose id begins another's lends that one nothing.
    AddInstrument("a2409", 2, 10);
    LogCapture log;
    EXPECT_FALSE(center.FindVolumeMultiple("au2412", multiple));
    EXPECT_EQ(0.0, multiple.value);
    EXPECT_EQ(1u, log.lines.size());
}

}  // namespace
}  // namespace CoreTest
