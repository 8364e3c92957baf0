// The positions held in one instrument, in address order (the order the passes sum them
// in), each with its details, all laid out in two arrays: the price pass walks them on
// every tick without a look-up or a pointer chain per position. The storage names each
// position with the live index of its details and marks the layout stale whenever a
// detail joins or leaves one of those indexes; the layout is made again before the next
// walk (Refresh), so a walk never sees details that are no longer the position's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/PointerSet.h"
#include "datatype/VxMarket.h"
#include "datatype/VxPosition.h"

class CInstrumentPositions {
public:
    using Position = VxDataType::CVxStructPosition;
    using Detail = VxDataType::CVxStructPositionDetail;

    // The details of one position, in the order of its index.
    class CDetails {
    public:
        CDetails(Detail* const* first, Detail* const* last) : first_(first), last_(last) {}
        Detail* const* begin() const { return first_; }
        Detail* const* end() const { return last_; }
        std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }

    private:
        Detail* const* first_;
        Detail* const* last_;
    };
    // What the price pass looked up for a position: its instrument and margin rate, the
    // instrument's multiple and the position's algorithm key (of its linked instrument's
    // product class and its exchange), with the storage's generations of instruments and
    // margin rates and the position's own link to its instrument they were found at:
    // they are looked up again when any of those moved, and at every walk while the rate
    // found is missing or invalid. A new layout starts without.
    struct CLookUps {
        bool kept = false;
        unsigned instrumentGeneration = 0;
        unsigned marginRateGeneration = 0;
        const VxDataType::CVxStructInstrument* linked = nullptr;
        const VxDataType::CVxStructInstrument* instrument = nullptr;
        const VxDataType::CVxStructMarginRate* rate = nullptr;
        double multiple = 0.0;
        unsigned algorithmKey = 0;
    };
    struct Entry {
        Position* position;
        CDetails details;
        mutable CLookUps lookUps;  // the pass's, not part of the layout
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    // The entries point into the layout's own array of details, which a move carries
    // along but a copy would not.
    CInstrumentPositions() = default;
    CInstrumentPositions(const CInstrumentPositions&) = delete;
    CInstrumentPositions& operator=(const CInstrumentPositions&) = delete;
    CInstrumentPositions(CInstrumentPositions&&) = default;
    CInstrumentPositions& operator=(CInstrumentPositions&&) = default;

    // Adds the position with the index of its details unless it is there already.
    void insert(Position* position, const CPointerSet<Detail>* details) {
        auto it = std::lower_bound(sources_.begin(), sources_.end(), position,
                                   [](const Source& source, const Position* p) { return source.position < p; });
        if (it != sources_.end() && it->position == position) return;
        sources_.insert(it, Source{position, details});
        stale_ = true;
    }
    // A detail joined or left the index of one of the positions.
    void MarkStale() { stale_ = true; }
    // Lays the positions and their details out again when they changed since the last time.
    void Refresh() {
        if (stale_) LayOut();
    }

    // The walk, as laid out by the last Refresh.
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    void LayOut() {
        std::size_t count = 0;
        for (const Source& source : sources_) count += source.details->size();
        details_.clear();
        details_.reserve(count);
        for (const Source& source : sources_) details_.insert(details_.end(), source.details->begin(), source.details->end());
        entries_.clear();
        entries_.reserve(sources_.size());
        Detail* const* first = details_.data();
        for (const Source& source : sources_) {
            entries_.push_back(Entry{source.position, CDetails(first, first + source.details->size()), CLookUps()});
            first += source.details->size();
        }
        stale_ = false;
    }

    struct Source {
        Position* position;
        const CPointerSet<Detail>* details;
    };

    std::vector<Source> sources_;
    bool stale_ = false;
    std::vector<Entry> entries_;
    std::vector<Detail*> details_;  // of the entries, one position after the other
};
