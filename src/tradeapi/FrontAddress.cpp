// Parsing of front addresses, with percent-decoding of the proxy credentials.
#include "tradeapi/FrontAddress.h"

#include <cctype>

namespace TradeApi {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Turns each %XX into one byte: "%40" gives 4 * 16 + 0 = 64, which is '@'. A '+' stays a plus. On
// failure, out keeps what was decoded so far.
bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must lie inside the text: in "a%4" the percent sign is at 1, and 1 + 2
        // reaches the size 3, so it fails.
        if (i + 2 >= in.size()) return false;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// "host:port" or "[v6host]:port".
bool SplitHostPort(std::string_view s, std::string& host, std::string& port) {
    std::size_t colon;
    if (!s.empty() && s.front() == '[') {
        std::size_t close = s.find(']');
        if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':')
            return false;
        // The brackets are dropped, so "[::1]:80" gives host "::1" and port "80".
        host = std::string(s.substr(1, close - 1));
        colon = close + 1;
    } else {
        // Splitting at the last colon leaves any earlier ones in the host.
        colon = s.rfind(':');
        if (colon == std::string_view::npos) return false;
        host = std::string(s.substr(0, colon));
    }
    port = std::string(s.substr(colon + 1));
    // Five digits at most keep the value below 100000, so the sum cannot overflow a long. Leading
    // zeros pass and stay in the port text.
    if (host.empty() || port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

}  // namespace

std::string FrontAddress::Describe() const {
    std::string text = (udp ? "udp://" : "tcp://") + host + ":" + port;
    if (ViaProxy()) text = proxyKind + "://" + text + " via " + proxyHost + ":" + proxyPort;
    return text;
}

std::string MaskedFrontAddress(std::string_view text) {
    std::size_t at = text.rfind('@');
    if (at == std::string_view::npos) return std::string(text);
    // The credentials begin after the "/" that ends the front's host and port; without
    // one, after the scheme (or at the start).
    std::size_t begin = text.find("://");
    begin = begin == std::string_view::npos ? 0 : begin + 3;
    if (StartsWith(text.substr(begin), "tcp://") || StartsWith(text.substr(begin), "udp://")) begin += 6;
    std::size_t slash = text.find('/', begin);
    if (slash != std::string_view::npos && slash < at) begin = slash + 1;
    return std::string(text.substr(0, begin)) + "***" + std::string(text.substr(at));
}

std::optional<FrontAddress> ParseFrontAddress(std::string_view text) {
    FrontAddress a;
    std::size_t scheme = text.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    std::string kind(text.substr(0, scheme));
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = text.substr(scheme + 3);
    if (kind == "tcp" || kind == "udp") {
        a.udp = kind == "udp";
        if (!SplitHostPort(rest, a.host, a.port)) return std::nullopt;
        return a;
    }
    if (kind != "socks4" && kind != "socks5" && kind != "http") return std::nullopt;
    a.proxyKind = kind;
    if (StartsWith(rest, "udp://")) {
        a.udp = true;
        rest.remove_prefix(6);
    } else if (StartsWith(rest, "tcp://")) {
        rest.remove_prefix(6);
    }
    // The first slash ends the front's address, so further slashes may stand unescaped in the
    // password.
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (!SplitHostPort(rest.substr(0, slash), a.host, a.port)) return std::nullopt;
    std::string_view proxy = rest.substr(slash + 1);
    // The credentials end at the last '@' (an unescaped '@' in them cannot be told apart
    // from the separator, the last one is the separator).
    std::size_t at = proxy.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view credentials = proxy.substr(0, at);
    // The first colon ends the user name and later ones belong to the password: "u:a:b" gives "u"
    // and "a:b". With no colon, everything is the user name and the password is empty.
    std::size_t colon = credentials.find(':');
    std::string_view user = credentials.substr(0, colon);
    std::string_view password =
        colon == std::string_view::npos ? std::string_view() : credentials.substr(colon + 1);
    // Decoding comes after splitting, so an encoded "%3A" or "%40" ends up in the credentials as a
    // plain character and is not taken for a separator.
    if (!Unescape(user, a.proxyUser) || !Unescape(password, a.proxyPassword)) return std::nullopt;
    if (!SplitHostPort(proxy.substr(at + 1), a.proxyHost, a.proxyPort)) return std::nullopt;
    return a;
}

}  // namespace TradeApi
