// The set of stored records changed since the last refresh publication: each record
// once, however often it changed. The price-change pass marks thousands of records per
// tick, several times each, so membership is the record's own change mark (its
// ChangeMark member) holding the set's round: adding and asking are one compare, and
// clearing starts a new round rather than visiting the records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "datatype/VxChangeMark.h"

template <class T>
class CChangedSet {
public:
    CChangedSet() = default;
    // A copy would share the round, and so the marks, of the records it names.
    CChangedSet(const CChangedSet&) = delete;
    CChangedSet& operator=(const CChangedSet&) = delete;

    // Adds the record unless it is already in the set.
    void Insert(const T* record) {
        if (record->ChangeMark.round == round_) return;
        record->ChangeMark.round = round_;
        items_.push_back(record);
    }

    bool Contains(const T* record) const { return record->ChangeMark.round == round_; }

    void Clear() {
        items_.clear();
        if (++round_ % VxDataType::CVxChangeMark::kBlock == 0) round_ = VxDataType::CVxChangeMark::NewBlock();
    }

    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // The records in the order they first changed.
    const std::vector<const T*>& Items() const { return items_; }
    // The records in address order, the order of ToSet without a node per record: the
    // form of the quotes' refresh, whose burst changes thousands of quotes.
    std::vector<const T*> ToSortedVector() const {
        std::vector<const T*> sorted(items_);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    // The form the other refresh topics carry; built from the sorted records, each placed
    // at the end without a search.
    std::set<const T*> ToSet() const {
        const std::vector<const T*> sorted = ToSortedVector();
        return std::set<const T*>(sorted.begin(), sorted.end());
    }

private:
    std::uint64_t round_ = VxDataType::CVxChangeMark::NewBlock();
    std::vector<const T*> items_;
};
