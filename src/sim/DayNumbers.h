// The numbers the broker gives its clients in a trading day: the order system ids, the
// counter's ids of its conditional orders, the trade ids and the local order ids of each
// exchange, the broker's order sequence, and each investor's private-flow sequence. None
// is given twice in a day, even after a start that lost the end of a journal (a broker
// without --fsync and a crash of the machine): numbers are taken ahead of use in blocks,
// whose ceilings are kept on disk (with the day's other files, "<day>.numbers") before a
// number of a block reaches a client, and a start goes on past the ceilings kept. A broker
// that stops cleanly keeps the last numbers given as the ceilings, so that the next start
// goes on from them without a gap.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Sim {

struct DayCounters;

// One line of the kept ceilings: a kind of number ("sys", "conditional", "trade", "local",
// "sequence", "flow"), whose it is (an exchange, an investor; "-" for the broker's own
// sequence) and the highest number that may have been given.
struct NumberCeiling {
    std::string kind, key;
    long long number = 0;
};

// The kind of the private flows' ceilings, keyed by investor.
inline constexpr std::string_view kFlowCeiling = "flow";

// The text of the ceilings, one "kind TAB key TAB number" line each, and back; false when a
// line is not one.
std::string CeilingsText(const std::vector<NumberCeiling>& ceilings);
bool ParseCeilings(std::string_view text, std::vector<NumberCeiling>& ceilings);

// A number a day's journal shows (`shown`; `flow`: the last private-flow number of the
// journal's investor) past the ceilings kept for the day ("trade id 12 of SHFE"), or ""
// when none is. The broker keeps the ceilings on disk before it writes a number past
// them, so one shown past them says the ceilings are not the day's (a copy put back from
// before), or, with none, that the file was lost.
std::string NumberPastCeilings(const DayCounters& shown, const std::string& investor, long long flow,
                               const std::vector<NumberCeiling>& ceilings);

class DayNumbers {
public:
    // How many numbers of a kind a block takes: a start after a crash goes on at most this
    // far past the last number given.
    static constexpr int kBlock = 1 << 16;

    enum Kind { OrderSys, Conditional, Trade, Local, kKinds };

    DayNumbers() = default;
    // Not copied: it keeps pointers into its own maps.
    DayNumbers(const DayNumbers&) = delete;
    DayNumbers& operator=(const DayNumbers&) = delete;

    // The next number of the kind for the exchange; past the ceiling kept, Ahead() holds
    // until the ceilings are kept again.
    int Next(Kind kind, std::string_view exchange);
    int NextBrokerOrderSeq();
    // The last number of the kind given for each exchange that gave one.
    std::map<std::string, int, std::less<>> Given(Kind kind) const;
    // A number was given past the ceilings kept.
    bool Ahead() const { return ahead_; }

    // The numbers a kept day used: the next ones go on after them.
    void Note(const DayCounters& counters);
    // Ceilings kept by an earlier run of the day: the next numbers go on past them.
    void Take(const std::vector<NumberCeiling>& ceilings);
    // A new day: no number given yet, no ceiling kept.
    void Clear();

    // The ceilings to keep: `margin` past each last number given (0: the last ones given).
    void AppendCeilings(int margin, std::vector<NumberCeiling>& out) const;
    // The ceilings AppendCeilings gave with `margin` are on disk.
    void Kept(int margin);

private:
    struct Counter {
        int given = 0;
        int kept = 0;  // the ceiling on disk
    };
    using ByExchange = std::map<std::string, Counter, std::less<>>;
    Counter& Of(Kind kind, std::string_view exchange);

    std::array<ByExchange, kKinds> numbers_;
    // The counter each kind gave last and its exchange (the map's own key): an exchange's
    // orders come in runs, and most numbers are found here without a search of the map.
    struct Last {
        std::string_view exchange;
        Counter* counter = nullptr;
    };
    std::array<Last, kKinds> last_{};
    Counter brokerOrderSeq_;
    bool ahead_ = false;
};

}  // namespace Sim
