// Window-message core: handle registry, per-thread queues, dispatch and timers.
#include "platform/MessageCore.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/RingQueue.h"

namespace Platform {
namespace detail {

struct ThreadQueue;

struct WindowRec {
    WindowProc proc;
    std::shared_ptr<ThreadQueue> queue;
    std::thread::id owner;
    // Cleared by DestroyWindow on the owning thread under the queue's mutex; read there
    // freely, elsewhere under that mutex. A post to a window that is not alive fails.
    bool alive = true;
};

}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;
using detail::ThreadQueue;
using detail::WindowRec;

// A queued message. Its window's record outlives it: DestroyWindow takes the window's
// messages out of the queue when it retires the record, and no post is queued after.
struct Queued {
    MSG msg;
    WindowRec* rec = nullptr;  // null for thread messages (WM_QUIT)
};

struct Timer {
    HWND hwnd;
    WPARAM id;
    std::chrono::milliseconds interval;
};

}  // namespace

// One queue per thread that owns windows. Posters append to `incoming` under the
// mutex; the owning thread moves the whole batch into `local` and takes from there,
// so nested loops keep the order and the mutex is taken once per batch. The owning
// thread's own posts go straight to `local` while `incoming` is empty: whatever
// another thread posted before them is then already in `local`, ahead of them.
struct detail::ThreadQueue {
    std::mutex mutex;
    std::condition_variable ready;
    RingQueue<Queued> incoming;
    // Whether `incoming` holds messages: written under the mutex, read by the owning
    // thread without it.
    std::atomic<bool> pending{false};
    bool waiting = false;
    std::function<void()> wakeUp;  // written by the owning thread under the mutex

    // owning thread only
    RingQueue<Queued> local;
    std::multimap<Clock::time_point, Timer> timers;
};

namespace {

std::mutex g_registryMutex;
std::unordered_map<HWND, std::shared_ptr<WindowRec>> g_registry;
std::atomic<HWND> g_nextHandle{0x10000};

thread_local std::shared_ptr<ThreadQueue> t_queue;
thread_local const Payload* t_currentPayload = nullptr;
const Payload kNoPayload;

ThreadQueue& OwnQueue() {
    if (!t_queue) t_queue = std::make_shared<ThreadQueue>();
    return *t_queue;
}

std::shared_ptr<WindowRec> Lookup(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(hwnd);
    return it == g_registry.end() ? nullptr : it->second;
}

// False, with the item left to the caller, when its window is no longer alive.
bool Enqueue(ThreadQueue& q, Queued&& item) {
    std::function<void()> wake;
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (item.rec && !item.rec->alive) return false;
        bool wasEmpty = q.incoming.empty();
        q.incoming.push_back(std::move(item));
        q.pending.store(true, std::memory_order_release);
        notify = q.waiting;
        if (wasEmpty) wake = q.wakeUp;
    }
    if (notify) q.ready.notify_one();
    if (wake) wake();
    return true;
}

// The payload of a refused message is released as the item goes, outside the lock.
bool Post(WindowRec& rec, MSG&& msg) {
    ThreadQueue& q = *rec.queue;
    if (t_queue.get() != &q) return Enqueue(q, Queued{std::move(msg), &rec});
    if (q.pending.load(std::memory_order_acquire)) {
        // What other threads posted first goes behind the local messages once, so this
        // post and the owning thread's next ones need no lock while nothing else arrives.
        std::lock_guard<std::mutex> lock(q.mutex);
        while (!q.incoming.empty()) q.local.push_back(q.incoming.TakeFront());
        q.pending.store(false, std::memory_order_relaxed);
    }
    // The owning thread, with nothing from other threads waiting.
    if (!rec.alive) return false;
    const bool wasEmpty = q.local.empty();
    q.local.push_back(Queued{std::move(msg), &rec});
    if (wasEmpty && q.wakeUp) q.wakeUp();
    return true;
}

