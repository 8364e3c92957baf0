// The private flow's returns, in the journal or in memory.
#include "sim/FlowLog.h"

#include <algorithm>
#include <cstring>

#include "tradeapi/Wire.h"

namespace Sim {

namespace {

// The length of the frame at `p` (with `size` bytes there), 0 when there is no whole frame.
std::size_t FrameLength(const char* p, std::size_t size) {
    TradeApi::Wire::DecodedFrame f;
    std::size_t length = 0;
    std::string why;
    auto* u = reinterpret_cast<const unsigned char*>(p);
    return TradeApi::Wire::ParseFrame(u, size, f, length, why) == TradeApi::Wire::ParseResult::Frame ? length : 0;
}

}  // namespace

void FlowLog::Number(std::uint32_t sequence) {
    // A run goes on while the numbers follow one another: the last return is the last run's.
    if (runs_.empty() || runs_.back().sequence + (Size() - runs_.back().index) != sequence)
        runs_.push_back({Size(), sequence});
    next_ = sequence + 1;
}

std::uint32_t FlowLog::SequenceOf(std::size_t n) const {
    if (n == 0) return 0;
    // The last run that begins at or before the n-th return.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), n - 1,
                                [](std::size_t index, const Run& r) { return index < r.index; });
    --run;
    return run->sequence + static_cast<std::uint32_t>(n - 1 - run->index);
}

std::size_t FlowLog::CountThrough(std::uint32_t sequence, bool& held) const {
    held = sequence == 0;
    // The last run whose first number is not above `sequence`.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), sequence,
                                [](std::uint32_t s, const Run& r) { return s < r.sequence; });
    if (run == runs_.begin()) return 0;
    const std::size_t end = run == runs_.end() ? Size() : run->index;  // where the run ends
    --run;
    const std::size_t through = run->index + (sequence - run->sequence) + 1;
    held = through <= end;
    return std::min(through, end);
}

void FlowLog::Add(std::string_view frame) {
    if (unwrittenEnds_.empty()) nextBeforeUnwritten_ = next_;
    Number(next_);
    unwritten_.append(frame);
    unwrittenEnds_.push_back(unwritten_.size());
}

void FlowLog::MarkWritten(std::optional<std::uint64_t> offset) {
    std::size_t start = 0;
    for (std::size_t end : unwrittenEnds_) {
        if (offset)
            places_.push_back(*offset + start);
        else
            Keep(std::string_view(unwritten_).substr(start, end - start));
        start = end;
    }
    ClearUnwritten();
}

void FlowLog::DropUnwritten() {
    if (!unwrittenEnds_.empty()) {
        // The numbers they took are taken back.
        while (!runs_.empty() && runs_.back().index >= Written()) runs_.pop_back();
        next_ = nextBeforeUnwritten_;
    }
    ClearUnwritten();
}

void FlowLog::ClearUnwritten() {
    unwritten_.clear();
    unwrittenEnds_.clear();
}

void FlowLog::AddWritten(std::string_view frame, std::optional<std::uint64_t> offset, std::uint32_t sequence) {
    Number(sequence);
    if (offset)
        places_.push_back(*offset);
    else
        Keep(frame);
}

const std::string& FlowLog::ReferenceFor(std::string_view frame) {
    for (const std::string& r : references_)
        if (r.size() == frame.size()) return r;
    references_.emplace_back(frame);
    return references_.back();
}

void FlowLog::Keep(std::string_view frame) {
    const std::string& reference = ReferenceFor(frame);
    const std::size_t size = frame.size();
    if (packed_.size() < 4 + 2 * size) packed_.resize(4 + 2 * size);
    auto* out = reinterpret_cast<unsigned char*>(&packed_[0]);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(size >> (8 * i));
    std::size_t n = 4 + PackBytes(reinterpret_cast<const unsigned char*>(frame.data()),
                                  reinterpret_cast<const unsigned char*>(reference.data()), size, out + 4);
    std::memcpy(kept_.Room(n), out, n);
}

bool FlowLog::Read(std::size_t& from, std::size_t to, std::size_t bytes, const JournalReader& read,
                   std::string& out) const {
    to = std::min(to, Written());
    const std::size_t start = out.size();
    // A day's returns are all in the journal or all kept here.
    for (; from < to && from < kept_.Size() && out.size() - start < bytes; ++from) {
        const unsigned char* p = kept_.At(from);
        std::size_t size = 0;
        for (int b = 3; b >= 0; --b) size = size << 8 | p[b];
        const std::string& reference = *std::find_if(references_.begin(), references_.end(),
                                                      [size](const std::string& r) { return r.size() == size; });
        std::size_t at = out.size();
        out.resize(at + size);
        UnpackBytes(p + 4, reinterpret_cast<const unsigned char*>(reference.data()), size,
                    reinterpret_cast<unsigned char*>(&out[at]));
    }
    if (from >= to || from >= places_.size()) return true;
    // The returns that begin within `bytes` of the first one wanted, in one read from its
    // place to the end of the last: the records' heads and checksums, and journal records
    // of other kinds, lie in between.
    const std::uint64_t first = places_[from];
    std::size_t lo = from + 1, hi = to;  // the end of the returns read: the first beyond `bytes`, or `to`
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (places_[mid] - first < bytes)
            lo = mid + 1;
        else
            hi = mid;
    }
    const std::size_t end = lo;
    const std::uint64_t last = places_[end - 1];
    std::string head;
    if (!read(last, TradeApi::Wire::kHeaderBytes, head) || head.size() < 4) return false;
    std::uint32_t lastLength = 0;
    for (int i = 3; i >= 0; --i) lastLength = lastLength << 8 | static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
    if (lastLength > TradeApi::Wire::kMaxFrameBytes) return false;
    std::string bytesRead;
    if (!read(first, static_cast<std::size_t>(last - first) + 4 + lastLength, bytesRead)) return false;
    for (; from < end; ++from) {
        std::size_t at = static_cast<std::size_t>(places_[from] - first);
        std::size_t length = at < bytesRead.size() ? FrameLength(bytesRead.data() + at, bytesRead.size() - at) : 0;
        if (length == 0) return false;
        out.append(bytesRead, at, length);
    }
    return true;
}

void FlowLog::Clear() {
    places_.clear();
    kept_.Clear();
    references_.clear();
    DropUnwritten();
    runs_.clear();
    next_ = nextBeforeUnwritten_ = 1;
    keptCeiling_ = 0;
}

}  // namespace Sim
