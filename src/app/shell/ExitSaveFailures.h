// The user folder's door as the terminal runs it: its writes and the log's lines are
// made on the door's own thread, and what it could not write is told to the trader: while the terminal
// runs (a full disk, a folder that cannot be written; the door writes it again at every
// tick until it lands, and the trader hears of each file once) and at the exit, where the
// trader may try again (重试) once there is room, as the next start would otherwise bring
// back older files without a word. When the desktop ends the session nobody is asked:
// what can be written is, the rest is logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MessageCore.h"

class CDialogMessageBox;
namespace Utility {
class CUserFolder;
}

namespace AppShell {

// From now on the door writes on its own thread, and the log (`logPath`) appends through
// it; what the door's thread hands back (the keepers of followed files, the lock taken,
// `news`: that it has something to tell) runs on this thread through the window
// returned, which the caller destroys at the end.
Platform::HWND WriteUserFilesInBackground(Utility::CUserFolder& files, const std::string& logPath,
                                          std::function<void()> news);

// The notice of files that could not be written while the terminal runs: what failed,
// one line each, and that they are written again by themselves.
std::string SaveFailureNotice(const std::vector<std::string>& failures);

// Tells the trader in the message box (when there is one) what he was not told yet of the
// user folder: a failure, once for each file, and the door's other notices (a disk that
// does not answer among them, which is watched so).
void TellUserFiles(Utility::CUserFolder& files, CDialogMessageBox* box);

// At the exit (no owner: the windows are gone): what was given is waited for, a few
// seconds at most; while files are not saved, a box says which and since when (or that
// the disk does not answer), and 重试 writes them again; nothing when all landed. While
// `sessionEnding` holds (the desktop ends the session, also while the box is open, which
// is then cancelled), one more try and the log instead of a box.
void EndWithUnsavedFiles(Utility::CUserFolder& files, const bool& sessionEnding);

}  // namespace AppShell