// Moves due timers into the local queue as WM_TIMER messages, earliest first, each once
// a round: a timer of no interval is due again at once, and comes in the next round.
void FireDueTimers(ThreadQueue& q) {
    auto now = Clock::now();
    std::vector<Timer> due;
    while (!q.timers.empty() && q.timers.begin()->first <= now) {
        due.push_back(q.timers.begin()->second);
        q.timers.erase(q.timers.begin());
    }
    for (const Timer& t : due) {
        auto rec = Lookup(t.hwnd);
        if (!rec) continue;
        q.timers.emplace(now + t.interval, t);
        q.local.push_back(Queued{MSG{t.hwnd, WM_TIMER, t.id, 0, nullptr}, rec.get()});
    }
}

// Takes the next message: local first, then the incoming batch, then due timers.
// Blocks only when `block` is set.
bool Take(ThreadQueue& q, Queued& out, bool block) {
    for (;;) {
        if (q.local.empty()) {
            std::unique_lock<std::mutex> lock(q.mutex);
            q.local.swap(q.incoming);
            q.pending.store(false, std::memory_order_relaxed);
        }
        if (q.local.empty()) FireDueTimers(q);
        if (!q.local.empty()) {
            out = q.local.TakeFront();
            return true;
        }
        if (!block) return false;
        std::unique_lock<std::mutex> lock(q.mutex);
        if (!q.incoming.empty()) continue;
        q.waiting = true;
        if (q.timers.empty()) {
            q.ready.wait(lock, [&] { return !q.incoming.empty(); });
        } else {
            q.ready.wait_until(lock, q.timers.begin()->first, [&] { return !q.incoming.empty(); });
        }
        q.waiting = false;
    }
}

LRESULT CallProc(const WindowRec& rec, const MSG& msg, const Payload* payload) {
    const Payload* saved = t_currentPayload;
    t_currentPayload = payload;
    // Copy the procedure: it may destroy its own window while it runs.
    WindowProc proc = rec.proc;
    LRESULT result = proc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    t_currentPayload = saved;
    return result;
}

LRESULT DispatchQueued(const Queued& item) {
    if (!item.rec || !item.rec->alive) return 0;
    return CallProc(*item.rec, item.msg, &item.msg.payload);
}

}  // namespace

HWND CreateWindow(WindowProc proc) {
    auto rec = std::make_shared<WindowRec>();
    rec->proc = std::move(proc);
    OwnQueue();
    rec->queue = t_queue;
    rec->owner = std::this_thread::get_id();
    HWND hwnd = g_nextHandle.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.emplace(hwnd, rec);
    }
    CallProc(*rec, MSG{hwnd, WM_CREATE, 0, 0, nullptr}, &kNoPayload);
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    auto rec = Lookup(hwnd);
    if (!rec || rec->owner != std::this_thread::get_id() || !rec->alive) return false;
    CallProc(*rec, MSG{hwnd, WM_DESTROY, 0, 0, nullptr}, &kNoPayload);
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.erase(hwnd);
    }
    // Retire the window and drop what is queued for it; payloads are released outside
    // the lock, since releasing one may post again.
    ThreadQueue& q = *rec->queue;
    std::vector<Queued> dropped;
    auto forWindow = [hwnd](const Queued& item) { return item.msg.hwnd == hwnd; };
    q.local.MoveOutIf(forWindow, dropped);
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        rec->alive = false;
        q.incoming.MoveOutIf(forWindow, dropped);
        q.pending.store(!q.incoming.empty(), std::memory_order_relaxed);
    }
    rec->proc = nullptr;  // a running call has its own copy; post targets may keep the record
    for (auto it = q.timers.begin(); it != q.timers.end();) {
        it = it->second.hwnd == hwnd ? q.timers.erase(it) : std::next(it);
    }
    dropped.clear();
    return true;
}

bool IsWindow(HWND hwnd) {
    if (hwnd == 0) return false;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return g_registry.count(hwnd) != 0;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Payload payload) {
    const auto rec = Lookup(hwnd);
    return rec && Post(*rec, MSG{hwnd, message, wParam, lParam, std::move(payload)});
}

PostTarget FindPostTarget(HWND hwnd) {
    PostTarget target;
    target.rec_ = Lookup(hwnd);
    if (target.rec_) target.hwnd_ = hwnd;
    return target;
}

bool PostMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam, Payload payload) {
    return target.rec_ && Post(*target.rec_, MSG{target.hwnd_, message, wParam, lParam, std::move(payload)});
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto rec = Lookup(hwnd);
    if (!rec || rec->owner != std::this_thread::get_id() || !rec->alive) return 0;
    return CallProc(*rec, MSG{hwnd, message, wParam, lParam, nullptr}, &kNoPayload);
}

