// Window-message core: handle registry, per-thread queues, dispatch and timers.
#include "platform/MessageCore.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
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
    // Calls of the procedure running on the owning thread. A window destroyed by one of
    // them keeps its procedure until the last returns.
    int running = 0;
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
// another thread posted before them is then already in `local`, ahead of them. Local
// payloads are posted by the owning thread alone, so they only ever sit in `local`.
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
    // The live windows of the thread, found without the registry's lock by its own
    // posts, sends and dispatches.
    std::unordered_map<HWND, WindowRec*> windows;
    // Destroyed windows whose procedure is still running, kept until it returns.
    std::vector<std::shared_ptr<WindowRec>> retired;
};

namespace {

std::mutex g_registryMutex;
std::unordered_map<HWND, std::shared_ptr<WindowRec>> g_registry;
std::atomic<HWND> g_nextHandle{0x10000};

// The calling thread's queue, once it has one; kept by t_queueKeeper, and read without
// the guard of a thread_local that has a destructor.
thread_local ThreadQueue* t_queue = nullptr;
struct QueueKeeper {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueKeeper() { t_queue = nullptr; }
};
thread_local QueueKeeper t_queueKeeper;
thread_local const MSG* t_currentMessage = nullptr;  // posted, or sent without payloads
const Payload kNoPayload;

ThreadQueue& OwnQueue() {
    if (!t_queue) {
        t_queueKeeper.queue = std::make_shared<ThreadQueue>();
        t_queue = t_queueKeeper.queue.get();
    }
    return *t_queue;
}

std::shared_ptr<WindowRec> Lookup(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(hwnd);
    return it == g_registry.end() ? nullptr : it->second;
}

// A live window of the calling thread, or null. The record stays while the window
// lives; a caller whose procedure may destroy the window does not touch it afterwards.
WindowRec* OwnWindow(HWND hwnd) {
    if (!t_queue) return nullptr;
    auto it = t_queue->windows.find(hwnd);
    return it == t_queue->windows.end() ? nullptr : it->second;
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

// What other threads posted first goes behind the local messages once, so the owning
// thread's next posts need no lock while nothing else arrives.
[[gnu::noinline]] void TakeIncoming(ThreadQueue& q) {
    std::lock_guard<std::mutex> lock(q.mutex);
    while (!q.incoming.empty()) q.incoming.TakeFront(q.local.Append());
    q.pending.store(false, std::memory_order_relaxed);
}

// A post of the owning thread: no lock while no other thread's messages wait. `write`
// fills the message in its slot at the back of the local queue, whose payloads were
// moved out with the message last taken from it.
template <class Write>
bool PostHere(ThreadQueue& q, WindowRec& rec, Write write) {
    if (q.pending.load(std::memory_order_acquire)) TakeIncoming(q);
    if (!rec.alive) return false;
    const bool wasEmpty = q.local.empty();
    Queued& slot = q.local.Append();
    write(slot.msg);
    slot.rec = &rec;
    if (wasEmpty && q.wakeUp) q.wakeUp();
    return true;
}

// The payload of a refused message is released as the item goes, outside the lock.
bool Post(WindowRec& rec, MSG&& msg) {
    ThreadQueue& q = *rec.queue;
    if (t_queue != &q) return Enqueue(q, Queued{std::move(msg), &rec});
    return PostHere(q, rec, [&msg](MSG& slot) { slot = std::move(msg); });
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
        WindowRec* rec = OwnWindow(t.hwnd);
        if (!rec) continue;
        q.timers.emplace(now + t.interval, t);
        q.local.push_back(Queued{MSG{t.hwnd, WM_TIMER, t.id, 0, nullptr}, rec});
    }
}

// Takes the next message when the local queue has none: the incoming batch, then due
// timers. Blocks only when `block` is set.
[[gnu::noinline]] bool TakeAfterLocal(ThreadQueue& q, Queued& out, bool block) {
    for (;;) {
        if (q.local.empty() && q.pending.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(q.mutex);
            q.local.swap(q.incoming);
            q.pending.store(false, std::memory_order_relaxed);
        }
        if (q.local.empty()) FireDueTimers(q);
        if (!q.local.empty()) {
            q.local.TakeFront(out);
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

// Takes the next message: local first, then the incoming batch, then due timers.
bool Take(ThreadQueue& q, Queued& out, bool block) {
    if (q.local.empty()) return TakeAfterLocal(q, out, block);
    q.local.TakeFront(out);
    return true;
}

// Lets go of what a dispatched message owned.
void Release(Queued& item) {
    item.msg.payload.reset();
    item.msg.localPayload.reset();
}

// Lets go of the procedure and the record of a window destroyed while its procedure ran,
// once the last running call has returned.
[[gnu::noinline]] void LetRetiredGo(WindowRec& rec) {
    rec.proc = nullptr;
    std::vector<std::shared_ptr<WindowRec>>& retired = rec.queue->retired;
    retired.erase(std::find_if(retired.begin(), retired.end(),
                               [&rec](const std::shared_ptr<WindowRec>& r) { return r.get() == &rec; }));
}

// The procedure may destroy its own window while it runs: the record and the procedure
// then stay (DestroyWindow keeps them in `retired`) until the last running call returns,
// and that call lets them go as the last thing it does. Inline: every dispatched and
// sent message comes through here.
[[gnu::always_inline]] inline LRESULT CallProc(WindowRec& rec, const MSG& msg) {
    struct Running {
        WindowRec& rec;
        const MSG* saved = t_currentMessage;
        Running(WindowRec& r, const MSG& msg) : rec(r) {
            t_currentMessage = &msg;
            ++rec.running;
        }
        ~Running() {
            t_currentMessage = saved;
            if (--rec.running > 0 || rec.alive) return;
            LetRetiredGo(rec);
        }
    } running(rec, msg);
    return rec.proc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// A message whose local payload takes it goes there, past the window procedure; the
// payload is the current one while it runs, as inside a procedure.
[[gnu::always_inline]] inline LRESULT Deliver(WindowRec& rec, const MSG& msg) {
    LocalPayload* local = msg.localPayload.get();
    if (!local || !local->ReceivesItsMessage()) return CallProc(rec, msg);
    struct Current {
        const MSG* saved = t_currentMessage;
        explicit Current(const MSG& msg) { t_currentMessage = &msg; }
        ~Current() { t_currentMessage = saved; }
    } current(msg);
    local->Receive(msg);
    return 0;
}

LRESULT DispatchQueued(const Queued& item) {
    if (!item.rec || !item.rec->alive) return 0;
    return Deliver(*item.rec, item.msg);
}

}  // namespace

void LocalPayload::Receive(const MSG&) {}

HWND CreateWindow(WindowProc proc) {
    auto rec = std::make_shared<WindowRec>();
    rec->proc = std::move(proc);
    OwnQueue();
    rec->queue = t_queueKeeper.queue;
    rec->owner = std::this_thread::get_id();
    HWND hwnd = g_nextHandle.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.emplace(hwnd, rec);
    }
    t_queue->windows.emplace(hwnd, rec.get());
    CallProc(*rec, MSG{hwnd, WM_CREATE, 0, 0, nullptr});
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    auto rec = Lookup(hwnd);
    if (!rec || rec->owner != std::this_thread::get_id() || !rec->alive) return false;
    CallProc(*rec, MSG{hwnd, WM_DESTROY, 0, 0, nullptr});
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.erase(hwnd);
    }
    // Retire the window and drop what is queued for it; payloads are released outside
    // the lock, since releasing one may post again.
    ThreadQueue& q = *rec->queue;
    q.windows.erase(hwnd);
    std::vector<Queued> dropped;
    auto forWindow = [hwnd](const Queued& item) { return item.msg.hwnd == hwnd; };
    q.local.MoveOutIf(forWindow, dropped);
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        rec->alive = false;
        q.incoming.MoveOutIf(forWindow, dropped);
        q.pending.store(!q.incoming.empty(), std::memory_order_relaxed);
    }
    // Post targets may keep the record, but not the procedure.
    if (rec->running > 0)
        q.retired.push_back(rec);
    else
        rec->proc = nullptr;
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
    if (WindowRec* own = OwnWindow(hwnd)) {
        return PostHere(*own->queue, *own,
                        [&](MSG& slot) { slot = MSG{hwnd, message, wParam, lParam, std::move(payload)}; });
    }
    const auto rec = Lookup(hwnd);
    return rec && Post(*rec, MSG{hwnd, message, wParam, lParam, std::move(payload)});
}

PostTarget FindPostTarget(HWND hwnd) {
    PostTarget target;
    target.rec_ = Lookup(hwnd);
    if (target.rec_) target.hwnd_ = hwnd;
    return target;
}

bool PostTarget::IsOnThisThread() const { return rec_ && rec_->queue.get() == t_queue; }

bool PostMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam, Payload payload) {
    return target.rec_ && Post(*target.rec_, MSG{target.hwnd_, message, wParam, lParam, std::move(payload)});
}

