// Where the wrapper gets its API objects: the trading API library linked into the
// program, the alternative library "ThostApi.so" in the program folder, or, in tests,
// objects of the test's own making.
#pragma once

#include <string>

#include "tradeapi/TradeApi.h"

namespace Api {

class IApiFactory {
public:
    virtual ~IApiFactory() = default;
    // Either may return null: the wrapper then has no object of that kind. useLibrary
    // asks for the object from the alternative library (the gateway asks when its first
    // trading front begins "tcp://localhost").
    virtual TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string& flowPath, bool useLibrary) = 0;
    virtual TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string& flowPath, bool udp, bool useLibrary) = 0;
};

// The libraries: asked for the alternative one, a trader creation loads it from the
// program folder when it is not loaded yet (a failed load is tried again next time; a
// loaded library is never freed) and takes its "CreateFtdcTraderApi"; a market-data
// creation never loads it and takes its "CreateFtdcMdApi" only when it is loaded.
// Otherwise, and when the library or its creator is missing (logged), the linked
// library's creator is used; its trader object gets its flow path again through the
// set-up call right after creation.
IApiFactory& LibraryApiFactory();

// The file name of the alternative library in the program folder.
constexpr const char* kApiLibraryName = "ThostApi.so";

}  // namespace Api
