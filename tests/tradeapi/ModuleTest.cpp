// The loadable form of the API: a program that loads "ThostApi" from its folder finds
// both creators under their C names, and the objects they make work like the linked ones.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "tradeapi/TradeApi.h"

using namespace TradeApi;

TEST(ThostApiModule, ExportsBothCreators) {
#ifndef THOSTAPI_MODULE
    GTEST_SKIP() << "the module is not built in this configuration";
#else
    void* module = ::dlopen(THOSTAPI_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    using TraderCreator = CThostFtdcTraderApi* (*)(const char*, bool);
    using MdCreator = CThostFtdcMdApi* (*)(const char*, bool, bool);
    auto trader = reinterpret_cast<TraderCreator>(::dlsym(module, "CreateFtdcTraderApi"));
    auto md = reinterpret_cast<MdCreator>(::dlsym(module, "CreateFtdcMdApi"));
    ASSERT_NE(trader, nullptr);
    ASSERT_NE(md, nullptr);
    CThostFtdcTraderApi* t = trader("", false);
    CThostFtdcMdApi* m = md("", false, false);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(m, nullptr);
    // Not connected: requests are refused at once.
    CThostFtdcQryInvestorField q{};
    EXPECT_EQ(t->ReqQryInvestor(&q, 1), kNotConnected);
    EXPECT_STREQ(t->GetTradingDay(), "");
    t->Release();
    m->Release();
    // The module stays loaded, as a program keeps it for later creations.
#endif
}
