// Windows receive creation, size, paint, mouse, keyboard, focus, capture and
// destruction messages in order and with the right parameters.
#include "UiTestSupport.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"

namespace UiTest {
namespace {

class WindowMessages : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(frame.Create(0, CRect(100, 100, 420, 340), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
        ASSERT_TRUE(child.Create(frame, CRect(10, 20, 110, 80), "child", WS_CHILD | WS_VISIBLE, 0, 7));
        Testing::PumpUntil([&] { return child.Count(WM_PAINT) > 0; });
    }
    void TearDown() override {
        if (frame.IsWindow()) frame.DestroyWindow();
        UiFixture::TearDown();
    }
    CRecorderWindow frame;
    CRecorderWindow child;
};

TEST_F(WindowMessages, CreationSizeAndPaintComeInOrder) {
    ASSERT_FALSE(child.log.empty());
    EXPECT_EQ(child.log.front().msg, WM_CREATE);
    std::vector<UINT> order = child.Messages({WM_CREATE, WM_SIZE, WM_SHOWWINDOW, WM_PAINT, WM_ERASEBKGND});
    std::vector<UINT> expected{WM_CREATE, WM_SIZE, WM_SHOWWINDOW, WM_PAINT, WM_ERASEBKGND};
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(std::vector<UINT>(order.begin(), order.begin() + 5), expected);
    const Recorded* size = child.Last(WM_SIZE);
    EXPECT_EQ(LOWORD(size->l), 100);
    EXPECT_EQ(HIWORD(size->l), 60);
    EXPECT_EQ(child.GetDlgCtrlID(), 7);
    EXPECT_EQ(GetDlgItem(frame, 7), child.m_hWnd);
    EXPECT_EQ(child.GetParent(), frame.m_hWnd);

    child.MoveWindow(5, 5, 50, 40);
    size = child.Last(WM_SIZE);
    EXPECT_EQ(LOWORD(size->l), 50);
    EXPECT_EQ(HIWORD(size->l), 40);
    RECT rc;
    child.GetClientRect(&rc);
    EXPECT_EQ(rc.right, 50);
    EXPECT_EQ(rc.bottom, 40);
    POINT p{0, 0};
    child.ClientToScreen(&p);
    POINT q{5, 5};
    frame.ClientToScreen(&q);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
}

TEST_F(WindowMessages, MouseMessagesCarryClientCoordinatesAndKeys) {
    child.log.clear();
    Testing::SendMouse(child, WM_MOUSEMOVE, 30, 12);
    Testing::SendMouse(child, WM_LBUTTONDOWN, 31, 13, MK_LBUTTON | MK_CONTROL);
    Testing::SendMouse(child, WM_LBUTTONUP, 31, 13, MK_CONTROL);
    Testing::SendMouse(child, WM_LBUTTONDBLCLK, 31, 13, MK_LBUTTON);
    std::vector<UINT> order = child.Messages({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
    EXPECT_EQ(order, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}));
    const Recorded* down = child.Last(WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(down->l), 31);
    EXPECT_EQ(GET_Y_LPARAM(down->l), 13);
    EXPECT_EQ(down->w, MK_LBUTTON | MK_CONTROL);
    EXPECT_GT(child.Count(WM_SETCURSOR), 0);

    // The right button's release brings WM_CONTEXTMENU, which a child hands to its parent.
    frame.log.clear();
    Testing::SendMouse(child, WM_RBUTTONDOWN, 40, 30, MK_RBUTTON);
    Testing::SendMouse(child, WM_RBUTTONUP, 40, 30, 0);
    ASSERT_NE(frame.Last(WM_CONTEXTMENU), nullptr);
    EXPECT_EQ(frame.Last(WM_CONTEXTMENU)->w, child.m_hWnd);
    POINT expected{40, 30};
    child.ClientToScreen(&expected);
    EXPECT_EQ(GET_X_LPARAM(frame.Last(WM_CONTEXTMENU)->l), expected.x);

    Testing::SendWheel(child, -120, 10, 10);
    const Recorded* wheel = child.Last(WM_MOUSEWHEEL);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->w), -120);
    EXPECT_NE(frame.Last(WM_MOUSEWHEEL), nullptr);  // unhandled wheel goes to the parent
}

