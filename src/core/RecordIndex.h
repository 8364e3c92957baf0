// An index of stored records by their instrument id, for the look-up every tick makes
// among tens of thousands of quotes. Open addressing over slots that hold a record's
// hash beside its address: a look-up reads one slot (its neighbours share the cache
// line) where a chained hash table reads a bucket, the node before the bucket's first
// and that node, each at a random place. The id itself is compared on the record, which
// the caller reads next anyway. A slot is sixteen bytes, a third of one that holds the
// id too (CInstrumentTable, which keeps its values in place): the index of a whole
// market's quotes stays small enough that a burst of ticks misses the cache less.
// Records are never taken out, as the lists they live in never erase them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/KeyOrder.h"

template <class T>
class CRecordIndex {
public:
    // The record of that id, or null.
    T* Find(const VxDataType::CVxTypeInstrumentID& id) const {
        if (slots_.empty()) return nullptr;
        const std::uint64_t hash = HashOf(id);
        for (std::size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (!slot.record) return nullptr;
            if (slot.hash == hash && SameInstrumentID(slot.record->InstrumentID, id)) return slot.record;
        }
    }

    // Indexes the record under its id, in place of the record that id had.
    void Set(T* record) {
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        if (Place(record)) ++size_;
    }

    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        T* record = nullptr;
    };

    static std::uint64_t HashOf(const VxDataType::CVxTypeInstrumentID& id) { return CInstrumentIDHash()(id); }
    std::size_t SlotOf(std::uint64_t hash) const {
        // The top bits of a multiplication mix every bit of the hash.
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    // True when the id was not indexed before.
    bool Place(T* record) {
        const std::uint64_t hash = HashOf(record->InstrumentID);
        for (std::size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (!slot.record) {
                slot = {hash, record};
                return true;
            }
            if (slot.hash == hash && SameInstrumentID(slot.record->InstrumentID, record->InstrumentID)) {
                slot.record = record;
                return false;
            }
        }
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const std::size_t size = old.empty() ? 64 : old.size() * 2;
        slots_.resize(size);
        shift_ = 64;
        for (std::size_t n = size; n > 1; n >>= 1) --shift_;
        for (const Slot& slot : old)
            if (slot.record) Place(slot.record);
    }

    std::vector<Slot> slots_;  // a power of two, at most half full
    int shift_ = 64;
    std::size_t size_ = 0;
};
