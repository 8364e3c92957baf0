// A data centre (the storage with its algorithm registry and order manager) and builders
// of the records the core tests use: instruments, quotes, rates, position details, orders
// and trades on a fixed trading day.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Algorithm.h"
#include "core/AlgorithmRegistry.h"
#include "core/CoreStorage.h"
#include "core/DataCenter.h"
#include "core/RecordLink.h"
#include "log/Logger.h"

namespace CoreTest {

using namespace VxDataType;

// Collects the log lines written while it exists.
class LogCapture : public VxLog::CLoggerHandleBase {
public:
    // The logger is handed this object's own address, so a capture has to stay where it was built.
    // A copy would not be registered, because only this constructor adds the handle.
    LogCapture() {
        SetLevel(VxLog::LevelDebug);
        VxLog::CLogger::GetInstance()->AddHandle("GLOBAL", this, false);
    }
    // Uses the same name and pointer as the constructor. The removal runs before `lines` is
    // destroyed, since members outlive the destructor body.
    ~LogCapture() override { VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this); }
    void Write(int, const std::string& text, const std::string&, const std::string&) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// China-time date-time of the trading day 2024-06-03 (or the day before).
inline CVxTypeDateTime Today(const char* time = "09:30:00") { return CVxTypeDateTime("20240603", time, 6); }
// 3 June 2024 is a Monday, so the previous trading day is Friday 31 May. Details opened then count
// as older, not as today's.
inline CVxTypeDateTime Yesterday(const char* time = "14:00:00") { return CVxTypeDateTime("20240531", time, 6); }

// A data centre whose refresh publication only counts and clears the changed sets.
class TestDataCenter : public CVxDataCenter {
public:
    explicit TestDataCenter(const std::string& cachePath = std::string()) : CVxDataCenter(cachePath) {}
    void PublishRefreshData() override {
        // Counts each call, even one that finds nothing changed.
        ++flushes;
        ClearChanged();
    }
    int flushes = 0;
};

// GoogleTest builds a new fixture for each test, so no orders, positions or account sums carry
// over. Tests first add instruments, quotes and rates, then feed records through the Apply helpers
// and read the results from `storage`.
class CoreFixture : public ::testing::Test {
protected:
    // Runs before a derived SetUp, so the trading day is already set when the first records are
    // stored. It is the date Today() uses; a test can move it later with SetTradingDay.
    CoreFixture() { storage.SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3)); }

    CVxStructInstrument* AddInstrument(const std::string& id, int exchange, double multiple = 10,
                                       int productClass = CVxEnumProductClass::Futures) {
        CVxStructInstrument instrument;
        instrument.InstrumentID = id;
        // Cuts the id at its first digit or space: "rb2410" gives "rb", "SP rb2410&rb2501" gives
        // "SP". With neither present, the whole id is used.
        instrument.ProductID = id.substr(0, id.find_first_of("0123456789 "));
        instrument.ExchangeID = exchange;
        instrument.ProductClass = productClass;
        instrument.VolumeMultiple = CVxTypeMultiple(multiple);
        instrument.PriceTick = CVxTypePrice(1.0);
        instrument.Normalize();
        return storage.StoreInstrument(instrument);
    }

    // A quote with the day's volume (0: nothing traded yet).
    CVxStructQuote* SetQuote(const std::string& id, double last, double preSettlement, double volume = 100) {
        // Starts from a copy of the stored quote, so fields not set here keep their values when a
        // test calls this again for the same id.
        CVxStructQuote quote = *storage.GetOrCreateQuote(id);
        quote.LastPrice.value = last;
        quote.PreSettlementPrice.value = preSettlement;
        quote.Volume.value = volume;
        return storage.StoreQuote(quote).quote;
    }

    // Money ratios apply to price times multiple times volume: at 0.1, two lots at 2990 with
    // multiple 10 need 5980. The rate is stored for one hedge flag.
    void SetMarginRate(const std::string& id, double longMoney, double longVolume, double shortMoney,
                       double shortVolume, int hedge = CVxEnumHedgeFlag::Speculation) {
        CVxStructMarginRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = id;
        rate.HedgeFlag = hedge;
        rate.LongMarginRatioByMoney = longMoney;
        rate.LongMarginRatioByVolume = longVolume;
        rate.ShortMarginRatioByMoney = shortMoney;
        rate.ShortMarginRatioByVolume = shortVolume;
        storage.StoreChangedMarginRates({rate});
    }

    // The pairs run open, close, close today. An open money ratio of 0.0001 on two lots at 3000
    // with multiple 10 freezes a commission of 6.
    void SetCommissionRate(const std::string& id, double openMoney, double openVolume, double closeMoney,
                           double closeVolume, double todayMoney, double todayVolume) {
        CVxStructCommissionRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = id;
        rate.OpenRatioByMoney = openMoney;
        rate.OpenRatioByVolume = openVolume;
        rate.CloseRatioByMoney = closeMoney;
        rate.CloseRatioByVolume = closeVolume;
        rate.CloseTodayRatioByMoney = todayMoney;
        rate.CloseTodayRatioByVolume = todayVolume;
        storage.StoreChangedCommissionRates({rate});
    }

