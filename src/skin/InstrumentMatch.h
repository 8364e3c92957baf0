// The instruments offered for a text typed into the instrument input, in the order they
// are shown: by kind of match (code ending with the typed digits and product equal to
// or beginning with the typed letters; code beginning with the text or product equal to
// the letters; products whose alias contains the letters; code containing the text's
// characters in order), the most traded first within each kind, at most 41.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "skin/CoreQueries.h"

namespace Skin {

// aliases: the product aliases to search, or null when matching by alias is off.
// dayVolume: the day's traded volume of an instrument (0 without a quote).
std::vector<const VxDataType::CVxStructInstrument*> MatchInstruments(
    const std::string& text, const CVxInstrumentList& instruments,
    const std::vector<VxDataType::CVxStructProductAlias>* aliases,
    const std::function<double(const VxDataType::CVxTypeInstrumentID&)>& dayVolume);

}  // namespace Skin
