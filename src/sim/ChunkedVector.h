// A sequence for the records of a day that only grow at the end (and may be cut back to an
// earlier length): kept in chunks of about 8 KB that never move once full, so a long day
// does not copy everything it holds into new memory each time it doubles, as a vector
// does. The first chunk grows as a vector until it is full, so a short day takes no more
// than a vector would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace Sim {

template <class T>
class ChunkedVector {
public:
    static constexpr std::size_t kPerChunk = std::max<std::size_t>(1, 8192 / sizeof(T));

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const ChunkedVector* owner, std::size_t at) : owner_(owner), at_(at) {}
        const T& operator*() const { return (*owner_)[at_]; }
        const T* operator->() const { return &(*owner_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const ChunkedVector* owner_ = nullptr;
        std::size_t at_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t index) { return chunks_[index / kPerChunk][index % kPerChunk]; }
    const T& operator[](std::size_t index) const { return chunks_[index / kPerChunk][index % kPerChunk]; }
    const T& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    void push_back(const T& value) { Room().push_back(value); ++size_; }
    void push_back(T&& value) { Room().push_back(std::move(value)); ++size_; }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        T& added = Room().emplace_back(std::forward<Args>(args)...);
        ++size_;
        return added;
    }

    // Forgets the elements from `size` on (a larger size changes nothing).
    void Truncate(std::size_t size) {
        if (size >= size_) return;
        const std::size_t chunks = (size + kPerChunk - 1) / kPerChunk;
        chunks_.resize(std::max<std::size_t>(chunks, 1));
        chunks_.back().resize(size - (chunks_.size() - 1) * kPerChunk);
        size_ = size;
    }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    // The chunk the next element goes into, with room for it.
    std::vector<T>& Room() {
        if (chunks_.empty() || chunks_.back().size() == kPerChunk) {
            chunks_.emplace_back();
            // Chunks after the first are taken whole: they fill up on a long day.
            if (chunks_.size() > 1) chunks_.back().reserve(kPerChunk);
        }
        std::vector<T>& last = chunks_.back();
        if (last.size() == last.capacity()) last.reserve(std::min(kPerChunk, std::max<std::size_t>(4, 2 * last.size())));
        return last;
    }

    std::vector<std::vector<T>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace Sim
