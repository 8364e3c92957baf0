// Strict readers of edited cell texts: numbers, integers, date-times, enumeration names
// and the two order descriptors.
#include "listctrl/columns/ColumnValue.h"

#include <charconv>
#include <limits>

namespace VxDataType::Column {

namespace {

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    // Text made only of blanks has no last character to find, so it returns here as empty.
    if (first == std::string_view::npos) return std::string_view();
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The text without surrounding blanks and one leading "+" (not before another sign);
// false when nothing is left.
bool Unsigned(std::string_view& text) {
    text = Trim(text);
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // from_chars accepts no leading "+", so one is removed above. Without this check "+-5"
        // would then be read as -5.
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) return false;
    }
    return !text.empty();
}

template <class N>
bool ReadWhole(std::string_view text, N& out) {
    N value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reading has to reach the end of the text: "12x" stops at the "x" and fails, as does a value
    // too large for N. The result sits in a local until then, so out keeps its old value.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace

bool ParseNumber(std::string_view text, double& out) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        // "1,234.5" becomes "1234.5", while a lone "," leaves nothing and is refused by Unsigned.
        if (c != ',') digits += c;
    }
    std::string_view view(digits);
    double value = 0.0;
    // from_chars also reads "inf" and "nan" as doubles, so a successful read still has to pass
    // IsValidNumber.
    if (!Unsigned(view) || !ReadWhole(view, value) || !IsValidNumber(value)) return false;
    out = value;
    return true;
}

bool ParseInt(std::string_view text, int& out) {
    long long value = 0;
    if (!Unsigned(text) || !ReadWhole(text, value)) return false;
    // The wider type lets 2147483648 be read and then refused here, before the cast could change
    // its value.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseUnsigned(std::string_view text, std::uint32_t& out) {
    // For an unsigned type from_chars takes no minus sign, so "-1" fails instead of wrapping
    // round.
    return Unsigned(text) && ReadWhole(text, out);
}

bool ParseDateTime(std::string_view text, CVxTypeDateTime& out) {
    // Six integers separated by "/", "/", " ", ":", ":" (blanks only between date and time).
    static constexpr char kSeparators[] = {'/', '/', ' ', ':', ':'};
    int parts[6] = {};
    text = Trim(text);
    for (int i = 0; i < 6; ++i) {
        // Each part runs up to its separator and the last takes the rest: "2024/3/5 9:30:00" gives
        // 2024, 3, 5, 9, 30, 0. A blank inside a part fails in ReadWhole.
        std::size_t end = i < 5 ? text.find(kSeparators[i]) : text.size();
        if (end == std::string_view::npos) return false;
        std::string_view part = text.substr(0, end);
        if (part.empty() || part[0] == '+' || part[0] == '-' || !ReadWhole(part, parts[i])) return false;
        text.remove_prefix(end);
        if (i < 5) {
            text.remove_prefix(1);
            // Extra blanks are dropped only after the day, so the hour may follow several of them.
            if (i == 2) text = Trim(text);
        }
    }
    const int year = parts[0], month = parts[1], day = parts[2], hour = parts[3], minute = parts[4], second = parts[5];
    if (year < 1990 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    // No lower bounds are needed, because signed parts were refused above.
    if (hour > 23 || minute > 59 || second > 59) return false;
    // Both setters wait until every field has passed, so a refused text changes nothing.
    out.SetDate(year, month, day);
    out.SetTime(hour, minute, second);
    return true;
}

bool ParseEnumCode(const CVxTextMap& map, std::string_view text, int& code) {
    for (const auto& [rowCode, rowText] : map) {
        // Table texts go first and must match exactly, blanks included; a display text that looks
        // like a number therefore wins over the code of that number.
        if (rowText == text) {
            code = rowCode;
            return true;
        }
    }
    return ParseInt(text, code);
}

bool ParsePriceDescriptor(std::string_view text, CVxDescriptorPrice& value) {
    int kind = 0;
    // The kind is read into a local, and value is touched only once the text is known to name a
    // kind or to be a number.
    if (CVxDescriptorPrice::DescType::FromString(text, kind)) {
        value.kind = kind;  // adjustment and price stay
        value.fixed = false;
        return true;
    }
    double price = 0.0;
    if (!ParseNumber(text, price)) return false;
    value.price.value = price;
    // A typed number switches the descriptor to a fixed price of kind Limit, whatever kind it had
    // before.
    value.fixed = true;
    value.kind = CVxDescriptorPrice::DescType::Limit;
    return true;
}

bool ParseVolumeDescriptor(std::string_view text, CVxDescriptorVolume& value) {
    int kind = 0;
    if (CVxDescriptorVolume::DescType::FromString(text, kind)) {
        value.kind = kind;  // the volume stays
        value.fixed = false;
        return true;
    }
    double volume = 0.0;
    if (!ParseNumber(text, volume)) return false;
    value.volume.value = volume;
    // As with prices, a typed number sets volume, flag and kind together, so none of them is left
    // over from the earlier choice.
    value.fixed = true;
    value.kind = CVxDescriptorVolume::DescType::Given;
    return true;
}

}  // namespace VxDataType::Column
