// Text from a file or the wire as the trader is to see it: whole, whatever bytes it holds.
// A control byte (a NUL among them, which a C-string path would cut the rest at) becomes
// its visible picture (U+2400 + byte: "␀"; DEL "␡"), and a byte that is not UTF-8 the
// replacement character "�"; the result is always valid UTF-8 without NULs.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

enum class TextLayout {
    Kept,    // line breaks and tabs stay (a message, a multi-line field)
    Marked,  // they are pictures too (one line of a file, told as it stood)
};

std::string ShownText(std::string_view text, TextLayout layout = TextLayout::Kept);

// Whether the text is shown as it is: valid UTF-8 with no control byte (but the layout's).
bool IsShownAsIs(std::string_view text, TextLayout layout = TextLayout::Kept);

}  // namespace Platform
