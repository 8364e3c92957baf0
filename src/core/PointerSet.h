// A set of record pointers kept as a sorted vector: the indexes the price pass walks on
// every tick (an instrument's positions, a position's details) are read far more often
// than they change, and a contiguous walk costs a fraction of a tree's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <class T>
class CPointerSet {
public:
    using const_iterator = typename std::vector<T*>::const_iterator;

    // False when the pointer was there already.
    bool insert(T* item) {
        auto it = std::lower_bound(items_.begin(), items_.end(), item);
        if (it != items_.end() && *it == item) return false;
        items_.insert(it, item);
        return true;
    }
    std::size_t erase(T* item) {
        auto it = std::lower_bound(items_.begin(), items_.end(), item);
        if (it == items_.end() || *it != item) return 0;
        items_.erase(it);
        return 1;
    }
    std::size_t count(const T* item) const {
        return std::binary_search(items_.begin(), items_.end(), const_cast<T*>(item)) ? 1 : 0;
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    T* operator[](std::size_t index) const { return items_[index]; }

private:
    std::vector<T*> items_;
};
