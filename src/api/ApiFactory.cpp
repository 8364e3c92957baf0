// The factory of the linked trading API library.
#include "api/ApiFactory.h"

namespace Api {
namespace {

class LibraryFactory final : public IApiFactory {
public:
    TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string& flowPath) override {
        TradeApi::CThostFtdcTraderApi* api = TradeApi::CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str(), false);
        if (api) api->SetFlowPath(flowPath.c_str());
        return api;
    }
    TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string& flowPath, bool udp) override {
        return TradeApi::CThostFtdcMdApi::CreateFtdcMdApi(flowPath.c_str(), udp);
    }
};

}  // namespace

IApiFactory& LibraryApiFactory() {
    static LibraryFactory factory;
    return factory;
}

}  // namespace Api
