// Log lines of the node engine, under the logger name "NODES".
#pragma once

#include <string>

namespace NodeLog {

void Warning(const std::string& text);
void Error(const std::string& text);

}  // namespace NodeLog
