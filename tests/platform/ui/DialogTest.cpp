// Dialogs from template files: modal runs answered by Enter, Esc and clicks, the owner
// disabled meanwhile, nested loops delivering, navigation, data exchange and failures.
#include "UiTestSupport.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <thread>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Shell.h"

namespace UiTest {
namespace {

constexpr int kUser = 1002;
constexpr int kRemember = 1003;
constexpr int kServer = 1004;
constexpr int kPlaceholder = 1005;

class CTestDialog : public CDialogImpl<CTestDialog> {
public:
    enum { IDD = 7901 };
    BEGIN_MSG_MAP(CTestDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM init, BOOL&) {
        initParam = init;
        DDX_Text(m_hWnd, kUser, user, FALSE);
        DDX_Check(m_hWnd, kRemember, remember, FALSE);
        CComboBox combo(GetDlgItem(kServer));
        combo.AddString("电信");
        combo.AddString("联通");
        DDX_ComboIndex(m_hWnd, kServer, server, FALSE);
        return TRUE;
    }
    LRESULT OnOK(WORD, WORD, HWND, BOOL&) {
        DDX_Text(m_hWnd, kUser, user, TRUE);
        DDX_Check(m_hWnd, kRemember, remember, TRUE);
        DDX_ComboIndex(m_hWnd, kServer, server, TRUE);
        EndDialog(IDOK);
        return 0;
    }
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&) {
        EndDialog(IDCANCEL);
        return 0;
    }

