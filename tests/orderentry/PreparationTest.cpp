// Order preparation on a real trading core: the automatic open/close split on SHFE and
// elsewhere with the close-volume choices, volume pieces, cancels before the order,
// refusals of bad input, and the risk limits with their texts.
#include "OrderFixture.h"
#include "orderentry/ServiceUserOrderAction.h"

namespace OrderTest {
namespace {

class Preparation : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Today: 3 more long lots of each, so rb2410 holds 3 today and 2 from yesterday.
        TradedToday(0x4001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3, 3000);
        TradedToday(0x8001, "m2409", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3, 3500);
        service = std::make_unique<ServiceUserOrderAction>();
    }
    void TearDown() override {
        service.reset();
        CoreFixture::TearDown();
    }
    // The pack's summary, or the refusal's text.
    std::string Prepare(const char* id, int direction, int offset, const CVxDescriptorPrice& price,
                        const CVxDescriptorVolume& volume) {
        CVxOrderActionPack pack;
        const bool ok = service->PrepareMakeOrder(pack, id, direction, offset, price, volume, '1');
        EXPECT_EQ(ok, pack.m_ErrorText.empty());
        EXPECT_EQ(ok, !pack.m_Actions.empty());
        return ok ? Summary(pack) : pack.m_ErrorText;
    }
    static CVxDescriptorVolume Preset() {
        CVxDescriptorVolume volume;
        volume.kind = CVxDescriptorVolume::DescType::Preset;
        return volume;
    }

    std::unique_ptr<ServiceUserOrderAction> service;
};

