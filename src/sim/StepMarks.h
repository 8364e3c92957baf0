// The market steps that wrote to the journals, so that a broker killed between two saves
// of its market goes on as one that never stopped. Before the first journal record of a
// market step the broker appends one line to market/<day>.steps: the step, and the last
// trade id of each exchange as the step began. A start places each trade journaled after
// the market was last kept at its step by those ids: the instrument walks to that step,
// the lots the trade took from the market are taken again and the trade is counted (last
// price, volume, open interest); the market then goes on from the last step marked. The
// steps after it wrote nothing, so walking them again gives what they gave; the steps up
// to it are never walked again (resting orders would meet their lots a second time).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Market.h"

namespace Sim {

class Account;
class DataFiles;
class DiskWatch;

struct StepMark {
    std::int64_t step = 0;
    TradeIds ids;  // the last trade id of each exchange before the step's first trade
};

// One line: "<step> TAB SHFE=12,DCE=3" ("-" for no ids), ending in a newline.
std::string StepMarkLine(const StepMark& mark);
// The marks of the text's whole lines, in order. A last line without its newline (a write
// cut short) is none, and `whole` is the bytes before it; `damaged` counts whole lines
// that are no mark, which are left out.
std::vector<StepMark> ParseStepMarks(std::string_view text, std::size_t& whole, std::size_t& damaged);

// The file of one day's marks.
class StepMarkFile {
public:
    StepMarkFile() = default;
    StepMarkFile(const StepMarkFile&) = delete;
    StepMarkFile& operator=(const StepMarkFile&) = delete;
    ~StepMarkFile() { Close(); }

    // The day's marks (none when the file is not there). A last line cut short is cut from
    // the file, so that the next mark starts a line of its own; damaged lines are left out
    // and said in `note`. False with a message when the file cannot be read or cut.
    static bool Load(const DataFiles& files, const std::string& path, std::vector<StepMark>& marks,
                     std::string& note, std::string& error);
    // Appends a mark to the file at `path` (made when missing; another path closes the one
    // open); false with a message.
    bool Append(const DataFiles& files, const std::string& path, const StepMark& mark, std::string& error);
    // Puts what was appended on the disk; false with a message.
    bool Flush(std::string& error);
    void Close();

private:
    int fd_ = -1;
    std::string path_;
    DiskWatch* watch_ = nullptr;  // the folder's, marking the writes (DiskWatch.h)
    std::uint64_t size_ = 0;  // of the file, as this file's marks left it
    bool unflushed_ = false;
};

// Counts in `market` the trades of the accounts' day past `counted` (by exchange), each at
// the step the marks place it (the last mark whose id of its exchange is below the
// trade's; never before `from`, the step the market was kept at). In the order of the
// trades: `walkTo` takes the instrument to the trade's step; a trade with the market
// takes its lots from the market's side again, a trade between two clients (one TradeID
// on both sides) takes none and is counted once. The number of trades counted.
std::size_t CountTradesSince(Market& market, const Universe& universe, const std::vector<const Account*>& accounts,
                             const TradeIds& counted, const std::vector<StepMark>& marks, std::int64_t from,
                             const std::function<void(int index, std::int64_t step)>& walkTo);

}  // namespace Sim
