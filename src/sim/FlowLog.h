// The private flow of an account's day: its returns, numbered in the order they were added
// from 1 on. The numbers are the returns' sequence numbers, which a client keeps as where
// its flow stopped; they go up by one from return to return, except after a start that may
// have lost the end of the day's journal (a crash without --fsync): the flow then goes on
// past every number a client may have seen (DayNumbers.h), so that a number is never given
// twice and a client that saw returns since lost can be told (CountThrough). A return written to the day's journal is remembered only by where it lies
// there, and read back from the journal when a client replays the flow; without a journal
// (no data folder) it is kept in memory, packed: each return against the first kept one
// of its length (returns of one kind have one length and mostly the same bytes), so that
// a day of orders takes a tenth of the memory. Returns added during a change wait in
// memory until the change is written, or are dropped with it.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ChunkedVector.h"
#include "sim/PackedFields.h"

namespace Sim {

class FlowLog {
public:
    // Reads `size` bytes of the journal from `offset` into `out`; false when it cannot.
    using JournalReader = std::function<bool(std::uint64_t offset, std::size_t size, std::string& out)>;

    std::size_t Size() const { return Written() + unwrittenEnds_.size(); }
    std::size_t Written() const { return places_.size() + kept_.Size(); }

    // The sequence number of the next return added (1 for the day's first).
    std::uint32_t NextSequence() const { return next_; }
    // The sequence number of the n-th return (n from 1), 0 for n = 0.
    std::uint32_t SequenceOf(std::size_t n) const;
    // How many returns have sequence numbers up to `sequence`; `held` tells whether one has
    // that number (or it is 0).
    std::size_t CountThrough(std::uint32_t sequence, bool& held) const;
    // The next return is numbered `next` at the least: the flow goes on past the numbers
    // given before.
    void SkipTo(std::uint32_t next) { next_ = std::max(next_, next); }
    // The ceiling of the sequence numbers kept on disk (DayNumbers.h).
    std::uint32_t Kept() const { return keptCeiling_; }
    void SetKept(std::uint32_t ceiling) { keptCeiling_ = ceiling; }

    // Adds a return numbered NextSequence().
    void Add(std::string_view frame);
    // The returns not yet written, one after the other.
    const std::string& Unwritten() const { return unwritten_; }
    // The returns not yet written went into the journal one after the other from `offset`;
    // without an offset (no journal) they are kept here.
    void MarkWritten(std::optional<std::uint64_t> offset);
    void DropUnwritten();
    // A return numbered `sequence` read back from the journal at `offset` (none: kept here).
    void AddWritten(std::string_view frame, std::optional<std::uint64_t> offset, std::uint32_t sequence);
    // Appends the written returns from number `from` + 1 on, one after the other, up to
    // number `to` and no further than about `bytes` (one at least); `from` moves past
    // them. False when the journal cannot be read or holds something else there.
    bool Read(std::size_t& from, std::size_t to, std::size_t bytes, const JournalReader& read, std::string& out) const;
    void Clear();

private:
    // Returns numbered one after the other from `sequence` on, from the `index`-th (from 0).
    struct Run {
        std::size_t index;
        std::uint32_t sequence;
    };

    // The return added next is numbered `sequence`.
    void Number(std::uint32_t sequence);
    // Forgets the returns not yet written, which were written or are dropped.
    void ClearUnwritten();
    void Keep(std::string_view frame);
    const std::string& ReferenceFor(std::string_view frame);

    ChunkedVector<std::uint64_t> places_;  // in the journal
    PackedBlocks kept_;                  // without a journal: each its length (4 bytes), then packed
    std::vector<std::string> references_;  // the first kept return of each length
    std::string packed_;  // room for packing one return
    std::string unwritten_;
    std::vector<std::size_t> unwrittenEnds_;  // where each return not yet written ends in unwritten_
    std::vector<Run> runs_;
    std::uint32_t next_ = 1;
    std::uint32_t nextBeforeUnwritten_ = 1;
    std::uint32_t keptCeiling_ = 0;
};

}  // namespace Sim
