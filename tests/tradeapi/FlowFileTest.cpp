// The flow-position file reads back what was written and refuses what it cannot hold.
#include "tradeapi/FlowFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

using namespace TradeApi;

TEST(FlowFile, RoundTripAndBadContent) {
    std::string prefix = ::testing::TempDir() + "flowtest" + std::to_string(::getpid()) + "_";
    std::string file = FlowFileName(prefix);
    FlowPosition pos;
    EXPECT_FALSE(ReadFlowPosition(file, pos));

    ASSERT_TRUE(WriteFlowPosition(file, {"20240102", "9999", "000001", 57}));
    ASSERT_TRUE(ReadFlowPosition(file, pos));
    EXPECT_EQ(pos.tradingDay, "20240102");
    EXPECT_EQ(pos.brokerID, "9999");
    EXPECT_EQ(pos.userID, "000001");
    EXPECT_EQ(pos.sequence, 57);

    EXPECT_FALSE(WriteFlowPosition(file, {"20240102", "99 99", "u", 1}));
    EXPECT_FALSE(WriteFlowPosition(file, {"", "9999", "u", 1}));

    std::ofstream(file) << "20240102 9999 000001 -4\n";
    EXPECT_FALSE(ReadFlowPosition(file, pos));
    std::ofstream(file) << "garbage\n";
    EXPECT_FALSE(ReadFlowPosition(file, pos));
    EXPECT_TRUE(pos.tradingDay.empty());
    std::remove(file.c_str());
}
