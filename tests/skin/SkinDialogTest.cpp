// Skinned dialogs: colours and brushes looked up for the control, then the dialog, then
// the control's kind; settings broadcasts to direct children; skinned buttons; modal
// runs ended by Enter and Esc with the owner locked meanwhile, each by its own answer
// alone; a dialog that cannot be made.
#include "skin/SkinDialog.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "SkinTestSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Shell.h"
#include "skin/SkinBmpBtn.h"

namespace SkinTest {
namespace {

class CTestSkinDialog : public Skin::CSkinDialog<CTestSkinDialog> {
public:
    enum { IDD = 7990 };
    CTestSkinDialog() : CSkinDialog("CTestSkinDialog") {}

    BEGIN_MSG_MAP(CTestSkinDialog)
        CHAIN_MSG_MAP(SkinDialog)
    END_MSG_MAP()

    LRESULT OnOK(WORD, WORD id, HWND) override { return End(id); }
    LRESULT OnCancel(WORD, WORD id, HWND) override { return End(id); }
    LRESULT End(WORD id) {
        ends.push_back(id);
        m_nModalResult = id;
        if (m_bModal) EndModal();
        return 0;
    }
    std::vector<int> ends;
};

// A dialog whose template does not exist.
class CMissingDialog : public Skin::CSkinDialog<CMissingDialog> {
public:
    enum { IDD = 7999 };
    CMissingDialog() : CSkinDialog("CMissingDialog") {}
};

// Records the messages of a control it took over.
class CChildSpy : public CWindowImpl<CChildSpy> {
public:
    BEGIN_MSG_MAP(CChildSpy)
        MESSAGE_HANDLER(WM_SETTINGS_APPLIED, OnSettings)
        MESSAGE_HANDLER(WM_SAVE_SETTINGS, OnSettings)
    END_MSG_MAP()
    LRESULT OnSettings(UINT msg, WPARAM w, LPARAM l, BOOL&) {
        seen.push_back({msg, w, l});
        return 0;
    }
    struct Seen {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Seen> seen;
};

class SkinDialogs : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        static bool added = false;
        if (!added) AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/tests/skin/data");
        added = true;
    }
    // Inside a control, away from its edges, in the dialog's client coordinates.
    static POINT Inside(HWND dlg, int id) {
        RECT rc;
        GetWindowRect(GetDlgItem(dlg, id), &rc);
        POINT p{rc.left + 5, rc.top + 5};
        ScreenToClient(dlg, &p);
        return p;
    }
    static COLORREF PixelOf(HWND dlg, int id) {
        POINT p = Inside(dlg, id);
        return Testing::GetWindowPixel(dlg, p.x, p.y);
    }
    // A main window shown with a field that has the keyboard, as the trading screen has.
    static HWND ShowWithField(CRecorder& owner) {
        EXPECT_TRUE(owner.Create(0, RECT{0, 0, 300, 200}, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        HWND field = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, owner, 1);
        SetFocus(field);
        Testing::Pump();
        return field;
    }
};

TEST_F(SkinDialogs, ColoursComeFromTheControlThenTheDialogThenTheKind) {
    const COLORREF yellow = RGB(250, 230, 0), red = RGB(220, 0, 0), green = RGB(0, 180, 0), cyan = RGB(0, 200, 200),
                   grey = RGB(90, 90, 90);
    SetBrush(Child(skin, "static"), "bgbrush", green);
    SetBrush(Child(skin, "dialog"), "bgbrush", grey);
    SetBrush(Child(skin, "7990"), "bgbrush", yellow);   // the dialog's own element
    SetBrush(Child(skin, "1002"), "bgbrush", red);      // static 1002's own element
    SetBrush(Child(skin, "1004"), "bgbrush", red);
    SetInt(Child(skin, "1004"), "bkmode", TRANSPARENT); // transparent whatever its brush says
    SetBrush(Child(skin, "edit"), "editbgbrush", cyan);

    CTestSkinDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    dlg.ShowWindow(SW_SHOW);
    Testing::Pump();
    EXPECT_EQ(yellow, Testing::GetWindowPixel(dlg, 250, 5)) << "dialog background: the dialog's element";
    EXPECT_EQ(yellow, PixelOf(dlg, 1001)) << "a static without its own element: the dialog's element";
    EXPECT_EQ(red, PixelOf(dlg, 1002)) << "the control's own element first";
    EXPECT_EQ(yellow, PixelOf(dlg, 1004)) << "a transparent static shows the dialog";
    EXPECT_EQ(cyan, PixelOf(dlg, 1003)) << "the edit section last";

    // Without the dialog's element the kind sections answer.
    skin.m_Children.erase("7990");
    dlg.Invalidate();
    Testing::Pump();
    EXPECT_EQ(grey, Testing::GetWindowPixel(dlg, 250, 5));
    EXPECT_EQ(green, PixelOf(dlg, 1001));
}

TEST_F(SkinDialogs, TextColourAndFontOfTheControlOverrideTheDialogs) {
    SetColor(Child(skin, "static"), "textcolor", RGB(1, 1, 1));
    SetColor(Child(skin, "7990"), "textcolor", RGB(2, 2, 2));
    SetColor(Child(skin, "1002"), "textcolor", RGB(3, 3, 3));
    SetFont(Child(skin, "7990"), "textfont", -20);

    CTestSkinDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    HDC dc = CreateCompatibleDC(nullptr);
    dlg.OnCtlColor(WM_CTLCOLORSTATIC, dc, dlg.GetDlgItem(1002), CTestSkinDialog::IDD);
    EXPECT_EQ(RGB(3, 3, 3), GetTextColor(dc));
    LOGFONT lf;
    ASSERT_TRUE(GetFontLogFont(GetCurrentObject(dc, OBJ_FONT), &lf));
    EXPECT_EQ(-20, lf.lfHeight) << "the font the control's element lacks comes from the dialog";
    dlg.OnCtlColor(WM_CTLCOLORSTATIC, dc, dlg.GetDlgItem(1001), CTestSkinDialog::IDD);
    EXPECT_EQ(RGB(2, 2, 2), GetTextColor(dc));
    DeleteDC(dc);

    // No skin: nothing is looked up and the platform's defaults stay.
    Skin::g_pSkinRoot = nullptr;
    EXPECT_EQ(nullptr, dlg.OnCtlColor(WM_CTLCOLORDLG, nullptr, dlg, CTestSkinDialog::IDD));
}

TEST_F(SkinDialogs, SettingsBroadcastReachesDirectChildrenOnly) {
    CTestSkinDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    CChildSpy edit, custom, grandChild;
    ASSERT_TRUE(edit.SubclassWindow(dlg.GetDlgItem(1003)));
    ASSERT_TRUE(custom.SubclassWindow(dlg.GetDlgItem(1008)));
    HWND inner = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, dlg.GetDlgItem(1008), 1);
    ASSERT_TRUE(grandChild.SubclassWindow(inner));

