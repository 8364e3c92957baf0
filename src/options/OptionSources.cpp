// The option pages' outside sources and their defaults.
#include "options/OptionSources.h"

#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "settings/Config.h"

namespace Option {

COptionSources& Sources() {
    static COptionSources sources;
    return sources;
}

std::vector<std::string> PaneNames(const CConfig& config) {
    if (Sources().paneNames) return Sources().paneNames();
    std::vector<std::string> names;
    for (const auto& entry : config.m_PaneConfig) names.push_back(entry.first);
    return names;
}

std::vector<std::string> OrderPanelItems() {
    if (Sources().orderPanelItems) return Sources().orderPanelItems();
    return {"合约", "价格", "开平", "买卖", "手数"};
}

std::string FirstMarketDataFront() {
    if (Sources().firstMarketDataFront) return Sources().firstMarketDataFront();
    if (!CVxCore::HasInstance()) return std::string();
    const CThostApiGateway* gateway = CVxCore::GetInstance().GetGateway();
    return gateway && !gateway->m_MdFronts.empty() ? gateway->m_MdFronts.front() : std::string();
}

bool NormalizeInstrumentID(VxDataType::CVxTypeInstrumentID& id) {
    if (Sources().normalizeInstrumentID) return Sources().normalizeInstrumentID(id);
    return CVxCore::HasInstance() && CVxCore::GetInstance().NormalizeInstrumentID(id);
}

}  // namespace Option
