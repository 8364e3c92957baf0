// The broker's log: one line per event (sessions opened and closed, malformed frames,
// persistence failures). Lines go to standard error unless a sink is set. A line said
// again within a second of its first saying is counted, not written again: the count
// follows once that second is over ("… (said 1234 more times in that second)").
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace Sim {

using LogSink = std::function<void(const std::string& line)>;
// An empty sink restores standard error.
void SetLogSink(LogSink sink);
void Log(const std::string& line);
// Writes the counts of repeated lines whose second is over (called by a timer, and at the
// end with `all`: every count so far).
void FlushLog(bool all = false);

// Lines of one kind that can come in floods (refused logins, refused connections): at
// most a few a second are said; the others are counted, and the count is said once their
// second is over ("1234 more refused logins were not logged"), with how many of them each
// limit refused or closed ("…, of them for a limit: 73 the connections of a front (at
// most 500)").
class LimitedLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kLinesPerSecond = 10;

    // `what` names the lines in the count ("refused logins").
    explicit LimitedLog(std::string what) : what_(std::move(what)) {}
    // `limit`, when not empty, names the limit the line tells of a refusal or a closing for.
    void Say(const std::string& line, const std::string& limit = {}, Clock::time_point now = Clock::now());
    // Says the count of the lines left out once their second is over (called by a timer).
    void Flush(Clock::time_point now = Clock::now());

private:
    std::string what_;
    Clock::time_point second_{};  // when the current second began
    int said_ = 0;                // lines said in it
    std::size_t leftOut_ = 0;
    std::map<std::string, std::size_t> leftOutFor_;  // of them, by the limit they tell of
};

}  // namespace Sim