    std::string user = "zhang";
    bool remember = false;
    int server = 1;
    LPARAM initParam = 0;
};

class Dialogs : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        static bool added = false;
        if (!added) AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/tests/platform/ui/data");
        added = true;
        ASSERT_TRUE(owner.Create(0, CRect(50, 50, 450, 350), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    }
    void TearDown() override {
        SetModalDialogHook(nullptr);
        if (owner.IsWindow()) owner.DestroyWindow();
        UiFixture::TearDown();
    }
    CRecorderWindow owner;
};

TEST_F(Dialogs, EnterAnswersOkWithTheExchangedValuesAndTheOwnerIsDisabledMeanwhile) {
    CTestDialog dlg;
    bool ownerWasDisabled = false;
    int firstFocus = 0;
    SetModalDialogHook([&](HWND d) {
        ownerWasDisabled = !IsWindowEnabled(owner);
        firstFocus = GetDlgCtrlID(GetFocus());
        HWND edit = GetDlgItem(d, kUser);
        Platform::SendMessage(edit, EM_SETSEL, 0, -1);
        Testing::TypeText(edit, "李四");
        Testing::ClickCenter(GetDlgItem(d, kRemember));
        Testing::PressKey(edit, VK_RETURN);
    });
    INT_PTR result = dlg.DoModal(owner, 42);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(dlg.initParam, 42);
    EXPECT_EQ(firstFocus, kUser);
    EXPECT_EQ(dlg.user, "李四");
    EXPECT_TRUE(dlg.remember);
    EXPECT_EQ(dlg.server, 1);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST_F(Dialogs, EscapeAnswersCancelAndTabWalksTheTabStops) {
    CTestDialog dlg;
    std::vector<int> focusIds;
    SetModalDialogHook([&](HWND d) {
        for (int i = 0; i < 5; ++i) {
            focusIds.push_back(GetDlgCtrlID(GetFocus()));
            Testing::PressKey(GetFocus(), VK_TAB);
        }
        focusIds.push_back(GetDlgCtrlID(GetFocus()));
        Testing::PressKey(GetFocus(), VK_TAB, MOD_SHIFT);
        focusIds.push_back(GetDlgCtrlID(GetFocus()));
        Testing::PressKey(GetDlgItem(d, kUser), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(owner), IDCANCEL);
    EXPECT_EQ(focusIds, (std::vector<int>{kUser, kRemember, kServer, kPlaceholder, IDOK, IDCANCEL, IDOK}));
    EXPECT_EQ(dlg.user, "zhang");
}

// The owner a modal dialog blocks is activated (the toolkit activates a window the trader
// clicks, blocked or not): the dialog comes forward again with the keyboard, as the desktop
// does for a click on a blocked window. The dialog is modal for its owner on the desktop too.
TEST_F(Dialogs, TheOwnerActivatedWhileADialogWaitsHandsTheKeyboardToTheDialog) {
    CTestDialog dlg;
    bool modal = false, forward = false;
    HWND activated = 0;
    SetModalDialogHook([&](HWND d) {
        modal = QApplication::activeModalWidget() != nullptr;
        SetActiveWindow(owner);
        activated = GetActiveWindow();
        forward = Testing::PumpUntil([&] { return GetActiveWindow() == d; });
        Testing::PressKey(GetDlgItem(d, kUser), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(modal) << "the dialog is not modal on the desktop";
    EXPECT_EQ(activated, owner.m_hWnd);
    EXPECT_TRUE(forward) << "the keyboard stayed with the blocked owner";
}

class CTickingWindow : public CWindowImpl<CTickingWindow> {
public:
    BEGIN_MSG_MAP(CTickingWindow)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_USER + 5, OnPost)
    END_MSG_MAP()
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&) { return ++ticks, 0; }
    LRESULT OnPost(UINT, WPARAM, LPARAM, BOOL&) { return ++posts, 0; }
    int ticks = 0;
    int posts = 0;
};

TEST_F(Dialogs, TheModalLoopKeepsDeliveringTimersAndPostsFromOtherThreads) {
    CTickingWindow ticker;
    ASSERT_TRUE(ticker.Create(0, CRect(0, 0, 10, 10), "", WS_POPUP));
    ticker.SetTimer(1, 5);
    CTestDialog dlg;
    bool delivered = false;
    SetModalDialogHook([&](HWND d) {
        std::thread poster([&] { PostMessage(ticker, WM_USER + 5, 0, 0); });
        delivered = Testing::PumpUntil([&] { return ticker.ticks >= 3 && ticker.posts == 1; });
        poster.join();
        Testing::ClickCenter(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(owner), IDOK);
    EXPECT_TRUE(delivered);
    ticker.DestroyWindow();
}

TEST_F(Dialogs, ADialogThatCannotBeMadeReturnsZeroAndGivesTheOwnerBack) {
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplate(
        R"(<dialog id="7902" width="100" height="50"><control id="1" class="NoSuchClass" x="0" y="0" width="10" height="10"/></dialog>)",
        &error))
        << error;
    struct CBroken : CDialogImpl<CBroken> {
        enum { IDD = 7902 };
        BEGIN_MSG_MAP(CBroken)
        END_MSG_MAP()
    } broken;
    EXPECT_EQ(broken.DoModal(owner), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
    struct CMissing : CDialogImpl<CMissing> {
        enum { IDD = 7999 };
        BEGIN_MSG_MAP(CMissing)
        END_MSG_MAP()
    } missing;
    EXPECT_EQ(missing.DoModal(owner), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialogs, TemplatesWithUnknownNamesOrMissingSizesAreRefused) {
    DialogTemplate t;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(R"(<dialog id="1" width="10" height="10" style="WS_POPUP|WS_NOSUCH"/>)", t, &error));
    EXPECT_NE(error.find("WS_NOSUCH"), std::string::npos);
    EXPECT_FALSE(ParseDialogTemplate(R"(<dialog id="1" width="10"/>)", t, &error));
    EXPECT_FALSE(ParseDialogTemplate(R"(<dialog id="1" width="10" height="1"><control class="Edit" x="1" y="1" width="1"/></dialog>)", t, &error));
    EXPECT_FALSE(ParseDialogTemplate("<dialog", t, &error));
    ASSERT_TRUE(ParseDialogTemplate(
        R"(<dialog id="5" width="10" height="10" units="px"><control id="IDOK" class="button" style="BS_DEFPUSHBUTTON|NOT WS_VISIBLE" x="1" y="2" width="3" height="4"/></dialog>)",
        t, &error))
        << error;
    ASSERT_EQ(t.controls.size(), 1u);
    EXPECT_EQ(t.controls[0].id, IDOK);
    EXPECT_EQ(t.controls[0].className, "Button");
    EXPECT_EQ(t.controls[0].style & WS_VISIBLE, 0u);
    EXPECT_EQ(t.controls[0].style & (WS_CHILD | BS_DEFPUSHBUTTON), WS_CHILD | BS_DEFPUSHBUTTON);
    EXPECT_TRUE(t.pixels);
}

class CPlaceholderInput : public CWindowImpl<CPlaceholderInput> {
public:
    BEGIN_MSG_MAP(CPlaceholderInput)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnDown)
    END_MSG_MAP()
    LRESULT OnDown(UINT, WPARAM, LPARAM, BOOL&) {
        ++clicks;
        ::Platform::SendMessage(GetParent(), WM_USER + 0x43, 0, 0);
        return 0;
    }
    int clicks = 0;
};

TEST_F(Dialogs, ModelessDialogsPlaceControlsInDialogUnitsAndPlaceholdersCanBeSubclassed) {
    CTestDialog dlg;
    ASSERT_TRUE(dlg.Create(owner));
    dlg.ShowWindow(SW_SHOW);
    HWND placeholder = dlg.GetDlgItem(kPlaceholder);
    EXPECT_EQ(GetClassName(placeholder), "VxCustomCtrl");
    RECT expected{50, 56, 110, 68};
    MapDialogRect(dlg, &expected);
    RECT actual;
    GetWindowRect(placeholder, &actual);
    dlg.ScreenToClient(&actual);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);
    EXPECT_GT(expected.right - expected.left, 60);  // dialog units are larger than pixels

    CPlaceholderInput input;
    ASSERT_TRUE(input.SubclassWindow(placeholder));
    Testing::ClickCenter(placeholder);
    EXPECT_EQ(input.clicks, 1);
    dlg.EndDialog(IDCANCEL);  // a modeless dialog is destroyed at once
    EXPECT_FALSE(IsWindow(placeholder));
}

// An option page: a child dialog shown inside its host.
class CPage : public CDialogImpl<CPage> {
public:
    enum { IDD = 7903 };
    BEGIN_MSG_MAP(CPage)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
    END_MSG_MAP()
    LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&) {
        inits++;
        return TRUE;
    }
    int inits = 0;
};

TEST_F(Dialogs, ChildDialogsArePagesInsideTheirHost) {
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplate(
        R"(<dialog id="7903" width="120" height="60" units="px" x="10" y="20" style="WS_CHILD|DS_CONTROL">
             <control id="1" class="Button" style="BS_AUTOCHECKBOX|WS_TABSTOP" text="自动开平" x="5" y="5" width="100" height="20"/>
           </dialog>)",
        &error))
        << error;
    CPage page;
    ASSERT_TRUE(page.Create(owner));
    EXPECT_EQ(page.inits, 1);
    EXPECT_TRUE(IsChild(owner, page));
    EXPECT_FALSE(page.IsWindowVisible());  // shown by its host
    page.ShowWindow(SW_SHOW);
    EXPECT_TRUE(page.IsWindowVisible());
    RECT rc;
    page.GetWindowRect(&rc);
    owner.ScreenToClient(&rc);
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.top, 20);
    EXPECT_EQ(rc.right - rc.left, 120);
    EXPECT_EQ(GetClassName(page), "#32770");
    page.DestroyWindow();
}

// A page inside a dialog (a child dialog made as a control) is one with its host for Tab:
// its controls come where the page stands among the host's, a radio group is one stop on
// its checked button, a hidden page is passed over, and Tab in the page moves on out of it.
TEST_F(Dialogs, APagesControlsTakePartInItsHostsTabOrder) {
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplate(
        R"(<dialog id="7904" width="200" height="60" units="px" style="WS_CHILD|DS_CONTROL">
             <control id="11" class="Button" style="BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP" text="甲" x="5" y="5" width="40" height="20"/>
             <control id="12" class="Button" style="BS_AUTORADIOBUTTON" text="乙" x="50" y="5" width="40" height="20"/>
             <control id="13" class="Button" style="BS_AUTOCHECKBOX|WS_TABSTOP|WS_GROUP" text="丙" x="95" y="5" width="40" height="20"/>
           </dialog>)",
        &error))
        << error;
    CTestDialog host;
    ASSERT_TRUE(host.Create(owner));
    host.ShowWindow(SW_SHOW);
    class CTabPage : public CDialogImpl<CTabPage> {
    public:
        enum { IDD = 7904 };
        BEGIN_MSG_MAP(CTabPage)
        END_MSG_MAP()
    } page;
    ASSERT_TRUE(page.Create(host));
    EXPECT_TRUE(GetWindowExStyle(page) & WS_EX_CONTROLPARENT);
    // After the host's user field, before its check box.
    SetWindowPos(page, host.GetDlgItem(kUser), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    page.ShowWindow(SW_SHOW);
    CheckRadioButton(page, 11, 12, 12);

    auto walk = [&](HWND from, BOOL previous) {
        std::vector<int> ids;
        HWND at = from;
        for (int i = 0; i < 8; ++i) {
            at = GetNextDlgTabItem(host, at, previous);
            ids.push_back(GetDlgCtrlID(at));
        }
        return ids;
    };
    const HWND user = host.GetDlgItem(kUser);
    EXPECT_EQ(walk(user, FALSE), (std::vector<int>{12, 13, kRemember, kServer, kPlaceholder, IDOK, IDCANCEL, kUser}));
    EXPECT_EQ(walk(user, TRUE), (std::vector<int>{IDCANCEL, IDOK, kPlaceholder, kServer, kRemember, 13, 12, kUser}));
    // From the group's other button too, Tab leaves the group in one step.
    EXPECT_EQ(GetNextDlgTabItem(host, page.GetDlgItem(11), TRUE), user);

    // Tab in the page, handled by the page's own dialog navigation, goes on in the host.
    SetFocus(page.GetDlgItem(13));
    MSG tab{page.GetDlgItem(13), WM_KEYDOWN, VK_TAB, 0, nullptr};
    EXPECT_TRUE(IsDialogMessage(page, &tab));
    EXPECT_EQ(GetFocus(), host.GetDlgItem(kRemember));

    page.ShowWindow(SW_HIDE);
    EXPECT_EQ(GetNextDlgTabItem(host, user, FALSE), host.GetDlgItem(kRemember));
    page.DestroyWindow();
    host.DestroyWindow();
}

