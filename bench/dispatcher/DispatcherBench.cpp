// Dispatcher hot paths: posted deliveries to one subscriber on the same thread and from
// another thread (each beside the floor the machine allows: the same items through a
// bare ring and a call), to ten matching subscribers among a thousand subscriptions, and
// one synchronous send.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCount.h"
#include "dispatcher/DispatcherAgent.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

const CTopic kQuote = Dispatcher::set_of(Item("GUI_REFRESHDATA", "Quote"), Item("InstrumentID", "rb2501"));

// Items posted before the loop delivers them, in the post and in its floor.
constexpr int kBatch = 1000;

using Callback = boost::function<void(const double&)>;

// CPU seconds of the calling thread, the clock the same-thread rates are taken on.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The allocator's calls per item while `batch` hands `items` over.
double AllocationsPerItem(const std::function<void()>& batch, long items) {
    return static_cast<double>(CountAllocations(batch)) / static_cast<double>(items);
}

// The least a delivery to one subscriber on the posting thread can cost: each item goes
// into a ring of fixed size beside the callback it is for, then each is taken out and
// the callback called with it. No look-up, no sharing, no lock.
class BareRing {
public:
    explicit BareRing(const Callback& callback) : callback_(callback), slots_(kSlots) {}
    void Batch() {
        for (int i = 0; i < kBatch; ++i) slots_[tail_++ & (kSlots - 1)] = Slot{&callback_, 1.5 * i};
        while (head_ != tail_) {
            const Slot& slot = slots_[head_++ & (kSlots - 1)];
            (*slot.callback)(slot.value);
        }
        benchmark::ClobberMemory();
    }

private:
    static constexpr std::size_t kSlots = 1024;  // a power of two above the batch
    struct Slot {
        const Callback* callback;
        double value;
    };
    const Callback& callback_;
    std::vector<Slot> slots_;
    std::size_t head_ = 0, tail_ = 0;
};

// The least a delivery to one subscriber on another thread can cost: each item goes into
// a ring of fixed size beside the callback it is for, seen by the consumer thread at
// once; the consumer takes each out and calls the callback with it, and sleeps while the
// ring is empty, woken by the next item. No look-up, no sharing, no allocation.
class ThreadRing {
public:
    explicit ThreadRing(const Callback& callback) : callback_(callback), slots_(kSlots) {
        consumer_ = std::thread([this] { Consume(); });
    }
    ~ThreadRing() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        consumer_.join();
    }
    ThreadRing(const ThreadRing&) = delete;
    ThreadRing& operator=(const ThreadRing&) = delete;

    // Producer: one item; waits while the ring is full (the consumer's place is read
    // again only then).
    void Push(double value) {
        while (tail_ - head_ == kSlots) {
            head_ = taken_.load(std::memory_order_acquire);
            if (tail_ - head_ == kSlots) std::this_thread::yield();
        }
        slots_[tail_ & (kSlots - 1)] = Slot{&callback_, value};
        tail_shared_.store(++tail_, std::memory_order_seq_cst);
        if (sleeping_.load(std::memory_order_seq_cst)) {
            { std::lock_guard<std::mutex> lock(mutex_); }
            wake_.notify_one();
        }
    }

private:
    static constexpr std::size_t kSlots = 4096;  // a power of two above two batches
    struct Slot {
        const Callback* callback;
        double value;
    };

    void Consume() {
        std::size_t head = 0;
        for (;;) {
            std::size_t tail = tail_shared_.load(std::memory_order_acquire);
            if (tail == head) {
                std::unique_lock<std::mutex> lock(mutex_);
                sleeping_.store(true, std::memory_order_seq_cst);
                wake_.wait(lock, [&] { return stop_ || tail_shared_.load(std::memory_order_seq_cst) != head; });
                sleeping_.store(false, std::memory_order_relaxed);
                if (stop_ && tail_shared_.load() == head) return;
                continue;
            }
            while (head != tail) {
                const Slot& slot = slots_[head & (kSlots - 1)];
                (*slot.callback)(slot.value);
                ++head;
            }
            taken_.store(head, std::memory_order_release);
        }
    }

    const Callback& callback_;
    std::vector<Slot> slots_;
    std::size_t tail_ = 0, head_ = 0;  // the producer's own
    alignas(64) std::atomic<std::size_t> tail_shared_{0};
    alignas(64) std::atomic<std::size_t> taken_{0};
    alignas(64) std::atomic<bool> sleeping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread consumer_;
};

