// Window-message core: window handles, posted and sent messages, per-thread message
// loops with nesting, and window timers. Plain C++; the Qt UI layer drains the same
// queue through the wake-up hook.
#pragma once

#include <boost/smart_ptr/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

using HWND = std::uintptr_t;  // never reused within a process; 0 is no window
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// What a posted message may own besides its numbers. The core releases it after the
// message was dispatched, or as soon as it knows the target window is gone.
using Payload = std::shared_ptr<void>;

struct MSG;

// A payload shared only by messages to windows of the thread that made it: its shares
// are counted without atomic operations, so it is posted (PostLocalMessage), read and
// released on that thread alone. The core releases it as it releases a Payload.
class LocalPayload : public boost::intrusive_ref_counter<LocalPayload, boost::thread_unsafe_counter> {
public:
    LocalPayload() = default;
    virtual ~LocalPayload() = default;
    // Whether the payload takes its message itself: the message loop (and
    // DispatchMessage) then calls Receive in place of the window procedure, once it has
    // found the window alive. The message stays an ordinary posted message otherwise:
    // taken in its turn, seen by filters and peeks, dropped with its window.
    bool ReceivesItsMessage() const { return receives_; }
    virtual void Receive(const MSG& msg);

protected:
    explicit LocalPayload(bool receivesItsMessage) : receives_(receivesItsMessage) {}

private:
    bool receives_ = false;
};
using LocalShare = boost::intrusive_ptr<LocalPayload>;

struct MSG {
    MSG() = default;
    MSG(HWND h, UINT m, WPARAM w, LPARAM l, Payload p = {}, LocalShare local = {})
        : hwnd(h), message(m), wParam(w), lParam(l), payload(std::move(p)), localPayload(std::move(local)) {}

    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    Payload payload;
    LocalShare localPayload;
};

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Creates a window owned by the calling thread and sends it WM_CREATE.
HWND CreateWindow(WindowProc proc);
// On the owning thread: sends WM_DESTROY, retires the handle and drops its queued
// messages (their payloads are released). False for an unknown handle or another thread.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// From any thread. False, with the payload released at once, when the window is gone.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Payload payload = {});

namespace detail {
struct WindowRec;
}

// A window looked up once for many posts (the dispatcher keeps one per subscription):
// posting through it skips the look-up of the handle and behaves as PostMessage to the
// handle otherwise. Of a destroyed window it keeps only a small record, not the
// procedure.
class PostTarget {
public:
    PostTarget() = default;  // no window: every post fails
    HWND hwnd() const { return hwnd_; }
    // Whether the window belongs to the calling thread, so that a local payload may be
    // posted to it.
    bool IsOnThisThread() const;

private:
    friend PostTarget FindPostTarget(HWND hwnd);
    friend bool PostMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam, Payload payload);
    friend bool PostLocalMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam,
                                 const LocalShare& payload);
    friend bool PostLocalMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam,
                                 LocalShare&& payload);
    HWND hwnd_ = 0;
    std::shared_ptr<detail::WindowRec> rec_;
};

// An empty target when the window is gone.
PostTarget FindPostTarget(HWND hwnd);
bool PostMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam, Payload payload = {});
// A post from the window's own thread with a share of a payload shared only on that
// thread; it takes no lock while no other thread's messages wait. False, with no share
// taken, when the window is gone or belongs to another thread.
bool PostLocalMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam,
                      const LocalShare& payload);
// The same with the caller's own share, which the message takes over when it is posted.
bool PostLocalMessage(const PostTarget& target, UINT message, WPARAM wParam, LPARAM lParam, LocalShare&& payload);
// Calls the window procedure at once; only the owning thread may send. Returns 0 for a
// window that is gone or owned by another thread.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The payload of the posted message whose procedure is running on this thread (empty
// inside a sent message).
const Payload& CurrentPayload();
// The same for a local payload (null when the message has none).
const LocalPayload* CurrentLocalPayload();

// Message loop of the calling thread. GetMessage blocks until a message (or a due
// timer) is there and returns false for WM_QUIT. Loops may be nested: a modal loop run
// from inside a window procedure keeps taking from the same queue in order.
bool GetMessage(MSG& msg);
bool PeekMessage(MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
void PostQuitMessage(int exitCode);
// Runs GetMessage/DispatchMessage until WM_QUIT; returns the quit code.
int RunMessageLoop();
// Dispatches what is queued now (and due timers) without blocking. Returns false when
// WM_QUIT was taken.
bool PumpMessages();
// Dispatches messages until done() holds or the timeout passes; true when done() held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Periodic window timers: WM_TIMER with wParam = id every interval, due timers in
// deadline order. Setting an existing id restarts it; a killed timer's WM_TIMER already
// queued goes with it. Owning thread only.
bool SetTimer(HWND hwnd, WPARAM id, unsigned intervalMs);
bool KillTimer(HWND hwnd, WPARAM id);
// Milliseconds until this thread's next timer is due (0 when overdue), or -1 when none.
long long NextTimerDelay();
// How many posted messages wait in this thread's queue: a handler working through a
// long batch lets them run first when it has queued many.
std::size_t QueuedMessageCount();

// Called from any thread when this thread's queue needs draining (a message arrived in
// an empty queue, or a timer was set). A GUI event loop wakes itself through it and
// then calls PumpMessages on this thread.
void SetWakeUpHook(std::function<void()> hook);

}  // namespace Platform
