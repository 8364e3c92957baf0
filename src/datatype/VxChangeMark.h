// The mark a stored record carries for the storage's sets of changed records: the round
// of the set that last took it in. Finding a record in a set is then one compare with
// the set's round, not a search, which the price pass needs for its thousands of records
// per tick.
#pragma once

#include <atomic>
#include <cstdint>

namespace VxDataType {

class CVxChangeMark {
public:
    // The first of a block of 2^32 rounds no set has used, drawn from one counter for
    // all sets: each set counts its rounds through a block of its own, so a record taken
    // in by one set is never taken as held by another, and clearing a set needs no
    // shared counter.
    static constexpr std::uint64_t kBlock = std::uint64_t{1} << 32;
    static std::uint64_t NewBlock() {
        static std::atomic<std::uint64_t> blocks{0};
        return ++blocks * kBlock;
    }

    // The mark belongs to the record where it lies, not to its values: a copy starts
    // unmarked and an assignment leaves the target's mark as it was, so copying a
    // record's values in or out never makes a set take a record for one it holds.
    CVxChangeMark() = default;
    CVxChangeMark(const CVxChangeMark&) {}
    CVxChangeMark& operator=(const CVxChangeMark&) { return *this; }

    std::uint64_t round = 0;  // 0: no set holds it
};

}  // namespace VxDataType
