// The input lock of the UI layer: while it holds, input reaches only the window it lets
// input through to and the windows that one owns; a window shown meanwhile waits hidden
// until the unlock, no popup menu opens and a message box waits.
#include <QTimer>

#include "UiTestSupport.h"
#include "platform/ui/InputLock.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"

namespace UiTest {
namespace {

class InputLock : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(screen.Create(0, CRect(0, 0, 600, 400), "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        ASSERT_TRUE(dialog.Create(screen, CRect(50, 50, 300, 200), "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE));
        ASSERT_TRUE(box.Create(0, CRect(100, 100, 300, 200), "box", WS_POPUP | WS_CAPTION | WS_VISIBLE));
        ASSERT_TRUE(boxOwned.Create(box, CRect(120, 120, 280, 180), "box owned", WS_POPUP | WS_CAPTION));
        LockInput();
        LetInputThroughTo(box);
    }
    void TearDown() override {
        UnlockInput();
        SetMenuTestHook(nullptr);
        SetMessageBoxTestHook(nullptr);
        for (CRecorderWindow* window : {&boxOwned, &box, &dialog, &screen})
            if (window->IsWindow()) window->DestroyWindow();
        UiFixture::TearDown();
    }
    CRecorderWindow screen, dialog, box, boxOwned;
};

TEST_F(InputLock, KeysAndClicksReachOnlyTheUnlockAndTheWindowsItOwns) {
    ShowWindow(boxOwned, SW_SHOWNA);
    const struct {
        CRecorderWindow* window;
        bool takes;
    } cases[] = {{&screen, false}, {&dialog, false}, {&box, true}, {&boxOwned, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window->GetWindowText());
        c.window->log.clear();
        Testing::PressKey(*c.window, 'A');
        Testing::Click(*c.window, 10, 10);
        Testing::SendWheel(*c.window, 120, 10, 10);
        EXPECT_EQ(c.window->Count(WM_KEYDOWN), c.takes ? 1 : 0);
        EXPECT_EQ(c.window->Count(WM_CHAR), c.takes ? 1 : 0);
        EXPECT_EQ(c.window->Count(WM_LBUTTONDOWN), c.takes ? 1 : 0);
        EXPECT_EQ(c.window->Count(WM_MOUSEWHEEL), c.takes ? 1 : 0);
    }
    UnlockInput();
    screen.log.clear();
    Testing::PressKey(screen, 'A');
    EXPECT_EQ(screen.Count(WM_KEYDOWN), 1) << "the unlock ends the lock";
}

TEST_F(InputLock, AWindowShownWhileLockedWaitsHiddenUntilTheUnlock) {
    CRecorderWindow notice, taken;
    ASSERT_TRUE(notice.Create(screen, CRect(400, 300, 550, 380), "notice", WS_POPUP | WS_CAPTION));
    ASSERT_TRUE(taken.Create(screen, CRect(400, 200, 550, 280), "taken back", WS_POPUP | WS_CAPTION));
    ShowWindow(notice, SW_SHOWNA);
    ShowWindow(taken, SW_SHOWNA);
    ShowWindow(boxOwned, SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(notice));
    EXPECT_FALSE(IsWindowVisible(taken));
    EXPECT_TRUE(IsWindowVisible(boxOwned)) << "the unlock's own windows show";
    ShowWindow(taken, SW_HIDE);  // the program took it back meanwhile
    UnlockInput();
    EXPECT_TRUE(IsWindowVisible(notice));
    EXPECT_FALSE(IsWindowVisible(taken));
    notice.DestroyWindow();
    taken.DestroyWindow();
}

TEST_F(InputLock, NoMenuOpensAndAMessageBoxWaitsUntilTheUnlock) {
    std::vector<HWND> menusOf;
    SetMenuTestHook([&](HMENU, HWND owner) -> UINT {
        menusOf.push_back(owner);
        return 1001;
    });
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1001, "查历史结算单");
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, screen), 0);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, box), 1001) << "the unlock's own menu";
    EXPECT_EQ(menusOf, (std::vector<HWND>{box})) << "a menu of a locked window opened";

    std::vector<bool> askedWhileLocked;
    SetMessageBoxTestHook([&](const std::string&, const std::string&, UINT) {
        askedWhileLocked.push_back(IsInputLocked());
        return IDOK;
    });
    EXPECT_EQ(MessageBox(box, "您输入的密码有误！", "错误", MB_OK), IDOK);
    QTimer::singleShot(50, [] { UnlockInput(); });
    EXPECT_EQ(MessageBox(screen, "连接断开", "提示", MB_OK), IDOK);
    EXPECT_EQ(askedWhileLocked, (std::vector<bool>{true, false})) << "the unlock's box at once, the other after the unlock";
}

}  // namespace
}  // namespace UiTest