TEST_F(WindowMessages, CaptureRoutesMouseToTheCapturingWindow) {
    CRecorderWindow other;
    ASSERT_TRUE(other.Create(frame, CRect(150, 20, 250, 120), "", WS_CHILD | WS_VISIBLE));
    child.SetCapture();
    EXPECT_EQ(GetCapture(), child.m_hWnd);
    child.log.clear();
    Testing::SendMouse(other, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(other.Count(WM_MOUSEMOVE), 0);
    ASSERT_NE(child.Last(WM_MOUSEMOVE), nullptr);
    EXPECT_EQ(GET_X_LPARAM(child.Last(WM_MOUSEMOVE)->l), 145);  // in the capturing window's coordinates
    ReleaseCapture();
    EXPECT_NE(child.Last(WM_CAPTURECHANGED), nullptr);
    Testing::SendMouse(other, WM_MOUSEMOVE, 6, 6);
    EXPECT_EQ(other.Count(WM_MOUSEMOVE), 1);
}

struct KeyCase {
    UINT vk;
    UINT mods;
    WPARAM expectedChar;  // 0: none
};

TEST_F(WindowMessages, KeysArriveAsVirtualKeysWithCharacters) {
    CRecorderWindow other;
    ASSERT_TRUE(other.Create(frame, CRect(150, 20, 250, 120), "", WS_CHILD | WS_VISIBLE));
    frame.SetForegroundWindow();
    child.SetFocus();
    Testing::Pump();
    ASSERT_EQ(GetFocus(), child.m_hWnd);
    EXPECT_NE(child.Last(WM_SETFOCUS), nullptr);

    const KeyCase cases[] = {
        {'A', 0, 'a'},       {'A', MOD_SHIFT, 'A'},  {'7', 0, '7'},          {VK_RETURN, 0, '\r'},
        {VK_F5, 0, 0},       {VK_LEFT, 0, 0},        {VK_NUMPAD3, 0, '3'},   {VK_DELETE, 0, 0},
        {VK_ESCAPE, 0, 0x1B}, {VK_BACK, 0, '\b'},
    };
    for (const KeyCase& c : cases) {
        child.log.clear();
        Testing::PressKey(child, c.vk, c.mods);
        std::vector<UINT> order = child.Messages({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
        std::vector<UINT> expected = c.expectedChar ? std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}
                                                    : std::vector<UINT>{WM_KEYDOWN, WM_KEYUP};
        EXPECT_EQ(order, expected) << "vk " << c.vk;
        ASSERT_NE(child.Last(WM_KEYDOWN), nullptr);
        EXPECT_EQ(child.Last(WM_KEYDOWN)->w, c.vk);
        EXPECT_LT(child.Last(WM_KEYUP)->l, 0);  // bit 31: going up
        if (c.expectedChar) {
            EXPECT_EQ(child.Last(WM_CHAR)->w, c.expectedChar) << "vk " << c.vk;
        }
    }

    other.SetFocus();
    Testing::Pump();
    ASSERT_NE(child.Last(WM_KILLFOCUS), nullptr);
    EXPECT_EQ(child.Last(WM_KILLFOCUS)->w, other.m_hWnd);
    EXPECT_EQ(other.Last(WM_SETFOCUS)->w, child.m_hWnd);
}

TEST_F(WindowMessages, KeyboardHookConsumesKeysBeforeTheWindow) {
    child.SetFocus();
    Testing::Pump();
    std::vector<WPARAM> seen;
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (l >= 0) seen.push_back(w);
        if (w == 'Q') return 1;
        return CallNextHookEx(nullptr, code, w, l);
    });
    child.log.clear();
    Testing::PressKey(child, 'Q');
    Testing::PressKey(child, 'W');
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(seen, (std::vector<WPARAM>{'Q', 'W'}));
    ASSERT_EQ(child.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(child.Last(WM_KEYDOWN)->w, static_cast<WPARAM>('W'));
}

TEST_F(WindowMessages, DestroyingAParentDestroysChildrenAfterItAndCallsTheFinalMessage) {
    HWND childHandle = child;
    std::vector<std::pair<HWND, UINT>> order;
    HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, [&](int, WPARAM, LPARAM l) -> LRESULT {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        if (cwp->message == WM_DESTROY || cwp->message == WM_NCDESTROY) order.emplace_back(cwp->hwnd, cwp->message);
        return 0;
    });
    HWND frameHandle = frame;
    frame.DestroyWindow();
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(IsWindow(childHandle));
    EXPECT_FALSE(IsWindow(frameHandle));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], std::make_pair(frameHandle, WM_DESTROY));
    EXPECT_EQ(order[1], std::make_pair(childHandle, WM_DESTROY));
    EXPECT_EQ(order.back(), std::make_pair(frameHandle, WM_NCDESTROY));
    EXPECT_TRUE(child.finalCalled);
    EXPECT_TRUE(frame.finalCalled);
    EXPECT_EQ(child.m_hWnd, 0u);
}

