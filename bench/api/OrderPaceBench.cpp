// The pace of the door that order requests the terminal makes on its own go through: a
// hundred requests against the trading API's flow control (six a second), beside the
// floor that pace sets (the first six at once, the hundredth 16 s later). Once on a clock
// of the benchmark's own (the door's rule alone, with the API's own limiter), once on the
// real clock through the gateway, its timers and its message loop. The counters:
// seconds from the first request to the last, and the share of the API's pace kept
// (the floor's seconds over those).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "BenchCore.h"
#include "api/ApiFactory.h"
#include "api/ApiGateway.h"
#include "api/OrderPace.h"
#include "platform/MessageCore.h"
#include "tradeapi/RequestLimiter.h"
#include "tradeapi/TradeApi.h"
#include "tradeapi/TradeApiCodes.h"

using namespace VxDataType;

namespace {

constexpr int kRequests = 100;
const TradeApi::RequestLimits kLimits{6, 6};
// The floor: the requests after the first six leave six a second.
const double kFloorSeconds = static_cast<double>((kRequests - 1) / kLimits.perSecond);

void Report(benchmark::State& state, double seconds) {
    state.counters["seconds"] = seconds;
    state.counters["of_pace"] = kFloorSeconds / seconds;
}

// A trader API whose orders and cancels keep the client library's own flow control on
// the real clock and are taken and never answered; everything else is taken.
class PacedTraderApi final : public TradeApi::CThostFtdcTraderApi {
public:
    void Release() override { delete this; }
    void Init() override {}
    int Join() override { return 0; }
    const char* GetTradingDay() override { return ""; }
    void RegisterFront(char*) override {}
    void RegisterSpi(TradeApi::CThostFtdcTraderSpi*) override {}
    void SubscribePrivateTopic(int) override {}
    void SubscribePublicTopic(int) override {}
    void SetFlowPath(const char*) override {}
    int ReqOrderInsert(TradeApi::CThostFtdcInputOrderField*, int id) override { return Admit(true, id); }
    int ReqOrderAction(TradeApi::CThostFtdcInputOrderActionField*, int id) override { return Admit(false, id); }
#define TAKEN(NAME, T) \
    int NAME(TradeApi::T*, int) override { return 0; }
    TAKEN(ReqAuthenticate, CThostFtdcReqAuthenticateField)
    TAKEN(ReqUserLogin, CThostFtdcReqUserLoginField)
    TAKEN(ReqUserLogout, CThostFtdcUserLogoutField)
    TAKEN(ReqUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
    TAKEN(ReqTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField)
    TAKEN(ReqQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField)
    TAKEN(ReqSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
    TAKEN(ReqQryOrder, CThostFtdcQryOrderField)
    TAKEN(ReqQryTrade, CThostFtdcQryTradeField)
    TAKEN(ReqQryInvestorPosition, CThostFtdcQryInvestorPositionField)
    TAKEN(ReqQryTradingAccount, CThostFtdcQryTradingAccountField)
    TAKEN(ReqQryInvestor, CThostFtdcQryInvestorField)
    TAKEN(ReqQryInstrumentMarginRate, CThostFtdcQryInstrumentMarginRateField)
    TAKEN(ReqQryInstrumentCommissionRate, CThostFtdcQryInstrumentCommissionRateField)
    TAKEN(ReqQryInstrument, CThostFtdcQryInstrumentField)
    TAKEN(ReqQryDepthMarketData, CThostFtdcQryDepthMarketDataField)
    TAKEN(ReqQrySettlementInfo, CThostFtdcQrySettlementInfoField)
    TAKEN(ReqQryNotice, CThostFtdcQryNoticeField)
    TAKEN(ReqQrySettlementInfoConfirm, CThostFtdcQrySettlementInfoConfirmField)
    TAKEN(ReqQryCFMMCTradingAccountKey, CThostFtdcQryCFMMCTradingAccountKeyField)
    TAKEN(ReqQryTransferSerial, CThostFtdcQryTransferSerialField)
    TAKEN(ReqQryAccountregister, CThostFtdcQryAccountregisterField)
    TAKEN(ReqQryContractBank, CThostFtdcQryContractBankField)
    TAKEN(ReqQryTradingNotice, CThostFtdcQryTradingNoticeField)
    TAKEN(ReqQryBrokerTradingParams, CThostFtdcQryBrokerTradingParamsField)
    TAKEN(ReqFromBankToFutureByFuture, CThostFtdcReqTransferField)
    TAKEN(ReqFromFutureToBankByFuture, CThostFtdcReqTransferField)
    TAKEN(ReqQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField)
    TAKEN(ReqQryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField)
    TAKEN(ReqQryInvestorPositionCombineDetail, CThostFtdcQryInvestorPositionCombineDetailField)
    TAKEN(ReqQueryInvestorOpenPosition, CThostFtdcQryInvestorOpenPositionField)
    TAKEN(ReqQueryInvestorOpenCombinePosition, CThostFtdcQryInvestorOpenCombinePositionField)
#undef TAKEN

    int taken = 0;
    TradeApi::RequestLimiter::Clock::time_point first, last;

private:
    ~PacedTraderApi() override = default;
    int Admit(bool order, int id) {
        const auto now = TradeApi::RequestLimiter::Clock::now();
        const int result = limiter_.Admit(order, id, now);
        if (result != TradeApi::kRequestSent) return result;
        if (taken++ == 0) first = now;
        last = now;
        return result;
    }
    TradeApi::RequestLimiter limiter_{kLimits};
};

class PacedFactory final : public Api::IApiFactory {
public:
    TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string&, bool) override { return api = new PacedTraderApi; }
    TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string&, bool, bool) override { return nullptr; }
    PacedTraderApi* api = nullptr;
};

}  // namespace

