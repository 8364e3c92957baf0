// Orders, equality and hashes for the storage's own indexes keyed by instrument id,
// which the price-change pass and every record link look up (the ids compare as their
// fixed-text fields do: whole, eight bytes at a time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "datatype/VxMarket.h"
#include "datatype/VxPosition.h"

inline int CompareInstrumentID(const VxDataType::CVxTypeInstrumentID& a, const VxDataType::CVxTypeInstrumentID& b) {
    return VxDataType::CVxTypeInstrumentID::Compare(a, b);
}

inline bool SameInstrumentID(const VxDataType::CVxTypeInstrumentID& a, const VxDataType::CVxTypeInstrumentID& b) {
    return a == b;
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

// Instrument id, direction, hedge flag, exchange: the position key in a hash index.
struct CPositionKeyHash {
    std::size_t operator()(const VxDataType::CVxStructPosition::Key& key) const {
        const std::uint64_t codes = static_cast<std::uint64_t>(std::get<1>(key).code) |
                                    static_cast<std::uint64_t>(std::get<2>(key).code) << 16 |
                                    static_cast<std::uint64_t>(std::get<3>(key).code) << 32;
        return CInstrumentIDHash()(std::get<0>(key)) ^ static_cast<std::size_t>(codes * 0x9E3779B97F4A7C15ull);
    }
};

struct CPositionKeyEqual {
    bool operator()(const VxDataType::CVxStructPosition::Key& a, const VxDataType::CVxStructPosition::Key& b) const {
        return std::get<1>(a).code == std::get<1>(b).code && std::get<2>(a).code == std::get<2>(b).code &&
               std::get<3>(a).code == std::get<3>(b).code && SameInstrumentID(std::get<0>(a), std::get<0>(b));
    }
};

// Exchange order number and exchange: the key of the orders by their number in a hash
// index. Numbers are equal as their ordering has them (the text up to its end), not as
// whole fields.
using COrderSysKey = std::pair<VxDataType::CVxTypeOrderSysID, int>;

struct COrderSysKeyHash {
    std::size_t operator()(const COrderSysKey& key) const {
        return std::hash<std::string_view>()(key.first.View()) ^
               static_cast<std::size_t>(static_cast<std::uint64_t>(key.second) * 0x9E3779B97F4A7C15ull);
    }
};

struct COrderSysKeyEqual {
    bool operator()(const COrderSysKey& a, const COrderSysKey& b) const {
        return a.second == b.second && a.first.View() == b.first.View();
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
