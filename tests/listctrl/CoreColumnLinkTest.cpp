// The cancel-lock and cancel-count columns against the real trading core: the flag of
// the core's stored order and its count of cancelled orders, nothing while no core exists.
#include <gtest/gtest.h>

#include "ProgramFolder.h"
#include "core/VxCore.h"
#include "datatype/VxMarket.h"
#include "listctrl/CoreColumnLink.h"
#include "listctrl/columns/CoreColumns.h"
#include "platform/MessageCore.h"

using namespace VxDataType;

TEST(CoreColumnLink, ReadsAndWritesTheCoresOrdersAndCounts) {
    // The core reads the settings: a private program folder keeps them out of the user's.
    VxTest::ProgramFolder();
    InstallCoreColumnLink();
    CVxStructOrder row;
    row.UniqueID = CVxOrderUniqueID::FromGroup(1, 1);
    row.InstrumentID = "IF2406";
    row.ExchangeID = CVxEnumExchangeType::CFFEX;
    row.OrderKind = CVxEnumOrderKind::Ordinary;
    row.OrderStatus = CVxEnumOrderStatus::NoTrade;
    CVxStructQuote quote;
    quote.InstrumentID = "IF2406";

    ASSERT_FALSE(CVxCore::HasInstance());
    EXPECT_EQ(GetOrderCancelLockText(row), "");
    EXPECT_EQ(GetQuoteCancelCount(quote), 0);
    EXPECT_FALSE(CVxCore::HasInstance());  // reading never makes the core

    CVxCore& core = CVxCore::CreateInstance(nullptr, std::string());
    CVxStructOrder* stored = core.OnOrder(row);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GetOrderCancelLockText(row), "0");
    SetOrderCancelLockText(row, "1");
    EXPECT_TRUE(core.FindOrder(row.UniqueID)->CancelLock);
    EXPECT_EQ(GetOrderCancelLockText(row), "1");

    CVxStructOrder cancelled = row;
    cancelled.UniqueID = CVxOrderUniqueID::FromGroup(1, 2);
    cancelled.OrderStatus = CVxEnumOrderStatus::Canceled;
    core.OnOrder(cancelled);
    EXPECT_EQ(GetQuoteCancelCount(quote), 1);

    CVxCore::Shutdown();
    Platform::PumpMessages();
    EXPECT_EQ(GetOrderCancelLockText(row), "");
    EXPECT_EQ(GetQuoteCancelCount(quote), 0);
    SetCoreColumnLink(CCoreColumnLink());
    CConfigBase::SetErrorReporter(nullptr);
}
