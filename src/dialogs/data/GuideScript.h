// The first-run guide's script and flags. config/GuideScript.xml names the first page,
// the ways from page to page (taken when all their flags were collected) and the flags
// each ticked choice of a page sets. A flag names a file of the program's config folder:
// "skin_…" a skin file that replaces the skin, anything else F_<flag>.xml, a settings
// file merged into the settings record.
#pragma once

#include <set>
#include <string>
#include <vector>

class CConfig;

namespace Utility {
class TieList;
}

// One way from a page to the next.
struct CGuidePagePath {
    std::string from;
    std::set<std::string> with;  // flags that must all have been collected
    std::string to;
    bool finish = false;  // the target is a last page

    void BindXml(Utility::TieList& ties);
};

// The flags one choice of one page sets.
struct CGuideFlagset {
    std::string page;
    std::string item;
    std::set<std::string> set;

    void BindXml(Utility::TieList& ties);
};

struct CGuideScript {
    std::string startPage;
    std::vector<CGuidePagePath> paths;
    std::vector<CGuideFlagset> flagsets;

    // Reads the script file; false (the script unchanged) when it cannot be read.
    bool Load(const std::string& path);
    // Adds the flag sets of the page's ticked items to `collected`, then empties `ticked`.
    void CollectFlags(const std::string& page, std::set<std::string>& ticked, std::set<std::string>& collected) const;
    // The first path from the page whose flags were all collected; null when none.
    const CGuidePagePath* NextPath(const std::string& page, const std::set<std::string>& collected) const;
};

// True for a skin flag: its first five characters are "skin_" in any letter case.
bool IsSkinFlag(const std::string& flag);
// The file of a flag in the program folder ("config/<flag>.xml" or "config/F_<flag>.xml").
std::string GuideFlagFile(const std::string& flag);
// Applies the flags in ascending order: a skin file replaces the settings' skin when it
// loads, a settings file changes the members it holds. Files that are missing or do not
// parse, and flags that are not plain file names, change nothing (logged). Returns how
// many files were applied.
int ApplyGuideFlags(const std::set<std::string>& flags, CConfig& config);