// Counts deliveries on the consumer's thread, read by the producer's.
struct DeliveryCount {
    alignas(64) std::atomic<long> delivered{0};
    void Add() { delivered.store(delivered.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    // Lets the producer run at most one batch ahead of the consumer.
    void WaitFor(long count) const {
        while (delivered.load(std::memory_order_acquire) < count) std::this_thread::yield();
    }
};

// The median of a benchmark's runs of its floor, measured here once when the floor was
// filtered out.
double Median(std::vector<double>& rates, const std::function<double()>& measure) {
    if (rates.empty()) rates.push_back(measure());
    std::vector<double> sorted = rates;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
}

// Items per CPU second of each run of the same-thread floor, and per second of each run
// of the cross-thread floor, for the ratios of the posts beside them.
std::vector<double> g_floorRates, g_threadFloorRates;

double MeasureFloor() {
    long delivered = 0;
    const Callback callback = [&](const double&) { ++delivered; };
    BareRing ring(callback);
    const int batches = 20000;
    const double start = ThreadSeconds();
    for (int b = 0; b < batches; ++b) ring.Batch();
    return static_cast<double>(delivered) / (ThreadSeconds() - start);
}

// One batch into the ring, once the consumer took the batches before the last one.
void RingBatch(ThreadRing& ring, const DeliveryCount& count, long& batches) {
    for (int i = 0; i < kBatch; ++i) ring.Push(1.5 * i);
    count.WaitFor(batches++ * kBatch);
}

// Items a second through the ring between threads over 2,000 batches.
double MeasureThreadFloor() {
    DeliveryCount count;
    const Callback callback = [&](const double&) { count.Add(); };
    ThreadRing ring(callback);
    long batches = 0;
    const double start = WallSeconds();
    while (batches < 2000) RingBatch(ring, count, batches);
    count.WaitFor(batches * kBatch);
    return static_cast<double>(batches * kBatch) / (WallSeconds() - start);
}

}  // namespace

// The floor of BM_PostToOneSubscriber, run first: the same items and the same callback
// through a bare ring.
static void BM_BareRingToOneCallback(benchmark::State& state) {
    long delivered = 0;
    const Callback callback = [&](const double&) { ++delivered; };
    BareRing ring(callback);
    const double start = ThreadSeconds();
    for (auto _ : state) ring.Batch();
    const double seconds = ThreadSeconds() - start;
    if (delivered != state.iterations() * kBatch) state.SkipWithError("deliveries lost");
    g_floorRates.push_back(static_cast<double>(delivered) / seconds);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_BareRingToOneCallback);

// Posts a batch of publications, then lets the message loop deliver them. of_floor is
// its rate over the median rate of the bare ring's runs in this program.
static void BM_PostToOneSubscriber(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow sender("sender"), receiver("receiver");
    long delivered = 0;
    receiver.Subscribe<void(const double&)>(kQuote, [&](const double&) { ++delivered; });
    const double start = ThreadSeconds();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) sender.Post(kQuote, CVxParam(1.5 * i));
        Platform::PumpMessages();
    }
    const double seconds = ThreadSeconds() - start;
    if (delivered != state.iterations() * kBatch) state.SkipWithError("deliveries lost");
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["of_floor"] = static_cast<double>(delivered) / seconds / Median(g_floorRates, MeasureFloor);
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_PostToOneSubscriber);

