// Speed of the list-cell texts: the number formatter on prices, money and volumes, and
// an enumeration's text lookup. Each benchmark also reports the heap allocations per
// text, which stay 0 while the text fits the string's own storage.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "datatype/VxEnums.h"
#include "datatype/VxTypes.h"

namespace {
std::atomic<long long> g_allocations{0};
}

// Counting replacements of the global allocation functions (malloc and free pair up).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<double> Prices() {
    std::vector<double> prices;
    for (int i = 0; i < 1024; ++i) prices.push_back(3000.0 + i * 0.37 + (i % 7) * 0.01);
    return prices;
}

void RunFormat(benchmark::State& state, int decimals, bool grouping, double scale) {
    std::vector<double> values = Prices();
    for (double& v : values) v *= scale;
    std::size_t i = 0;
    long long before = g_allocations.load();
    for (auto _ : state) {
        std::string text = Utility::FormatNumber(values[i++ & 1023], decimals, grouping);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["allocs/text"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                      static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_FormatPrice2Decimals(benchmark::State& state) { RunFormat(state, 2, false, 1.0); }
void BM_FormatPrice1Decimal(benchmark::State& state) { RunFormat(state, 1, false, 1.0); }
void BM_FormatVolume(benchmark::State& state) { RunFormat(state, 0, false, 1.0); }
void BM_FormatMoneyGrouped(benchmark::State& state) { RunFormat(state, 2, true, 1000.0); }
void BM_FormatPrice4Decimals(benchmark::State& state) { RunFormat(state, 4, false, 0.001); }

void BM_PriceToString(benchmark::State& state) {
    std::vector<double> values = Prices();
    VxDataType::CVxTypePrice price;
    std::size_t i = 0;
    for (auto _ : state) {
        price.value = values[i++ & 1023];
        std::string text = price.ToString();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EnumToString(benchmark::State& state) {
    const int codes[] = {'1', '2', '4', '8', 'C', 'F', '3', '9'};
    std::size_t i = 0;
    long long before = g_allocations.load();
    for (auto _ : state) {
        std::string text = VxDataType::CVxEnumOrderPriceType::ToString(codes[i++ & 7]);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["allocs/text"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                      static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_DirectionToString(benchmark::State& state) {
    int code = 1;
    for (auto _ : state) {
        std::string text = VxDataType::CVxEnumDirection::ToString(code);
        code ^= 3;
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FormatPrice2Decimals);
BENCHMARK(BM_FormatPrice1Decimal);
BENCHMARK(BM_FormatVolume);
BENCHMARK(BM_FormatMoneyGrouped);
BENCHMARK(BM_FormatPrice4Decimals);
BENCHMARK(BM_PriceToString);
BENCHMARK(BM_EnumToString);
BENCHMARK(BM_DirectionToString);
