// One call of a trader API request method with its own copy of the filled field, so
// that the gateway can make it now or later (a query deferred behind another).
#pragma once

#include <functional>

#include "tradeapi/TradeApi.h"

namespace Api {

template <class Field>
std::function<int(TradeApi::CThostFtdcTraderApi&)> MakeTraderCall(
    int (TradeApi::CThostFtdcTraderApi::*method)(Field*, int), const Field& field, int requestId) {
    return [method, field = Field(field), requestId](TradeApi::CThostFtdcTraderApi& api) mutable {
        return (api.*method)(&field, requestId);
    };
}

}  // namespace Api
