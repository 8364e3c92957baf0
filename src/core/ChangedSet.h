// The set of stored records changed since the last refresh publication: each record
// once, however often it changed. The price-change pass marks thousands of records per
// tick, several times each, so membership is an open-addressing table of pointers that
// allocates only when it grows and keeps its room across clears.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

template <class T>
class CChangedSet {
public:
    // Adds the record unless it is already in the set.
    void Insert(const T* record) {
        // Setters of one record follow each other: the record marked last is the
        // commonest repeat.
        if (!items_.empty() && items_.back() == record) return;
        if (items_.size() * 2 >= slots_.size()) Grow();
        std::size_t i = SlotOf(record);
        while (slots_[i]) {
            if (slots_[i] == record) return;
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = record;
        items_.push_back(record);
    }

    bool Contains(const T* record) const {
        if (slots_.empty()) return false;
        for (std::size_t i = SlotOf(record); slots_[i]; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == record) return true;
        }
        return false;
    }

    void Clear() {
        if (items_.size() * 8 >= slots_.size()) {
            // Much of the table is in use: wiping it all is quicker than finding each item.
            std::fill(slots_.begin(), slots_.end(), nullptr);
        } else {
            // Every filled slot holds one of the items, so clearing the items' slots
            // empties the table; probe chains need not survive since nothing stays behind.
            for (const T* record : items_) {
                std::size_t i = SlotOf(record);
                while (slots_[i] != record) i = (i + 1) & (slots_.size() - 1);
                slots_[i] = nullptr;
            }
        }
        items_.clear();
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
    std::size_t SlotOf(const T* record) const {
        auto bits = reinterpret_cast<std::uintptr_t>(record);
        return static_cast<std::size_t>(((bits >> 4) * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }

    void Grow() {
        const std::size_t size = slots_.empty() ? 64 : slots_.size() * 2;
        slots_.assign(size, nullptr);
        for (const T* record : items_) {
            std::size_t i = SlotOf(record);
            while (slots_[i]) i = (i + 1) & (size - 1);
            slots_[i] = record;
        }
    }

    std::vector<const T*> slots_;  // power-of-two size, at most half full
    std::vector<const T*> items_;
};
