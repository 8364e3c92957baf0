// A hash table from instrument id to a value held in place in one array (open
// addressing, linear probing): a look-up costs one hash and nearly always one slot, where
// a node-based map walks a bucket and a node before it reaches the value. Values move
// when the table grows: a reference stays valid until the next insertion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/KeyOrder.h"
#include "datatype/VxTypes.h"

template <class T>
class CInstrumentTable {
public:
    using InstrumentID = VxDataType::CVxTypeInstrumentID;

    // The value of the id, or null.
    T* find(const InstrumentID& id) {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = SlotOf(id);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (!slot.used) return nullptr;
            if (SameInstrumentID(slot.id, id)) return &slot.value;
        }
    }
    // The value of the id, made when missing.
    T& operator[](const InstrumentID& id) {
        if (T* found = find(id)) return *found;
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        Slot& slot = slots_[FreeSlotOf(id)];
        slot.used = true;
        slot.id = id;
        ++count_;
        return slot.value;
    }
    void clear() {
        slots_.clear();
        count_ = 0;
    }

private:
    struct Slot {
        InstrumentID id;
        bool used = false;
        T value;
    };

    std::size_t SlotOf(const InstrumentID& id) const {
        // The top bits of a multiplication mix every bit of the id's hash.
        const std::uint64_t hash = CInstrumentIDHash()(id);
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::size_t FreeSlotOf(const InstrumentID& id) const {
        std::size_t i = SlotOf(id);
        while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
        return i;
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        const std::size_t size = old.empty() ? 16 : old.size() * 2;
        slots_ = std::vector<Slot>(size);
        shift_ = 64;
        for (std::size_t n = size; n > 1; n >>= 1) --shift_;
        for (Slot& slot : old) {
            if (slot.used) slots_[FreeSlotOf(slot.id)] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;  // power-of-two size, at most half full
    std::size_t count_ = 0;
    int shift_ = 64;
};
