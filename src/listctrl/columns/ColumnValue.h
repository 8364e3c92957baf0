// The cell rules of every value type a list column shows: its text, the strict parse of
// an edited text back into the value, the order of two values, and the column alignment.
// A parse takes a text only when all of it is a value (grouping commas and surrounding
// blanks aside) and leaves the value unchanged otherwise, so that a half-typed or
// mistyped edit never becomes 0 in an order.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "datatype/MultiKey.h"
#include "datatype/VxDescriptors.h"
#include "datatype/VxEnumBase.h"
#include "datatype/VxTypes.h"
#include "listctrl/columns/ListColumnInfo.h"

namespace VxDataType::Column {

// ---- Strict readers (false, out unchanged, unless the whole text is the value). ----

// A decimal number with optional sign, fraction and exponent; "," anywhere is dropped;
// blanks around it are allowed. Only usable numbers (magnitude below 1e20) are taken.
bool ParseNumber(std::string_view text, double& out);
bool ParseInt(std::string_view text, int& out);
bool ParseUnsigned(std::string_view text, std::uint32_t& out);
// "Y/M/D h:m:s" with every field in range (years 1990..2099); milliseconds and the
// display kind stay.
bool ParseDateTime(std::string_view text, CVxTypeDateTime& out);
// A display text of the table exactly, else a whole integer code.
bool ParseEnumCode(const CVxTextMap& map, std::string_view text, int& code);

// ---- Value categories. ----

template <class T, class = void>
struct IsFixedText : std::false_type {};
template <class T>
struct IsFixedText<T, std::void_t<decltype(T::kLimit)>>
    : std::bool_constant<std::is_base_of_v<CVxFixedText<T::kLimit, false>, T> ||
                         std::is_base_of_v<CVxFixedText<T::kLimit, true>, T>> {};

template <class T>
constexpr bool kIsEnum = std::is_base_of_v<CVxEnumBase<T>, T>;
template <class T>
constexpr bool kIsNumber = std::is_base_of_v<CVxTypeNumber, T> || std::is_base_of_v<CVxTypeReal, T>;
template <class T>
constexpr bool kIsText = std::is_base_of_v<std::string, T>;
template <class T>
constexpr bool kIsIntValue = std::is_base_of_v<CVxTypeInt, T> && !std::is_same_v<T, CVxTypeOrderSeqID>;

template <class T>
constexpr void CheckSupported() {
    static_assert(kIsEnum<T> || kIsNumber<T> || kIsText<T> || kIsIntValue<T> || IsFixedText<T>::value ||
                      std::is_same_v<T, CVxTypeOrderSeqID> || std::is_same_v<T, CVxTypeDateTime> ||
                      std::is_same_v<T, CVxDescriptorPrice> || std::is_same_v<T, CVxDescriptorVolume> ||
                      std::is_same_v<T, CMultiKey> || std::is_same_v<T, int> || std::is_same_v<T, bool>,
                  "no column rules for this value type");
}

// Numbers (typed numbers, rates, risk, the sequence number and both descriptors) are
// right-aligned; everything else keeps the list's default.
template <class T>
constexpr int Alignment() {
    CheckSupported<T>();
    return kIsNumber<T> || std::is_same_v<T, CVxTypeOrderSeqID> || std::is_same_v<T, CVxDescriptorPrice> ||
                   std::is_same_v<T, CVxDescriptorVolume>
               ? kColumnAlignRight
               : kColumnAlignDefault;
}

bool ParsePriceDescriptor(std::string_view text, CVxDescriptorPrice& value);
bool ParseVolumeDescriptor(std::string_view text, CVxDescriptorVolume& value);

// What a key cell shows for no key (the key-name table's name of no key is a blank).
inline constexpr char kUnsetKeyText[] = "未设置";

// ---- The three rules. ----

template <class T>
std::string Text(const T& value) {
    CheckSupported<T>();
    if constexpr (std::is_same_v<T, CVxTypeOrderSeqID>) {
        return std::to_string(static_cast<std::uint32_t>(value.value));
    } else if constexpr (std::is_same_v<T, int>) {
        return IntToText(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else if constexpr (kIsText<T>) {
        return value;
    } else if constexpr (std::is_same_v<T, CMultiKey>) {
        return value.IsSet() ? value.ToString() : std::string(kUnsetKeyText);
    } else {
        return value.ToString();
    }
}

template <class T>
bool Parse(std::string_view text, T& value) {
    CheckSupported<T>();
    if constexpr (kIsNumber<T>) {
        return ParseNumber(text, value.value);
    } else if constexpr (std::is_same_v<T, CVxTypeOrderSeqID>) {
        std::uint32_t number = 0;
        if (!ParseUnsigned(text, number)) return false;
        value.value = static_cast<int>(number);
        return true;
    } else if constexpr (kIsIntValue<T>) {
        return ParseInt(text, value.value);
    } else if constexpr (std::is_same_v<T, int>) {
        return ParseInt(text, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        int number = 0;
        if (!ParseInt(text, number) || (number != 0 && number != 1)) return false;
        value = number == 1;
        return true;
    } else if constexpr (IsFixedText<T>::value) {
        value.Assign(text);
        return true;
    } else if constexpr (kIsText<T>) {
        value.assign(text.data(), text.size());
        return true;
    } else if constexpr (kIsEnum<T>) {
        return ParseEnumCode(T::GetTextMap(), text, value.code);
    } else if constexpr (std::is_same_v<T, CVxTypeDateTime>) {
        return ParseDateTime(text, value);
    } else if constexpr (std::is_same_v<T, CVxDescriptorPrice>) {
        return ParsePriceDescriptor(text, value);
    } else if constexpr (std::is_same_v<T, CVxDescriptorVolume>) {
        return ParseVolumeDescriptor(text, value);
    } else {  // CMultiKey: an emptied key cell, or its "未设置", unassigns the key
        T parsed;
        if (!text.empty() && text != kUnsetKeyText && !parsed.FromString(text)) return false;
        value = parsed;
        return true;
    }
}

// A number as it orders: not-a-number counts as "no value" (above every usable number),
// so that sorting sees a strict weak order and such a value equals an unset one.
inline double OrderValue(double value) { return std::isnan(value) ? kNoValue : value; }

template <class T>
bool Less(const T& a, const T& b) {
    CheckSupported<T>();
    if constexpr (kIsNumber<T>) {
        return OrderValue(a.value) < OrderValue(b.value);  // decimals and grouping do not count
    } else if constexpr (std::is_same_v<T, CVxTypeOrderSeqID>) {
        return static_cast<std::uint32_t>(a.value) < static_cast<std::uint32_t>(b.value);
    } else if constexpr (kIsIntValue<T>) {
        return a.value < b.value;
    } else if constexpr (kIsEnum<T>) {
        return a.code < b.code;
    } else if constexpr (std::is_same_v<T, CVxDescriptorPrice>) {
        // Tick adjustment and fixed flag do not count.
        return a.kind.code != b.kind.code ? a.kind.code < b.kind.code
                                           : OrderValue(a.price.value) < OrderValue(b.price.value);
    } else if constexpr (std::is_same_v<T, CVxDescriptorVolume>) {
        return a.kind.code != b.kind.code ? a.kind.code < b.kind.code
                                           : OrderValue(a.volume.value) < OrderValue(b.volume.value);
    } else {
        // Fixed texts (exchange numbers shorter first), strings byte-wise, date-times by
        // time and milliseconds, key combinations, int and bool: their own order.
        return a < b;
    }
}

}  // namespace VxDataType::Column
