// Where the wrapper gets its API objects: the trading API library linked into the
// program, or, in tests, objects of the test's own making.
#pragma once

#include <string>

#include "tradeapi/TradeApi.h"

namespace Api {

class IApiFactory {
public:
    virtual ~IApiFactory() = default;
    // Either may return null: the wrapper then has no object of that kind.
    virtual TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string& flowPath) = 0;
    virtual TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string& flowPath, bool udp) = 0;
};

// The linked library: the trader object gets its flow path again through the set-up
// call right after creation.
IApiFactory& LibraryApiFactory();

}  // namespace Api