namespace {

// A post of a local payload to a window of this thread: `give` makes the slot's share
// in its place. The slot's payloads were moved out with the message last taken from it,
// so they are written over unread: in a long queue the slot is out of the cache, and a
// read would wait for it where a write does not.
template <class Give>
bool PostLocal(WindowRec& rec, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Give give) {
    return PostHere(*t_queue, rec, [&](MSG& slot) {
        assert(!slot.payload && !slot.localPayload);
        slot.hwnd = hwnd;
        slot.message = message;
        slot.wParam = wParam;
        slot.lParam = lParam;
        give(&slot.localPayload);
    });
}

}  // namespace

bool PostLocalMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam,
                      const LocalShare& payload) {
    if (!target.IsOnThisThread()) return false;
    return PostLocal(*target.rec_, target.hwnd_, message, wParam, lParam,
                     [&](LocalShare* slot) { new (slot) LocalShare(payload); });
}

bool PostLocalMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam, LocalShare&& payload) {
    if (!target.IsOnThisThread()) return false;
    return PostLocal(*target.rec_, target.hwnd_, message, wParam, lParam,
                     [&](LocalShare* slot) { new (slot) LocalShare(std::move(payload)); });
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRec* rec = OwnWindow(hwnd);
    if (!rec || !rec->alive) return 0;
    return CallProc(*rec, MSG{hwnd, message, wParam, lParam, nullptr});
}

const Payload& CurrentPayload() { return t_currentMessage ? t_currentMessage->payload : kNoPayload; }

const LocalPayload* CurrentLocalPayload() { return t_currentMessage ? t_currentMessage->localPayload.get() : nullptr; }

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
    WindowRec* rec = OwnWindow(msg.hwnd);
    if (!rec || !rec->alive) return 0;
    return Deliver(*rec, msg);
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
        Release(item);
    }
}

bool PumpMessages() {
    ThreadQueue& q = OwnQueue();
    Queued item;
    while (Take(q, item, false)) {
        if (item.msg.message == WM_QUIT) return false;
        DispatchQueued(item);
        Release(item);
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
