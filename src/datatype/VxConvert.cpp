// Plain text/number conversions (classic "C" rules whatever the process locale) and the
// number formatter.
#include "datatype/VxConvert.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace VxDataType {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips leading white space and one sign, as a stream extraction does.
std::string_view SkipSpaceAndSign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return text.substr(i);
}

// The leading digits as an unsigned magnitude; false when there are none or they
// exceed `limit`.
bool ReadMagnitude(std::string_view digits, unsigned long long limit, unsigned long long& out) {
    out = 0;
    std::size_t i = 0;
    for (; i < digits.size() && IsDigit(digits[i]); ++i) {
        out = out * 10 + static_cast<unsigned>(digits[i] - '0');
        if (out > limit) return false;
    }
    return i > 0;
}

}  // namespace

int TextToInt(std::string_view text) {
    bool negative = false;
    std::string_view digits = SkipSpaceAndSign(text, negative);
    unsigned long long limit = negative ? 2147483648ULL : 2147483647ULL;
    unsigned long long magnitude = 0;
    if (!ReadMagnitude(digits, limit, magnitude)) return 0;
    return negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
}

unsigned short TextToUShort(std::string_view text) {
    bool negative = false;
    std::string_view digits = SkipSpaceAndSign(text, negative);
    unsigned long long magnitude = 0;
    if (negative || !ReadMagnitude(digits, USHRT_MAX, magnitude)) return 0;
    return static_cast<unsigned short>(magnitude);
}

double TextToDouble(std::string_view text) {
    bool negative = false;
    std::string_view rest = SkipSpaceAndSign(text, negative);
    // Only decimal notation: "inf", "nan" and hexadecimal forms are not numbers here.
    if (rest.empty() || !(IsDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && IsDigit(rest[1]))))
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (result.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

std::string IntToText(int value) {
    char buf[16];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string DoubleToText(double value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

}  // namespace VxDataType

namespace Utility {

namespace {

// Digits after the point that any double of magnitude 1e-12 or more can need: its exact
// binary expansion ends within 92 places, so further places are all zero.
constexpr int kExactDecimals = 100;
// Room in front of the digits for the sign and up to 13 separators of 41 digits, so the
// text can be laid out in place.
constexpr std::size_t kLead = 16;
constexpr std::size_t kBuffer = kLead + 41 + 1 + kExactDecimals + 2;

// Whether fixed digits ("0.00", "0") show no more than zero.
bool AllZero(const char* digits, const char* end) {
    return std::all_of(digits, end, [](char c) { return c == '0' || c == '.'; });
}

// Lays "[-]I,III.FFF" out at dst from the fixed digits [src, end) ("III.FFF" or "III");
// dst lies before src in the same buffer and never overtakes it. A negative value that
// rounds to zero in every shown place gets no sign: never "-0".
char* LayoutDigits(char* dst, const char* src, const char* end, bool negative, bool grouping) {
    const char* point = std::find(src, end, '.');
    std::size_t intDigits = static_cast<std::size_t>(point - src);
    if (negative && !AllZero(src, end)) *dst++ = '-';
    for (std::size_t i = 0; i < intDigits; ++i) {
        if (grouping && i > 0 && (intDigits - i) % 3 == 0) *dst++ = ',';
        *dst++ = src[i];
    }
    std::size_t fraction = static_cast<std::size_t>(end - point);
    std::memmove(dst, point, fraction);
    return dst + fraction;
}

// The digit path: the value rounded to `decimals` places (to the left of the point when
// negative, as the C runtime's fcvt does), with optional separators.
std::string FormatDigits(double x, int decimals, bool grouping) {
    char buf[kBuffer];
    char* digits = buf + kLead;
    char* end;
    double magnitude = std::fabs(x);
    int extraZeros = 0;
    if (decimals >= 0) {
        int shown = std::min(decimals, kExactDecimals);
        extraZeros = decimals - shown;
        end = std::to_chars(digits, buf + kBuffer, magnitude, std::chars_format::fixed, shown).ptr;
    } else {
        int left = 0;
        for (int n = decimals; n < 0; ++n) {
            double scaled = magnitude * 0.1;
            if (scaled < 1.0) break;
            magnitude = scaled;
            ++left;
        }
        end = std::to_chars(digits, buf + kBuffer, magnitude, std::chars_format::fixed, 0).ptr;
        end = std::fill_n(end, left, '0');
    }
    char* textEnd = LayoutDigits(buf, digits, end, std::signbit(x), grouping);
    std::size_t length = static_cast<std::size_t>(textEnd - buf);
    if (extraZeros == 0) return std::string(buf, length);
    std::string text;
    text.reserve(length + static_cast<std::size_t>(extraZeros));
    text.append(buf, length).append(static_cast<std::size_t>(extraZeros), '0');
    return text;
}

}  // namespace

std::string FormatNumber(double x, int decimals, bool grouping) {
    if (!(x >= -1e40 && x <= 1e40)) return "-";  // also not-a-number
    if (x > -1e-12 && x < 1e-12) x = 0.0;
    if (!grouping) {
        char buf[64];
        if (decimals < 1 && x > -1e9 && x < 1e9) {
            int rounded = static_cast<int>(x < 0 ? x - 0.5 : x + 0.5);
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, rounded).ptr);
        }
        if (decimals == 1 || decimals == 2) {
            auto result = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
            const char* text = buf[0] == '-' && AllZero(buf + 1, result.ptr) ? buf + 1 : buf;  // never "-0.00"
            return std::string(text, static_cast<std::size_t>(result.ptr - text));
        }
    }
    return FormatDigits(x, decimals, grouping);
}

}  // namespace Utility
