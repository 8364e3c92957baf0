// The value types every record, list cell, settings value and topic carries: typed
// numbers with their display format, plain numbers and flags, fixed-width ids and
// texts, messages, date-times and prompt sounds, with their text forms.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "datatype/VxConvert.h"
#include "datatype/VxDateTime.h"
#include "datatype/VxFixedText.h"
#include "datatype/VxSound.h"

namespace VxDataType {

// Set at each login from the broker's "IsOldRiskAlg": the account risk is then shown as
// its reciprocal. Written and read on the GUI thread.
extern bool OldRiskAlgFlag;

// ---- Typed numbers: a value with the decimals and grouping of its text. ----

class CVxTypeNumber {
public:
    double value;
    int decimals;
    bool grouping;

    constexpr CVxTypeNumber(double v, int d, bool g) : value(v), decimals(d), grouping(g) {}

    std::string ToString() const { return Utility::FormatNumber(value, decimals, grouping); }
    // The stored form in XML files: the shortest text that reads back as the same value,
    // never the display text ("1,234.50" would read back as 1).
    std::string ToXmlText() const { return DoubleToText(value); }
    // Reads the value; decimals and grouping stay.
    bool FromString(std::string_view text) {
        value = TextToDouble(text);
        return true;
    }
    bool IsValid() const { return IsValidNumber(value); }
    bool IsZero() const { return IsZeroNumber(value); }
};

// A price: 2 decimals, no grouping; no value until set.
class CVxTypePrice : public CVxTypeNumber {
public:
    constexpr CVxTypePrice() : CVxTypeNumber(kNoValue, 2, false) {}
    constexpr explicit CVxTypePrice(double v, int d = 2, bool g = false) : CVxTypeNumber(v, d, g) {}

    bool operator<(const CVxTypePrice& other) const { return value < other.value; }
    bool operator>(double other) const { return value > other; }
    // Prices within 0.001 of each other are the same price.
    bool operator==(const CVxTypePrice& other) const { return std::fabs(value - other.value) < 0.001; }
    bool operator!=(const CVxTypePrice& other) const { return !(*this == other); }
    CVxTypePrice operator-(const CVxTypePrice& other) const { return CVxTypePrice(value - other.value, decimals, grouping); }
};

// An amount of money: 2 decimals with thousands separators.
class CVxTypeMoney : public CVxTypeNumber {
public:
    constexpr CVxTypeMoney() : CVxTypeNumber(0.0, 2, true) {}
    constexpr explicit CVxTypeMoney(double v, int d = 2, bool g = true) : CVxTypeNumber(v, d, g) {}
    // The product a × b as money (2 decimals, grouping on).
    CVxTypeMoney(const CVxTypeNumber& a, const CVxTypeNumber& b) : CVxTypeNumber(a.value * b.value, 2, true) {}

    CVxTypeMoney operator+(const CVxTypeMoney& other) const { return CVxTypeMoney(value + other.value, decimals, grouping); }
    CVxTypeMoney operator-(const CVxTypeMoney& other) const { return CVxTypeMoney(value - other.value, decimals, grouping); }
};

// A number of contracts (held as a double): 0 decimals, no grouping; no value until set.
class CVxTypeVolume : public CVxTypeNumber {
public:
    constexpr CVxTypeVolume() : CVxTypeNumber(kNoValue, 0, false) {}
    constexpr explicit CVxTypeVolume(double v, int d = 0, bool g = false) : CVxTypeNumber(v, d, g) {}