// The floor of BM_PostFromAnotherThread, run first: the same items and the same callback
// through a ring between this thread and a consumer thread that sleeps when it is empty,
// this thread keeping at most one batch ahead of the consumer.
static void BM_RingBetweenThreads(benchmark::State& state) {
    DeliveryCount count;
    const Callback callback = [&](const double&) { count.Add(); };
    ThreadRing ring(callback);
    long batches = 0;
    const double start = WallSeconds();
    for (auto _ : state) RingBatch(ring, count, batches);
    count.WaitFor(batches * kBatch);
    g_threadFloorRates.push_back(static_cast<double>(batches * kBatch) / (WallSeconds() - start));
    state.SetItemsProcessed(batches * kBatch);
    state.counters["items/s"] = g_threadFloorRates.back();
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_RingBetweenThreads)->UseRealTime();

// An agent on this thread posts to one subscriber of an agent on another thread, whose
// message loop delivers while this thread posts (at most one batch ahead). of_floor is
// its rate over the median rate of the ring between threads in this program;
// allocations/item counts the allocator's calls over one more batch, after the timing.
static void BM_PostFromAnotherThread(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow sender("sender");
    DeliveryCount count;
    std::atomic<bool> subscribed{false};
    std::thread consumer([&] {
        Dispatcher::CDispatcherAgentWindow receiver("receiver");
        receiver.Subscribe<void(const double&)>(kQuote, [&](const double& value) {
            if (value < 0) Platform::PostQuitMessage(0);
            count.Add();
        });
        subscribed = true;
        Platform::RunMessageLoop();
    });
    while (!subscribed) std::this_thread::yield();
    long batches = 0;
    auto batch = [&] {
        for (int i = 0; i < kBatch; ++i) sender.Post(kQuote, CVxParam(1.5 * i));
        count.WaitFor(batches++ * kBatch);
    };
    const double start = WallSeconds();
    for (auto _ : state) batch();
    count.WaitFor(batches * kBatch);
    const double rate = static_cast<double>(batches * kBatch) / (WallSeconds() - start);
    state.counters["allocations/item"] = AllocationsPerItem([&] {
        batch();
        count.WaitFor(batches * kBatch);
    }, kBatch);
    sender.Post(kQuote, CVxParam(-1.0));
    consumer.join();
    state.SetItemsProcessed(batches * kBatch);
    state.counters["items/s"] = rate;
    state.counters["of_floor"] = rate / Median(g_threadFloorRates, MeasureThreadFloor);
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_PostFromAnotherThread)->UseRealTime();

// 1,000 subscriptions spread over 100 agents, 10 of them matching the publication.
static void BM_PostToTenAmongThousand(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow sender("sender");
    std::vector<std::unique_ptr<Dispatcher::CDispatcherAgentWindow>> agents;
    long delivered = 0;
    for (int a = 0; a < 100; ++a)
        agents.push_back(std::make_unique<Dispatcher::CDispatcherAgentWindow>("agent" + std::to_string(a)));
    for (int s = 0; s < 1000; ++s) {
        auto& agent = *agents[s % 100];
        const CTopic topic = s % 100 == 0 ? kQuote
                                          : Dispatcher::set_of(Item("GUI_REFRESHDATA", "Quote"),
                                                               Item("InstrumentID", "x" + std::to_string(s)));
        agent.Subscribe<void(const double&)>(topic, [&](const double&) { ++delivered; });
    }
    const int batch = 100;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) sender.Post(kQuote, CVxParam(1.5 * i));
        Platform::PumpMessages();
    }
    if (delivered != state.iterations() * batch * 10) state.SkipWithError("deliveries lost");
    state.SetItemsProcessed(state.iterations() * batch * 10);
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_PostToTenAmongThousand);

// One send to one subscriber that writes its answer through a pointer.
static void BM_SendToOneSubscriber(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow asker("asker"), service("service");
    service.Subscribe<void(long*)>(CTopic(Item("SERVICE", "Count")), [](long* out) { *out = 1; });
    const CTopic topic(Item("SERVICE", "Count"));
    long answer = 0;
    for (auto _ : state) benchmark::DoNotOptimize(asker.Send(topic, CVxParam(&answer)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendToOneSubscriber);
