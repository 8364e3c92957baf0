// GBK text fields of the trading API.
#include "api/ApiText.h"

#include <algorithm>

#include "platform/TextCodec.h"

namespace Api {

std::string FromApiText(const char* field, std::size_t size) {
    return Platform::GbkToUtf8(std::string_view(field, ::strnlen(field, size)));
}

void ToApiText(char* field, std::size_t size, std::string_view utf8, std::size_t maxBytes) {
    if (size == 0) return;
    std::memset(field, 0, size);
    const std::string gbk = Platform::Utf8ToGbk(utf8);
    const std::size_t n = Platform::GbkPrefixLength(gbk, std::min(maxBytes, size - 1));
    std::memcpy(field, gbk.data(), n);
}

bool ToApiSecret(char* field, std::size_t size, std::string_view utf8, std::size_t maxBytes) {
    if (size == 0) return utf8.empty();
    std::memset(field, 0, size);
    std::string gbk = Platform::Utf8ToGbk(utf8);
    const std::size_t n = Platform::GbkPrefixLength(gbk, std::min(maxBytes, size - 1));
    std::memcpy(field, gbk.data(), n);
    const bool whole = n == gbk.size();
    Platform::WipeString(gbk);
    return whole;
}

void ToApiSecret(char* field, std::size_t size, const Platform::CMaskedSecret& secret, std::size_t maxBytes) {
    char clear[Platform::CMaskedSecret::kCapacity + 1];
    secret.Unmask(clear);
    ToApiSecret(field, size, std::string_view(clear, ::strnlen(clear, sizeof clear)), maxBytes);
    Platform::WipeBytes(clear, sizeof clear);
}

}  // namespace Api
