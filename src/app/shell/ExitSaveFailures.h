// What the exit could not save, shown to the trader: after a full disk or a folder that
// cannot be written the next start would bring back older settings without a word.
#pragma once

#include <string>
#include <vector>

namespace AppShell {

// A message box (no owner: the windows are gone) listing what failed, one line each,
// and what it means; nothing when nothing failed.
void ShowExitSaveFailures(const std::vector<std::string>& failures);

}  // namespace AppShell
