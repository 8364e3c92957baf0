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
    Utility::CUserFolder& files = Utility::CUserFolder::Holding(path);
    TiXmlDocument doc;
    std::string error;
    const Utility::UserFileRead read = files.ReadXml(path, doc, &error);
    if (read == Utility::UserFileRead::Missing) return;
    if (read != Utility::UserFileRead::Read) {
        // Kept for a look, and out of the way of the next save.
        std::string keepError;
        const std::string bad = files.SetAside(path, &keepError);
        CoreLog(VxLog::LevelWarning, "缓存文件 " + path + " 无法读取 (" + error + "), " +
                                         (bad.empty() ? "也不能改名保留: " + keepError : "已改名为 " + bad));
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
