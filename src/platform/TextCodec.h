// Text conversions at the program's boundaries: UTF-8 in memory, GBK in files and in
// the trading API's text fields; GBK byte counts and cuts on character boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// A character that the target cannot hold becomes '?'; bytes that are not valid in the
// source encoding become '?' too. Plain ASCII passes through without conversion.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

// Number of bytes the text takes in GBK (what display widths and field limits count).
std::size_t GbkLength(std::string_view utf8);

// Length of the longest prefix of at most maxBytes bytes that ends on a UTF-8
// character boundary.
std::size_t Utf8PrefixLength(std::string_view utf8, std::size_t maxBytes);

// Copies text into a fixed-size field of `size` bytes with a terminating zero, cut on
// a character boundary. Works for both UTF-8 (in memory) and GBK (from the API) when
// told which.
void CopyToField(char* field, std::size_t size, std::string_view text, bool gbk = false);

// Length of the longest prefix of at most maxBytes bytes that ends on a GBK character
// boundary (a lead byte is never separated from its trail byte).
std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes);

}  // namespace Platform
