// Order descriptors: how the price and the volume of a prepared order are to be chosen
// (a kind and an adjustment) until the order service or the trading core resolves them,
// and the declared descriptor of positions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "datatype/VxEnumBase.h"
#include "datatype/VxEnums.h"
#include "datatype/VxTypes.h"

namespace VxDataType {

struct CVxStructPosition;

class CVxDescriptorPrice {
public:
    class DescType : public CVxEnumBase<DescType> {
    public:
        using CVxEnumBase::CVxEnumBase;
        enum : int { Market = 0, Limit = 1, Last = 2, Opposite = 3, LimitBoard = 4, Bid1 = 5, Ask1 = 6,
                     OpenCost = 7, PositionCost = 8 };
        static const CVxTextMap& GetTextMap();
    };

    DescType kind;                       // Market
    CVxTypePriceAdjustLevel adjustment;  // ticks toward the aggressive side
    CVxTypePrice price;                  // no value, 2 decimals
    bool fixed = false;                  // price holds the concrete price to use

    CVxDescriptorPrice() = default;
    // A concrete limit price.
    explicit CVxDescriptorPrice(const CVxTypePrice& limitPrice) : kind(DescType::Limit), price(limitPrice), fixed(true) {}

    // "市价"; the price's text when fixed (or a limit without adjustment); else the kind's
    // text with the adjustment ("对手价+1T", "对手价-1T").
    std::string ToString() const;
    // The text as it applies to an order of this direction: a price taken from one side
    // of the book or the last price moves by the adjustment toward the other side, down
    // for a sell, and the text says so with its sign ("买一价-2T" for a sell at the bid
    // less two ticks); 对手价 and the other kinds read as ToString() has them.
    std::string ToString(CVxEnumDirection direction) const;
    // A kind text sets the kind and clears fixed; any other text is a fixed limit price.
    bool FromString(std::string_view text);
    // The price is taken from the quote by a rule (the last price, a side of the book or
    // the opposite side, with the adjustment), not typed and not the market.
    bool IsQuoteRule() const {
        return kind == DescType::Last || kind == DescType::Opposite || kind == DescType::Bid1 ||
               kind == DescType::Ask1;
    }

    static std::string DescTypeToString(int code) { return DescType::ToString(code); }
    static bool DescTypeFromString(std::string_view text, int& code) { return DescType::FromString(text, code); }

    // Same kind and then, for a limit, prices within 0.001; otherwise equal adjustments.
    bool operator==(const CVxDescriptorPrice& other) const;
    bool operator!=(const CVxDescriptorPrice& other) const { return !(*this == other); }
};

class CVxDescriptorVolume {
public:
    class DescType : public CVxEnumBase<DescType> {
    public:
        using CVxEnumBase::CVxEnumBase;
        enum : int { Given = 0, Preset = 1, All = 2 };
        static const CVxTextMap& GetTextMap();
    };

    DescType kind;         // Given
    CVxTypeVolume volume;  // no value, 0 decimals
    bool fixed = false;    // volume holds the concrete volume to use

    CVxDescriptorVolume() = default;
    // A concrete volume.
    explicit CVxDescriptorVolume(const CVxTypeVolume& givenVolume) : kind(DescType::Given), volume(givenVolume), fixed(true) {}

    // The volume's text when fixed or of kind Given, else the kind's text.
    std::string ToString() const;
    // A kind text sets the kind and clears fixed; any other text is a fixed volume.
    bool FromString(std::string_view text);

    static std::string KindToString(int code) { return DescType::ToString(code); }
    static bool KindFromString(std::string_view text, int& code) { return DescType::FromString(text, code); }
};

// Which positions an action applies to. Declared only: nothing acts on it yet.
class CVxDescriptorPosition {
public:
    class DescType : public CVxEnumBase<DescType> {
    public:
        using CVxEnumBase::CVxEnumBase;
        enum : int { Given = 0, All = 1, Instrument = 2, Direction = 3, InstrumentAndDirection = 4 };
        static const CVxTextMap& GetTextMap();
    };

    DescType kind;
    std::vector<const CVxStructPosition*> positions;  // not owned
    CVxTypeInstrumentID instrument;
    CVxEnumDirection direction = CVxEnumDirection::Buy;

    static std::string KindToString(int code) { return DescType::ToString(code); }
};

}  // namespace VxDataType
