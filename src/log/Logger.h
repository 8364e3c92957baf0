// The logger: a process-wide registry of named loggers, each with the handles (sinks)
// registered under it. Every record also reaches the handles of "GLOBAL". A handle
// writes a record when the record's level is at least its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace VxLog {

// Levels the system knows; any other value is named "无效".
enum Level { LevelDebug = 10, LevelInfo = 20, LevelWarning = 30, LevelError = 40, LevelCrash = 50 };

class CLoggerHandleBase {
public:
    virtual ~CLoggerHandleBase() = default;
    virtual void SetLevel(int level) { level_ = level; }
    virtual void SetName(const std::string& name) { name_ = name; }
    virtual int GetLevel() const { return level_; }
    // `extra` is empty in every record the system produces.
    virtual void Write(int level, const std::string& text, const std::string& loggerName,
                       const std::string& extra) = 0;

protected:
    int level_ = LevelInfo;
    std::string name_;
};

// A record made before the file log started, with its line as formatted then.
struct EarlyRecord {
    int level;
    std::string line;
};

class CLogger {
public:
    // Records kept for the file log before it starts (the latest ones).
    static constexpr std::size_t kMaxEarlyRecords = 1000;

    CLogger() = default;
    ~CLogger();  // deletes the owned handles
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    static CLogger* GetInstance();

    // The handles of a name; a name once used keeps a (possibly empty) entry.
    std::set<CLoggerHandleBase*>& GetHandles(const std::string& loggerName);
    // Adds a handle under a name (once); with own set the registry deletes it at exit.
    void AddHandle(const std::string& loggerName, CLoggerHandleBase* handle, bool own);
    // Removes a handle from a name; returns how many were removed (0 or 1).
    int RemoveHandle(const std::string& loggerName, CLoggerHandleBase* handle);
    // Delivers a record: first to the "GLOBAL" handles (unless the name is "GLOBAL"),
    // then to the handles of the name.
    void Log(int level, const std::string& text, const std::string& loggerName, const std::string& extra);

    static void LogInfo(CLogger* logger, const std::string& loggerName, const std::string& text);
    static void LogWarning(CLogger* logger, const std::string& loggerName, const std::string& text);

    // The records made since the registry was built, for the file log that starts now
    // (how many older ones were dropped in `dropped`); none are kept from then on.
    std::vector<EarlyRecord> TakeEarlyRecords(std::size_t& dropped);

private:
    void Deliver(const std::set<CLoggerHandleBase*>& handles, int level, const std::string& text,
                 const std::string& loggerName, const std::string& extra);

    // Records come from any thread (the user folder's writer logs too); a handle may log
    // again while it writes.
    std::recursive_mutex mutex_;
    std::map<std::string, std::set<CLoggerHandleBase*>> loggers_;
    std::set<CLoggerHandleBase*> owned_;
    bool keepEarly_ = true;
    std::deque<EarlyRecord> early_;
    std::size_t earlyDropped_ = 0;
};

std::string GetLevelName(int level);

// The current time in China (UTC+8), as the exchanges and every clock of the screen
// keep it, whatever the machine's zone: "YYYY/MM/DD HH:MM:SS.mmm" with both flags,
// without milliseconds or date as the flags say.
std::string GetTimeText(bool withDate, bool withMilliseconds);
// The zone of those times, as a log file names it.
inline constexpr char kTimeZoneText[] = "+08:00";

// One log line: time (China time, with its zone), logger name, level name and text
// separated by tabs, ending in a newline. Line breaks inside the text are written as "\n" and "\r" so that a record is
// always one line.
std::string FormatRecord(int level, const std::string& text, const std::string& loggerName);

// Replaces the source of time stamps (seconds since 1970 and milliseconds); an empty
// function restores the process clock. For tests.
void SetTimeSource(std::function<void(std::int64_t& seconds, int& milliseconds)> source);

}  // namespace VxLog
