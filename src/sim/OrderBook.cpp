// The clients' resting orders in price, then time priority.
#include "sim/OrderBook.h"

#include <algorithm>
#include <cmath>

namespace Sim {

namespace {

bool SamePrice(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Whether `a` comes after `b` in the side's priority (the vector runs worst first).
bool After(const BookOrder& a, const BookOrder& b, bool bids) {
    if (!SamePrice(a.price, b.price)) return bids ? a.price < b.price : a.price > b.price;
    return a.sequence > b.sequence;
}

}  // namespace

std::vector<BookOrder>* OrderBook::MutableSide(int instrument, bool bids) {
    auto it = books_.find(instrument);
    if (it == books_.end()) return nullptr;
    return bids ? &it->second.bids : &it->second.asks;
}

const std::vector<BookOrder>* OrderBook::Side(int instrument, bool bids) const {
    auto it = books_.find(instrument);
    if (it == books_.end()) return nullptr;
    const std::vector<BookOrder>& side = bids ? it->second.bids : it->second.asks;
    return side.empty() ? nullptr : &side;
}

const BookOrder* OrderBook::Best(int instrument, bool bids) const {
    const std::vector<BookOrder>* side = Side(instrument, bids);
    return side ? &side->back() : nullptr;
}

void OrderBook::Add(int instrument, bool bid, const BookOrder& order) {
    std::vector<BookOrder>& side = bid ? books_[instrument].bids : books_[instrument].asks;
    // Before the first order it comes after: usually at or near the end, where the best are.
    auto at = std::upper_bound(side.begin(), side.end(), order,
                               [bid](const BookOrder& a, const BookOrder& b) { return After(a, b, bid); });
    side.insert(at, order);
}

bool OrderBook::Remove(int instrument, const Account* account, std::size_t order) {
    auto it = books_.find(instrument);
    if (it == books_.end()) return false;
    for (std::vector<BookOrder>* side : {&it->second.bids, &it->second.asks}) {
        // From the best: an order leaving is most often one that traded.
        for (auto o = side->rbegin(); o != side->rend(); ++o) {
            if (o->account != account || o->order != order) continue;
            side->erase(std::next(o).base());
            if (it->second.bids.empty() && it->second.asks.empty()) books_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<int> OrderBook::RemoveAll(const Account* account) {
    std::vector<int> removed;
    for (auto it = books_.begin(); it != books_.end();) {
        for (std::vector<BookOrder>* side : {&it->second.bids, &it->second.asks}) {
            const std::size_t before = side->size();
            side->erase(std::remove_if(side->begin(), side->end(),
                                       [account](const BookOrder& o) { return o.account == account; }),
                        side->end());
            removed.insert(removed.end(), before - side->size(), it->first);
        }
        it = it->second.bids.empty() && it->second.asks.empty() ? books_.erase(it) : std::next(it);
    }
    return removed;
}

void OrderBook::SetBestLots(int instrument, bool bids, int lots) {
    if (std::vector<BookOrder>* side = MutableSide(instrument, bids); side && !side->empty()) side->back().lots = lots;
}

int OrderBook::LotsWithin(int instrument, bool bids, double price, int enough) const {
    const std::vector<BookOrder>* side = Side(instrument, bids);
    if (!side) return 0;
    int total = 0;
    // A buyer reaches asks at or below its limit; the bids a seller reaches are at or above.
    for (auto o = side->rbegin(); o != side->rend() && total < enough && WithinLimit(o->price, price, !bids); ++o)
        total += o->lots;
    return std::min(total, enough);
}

bool OrderBook::Touch(int instrument, bool bids, double& price, int& lots) const {
    const std::vector<BookOrder>* side = Side(instrument, bids);
    if (!side) return false;
    price = side->back().price;
    lots = 0;
    for (auto o = side->rbegin(); o != side->rend() && SamePrice(o->price, price); ++o) lots += o->lots;
    return true;
}

}  // namespace Sim
