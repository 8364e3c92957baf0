// One call of a trader API request method with its own copy of the filled field, so
// that the gateway can make it now or later (a query deferred behind another); and one
// made at once on the caller's field, for fields that hold a password: no copy of it is
// made, and the caller wipes the field after the call.
#pragma once

#include <string.h>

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

template <class Field>
std::function<int(TradeApi::CThostFtdcTraderApi&)> MakeSecretCall(
    int (TradeApi::CThostFtdcTraderApi::*method)(Field*, int), Field& field, int requestId) {
    return [method, &field, requestId](TradeApi::CThostFtdcTraderApi& api) { return (api.*method)(&field, requestId); };
}

// Overwrites a field that held a password, in a way the compiler keeps.
template <class Field>
void WipeField(Field& field) {
    ::explicit_bzero(&field, sizeof field);
}

}  // namespace Api
