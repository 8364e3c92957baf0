// Text forms of the value types that need more than the shared formatter.
#include "datatype/VxTypes.h"

#include <charconv>
#include <cmath>

#include "platform/TextCodec.h"

namespace VxDataType {

bool OldRiskAlgFlag = false;

void AssignFixedText(char* field, std::size_t size, std::string_view text, std::size_t gbkLimit) {
    std::memset(field, 0, size);
    if (size == 0) return;
    std::size_t length = Platform::Utf8PrefixLength(text, size - 1);
    // Drop whole characters from the end until the GBK bytes fit the limit. A character
    // takes no more bytes in GBK than in UTF-8, so a text whose UTF-8 fits has nothing
    // to measure.
    while (gbkLimit > 0 && length > gbkLimit && Platform::GbkLength(text.substr(0, length)) > gbkLimit)
        length = Platform::Utf8PrefixLength(text, length - 1);
    std::memcpy(field, text.data(), length);
}

namespace {

// printf "%g" in the classic locale.
std::string ShortG(double value) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6).ptr);
}

// The formatted value × 100 and "%" ("-%" for no value).
std::string PercentText(double fraction, int decimals, bool grouping) {
    return Utility::FormatNumber(fraction * 100, decimals, grouping) + "%";
}

// Rates: "-" unless in (-1e-10, 1e20), empty for zero.
bool RateText(double value, std::string& text) {
    if (!(value > -1e-10 && value < 1e20)) {
        text = "-";
        return false;
    }
    if (!(value > 1e-10)) {
        text.clear();
        return false;
    }
    return true;
}

}  // namespace

std::string CVxTypePercent::ToString() const {
    if (!IsValidNumber(value)) return "-%";
    return PercentText(value, decimals, grouping);
}

CVxTypeVolume MultiplyVolume(double multiple, const CVxTypeVolume& volume) {
    double product = multiple * volume.value + 0.1;
    return CVxTypeVolume(IsValidNumber(product) ? std::trunc(product) : kNoValue, 0, false);
}

std::string CVxTypeSRatioByMoney::ToString() const {
    std::string text;
    return RateText(value, text) ? ShortG(value * 100) + "%" : text;
}

std::string CVxTypeSRatioByVolume::ToString() const {
    std::string text;
    return RateText(value, text) ? ShortG(value) : text;
}

std::string CVxTypeAccountRisk::ToString() const {
    if (!IsValidNumber(value)) return "-";
    double shown = value;
    if (OldRiskAlgFlag) {
        if (IsZeroNumber(value)) return std::string();
        shown = 1.0 / value;
    }
    return PercentText(shown, 1, false);
}

std::string CVxTypeInstrumentID::ToString() const {
    std::string_view id = View();
    std::size_t blank = id.find(' ');
    if (blank != std::string_view::npos) {
        std::size_t amp = id.find('&');
        if (amp != std::string_view::npos && amp > blank) {
            std::string text(id.substr(blank + 1, amp - blank - 1));
            text.push_back('/');
            text.append(id.substr(amp + 1));
            return text;
        }
    }
    return std::string(id);
}

}  // namespace VxDataType
