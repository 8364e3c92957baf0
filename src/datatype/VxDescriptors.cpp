// Kind tables and text forms of the order descriptors.
#include "datatype/VxDescriptors.h"

namespace VxDataType {

const CVxTextMap& CVxDescriptorPrice::DescType::GetTextMap() {
    // A static inside the function is built on the first call, under the language's thread-safe
    // initialization, so a global in another source file may call this during startup. The
    // returned reference stays valid until the program exits. The codes here must match the
    // DescType enum.
    static const CVxTextMap map = MakeTextMap({{0, "市价"}, {1, "限价"}, {2, "最新价"}, {3, "对手价"}, {4, "停板价"},
                                               {5, "买一价"}, {6, "卖一价"}, {7, "开仓成本价"}, {8, "持仓成本价"}});
    return map;
}

const CVxTextMap& CVxDescriptorVolume::DescType::GetTextMap() {
    static const CVxTextMap map = MakeTextMap({{0, "指定"}, {1, "预设"}, {2, "全部"}});
    return map;
}

const CVxTextMap& CVxDescriptorPosition::DescType::GetTextMap() {
    static const CVxTextMap map =
        MakeTextMap({{0, "指定持仓"}, {1, "全部持仓"}, {2, "指定合约"}, {3, "指定买卖"}, {4, "指定合约+买卖"}});
    return map;
}

// The order of the tests matters: Market wins even over a fixed price, and a fixed price hides any
// adjustment.
std::string CVxDescriptorPrice::ToString() const {
    if (kind == DescType::Market) return kind.ToString();
    if (fixed || (kind == DescType::Limit && adjustment == 0)) return price.ToString();
    if (adjustment == 0) return kind.ToString();
    // A negative adjustment shows its own sign only.
    return kind.ToString() + (adjustment > 0 ? "+" : "") + adjustment.ToString() + "T";
}

std::string CVxDescriptorPrice::ToString(CVxEnumDirection direction) const {
    const bool sided = kind == DescType::Bid1 || kind == DescType::Ask1 || kind == DescType::Last;
    if (!sided || fixed || direction != CVxEnumDirection::Sell) return ToString();
    // The sign is turned on a copy, so the descriptor itself keeps its adjustment. Bid1 with 2
    // reads "买一价-2T" for a sell, and Last with -1 reads "最新价+1T".
    CVxDescriptorPrice moved = *this;
    moved.adjustment.value = -adjustment.value;
    return moved.ToString();
}

bool CVxDescriptorPrice::FromString(std::string_view text) {
    int code = 0;
    if (DescType::FromString(text, code)) {
        kind = code;
        fixed = false;
    } else {
        price.value = TextToDouble(text);
        fixed = true;
        kind = DescType::Limit;
    }
    return true;
}

// The flag fixed takes no part. Two limits with different adjustments are equal when their prices
// are, and for other kinds the price is ignored.
bool CVxDescriptorPrice::operator==(const CVxDescriptorPrice& other) const {
    if (kind != other.kind) return false;
    if (kind == DescType::Limit) return price == other.price;
    return adjustment == other.adjustment;
}

std::string CVxDescriptorVolume::ToString() const {
    if (fixed || kind == DescType::Given) return volume.ToString();
    return kind.ToString();
}

// "全部" gives All and leaves the stored volume untouched, while "5" matches no kind and becomes a
// fixed volume of 5. After "指定" the kind is Given, so ToString() shows the stored volume and not
// the word.
bool CVxDescriptorVolume::FromString(std::string_view text) {
    int code = 0;
    if (DescType::FromString(text, code)) {
        kind = code;
        fixed = false;
    } else {
        volume.value = TextToDouble(text);
        fixed = true;
        kind = DescType::Given;
    }
    return true;
}

}  // namespace VxDataType
