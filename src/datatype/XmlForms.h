// The stored forms of value types in XML files, where they differ from the display text:
// typed and plain numbers are written with the shortest text that reads back as the same double
// (not the formatted, possibly grouped display text), fixed-width texts as stored (an
// instrument id is not rewritten for display). Include this header wherever ties of
// these types are declared; the binding layer finds these functions by argument lookup.
#pragma once

#include <cstddef>
#include <string>

#include "datatype/VxConvert.h"
#include "datatype/VxFixedText.h"
#include "datatype/VxTypes.h"

namespace VxDataType {

inline std::string ToXmlText(const CVxTypeNumber& number) { return DoubleToText(number.value); }
// Plain numbers (rates among them) likewise, not as their display text ("0.05%").
inline std::string ToXmlText(const CVxTypeReal& number) { return DoubleToText(number.value); }

template <std::size_t Limit, bool Wide>
std::string ToXmlText(const CVxFixedText<Limit, Wide>& text) {
    return std::string(text.View());
}

}  // namespace VxDataType
