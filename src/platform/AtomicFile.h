// Atomic file writes: the new content goes to a temporary file in the same folder,
// is flushed to disk and renamed over the target, so the old file stays intact on
// any failure. A name that is a symbolic link stays one: the file it leads to is the one
// replaced, in that file's own folder. Also whole-file reads, and setting aside a file
// that cannot be read.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Writes `data` to `path` atomically with the given mode. Returns true on success;
// on failure returns false, fills `error` (when given) and leaves any old file as it was.
// Every `error` here names the step and the file, and says why in the trader's words.
// When `path` is a symbolic link (a settings file kept with the user's other dotfiles, in
// a synchronised folder), the link stays and the file it leads to (through any chain of
// links, made when it does not exist yet) gets the content, and a failure names that file
// (and the folder where its temporary file could not be made).
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr,
                     unsigned mode = 0644);

// Removes the file (none there counts as removed). A link stays: the file it leads to goes,
// and a later WriteFileAtomic makes it again. False (with `error`) when it cannot.
bool RemoveFile(const std::string& path, std::string* error = nullptr);

// Reads a whole file; false (and `error`) when it cannot be opened or read. What it read
// is left only in `data` (a file may hold passwords).
bool ReadWholeFile(const std::string& path, std::string& data, std::string* error = nullptr);

// The file a write of `path` replaces: `path` itself, or the end of the chain of symbolic
// links it starts (relative links taken from the folder of the link). False (with
// `error`) for a chain that goes round or is longer than the system follows.
bool LinkTarget(const std::string& path, std::string& target, std::string* error = nullptr);

// Sets a file that could not be read aside under the first free name of "NAME.bad",
// "NAME.bad-2", "NAME.bad-3", ..., so that a second unreadable file never replaces the
// copy of the first; the file is gone from `path` afterwards. A link stays: the file it
// leads to is set aside, in that file's folder. Returns the name it now
// has; empty (with `error`) when it could not be set aside, and then it is left as it is.
// The copy is made readable by its owner only (0600), as every file of the user's.
std::string KeepAsBad(const std::string& path, std::string* error = nullptr);

// Undoes KeepAsBad when the save it prepared failed: the file set aside as `kept` gets
// its name `path` back (through the link `path` may be). False (with `error`, the file left as `kept`) when it cannot,
// for one when another file took the name meanwhile, which is never replaced.
bool RestoreKept(const std::string& kept, const std::string& path, std::string* error = nullptr);

}  // namespace Platform
