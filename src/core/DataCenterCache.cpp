// The cache file "datas.xml": the login identity, the instrument list and the margin and
// commission rates of the last run, read at start so that positions and orders can be
// valued before the broker answers, and written at shutdown. GB2312 on disk, read and
// written through the user folder's door; a file that cannot be read is kept as
// "datas.xml.bad" and ignored.
#include <tinyxml.h>

#include "core/DataCenter.h"
#include "core/CoreLog.h"
#include "settings/UserFolder.h"
#include "xmltie/TiXmlTie.h"

using namespace VxDataType;

namespace {

// The values of the file, bound in the file's order.
struct CacheValues {
    CVxTypeBrokerID broker;
    CVxTypeInvestorID investor;
    CCoreStorage::InstrumentList instruments;
    CVxMarginRateList marginRates;
    CVxCommissionRateList commissionRates;

    Utility::TieList Ties() {
        Utility::TieList ties;
        Utility::AddTie(ties, "m_BrokerID", broker, CVxTypeBrokerID());
        Utility::AddTie(ties, "m_InvestorID", investor, CVxTypeInvestorID());
        Utility::AddTie(ties, "m_Instruments", instruments, CCoreStorage::InstrumentList());
        Utility::AddTie(ties, "m_MarginRateList", marginRates, CVxMarginRateList());
        Utility::AddTie(ties, "m_CommissionRateList", commissionRates, CVxCommissionRateList());
        return ties;
    }
};

}  // namespace

void CVxDataCenter::LoadCache(const std::string& path) {
    TiXmlDocument doc;
    // One that does not parse is kept for a look, out of the way of the next save; one that
    // cannot be read stays as it is, not written over until it can be read.
    const Utility::CUserFolder::KeptRead kept = Utility::CUserFolder::Holding(path).ReadKeptXml(path, doc);
    if (kept.read == Utility::UserFileRead::Missing) return;
    if (kept.read == Utility::UserFileRead::Unreadable) {
        CoreLog(VxLog::LevelWarning, "缓存文件 " + path + " 无法读取 (" + kept.error + "), 保持原样, 能读取以前不写入它");
        return;
    }
    if (kept.read == Utility::UserFileRead::Broken) {
        CoreLog(VxLog::LevelWarning, "缓存文件 " + path + " 内容有误 (" + kept.error + "), " +
                                         (kept.setAside.empty() ? "也不能改名保留: " + kept.setAsideError
                                                                : "已改名为 " + kept.setAside));
        return;
    }
    CacheValues values;
    Utility::LoadTies(values.Ties(), doc.RootElement());
    SetBrokerID(values.broker);
    SetInvestorID(values.investor);
    std::vector<Instrument> instruments;
    instruments.reserve(values.instruments.size());
    for (auto& [id, instrument] : values.instruments) {
        instrument.Normalize();
        instruments.push_back(instrument);
    }
    SetInstruments(instruments);
    std::vector<MarginRate> marginRates;
    for (const auto& [key, rate] : values.marginRates) marginRates.push_back(rate);
    StoreChangedMarginRates(marginRates);
    std::vector<CommissionRate> commissionRates;
    for (const auto& [key, rate] : values.commissionRates) commissionRates.push_back(rate);
    StoreChangedCommissionRates(commissionRates);
}

bool CVxDataCenter::SaveCache(const std::string& path) const {
    CacheValues values;
    values.broker = GetBrokerID();
    values.investor = GetInvestorID();
    values.instruments = Instruments();
    values.marginRates = MarginRates();
    values.commissionRates = CommissionRates();
    // A write that fails is logged and kept by the door, and made again (the exit's 重试).
    return Utility::CUserFolder::Holding(path).Write(path, "合约及费率缓存", Utility::TiesFileBytes("GB2312", values.Ties()));
}