TEST_F(WindowMessages, OwnedWindowsGoWithTheirOwnerAndFollowANewOne) {
    // Popups owned through a child of the frame (their owner is the frame), and another
    // top-level window that takes one of them over.
    CRecorderWindow other, first, second;
    ASSERT_TRUE(other.Create(0, CRect(500, 100, 700, 300), "other", WS_OVERLAPPEDWINDOW, 0));
    ASSERT_TRUE(first.Create(child, CRect(0, 0, 50, 50), "first", WS_POPUP, 0));
    ASSERT_TRUE(second.Create(child, CRect(0, 0, 50, 50), "second", WS_POPUP, 0));
    EXPECT_EQ(GetWindow(first, GW_OWNER), frame.m_hWnd);
    // The desktop's children are the top-level windows, owned ones among them.
    const std::vector<HWND> tops = GetChildWindows(GetDesktopWindow());
    for (HWND top : {frame.m_hWnd, other.m_hWnd, first.m_hWnd, second.m_hWnd})
        EXPECT_NE(std::find(tops.begin(), tops.end(), top), tops.end()) << GetWindowText(top);
    EXPECT_EQ(std::find(tops.begin(), tops.end(), child.m_hWnd), tops.end());
    SetParent(second, other);
    EXPECT_EQ(GetWindow(second, GW_OWNER), other.m_hWnd);

    const HWND firstHandle = first, secondHandle = second;
    frame.DestroyWindow();
    EXPECT_FALSE(IsWindow(firstHandle));
    EXPECT_TRUE(IsWindow(secondHandle));  // no longer the frame's
    other.DestroyWindow();
    EXPECT_FALSE(IsWindow(secondHandle));
}

// Where the desktop stacks the top-level windows (off-screen: the order in which the
// layer put them on top). A window shown comes on top; the windows a window owns come
// back over it when it is brought forward; a window that takes no keyboard (a note)
// stays under the windows of its owner that take it (a box waiting for an answer).
TEST_F(WindowMessages, OwnedWindowsStayAboveTheirOwnerAndANoteUnderTheBoxesBesideIt) {
    CRecorderWindow box, note;
    ASSERT_TRUE(box.Create(frame, CRect(0, 0, 80, 40), "box", WS_POPUP | WS_CAPTION, 0));
    ASSERT_TRUE(note.Create(frame, CRect(0, 0, 80, 40), "note", WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE));
    const auto order = [] {
        std::vector<std::string> names;
        for (HWND window : Testing::DesktopStackingOrder()) names.push_back(GetWindowText(window));
        return names;
    };
    ShowWindow(box, SW_SHOWNA);
    EXPECT_EQ(order(), (std::vector<std::string>{"frame", "box"}));
    SetActiveWindow(frame);
    EXPECT_EQ(order(), (std::vector<std::string>{"frame", "box"})) << "the box went under its owner";
    ShowWindow(note, SW_SHOW);
    EXPECT_EQ(order(), (std::vector<std::string>{"frame", "note", "box"})) << "the note covers the box";
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<std::string>{"frame", "note", "box"}));
    ShowWindow(box, SW_HIDE);
    ShowWindow(box, SW_SHOWNA);
    EXPECT_EQ(order(), (std::vector<std::string>{"frame", "note", "box"}));
}

