// Fuzzes reading instruments from the cache file's XML: whatever the text, loading must
// not crash, every instrument keeps a positive multiple and a sane decimal count, and
// what was read saves and reads back to the same text (when it is valid UTF-8, as all
// text in memory is once it has passed the file boundary).
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "datatype/VxMarket.h"
#include "xmltie/TiXmlTie.h"

using namespace VxDataType;
using InstrumentList = CVxList<CVxStructInstrument, CVxTypeInstrumentID, &CVxStructInstrument::GetKey>;

namespace {

std::string Save(InstrumentList& list) {
    Utility::TieList ties;
    Utility::AddTie(ties, "m_Instruments", list, InstrumentList());
    std::string text;
    Utility::SaveTiesToString(ties, "root", text);
    return text;
}

bool Load(const std::string& text, InstrumentList& list) {
    Utility::TieList ties;
    Utility::AddTie(ties, "m_Instruments", list, InstrumentList());
    if (!Utility::LoadTiesFromString(text, ties)) return false;
    for (auto& entry : list) entry.second.Normalize();
    return true;
}

bool IsUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// TinyXML drops a text that is only white space, so such a value (a fixed-width ID cut
// inside a run of line breaks) reads back empty: the expected text has it empty.
std::string WithoutBlankTexts(const std::string& xml) {
    static const std::regex blank("<([^<>/ ]+)>(?:&#x0[9A-D];|[ \t\n\v\f\r])+</\\1>");
    return std::regex_replace(xml, blank, "<$1></$1>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InstrumentList list;
    if (!Load(std::string(reinterpret_cast<const char*>(data), size), list)) return 0;
    for (const auto& entry : list) {
        const CVxStructInstrument& instrument = entry.second;
        if (!(instrument.VolumeMultiple.value > 0) || instrument.PriceDecimals < 0 || instrument.PriceDecimals > 4)
            std::abort();
    }
    std::string saved = Save(list);
    InstrumentList again;
    if (!Load(saved, again)) std::abort();
    if (IsUtf8(saved) && Save(again) != WithoutBlankTexts(saved)) std::abort();
    return 0;
}
