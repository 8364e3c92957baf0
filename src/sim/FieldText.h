// Text in the API's fixed fields: GBK, cut on a character boundary, always terminated.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Sim {

void CopyGbk(char* field, std::size_t size, std::string_view gbk);

template <std::size_t N>
void SetText(char (&field)[N], std::string_view gbk) {
    CopyGbk(field, N, gbk);
}

// A text field copied whole into one of the same size: for a field the broker set itself
// (SetText fills what follows the text with zeros), the same as SetText and cheaper.
template <std::size_t N>
void CopyField(char (&field)[N], const char (&from)[N]) {
    std::memcpy(field, from, N);
    field[N - 1] = 0;
}

// A whole number's decimal text (as std::to_string writes it), without an allocation.
template <std::size_t N>
void SetNumber(char (&field)[N], long long number) {
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, number);
    SetText(field, std::string_view(text, static_cast<std::size_t>(end.ptr - text)));
}

void CopyUtf8(char* field, std::size_t size, std::string_view utf8);

// UTF-8 text, converted to GBK for the field.
template <std::size_t N>
void SetUtf8(char (&field)[N], std::string_view utf8) {
    CopyUtf8(field, N, utf8);
}

// The text of a field (up to its terminating zero).
template <std::size_t N>
std::string Text(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field, n);
}

// "%.*f" of a price or amount.
std::string Fixed(double value, int decimals);

}  // namespace Sim

namespace Sim {

// GBK text cut into pieces of at most `maxBytes`, never inside a character.
std::vector<std::string> GbkChunks(const std::string& gbk, std::size_t maxBytes);

}  // namespace Sim
