// The loadable form of the API ("ThostApi" in the program folder): the two creators
// with C names, as a program looks them up in a library it loads at run time.
#include "tradeapi/TradeApi.h"

extern "C" {

__attribute__((visibility("default"))) TradeApi::CThostFtdcTraderApi* CreateFtdcTraderApi(
    const char* pszFlowPath, bool bIsUsingUdp) {
    return TradeApi::CThostFtdcTraderApi::CreateFtdcTraderApi(pszFlowPath, bIsUsingUdp);
}

__attribute__((visibility("default"))) TradeApi::CThostFtdcMdApi* CreateFtdcMdApi(
    const char* pszFlowPath, bool bIsUsingUdp, bool bIsMulticast) {
    return TradeApi::CThostFtdcMdApi::CreateFtdcMdApi(pszFlowPath, bIsUsingUdp, bIsMulticast);
}

}
