// The options dialog's working-copy session: per-member comparison through the
// settings' XML ties and the copy of the changed members only.
#include "options/SettingsSession.h"

#include <iterator>
#include <string>

#include "settings/Config.h"
#include "xmltie/TiXmlTie.h"

namespace Option {

namespace {

std::string TieImage(const std::shared_ptr<Utility::TiXmlTieBase>& tie) {
    Utility::TieList one;
    one.push_back(tie);
    std::string text;
    Utility::SaveTiesToString(one, "root", text);
    return text;
}

void CopyAll(const CConfig& from, CConfig& to) {
    to.CopyFrom(from);
    to.m_SkinElement = from.m_SkinElement;  // child elements are copied deeply
}

}  // namespace

CSettingsSession::CSettingsSession() = default;
CSettingsSession::~CSettingsSession() = default;

void CSettingsSession::Begin(const CConfig& live, CConfig& working) {
    CopyAll(live, working);
    if (!m_Snapshot) m_Snapshot = std::make_unique<CConfig>(false);
    CopyAll(live, *m_Snapshot);
}

CSettingsChangeFlags CSettingsSession::Commit(CConfig& live, const CConfig& working) {
    CSettingsChangeFlags flags;
    if (!m_Snapshot) return flags;
    const std::string skinBefore = live.GetImage(&CConfig::DeclareSkinTies);
    const std::string layoutBefore = live.GetImage(&CConfig::DeclareLayoutTies);
    const std::string listsBefore = live.GetImage(&CConfig::DeclareListColumnTies);
    const std::string customBefore = live.GetImage(&CConfig::DeclareCustomInstrumentTies);

    // Saving only reads through the ties, so the const records may be declared.
    Utility::TieList snapshotTies, workingTies, liveTies;
    m_Snapshot->DeclareTies(snapshotTies);
    const_cast<CConfig&>(working).DeclareTies(workingTies);
    live.DeclareTies(liveTies);
    auto s = snapshotTies.begin();
    auto w = workingTies.begin();
    for (auto l = liveTies.begin(); l != liveTies.end() && s != snapshotTies.end() && w != workingTies.end(); ++l, ++s, ++w) {
        if (TieImage(*s) == TieImage(*w)) continue;
        Utility::TieList from, to;
        from.push_back(*w);
        to.push_back(*l);
        Utility::CopyTies(from, to);
    }
    if (m_Snapshot->GetImage(&CConfig::DeclareSkinTies) != working.GetImage(&CConfig::DeclareSkinTies)) {
        live.m_SkinElement = working.m_SkinElement;
    }

    flags.bSkin = live.GetImage(&CConfig::DeclareSkinTies) != skinBefore;
    flags.bLayout = flags.bSkin || live.GetImage(&CConfig::DeclareLayoutTies) != layoutBefore;
    flags.bListColumns = live.GetImage(&CConfig::DeclareListColumnTies) != listsBefore;
    flags.bCustomInstruments = live.GetImage(&CConfig::DeclareCustomInstrumentTies) != customBefore;
    m_Snapshot.reset();
    return flags;
}

}  // namespace Option
