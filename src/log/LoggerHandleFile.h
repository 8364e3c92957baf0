// The file handle: appends each record as one line to a file, opening and closing the
// file for every record so that nothing is held open or buffered between records; or
// hands each line to an appender (the terminal's user folder door, which appends it off
// the thread that logs and tells a failure to write it).
#pragma once

#include <functional>
#include <string>

#include "log/Logger.h"

namespace VxLog {

using Appender = std::function<void(std::string line)>;

class CLoggerHandleFile : public CLoggerHandleBase {
public:
    explicit CLoggerHandleFile(std::string path, Appender appender = nullptr)
        : path_(std::move(path)), appender_(std::move(appender)) {}
    // Without an appender, a record the file cannot take (missing folder, no permission)
    // is dropped; the next record tries again.
    void Write(int level, const std::string& text, const std::string& loggerName, const std::string& extra) override;
    // Appends one formatted line.
    void WriteLine(const std::string& line);
    const std::string& GetPath() const { return path_; }

private:
    std::string path_;
    Appender appender_;
};

// The program's log at start-up: a file handle on `path` at level 20, added under
// "GLOBAL" and owned by the registry. It first writes the records the registry kept
// from before (those of its level), so that nothing said at start-up is lost.
CLoggerHandleFile* StartFileLog(const std::string& path, CLogger* logger = CLogger::GetInstance(),
                                Appender appender = nullptr);

}  // namespace VxLog
