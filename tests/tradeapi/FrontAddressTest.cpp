// Front addresses: the plain forms, the proxy form with encoded credentials, and texts
// that are refused.
#include "tradeapi/FrontAddress.h"

#include <gtest/gtest.h>

using namespace TradeApi;

TEST(FrontAddress, PlainAndProxyForms) {
    auto a = ParseFrontAddress("tcp://localhost:41205");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "localhost");
    EXPECT_EQ(a->port, "41205");
    EXPECT_FALSE(a->udp);
    EXPECT_FALSE(a->ViaProxy());

    a = ParseFrontAddress("udp://10.0.0.1:41213");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->udp);

    a = ParseFrontAddress("tcp://[::1]:5000");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "::1");

    a = ParseFrontAddress("socks5://180.1.2.3:41205/us%40er:p%3Aw%2Fd%25@10.1.1.1:1080");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->proxyKind, "socks5");
    EXPECT_EQ(a->host, "180.1.2.3");
    EXPECT_EQ(a->proxyUser, "us@er");
    EXPECT_EQ(a->proxyPassword, "p:w/d%");
    EXPECT_EQ(a->proxyHost, "10.1.1.1");
    EXPECT_EQ(a->proxyPort, "1080");
    EXPECT_EQ(a->Describe().find("p:w/d%"), std::string::npos) << "the password never shows";

    a = ParseFrontAddress("http://udp://md.example:41213/:@proxy:3128");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->udp);
    EXPECT_EQ(a->proxyKind, "http");
    EXPECT_TRUE(a->proxyUser.empty());
}

TEST(FrontAddress, RefusedTexts) {
    for (const char* text :
         {"", "localhost:41205", "tcp://localhost", "tcp://localhost:", "tcp://:41205",
          "tcp://localhost:0", "tcp://localhost:70000", "tcp://localhost:41x05", "ftp://a:1",
          "socks5://a:1", "socks5://a:1/u:p@proxy", "socks5://a:1/u%4:p@proxy:1", "tcp://[::1:5"}) {
        EXPECT_FALSE(ParseFrontAddress(text)) << text;
    }
}
