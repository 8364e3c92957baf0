// Front addresses as RegisterFront takes them: "tcp://host:port", "udp://host:port",
// and the proxy form "socks4|socks5|http://[tcp://|udp://]host:port/user:password@
// proxyhost:proxyport", in which user and password may be percent-encoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace TradeApi {

struct FrontAddress {
    std::string host;  // the front
    std::string port;
    bool udp = false;  // asked for UDP market data (served over TCP all the same)
    std::string proxyKind;  // "", "socks4", "socks5" or "http"
    std::string proxyHost;
    std::string proxyPort;
    std::string proxyUser;      // decoded
    std::string proxyPassword;  // decoded

    bool ViaProxy() const { return !proxyKind.empty(); }
    // The address for logs: the proxy password never appears.
    std::string Describe() const;
};

// Nothing when the text is not one of the forms above (unknown scheme, no port, a
// port that is not a number from 1 to 65535, bad percent-encoding).
std::optional<FrontAddress> ParseFrontAddress(std::string_view text);

}  // namespace TradeApi
