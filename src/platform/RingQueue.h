// A first-in first-out queue in one block of memory used round: a burst of thousands
// of messages takes memory a few times as the block doubles, not a chunk every few
// messages, and gives a large block back once it has been emptied.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Platform::detail {

template <class T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

    void push_back(T&& item) { Append() = std::move(item); }
    // A new slot at the back for the caller to fill: what was last moved out of it, or a
    // new T (filling it in place spares moving a whole item in).
    T& Append() {
        if (count_ == slots_.size()) Grow();
        return slots_[(head_ + count_++) & (slots_.size() - 1)];
    }
    // Moves the front item out into `out`; the queue's memory goes once it is empty and
    // large.
    void TakeFront(T& out) {
        out = std::move(slots_[head_]);
        head_ = (head_ + 1) & (slots_.size() - 1);
        if (--count_ == 0) {
            head_ = 0;
            if (slots_.size() > kKeptSlots) slots_ = std::vector<T>();
        }
    }
    void swap(RingQueue& other) noexcept {
        slots_.swap(other.slots_);
        std::swap(head_, other.head_);
        std::swap(count_, other.count_);
    }
    // Moves the items `take` accepts to `out`, keeping the others in order.
    template <class Take>
    void MoveOutIf(Take take, std::vector<T>& out) {
        RingQueue kept;
        while (!empty()) {
            T item;
            TakeFront(item);
            if (take(item))
                out.push_back(std::move(item));
            else
                kept.push_back(std::move(item));
        }
        swap(kept);
    }

private:
    static constexpr std::size_t kKeptSlots = 32768;

    [[gnu::noinline]] void Grow() {  // rare: kept out of the inline Append
        std::vector<T> larger(slots_.empty() ? 16 : slots_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i) larger[i] = std::move(slots_[(head_ + i) & (slots_.size() - 1)]);
        slots_.swap(larger);
        head_ = 0;
    }

    std::vector<T> slots_;  // a power of two of them
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace Platform::detail
