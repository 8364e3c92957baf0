// A top-level window larger than the work area: cut to what the area shows with its frame,
// its client kept at the size its layout takes and scrolled inside it, the control that
// takes the keyboard brought into sight; a resizable window keeps its least size so. A
// window that fits shows all of its client, as before.
#include "UiTestSupport.h"

namespace UiTest {
namespace {

// A window whose least size (WM_GETMINMAXINFO) is given, as a resizable dialog answers it.
class CLeastSizeWindow : public CWindowImpl<CLeastSizeWindow> {
public:
    DECLARE_WND_CLASS("VxTestLeastSize")

    BEGIN_MSG_MAP(CLeastSizeWindow)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    END_MSG_MAP()

    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = least;
        return 0;
    }

    POINT least{0, 0};
};

TEST_F(UiFixture, AWindowLargerThanTheWorkAreaFitsAndItsClientScrollsToTheControlWithTheKeyboard) {
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    const int width = area.right - area.left + 300, height = area.bottom - area.top + 200;
    const struct {
        const char* window;
        DWORD style;
        POINT least;
    } cases[] = {
        {"a dialog of a fixed layout", WS_POPUP | WS_CAPTION | WS_SYSMENU, POINT{0, 0}},
        {"a resizable window taking no less", WS_OVERLAPPEDWINDOW, POINT{width, height}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        CLeastSizeWindow window;
        window.least = c.least;
        ASSERT_TRUE(window.Create(0, CRect(area.left, area.top, area.left + width, area.top + height), "too large", c.style, 0));
        CWindow first, last;
        ASSERT_TRUE(first.Create("Button", window, CRect(10, 10, 110, 40), "first", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 1));
        ASSERT_TRUE(last.Create("Button", window, CRect(width - 120, height - 40, width - 20, height - 10), "last",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 2));
        window.ShowWindow(SW_SHOW);
        Testing::Pump();

        const RECT frame = Testing::WindowFrameRect(window);
        EXPECT_TRUE(frame.left >= area.left && frame.top >= area.top && frame.right <= area.right && frame.bottom <= area.bottom)
            << "larger than the work area";
        RECT client{};
        window.GetClientRect(&client);
        EXPECT_GE(client.right, width - 20) << "the client did not keep the size its layout takes";
        EXPECT_GE(client.bottom, height - 10);
        EXPECT_TRUE(Testing::WhollyShown(first));
        EXPECT_FALSE(Testing::WhollyShown(last)) << "shown though the window is smaller";

        // The keyboard in the last control brings it into sight, and the first out of it.
        last.SetFocus();
        Testing::Pump();
        EXPECT_TRUE(Testing::WhollyShown(last)) << "the control with the keyboard is not in sight";
        EXPECT_FALSE(Testing::WhollyShown(first));
        first.SetFocus();
        Testing::Pump();
        EXPECT_TRUE(Testing::WhollyShown(first));

        // Made smaller than the area by the program, it shows all of it again.
        window.least = POINT{0, 0};
        window.SetWindowPos(0, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        last.MoveWindow(250, 250, 100, 30);
        Testing::Pump();
        window.GetClientRect(&client);
        EXPECT_LE(client.right, 400);
        EXPECT_LE(client.bottom, 300);
        EXPECT_TRUE(Testing::WhollyShown(first) && Testing::WhollyShown(last)) << "cut where it fits";
        window.DestroyWindow();
    }
}

}  // namespace
}  // namespace UiTest