// A window with a title bar is shown at least as wide as its title with the title bar's
// icon and buttons beside it, a dialog of the program's and a message box alike: the
// desktop cuts no title to "错…".
TEST_F(Dialogs, WindowsAreShownWideEnoughForTheirTitles) {
    const std::string title = "确认下单: 价格 3836, 开仓 买 rb2705 2手";
    auto wideEnough = [&](int width, const std::string& text) {
        SIZE size{};
        HDC dc = GetDC(0);
        GetTextExtentPoint32(dc, text, &size);
        ReleaseDC(0, dc);
        return width >= size.cx + 100;
    };
    CRecorderWindow narrow;
    ASSERT_TRUE(narrow.Create(0, CRect(300, 300, 400, 360), title, WS_OVERLAPPEDWINDOW));
    narrow.ShowWindow(SW_SHOW);
    RECT rc{};
    narrow.GetWindowRect(&rc);
    EXPECT_TRUE(wideEnough(rc.right - rc.left, title)) << rc.right - rc.left;
    narrow.DestroyWindow();

    int boxWidth = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxWidth = box->width();
            box->close();
        }
    });
    poll.start(50);
    MessageBox(owner, "不能为空", "错误", MB_OK | MB_ICONERROR);
    EXPECT_TRUE(wideEnough(boxWidth, "错误")) << boxWidth;
}

}  // namespace
}  // namespace UiTest
