// The broker's log: one line per event (sessions opened and closed, malformed frames,
// persistence failures). Lines go to standard error unless a sink is set.
#pragma once

#include <functional>
#include <string>

namespace Sim {

using LogSink = std::function<void(const std::string& line)>;
// An empty sink restores standard error.
void SetLogSink(LogSink sink);
void Log(const std::string& line);

}  // namespace Sim