    CSettingsChangeFlags flags;
    flags.bListColumns = true;
    dlg.BroadcastApplySettings(&flags);
    dlg.BroadcastSaveSettings(nullptr);
    for (CChildSpy* spy : {&edit, &custom}) {
        ASSERT_EQ(2u, spy->seen.size());
        EXPECT_EQ(WM_SETTINGS_APPLIED, spy->seen[0].msg);
        EXPECT_EQ(reinterpret_cast<WPARAM>(&flags), spy->seen[0].w);
        EXPECT_EQ(0, spy->seen[0].l);
        EXPECT_EQ(WM_SAVE_SETTINGS, spy->seen[1].msg);
        EXPECT_EQ(0u, spy->seen[1].w);
    }
    EXPECT_TRUE(grandChild.seen.empty());
}

TEST_F(SkinDialogs, ButtonsAreSkinnedAndKeepTheirBehaviour) {
    // Six images: normal, hover, pressed, focused, focused and hovered, disabled.
    const COLORREF colours[6] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0), RGB(60, 0, 0)};
    std::string strip = WritePicture("button6.png", 6 * 30, 20, [&](int x, int) { return colours[x / 30]; });
    SetImageList(Child(skin, "1005"), "imagelist", strip, 6);
    Child(skin, "button");

    CTestSkinDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    dlg.ShowWindow(SW_SHOW);
    HWND push = dlg.GetDlgItem(1005);
    Testing::Pump();
    RECT rc;
    GetClientRect(push, &rc);
    EXPECT_EQ(30, rc.right) << "sized to one image";
    EXPECT_EQ(20, rc.bottom);
    EXPECT_EQ(colours[0], Testing::GetWindowPixel(push, 5, 5));
    SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(colours[0], Testing::GetWindowPixel(push, 5, 5)) << "checked images fall back: only six";
    EnableWindow(push, FALSE);
    EXPECT_EQ(colours[5], Testing::GetWindowPixel(push, 5, 5));
    EnableWindow(push, TRUE);

    // Clicks still reach the dialog; the check box toggles and answers BM_GETCHECK.
    CRecorder spy;
    HWND check = dlg.GetDlgItem(1006);
    EXPECT_EQ(0, SendDlgItemMessage(dlg, 1006, BM_GETCHECK, 0, 0));
    Testing::ClickCenter(check);
    EXPECT_EQ(1, SendDlgItemMessage(dlg, 1006, BM_GETCHECK, 0, 0));
    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(0, SendDlgItemMessage(dlg, 1006, BM_GETCHECK, 0, 0));
    EXPECT_NE(0, GetWindowStyle(check) & BS_OWNERDRAW);
}

