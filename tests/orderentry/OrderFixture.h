// What the order-entry tests share: a trading core (no fronts) holding SHFE, DCE and
// CFFEX instruments with quotes and margin rates, yesterday's positions from a
// snapshot, today's trades and working orders delivered as returns; the settings reset
// to plain values and restored afterwards; a recorder of what reaches the core's order
// service and of the message boxes; and a confirmation handler that records what it
// is asked.
#pragma once

#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "orderentry/OrderChannel.h"
#include "orderentry/OrderEntryShell.h"
#include "platform/MessageCore.h"
#include "settings/Config.h"

namespace OrderTest {

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

constexpr int kServiceInt = static_cast<int>(0x80000000u);

inline CVxTypeDateTime Today(const char* time = "09:30:00") { return CVxTypeDateTime("20240603", time, 6); }
inline CVxTypeDateTime Yesterday() { return CVxTypeDateTime("20240531", "14:00:00", 6); }

// A request as the core's order service received it.
struct SentRequest {
    CVxStructOrder order;
    int action;
    int tid;
    bool inTurn = false;  // sent as "ReqOrderActionInTurn": it waits for its turn at the API
};

// Records the order requests that reach "CORE_TRADING", the message boxes and the panel
// fills and focus requests.
class Recorder : public Dispatcher::CDispatcherAgentWindow {
public:
    Recorder() : CDispatcherAgentWindow("TestRecorder") {
        for (const bool inTurn : {false, true}) {
            Subscribe(CTopic(Item("CORE_TRADING", inTurn ? "ReqOrderActionInTurn" : "ReqOrderAction", kServiceInt)),
                      boost::function<void(const CTopic&, const CVxStructOrder*, CVxEnumOrderAction)>(
                          [this, inTurn](const CTopic& topic, const CVxStructOrder* order, CVxEnumOrderAction action) {
                              if (order) sent.push_back({*order, action.code, topic.GetTID(), inTurn});
                          }));
        }
        Subscribe(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
                  boost::function<void(const std::string&, const std::string&)>(
                      [this](const std::string& text, const std::string& title) { boxes.push_back(title + ":" + text); }));
    }
    void Listen(const std::string& key, const std::string& value, int number = 0) {
        Subscribe(CTopic(Item(key, value, number)),
                  boost::function<void(const CTopic&, const CVxParam&)>(
                      [this, value](const CTopic&, const CVxParam& param) { heard.push_back({value, param}); }));
    }
    struct Heard {
        std::string name;
        CVxParam param;
    };
    std::vector<SentRequest> sent;
    std::vector<std::string> boxes;
    std::vector<Heard> heard;
};

// Answers every confirmation as told and keeps what it was shown.
struct ConfirmRecorder {
    struct Asked {
        std::string description;
        CVxOrderActionPack pack;
        bool hadFlag;
    };
    ConfirmRecorder() {
        APP_STRATEGY_MakeOrderNormal::SetConfirmHandler([this](const std::string& description,
                                                               const CVxOrderActionPack& pack, bool* flag) {
            asked.push_back({description, pack, flag != nullptr});
            if (flag && tickNeverAgain && answer == 1) *flag = false;
            return answer;
        });
    }
    ~ConfirmRecorder() { APP_STRATEGY_MakeOrderNormal::SetConfirmHandler(nullptr); }
    int answer = 2;  // IDCANCEL
    bool tickNeverAgain = false;
    std::vector<Asked> asked;
};

// "开仓3手" style summaries of the inserts, "撤单" for cancels.
inline std::string Summary(const CVxOrderActionPack& pack) {
    std::string text;
    for (const CVxOrderAction& action : pack.m_Actions) {
        if (!text.empty()) text += ",";
        if (action.Action == CVxEnumOrderAction::Cancel) {
            text += "撤单" + (action.Order ? action.Order->UniqueID.ToString() : std::string("?"));
        } else {
            std::string part;
            action.GetSummary(false, part);
            text += part;
        }
    }
    return text;
}

// Plain order settings: no limits, pieces or confirmations beyond the defaults.
inline void ResetSettings(CConfig& config) {
    config.m_ProductConfig.clear();
    config.m_DefaultVolumeMultiple = 1.0;
    config.m_DefualtCloseVolumeSelect = 1;
    config.m_bAltSwitchAutoClose = false;
    config.m_bCancelBeforeInsert = false;
    config.m_SimMarketPrice = false;
    config.m_VolumeSplit = CVxTypeVolume();
    config.m_MaxOpenVolume = 0;
    config.m_MaxOpenCount = 0;
    config.m_MaxCancelCount = 0;
    config.m_OpenLimitCFFEXOnly = false;
    config.m_LossPercentLimit = 0.0;
    config.m_RiskLimit = 0.0;
    config.m_OrderPanelNeedConfirm = true;
    config.m_bConfirmBeforeCancel = true;
    config.m_bConfirmBeforeModify = true;
    config.m_PriceBidAskRangeLimit = 0;
    config.m_InstrumentID = CVxTypeInstrumentID();
}


class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CConfig& config = CConfig::GetInstance();
        saved_ = std::make_unique<CConfig>(false);
        saved_->CopyFrom(config);
        ResetSettings(config);
        CVxCore::Shutdown();
        core = &CVxCore::CreateInstance(nullptr, std::string());
        core->SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3));
        core->SetInstruments({Instrument("rb2410", CVxEnumExchangeType::SHFE, 10, 1),
                              Instrument("m2409", CVxEnumExchangeType::DCE, 10, 1),
                              Instrument("IF2406", CVxEnumExchangeType::CFFEX, 300, 0.2)});
        CVxStructAccount account;
        account.PreBalance.value = 1000000;
        // Yesterday: 2 long rb2410 (closable with 平仓) and 2 long m2409.
        core->ApplySnapshot({Quote("rb2410", 3000), Quote("m2409", 3500), Quote("IF2406", 3500)}, account,
                            {Detail("rb2410", 2, "Y1"), Detail("m2409", 2, "Y2")});
        std::vector<CVxStructMarginRate> rates;
        for (const char* id : {"rb2410", "m2409", "IF2406"}) rates.push_back(MarginRate(id, 0.1));
        core->ApplyMarginRates(rates);
        core->SetAllInited();
        Pump();
    }
    void TearDown() override {
        OrderEntry::SetShell(nullptr);
        CVxCore::Shutdown();
        Pump();
        CConfig::GetInstance().CopyFrom(*saved_);
    }

    static CVxStructInstrument Instrument(const char* id, int exchange, double multiple, double tick) {
        CVxStructInstrument instrument;
        instrument.InstrumentID = id;
        const std::string text = id;
        instrument.ProductID = text.substr(0, text.find_first_of("0123456789"));
        instrument.ExchangeID = exchange;
        instrument.VolumeMultiple = CVxTypeMultiple(multiple);
        instrument.PriceTick = CVxTypePrice(tick);
        instrument.MaxLimitOrderVolume = CVxTypeVolume(500);
        instrument.Normalize();
        return instrument;
    }
    // rb2405 listed with its last trading day, given what `whileListed` gives it (a quote,
    // say), then delivered: the broker lists it no more.
    void DeliverRb2405(const std::function<void()>& whileListed = {}) {
        std::vector<CVxStructInstrument> listed;
        for (const auto& [id, instrument] : core->Instruments()) listed.push_back(instrument);
        CVxStructInstrument delivered = Instrument("rb2405", CVxEnumExchangeType::SHFE, 10, 1);
        delivered.ExpireDate = "20240515";
        listed.push_back(delivered);
        core->SetInstruments(listed);
        if (whileListed) whileListed();
        listed.pop_back();
        core->SetInstruments(listed);
    }
    static CVxStructQuote Quote(const char* id, double last, double spread = 2) {
        CVxStructQuote quote;
        quote.InstrumentID = id;
        quote.LastPrice.value = last;
        quote.PreSettlementPrice.value = last;
        quote.BidPrice1.value = last - spread / 2;
        quote.AskPrice1.value = last + spread / 2;
        quote.BidVolume1.value = 40;
        quote.AskVolume1.value = 30;
        quote.UpperLimitPrice.value = last * 1.1;
        quote.LowerLimitPrice.value = last * 0.9;
        quote.Volume.value = 1000;
        return quote;
    }
    static CVxStructPositionDetail Detail(const char* id, double volume, const char* tradeID, int direction = 1) {
        CVxStructPositionDetail detail;
        detail.InstrumentID = id;
        detail.Direction = direction;
        detail.Volume.value = volume;
        detail.OpenVolume.value = volume;
        detail.OpenPrice.value = 3000;
        detail.OpenDateTime = Yesterday();
        detail.TradeID = tradeID;
        return detail;
    }
    static CVxStructMarginRate MarginRate(const char* id, double ratio) {
        CVxStructMarginRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = id;
        rate.LongMarginRatioByMoney = ratio;
        rate.ShortMarginRatioByMoney = ratio;
        rate.LongMarginRatioByVolume = 0;
        rate.ShortMarginRatioByVolume = 0;
        return rate;
    }

    // A return of an order of this terminal: the core stores it as it is.
    const CVxStructOrder* Return(unsigned id, const char* instrument, int direction, int offset, int status,
                                 double volume, double price, int kind = CVxEnumOrderKind::Ordinary) {
        CVxStructOrder order;
        order.UniqueID = id;
        order.InstrumentID = instrument;
        order.Direction = direction;
        order.Offset = offset;
        order.OrderStatus = status;
        order.SubmitStatus = CVxEnumOrderSubmitStatus::Accepted;
        order.Action = CVxEnumOrderAction::Insert;
        order.OrderKind = kind;
        order.Volume = CVxDescriptorVolume(CVxTypeVolume(volume));
        order.VolumeTotal.value = volume;
        order.VolumeTraded.value = 0;
        order.Price = CVxDescriptorPrice(CVxTypePrice(price));
        order.PriceType = CVxEnumOrderPriceType::LimitPrice;
        order.OrderID = ("S" + std::to_string(id)).c_str();
        core->OnApiOrder(CTopic(Item("CThostApiGateway", "OnRtnOrder", 0)), order);
        return core->FindOrder(id);
    }
    // An order that opened (or closed) `volume` lots today, with its trade.
    void TradedToday(unsigned id, const char* instrument, int direction, int offset, double volume, double price) {
        Return(id, instrument, direction, offset, CVxEnumOrderStatus::AllTraded, volume, price);
        CVxStructTrade trade;
        trade.InstrumentID = instrument;
        trade.TradeID = ("T" + std::to_string(id)).c_str();
        trade.OrderID = ("S" + std::to_string(id)).c_str();
        trade.Direction = direction;
        trade.Offset = offset;
        trade.Volume.value = volume;
        trade.Price.value = price;
        trade.TradeDateTime = Today();
        core->OnApiTrade(CTopic(Item("CThostApiGateway", "OnRtnTrade", 0)), trade);
    }

    static void Pump() { Platform::PumpMessages(); }
    static bool Wait(const std::function<bool()>& done, int ms = 5000) {
        return Platform::PumpUntil(done, std::chrono::milliseconds(ms));
    }
    static CConfig& Config() { return CConfig::GetInstance(); }

    static CVxDescriptorVolume Lots(double volume) { return CVxDescriptorVolume(CVxTypeVolume(volume)); }
    static CVxDescriptorPrice Limit(double price) { return CVxDescriptorPrice(CVxTypePrice(price)); }
    static CVxDescriptorPrice Kind(int kind, int ticks = 0) {
        CVxDescriptorPrice price;
        price.kind = kind;
        price.adjustment = ticks;
        return price;
    }

    CVxCore* core = nullptr;

private:
    std::unique_ptr<CConfig> saved_;
};

}  // namespace OrderTest
