// The clients' orders resting at the exchange, a book per instrument: on each side in
// price priority (the highest bid, the lowest ask first), then in time priority (the order
// the exchange numbered first). Together with the market's own lots at each price
// (Market.h) it is the instrument's one book, which TradingEngine matches against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Sim {

class Account;

struct BookOrder {
    Account* account = nullptr;
    std::size_t order = 0;       // its place among the account's orders
    double price = 0;            // its limit
    std::int64_t sequence = 0;   // the exchange's number of the order: the earlier first at one price
    // The market step at which it came to rest: the market's own lots at its price are
    // renewed at each step, so an order resting from an earlier step is ahead of them and
    // one that came during the step behind them (-1: ahead of any).
    std::int64_t step = -1;
    int lots = 0;                // volume left
};

class OrderBook {
public:
    void Add(int instrument, bool bid, const BookOrder& order);
    // Takes the order out of the book; false when it did not rest.
    bool Remove(int instrument, const Account* account, std::size_t order);
    // Takes every order of the account out; the instrument of each, once per order.
    std::vector<int> RemoveAll(const Account* account);
    void Clear() { books_.clear(); }

    // The side's orders from the worst to the best (the best is the last); null when the
    // side holds none.
    const std::vector<BookOrder>* Side(int instrument, bool bids) const;
    const BookOrder* Best(int instrument, bool bids) const;
    // The best order has `lots` left.
    void SetBestLots(int instrument, bool bids, int lots);
    // The lots of the side's orders at `price` and better, counted up to `enough`.
    int LotsWithin(int instrument, bool bids, double price, int enough) const;
    // The best price of the side and the lots resting at it; false when the side is empty.
    bool Touch(int instrument, bool bids, double& price, int& lots) const;

private:
    struct Sides {
        std::vector<BookOrder> bids, asks;  // each from the worst to the best
    };
    std::vector<BookOrder>* MutableSide(int instrument, bool bids);

    std::unordered_map<int, Sides> books_;
};

// Whether `price` is at or better than `limit` for an order on that side: a bid at or
// below its limit, an ask at or above.
inline bool WithinLimit(double price, double limit, bool buyer) {
    return buyer ? price <= limit + 1e-9 : price >= limit - 1e-9;
}

}  // namespace Sim
