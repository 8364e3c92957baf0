// The logger registry, level names, time text and line format.
#include "log/Logger.h"

#include <cstdio>
#include <ctime>
#include <iterator>

#include "log/HighResolutionClock.h"

namespace VxLog {
namespace {

// Routes each log record to the handles registered under "GLOBAL" and under its own logger name,
// and formats records as single lines. Until a file log collects them, Log also keeps the
// formatted lines in a bounded queue that TakeEarlyRecords empties and closes. One recursive mutex
// guards the registry and the queue, since the public methods call each other while holding it.
// Time text comes from a replaceable source or, without one, from a process clock.
const char kGlobal[] = "GLOBAL";

// Built on first use, so code running during static initialisation can already ask for the time.
std::function<void(std::int64_t&, int&)>& TimeSource() {
    static std::function<void(std::int64_t&, int&)> source;
    return source;
}

}  // namespace

// owned_ is a set, so a handle registered under several names is still deleted once.
CLogger::~CLogger() {
    for (CLoggerHandleBase* handle : owned_) delete handle;
}

CLogger* CLogger::GetInstance() {
    static CLogger instance;
    return &instance;
}

std::set<CLoggerHandleBase*>& CLogger::GetHandles(const std::string& loggerName) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Indexing creates the entry for a new name; references to map entries stay valid when a
    // handle that logs again adds further names.
    return loggers_[loggerName];
}

void CLogger::AddHandle(const std::string& loggerName, CLoggerHandleBase* handle, bool own) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    GetHandles(loggerName).insert(handle);
    if (own) owned_.insert(handle);
}

int CLogger::RemoveHandle(const std::string& loggerName, CLoggerHandleBase* handle) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // owned_ is left alone: an owned handle taken off its last name still lives until the registry
    // is destroyed.
    return static_cast<int>(GetHandles(loggerName).erase(handle));
}

void CLogger::Deliver(const std::set<CLoggerHandleBase*>& handles, int level, const std::string& text,
                      const std::string& loggerName, const std::string& extra) {
    for (CLoggerHandleBase* handle : handles)
        if (handle && handle->GetLevel() <= level) handle->Write(level, text, loggerName, extra);
}

void CLogger::Log(int level, const std::string& text, const std::string& loggerName, const std::string& extra) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (keepEarly_) {
        // Record 1001 pushes out the first one and makes earlyDropped_ 1.
        if (early_.size() == kMaxEarlyRecords) {
            early_.pop_front();
            ++earlyDropped_;
        }
        // Formatted now, so that the line shows when the record was made and not when the file log
        // started.
        early_.push_back({level, FormatRecord(level, text, loggerName)});
    }
    // Without this test a record logged under "GLOBAL" would reach the same handles twice.
    if (loggerName != kGlobal) Deliver(GetHandles(kGlobal), level, text, loggerName, extra);
    Deliver(GetHandles(loggerName), level, text, loggerName, extra);
}

std::vector<EarlyRecord> CLogger::TakeEarlyRecords(std::size_t& dropped) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<EarlyRecord> records(std::make_move_iterator(early_.begin()), std::make_move_iterator(early_.end()));
    dropped = earlyDropped_;
    early_.clear();
    earlyDropped_ = 0;
    keepEarly_ = false;
    return records;
}

void CLogger::LogInfo(CLogger* logger, const std::string& loggerName, const std::string& text) {
    logger->Log(LevelInfo, text, loggerName, std::string());
}

void CLogger::LogWarning(CLogger* logger, const std::string& loggerName, const std::string& text) {
    logger->Log(LevelWarning, text, loggerName, std::string());
}

std::string GetLevelName(int level) {
    switch (level) {
    case LevelDebug: return "调试";
    case LevelInfo: return "信息";
    case LevelWarning: return "警告";
    case LevelError: return "错误";
    case LevelCrash: return "崩溃";
    default: return "无效";
    }
}

void SetTimeSource(std::function<void(std::int64_t&, int&)> source) { TimeSource() = std::move(source); }

std::string GetTimeText(bool withDate, bool withMilliseconds) {
    std::int64_t seconds = 0;
    int ms = 0;
    if (TimeSource()) {
        TimeSource()(seconds, ms);
    } else {
        // This clock starts at the first request for a time text that finds no source set.
        static const Utility::CHighResolutionClock clock;
        clock.GetTime(seconds, ms);
    }
    // China Standard Time has no daylight saving: UTC plus eight hours.
    std::time_t t = static_cast<std::time_t>(seconds + 8 * 3600);
    std::tm tm {};
    // The shift is already in t, so reading it as UTC yields China time: 57600 s (16:00 UTC)
    // becomes 86400, shown as 1970/01/02 00:00:00.
    gmtime_r(&t, &tm);
    char buf[100];
    if (withDate && withMilliseconds)
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    else if (withDate)
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    else if (withMilliseconds)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string FormatRecord(int level, const std::string& text, const std::string& loggerName) {
    std::string line = GetTimeText(true, true);
    line += ' ';
    line += kTimeZoneText;
    line += '\t';
    line += loggerName;
    line += '\t';
    line += GetLevelName(level);
    line += '\t';
    // Room for the text and the closing newline; each escaped line break takes one character more
    // and may grow the line.
    line.reserve(line.size() + text.size() + 1);
    for (char c : text) {
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line += c;
    }
    line += '\n';
    return line;
}

}  // namespace VxLog
