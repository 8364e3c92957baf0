// The broker's log lines, stamped with the local wall-clock time, and the limit on floods
// of lines of one kind.
#include "sim/SimLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace Sim {
namespace {

std::mutex g_mutex;
LogSink g_sink;

}  // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s vxsimbroker: %s\n", stamp, line.c_str());
}

void LimitedLog::Say(const std::string& line, Clock::time_point now) {
    Flush(now);
    if (said_ >= kLinesPerSecond) {
        ++leftOut_;
        return;
    }
    ++said_;
    Log(line);
}

void LimitedLog::Flush(Clock::time_point now) {
    if (now - second_ < std::chrono::seconds(1)) return;
    if (leftOut_ > 0) Log(std::to_string(leftOut_) + " more " + what_ + " were not logged");
    second_ = now;
    said_ = 0;
    leftOut_ = 0;
}

}  // namespace Sim
