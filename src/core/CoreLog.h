// The trading core's log lines (logger "CORE").
#pragma once

#include <string>

#include "log/Logger.h"

inline void CoreLog(int level, const std::string& text) {
    VxLog::CLogger::GetInstance()->Log(level, text, "CORE", std::string());
}
