// Process-wide settings of the client library: how long it waits before it connects
// again after a front was lost or could not be reached, and where it writes its log
// lines (malformed frames, dropped connections). Set them before creating API objects.
#pragma once

#include <functional>
#include <string>

namespace TradeApi {

// Default 1000 ms; values below 10 ms count as 10 ms.
void SetReconnectDelay(int milliseconds);
int ReconnectDelay();

// The default handler writes each line to standard error. An empty handler restores it.
using LogHandler = std::function<void(const std::string& line)>;
void SetLogHandler(LogHandler handler);
void Log(const std::string& line);

}  // namespace TradeApi
