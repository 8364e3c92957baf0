// The marks of the market steps that wrote to the journals, and the trades since the
// market was kept counted again at their steps.
#include "sim/StepMarks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "sim/Account.h"
#include "sim/DataFiles.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

namespace {

bool ToNumber(std::string_view text, long long low, long long high, long long& out) {
    if (text.empty() || text.size() > 19) return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(copy.c_str(), &end, 10);
    return *end == 0 && errno == 0 && out >= low && out <= high && std::isdigit(static_cast<unsigned char>(copy[0]));
}

bool ParseLine(std::string_view line, StepMark& mark) {
    const std::size_t tab = line.find('\t');
    long long step = 0;
    if (tab == std::string_view::npos || !ToNumber(line.substr(0, tab), 0, INT64_MAX, step)) return false;
    mark.step = step;
    mark.ids.clear();
    std::string_view ids = line.substr(tab + 1);
    if (ids == "-") return true;
    while (!ids.empty()) {
        const std::size_t comma = ids.find(',');
        const std::string_view cell = ids.substr(0, comma);
        const std::size_t eq = cell.find('=');
        long long id = 0;
        if (eq == 0 || eq == std::string_view::npos || !ToNumber(cell.substr(eq + 1), 0, INT32_MAX, id)) return false;
        mark.ids[std::string(cell.substr(0, eq))] = static_cast<int>(id);
        if (comma == std::string_view::npos) break;
        ids.remove_prefix(comma + 1);
        if (ids.empty()) return false;
    }
    return true;
}

int IdOf(const TradeIds& ids, std::string_view exchange) {
    const auto it = ids.find(exchange);
    return it == ids.end() ? 0 : it->second;
}

// A trade to count again.
struct Taken {
    std::int64_t step;
    std::string exchange;
    int id;
    int instrument;
    bool buyer;
    bool opens;
    int volume;
    double price;
};

}  // namespace

std::string StepMarkLine(const StepMark& mark) {
    std::string line = std::to_string(mark.step) + "\t";
    std::string ids;
    for (const auto& [exchange, id] : mark.ids) ids += (ids.empty() ? "" : ",") + exchange + "=" + std::to_string(id);
    return line + (ids.empty() ? "-" : ids) + "\n";
}

std::vector<StepMark> ParseStepMarks(std::string_view text, std::size_t& whole, std::size_t& damaged) {
    std::vector<StepMark> marks;
    whole = 0;
    damaged = 0;
    for (std::size_t end; (end = text.find('\n', whole)) != std::string_view::npos; whole = end + 1) {
        StepMark mark;
        // Steps only go on within a day: a mark before the last one is no mark of this day's.
        if (ParseLine(text.substr(whole, end - whole), mark) && (marks.empty() || mark.step >= marks.back().step))
            marks.push_back(std::move(mark));
        else
            ++damaged;
    }
    return marks;
}

bool StepMarkFile::Load(const DataFiles& files, const std::string& path, std::vector<StepMark>& marks,
                        std::string& note, std::string& error) {
    marks.clear();
    note.clear();
    if (!files.Exists(path)) return true;
    std::string text;
    // At most one line of some fifty bytes for each step that wrote, twice a second.
    constexpr std::uint64_t kLimit = 256u << 20;
    if (!files.Read(path, kLimit, text, error)) return false;
    std::size_t whole = 0, damaged = 0;
    marks = ParseStepMarks(text, whole, damaged);
    if (damaged > 0) note = std::to_string(damaged) + " damaged lines of " + path + " are left out";
    if (whole == text.size()) return true;
    // A line cut short by a stop in its write: its record was never written after it.
    const DiskWatch::Writing writing(files.Watch(), path);
    const int fd = files.Open(path, O_WRONLY | O_CLOEXEC, error);
    if (fd < 0) return false;
    const bool cut = ::ftruncate(fd, static_cast<off_t>(whole)) == 0;
    if (!cut) error = "cannot cut the last line short of " + path + ": " + std::strerror(errno);
    ::close(fd);
    return cut;
}

bool StepMarkFile::Append(const DataFiles& files, const std::string& path, const StepMark& mark, std::string& error) {
    if (fd_ >= 0 && path != path_) Close();
    watch_ = files.Watch();
    const DiskWatch::Writing writing(watch_, path);
    if (fd_ < 0) {
        fd_ = files.Open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, error);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) != 0) {
            error = "cannot read the size of " + path + ": " + std::strerror(errno);
            Close();
        }
        if (fd_ < 0) return false;
        path_ = path;
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    const std::string line = StepMarkLine(mark);
    files.Wrote();
    if (!WriteAll(fd_, line.data(), line.size())) {
        error = "cannot write to " + path_ + ": " + std::strerror(errno);
        // What the write left of the line goes, so that the next mark starts a line.
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) Close();
        return false;
    }
    size_ += line.size();
    unflushed_ = true;
    return true;
}

bool StepMarkFile::Flush(std::string& error) {
    if (fd_ < 0 || !unflushed_) return true;
    const DiskWatch::Writing writing(watch_, path_);
    if (::fdatasync(fd_) != 0) {
        error = "cannot put " + path_ + " on the disk: " + std::strerror(errno);
        return false;
    }
    unflushed_ = false;
    return true;
}

void StepMarkFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unflushed_ = false;
}

std::size_t CountTradesSince(Market& market, const Universe& universe, const std::vector<const Account*>& accounts,
                             const TradeIds& counted, const std::vector<StepMark>& marks, std::int64_t from,
                             const std::function<void(int index, std::int64_t step)>& walkTo) {
    std::vector<Taken> taken;
    for (const Account* account : accounts) {
        const TradeStore& trades = account->Trades();
        // Trade ids grow with time: from the last trade back to the first the market counts.
        for (std::size_t i = trades.size(); i-- > 0;) {
            const TradeApi::CThostFtdcTradeField t = trades[i].field;
            const int id = std::atoi(t.TradeID);
            if (id <= IdOf(counted, t.ExchangeID)) break;
            const Instrument* in = universe.Find(t.InstrumentID);
            if (!in) continue;
            // The last mark whose id is below the trade's: the step the trade was made at.
            const auto after = std::partition_point(marks.begin(), marks.end(), [&](const StepMark& m) {
                return IdOf(m.ids, t.ExchangeID) < id;
            });
            const std::int64_t step = after == marks.begin() ? from : std::max(from, std::prev(after)->step);
            taken.push_back({step, t.ExchangeID, id, in->index, t.Direction == TradeApi::Direction::Buy,
                             t.OffsetFlag == TradeApi::OffsetFlag::Open, t.Volume, t.Price});
        }
    }
    std::sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) {
        return std::tie(a.step, a.exchange, a.id, a.buyer) < std::tie(b.step, b.exchange, b.id, b.buyer);
    });
    std::size_t count = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const Taken& t = taken[i];
        walkTo(t.instrument, t.step);
        int opens = t.opens ? 1 : 0, sides = 1;
        // Both sides of a trade between two clients carry its one TradeID.
        if (i + 1 < taken.size() && taken[i + 1].exchange == t.exchange && taken[i + 1].id == t.id) {
            opens += taken[++i].opens ? 1 : 0;
            sides = 2;
        } else {
            market.Consume(t.instrument, t.buyer, t.volume);
        }
        market.AddTrade(t.instrument, t.volume, t.price, OpenInterestChange(opens, sides - opens) * t.volume);
        ++count;
    }
    return count;
}

}  // namespace Sim
