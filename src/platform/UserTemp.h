// This user's private temporary folder: $TMPDIR (or /tmp, where TMPDIR names no folder) /
// "vxterminal-<uid>", mode 0700, owned by the user and not a link, for anything the
// program writes there and later reads back or plays. Nobody else can plant or change a
// file in it.
#pragma once

#include <string>

namespace Platform {

// The folder (without a trailing '/'), created when missing; empty when it cannot be
// made safe (another owner, a link, a mode that cannot be set).
std::string UserTempFolder();

}  // namespace Platform
