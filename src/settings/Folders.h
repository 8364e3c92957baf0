// The program's places on disk: the program folder (the folder holding config/ and the
// shipped files), the per-user file folder, the application-data folder, the temporary
// folder with its private per-user subfolder, and the file side of the bitmap loader.
// Names may use either '/' or '\\' between folders.
#pragma once

#include <string>

namespace Utility {

// Subfolder of the application-data folder used when the application id is empty, so
// that user files never land loose in the shared data folder.
extern const char kFallbackAppFolder[];

// The file the install rule puts into the program folder it makes. A copy made by the
// install keeps the user's files in the application-data folder whatever the program
// folder's permissions, so an update never replaces a file the trader saved.
extern const char kInstalledMarker[];

// The program folder plus name. The program folder is the executable's folder unless
// SetModuleFolder chose another.
std::string GetModulePath(const std::string& name);
// Chooses the program folder (programs started from elsewhere, tests); the per-user
// folder is decided again at the next request.
void SetModuleFolder(const std::string& folder);

// $TMPDIR (or /tmp) plus name: for files nothing reads back.
std::string GetTempFilePath(const std::string& name);
// A file in this user's private temporary folder ($TMPDIR or /tmp, subfolder
// "vxterminal-<uid>", mode 0700, owned by the user, not a link), created when missing.
// Empty when that folder cannot be made safe.
std::string GetUserTempFilePath(const std::string& name);

// $XDG_DATA_HOME (default ~/.local/share) / subfolder / name; the folder is created
// (mode 0700) when missing. An empty subfolder, or one that is not a plain folder name,
// means kFallbackAppFolder.
std::string GetAppDataPath(const std::string& subfolder, const std::string& name);

// $XDG_DATA_HOME (default ~/.local/share) plus name, creating nothing.
std::string GetDataHomePath(const std::string& name);

// The per-user file folder plus name: the program folder when the copy runs where it was
// built (no kInstalledMarker beside it) and "config/d.tmp" can be created there (probed
// once), otherwise the application-data subfolder of appId.
std::string GetUserFolderPath(const std::string& appId, const std::string& name);
// Why the user folder of appId cannot take the user's files, in the trader's words, naming
// the folder and the cause ("不能创建用户文件夹 ...（在 /home/u 中没有写入权限）");
// empty when it can. Creates the folder when it is missing, as GetAppDataPath does.
std::string UserFolderProblem(const std::string& appId);
// Why the folder (a path, with or without the trailing '/') cannot take files, in the
// trader's words as UserFolderProblem says it; empty when it can. Creates it (mode 0700,
// with its parents) when it is missing.
std::string FolderProblem(const std::string& folder);
// Why the user folder of appId, which exists, cannot take the content of a file (a full
// disk, a quota used up), in the trader's words, naming the folder and the cause
// ("不能写入用户文件夹 ...（... 所在的磁盘已满）"); empty when it can. A file of a few
// kilobytes is written there and removed.
std::string UserFolderRoomProblem(const std::string& appId);

// Creates (or truncates) the file, closes and deletes it; false when it cannot be created.
bool CanWriteFile(const std::string& path);

// The file side of the bitmap loader: the file's bytes when it holds a picture the UI
// layer can decode (BMP, PNG, JPEG or GIF); false when it cannot be read or is none.
bool LoadBitmapFile(const std::string& path, std::string& bytes);

}  // namespace Utility
