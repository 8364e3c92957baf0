// A trading day that changes while the terminal runs: the core lets the loaded day go,
// holds the new day's returns back until its snapshot is in, and then has only the new
// day's orders, trades and positions, whatever numbers the exchanges give them again.
#include "CoreSingletonFixture.h"

namespace CoreTest {
namespace {

CVxTypeDateTime NextDay(const char* time = "09:31:00") { return CVxTypeDateTime("20240604", time, 6); }

class NewTradingDay : public CoreSingleton {
protected:
    void LoadDay(const CVxStructAccount& account, const std::vector<CVxStructPositionDetail>& details) {
        core->ApplySnapshot({Quote("rb2410", 3010), Quote("IF2406", 3500)}, account, details);
        core->ApplyMarginRates(MarginRates());
        core->ApplyCommissionRates(CommissionRates());
        core->SetAllInited();
    }
    const CVxStructPosition* Long() { return core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1)); }
};

TEST_F(NewTradingDay, TheNewDayIsLoadedAsAtAFirstLogInAndNoneOfItsRecordsIsTakenForTheOldDays) {
    LoadInstruments();
    LoadDay(CVxStructAccount(), {CoreFixture::Detail("rb2410", 1, 3, 2990, Yesterday(), "Y1")});
    // The old day: 2 bought (order S1, trade T1), and an order still working at the close.
    core->OnApiOrder(ReturnTopic("OnRtnOrder"), OrderReturn(0x4001, "rb2410", 1, 0, CVxEnumOrderStatus::NoTrade, 2, 3000, "S1"));
    core->OnApiTrade(ReturnTopic("OnRtnTrade"), CoreFixture::Trade("rb2410", "T1", 1, 0, 2, 3000, Today(), "S1"));
    core->OnApiOrder(ReturnTopic("OnRtnOrder"), OrderReturn(0x8001, "rb2410", 1, 0, CVxEnumOrderStatus::NoTrade, 1, 2900, "S2"));
    ASSERT_DOUBLE_EQ(Long()->Position.value, 5);
    ASSERT_GT(core->GetAccount().FrozenMargin.value, 0);
    Pump();

    recorder.Listen("GUI_REFRESHDATA", "NewTradingDay", kServiceInt);
    LogCapture log;
    core->SetTradingDay(NextDay("00:00:00"));
    core->ReloadDay(true);
    EXPECT_FALSE(core->IsAllInited());
    EXPECT_TRUE(core->WasAllInited());
    EXPECT_TRUE(core->Orders().empty());
    EXPECT_TRUE(core->Trades().empty());
    EXPECT_TRUE(core->Positions().empty());
    EXPECT_TRUE(core->Details().empty());
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(param_cast<CVxTypeDateTime>(recorder.got[0].param).Format("%Y%m%d"), "20240604");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("新交易日 20240604"), std::string::npos) << log.lines[0];

    // The new day's returns reuse the exchange's numbers; they wait for its snapshot.
    core->OnApiOrder(ReturnTopic("OnRtnOrder"), OrderReturn(0x10001, "rb2410", 1, 0, CVxEnumOrderStatus::NoTrade, 1, 3100, "S1"));
    core->OnApiTrade(ReturnTopic("OnRtnTrade"), CoreFixture::Trade("rb2410", "T1", 1, 0, 1, 3100, NextDay(), "S1"));
    EXPECT_TRUE(core->Trades().empty());
    CVxStructAccount start;
    start.PreBalance.value = 1000500;
    LoadDay(start, {CoreFixture::Detail("rb2410", 1, 3, 2990, Yesterday(), "Y1"),
                    CoreFixture::Detail("rb2410", 1, 2, 3000, Today(), "T1")});

    ASSERT_EQ(core->Trades().size(), 1u);
    EXPECT_DOUBLE_EQ(core->Trades().begin()->second.Price.value, 3100);
    ASSERT_NE(Long(), nullptr);
    EXPECT_DOUBLE_EQ(Long()->Position.value, 6);
    EXPECT_DOUBLE_EQ(Long()->TodayVolume.value, 1);
    EXPECT_DOUBLE_EQ(Long()->YdVolume.value, 5);
    const CVxStructOrder* order = core->FindOrder(0x10001);
    ASSERT_NE(order, nullptr);
    EXPECT_DOUBLE_EQ(order->VolumeTraded.value, 1);
    EXPECT_EQ(core->FindOrder(0x8001), nullptr);
    EXPECT_DOUBLE_EQ(core->GetAccount().FrozenMargin.value, 0);
    EXPECT_DOUBLE_EQ(core->GetAccount().PreBalance.value, 1000500);
    EXPECT_DOUBLE_EQ(core->StatAll().m_OpenVolume.value, 1);  // the day's counters start again
}

TEST_F(NewTradingDay, NothingIsReloadedBeforeAFirstSnapshot) {
    LoadInstruments();
    recorder.Listen("GUI_REFRESHDATA", "NewTradingDay", kServiceInt);
    core->ReloadDay(true);
    Pump();
    EXPECT_TRUE(recorder.got.empty());
    EXPECT_FALSE(core->WasAllInited());
}

}  // namespace
}  // namespace CoreTest
