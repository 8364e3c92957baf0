// The static text with a tooltip: its tip, the link's click report and hand cursor, and
// a label that is not clickable; and the placeholder classes the inputs take over.
#include "skin/VxStatic.h"

#include "SkinTestSupport.h"
#include "skin/CustomControlClasses.h"

namespace SkinTest {
namespace {

using VxStatic = SkinFixture;

TEST_F(VxStatic, TipAndClickReport) {
    CRecorder pane;
    ASSERT_TRUE(pane.Create(0, RECT{50, 50, 350, 100}, "", WS_POPUP | WS_VISIBLE));
    HWND link = CreateWindowEx(0, "Static", "用户事件", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, pane, 4001);
    HWND plain = CreateWindowEx(0, "Static", "资金", WS_CHILD | WS_VISIBLE, 120, 5, 100, 20, pane, 4002);
    CVxStatic linkLabel("点击查看用户事件日志");
    CVxStatic plainLabel("可用资金", false);
    ASSERT_TRUE(linkLabel.SubclassWindow(link));
    ASSERT_TRUE(plainLabel.SubclassWindow(plain));

    EXPECT_EQ("点击查看用户事件日志", Testing::HoverForToolTip(link, 10, 10));
    EXPECT_EQ("可用资金", Testing::HoverForToolTip(plain, 10, 10));

    Testing::Click(link, 10, 10);
    ASSERT_EQ(1, pane.Count(WM_LABEL_CLICKED));
    EXPECT_EQ(4001u, pane.Of(WM_LABEL_CLICKED)[0].w);
    Testing::Click(plain, 10, 10);
    EXPECT_EQ(1, pane.Count(WM_LABEL_CLICKED)) << "a label that is no link reports nothing";
    EXPECT_EQ(1, SendMessage(link, WM_SETCURSOR, link, 0)) << "the link sets its hand cursor";
    pane.DestroyWindow();
}

TEST_F(VxStatic, PlaceholderClassesAreRegistered) {
    Skin::RegisterCustomControlClasses();
    CRecorder dialog;
    ASSERT_TRUE(dialog.Create(0, RECT{50, 50, 350, 100}, "", WS_POPUP | WS_VISIBLE));
    for (const char* name : {"VxCustomCtrl", "VxInstrumentIDCtrl"}) {
        HWND placeholder = CreateWindowEx(0, name, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, dialog, 1);
        ASSERT_TRUE(placeholder) << name;
        EXPECT_EQ(name, GetClassName(placeholder));
    }
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace SkinTest