// The door's rule on the benchmark's clock: each refused request is tried again when the
// rule says, with the API's limiter judging; the broker answers each order at once.
static void BM_DoorPaceOnItsOwnClock(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        TradeApi::RequestLimiter limiter(kLimits);
        Api::COrderPace pace;
        const auto start = TradeApi::RequestLimiter::Clock::time_point() + std::chrono::hours(1);
        auto now = start;
        for (int sent = 0; sent < kRequests;) {
            const int result = limiter.Admit(true, sent + 1, now);
            if (result == TradeApi::kRequestSent) {
                pace.Taken(now);
                limiter.Answered(sent + 1);
                ++sent;
                continue;
            }
            now += std::chrono::milliseconds(pace.MillisecondsToNextTry(result, now));
        }
        seconds = std::chrono::duration<double>(now - start).count();
    }
    Report(state, seconds);
}
BENCHMARK(BM_DoorPaceOnItsOwnClock);

// The gateway's door on the real clock: a hundred cancels asked for at once in turn (全撤
// of a hundred orders), timed from the API's first take to its last.
static void BM_DoorPaceThroughTheGateway(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        PacedFactory factory;
        BenchCore core;
        CThostApiGateway gateway(&core, &factory);
        gateway.CreateTraderApi(false);
        for (int i = 0; i < kRequests; ++i) {
            CVxStructOrder order;
            order.Action = CVxEnumOrderAction::Cancel;
            order.UniqueID = CVxOrderUniqueID(16385 + i);
            order.InstrumentID = "rb2705";
            gateway.ReqOrderInsertOrAction(Dispatcher::CTopic(), order, true);
        }
        Platform::PumpUntil([&] { return factory.api->taken == kRequests; }, std::chrono::seconds(60));
        if (factory.api->taken != kRequests) {
            state.SkipWithError("requests left waiting");
            return;
        }
        seconds = std::chrono::duration<double>(factory.api->last - factory.api->first).count();
    }
    Report(state, seconds);
}
BENCHMARK(BM_DoorPaceThroughTheGateway)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
