// The file handle of the logger.
#include "log/LoggerHandleFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace VxLog {

// Turns each record into one line and either hands it to the appender or appends it to the file;
// StartFileLog creates such a handle, replays the early records and registers it.
void CLoggerHandleFile::Write(int level, const std::string& text, const std::string& loggerName, const std::string&) {
    WriteLine(FormatRecord(level, text, loggerName));
}

void CLoggerHandleFile::WriteLine(const std::string& line) {
    if (appender_) {
        appender_(line);
        return;
    }
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        // A write may take only part of the line, so the loop goes on from where it stopped and
        // retries after a signal.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

CLoggerHandleFile* StartFileLog(const std::string& path, CLogger* logger, Appender appender) {
    auto* handle = new CLoggerHandleFile(path, std::move(appender));
    handle->SetLevel(LevelInfo);
    std::size_t dropped = 0;
    // Taken before the handle is registered: in the other order, a record logged in between would
    // be written directly and again from the early queue.
    std::vector<EarlyRecord> early = logger->TakeEarlyRecords(dropped);
    if (dropped > 0)
        handle->WriteLine(FormatRecord(LevelWarning, std::to_string(dropped) + " 条启动时的日志记录未能保留", "GLOBAL"));
    for (const EarlyRecord& r : early)
        if (r.level >= handle->GetLevel()) handle->WriteLine(r.line);
    logger->AddHandle("GLOBAL", handle, true);
    return handle;
}

}  // namespace VxLog
