// Atomic file writes: the new content goes to a temporary file in the same folder,
// is flushed to disk and renamed over the target, so the old file stays intact on
// any failure. Also whole-file reads, and setting aside a file that cannot be read.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Writes `data` to `path` atomically with the given mode. Returns true on success;
// on failure returns false, fills `error` (when given) and leaves any old file as it was.
// Every `error` here names the step and the file, and says why in the trader's words.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr,
                     unsigned mode = 0644);

// Reads a whole file; false (and `error`) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& data, std::string* error = nullptr);

// Sets a file that could not be read aside under the first free name of "NAME.bad",
// "NAME.bad-2", "NAME.bad-3", ..., so that a second unreadable file never replaces the
// copy of the first; the file is gone from `path` afterwards. Returns the name it now
// has; empty (with `error`) when it could not be set aside, and then it is left as it is.
// The copy is made readable by its owner only (0600), as every file of the user's.
std::string KeepAsBad(const std::string& path, std::string* error = nullptr);

// Undoes KeepAsBad when the save it prepared failed: the file set aside as `kept` gets
// its name `path` back. False (with `error`, the file left as `kept`) when it cannot,
// for one when another file took the name meanwhile, which is never replaced.
bool RestoreKept(const std::string& kept, const std::string& path, std::string* error = nullptr);

}  // namespace Platform
