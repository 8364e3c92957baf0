// The order-entry path as a trader drives it: the order service preparing an
// automatic-offset order on a core holding today's and yesterday's positions (the
// split, the cancels first, the limits), and a press of 下单 on a standard order panel
// (off-screen, QT_QPA_PLATFORM=offscreen) through "MakeOrderByPanel", the preparation
// and a fresh order channel to the trading core's "CreateOrder" and "ReqOrderAction".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <boost/function.hpp>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

class CBenchHost : public Platform::CWindowImpl<CBenchHost> {
public:
    DECLARE_WND_CLASS("VxOrderBenchHost")
    BEGIN_MSG_MAP(CBenchHost)
    END_MSG_MAP()
};

CVxStructInstrument Instrument(const char* id, int exchange) {
    CVxStructInstrument instrument;
    instrument.InstrumentID = id;
    instrument.ProductID = std::string(id).substr(0, 2).c_str();
    instrument.ExchangeID = exchange;
    instrument.VolumeMultiple = CVxTypeMultiple(10);
    instrument.PriceTick = CVxTypePrice(1.0);
    instrument.Normalize();
    return instrument;
}

// A core with rb2410: 2 long lots from yesterday, 3 opened today, quotes and rates.
CVxCore& MakeCore() {
    CVxCore::Shutdown();
    CVxCore& core = CVxCore::CreateInstance(nullptr, std::string());
    core.SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3));
    core.SetInstruments({Instrument("rb2410", CVxEnumExchangeType::SHFE), Instrument("m2409", CVxEnumExchangeType::DCE)});
    CVxStructQuote quote;
    quote.InstrumentID = "rb2410";
    quote.LastPrice.value = quote.PreSettlementPrice.value = 3000;
    quote.BidPrice1.value = 2999;
    quote.AskPrice1.value = 3001;
    quote.BidVolume1.value = quote.AskVolume1.value = 10;
    quote.UpperLimitPrice.value = 3300;
    quote.LowerLimitPrice.value = 2700;
    CVxStructPositionDetail detail;
    detail.InstrumentID = "rb2410";
    detail.Direction = CVxEnumDirection::Buy;
    detail.Volume.value = detail.OpenVolume.value = 2;
    detail.OpenPrice.value = 3000;
    detail.OpenDateTime = CVxTypeDateTime("20240531", "14:00:00", 6);
    detail.TradeID = "Y1";
    CVxStructAccount account;
    account.PreBalance.value = 1000000;
    core.ApplySnapshot({quote}, account, {detail});
    CVxStructMarginRate rate;
    rate.IsValid = 1;
    rate.InstrumentID = "rb2410";
    rate.LongMarginRatioByMoney = rate.ShortMarginRatioByMoney = 0.1;
    rate.LongMarginRatioByVolume = rate.ShortMarginRatioByVolume = 0;
    core.ApplyMarginRates({rate});
    core.SetAllInited();
    CVxStructTrade trade;
    trade.InstrumentID = "rb2410";
    trade.TradeID = "T1";
    trade.Direction = CVxEnumDirection::Buy;
    trade.Offset = CVxEnumOffsetFlag::Open;
    trade.Volume.value = 3;
    trade.Price.value = 3000;
    trade.TradeDateTime = CVxTypeDateTime("20240603", "09:30:00", 6);
    core.OnApiTrade(CTopic(Item("CThostApiGateway", "OnRtnTrade", 0)), trade);
    return core;
}

void PlainSettings() {
    CConfig& config = CConfig::GetInstance();
    config.m_DefualtCloseVolumeSelect = 2;
    config.m_bCancelBeforeInsert = false;
    config.m_VolumeSplit = CVxTypeVolume();
    config.m_MaxOpenVolume = 1000000;
    config.m_MaxOpenCount = 1000000;
    config.m_LossPercentLimit = 50.0;
    config.m_RiskLimit = 90.0;
    config.m_OrderPanelNeedConfirm = false;
    config.m_PriceLimit = 10;
    config.m_VolumeLimit = CVxTypeVolume(100.0);
    config.m_SwitchInstFillVolume = true;
    config.m_bAutoPriceFollow = false;
    config.m_ClearOrderPanelSelector = 0;
    CVxStructPaneConfig pane;
    pane.PaneName = "标准下单板";
    pane.IsVisible = true;
    config.m_PaneConfig.Set(pane);
}

// Sell 7 automatically: close 3 today and 2 older, open 2 short; limits checked.
void BM_PrepareAutomaticOffset(benchmark::State& state) {
    PlainSettings();
    MakeCore();
    ServiceUserOrderAction service;
    CVxDescriptorPrice opposite;
    opposite.kind = CVxDescriptorPrice::DescType::Opposite;
    const CVxDescriptorVolume volume(CVxTypeVolume(7.0));
    CVxOrderActionPack pack;
    for (auto _ : state) {
        service.PrepareMakeOrder(pack, "rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Auto, opposite, volume, '1');
        benchmark::DoNotOptimize(pack.m_Actions.data());
    }
    if (pack.m_Actions.size() != 3) state.SkipWithError("unexpected split");
    CVxCore::Shutdown();
}
BENCHMARK(BM_PrepareAutomaticOffset);

// 下单 on a filled standard panel, down to the core's order services.
void BM_OrderButtonToCreateOrder(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Platform::InitUiApplication();
    Platform::AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
    PlainSettings();
    MakeCore();
    ServiceUserOrderAction service;
    long created = 0;
    Dispatcher::CDispatcherAgentWindow counter("BenchCounter");
    counter.Subscribe(CTopic(Item("CORE_TRADING", "CreateOrder", static_cast<int>(0x80000000u))),
                      boost::function<void()>([&created] { ++created; }));
    CBenchHost host;
    host.Create(0, Platform::RECT{0, 0, 800, 400}, "", Platform::WS_POPUP | Platform::WS_VISIBLE);
    CViewInsertOrderStand panel;
    panel.Create(host);
    panel.ShowWindow(Platform::SW_SHOW);
    panel.BroadcastApplySettings(nullptr);
    panel.SetInstrument("rb2410");
    panel.SetVolume(CVxDescriptorVolume(CVxTypeVolume(1.0)));
    panel.SetDirection(CVxEnumDirection::Sell);
    panel.SetOffsetFlag(CVxEnumOffsetFlag::Auto);
    Platform::Testing::Pump();
    long pressed = 0;
    for (auto _ : state) {
        panel.OnOrderButton();
        // The channels' returns and deletions run between presses, as between gestures.
        if (++pressed % 64 == 0) {
            state.PauseTiming();
            Platform::Testing::Pump();
            state.ResumeTiming();
        }
    }
    Platform::Testing::Pump();
    if (created != pressed) state.SkipWithError("an order did not reach CreateOrder");
    state.counters["orders"] = static_cast<double>(created);
    panel.DestroyWindow();
    host.DestroyWindow();
    CVxCore::Shutdown();
    Platform::Testing::Pump();
}
BENCHMARK(BM_OrderButtonToCreateOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
