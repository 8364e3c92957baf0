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
    // The address for logs: the proxy's user and password never appear.
    std::string Describe() const;
};

// An address text as given, for logs, with whatever stands where the proxy form keeps
// user and password (between the front's "/" and the last "@") replaced by "***"; also
// for texts that are no valid address.
std::string MaskedFrontAddress(std::string_view text);

// Nothing when the text is not one of the forms above (unknown scheme, no port, a
// port that is not a number from 1 to 65535, bad percent-encoding).
std::optional<FrontAddress> ParseFrontAddress(std::string_view text);

}  // namespace TradeApi
