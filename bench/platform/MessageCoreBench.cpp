// Message core throughput: one producer thread posting, the GUI thread consuming.
#include "platform/MessageCore.h"

#include <benchmark/benchmark.h>

#include <thread>

using namespace Platform;

static void BM_PostAndDeliverCrossThread(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    long delivered = 0;
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) ++delivered;
        return 0;
    });
    for (auto _ : state) {
        long target = delivered + batch;
        std::thread producer([&] {
            for (int i = 0; i < batch; ++i) PostMessage(w, WM_USER, i, 0);
        });
        PumpUntil([&] { return delivered == target; }, std::chrono::seconds(60));
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    DestroyWindow(w);
}
BENCHMARK(BM_PostAndDeliverCrossThread)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_PostAndDeliverWithPayload(benchmark::State& state) {
    long delivered = 0;
    HWND w = CreateWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) ++delivered;
        return 0;
    });
    const int batch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) PostMessage(w, WM_USER, i, 0, std::make_shared<int>(i));
        PumpMessages();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    DestroyWindow(w);
}
BENCHMARK(BM_PostAndDeliverWithPayload);

static void BM_SendMessage(benchmark::State& state) {
    long n = 0;
    HWND w = CreateWindow([&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++n; });
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(w, WM_USER, 0, 0));
    DestroyWindow(w);
}
BENCHMARK(BM_SendMessage);
