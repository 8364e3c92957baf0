// The positions held in one instrument, in address order (the order the passes sum them
// in), each with the index of its details: the price pass walks them on every tick
// without a look-up per position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/PointerSet.h"
#include "datatype/VxPosition.h"

class CInstrumentPositions {
public:
    using Position = VxDataType::CVxStructPosition;
    using Detail = VxDataType::CVxStructPositionDetail;

    struct Entry {
        Position* position;
        const CPointerSet<Detail>* details;
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    // Adds the position with the index of its details unless it is there already.
    void insert(Position* position, const CPointerSet<Detail>* details) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), position,
                                   [](const Entry& entry, const Position* p) { return entry.position < p; });
        if (it == entries_.end() || it->position != position) entries_.insert(it, Entry{position, details});
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};