TEST_F(Preparation, AutomaticOffsetSplitsByExchangeAndCloseChoice) {
    const int sell = CVxEnumDirection::Sell, buy = CVxEnumDirection::Buy, autoOffset = CVxEnumOffsetFlag::Auto;
    const struct {
        const char* name;
        const char* id;
        int direction, offset;
        CVxDescriptorVolume volume;
        int choice;
        double piece;  // 0: no pieces
        const char* expected;
    } cases[] = {
        {"SHFE closes today's lots first", "rb2410", sell, autoOffset, Lots(4), 1, 0, "平今3手,平仓1手"},
        {"excess dropped (choice 1)", "rb2410", sell, autoOffset, Lots(7), 1, 0, "平今3手,平仓2手"},
        {"excess opened in reverse (choice 2)", "rb2410", sell, autoOffset, Lots(7), 2, 0, "平今3手,平仓2手,开仓2手"},
        {"preset volume with choice 0 closes everything", "rb2410", sell, autoOffset, Preset(), 0, 0,
         "平今3手,平仓2手"},
        {"DCE has no close-today", "m2409", sell, autoOffset, Lots(4), 1, 0, "平仓4手"},
        {"DCE excess reversed", "m2409", sell, autoOffset, Lots(7), 2, 0, "平仓5手,开仓2手"},
        {"nothing to close opens", "rb2410", buy, autoOffset, Lots(3), 1, 0, "开仓3手"},
        {"pieces of 3", "rb2410", sell, autoOffset, Lots(9), 2, 3, "平今3手,平仓2手,开仓3手,开仓1手"},
        {"pieces of 2", "rb2410", buy, autoOffset, Lots(5), 1, 2, "开仓2手,开仓2手,开仓1手"},
        {"a given offset is never cut", "rb2410", buy, CVxEnumOffsetFlag::Open, Lots(10), 1, 3, "开仓10手"},
        {"a given close-today", "rb2410", sell, CVxEnumOffsetFlag::CloseToday, Lots(2), 1, 3, "平今2手"},
        // Only SHFE takes 平今 and 平昨 apart; elsewhere they go out as the 平仓 the
        // exchange takes them for.
        {"a close-today on DCE", "m2409", sell, CVxEnumOffsetFlag::CloseToday, Lots(2), 1, 0, "平仓2手"},
        {"a close-yesterday on CFFEX", "IF2406", buy, CVxEnumOffsetFlag::CloseYesterday, Lots(1), 1, 0, "平仓1手"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config().m_DefualtCloseVolumeSelect = c.choice;
        Config().m_VolumeSplit = c.piece > 0 ? CVxTypeVolume(c.piece) : CVxTypeVolume();
        EXPECT_EQ(c.expected, Prepare(c.id, c.direction, c.offset, Limit(3000), c.volume));
    }
}

TEST_F(Preparation, BadInputIsRefusedWithItsText) {
    CVxDescriptorVolume all;
    all.kind = CVxDescriptorVolume::DescType::All;
    DeliverRb2405();
    const struct {
        const char* name;
        const char* id;
        CVxDescriptorPrice price;
        CVxDescriptorVolume volume;
        const char* expected;
    } cases[] = {
        {"unknown instrument", "xx9999", Limit(3000), Lots(1), "您输入的合约代码有误!"},
        {"a delivered contract", "rb2405", Limit(3000), Lots(1), "合约rb2405已到期, 不能下单!"},
        {"limit without a price", "rb2410", CVxDescriptorPrice(CVxTypePrice()), Lots(1), "下单价格错误!"},
        {"limit at 0", "rb2410", Limit(0), Lots(1), "下单价格错误!"},
        {"a kind that takes no price", "rb2410", Kind(CVxDescriptorPrice::DescType::OpenCost), Lots(1),
         "下单价格错误!"},
        {"zero lots", "rb2410", Limit(3000), Lots(0), "下单手数不能为0!"},
        {"negative lots", "rb2410", Limit(3000), Lots(-2), "下单手数错误!"},
        {"half a lot", "rb2410", Limit(3000), Lots(1.5), "下单手数错误!"},
        {"volume kind 全部", "rb2410", Limit(3000), all, "下单手数错误!"},
        {"unset volume", "rb2410", Limit(3000), CVxDescriptorVolume(CVxTypeVolume()), "下单手数错误!"},
        // A price off the instrument's tick, in the words its price field refuses it with.
        {"a decimal on a tick of 1", "rb2410", Limit(3000.5), Lots(1), "价格不能有小数 (最小变动价位 1)"},
        {"off a tick of 0.2", "IF2406", Limit(3516.3), Lots(1), "价格不是最小变动价位的整数倍 (最小变动价位 0.2)"},
        {"two decimals on a tick of 0.2", "IF2406", Limit(3516.25), Lots(1), "价格最多1位小数 (最小变动价位 0.2)"},
        {"on a tick of 0.2", "IF2406", Limit(3516.2), Lots(1), "开仓1手"},
        {"market order", "rb2410", CVxDescriptorPrice(), Lots(1), "开仓1手"},
        {"opposite price", "rb2410", Kind(CVxDescriptorPrice::DescType::Opposite, 1), Lots(1), "开仓1手"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Prepare(c.id, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, c.price, c.volume));
    }
    // The opposite price resolved from the quote, one tick up for a buy.
    CVxOrderActionPack pack;
    service->PrepareMakeOrder(pack, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                              Kind(CVxDescriptorPrice::DescType::Opposite, 1), Lots(1), '1');
    ASSERT_EQ(1u, pack.m_Actions.size());
    EXPECT_DOUBLE_EQ(3002, pack.m_Actions[0].Price.value);
    EXPECT_EQ(CVxEnumOrderPriceType::LimitPrice, pack.m_Actions[0].PriceType.code);
    // It carries the rule, by which it is priced again when it goes out; a typed price not.
    EXPECT_EQ(CVxDescriptorPrice::DescType::Opposite, pack.m_Actions[0].PriceRule.kind.code);
    EXPECT_EQ(1, pack.m_Actions[0].PriceRule.adjustment.value);
    service->PrepareMakeOrder(pack, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, Limit(3000), Lots(1), '1');
    ASSERT_EQ(1u, pack.m_Actions.size());
    EXPECT_FALSE(pack.m_Actions[0].PriceRule.IsQuoteRule());

    // A preset volume: the product's default volume times the multiple.
    CVxStructInstrumentConfig entry;
    entry.InstrumentID = "rb";
    entry.DefaultVolume.value = 2;
    Config().m_ProductConfig.push_back(entry);
    Config().m_DefaultVolumeMultiple = 1.5;
    EXPECT_EQ("开仓3手", Prepare("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, Limit(3000), Preset()));
}

TEST_F(Preparation, CloseOnlyPacksNeverOpen) {
    // Quick close, one-key clear and the reverse use these packs: whatever the automatic
    // split would open on the other side is dropped, and nothing to close is refused.
    Return(0xD001, "rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::NoTrade, 1, 3100);
    Config().m_DefualtCloseVolumeSelect = 2;  // the split reverses the excess
    const struct {
        const char* name;
        int direction;
        double lots;
        const char* expected;
    } cases[] = {
        {"the excess is not opened", CVxEnumDirection::Sell, 7, "平今3手,平仓1手"},
        {"lots held by a working close are not opened", CVxEnumDirection::Sell, 5, "平今3手,平仓1手"},
        {"within what is closable", CVxEnumDirection::Sell, 2, "平今2手"},
        {"nothing to close", CVxEnumDirection::Buy, 3, "没有可平的持仓!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVxOrderActionPack pack;
        const bool ok = service->PrepareCloseOnly(pack, "rb2410", c.direction, Limit(3000), Lots(c.lots), '1');
        EXPECT_EQ(ok, pack.m_ErrorText.empty());
        EXPECT_EQ(c.expected, ok ? Summary(pack) : pack.m_ErrorText);
    }
    // The same order through the ordinary preparation does open the rest.
    EXPECT_EQ("平今3手,平仓1手,开仓3手",
              Prepare("rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Auto, Limit(3000), Lots(7)));
}

TEST_F(Preparation, CancelsTheSameSidesWorkingOrdersFirst) {
    // Working rb2410 orders: a sell close (holds closable lots), a sell open, a buy
    // close, a parked sell close and a hedging sell close.
    const unsigned closing = 0xC001, opening = 0xC002;
    Return(closing, "rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::NoTrade, 1, 3100);
    Return(opening, "rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Open, CVxEnumOrderStatus::NoTrade, 1, 3100);
    Return(0xC003, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::NoTrade, 1, 2900);
    Return(0xC004, "rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::NotTouched, 1, 3100,
           CVxEnumOrderKind::ServerCondition);
    CVxStructOrder hedging;
    hedging.UniqueID = 0xC005;
    hedging.InstrumentID = "rb2410";
    hedging.Direction = CVxEnumDirection::Sell;
    hedging.Offset = CVxEnumOffsetFlag::Close;
    hedging.HedgeFlag = CVxEnumHedgeFlag::Hedge;
    hedging.OrderStatus = CVxEnumOrderStatus::NoTrade;
    hedging.Action = CVxEnumOrderAction::Insert;
    hedging.SubmitStatus = CVxEnumOrderSubmitStatus::Accepted;
    core->OnApiOrder(CTopic(Item("CThostApiGateway", "OnRtnOrder", 0)), hedging);

    const std::string cancelClosing = "撤单" + CVxOrderUniqueID(closing).ToString();
    const std::string cancelOpening = "撤单" + CVxOrderUniqueID(opening).ToString();
    Config().m_DefualtCloseVolumeSelect = 0;
    EXPECT_EQ(cancelClosing + ",平今3手,平仓1手",
              Prepare("rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Auto, Limit(3000), Lots(4)));
    Config().m_bCancelBeforeInsert = true;
    const std::string both = Prepare("rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Auto, Limit(3000), Lots(4));
    EXPECT_NE(std::string::npos, both.find(cancelClosing)) << both;
    EXPECT_NE(std::string::npos, both.find(cancelOpening)) << both;
    EXPECT_NE(std::string::npos, both.find("平今3手,平仓1手")) << both;
    // Nothing to close: with the setting on the same side's opening orders still go.
    EXPECT_EQ(std::string::npos,
              Prepare("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Auto, Limit(3000), Lots(1)).find(cancelClosing));
}

TEST_F(Preparation, RiskLimitsRefuseOpeningOrders) {
    // Today so far: 6 lots opened in 2 opening orders, none on CFFEX.
    const struct {
        const char* name;
        int maxVolume, maxCount;
        bool cffexOnly;
        const char* id;
        int offset;
        double lots;
        const char* expected;
    } cases[] = {
        {"volume up to the limit", 10, 0, false, "rb2410", CVxEnumOffsetFlag::Open, 4, "开仓4手"},
        {"volume beyond the limit", 10, 0, false, "rb2410", CVxEnumOffsetFlag::Open, 5,
         "当日开仓手数将超过您设定的限制!"},
        {"count reached", 0, 2, false, "rb2410", CVxEnumOffsetFlag::Open, 1, "当日开仓次数已超过您设定的限制!"},
        {"count not reached", 0, 3, false, "rb2410", CVxEnumOffsetFlag::Open, 1, "开仓1手"},
        {"closing is never limited", 1, 1, false, "rb2410", CVxEnumOffsetFlag::Close, 2, "平仓2手"},
        {"CFFEX only: SHFE free", 1, 1, true, "rb2410", CVxEnumOffsetFlag::Open, 2, "开仓2手"},
        {"CFFEX only: CFFEX counted apart", 2, 1, true, "IF2406", CVxEnumOffsetFlag::Open, 2, "开仓2手"},
        {"CFFEX only: CFFEX volume", 2, 0, true, "IF2406", CVxEnumOffsetFlag::Open, 3,
         "当日开仓手数将超过您设定的限制!"},
        {"automatic split opens the rest", 8, 0, false, "rb2410", CVxEnumOffsetFlag::Auto, 3,
         "当日开仓手数将超过您设定的限制!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config().m_MaxOpenVolume = c.maxVolume;
        Config().m_MaxOpenCount = c.maxCount;
        Config().m_OpenLimitCFFEXOnly = c.cffexOnly;
        Config().m_DefualtCloseVolumeSelect = 2;
        const int direction = c.offset == CVxEnumOffsetFlag::Open ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
        const double price = std::string(c.id) == "IF2406" ? 3500 : 3000;
        // The automatic case closes 5 of 8 and opens 3: 6 + 3 > 8.
        EXPECT_EQ(c.expected, Prepare(c.id, c.offset == CVxEnumOffsetFlag::Auto ? CVxEnumDirection::Sell : direction,
                                      c.offset, Limit(price), Lots(c.offset == CVxEnumOffsetFlag::Auto ? 8 : c.lots)));
    }
}

TEST_F(Preparation, LossAndMarginLimitsMeasureTheAccount) {
    Config().m_MaxOpenVolume = 0;
    CVxStructAccount& account = core->MutableAccount();
    account.FromApi = 1;
    account.PreBalance.value = 1000000;
    account.Balance.value = 990000;  // 1% lost today
    account.CurrMargin.value = 99000;
    account.MarginAdjust.value = 0;
    account.DeliveryMargin.value = 0;
    const struct {
        const char* name;
        double loss, risk, balance;
        double lots;
        const char* expected;
    } cases[] = {
        {"loss equal to the limit passes", 1, 0, 990000, 1, "开仓1手"},
        {"loss above the limit", 0.5, 0, 990000, 1, "当日权益亏损幅度已超过您设定的限制!"},
        {"no equity left is the worst case", 50, 0, 0, 1, "当日权益亏损幅度已超过您设定的限制!"},
        // 99000 + 10 × 10 × 3000 × 0.1 = 129000 of 990000: 13.03%.
        {"margin within the limit", 0, 13.1, 990000, 10, "开仓10手"},
        {"margin above the limit", 0, 13, 990000, 10, "保证金占用率超过您设定的限制!"},
        {"negative equity", 0, 90, -5, 1, "保证金占用率超过您设定的限制!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config().m_LossPercentLimit = c.loss;
        Config().m_RiskLimit = c.risk;
        account.Balance.value = c.balance;
        EXPECT_EQ(c.expected, Prepare("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, Limit(3000), Lots(c.lots)));
    }
    // A close passes however bad the account is.
    EXPECT_EQ("平仓1手", Prepare("rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Close, Limit(3000), Lots(1)));
}

}  // namespace
}  // namespace OrderTest
