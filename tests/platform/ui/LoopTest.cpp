// The native loop delivers the message core's queue: posts from other threads, timers,
// message filters, nested runs and the quit code.
#include "UiTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>

namespace UiTest {
namespace {

class Loop : public UiFixture {};

class CCountingWindow : public CWindowImpl<CCountingWindow> {
public:
    BEGIN_MSG_MAP(CCountingWindow)
        MESSAGE_HANDLER(WM_USER + 1, OnPosted)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    LRESULT OnPosted(UINT, WPARAM w, LPARAM, BOOL&) {
        order.push_back(static_cast<int>(w));
        if (auto p = CurrentPayload()) payloadSum += *std::static_pointer_cast<int>(p);
        if (static_cast<int>(order.size()) == expected) PostQuitMessage(7);
        return 0;
    }
    LRESULT OnTimer(UINT, WPARAM w, LPARAM, BOOL&) {
        if (w == 5) ++timerTicks;
        return 0;
    }

    std::vector<int> order;
    int expected = 0;
    long payloadSum = 0;
    int timerTicks = 0;
};

TEST_F(Loop, PostsFromAnotherThreadAndTimersReachTheWindowWhileTheLoopRuns) {
    CCountingWindow w;
    ASSERT_TRUE(w.Create(0, CRect(0, 0, 50, 50), "", WS_POPUP));
    w.expected = 200;
    ASSERT_TRUE(w.SetTimer(5, 10));
    std::weak_ptr<int> watch;
    {
        auto first = std::make_shared<int>(1);
        watch = first;
        PostMessage(w, WM_USER + 1, 0, 0, first);
    }
    std::thread poster([&] {
        for (int i = 1; i < 200; ++i) PostMessage(w, WM_USER + 1, static_cast<WPARAM>(i), 0, std::make_shared<int>(1));
    });
    CMessageLoop loop;
    int code = loop.Run();
    poster.join();
    EXPECT_EQ(code, 7);
    ASSERT_EQ(w.order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(w.order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(w.payloadSum, 200);
    EXPECT_TRUE(watch.expired());  // released after dispatch
    EXPECT_TRUE(Testing::PumpUntil([&] { return w.timerTicks >= 2; }));
    w.KillTimer(5);
    w.DestroyWindow();
}

class CKeyFilter : public CMessageFilter {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) seenKeys.push_back(msg->wParam);
        if (msg->message == WM_USER + 1) ++seenPosts;
        return msg->message == WM_KEYDOWN && msg->wParam == 'X';
    }
    std::vector<WPARAM> seenKeys;
    int seenPosts = 0;
};

TEST_F(Loop, FiltersOfTheRegisteredLoopSeeInputAndPostedMessagesFirst) {
    CMessageLoop loop;
    CKeyFilter filter;
    loop.AddMessageFilter(&filter);
    AppModule().AddMessageLoop(&loop);
    CRecorderWindow w;
    ASSERT_TRUE(w.Create(0, CRect(0, 0, 80, 80), "", WS_POPUP | WS_VISIBLE));
    w.SetForegroundWindow();
    w.SetFocus();
    Testing::Pump();
    Testing::PressKey(w, 'X');
    Testing::PressKey(w, 'Y');
    PostMessage(w, WM_USER + 1, 0, 0);
    EXPECT_TRUE(Testing::PumpUntil([&] { return w.Count(WM_USER + 1) == 1; }));
    AppModule().RemoveMessageLoop();
    EXPECT_EQ(filter.seenKeys, (std::vector<WPARAM>{'X', 'Y'}));
    EXPECT_EQ(filter.seenPosts, 1);
    EXPECT_EQ(w.Count(WM_KEYDOWN), 1);  // X was consumed
    EXPECT_EQ(w.Last(WM_KEYDOWN)->w, static_cast<WPARAM>('Y'));
    w.DestroyWindow();
}

// A nested run inside a message: the inner run ends at its own quit, the outer one
// keeps going and ends at the next.
class CNestingWindow : public CWindowImpl<CNestingWindow> {
public:
    BEGIN_MSG_MAP(CNestingWindow)
        MESSAGE_HANDLER(WM_USER + 2, OnNest)
        MESSAGE_HANDLER(WM_USER + 3, OnInner)
    END_MSG_MAP()

