// Speed of the price-change pass on a book of 500 positions and 2,000 details (250
// instruments, long and short, 4 details each): a tick that moves every instrument's
// price, a tick of one instrument, a tick of one CZCE instrument with the broker's CZCE
// margin discount on, and a tick that moves nothing. Each tick ends with the clearing of
// the changed sets that the refresh publication does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchInstruments.h"
#include "core/AlgorithmRegistry.h"
#include "core/CoreStorage.h"
#include "core/RecalcPasses.h"

using namespace VxDataType;

namespace {

constexpr int kInstruments = 250;

struct Book {
    CCoreStorage storage;
    CAlgorithmRegistry registry{storage};
    std::vector<CVxTypeInstrumentID> ids;
    std::vector<CVxStructQuote*> quotes;  // of ids, in the same order

    explicit Book(bool discountCZCE = false) {
        storage.SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3));
        storage.SetDiscountCZCE(discountCZCE ? 1 : 0);
        storage.SetMarginAlgorithm('2');  // margins move with the price too
        std::vector<CVxStructInstrument> instruments;
        for (int i = 0; i < kInstruments; ++i) {
            const CVxStructInstrument instrument = BenchInstrument(i);
            instruments.push_back(instrument);
            ids.push_back(instrument.InstrumentID);
        }
        storage.SetInstruments(instruments);
        for (const CVxTypeInstrumentID& id : ids) {
            CVxStructQuote quote = *storage.GetOrCreateQuote(id);
            quote.LastPrice.value = 3000;
            quote.PreSettlementPrice.value = 3000;
            quote.Volume.value = 1000;
            quotes.push_back(storage.StoreQuote(quote).quote);
            CVxStructMarginRate rate;
            rate.IsValid = 1;
            rate.InstrumentID = id;
            rate.LongMarginRatioByMoney = 0.1;
            rate.LongMarginRatioByVolume = 0;
            rate.ShortMarginRatioByMoney = 0.1;
            rate.ShortMarginRatioByVolume = 0;
            storage.StoreChangedMarginRates({rate});
            for (int direction = 1; direction <= 2; ++direction) {
                for (int n = 0; n < 4; ++n) {
                    CVxStructPositionDetail detail;
                    detail.InstrumentID = id;
                    detail.Direction = direction;
                    detail.Volume.value = 1 + n;
                    detail.OpenVolume.value = 1 + n;
                    detail.OpenPrice.value = 2990 + n;
                    detail.OpenDateTime = CVxTypeDateTime(n % 2 ? "20240603" : "20240531", "09:30:00", 6);
                    detail.TradeID = std::to_string(direction * 10 + n);
                    RegistryApplyDetail(registry, detail, nullptr);
                }
            }
        }
        storage.ClearChanged();
    }

    // The quote step stores the quote before the pass: today's details are margined at
    // its last price.
    void Tick(std::size_t instrument, double price) {
        quotes[instrument]->LastPrice.value = price;
        OnPriceChanged(registry, ids[instrument], CVxTypePrice(price));
    }
};

void BM_TickEveryInstrument(benchmark::State& state) {
    Book book;
    double price = 3000;
    for (auto _ : state) {
        price = price == 3001 ? 3002 : 3001;
        for (std::size_t i = 0; i < book.ids.size(); ++i) book.Tick(i, price);
        book.storage.ClearChanged();
    }
    state.counters["positions"] = static_cast<double>(book.storage.Positions().size());
    state.counters["details"] = static_cast<double>(book.storage.Details().size());
}
BENCHMARK(BM_TickEveryInstrument)->Unit(benchmark::kMicrosecond);

void BM_TickOneInstrument(benchmark::State& state) {
    Book book;
    double price = 3000;
    for (auto _ : state) {
        price = price == 3001 ? 3002 : 3001;
        book.Tick(kInstruments / 2, price);
        book.storage.ClearChanged();
    }
}
BENCHMARK(BM_TickOneInstrument)->Unit(benchmark::kMicrosecond);

// Every CZCE instrument is held long and short, so each tick moves the discount.
void BM_TickOneCZCEInstrument(benchmark::State& state) {
    Book book(true);
    const std::size_t czce = kInstruments / 2 + 1;
    if (book.storage.FindInstrument(book.ids[czce])->ExchangeID != CVxEnumExchangeType::CZCE) {
        state.SkipWithError("not a CZCE instrument");
        return;
    }
    double price = 3000;
    for (auto _ : state) {
        price = price == 3001 ? 3002 : 3001;
        book.Tick(czce, price);
        book.storage.ClearChanged();
    }
    const double discount = book.storage.GetAccount().MarginAdjust.value;
    if (discount <= 0) state.SkipWithError("no CZCE discount");
    state.counters["discount"] = discount;
}
BENCHMARK(BM_TickOneCZCEInstrument)->Unit(benchmark::kMicrosecond);

void BM_TickUnchanged(benchmark::State& state) {
    Book book;
    for (auto _ : state) {
        for (std::size_t i = 0; i < book.ids.size(); ++i) book.Tick(i, 3000);
        book.storage.ClearChanged();
    }
}
BENCHMARK(BM_TickUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
