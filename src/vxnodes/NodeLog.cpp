// Log lines of the node engine.
#include "vxnodes/NodeLog.h"

#include "log/Logger.h"

namespace NodeLog {
namespace {

const char kLoggerName[] = "NODES";

}  // namespace

void Warning(const std::string& text) {
    VxLog::CLogger::GetInstance()->Log(VxLog::LevelWarning, text, kLoggerName, std::string());
}

void Error(const std::string& text) {
    VxLog::CLogger::GetInstance()->Log(VxLog::LevelError, text, kLoggerName, std::string());
}

}  // namespace NodeLog
