// The broker's log lines, stamped with the wall-clock time in China, and the limit on floods
// of lines of one kind.
#include "sim/SimLog.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "sim/ChinaTime.h"

namespace Sim {
namespace {

using Clock = std::chrono::steady_clock;

// Lines told apart in one second at most; beyond them lines are written as they come.
constexpr std::size_t kLinesKept = 1000;

std::mutex g_mutex;
LogSink g_sink;
Clock::time_point g_second{};                  // when the current second began
std::map<std::string, std::size_t> g_repeats;  // lines written in it: how often said again

void Write(const std::string& line) {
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

// Writes the counts of the second that is over (or, with `all`, of the current one).
void WriteRepeats(Clock::time_point now, bool all) {
    if (!all && now - g_second < std::chrono::seconds(1)) return;
    for (const auto& [line, again] : g_repeats)
        if (again > 0) Write(line + " (said " + std::to_string(again) + " more times in that second)");
    g_repeats.clear();
    g_second = now;
}

}  // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    WriteRepeats(Clock::now(), true);
    g_sink = std::move(sink);
}

void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    WriteRepeats(Clock::now(), false);
    auto said = g_repeats.find(line);
    if (said != g_repeats.end()) {
        ++said->second;
        return;
    }
    if (g_repeats.size() < kLinesKept) g_repeats.emplace(line, 0);
    Write(line);
}

void FlushLog(bool all) {
    std::lock_guard<std::mutex> lock(g_mutex);
    WriteRepeats(Clock::now(), all);
}

void LimitedLog::Say(const std::string& line, const std::string& limit, Clock::time_point now) {
    Flush(now);
    if (said_ >= kLinesPerSecond) {
        ++leftOut_;
        if (!limit.empty()) ++leftOutFor_[limit];
        return;
    }
    ++said_;
    Log(line);
}

void LimitedLog::Flush(Clock::time_point now) {
    if (now - second_ < std::chrono::seconds(1)) return;
    if (leftOut_ > 0) {
        std::string line = std::to_string(leftOut_) + " more " + what_ + " were not logged";
        const char* between = ", of them for a limit: ";
        for (const auto& [limit, count] : leftOutFor_) {
            line += between + std::to_string(count) + " " + limit;
            between = ", ";
        }
        Log(line);
    }
    second_ = now;
    said_ = 0;
    leftOut_ = 0;
    leftOutFor_.clear();
}

}  // namespace Sim
