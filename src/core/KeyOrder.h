// Orders, equality and hashes for the storage's own indexes keyed by instrument id,
// which the price-change pass and every record link look up. Fixed texts are zero-filled
// past their end, so comparing whole fields orders them byte-wise like their texts
// without measuring either; the first eight bytes (where ids nearly always differ) are
// compared as one big-endian number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datatype/VxMarket.h"
#include "datatype/VxPosition.h"

inline int CompareInstrumentID(const VxDataType::CVxTypeInstrumentID& a, const VxDataType::CVxTypeInstrumentID& b) {
    static_assert(VxDataType::CVxTypeInstrumentID::kSize > 8, "ids hold more than eight bytes");
    std::uint64_t x, y;
    std::memcpy(&x, a.c_str(), 8);
    std::memcpy(&y, b.c_str(), 8);
    if (x != y) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
#endif
        return x < y ? -1 : 1;
    }
    return std::memcmp(a.c_str() + 8, b.c_str() + 8, VxDataType::CVxTypeInstrumentID::kSize - 8);
}

// Equality as four eight-byte words (the last overlapping the third).
inline bool SameInstrumentID(const VxDataType::CVxTypeInstrumentID& a, const VxDataType::CVxTypeInstrumentID& b) {
    constexpr std::size_t kSize = VxDataType::CVxTypeInstrumentID::kSize;
    static_assert(kSize > 24 && kSize <= 32, "ids fit four overlapping words");
    std::uint64_t x[4], y[4];
    for (std::size_t word = 0; word < 3; ++word) {
        std::memcpy(&x[word], a.c_str() + 8 * word, 8);
        std::memcpy(&y[word], b.c_str() + 8 * word, 8);
    }
    std::memcpy(&x[3], a.c_str() + kSize - 8, 8);
    std::memcpy(&y[3], b.c_str() + kSize - 8, 8);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
}

struct CInstrumentIDEqual {
    bool operator()(const VxDataType::CVxTypeInstrumentID& a, const VxDataType::CVxTypeInstrumentID& b) const {
        return SameInstrumentID(a, b);
    }
};

// Ids differ in their first sixteen bytes nearly always.
struct CInstrumentIDHash {
    std::size_t operator()(const VxDataType::CVxTypeInstrumentID& id) const {
        std::uint64_t first, second;
        std::memcpy(&first, id.c_str(), 8);
        std::memcpy(&second, id.c_str() + 8, 8);
        return static_cast<std::size_t>((first * 0x9E3779B97F4A7C15ull) ^ (second + (first >> 29)));
    }
};

struct CInstrumentIDLess {
    bool operator()(const VxDataType::CVxTypeInstrumentID& a, const VxDataType::CVxTypeInstrumentID& b) const {
        return CompareInstrumentID(a, b) < 0;
    }
};

// Instrument id, direction, hedge flag, exchange: the order of the position key.
struct CPositionKeyLess {
    bool operator()(const VxDataType::CVxStructPosition::Key& a, const VxDataType::CVxStructPosition::Key& b) const {
        const int byID = CompareInstrumentID(std::get<0>(a), std::get<0>(b));
        if (byID != 0) return byID < 0;
        if (std::get<1>(a).code != std::get<1>(b).code) return std::get<1>(a).code < std::get<1>(b).code;
        if (std::get<2>(a).code != std::get<2>(b).code) return std::get<2>(a).code < std::get<2>(b).code;
        return std::get<3>(a).code < std::get<3>(b).code;
    }
};

// Instrument id and hedge flag: the margin-rate key in a hash index.
struct CMarginRateKeyHash {
    std::size_t operator()(const VxDataType::CVxStructMarginRate::Key& key) const {
        return CInstrumentIDHash()(std::get<0>(key)) ^ static_cast<std::size_t>(std::get<1>(key).code);
    }
};

struct CMarginRateKeyEqual {
    bool operator()(const VxDataType::CVxStructMarginRate::Key& a,
                    const VxDataType::CVxStructMarginRate::Key& b) const {
        return std::get<1>(a).code == std::get<1>(b).code && SameInstrumentID(std::get<0>(a), std::get<0>(b));
    }
};