TEST_F(SkinDialogs, ModalRunEndsWithEnterOrEscAndLocksTheOwner) {
    CRecorder owner;
    const HWND ownerEdit = ShowWithField(owner);
    ASSERT_TRUE(owner.IsWindow());

    CTaskWindow tasks;
    CTestSkinDialog dlg;
    bool ownerEnabledDuring = true;
    std::string typedIntoOwner;
    tasks.Post([&] {
        ASSERT_TRUE(IsWindowVisible(dlg));
        ownerEnabledDuring = IsWindowEnabled(owner) != FALSE;
        Testing::PressKey(dlg.GetDlgItem(IDOK), VK_RETURN);
    });
    EXPECT_EQ(IDOK, dlg.DoModal(ownerEdit));
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindowVisible(dlg)) << "hidden, not destroyed";
    EXPECT_TRUE(IsWindow(dlg));
    Testing::Pump();
    EXPECT_EQ(ownerEdit, GetFocus()) << "the focus goes back where it was";

    CTestSkinDialog second;
    tasks.Post([&] { Testing::PressKey(second.GetDlgItem(1003), VK_ESCAPE); });
    EXPECT_EQ(IDCANCEL, second.DoModal(owner));
    EXPECT_EQ(std::vector<int>{IDCANCEL}, second.ends);
    owner.DestroyWindow();
}

// A modal run answered twice before its loop took the first answer (two Enters in one
// batch of the X server's keys), and the dialog answered again once hidden after its run,
// end that run alone: the next run ends on its own answer, not on a quit left over (which
// in the terminal's own loop would end the program).
TEST_F(SkinDialogs, AnswersBeyondTheFirstEndNoLoopButTheDialogsRun) {
    CRecorder owner;
    ShowWithField(owner);
    ASSERT_TRUE(owner.IsWindow());
    CTaskWindow tasks;
    CTestSkinDialog dlg;
    tasks.Post([&] {
        Testing::PressKey(dlg.GetDlgItem(IDOK), VK_RETURN);
        Testing::PressKey(dlg.GetDlgItem(IDOK), VK_RETURN);
    });
    EXPECT_EQ(IDOK, dlg.DoModal(owner));
    EXPECT_EQ((std::vector<int>{IDOK, IDOK}), dlg.ends);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(3u, dlg.ends.size()) << "the hidden dialog did not take the answer";

    CTestSkinDialog second;
    tasks.Post([&] { Testing::PressKey(second.GetDlgItem(1003), VK_ESCAPE); });
    EXPECT_EQ(IDCANCEL, second.DoModal(owner)) << "the run ended on a quit left over from the first";
    owner.DestroyWindow();
}

// A dialog shown without the keyboard over a window (a notice over the trading screen) and
// put away while a message box asks a question of that window: the box keeps the
// keyboard; the window the box disabled is not activated under it.
TEST_F(SkinDialogs, ADialogPutAwayWhileABoxAsksLeavesTheKeyboardInTheBox) {
    CRecorder owner;
    const HWND ownerEdit = ShowWithField(owner);
    ASSERT_TRUE(owner.IsWindow());
    CTestSkinDialog notice;
    ASSERT_NE(notice.Create(owner), 0);
    ShowWindow(notice, SW_SHOWNA);
    Testing::Pump();
    // The keyboard in the window beneath, which the notice gives it back to.
    SetFocus(ownerEdit);
    notice.KeepFocusToRestore(ownerEdit);
    Testing::Pump();
    ASSERT_EQ(GetFocus(), ownerEdit);

    bool putAway = false;
    QWidget* activeAfter = nullptr;
    QWidget* box = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        box = QApplication::activeModalWidget();
        if (!box) return;
        if (!putAway) {
            putAway = true;
            ShowWindow(notice, SW_HIDE);
            return;
        }
        activeAfter = QApplication::activeWindow();
        box->close();
    });
    poll.start(50);
    MessageBox(owner, "您确定要退出吗?", "注意", MB_OKCANCEL | MB_ICONQUESTION);
    poll.stop();
    EXPECT_TRUE(putAway);
    EXPECT_EQ(activeAfter, box) << "the box lost the keyboard to "
                                << (activeAfter ? activeAfter->windowTitle().toStdString() : std::string("nothing"));
    notice.DestroyWindow();
    owner.DestroyWindow();
}

