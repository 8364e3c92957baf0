// Reading the guide script and applying its flags.
#include "dialogs/data/GuideScript.h"

#include <cctype>

#include "log/Logger.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "xmltie/TiXmlTie.h"

void CGuidePagePath::BindXml(Utility::TieList& ties) {
    Utility::AddAttributeTie(ties, "from", from, std::string());
    Utility::AddTie(ties, "with", with, std::set<std::string>());
    Utility::AddAttributeTie(ties, "to", to, std::string());
    Utility::AddAttributeTie(ties, "finish", finish, false);
}

void CGuideFlagset::BindXml(Utility::TieList& ties) {
    Utility::AddAttributeTie(ties, "page", page, std::string());
    Utility::AddAttributeTie(ties, "item", item, std::string());
    Utility::AddTie(ties, "set", set, std::set<std::string>());
}

bool CGuideScript::Load(const std::string& path) {
    CGuideScript read;
    Utility::TieList ties;
    Utility::AddAttributeTie(ties, "startpage", read.startPage, std::string());
    Utility::AddTie(ties, "pagepath", read.paths, std::vector<CGuidePagePath>());
    Utility::AddTie(ties, "flagset", read.flagsets, std::vector<CGuideFlagset>());
    std::string error;
    if (!Utility::LoadTiesFromFile(path, ties, &error)) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CDialogGuide", "向导脚本无法读取：" + error);
        return false;
    }
    *this = std::move(read);
    return true;
}

void CGuideScript::CollectFlags(const std::string& page, std::set<std::string>& ticked,
                                std::set<std::string>& collected) const {
    for (const CGuideFlagset& flagset : flagsets) {
        if (flagset.page == page && ticked.count(flagset.item)) collected.insert(flagset.set.begin(), flagset.set.end());
    }
    ticked.clear();
}

const CGuidePagePath* CGuideScript::NextPath(const std::string& page, const std::set<std::string>& collected) const {
    for (const CGuidePagePath& path : paths) {
        if (path.from != page) continue;
        bool all = true;
        for (const std::string& flag : path.with) all = all && collected.count(flag) != 0;
        if (all) return &path;
    }
    return nullptr;
}

bool IsSkinFlag(const std::string& flag) {
    static const char kPrefix[] = "skin_";
    if (flag.size() < 5) return false;
    for (int i = 0; i < 5; ++i) {
        if (std::tolower(static_cast<unsigned char>(flag[i])) != kPrefix[i]) return false;
    }
    return true;
}

std::string GuideFlagFile(const std::string& flag) {
    return Utility::GetModulePath(IsSkinFlag(flag) ? "config/" + flag + ".xml" : "config/F_" + flag + ".xml");
}

int ApplyGuideFlags(const std::set<std::string>& flags, CConfig& config) {
    auto* logger = VxLog::CLogger::GetInstance();
    int applied = 0;
    for (const std::string& flag : flags) {
        // A flag names a file inside the config folder, never a path elsewhere.
        if (flag.empty() || flag.find_first_of("/\\") != std::string::npos || flag.find("..") != std::string::npos) {
            VxLog::CLogger::LogWarning(logger, "CDialogGuide", "向导标志不是文件名：" + flag);
            continue;
        }
        const std::string path = GuideFlagFile(flag);
        const bool ok = IsSkinFlag(flag) ? config.m_SkinElement.LoadFile(path) : config.LoadFile(path);
        if (ok) ++applied;
        else VxLog::CLogger::LogWarning(logger, "CDialogGuide", "向导标志文件未应用：" + path);
    }
    return applied;
}
