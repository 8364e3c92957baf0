// What a save of the trader's files could not write, told to the trader: while the
// terminal runs (a full disk, a folder that cannot be written; the save is made again
// until it lands) and at the exit, after which the next start would bring back older
// settings without a word.
#pragma once

#include <string>
#include <vector>

namespace AppShell {

// The notice of settings that could not be saved while the terminal runs: what failed,
// one line each, and that the save is made again by itself.
std::string SaveFailureNotice(const std::vector<std::string>& failures);

// A message box (no owner: the windows are gone) listing what failed, one line each,
// and what it means; nothing when nothing failed.
void ShowExitSaveFailures(const std::vector<std::string>& failures);

}  // namespace AppShell
