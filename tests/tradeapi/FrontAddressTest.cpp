// Front addresses: the plain forms, the proxy form with encoded credentials, texts that
// are refused, and the credentials kept out of the logs.
#include "tradeapi/FrontAddress.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tradeapi/ClientOptions.h"
#include "tradeapi/TradeApi.h"

using namespace TradeApi;

// Parses address texts on their own first, then sends some of them through a live API object. The
// first two tests look at the parts ParseFrontAddress returns, or at its empty result. The last
// compares MaskedFrontAddress and Describe with exact texts, then registers fronts with a trader
// API object and searches what the log handler collected. That handler refers to locals of the
// test, so it is set before the object exists and taken away after Release.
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

    // The brackets keep the colons of an IPv6 address apart from the one before the port; the host
    // is stored without them.
    a = ParseFrontAddress("tcp://[::1]:5000");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "::1");

    // The separators are found before the escapes are decoded, so credentials may hold separators
    // themselves: "p%3Aw%2Fd%25" reads as "p:w/d%" and its %3A does not end the user name.
    a = ParseFrontAddress("socks5://180.1.2.3:41205/us%40er:p%3Aw%2Fd%25@10.1.1.1:1080");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->proxyKind, "socks5");
    EXPECT_EQ(a->host, "180.1.2.3");
    EXPECT_EQ(a->proxyUser, "us@er");
    EXPECT_EQ(a->proxyPassword, "p:w/d%");
    EXPECT_EQ(a->proxyHost, "10.1.1.1");
    EXPECT_EQ(a->proxyPort, "1080");
    EXPECT_EQ(a->Describe().find("p:w/d%"), std::string::npos) << "the password never shows";

    // The outer type names the proxy and the inner one the front's transport; "/:@" is an empty
    // user and password, which is accepted.
    a = ParseFrontAddress("http://udp://md.example:41213/:@proxy:3128");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->udp);
    EXPECT_EQ(a->proxyKind, "http");
    EXPECT_TRUE(a->proxyUser.empty());
}

TEST(FrontAddress, RefusedTexts) {
    // A port must be a whole number from 1 to 65535, so 0, 70000 and "41x05" all fail; "u%4" fails
    // because an escape needs two hex digits.
    for (const char* text :
         {"", "localhost:41205", "tcp://localhost", "tcp://localhost:", "tcp://:41205",
          "tcp://localhost:0", "tcp://localhost:70000", "tcp://localhost:41x05", "ftp://a:1",
          "socks5://a:1", "socks5://a:1/u:p@proxy", "socks5://a:1/u%4:p@proxy:1", "tcp://[::1:5"}) {
        EXPECT_FALSE(ParseFrontAddress(text)) << text;
    }
}

// The proxy's user and password never reach a log: not from an address text that is
// refused (no type, no port), not from a front's description, not when connecting
// through the proxy fails.
TEST(FrontAddress, ProxyCredentialsAreMaskedWhereverAnAddressIsLogged) {
    // The mask runs up to the last '@', so an unencoded "tr@der:p@ss@proxy:3128" leaves only
    // "***@proxy:3128".
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"socks5://10.0.0.1:41205/alice:s3cret@10.1.1.1:1080", "socks5://10.0.0.1:41205/***@10.1.1.1:1080"},
        {"://10.0.0.1:41205/alice:s3cret@10.1.1.1:1080", "://10.0.0.1:41205/***@10.1.1.1:1080"},
        {"socks5://10.0.0.1:41205/alice:s3cret@10.1.1.1:", "socks5://10.0.0.1:41205/***@10.1.1.1:"},
        {"http://udp://md:41213/tr@der:p@ss@proxy:3128", "http://udp://md:41213/***@proxy:3128"},
        {"alice:s3cret@10.1.1.1:1080", "***@10.1.1.1:1080"},
        {"tcp://10.0.0.1:41205", "tcp://10.0.0.1:41205"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskedFrontAddress(c.text), c.masked) << c.text;
    auto parsed = ParseFrontAddress(cases[0].text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Describe(), "socks5://tcp://10.0.0.1:41205 via 10.1.1.1:1080");

    // A proxy port where nothing listens: the connection fails and is logged.
    int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one. The socket is bound but never listens, and stays
    // open until the end so that nothing else can take the port meanwhile.
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    ::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &length);
    const std::string proxy = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    std::mutex mutex;
    std::vector<std::string> lines;
    SetLogHandler([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    SetReconnectDelay(20);
    auto* api = CThostFtdcTraderApi::CreateFtdcTraderApi("");
    // The first text lacks a type and the second ends at the colon before the proxy's port, so
    // only the third gives a front to connect to.
    for (std::string front : {std::string("://10.0.0.1:41205/alice:s3cret@") + proxy,
                              std::string("socks5://10.0.0.1:41205/alice:s3cret@") + proxy.substr(0, proxy.find(':') + 1),
                              std::string("socks5://10.0.0.1:41205/alice:s3cret@") + proxy})
        api->RegisterFront(&front[0]);
    api->Init();
    auto said = [&](const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    // Waits at most 500 times 10 ms, about 5 seconds, and stops as soon as the proxy shows up in a
    // line.
    for (int i = 0; i < 500 && !said("via " + proxy); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    api->Release();
    SetLogHandler({});
    ::close(closed);
    // These two must hold first: with an empty log the searches below would pass without having
    // checked anything.
    EXPECT_TRUE(said("ignoring the front address"));
    EXPECT_TRUE(said("via " + proxy));
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("alice"), std::string::npos) << l;
        EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
    }
}
