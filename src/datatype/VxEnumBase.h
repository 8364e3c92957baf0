// The mechanism shared by every enumeration: a code with a Chinese display text taken
// from the enumeration's table, and the parse of a text back to its code.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace VxDataType {

// Code to display text, in ascending code order; several codes may share a text.
using CVxTextMap = std::map<int, std::string>;

struct CVxTextRow {
    int code;
    const char* text;
};

// A table from rows in the order given (a repeated code takes the later text).
CVxTextMap MakeTextMap(std::initializer_list<CVxTextRow> rows);
// The code's text, or the code in decimal when the table has none.
std::string CodeToText(const CVxTextMap& map, int code);
// The smallest code whose text equals the text exactly: true. Otherwise the number the
// text starts with (0 when none) and false.
bool TextToCode(const CVxTextMap& map, std::string_view text, int& code);

// Base of an enumeration E that provides `static const CVxTextMap& GetTextMap()`.
// Compares by code; converts implicitly from a code.
template <class E>
class CVxEnumBase {
public:
    int code = 0;

    constexpr CVxEnumBase() = default;
    constexpr CVxEnumBase(int value) : code(value) {}

    static std::string ToString(int code) { return CodeToText(E::GetTextMap(), code); }
    static bool FromString(std::string_view text, int& code) { return TextToCode(E::GetTextMap(), text, code); }
    std::string ToString() const { return ToString(code); }
    bool FromString(std::string_view text) { return FromString(text, code); }

    friend bool operator==(const E& a, const E& b) { return a.code == b.code; }
    friend bool operator!=(const E& a, const E& b) { return a.code != b.code; }
    friend bool operator<(const E& a, const E& b) { return a.code < b.code; }
};

}  // namespace VxDataType
