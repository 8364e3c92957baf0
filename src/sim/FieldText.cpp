// GBK-aware copies into fixed fields and number formatting.
#include "sim/FieldText.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "platform/TextCodec.h"

namespace Sim {

void CopyGbk(char* field, std::size_t size, std::string_view gbk) {
    if (size == 0) return;
    // Most texts fit whole: only a longer one is cut, on a character boundary.
    std::size_t n = gbk.size() < size ? gbk.size() : Platform::GbkPrefixLength(gbk, size - 1);
    std::memcpy(field, gbk.data(), n);
    std::memset(field + n, 0, size - n);
}

void CopyUtf8(char* field, std::size_t size, std::string_view utf8) {
    // The broker sets the same few texts again and again (each order's status, the
    // errors' messages): each is converted once and kept, up to kKept of them a thread;
    // any further text is converted each time.
    constexpr std::size_t kKept = 256;
    thread_local std::map<std::string, std::string, std::less<>> kept;
    auto it = kept.find(utf8);
    if (it != kept.end()) {
        CopyGbk(field, size, it->second);
        return;
    }
    std::string gbk = Platform::Utf8ToGbk(utf8);
    CopyGbk(field, size, gbk);
    if (kept.size() < kKept) kept.emplace(std::string(utf8), std::move(gbk));
}

std::vector<std::string> GbkChunks(const std::string& gbk, std::size_t maxBytes) {
    std::vector<std::string> out;
    std::string_view rest(gbk);
    while (!rest.empty()) {
        std::size_t n = Platform::GbkPrefixLength(rest, maxBytes);
        if (n == 0) n = 1;  // a broken lead byte at the end of a piece
        out.emplace_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    return out;
}

std::string Fixed(double value, int decimals) {
    char buf[64];
    if (value > -1e-9 && value < 0) value = 0;  // no "-0.00"
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace Sim