// A list shown beside a field without the keyboard (a match list, a soft keyboard) and
// hidden again, key after key: each time it comes back with the rectangle the program
// gave it, an empty one too (a list whose picture is not loaded), and the field's window
// keeps the keyboard throughout.
TEST_F(WindowMessages, AWindowShownWithoutTheKeyboardComesBackAsPlacedAndLeavesTheKeyboard) {
    const struct {
        const char* what;
        CRect place;
    } cases[] = {
        {"empty", CRect(47, 72, 47, 72)},
        {"no width", CRect(47, 72, 47, 172)},
        {"no height", CRect(47, 72, 147, 72)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRecorderWindow list;
        ASSERT_TRUE(list.Create(frame, CRect(0, 0, 0, 0), "list", WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE));
        SetFocus(child);
        Testing::Pump();
        ASSERT_EQ(HWND(frame), GetActiveWindow());
        for (int shown = 0; shown < 3; ++shown) {
            SCOPED_TRACE(shown);
            SetWindowPos(list, HWND_TOPMOST, c.place.left, c.place.top, c.place.Width(), c.place.Height(),
                         SWP_SHOWWINDOW | SWP_NOACTIVATE);
            Testing::Pump();
            CRect now;
            GetWindowRect(list, &now);
            const auto corners = [](const CRect& r) { return std::make_tuple(r.left, r.top, r.right, r.bottom); };
            EXPECT_EQ(corners(c.place), corners(now));
            ShowWindow(list, SW_HIDE);
            Testing::Pump();
            EXPECT_EQ(HWND(frame), GetActiveWindow());
            EXPECT_EQ(HWND(child), GetFocus());
        }
        list.DestroyWindow();
    }
}

TEST_F(WindowMessages, HiddenAndDisabledStateFollowsStyles) {
    child.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());
    EXPECT_EQ(child.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(child.Last(WM_SHOWWINDOW)->w, static_cast<WPARAM>(FALSE));
    child.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
    child.EnableWindow(FALSE);
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_EQ(child.Last(WM_ENABLE)->w, static_cast<WPARAM>(FALSE));
    child.log.clear();
    Testing::SendMouse(child, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0);
    // A disabled top-level window takes no input either.
    child.EnableWindow(TRUE);
    frame.EnableWindow(FALSE);
    Testing::SendMouse(child, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0);
    frame.EnableWindow(TRUE);
    Testing::SendMouse(child, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 1);
}

// A window that asked to be told hears whenever it comes on the screen or leaves it: by
// its own ShowWindow or through an ancestor; a hidden window whose parent is shown
// stays hidden and hears nothing. Others hear nothing.
TEST_F(WindowMessages, VisibilityChangesReachWindowsThatAskForThem) {
    CRecorderWindow middle, inner;
    ASSERT_TRUE(middle.Create(frame, CRect(120, 20, 300, 200), "", WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(inner.Create(middle, CRect(5, 5, 50, 50), "", WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(NotifyVisibility(inner, TRUE));
    auto heard = [&] {
        std::vector<WPARAM> changes;
        for (const Recorded& r : inner.log)
            if (r.msg == WM_VISIBILITYCHANGED) changes.push_back(r.w);
        inner.log.clear();
        return changes;
    };
    heard();
    middle.ShowWindow(SW_HIDE);
    EXPECT_FALSE(inner.IsWindowVisible());
    EXPECT_EQ(heard(), std::vector<WPARAM>{FALSE});
    middle.ShowWindow(SW_SHOW);
    EXPECT_EQ(heard(), std::vector<WPARAM>{TRUE});
    frame.ShowWindow(SW_HIDE);
    EXPECT_EQ(heard(), std::vector<WPARAM>{FALSE});
    inner.ShowWindow(SW_HIDE);  // already off the screen: nothing to hear
    EXPECT_EQ(heard(), std::vector<WPARAM>{});
    frame.ShowWindow(SW_SHOW);
    EXPECT_EQ(heard(), std::vector<WPARAM>{});
    inner.ShowWindow(SW_SHOW);
    EXPECT_EQ(heard(), std::vector<WPARAM>{TRUE});
    EXPECT_EQ(child.Count(WM_VISIBILITYCHANGED), 0);
}

// A window with a minimum size, and a child that lets clicks through to its parent.
class CLimited : public CRecorderWindow {
public:
    BEGIN_MSG_MAP(CLimited)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnMinMax)
        MESSAGE_HANDLER(WM_NCHITTEST, OnHitTest)
        CHAIN_MSG_MAP(CRecorderWindow)
    END_MSG_MAP()
    LRESULT OnMinMax(UINT, WPARAM, LPARAM l, BOOL&) {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        mmi->ptMinTrackSize = POINT{150, 100};
        return 0;
    }
    LRESULT OnHitTest(UINT, WPARAM, LPARAM, BOOL& handled) {
        handled = transparent;
        return HTTRANSPARENT;
    }
    bool transparent = false;
};

TEST_F(WindowMessages, SizeLimitsAndTransparentHitTests) {
    CLimited limited;
    ASSERT_TRUE(limited.Create(0, CRect(0, 0, 300, 300), "", WS_POPUP | WS_VISIBLE));
    limited.MoveWindow(0, 0, 50, 50);
    RECT rc;
    limited.GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 150);
    EXPECT_EQ(rc.bottom - rc.top, 100);
    limited.DestroyWindow();

    CLimited glass;
    ASSERT_TRUE(glass.Create(frame, CRect(150, 20, 250, 120), "", WS_CHILD | WS_VISIBLE));
    glass.transparent = true;
    frame.log.clear();
    Testing::SendMouse(glass, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
    EXPECT_EQ(glass.Count(WM_LBUTTONDOWN), 0);
    ASSERT_NE(frame.Last(WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(GET_X_LPARAM(frame.Last(WM_LBUTTONDOWN)->l), 155);
    EXPECT_EQ(GET_Y_LPARAM(frame.Last(WM_LBUTTONDOWN)->l), 26);
}

// A window keeps its two icons (each answered back, the earlier one returned on a change)
// and a top-level window shows them as its window icon.
TEST_F(WindowMessages, WindowsKeepTheirIconsAndShowThem) {
    std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000u), blue(32 * 32, 0xFF0000FFu);
    HBITMAP small = CreateBitmap32(16, 16, red.data());
    HBITMAP big = CreateBitmap32(32, 32, blue.data());
    EXPECT_EQ(frame.SendMessage(WM_GETICON, ICON_SMALL), 0);
    EXPECT_EQ(frame.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    EXPECT_EQ(frame.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
    EXPECT_EQ(frame.SendMessage(WM_GETICON, ICON_SMALL), reinterpret_cast<LRESULT>(small));
    EXPECT_EQ(frame.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(big));
    HBITMAP shown = Testing::CaptureWindowIcon(frame, 16);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(GetBitmapPixel(shown, 8, 8), RGB(255, 0, 0));
    DeleteObject(shown);
    shown = Testing::CaptureWindowIcon(frame, 32);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(GetBitmapPixel(shown, 16, 16), RGB(0, 0, 255));
    DeleteObject(shown);
    EXPECT_EQ(frame.SendMessage(WM_SETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small));
    EXPECT_EQ(child.SendMessage(WM_GETICON, ICON_BIG), 0);
    DeleteObject(small);
    DeleteObject(big);
}

// A transparent child window (a drawing over another window) lets the mouse through.
TEST_F(WindowMessages, TransparentChildrenLetTheMouseThrough) {
    CRecorderWindow glass;
    ASSERT_TRUE(glass.Create(frame, CRect(150, 20, 250, 120), "", WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT));
    frame.log.clear();
    Testing::SendMouse(frame, WM_LBUTTONDOWN, 160, 30, MK_LBUTTON);
    Testing::SendMouse(frame, WM_LBUTTONUP, 160, 30);
    EXPECT_EQ(glass.Count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(frame.Count(WM_LBUTTONDOWN), 1);
}

// Keeps the window from being minimized: it hides instead, as a frame that goes to
// the tray does.
class CToTray : public CRecorderWindow {
public:
    BEGIN_MSG_MAP(CToTray)
        MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
        CHAIN_MSG_MAP(CRecorderWindow)
    END_MSG_MAP()
    LRESULT OnSysCommand(UINT, WPARAM w, LPARAM, BOOL& handled) {
        handled = (w & 0xFFF0) == SC_MINIMIZE;
        if (handled) ShowWindow(SW_HIDE);
        return 0;
    }
};

TEST_F(WindowMessages, MinimizingAsksTheWindowFirst) {
    CToTray tray;
    ASSERT_TRUE(tray.Create(0, CRect(0, 0, 200, 100), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    Testing::MinimizeFromTitleBar(tray);
    EXPECT_FALSE(tray.IsWindowVisible());
    EXPECT_FALSE(tray.IsIconic());
    tray.ShowWindow(SW_SHOWMINIMIZED);  // the program itself may minimize
    EXPECT_TRUE(tray.IsIconic());
    tray.DestroyWindow();
}

// A window minimised takes the windows it owns, and those they own, off the screen with
// it, whether the program or the title bar minimised it; they hear nothing of a hide (a
// dialog keeps what was typed into it) and come back with it, over it. One the program
// hid meanwhile stays hidden.
TEST_F(WindowMessages, TheWindowsAMinimisedWindowOwnsGoAndComeBackWithIt) {
    CRecorderWindow dialog, box, hidden;
    ASSERT_TRUE(dialog.Create(frame, CRect(0, 0, 120, 80), "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0));
    ASSERT_TRUE(box.Create(dialog, CRect(0, 0, 80, 40), "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0));
    ASSERT_TRUE(hidden.Create(frame, CRect(0, 0, 80, 40), "hidden", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0));
    const std::vector<CRecorderWindow*> owned = {&dialog, &box, &hidden};
    for (const auto& [minimise, restore] : std::vector<std::pair<std::function<void()>, std::function<void()>>>{
             {[&] { frame.ShowWindow(SW_MINIMIZE); }, [&] { frame.ShowWindow(SW_RESTORE); }},
             {[&] { Testing::MinimizeFromTitleBar(frame); }, [&] { Testing::RestoreFromTitleBar(frame); }}}) {
        hidden.ShowWindow(SW_SHOWNOACTIVATE);
        for (CRecorderWindow* w : owned) w->log.clear();
        minimise();
        Testing::PumpUntil([&] { return frame.IsIconic() != FALSE; });
        for (CRecorderWindow* w : owned) {
            EXPECT_TRUE(w->IsIconic()) << GetWindowText(*w) << " stays on the screen";
            EXPECT_TRUE(w->IsWindowVisible()) << GetWindowText(*w);
            EXPECT_EQ(w->Count(WM_SHOWWINDOW), 0) << GetWindowText(*w);
        }
        hidden.ShowWindow(SW_HIDE);
        restore();
        Testing::PumpUntil([&] { return !frame.IsIconic(); });
        for (CRecorderWindow* w : {&dialog, &box}) EXPECT_FALSE(w->IsIconic()) << GetWindowText(*w) << " did not come back";
        EXPECT_FALSE(hidden.IsWindowVisible());
        const std::vector<HWND> stack = Testing::DesktopStackingOrder();
        const auto at = [&](HWND h) { return std::find(stack.begin(), stack.end(), h) - stack.begin(); };
        EXPECT_LT(at(frame), at(dialog));
        EXPECT_LT(at(dialog), at(box));
    }
}

// A window stored on a larger screen, or at a smaller scale, is made to fit the work
// area with the desktop's frame (a title bar of 30, borders of 4) included: never wider or
// taller than the area, its title bar never above it, nothing past its edges.
TEST(FitToWorkArea, TheWindowAndItsFrameStayInsideTheArea) {
    const RECT area{0, 0, 800, 500}, frame{4, 30, 4, 4}, none{0, 0, 0, 0};
    struct Case {
        RECT window, frame, expected;
    };
    const Case cases[] = {
        {{-240, -150, 1040, 650}, none, {0, 0, 800, 500}},        // 1280 by 800 centred at twice the scale
        {{-240, -150, 1040, 650}, frame, {4, 30, 796, 496}},
        {{100, 0, 700, 480}, frame, {100, 30, 700, 496}},         // its title bar above the area, too tall with it
        {{100, 100, 400, 300}, frame, {100, 100, 400, 300}},      // inside: unchanged
        {{700, 450, 900, 550}, frame, {596, 396, 796, 496}},      // past the right and bottom edges
    };
    for (const Case& c : cases) {
        const RECT got = FitRectToArea(c.window, c.frame, area);
        EXPECT_EQ((std::vector<LONG>{got.left, got.top, got.right, got.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.window.left << "," << c.window.top;
    }
    // The work area need not start at 0 (a panel at the top or the left).
    const RECT shifted = FitRectToArea(RECT{0, 0, 300, 200}, frame, RECT{60, 28, 860, 528});
    EXPECT_EQ(shifted.left, 64);
    EXPECT_EQ(shifted.top, 58);
}

}  // namespace
}  // namespace UiTest
