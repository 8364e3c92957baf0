// A control's rectangle in another window's client coordinates, and the controls of a
// resizable window following its size: growing with it or keeping their distance to its
// right and bottom edges, never turned inside out when the window gets very small.
#include "UiTestSupport.h"

#include <cstdio>

#include "platform/ui/DialogResize.h"

namespace UiTest {
namespace {

std::string Text(const RECT& rc) {
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", static_cast<long>(rc.left), static_cast<long>(rc.top),
                  static_cast<long>(rc.right), static_cast<long>(rc.bottom));
    return text;
}

// A window placing its controls on WM_SIZE, as the resizable dialogs and panes do.
class CResizingHost : public CWindowImpl<CResizingHost> {
public:
    DECLARE_WND_CLASS("VxTestResizingHost")

    BEGIN_MSG_MAP(CResizingHost)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
    END_MSG_MAP()

    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
        resize.Apply(m_hWnd);
        handled = FALSE;
        return 0;
    }

    CDialogResize resize;
};

enum : int { kList = 1, kOk = 2, kCheck = 3, kNote = 4, kCorner = 5, kFixed = 6, kMissing = 99 };

class DialogResize : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(frame.Create(0, CRect(100, 100, 500, 420), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
        ASSERT_TRUE(host.Create(frame, CRect(10, 20, 310, 220), "host", WS_CHILD | WS_VISIBLE, 0));
        const struct {
            int id;
            CRect rect;
        } places[] = {{kList, CRect(5, 5, 295, 150)},    {kOk, CRect(200, 160, 290, 190)},
                      {kCheck, CRect(5, 160, 100, 190)}, {kNote, CRect(5, 150, 150, 158)},
                      {kCorner, CRect(250, 5, 295, 20)}, {kFixed, CRect(110, 160, 190, 190)}};
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(controls[i].Create(host, places[i].rect, "", WS_CHILD | WS_VISIBLE, 0, places[i].id));
        }
        Testing::Pump();
    }
    void TearDown() override {
        if (frame.IsWindow()) frame.DestroyWindow();
        UiFixture::TearDown();
    }
    // The usual set: the list takes all the room, the button keeps to the bottom-right
    // corner, the check box to the bottom edge, the note to the bottom edge and the full
    // width, the label to the right edge; kFixed is not listed and kMissing not there.
    void InitUsual() {
        host.resize.Init(host, {{kList, CDialogResize::GrowXY},
                                {kOk, CDialogResize::MoveX | CDialogResize::MoveY},
                                {kCheck, CDialogResize::MoveY},
                                {kNote, CDialogResize::MoveY | CDialogResize::GrowX},
                                {kCorner, CDialogResize::MoveX},
                                {kMissing, CDialogResize::GrowXY}});
    }
    void SizeHost(int width, int height) { host.MoveWindow(10, 20, width, height); }
    std::string Place(int id) const { return Text(WindowRectIn(GetDlgItem(host, id), host)); }

    CRecorderWindow frame;
    CResizingHost host;
    CRecorderWindow controls[6];
};

TEST_F(DialogResize, WindowRectInMapsToTheGivenWindowsClientArea) {
    const HWND list = GetDlgItem(host, kList);
    EXPECT_EQ("(5,5)-(295,150)", Text(WindowRectIn(list, host)));
    // Through the host's own place in the frame.
    EXPECT_EQ("(15,25)-(305,170)", Text(WindowRectIn(list, frame)));
    // No window: screen coordinates, as GetWindowRect gives them.
    RECT screen{};
    GetWindowRect(list, &screen);
    EXPECT_EQ(Text(screen), Text(WindowRectIn(list, 0)));
    // Measured each time: a moved control and a moved host are seen where they are now.
    MoveWindow(list, 7, 9, 40, 30, TRUE);
    host.MoveWindow(30, 40, 300, 200);
    EXPECT_EQ("(7,9)-(47,39)", Text(WindowRectIn(list, host)));
    EXPECT_EQ("(37,49)-(77,79)", Text(WindowRectIn(list, frame)));
}

