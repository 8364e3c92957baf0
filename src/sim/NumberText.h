// Numbers written into the broker's text files: a double as printf's "%.*g" writes it,
// made by std::to_chars (the same characters, without printf's cost, which the market's
// file written every few seconds made most of an idle broker's work).
#pragma once

#include <charconv>
#include <string>

namespace Sim {

inline void AppendNumber(std::string& out, double value, int precision) {
    char text[40];
    const std::to_chars_result made =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    out.append(text, made.ptr);
}

}  // namespace Sim