const Payload& CurrentPayload() { return t_currentPayload ? *t_currentPayload : kNoPayload; }

bool GetMessage(MSG& msg) {
    Queued item;
    Take(OwnQueue(), item, true);
    msg = std::move(item.msg);
    return msg.message != WM_QUIT;
}

bool PeekMessage(MSG& msg) {
    Queued item;
    if (!Take(OwnQueue(), item, false)) return false;
    msg = std::move(item.msg);
    return true;
}

LRESULT DispatchMessage(const MSG& msg) {
    if (msg.hwnd == 0) return 0;
    auto rec = Lookup(msg.hwnd);
    if (!rec || rec->owner != std::this_thread::get_id() || !rec->alive) return 0;
    return CallProc(*rec, msg, &msg.payload);
}

void PostQuitMessage(int exitCode) {
    Enqueue(OwnQueue(), Queued{MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0, nullptr}, nullptr});
}

int RunMessageLoop() {
    ThreadQueue& q = OwnQueue();
    Queued item;
    for (;;) {
        Take(q, item, true);
        if (item.msg.message == WM_QUIT) return static_cast<int>(item.msg.wParam);
        DispatchQueued(item);
        item = Queued{};
    }
}

bool PumpMessages() {
    ThreadQueue& q = OwnQueue();
    Queued item;
    while (Take(q, item, false)) {
        if (item.msg.message == WM_QUIT) return false;
        DispatchQueued(item);
        item = Queued{};
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    ThreadQueue& q = OwnQueue();
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        Queued item;
        if (Take(q, item, false)) {
            if (item.msg.message == WM_QUIT) {
                // Leave the quit for the loop that owns it.
                Enqueue(q, std::move(item));
                return done();
            }
            DispatchQueued(item);
            continue;
        }
        auto now = Clock::now();
        if (now >= deadline) return done();
        // Sleep until a post arrives, the next timer is due, or the deadline passes.
        auto until = deadline;
        if (!q.timers.empty() && q.timers.begin()->first < until) until = q.timers.begin()->first;
        std::unique_lock<std::mutex> lock(q.mutex);
        q.waiting = true;
        q.ready.wait_until(lock, until, [&] { return !q.incoming.empty(); });
        q.waiting = false;
    }
    return true;
}

bool SetTimer(HWND hwnd, WPARAM id, unsigned intervalMs) {
    auto rec = Lookup(hwnd);
    if (!rec || rec->owner != std::this_thread::get_id()) return false;
    KillTimer(hwnd, id);
    auto interval = std::chrono::milliseconds(intervalMs);
    ThreadQueue& q = *rec->queue;
    q.timers.emplace(Clock::now() + interval, Timer{hwnd, id, interval});
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        wake = q.wakeUp;
    }
    if (wake) wake();
    return true;
}

bool KillTimer(HWND hwnd, WPARAM id) {
    ThreadQueue& q = OwnQueue();
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const auto& timer) { return timer.second.hwnd == hwnd && timer.second.id == id; });
    if (it == q.timers.end()) return false;
    q.timers.erase(it);
    // A round of due timers may have queued its WM_TIMER behind the message being handled
    // (a late or busy loop finds several due at once): a killed timer never fires again.
    // Due timers go to the owning thread's own queue only.
    if (!q.local.empty()) {
        std::vector<Queued> dropped;
        q.local.MoveOutIf([&](const Queued& item) {
            return item.msg.hwnd == hwnd && item.msg.message == WM_TIMER && item.msg.wParam == id;
        }, dropped);
    }
    return true;
}

long long NextTimerDelay() {
    ThreadQueue& q = OwnQueue();
    if (q.timers.empty()) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(q.timers.begin()->first - Clock::now());
    return left.count() < 0 ? 0 : left.count();
}

std::size_t QueuedMessageCount() {
    ThreadQueue& q = OwnQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.local.size() + q.incoming.size();
}

void SetWakeUpHook(std::function<void()> hook) {
    ThreadQueue& q = OwnQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.wakeUp = std::move(hook);
}

}  // namespace Platform
