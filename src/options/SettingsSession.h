// One editing session of the options dialog over the settings record. Begin fills the
// working copy from the live settings and keeps a snapshot of what it was filled with.
// Commit copies into the live settings only the members whose value the pages changed
// (working copy differs from the snapshot), so a setting changed elsewhere while the
// dialog was open (a volume multiple chosen by its key, a prompt switched off from a
// message box, the group chosen on the main window) is not reverted by OK. It answers
// which groups of the live settings changed. No UI here.
#pragma once

#include <memory>

#include "skin/SettingsChangeFlags.h"

class CConfig;

namespace Option {

class CSettingsSession {
public:
    CSettingsSession();
    ~CSettingsSession();
    CSettingsSession(const CSettingsSession&) = delete;
    CSettingsSession& operator=(const CSettingsSession&) = delete;

    // working := live (every stored member and the skin tree); the snapshot likewise.
    void Begin(const CConfig& live, CConfig& working);
    // Copies each member that differs between working and the snapshot into live, and
    // the skin tree when it differs. The flags tell which groups of live now differ from
    // before (layout also when the skin did; never the centring flag). Without a Begin
    // nothing is copied.
    CSettingsChangeFlags Commit(CConfig& live, const CConfig& working);

private:
    std::unique_ptr<CConfig> m_Snapshot;
};

}  // namespace Option
