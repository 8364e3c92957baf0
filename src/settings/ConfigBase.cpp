// Constants file, update address and per-user folder of the settings record.
#include "settings/ConfigBase.h"

#include <cstdio>

#include "log/Logger.h"
#include "settings/Folders.h"
#include "settings/UserFolder.h"
#include "xmltie/TiXmlTie.h"

#include <tinyxml.h>

namespace {

CConfigBase::ErrorReporter& Reporter() {
    static CConfigBase::ErrorReporter reporter;
    return reporter;
}

}  // namespace

void CConfigBase::SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void CConfigBase::ReportError(const std::string& text, const std::string& caption) {
    if (Reporter()) {
        Reporter()(text, caption);
        return;
    }
    VxLog::CLogger::GetInstance()->Log(VxLog::LevelError, text, "SYSTEM", std::string());
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

CConfigBase::CConfigBase(bool load) {
    if (!load) return;
    Utility::TieList constants;
    Utility::AddTie(constants, "AppID", AppID, std::string());
    Utility::AddTie(constants, "DefVerFull", DefVerFull, std::string());
    Utility::AddTie(constants, "QtLanguage", QtLanguage, std::string());
    Utility::AddTie(constants, "ProductShortChinese", ProductShortChinese, std::vector<VxDataType::CVxStructProductAlias>());
    Utility::AddTie(constants, "ProductNameAlias", ProductNameAlias, std::vector<VxDataType::CVxStructProductAlias>());
    std::string error;
    if (!Utility::LoadTiesFromFile(Utility::GetModulePath("constant.xml"), constants, &error)) {
        VxLog::CLogger::GetInstance()->Log(VxLog::LevelError, error, "SYSTEM", std::string());
        ReportError("读取系统配置文件失败", "错误");
    }

    Utility::TieList brokers;
    Utility::AddAttributeTie(brokers, "UpgradeURL", UpgradeURL, std::string());
    TiXmlDocument list;
    const std::string listPath = GetBrokerListPath();
    if (Utility::CUserFolder::Holding(listPath).ReadXml(listPath, list) == Utility::UserFileRead::Read)
        Utility::LoadTies(brokers, list.RootElement());

    BuildListColumnTables();
}

std::string CConfigBase::GetUserFilePath(const std::string& name) const { return Utility::GetUserFolderPath(AppID, name); }

Utility::CUserFolder& CConfigBase::Files() const { return Utility::CUserFolder::Of(GetUserFilePath(std::string())); }

std::string CConfigBase::GetBrokerListPath() const {
    const std::string own = GetUserFilePath("brokers.xml");
    return Files().Exists(own) ? own : Utility::GetModulePath("brokers.xml");
}