    LRESULT OnNest(UINT, WPARAM, LPARAM, BOOL&) {
        PostMessage(WM_USER + 3);
        CMessageLoop inner;
        innerCode = inner.Run();
        PostQuitMessage(2);
        return 0;
    }
    LRESULT OnInner(UINT, WPARAM, LPARAM, BOOL&) {
        ++innerMessages;
        PostQuitMessage(1);
        return 0;
    }
    int innerCode = -1;
    int innerMessages = 0;
};

TEST_F(Loop, NestedRunsEndAtTheirOwnQuit) {
    CNestingWindow w;
    ASSERT_TRUE(w.Create(0, CRect(0, 0, 10, 10), "", WS_POPUP));
    w.PostMessage(WM_USER + 2);
    CMessageLoop outer;
    EXPECT_EQ(outer.Run(), 2);
    EXPECT_EQ(w.innerCode, 1);
    EXPECT_EQ(w.innerMessages, 1);
    w.DestroyWindow();
}

// A wait inside a dialog's run, as a modal loop inside a message: the message that ends
// the wait and the quit that ends the run come in one batch. The wait ends, and the quit
// still reaches the run (a timer ends it otherwise, with another code).
class CWaitingWindow : public CWindowImpl<CWaitingWindow> {
public:
    BEGIN_MSG_MAP(CWaitingWindow)
        MESSAGE_HANDLER(WM_USER + 4, OnWait)
        MESSAGE_HANDLER(WM_USER + 5, OnDone)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    LRESULT OnWait(UINT, WPARAM, LPARAM, BOOL&) {
        PostMessage(WM_USER + 5);
        PostQuitMessage(3);
        waited = RunModalLoopUntil([this] { return done; }, 5000);
        return 0;
    }
    LRESULT OnDone(UINT, WPARAM, LPARAM, BOOL&) {
        done = true;
        return 0;
    }
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
        KillTimer(1);
        PostQuitMessage(99);
        return 0;
    }
    bool done = false;
    bool waited = false;
};

TEST_F(Loop, AWaitThatEndsWithAQuitForTheRunAroundItPassesTheQuitOn) {
    CWaitingWindow w;
    ASSERT_TRUE(w.Create(0, CRect(0, 0, 10, 10), "", WS_POPUP));
    w.SetTimer(1, 3000);
    w.PostMessage(WM_USER + 4);
    CMessageLoop run;
    EXPECT_EQ(run.Run(), 3) << "the quit taken by the wait was lost";
    EXPECT_TRUE(w.waited);
    w.DestroyWindow();
}

TEST_F(Loop, AFilteredLoopSeesInputBeforeTheWindowsAsADragLoopNeeds) {
    CRecorderWindow strip;
    ASSERT_TRUE(strip.Create(0, CRect(0, 0, 200, 40), "", WS_POPUP | WS_VISIBLE));
    CRecorderWindow other;
    ASSERT_TRUE(other.Create(0, CRect(300, 0, 400, 40), "", WS_POPUP | WS_VISIBLE));
    strip.SetCapture();
    std::vector<std::pair<int, int>> moves;
    bool dropped = false;
    // The input arrives from a timer, as the user would move the mouse meanwhile.
    other.SetTimer(1, 1);
    int step = 0;
    auto driver = SetWindowsHookEx(WH_CALLWNDPROC, [&](int, WPARAM, LPARAM l) -> LRESULT {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        if (cwp->hwnd == other.m_hWnd && cwp->message == WM_TIMER) {
            if (step == 0) Testing::SendMouse(other, WM_MOUSEMOVE, 10, 10, MK_LBUTTON);
            if (step == 1) Testing::SendMouse(other, WM_MOUSEMOVE, 20, 12, MK_LBUTTON);
            if (step == 2) Testing::SendMouse(other, WM_LBUTTONUP, 20, 12, 0);
            ++step;
        }
        return 0;
    });
    bool ended = RunFilteredLoop(
        [&](MSG& m) {
            if (m.message == WM_MOUSEMOVE) {
                moves.emplace_back(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
                return true;
            }
            if (m.message == WM_LBUTTONUP) {
                dropped = true;
                ReleaseCapture();
                return true;
            }
            return false;
        },
        [&] { return GetCapture() != strip.m_hWnd; });
    UnhookWindowsHookEx(driver);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{310, 10}, {320, 12}}));  // in the strip's coordinates
    EXPECT_EQ(strip.Count(WM_MOUSEMOVE), 0);  // consumed by the loop, not dispatched
    EXPECT_EQ(other.Count(WM_MOUSEMOVE), 0);
    EXPECT_GE(other.Count(WM_TIMER), 3);  // timers went on
    other.DestroyWindow();
    strip.DestroyWindow();
}

TEST_F(Loop, PostingToADestroyedWindowReleasesThePayload) {
    CRecorderWindow w;
    ASSERT_TRUE(w.Create(0, CRect(0, 0, 10, 10), "", WS_POPUP));
    HWND h = w;
    auto payload = std::make_shared<int>(5);
    std::weak_ptr<int> watch = payload;
    ASSERT_TRUE(PostMessage(h, WM_USER + 9, 0, 0, std::move(payload)));
    w.DestroyWindow();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(PostMessage(h, WM_USER + 9, 0, 0));
    Testing::Pump();
}

}  // namespace
}  // namespace UiTest
