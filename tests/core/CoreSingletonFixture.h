// The core singleton over a gateway whose market-data object records subscriptions, an
// agent that sends to the core and records what the core publishes, and builders of the
// day's instruments, quotes, rates and returns.
#pragma once

#include <boost/tuple/tuple.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "FakeMdApi.h"
#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"

namespace CoreTest {

using Dispatcher::CTopic;
using Dispatcher::Item;

constexpr int kServiceInt = static_cast<int>(0x80000000u);

// Sends to the core and records every delivery of its subscriptions in arrival order.
class Recorder : public Dispatcher::CDispatcherAgentWindow {
public:
    struct Got {
        CTopic topic;
        CVxParam param;
        std::string name;  // the value of the subscribed item
    };

    Recorder() : CDispatcherAgentWindow("Recorder") {}
    void Listen(const std::string& key, const std::string& value, int number) {
        Subscribe<void(const CTopic&, const CVxParam&)>(
            CTopic(Item(key, value, number)),
            [this, value](const CTopic& topic, const CVxParam& param) { got.push_back({topic, param, value}); });
    }
    // Every refresh topic of the core.
    void ListenRefresh() {
        for (const char* name : {"Account", "Order", "Quote", "Trade", "Position", "PositionDetail", "PositionCombine",
                                 "Instruments", "ALL_INITED"}) {
            Listen("GUI_REFRESHDATA", name, kServiceInt);
        }
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Got& g : got) names.push_back(g.name);
        return names;
    }
    std::vector<Got> got;
};

class CoreSingleton : public ::testing::Test {
protected:
    void SetUp() override {
        core = &CVxCore::CreateInstance(&factory, std::string());
        core->SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3));
    }
    void TearDown() override {
        CVxCore::Shutdown();
        Platform::PumpMessages();
    }

    // Connects the market-data front, so that subscriptions reach the fake object.
    void ConnectMd() {
        recorder.Send(CTopic(Item("CThostApiGateway", "ReqConnect")),
                      CVxParam(boost::make_tuple(std::vector<std::string>{"tcp://127.0.0.1:1"},
                                                 std::vector<std::string>{"tcp://127.0.0.1:2"})));
    }

    void Pump() { Platform::PumpMessages(); }

    // SHFE rb2410 and CFFEX IF2406 with quotes and rates, as the login graph sets them.
    void LoadInstruments() {
        std::vector<CVxStructInstrument> instruments;
        for (const auto& [id, exchange] : {std::pair<const char*, int>{"rb2410", 1}, {"IF2406", 4}}) {
            CVxStructInstrument instrument;
            instrument.InstrumentID = id;
            instrument.ProductID = std::string(id).substr(0, 2);
            instrument.ExchangeID = exchange;
            instrument.VolumeMultiple = CVxTypeMultiple(10);
            instrument.PriceTick = CVxTypePrice(1.0);
            instrument.Normalize();
            instruments.push_back(instrument);
        }
        core->SetInstruments(instruments);
    }
    std::vector<CVxStructMarginRate> MarginRates() const {
        std::vector<CVxStructMarginRate> rates;
        for (const char* id : {"rb2410", "IF2406"}) {
            CVxStructMarginRate rate;
            rate.IsValid = 1;
            rate.InstrumentID = id;
            rate.LongMarginRatioByMoney = rate.ShortMarginRatioByMoney = 0.1;
            rate.LongMarginRatioByVolume = rate.ShortMarginRatioByVolume = 0;
            rates.push_back(rate);
        }
        return rates;
    }
    std::vector<CVxStructCommissionRate> CommissionRates() const {
        std::vector<CVxStructCommissionRate> rates;
        for (const char* id : {"rb2410", "IF2406"}) {
            CVxStructCommissionRate rate;
            rate.IsValid = 1;
            rate.InstrumentID = id;
            rate.OpenRatioByMoney = rate.CloseRatioByMoney = rate.CloseTodayRatioByMoney = 0;
            rate.OpenRatioByVolume = rate.CloseRatioByVolume = 2;
            rate.CloseTodayRatioByVolume = 3;
            rates.push_back(rate);
        }
        return rates;
    }
public:
    static CVxStructQuote Quote(const char* id, double last, double preSettlement = 3000) {
        CVxStructQuote quote;
        quote.InstrumentID = id;
        quote.LastPrice.value = last;
        quote.PreSettlementPrice.value = preSettlement;
        quote.Volume.value = 100;
        return quote;
    }
    // An order return of the day.
    static CVxStructOrder OrderReturn(unsigned id, const char* instrument, int direction, int offset, int status,
                                      double volume, double price, const char* sysID) {
        CVxStructOrder order = CoreFixture::Order(id, instrument, direction, offset, status, volume, price);
        order.Volume.volume.value = volume;
        order.OrderID = sysID;
        return order;
    }

    static CTopic ReturnTopic(const char* callback) { return CTopic(Item("CThostApiGateway", callback)); }

protected:

    FakeMdFactory factory;
    Recorder recorder;
    CVxCore* core = nullptr;
};

}  // namespace CoreTest
