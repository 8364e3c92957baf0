// A market-data feed the benchmarks drive themselves: an API object whose callbacks the
// benchmark makes on a thread of its own, the factory that hands it to the gateway, and
// the ticks it calls back with.
#pragma once

#include <cstring>
#include <string>

#include "api/ApiFactory.h"
#include "tradeapi/TradeApi.h"

class BenchMdApi final : public TradeApi::CThostFtdcMdApi {
public:
    void Release() override { delete this; }
    void Init() override {}
    int Join() override { return 0; }
    const char* GetTradingDay() override { return ""; }
    void RegisterFront(char*) override {}
    void RegisterSpi(TradeApi::CThostFtdcMdSpi* spi) override { spi_ = spi; }
    int SubscribeMarketData(char*[], int) override { return 0; }
    int UnSubscribeMarketData(char*[], int) override { return 0; }
    int ReqUserLogin(TradeApi::CThostFtdcReqUserLoginField*, int) override { return 0; }
    int ReqUserLogout(TradeApi::CThostFtdcUserLogoutField*, int) override { return 0; }
    TradeApi::CThostFtdcMdSpi* Spi() const { return spi_; }

private:
    ~BenchMdApi() override = default;
    TradeApi::CThostFtdcMdSpi* spi_ = nullptr;
};

// Market-data objects only; the last one made is `md`.
class BenchMdFactory final : public Api::IApiFactory {
public:
    TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string&, bool) override { return nullptr; }
    TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string&, bool, bool) override { return md = new BenchMdApi; }
    BenchMdApi* md = nullptr;
};

// A tick of the instrument at 10:15:30.500 on 2024-01-05: the last price with the best
// bid and ask a tick away, and the day's volume.
inline TradeApi::CThostFtdcDepthMarketDataField BenchTick(const std::string& instrument, const char* exchange,
                                                           double last, int volume) {
    TradeApi::CThostFtdcDepthMarketDataField f{};
    std::strcpy(f.TradingDay, "20240105");
    instrument.copy(f.InstrumentID, sizeof f.InstrumentID - 1);
    std::strncpy(f.ExchangeID, exchange, sizeof f.ExchangeID - 1);
    std::strcpy(f.UpdateTime, "10:15:30");
    f.UpdateMillisec = 500;
    f.LastPrice = last;
    f.PreSettlementPrice = 3000;
    f.UpperLimitPrice = 3300;
    f.LowerLimitPrice = 2700;
    f.BidPrice1 = last - 1;
    f.AskPrice1 = last + 1;
    f.BidVolume1 = f.AskVolume1 = 5;
    f.Volume = volume;
    return f;
}
