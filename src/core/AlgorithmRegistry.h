// The algorithm registry: one CAlgorithm object per kind of record (product class ×
// 10 + exchange; leg fills and leg details of combinations 30 + exchange), the keys
// computed from records, and the passes that hand a record to its algorithm.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>

#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"

class CAlgorithm;
class CCoreStorage;

class CAlgorithmRegistry {
public:
    // Makes the eight objects: futures 11 SHFE, 12 DCE, 13 CZCE, 14 CFFEX; combinations
    // 31 SHFE, 32 DCE, 33 CZCE, 34 CFFEX.
    explicit CAlgorithmRegistry(CCoreStorage& storage);
    ~CAlgorithmRegistry();
    CAlgorithmRegistry(const CAlgorithmRegistry&) = delete;
    CAlgorithmRegistry& operator=(const CAlgorithmRegistry&) = delete;

    // The object of a key, or null; never adds an entry.
    CAlgorithm* Find(unsigned key) const { return key < m_Algorithms.size() ? m_Algorithms[key].get() : nullptr; }
    // The same, logging the first miss of each key (what: the record's kind, for the log).
    CAlgorithm* FindOrLog(unsigned key, const char* what, const VxDataType::CVxTypeInstrumentID& id) {
        CAlgorithm* algorithm = Find(key);
        if (!algorithm) LogMissing(key, what, id);
        return algorithm;
    }
    CCoreStorage& Storage() const { return m_Storage; }

private:
    void LogMissing(unsigned key, const char* what, const VxDataType::CVxTypeInstrumentID& id);

    CCoreStorage& m_Storage;
    // Indexed by key: every registered key is below 40.
    std::array<std::unique_ptr<CAlgorithm>, 40> m_Algorithms;
    std::set<unsigned> m_ReportedKeys;
};

// Product class of the instrument × 10 + exchange when the class is 1 or 3 or the
// exchange is 1..4, else 11 (class 0 without an instrument).
inline unsigned ClassAndExchangeKey(const VxDataType::CVxStructInstrument* instrument, int exchange) {
    const int productClass = instrument ? instrument->ProductClass.code : 0;
    const bool known = productClass == VxDataType::CVxEnumProductClass::Futures ||
                       productClass == VxDataType::CVxEnumProductClass::Combination || (exchange >= 1 && exchange <= 4);
    return known ? static_cast<unsigned>(productClass * 10 + exchange) : 11u;
}
// The key of the order's or the position's linked instrument and exchange. Inline: the
// price pass asks for every position on every tick.
inline unsigned OrderAlgorithmKey(const VxDataType::CVxStructOrder& order) {
    return ClassAndExchangeKey(order.Instrument, order.ExchangeID.code);
}
inline unsigned PositionAlgorithmKey(const VxDataType::CVxStructPosition& position) {
    return ClassAndExchangeKey(position.Instrument, position.ExchangeID.code);
}
// Exchange + 30 for a leg fill of a combination (trade type 5), else exchange + 10.
unsigned TradeAlgorithmKey(const VxDataType::CVxStructTrade& trade);
// Exchange + 30 for a combination leg (combine type 4), else exchange + 10. Inline: the
// price pass asks for the details of every position on every tick.
inline unsigned DetailAlgorithmKey(const VxDataType::CVxStructPositionDetail& detail) {
    const bool leg = detail.CombineType == VxDataType::CVxEnumPositionDetailCombineType::CombinationLeg;
    return static_cast<unsigned>(detail.ExchangeID.code + (leg ? 30 : 10));
}

// Hands a copy of the order (linked when it is not) to its algorithm's ApplyOrder with
// skip-finished set. Without an algorithm for its key the order is skipped and logged:
// the stored order (or null) is returned.
VxDataType::CVxStructOrder* RegistryApplyOrder(CAlgorithmRegistry& registry, VxDataType::CVxStructOrder* stored,
                                               const VxDataType::CVxStructOrder& order);
// Hands the trade to its algorithm's ApplyTrade with positions applied; null when no
// algorithm takes it (skipped and logged like an order).
VxDataType::CVxStructTrade* RegistryApplyTrade(CAlgorithmRegistry& registry, const VxDataType::CVxStructTrade& trade);
// Hands the detail (linked when it is not) to its algorithm's ApplyDetail; skipped and
// logged like an order.
VxDataType::CVxStructPositionDetail* RegistryApplyDetail(CAlgorithmRegistry& registry,
                                                         const VxDataType::CVxStructPositionDetail& detail,
                                                         VxDataType::CVxStructPositionDetail* stored);