// A pane of a window: a skinned child dialog with a label, a field, a button and a
// check box marked with letters, counting its button's presses.
class CLetterPane : public Skin::CSkinDialog<CLetterPane> {
public:
    enum { IDD = 7991 };
    CLetterPane() : CSkinDialog("CLetterPane") {}
    BEGIN_MSG_MAP(CLetterPane)
        CHAIN_MSG_MAP(SkinDialog)
        COMMAND_ID_HANDLER(3009, OnQuery)
    END_MSG_MAP()
    LRESULT OnQuery(WORD, WORD, HWND, BOOL&) { return ++presses, 0; }
    int presses = 0;
};

// Alt and a letter answer the pane holding the keyboard, also where another pane of the
// same window marks the same letter: its button is pressed, its check box ticked, its
// label gives the keyboard to the field after it.
TEST_F(SkinDialogs, AltAndALetterAnswerThePaneHoldingTheKeyboard) {
    static CMessageLoop loop;  // the thread's loop, whose filters give the panes their keys
    if (!AppModule().GetMessageLoop()) AppModule().AddMessageLoop(&loop);
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplate(
        R"xml(<dialog id="7991" width="200" height="100" units="px" style="WS_CHILD">
             <control id="1001" class="Static" text="用户(&amp;U):" x="5" y="5" width="50" height="20"/>
             <control id="1003" class="Edit" style="WS_TABSTOP" x="60" y="5" width="80" height="20"/>
             <control id="3009" class="Button" style="WS_TABSTOP" text="查询(&amp;Q)" x="5" y="35" width="80" height="24"/>
             <control id="1006" class="Button" style="BS_AUTOCHECKBOX|WS_TABSTOP" text="记住(&amp;R)" x="5" y="65" width="80" height="20"/>
           </dialog>)xml",
        &error))
        << error;
    CRecorder window;
    ASSERT_TRUE(window.Create(0, RECT{0, 0, 420, 120}, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CLetterPane left, right;
    ASSERT_TRUE(left.Create(window));
    ASSERT_TRUE(right.Create(window));
    right.MoveWindow(210, 0, 200, 100);
    left.ShowWindow(SW_SHOW);
    right.ShowWindow(SW_SHOW);
    SetActiveWindow(window);
    auto focusIn = [](HWND field) {
        return Testing::PumpUntil([&] {
            SetFocus(field);
            return GetFocus() == field;
        });
    };
    ASSERT_TRUE(focusIn(left.GetDlgItem(1003)));
    Testing::PressKey(GetFocus(), 'Q', MOD_ALT);
    EXPECT_EQ(left.presses, 1);
    EXPECT_EQ(right.presses, 0);

    ASSERT_TRUE(focusIn(right.GetDlgItem(1003)));
    Testing::PressKey(GetFocus(), 'Q', MOD_ALT);
    EXPECT_EQ(left.presses, 1);
    EXPECT_EQ(right.presses, 1);
    Testing::PressKey(GetFocus(), 'R', MOD_ALT);
    EXPECT_EQ(SendDlgItemMessage(right, 1006, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessage(left, 1006, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetFocus(), right.GetDlgItem(1006));
    Testing::PressKey(GetFocus(), 'U', MOD_ALT);
    EXPECT_EQ(GetFocus(), right.GetDlgItem(1003));
    window.DestroyWindow();
}

TEST_F(SkinDialogs, DialogThatCannotBeMadeGivesZeroAndFreesTheOwner) {
    CRecorder owner;
    ASSERT_TRUE(owner.Create(0, RECT{0, 0, 200, 100}, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CMissingDialog dlg;
    EXPECT_EQ(0, dlg.DoModal(owner));
    EXPECT_TRUE(IsWindowEnabled(owner));
    owner.DestroyWindow();
}

}  // namespace
}  // namespace SkinTest
