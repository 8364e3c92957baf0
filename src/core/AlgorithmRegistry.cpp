// The algorithm registry, the record keys and the registry passes.
#include "core/AlgorithmRegistry.h"

#include "core/Algorithm.h"
#include "core/RecordLink.h"
#include "log/Logger.h"

using namespace VxDataType;

CAlgorithmRegistry::CAlgorithmRegistry(CCoreStorage& storage) : m_Storage(storage) {
    m_Algorithms[11] = std::make_unique<CAlgorithmFutureSHFE>(storage, this);
    m_Algorithms[13] = std::make_unique<CAlgorithmFutureCZCE>(storage, this);
    m_Algorithms[12] = std::make_unique<CAlgorithmFutureDCE>(storage, this);
    m_Algorithms[14] = std::make_unique<CAlgorithmFutureCFFEX>(storage, this);
    m_Algorithms[31] = std::make_unique<CAlgorithmCombine>(storage, this);
    m_Algorithms[33] = std::make_unique<CAlgorithmCombineCZCE>(storage, this);
    m_Algorithms[32] = std::make_unique<CAlgorithmCombineDCE>(storage, this);
    m_Algorithms[34] = std::make_unique<CAlgorithmCombine>(storage, this);
}

CAlgorithmRegistry::~CAlgorithmRegistry() = default;

void CAlgorithmRegistry::LogMissing(unsigned key, const char* what, const CVxTypeInstrumentID& id) {
    if (m_ReportedKeys.insert(key).second) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CORE",
                                   std::string("没有计算方法 ") + std::to_string(key) + ", 忽略" + what + " " +
                                       id.ToString() + " 及同类记录");
    }
}

unsigned TradeAlgorithmKey(const CVxStructTrade& trade) {
    const bool leg = trade.TradeType == CVxEnumTradeType::CombinationDerived;
    return static_cast<unsigned>(trade.ExchangeID.code + (leg ? 30 : 10));
}

CVxStructOrder* RegistryApplyOrder(CAlgorithmRegistry& registry, CVxStructOrder* stored, const CVxStructOrder& order) {
    CVxStructOrder copy = order;
    if (!copy.Instrument) LinkRecord(registry.Storage(), copy);
    CAlgorithm* algorithm = registry.FindOrLog(OrderAlgorithmKey(copy), "委托", copy.InstrumentID);
    return algorithm ? algorithm->ApplyOrder(copy, stored, true) : stored;
}

CVxStructTrade* RegistryApplyTrade(CAlgorithmRegistry& registry, const CVxStructTrade& trade) {
    CAlgorithm* algorithm = registry.FindOrLog(TradeAlgorithmKey(trade), "成交", trade.InstrumentID);
    return algorithm ? algorithm->ApplyTrade(trade, true) : nullptr;
}

CVxStructPositionDetail* RegistryApplyDetail(CAlgorithmRegistry& registry, const CVxStructPositionDetail& detail,
                                             CVxStructPositionDetail* stored) {
    // The key needs the exchange, which the link takes from the instrument.
    CVxStructPositionDetail copy = detail;
    if (!copy.Instrument) LinkRecord(registry.Storage(), copy);
    CAlgorithm* algorithm = registry.FindOrLog(DetailAlgorithmKey(copy), "持仓明细", copy.InstrumentID);
    return algorithm ? algorithm->ApplyDetail(copy, stored) : stored;
}