public:
    static CVxStructPositionDetail Detail(const std::string& id, int direction, double volume, double openPrice,
                                          const CVxTypeDateTime& opened, const std::string& tradeID,
                                          int hedge = CVxEnumHedgeFlag::Speculation) {
        CVxStructPositionDetail detail;
        detail.InstrumentID = id;
        detail.Direction = direction;
        detail.Volume.value = volume;
        // Equal to Volume, so the detail starts with nothing closed. A test for a partial close
        // lowers Volume and sets CloseVolume itself.
        detail.OpenVolume.value = volume;
        detail.OpenPrice.value = openPrice;
        detail.OpenDateTime = opened;
        detail.TradeID = tradeID;
        detail.HedgeFlag = hedge;
        return detail;
    }

    // The integers are easy to swap: Order(1, "rb2410", 1, 0, 3, 2, 3000) means direction 1,
    // offset 0, status 3, two lots at 3000. `volume` fills VolumeTotal, which tests lower as the
    // order trades.
    static CVxStructOrder Order(unsigned id, const std::string& instrument, int direction, int offset, int status,
                                double volume, double price) {
        CVxStructOrder order;
        order.UniqueID = id;
        order.InstrumentID = instrument;
        order.Direction = direction;
        order.Offset = offset;
        order.OrderStatus = status;
        order.VolumeTotal.value = volume;
        order.Price = CVxDescriptorPrice(CVxTypePrice(price));
        return order;
    }

    static CVxStructTrade Trade(const std::string& id, const std::string& tradeID, int direction, int offset,
                                double volume, double price, const CVxTypeDateTime& time = Today("10:00:00"),
                                const std::string& orderSysID = "") {
        CVxStructTrade trade;
        trade.InstrumentID = id;
        trade.TradeID = tradeID;
        trade.Direction = direction;
        trade.Offset = offset;
        trade.Volume.value = volume;
        trade.Price.value = price;
        trade.TradeDateTime = time;
        trade.OrderID = orderSysID;
        return trade;
    }

protected:
    // Links the trade and hands it to the algorithm of its key, as the data centre does.
    CVxStructTrade* ApplyTrade(CVxStructTrade trade) {
        // Links the by-value copy, so the caller's trade stays as it was built.
        LinkRecord(storage, trade);
        return RegistryApplyTrade(registry, trade);
    }

    // Stores the detail through the algorithm of its key.
    CVxStructPositionDetail* ApplyDetail(const CVxStructPositionDetail& detail,
                                         CVxStructPositionDetail* stored = nullptr) {
        // To change a detail, tests copy the stored one, edit the copy and pass both. Without
        // `stored`, a detail already held under the same key is still replaced, not added twice.
        return RegistryApplyDetail(registry, detail, stored);
    }
    CVxStructOrder* ApplyOrder(const CVxStructOrder& order) {
        // The stored order is looked up by UniqueID, so applying the same id again updates that
        // order, while a new id adds another.
        return RegistryApplyOrder(registry, storage.FindOrder(order.UniqueID), order);
    }

    CVxStructPosition* FindPosition(const std::string& id, int direction, int exchange,
                                    int hedge = CVxEnumHedgeFlag::Speculation) {
        // `direction` is the side of the position, not of the order: a sell order that closes
        // (direction 2) is found on the long side, 1. Returns null when no such position exists.
        return storage.FindPosition(CVxStructPosition::Key(id, direction, hedge, exchange));
    }

    // The key must be one the registry holds, since the result of Find is dereferenced at once.
    CAlgorithm& Algorithm(unsigned key = 11) { return *registry.Find(key); }

    // Must stay declared before the two references below, which are bound from it in declaration
    // order. They are aliases, so a change made through them is a change to the centre.
    TestDataCenter center;
    CCoreStorage& storage = center;
    CAlgorithmRegistry& registry = center.Registry();
};

}  // namespace CoreTest
