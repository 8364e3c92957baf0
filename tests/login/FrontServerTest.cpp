// Address rows: the address and port rules applied to typed and stored texts.
#include <gtest/gtest.h>

#include "login/FrontServer.h"

// Typed text reaches a row through SetAddressText and SetPortText, stored text through
// MakeFrontServer, and the tests check the address, port and status that result. An edit that
// changes either value resets the status to 未测试; one that repeats it keeps the status.
TEST(FrontServerRules, AddressTextsSplitIntoAddressAndPort) {
    struct Case {
        std::string text;
        std::string address;
        int port;
    } cases[] = {
        {"10.0.0.1:41205", "10.0.0.1", 41205},
        {"tcp://10.0.0.1:41205", "tcp://10.0.0.1", 41205},  // the scheme stays in the address
        {"  10.0.0.1 :  41205 ", "10.0.0.1", 41205},
        {"10.0.0.1", "10.0.0.1", 7},  // no port given: the row keeps its own
        {"10.0.0.1:70000", "10.0.0.1", 0},
        {"host:port", "host:port", 7},
        {"host:12ab", "host:12ab", 7},
        {"host:", "host:", 7},
        {"[::1]:5", "[::1]", 5},
    };
    for (const Case& c : cases) {
        FrontServer row;
        // No text contains port 7, so reading 7 back proves the port was left alone, as with
        // "host:12ab", while 70000 overwrites it with 0.
        row.port = 7;
        SetAddressText(row, c.text);
        EXPECT_EQ(row.address, c.address) << c.text;
        EXPECT_EQ(row.port, c.port) << c.text;
    }
}

TEST(FrontServerRules, StoredTextComesBackAsTheSameRow) {
    for (const char* text : {"10.0.0.1:41205", "tcp://front.example:1", "udp://10.0.0.1:0"}) {
        const FrontServer row = MakeFrontServer(text);
        EXPECT_EQ(GetAddressText(row), text);
        EXPECT_EQ(MakeFrontServer(GetAddressText(row)).GetKey(), row.GetKey());
        EXPECT_EQ(row.status, "未测试");
    }
}

TEST(FrontServerRules, ChangesMakeTheRowUntested) {
    FrontServer row = MakeFrontServer("10.0.0.1:41205");
    row.status = "15ms";
    SetAddressText(row, "10.0.0.1");
    EXPECT_EQ(row.status, "15ms") << "the same address";
    SetPortText(row, "41205");
    EXPECT_EQ(row.status, "15ms") << "the same port";
    SetPortText(row, "41206");
    EXPECT_EQ(row.status, "未测试");
    EXPECT_EQ(row.port, 41206);

    row.status = "连接失败";
    // The port is still 41206, so the new address alone causes the reset.
    SetAddressText(row, "10.0.0.9:41206");
    EXPECT_EQ(row.status, "未测试");
    // Unlike a bad port inside an address text, which keeps the old port, a bad port text stores
    // 0.
    SetPortText(row, "abc");
    EXPECT_EQ(row.port, 0);
    SetPortText(row, "65536");
    EXPECT_EQ(row.port, 0);
}
