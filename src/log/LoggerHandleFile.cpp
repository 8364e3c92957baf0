// The file handle of the logger.
#include "log/LoggerHandleFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace VxLog {

void CLoggerHandleFile::Write(int level, const std::string& text, const std::string& loggerName, const std::string&) {
    const std::string line = FormatRecord(level, text, loggerName);
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

CLoggerHandleFile* StartFileLog(const std::string& path) {
    auto* handle = new CLoggerHandleFile(path);
    handle->SetLevel(LevelInfo);
    CLogger::GetInstance()->AddHandle("GLOBAL", handle, true);
    return handle;
}

}  // namespace VxLog
