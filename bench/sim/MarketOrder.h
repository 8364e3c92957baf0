// The order the broker's load drivers send: one lot at any price, immediate or cancel,
// opening a long or closing today's long.
#pragma once

#include <cstdio>
#include <string>

#include "tradeapi/TradeApi.h"

inline TradeApi::CThostFtdcInputOrderField OneLotMarketOrder(const std::string& investor, const std::string& instrument,
                                                   int ref, bool close) {
    using namespace TradeApi;
    CThostFtdcInputOrderField f{};
    std::snprintf(f.BrokerID, sizeof f.BrokerID, "9999");
    std::snprintf(f.InvestorID, sizeof f.InvestorID, "%s", investor.c_str());
    std::snprintf(f.InstrumentID, sizeof f.InstrumentID, "%s", instrument.c_str());
    std::snprintf(f.OrderRef, sizeof f.OrderRef, "%d", ref);
    f.Direction = close ? Direction::Sell : Direction::Buy;
    f.CombOffsetFlag[0] = close ? OffsetFlag::CloseToday : OffsetFlag::Open;
    f.CombHedgeFlag[0] = HedgeFlag::Speculation;
    f.OrderPriceType = OrderPriceType::AnyPrice;
    f.TimeCondition = TimeCondition::IOC;
    f.VolumeCondition = VolumeCondition::Any;
    f.VolumeTotalOriginal = 1;
    f.MinVolume = 1;
    f.ContingentCondition = ContingentCondition::Immediately;
    f.ForceCloseReason = ForceCloseReason::NotForceClose;
    return f;
}