    // Volumes within 0.001 of each other are the same volume.
    bool operator!=(const CVxTypeVolume& other) const { return !(std::fabs(value - other.value) < 0.001); }
    bool operator==(const CVxTypeVolume& other) const { return !(*this != other); }
    CVxTypeVolume operator+(double amount) const { return CVxTypeVolume(value + amount, decimals, grouping); }
};

// A contract size: 0 decimals, no grouping.
class CVxTypeMultiple : public CVxTypeNumber {
public:
    constexpr CVxTypeMultiple() : CVxTypeNumber(1.0, 0, false) {}
    constexpr explicit CVxTypeMultiple(double v, int d = 0, bool g = false) : CVxTypeNumber(v, d, g) {}
};

// A fraction shown as a percentage ("12.34%"); "-" when it has no value.
class CVxTypePercent : public CVxTypeNumber {
public:
    constexpr CVxTypePercent() : CVxTypeNumber(kNoValue, 2, false) {}
    constexpr explicit CVxTypePercent(double v, int d = 2, bool g = false) : CVxTypeNumber(v, d, g) {}
    std::string ToString() const;
};

template <class T>
using EnableIfNumber = std::enable_if_t<std::is_base_of_v<CVxTypeNumber, T>, T>;

// Scaling keeps the number's decimals and grouping.
template <class T>
EnableIfNumber<T> operator*(T number, double factor) {
    number.value *= factor;
    return number;
}

// a × b with 0 decimals and no grouping, of a's type.
template <class T>
EnableIfNumber<T> MultiplyValues(const T& a, const CVxTypeNumber& b) {
    T result = a;
    result.value = a.value * b.value;
    result.decimals = 0;
    result.grouping = false;
    return result;
}

// numerator / denominator with 2 decimals and no grouping; no value when the
// denominator is zero (magnitude below 1e-10), never an infinity.
template <class T>
EnableIfNumber<T> DivideNumber(const T& numerator, const CVxTypeNumber& denominator) {
    T result = numerator;
    result.value = IsZeroNumber(denominator.value) ? kNoValue : numerator.value / denominator.value;
    result.decimals = 2;
    result.grouping = false;
    return result;
}

// The number for direction 1 (buy); for any other direction its negation with 2
// decimals, grouped for money only.
template <class T>
EnableIfNumber<T> SignedByDirection(int directionCode, const T& number) {
    if (directionCode == 1) return number;
    T result = number;
    result.value = -number.value;
    result.decimals = 2;
    result.grouping = std::is_same_v<T, CVxTypeMoney>;
    return result;
}

// The whole number of contracts in multiple × volume (0.1 absorbs rounding), 0 decimals.
CVxTypeVolume MultiplyVolume(double multiple, const CVxTypeVolume& volume);

// ---- Plain numbers and flags. ----

// An int with the plain decimal text.
class CVxTypeInt {
public:
    int value = 0;
    constexpr CVxTypeInt(int v = 0) : value(v) {}
    constexpr operator int() const { return value; }
    std::string ToString() const { return IntToText(value); }
    bool FromString(std::string_view text) {
        value = TextToInt(text);
        return true;
    }
};

class CVxTypePriceAdjustLevel : public CVxTypeInt { public: using CVxTypeInt::CVxTypeInt; };  // price ticks
class CVxTypeSecond : public CVxTypeInt { public: using CVxTypeInt::CVxTypeInt; };
class CVxTypeTimeLapse : public CVxTypeInt { public: using CVxTypeInt::CVxTypeInt; };
class CVxTypeTradeSerialNo : public CVxTypeInt { public: using CVxTypeInt::CVxTypeInt; };  // futures-side transfer serial
class CVxTypeOrderSeqID : public CVxTypeInt { public: using CVxTypeInt::CVxTypeInt; };

// An int flag: 0 false, anything else true; text "1" or "0".
class CVxTypeBool : public CVxTypeInt {
public:
    using CVxTypeInt::CVxTypeInt;
    std::string ToString() const { return value ? "1" : "0"; }
};
class CVxTypeIsDiscountCZCE : public CVxTypeBool { public: using CVxTypeBool::CVxTypeBool; };

// A double with the shortest round-trip text.
class CVxTypeReal {
public:
    double value = 0.0;
    constexpr CVxTypeReal(double v = 0.0) : value(v) {}
    constexpr operator double() const { return value; }
    std::string ToString() const { return DoubleToText(value); }
    // The stored form in XML files, also of kinds shown otherwise (rates as "0.05%").
    std::string ToXmlText() const { return DoubleToText(value); }
    bool FromString(std::string_view text) {
        value = TextToDouble(text);
        return true;
    }
};

class CVxTypeDouble : public CVxTypeReal { public: using CVxTypeReal::CVxTypeReal; };
// The factor of a volume-multiple key.
class CVxTypeVolumeMultiple : public CVxTypeReal { public: using CVxTypeReal::CVxTypeReal; };

// A margin or commission rate per money: "0.05%" for 0.0005; empty for 0; "-" unset.
class CVxTypeSRatioByMoney : public CVxTypeReal {
public:
    constexpr CVxTypeSRatioByMoney(double v = kNoValue) : CVxTypeReal(v) {}
    std::string ToString() const;
};
// A rate per contract: "%g" of the value; empty for 0; "-" unset.
class CVxTypeSRatioByVolume : public CVxTypeReal {
public:
    constexpr CVxTypeSRatioByVolume(double v = kNoValue) : CVxTypeReal(v) {}
    std::string ToString() const;
};
// The account's risk degree as a fraction, shown as a percentage with 1 decimal (its
// reciprocal while OldRiskAlgFlag is set); "-" when it has no value.
class CVxTypeAccountRisk : public CVxTypeReal {
public:
    constexpr CVxTypeAccountRisk(double v = kNoValue) : CVxTypeReal(v) {}
    std::string ToString() const;
};

// ---- Fixed-width texts. ----

// Instrument code: shows a combination "SP a1&b1" as "a1/b1".
class CVxTypeInstrumentID : public CVxFixedText<30> {
public:
    using CVxFixedText::CVxFixedText;
    std::string ToString() const;
};

// Exchange order and trade numbers, often right-aligned with blanks: shown without
// the blanks; a shorter text is smaller, so numbers sort by value.
template <class Tag>
class CVxTypeExchangeNumber : public CVxFixedText<20> {
public:
    using CVxFixedText::CVxFixedText;
    std::string ToString() const {
        std::string_view v = View();
        std::size_t i = 0;
        while (i < v.size() && i < 20 && v[i] == ' ') ++i;
        return std::string(v.substr(i));
    }
    friend bool operator<(const CVxTypeExchangeNumber& a, const CVxTypeExchangeNumber& b) {
        std::string_view x = a.View(), y = b.View();
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    }
};
class CVxTypeOrderSysID : public CVxTypeExchangeNumber<struct OrderSysIDTag> {
public:
    using CVxTypeExchangeNumber::CVxTypeExchangeNumber;
};
class CVxTypeTradeID : public CVxTypeExchangeNumber<struct TradeIDTag> {
public:
    using CVxTypeExchangeNumber::CVxTypeExchangeNumber;
};

class CVxTypeInstrumentName : public CVxFixedText<20, true> { public: using CVxFixedText::CVxFixedText; };
class CVxTypeUserProductInfo : public CVxFixedText<10> { public: using CVxFixedText::CVxFixedText; };
class CVxTypeBrokerID : public CVxFixedText<10> { public: using CVxFixedText::CVxFixedText; };
class CVxTypeUserID : public CVxFixedText<15> { public: using CVxFixedText::CVxFixedText; };
class CVxTypeInvestorID : public CVxFixedText<12> { public: using CVxFixedText::CVxFixedText; };
// A password: every copy (in a node's parameter, a message on its way, a dialog) is
// overwritten when it goes.
class CVxTypePassword : public CVxFixedText<40> {
public:
    using CVxFixedText::CVxFixedText;
    CVxTypePassword() = default;
    CVxTypePassword(const CVxTypePassword&) = default;
    CVxTypePassword& operator=(const CVxTypePassword&) = default;
    ~CVxTypePassword() { Wipe(); }
};
class CVxTypeBankID : public CVxFixedText<3> { public: using CVxFixedText::CVxFixedText; };
class CVxTypeBankAccount : public CVxFixedText<40> { public: using CVxFixedText::CVxFixedText; };
class CVxTypeBankSerial : public CVxFixedText<12> { public: using CVxFixedText::CVxFixedText; };
class CVxTypeErrmsg : public CVxFixedText<80, true> { public: using CVxFixedText::CVxFixedText; };
// A date as eight digits, YYYYMMDD.
class CVxTypeDate : public CVxFixedText<8> { public: using CVxFixedText::CVxFixedText; };

// ---- Variable texts. ----

class CVxTypeString : public std::string {
public:
    using std::string::string;
    CVxTypeString() = default;
    CVxTypeString(const std::string& text) : std::string(text) {}
    std::string ToString() const { return *this; }
    bool FromString(std::string_view text) {
        assign(text.data(), text.size());
        return true;
    }
};
class CVxTypeNotice : public CVxTypeString { public: using CVxTypeString::CVxTypeString; };
class CVxTypeSettlementInfo : public CVxTypeString { public: using CVxTypeString::CVxTypeString; };
class CVxTypeCFMMCURL : public CVxTypeString { public: using CVxTypeString::CVxTypeString; };

// A message for message boxes and error replies; a positive code marks an error.
class CVxTypeMsg {
public:
    std::string title;
    std::string text;
    int code = -1;

    CVxTypeMsg() = default;
    CVxTypeMsg(std::string messageText, int messageCode) : text(std::move(messageText)), code(messageCode) {}
};

// ---- Text adapters of list columns and settings ties: the type's ToString and
// FromString (enumerations, key combinations and descriptors included). ----

template <class T>
auto ToText(const T& value) -> decltype(value.ToString()) {
    return value.ToString();
}

template <class T>
auto FromText(std::string_view text, T& value) -> decltype(value.FromString(text), bool()) {
    if constexpr (std::is_same_v<decltype(value.FromString(text)), bool>) {
        return value.FromString(text);
    } else {
        value.FromString(text);
        return true;
    }
}

}  // namespace VxDataType
