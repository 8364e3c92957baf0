// Fuzzes the text forms read from settings, cache and API fields: number texts, the
// number formatter, date-times, key combinations, enumerations, descriptors and the
// bounded copy into fixed fields. Parsed values must print and read back consistently.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "datatype/MultiKey.h"
#include "datatype/VxDescriptors.h"
#include "datatype/VxEnums.h"
#include "datatype/VxTypes.h"
#include "platform/TextCodec.h"

using namespace VxDataType;

// Hands the whole input as one text to each parser in turn and aborts when a value that was read
// does not survive being printed and read again. Calls whose result is dropped only have to
// return. The number formatter is the exception: it takes the input's raw bytes, not its text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)TextToInt(text);
    (void)TextToUShort(text);
    double number = TextToDouble(text);
    // NaN differs even from itself, so this also aborts if TextToDouble ever returns one.
    if (TextToDouble(DoubleToText(number)) != number) std::abort();

    // Nine bytes are needed: eight for the double and one for the signed decimals count, which so
    // runs from -128 to 127.
    if (size >= sizeof(double) + 1) {
        double raw;
        // Copied because data need not be aligned for a double; any bit pattern can result, NaN
        // and infinities included.
        std::memcpy(&raw, data, sizeof raw);
        int decimals = static_cast<std::int8_t>(data[sizeof raw]);
        std::string formatted = Utility::FormatNumber(raw, decimals, data[0] & 1);
        if (formatted.empty()) std::abort();
    }

    CVxTypeDateTime when;
    when.FromString(text);
    CVxTypeDateTime again;
    again.kind = CVxTypeDateTime::KindDateTime;
    again.FromString(CVxTypeDateTime(when.time, 0, CVxTypeDateTime::KindDateTime).ToString());
    if (again.time != when.time) std::abort();
    // These two change the value already compared above, so they come after the round trip.
    when.SetDateFromText(text);
    when.SetTimeFromText(text);
    (void)when.ToString();

    CMultiKey key;
    if (key.FromString(text)) {
        CMultiKey back;
        if (!back.FromString(key.ToString()) || !(back == key)) std::abort();
    } else if (key != CMultiKey()) {
        // A refused text must leave the key equal to a default one, with no half-read keys.
        std::abort();
    }

    int code = 0;
    if (CVxEnumMarginAlgorithm::FromString(text, code) && CVxEnumMarginAlgorithm::ToString(code) != text) std::abort();

    CVxDescriptorPrice price;
    price.FromString(text);
    (void)price.ToString();
    CVxDescriptorVolume volume;
    volume.FromString(text);
    (void)volume.ToString();

    CVxTypeInstrumentName name(text);
    if (name.View().size() >= CVxTypeInstrumentName::kSize || Platform::GbkLength(name.View()) > 20) std::abort();
    CVxTypeInstrumentID id(text);
    (void)id.ToString();
    return 0;
}
