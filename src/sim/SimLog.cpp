// The broker's log lines, stamped with the wall-clock time in China, and the limit on floods
// of lines of one kind.
#include "sim/SimLog.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "sim/ChinaTime.h"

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
    // Stamped in China time, the exchanges' and the terminal's, whatever the machine's zone.
    const ChinaClockTime t = ToChina(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
    std::fprintf(stderr, "%04d/%02d/%02d %02d:%02d:%02d +08:00 vxsimbroker: %s\n", t.year, t.month, t.day, t.hour,
                 t.minute, t.second, line.c_str());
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