TEST_F(DialogResize, ControlsFollowTheChangeFromTheRecordedSize) {
    InitUsual();
    // 60 wider and 50 higher.
    SizeHost(360, 250);
    EXPECT_EQ("(5,5)-(355,200)", Place(kList));
    EXPECT_EQ("(260,210)-(350,240)", Place(kOk));
    EXPECT_EQ("(5,210)-(100,240)", Place(kCheck));
    EXPECT_EQ("(5,200)-(210,208)", Place(kNote));
    EXPECT_EQ("(310,5)-(355,20)", Place(kCorner));
    EXPECT_EQ("(110,160)-(190,190)", Place(kFixed));
    // Each size is measured from the recorded one, not from the size before it.
    SizeHost(320, 190);
    EXPECT_EQ("(5,5)-(315,140)", Place(kList));
    EXPECT_EQ("(220,150)-(310,180)", Place(kOk));
    EXPECT_EQ("(5,150)-(100,180)", Place(kCheck));
    EXPECT_EQ("(5,140)-(170,148)", Place(kNote));
    EXPECT_EQ("(270,5)-(315,20)", Place(kCorner));
    SizeHost(300, 200);
    EXPECT_EQ("(5,5)-(295,150)", Place(kList));
    EXPECT_EQ("(200,160)-(290,190)", Place(kOk));
    EXPECT_EQ("(5,150)-(150,158)", Place(kNote));
    EXPECT_EQ("(110,160)-(190,190)", Place(kFixed));
}

TEST_F(DialogResize, AVerySmallWindowLeavesGrownControlsEmptyAndTheirPlacesKept) {
    InitUsual();
    // 296 narrower and 196 lower: what grows would end before it starts.
    SizeHost(4, 4);
    EXPECT_EQ("(5,5)-(5,5)", Place(kList));
    EXPECT_EQ("(-96,-36)-(-6,-6)", Place(kOk));  // moved whole, size kept
    EXPECT_EQ("(5,-36)-(100,-6)", Place(kCheck));
    EXPECT_EQ("(5,-46)-(5,-38)", Place(kNote));
    EXPECT_EQ("(-46,5)-(-1,20)", Place(kCorner));
    // Grown again, everything is back where it was recorded.
    SizeHost(300, 200);
    EXPECT_EQ("(5,5)-(295,150)", Place(kList));
    EXPECT_EQ("(200,160)-(290,190)", Place(kOk));
    EXPECT_EQ("(5,150)-(150,158)", Place(kNote));
}

TEST_F(DialogResize, NothingMovesBeforeInitAndInitMeasuresAnew) {
    // Not recorded yet: sizing the host leaves the controls alone.
    SizeHost(360, 250);
    EXPECT_EQ("(5,5)-(295,150)", Place(kList));
    EXPECT_EQ("(200,160)-(290,190)", Place(kOk));
    // Recorded at this size (and the controls moved by the caller first): the change is
    // counted from here, and a second Init replaces what the first recorded.
    InitUsual();
    MoveWindow(GetDlgItem(host, kOk), 100, 100, 50, 20, TRUE);
    host.resize.Init(host, {{kOk, CDialogResize::MoveX | CDialogResize::MoveY}});
    SizeHost(370, 270);
    EXPECT_EQ("(110,120)-(160,140)", Place(kOk));
    EXPECT_EQ("(5,5)-(295,150)", Place(kList));  // no longer listed
    // Only missing controls: nothing recorded, nothing moved.
    host.resize.Init(host, {{kMissing, CDialogResize::GrowXY}});
    SizeHost(300, 200);
    EXPECT_EQ("(110,120)-(160,140)", Place(kOk));
}

}  // namespace
}  // namespace UiTest
