// Small text helpers the dialogs' data side shares: UTF-8 checks, replacing, escaping
// for HTML and XML, and reading amounts printed with thousands separators.
#pragma once

#include <string>
#include <string_view>

#include "datatype/VxTypes.h"

namespace DialogText {

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
// The text in UTF-8: as it is when valid UTF-8, otherwise read as GBK.
std::string ToUtf8(std::string_view text);
// Replaces every occurrence of `from` (not empty) by `to`, left to right.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
// "&", "<", ">", '"' and "'" as entities: safe inside element text and quoted attributes.
std::string EscapeMarkup(std::string_view text);
// The leading number of the text with every "," removed ("1,234.50" reads 1234.5); 0
// when none can be read.
double ReadAmount(std::string_view text);
// A price as a statement prints it: its value (as ReadAmount) shown with as many places
// as the text has after its point ("102.085": 3), the instrument's own precision.
VxDataType::CVxTypePrice ReadPrice(std::string_view text);

}  // namespace DialogText
