// The dialogs on the UI layer (off-screen), driven by topics and synthetic input: the
// message box's queue and prompt check box, the password change's checks and request,
// the settlement confirmation's answers, the columns of a statement in both statement
// dialogs, the transfer's checks and requests and its list of transfers, the account
// text of the text box and the HTML notice box's pages; Esc beneath the notices; a notice
// opening on 确定 every time.
#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "StatementColumns.h"
#include "TempDir.h"
#include "TestSupport.h"
#include "dialogs/DialogChangePassword.h"
#include "dialogs/DialogCommon.h"
#include "core/VxCore.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "dialogs/TransferDetailList.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/ReadableColour.h"
#include "vxnodes/VxNodeManager.h"

#include <filesystem>
#include "vxnodes/VxNodePinT.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using VxDataType::CVxTypeMsg;
using VxDataType::CVxTypePassword;

namespace {

// A program folder of this test's own named after it, holding the shipped config folder,
// made the program's: the guide reads its pages there.
std::string ShippedConfigFolder(const std::string& name) {
    const std::string folder = ::testing::TempDir() + name + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/resources/config", folder + "config");
    Utility::SetModuleFolder(folder);
    return folder;
}

// Stands in for the user-function graph: records the in-pin calls it receives.
class FakeUserFunction : public CVxNode {
public:
    struct Call {
        std::string pin;
        CVxParam param;
        long node;
    };
    static std::vector<Call>& Calls() {
        static std::vector<Call> calls;
        return calls;
    }

    FakeUserFunction(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : CVxNode(agent, name, id, ownAgent, parent) {
        for (const char* pin : {"ReqChangePassword", "ReqChangeAccountPassword", "QrySettlementInfo", "QryAccount"})
            DeclareInPin<void()>(this, pin);
    }
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        return new FakeUserFunction(agent, name, id, ownAgent, parent);
    }
    void Describe(std::string& className, std::string& description, std::string& header, int& line) override {
        className = "USER_FUNCTION";
        description = "test";
        header = __FILE__;
        line = __LINE__;
    }
    void OnInput(CVxNodeInPin* pin, const CTopic&, const CVxParam& param) override {
        Calls().push_back({pin->GetName(), param, GetId()});
    }
};

class Dialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The dialogs write fixed file names into the user's private temporary folder;
        // test cases run side by side in separate processes, so each process has its own.
        static VxTest::TempDir temp;
        ::setenv("TMPDIR", temp.path.c_str(), 1);
        InitUiApplication();
        // The GUI thread's loop, whose filters give the skinned dialogs their keys.
        static CMessageLoop loop;
        if (!AppModule().GetMessageLoop()) AppModule().AddMessageLoop(&loop);
        AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
    }
    void SetUp() override {
        nodes = std::make_unique<CVxNodeManager>();
        nodes->RegisterSample(new FakeUserFunction(nullptr, "USER_FUNCTION", 0, false, nullptr));
        ::Dialogs::SetNodeManager(nodes.get());
        FakeUserFunction::Calls().clear();
        recorder = std::make_unique<Dispatcher::CDispatcherAgentWindow>("TestRecorder");
        recorder->Subscribe(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)),
                            boost::function<void(const CVxTypeMsg&)>([this](const CVxTypeMsg& m) { errors.push_back(m); }));
    }
    void TearDown() override {
        recorder.reset();
        ::Dialogs::SetNodeManager(nullptr);
        nodes.reset();
    }
    // Records the publications of a topic, in order of arrival.
    void Record(const std::string& key, const std::string& value) {
        recorder->Subscribe(CTopic(Item(key, value)), boost::function<void()>([this, value] { seen.push_back(value); }));
    }

    std::unique_ptr<CVxNodeManager> nodes;
    std::unique_ptr<Dispatcher::CDispatcherAgentWindow> recorder;
    std::vector<CVxTypeMsg> errors;
    std::vector<std::string> seen;
};

TEST_F(Dialogs, MessageBoxQueuesPagesAndSwitchesThePromptSetting) {
    CDialogMessageBox box;
    ASSERT_TRUE(box.Create(0));
    Dispatcher::CDispatcherAgentWindow sender("TestSender");
    sender.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)), CVxParam(CVxTypeMsg("已保存", 0)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return box.IsWindowVisible(); }));
    EXPECT_EQ(GetWindowText(box), "成功");
    EXPECT_EQ(GetDlgItemText(box, 7501), "已保存");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, 1245)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, 1246)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, 1299)));

    bool promptTrades = false;  // already switched off by an earlier click
    sender.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
                CVxParam(boost::tuple<std::string, std::string>("您输入的合约代码有误", "错误")));
    sender.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowTextWithCheck", 2)),
                CVxParam(boost::tuple<std::string, std::string, bool*>("rb2405 买 1手", "成交通知", &promptTrades)));
    sender.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)), CVxParam(std::string("a single string")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return box.Queue().size() == 3; }));
    Testing::Pump();
    EXPECT_EQ(box.Queue().size(), 3u);  // the single string was no message
    EXPECT_EQ(GetWindowText(box), "(3/3) 成交通知");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(box, 1245)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, 1246)));
    EXPECT_EQ(GetWindowText(GetDlgItem(box, 1299)), "不再提示成交通知");
    EXPECT_EQ(CButton(GetDlgItem(box, 1299)).GetCheck(), static_cast<int>(BST_CHECKED));
    Testing::ClickCenter(GetDlgItem(box, 1299));
    EXPECT_TRUE(promptTrades);  // unchecked: the prompts are wanted again

    Testing::ClickCenter(GetDlgItem(box, 1245));
    Testing::ClickCenter(GetDlgItem(box, 1245));
    EXPECT_EQ(GetWindowText(box), "(1/3) 成功");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, 1245)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(box, 1246)));

    Testing::ClickCenter(GetDlgItem(box, IDOK));
    EXPECT_FALSE(box.IsWindowVisible());
    EXPECT_TRUE(box.Queue().empty());
    box.ShowMsg(CVxTypeMsg("again", 5));
    EXPECT_EQ(GetWindowText(box), "错误");
}

// A text read from a file or the wire is shown whole: a NUL and other control bytes in it
// (a damaged file's) show as their pictures instead of ending or vanishing from the
// text, a byte that is not UTF-8 as the replacement character; line breaks stay.
TEST_F(Dialogs, MessageBoxShowsATextFromAFileWhole) {
    CDialogMessageBox box;
    ASSERT_TRUE(box.Create(0));
    box.ShowText(std::string("条件单 rb2705\0 卖 1手\n预埋单 m2705\x07 \xff买\n结束", 55), "本地单\x1b");
    EXPECT_EQ(GetDlgItemText(box, 7501), "条件单 rb2705␀ 卖 1手\n预埋单 m2705␇ �买\n结束");
    EXPECT_EQ(GetWindowText(box), "本地单␛");
}

// A long message (a path, several sentences) makes the box taller, the buttons below the
// text: it is read whole. Paged back to a short one, the box has its own size again.
TEST_F(Dialogs, MessageBoxGrowsToShowALongMessageWhole) {
    CDialogMessageBox box;
    ASSERT_TRUE(box.Create(0));
    box.ShowText("已保存", "成功");
    RECT small{}, okSmall{};
    GetWindowRect(box, &small);
    GetWindowRect(GetDlgItem(box, IDOK), &okSmall);
    std::string text = "本地预埋单和条件单无法记录到用户文件夹:\n保存本地预埋单和条件单失败: 无法写入 "
                       "/home/trader/.local/share/VxTerminal/localorders.txt: 磁盘已满\n\n";
    for (int i = 0; i < 6; ++i) text += "这些单子仍在本终端中等候发出，问题解决后程序会自动记录，不再另行提示。";
    box.ShowText(text, "警告");
    HWND label = GetDlgItem(box, 7501);
    RECT shown{}, grown{}, ok{};
    GetClientRect(label, &shown);
    GetWindowRect(box, &grown);
    GetWindowRect(GetDlgItem(box, IDOK), &ok);
    EXPECT_GE(shown.bottom, StaticTextHeight(label)) << "the message is cut";
    EXPECT_GT(grown.bottom - grown.top, small.bottom - small.top);
    EXPECT_EQ(ok.top - grown.top, okSmall.top - small.top + (grown.bottom - grown.top) - (small.bottom - small.top))
        << "the buttons did not move down with the text";
    Testing::ClickCenter(GetDlgItem(box, 1245));
    RECT again{};
    GetWindowRect(box, &again);
    EXPECT_EQ(again.bottom - again.top, small.bottom - small.top);

    // Closed and opened again for a long message, and again for a short one: each time the
    // box has the size of its own text, its 确定 inside it, whatever size it had when closed.
    for (const std::string& next : {text, std::string("已保存"), text}) {
        Testing::ClickCenter(GetDlgItem(box, IDOK));
        ASSERT_FALSE(box.IsWindowVisible());
        box.ShowText(next, "提示");
        RECT shownAgain{}, okAgain{};
        GetWindowRect(box, &shownAgain);
        GetWindowRect(GetDlgItem(box, IDOK), &okAgain);
        EXPECT_EQ(shownAgain.bottom - shownAgain.top, next == text ? grown.bottom - grown.top : small.bottom - small.top)
            << "the box kept the size it had when it was closed";
        EXPECT_LE(okAgain.bottom, shownAgain.bottom) << "确定 cut off";
        EXPECT_EQ(shownAgain.bottom - okAgain.bottom, small.bottom - okSmall.bottom) << "确定 not in its place";
    }
}

// A message taken back (it is no longer true) leaves the box showing the newest of the
// others; taking back the last one closes the box.
TEST_F(Dialogs, AMessageTakenBackLeavesTheOthersAndTheLastOneClosesTheBox) {
    CDialogMessageBox box;
    ASSERT_TRUE(box.Create(0));
    Dispatcher::CDispatcherAgentWindow sender("TestSender");
    for (const char* text : {"甲", "本机的服务器没有运行", "乙"})
        sender.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)), CVxParam(boost::tuple<std::string, std::string>(text, "提示")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return box.Queue().size() == 3; }));
    Testing::ClickCenter(GetDlgItem(box, 1245));  // the trader pages back to the second one

    const auto withdraw = [&](const std::string& text) {
        sender.Post(CTopic(Item("GUI_MESSAGEBOX", "Withdraw", 2)), CVxParam(text));
        Testing::Pump();
    };
    withdraw("本机的服务器没有运行");
    ASSERT_EQ(box.Queue().size(), 2u);
    EXPECT_EQ(GetWindowText(box), "(2/2) 提示");
    EXPECT_EQ(GetDlgItemText(box, 7501), "乙");
    EXPECT_TRUE(box.IsWindowVisible());
    withdraw("没有这条");
    EXPECT_EQ(box.Queue().size(), 2u);
    withdraw("乙");
    EXPECT_EQ(GetWindowText(box), "提示");
    EXPECT_EQ(GetDlgItemText(box, 7501), "甲");
    withdraw("甲");
    EXPECT_TRUE(box.Queue().empty());
    EXPECT_FALSE(box.IsWindowVisible());
}

// While a question of the program runs modally the box waits, its queue kept, so that it
// never covers the question; it comes back once the question is answered, unless nothing
// is left to show. (That it never takes the keyboard is shown by the journeys, on a
// desktop: off-screen every shown window is made active.)
TEST_F(Dialogs, MessageBoxWaitsWhileAQuestionRunsModally) {
    CDialogMessageBox box;
    ASSERT_TRUE(box.Create(0));
    bool prompt = true;
    box.ShowTextWithCheck("rb2405 买 1手", "成交通知", &prompt);
    EXPECT_TRUE(box.IsWindowVisible());
    {
        const CModalRun question;
        EXPECT_FALSE(box.IsWindowVisible());
        {
            const CModalRun nested;
        }
        box.ShowText("您输入的合约代码有误", "错误");
        EXPECT_FALSE(box.IsWindowVisible());
    }
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_EQ(GetWindowText(box), "(2/2) 错误");
    Testing::ClickCenter(GetDlgItem(box, IDOK));
    EXPECT_FALSE(box.IsWindowVisible());
    {
        const CModalRun question;
    }
    EXPECT_FALSE(box.IsWindowVisible());
}

// A notice opens on 确定 every time, wherever the keyboard was in the last one: the trader
// who comes to it (a click on its title) and presses Space closes it, and never ticks
// 不再提示成交通知 by a Space meant for 确定.
TEST_F(Dialogs, ANoticeOpensOnItsOkButtonEveryTime) {
    CWindow screen;
    ASSERT_TRUE(screen.Create("Static", 0, RECT{0, 0, 400, 300}, "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CDialogMessageBox box;
    ASSERT_TRUE(box.Create(screen));
    bool prompt = true;
    const HWND ok = GetDlgItem(box, IDOK), check = GetDlgItem(box, 1299);
    for (int notice = 1; notice <= 3; ++notice) {
        SCOPED_TRACE(notice);
        box.ShowTextWithCheck("rb2705 买 1手", "成交通知", &prompt);
        SetActiveWindow(box);
        Testing::Pump();
        EXPECT_EQ(GetFocus(), ok) << "the notice opened on " << GetDlgCtrlID(GetFocus());
        if (notice < 3) {
            // The trader goes to 不再提示成交通知 and closes the notice from there.
            SetFocus(ok);
            Testing::PressKey(ok, VK_TAB);
            ASSERT_EQ(GetFocus(), check);
            Testing::PressKey(check, VK_ESCAPE);
            ASSERT_FALSE(box.IsWindowVisible());
        }
    }
    Testing::PressKey(GetFocus(), VK_SPACE);
    EXPECT_FALSE(box.IsWindowVisible()) << "Space did not close the notice";
    EXPECT_TRUE(prompt) << "Space ticked 不再提示成交通知";
    screen.DestroyWindow();
}

// A window of its own (it has no owner: a trading screen, a login box) counting the Esc
// keys that reach it.
class EscCounter : public CWindowImpl<EscCounter> {
public:
    BEGIN_MSG_MAP(EscCounter)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    END_MSG_MAP()
    int escapes = 0;

private:
    LRESULT OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&) {
        escapes += key == VK_ESCAPE;
        return 0;
    }
};

// Esc typed in the window beneath closes the newest notice, with every message it holds,
// and goes no further; the next Esc the next notice; with none shown Esc is the window's.
// A field showing why it refused a character has its tip closed by Esc first; another
// window of the program's own (the settlement statement) keeps its Esc. The login box's
// new attempt closes the box as the trader would.
TEST_F(Dialogs, EscBeneathTheNoticesClosesTheNewestAndGoesNoFurther) {
    EscCounter screen, statement;
    ASSERT_TRUE(screen.Create(0, RECT{0, 0, 400, 300}, "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(statement.Create(0, RECT{0, 0, 400, 300}, "statement", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    const HWND field = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_NUMBER, 10, 10, 100, 20, screen, 1);
    ASSERT_NE(field, 0);
    CDialogMessageBox older, newer;
    ASSERT_TRUE(older.Create(screen));
    ASSERT_TRUE(newer.Create(screen));
    older.ShowText("您输入的合约代码有误", "错误");
    for (const char* title : {"下单失败", "下单失败", "成交通知"}) newer.ShowText("rb2705", title);
    SetFocus(statement);
    Testing::PressKey(statement, VK_ESCAPE);
    EXPECT_EQ(statement.escapes, 1) << "the statement's Esc closed a notice";
    EXPECT_TRUE(newer.IsWindowVisible());
    Testing::TypeText(field, "a");
    ASSERT_NE(EditBalloonTipText(field), "") << "the field shows no refusal";
    Testing::PressKey(field, VK_ESCAPE);
    EXPECT_EQ(EditBalloonTipText(field), "") << "Esc left the tip";
    EXPECT_TRUE(newer.IsWindowVisible()) << "Esc closed a notice before the tip";
    const auto escInTheScreen = [&] {
        SetFocus(screen);
        Testing::PressKey(screen, VK_ESCAPE);
    };
    escInTheScreen();
    EXPECT_FALSE(newer.IsWindowVisible());
    EXPECT_TRUE(newer.Queue().empty());
    EXPECT_TRUE(older.IsWindowVisible());
    EXPECT_EQ(screen.escapes, 0);
    escInTheScreen();
    EXPECT_FALSE(older.IsWindowVisible());
    EXPECT_EQ(screen.escapes, 0);
    escInTheScreen();
    EXPECT_EQ(screen.escapes, 1);

    older.ShowText("CTP:不合法的登录", "错误");
    Dispatcher::CDispatcherAgentWindow login("TestLogin");
    login.Post(CTopic(Item("GUI_MESSAGEBOX", "Close", 2)));
    EXPECT_TRUE(Testing::PumpUntil([&] { return !older.IsWindowVisible(); }));
    EXPECT_TRUE(older.Queue().empty());
}

// A message that a dialog raised (its agent published it) makes the box a window of that
// dialog, the one the desktop keeps it in front of, with the keyboard, also when the box
// was already open over the trading screen and while the dialog is the question of a
// modal run; closed, the box gives the keyboard back to the field it came from. A notice
// that came by itself opens the box over the trading screen again, and waits while a
// question runs. (The window manager's part is shown by the desktop journeys.)
TEST_F(Dialogs, AMessageADialogRaisesComesInFrontOfThatDialogWithTheKeyboard) {
    CWindow screen;
    ASSERT_TRUE(screen.Create("Static", 0, RECT{0, 0, 800, 600}, "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CDialogMessageBox box;
    ASSERT_TRUE(box.Create(screen));
    CDialogChangePassword dialog;
    ASSERT_TRUE(dialog.Create(screen));
    dialog.Show();
    const HWND field = GetWindow(GetDlgItem(dialog, 7101), GW_CHILD);
    ASSERT_NE(field, 0);
    Dispatcher::CDispatcherAgentWindow notices("TestNotices");
    const auto notice = [&](const std::string& text) {
        notices.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)), CVxParam(boost::tuple<std::string, std::string>(text, "成交通知")));
        ASSERT_TRUE(Testing::PumpUntil([&] { return !box.Queue().empty() && box.Queue().back().text == text; }));
    };
    const auto raised = [&](const std::string& text) {
        ::Dialogs::PostInputError(dialog, text);
        ASSERT_TRUE(Testing::PumpUntil([&] { return !box.Queue().empty() && box.Queue().back().text == text; }));
    };
    const auto typingInTheDialog = [&] {
        SetActiveWindow(dialog);
        SetFocus(field);
        ASSERT_EQ(GetFocus(), field);
    };
    const auto inFrontOfTheDialog = [&] {
        return box.IsWindowVisible() && GetWindow(box, GW_OWNER) == dialog.m_hWnd && GetActiveWindow() == box.m_hWnd &&
               GetFocus() == GetDlgItem(box, IDOK);
    };

    typingInTheDialog();
    ASSERT_NO_FATAL_FAILURE(raised("新密码不能为空"));
    EXPECT_TRUE(inFrontOfTheDialog());
    Testing::PressKey(GetFocus(), VK_RETURN);
    EXPECT_FALSE(box.IsWindowVisible());
    Testing::Pump();
    EXPECT_EQ(GetFocus(), field) << "the keyboard did not go back to the field";

    // A notice by itself: over the trading screen again; the dialog raises while it shows.
    ASSERT_NO_FATAL_FAILURE(notice("rb2705 买 1手"));
    EXPECT_EQ(GetWindow(box, GW_OWNER), screen.m_hWnd);
    typingInTheDialog();
    ASSERT_NO_FATAL_FAILURE(raised("您两次输入的新密码不一致，请重新输入"));
    EXPECT_TRUE(inFrontOfTheDialog());
    EXPECT_EQ(GetWindowText(box), "(2/2) 错误");
    // A notice meanwhile leaves the box where it is.
    ASSERT_NO_FATAL_FAILURE(notice("rb2705 卖 1手"));
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog.m_hWnd);
    Testing::ClickCenter(GetDlgItem(box, IDOK));
    Testing::Pump();
    EXPECT_EQ(GetFocus(), field);

    // The dialog as the question of a modal run: its own message shows at once, a notice waits.
    {
        const CModalRun question;
        typingInTheDialog();
        ASSERT_NO_FATAL_FAILURE(notice("rb2705 买 2手"));
        EXPECT_FALSE(box.IsWindowVisible());
        EXPECT_EQ(GetWindow(box, GW_OWNER), screen.m_hWnd);
        ASSERT_NO_FATAL_FAILURE(raised("新密码不能为空"));
        EXPECT_TRUE(inFrontOfTheDialog());
        Testing::PressKey(GetFocus(), VK_ESCAPE);
        EXPECT_FALSE(box.IsWindowVisible());
    }
    dialog.DestroyWindow();
    box.DestroyWindow();
    screen.DestroyWindow();
}

TEST_F(Dialogs, PasswordChangeChecksTheEntriesThenCallsTheGraph) {
    CDialogChangePassword dlg;
    ASSERT_TRUE(dlg.Create(0));
    dlg.Show();
    ASSERT_TRUE(Testing::PumpUntil([&] { return dlg.IsWindowVisible(); }));
    HWND oldEdit = GetWindow(GetDlgItem(dlg, 7101), GW_CHILD);
    HWND newEdit = GetWindow(GetDlgItem(dlg, 7102), GW_CHILD);
    HWND confirmEdit = GetWindow(GetDlgItem(dlg, 7103), GW_CHILD);
    ASSERT_TRUE(oldEdit && newEdit && confirmEdit);

    // Enter in an empty field stays there (and goes on as the dialog's Enter: OK, which
    // finds no new password); in a filled one it moves on.
    SetFocus(oldEdit);
    Testing::PressKey(oldEdit, VK_RETURN);
    EXPECT_EQ(GetFocus(), oldEdit);
    Testing::TypeText(oldEdit, "old1");
    Testing::PressKey(oldEdit, VK_RETURN);
    EXPECT_EQ(GetFocus(), newEdit);

    Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    Testing::TypeText(newEdit, "secret");
    Testing::TypeText(confirmEdit, "secret7");
    ASSERT_EQ(GetWindowText(newEdit), "secret");
    ASSERT_EQ(GetWindowText(confirmEdit), "secret7");
    Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    ASSERT_TRUE(Testing::PumpUntil([&] { return errors.size() == 3; }));
    EXPECT_EQ(errors[0].text, "新密码不能为空");
    EXPECT_EQ(errors[1].text, "新密码不能为空");
    EXPECT_EQ(errors[2].text, "您两次输入的新密码不一致，请重新输入");
    EXPECT_EQ(errors[2].code, 20000);
    EXPECT_TRUE(errors[2].title.empty());
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(FakeUserFunction::Calls().empty());

    // The inputs take 40 characters, and a 40-character password goes whole.
    Testing::ClickCenter(GetDlgItem(dlg, 7106));
    const std::string forty = "new-password-of-40-characters-0000000040";
    SetWindowText(newEdit, "");
    SetWindowText(confirmEdit, "");
    Testing::TypeText(newEdit, forty + "x");
    Testing::TypeText(confirmEdit, forty + "y");
    EXPECT_EQ(GetWindowText(confirmEdit), forty);
    Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    ASSERT_EQ(FakeUserFunction::Calls().size(), 1u);
    EXPECT_EQ(FakeUserFunction::Calls()[0].pin, "ReqChangeAccountPassword");
    const auto* pair = FakeUserFunction::Calls()[0].param.get<boost::tuple<CVxTypePassword, CVxTypePassword>>();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->get<0>().ToString(), "old1");
    EXPECT_EQ(pair->get<1>().ToString(), forty);
    EXPECT_FALSE(dlg.IsWindowVisible());
    // Sent, the passwords are not kept in the hidden dialog.
    for (HWND edit : {oldEdit, newEdit, confirmEdit}) EXPECT_EQ(GetWindowText(edit), "");
    // A second press that comes as the dialog went (a double click) sends nothing.
    dlg.OnOK(0, IDOK, 0);
    EXPECT_EQ(FakeUserFunction::Calls().size(), 1u);

    dlg.Show();  // the kind stays, the inputs are emptied
    EXPECT_EQ(CButton(GetDlgItem(dlg, 7106)).GetCheck(), static_cast<int>(BST_CHECKED));
    EXPECT_EQ(GetWindowText(oldEdit), "");
    EXPECT_EQ(GetWindowText(newEdit), "");
    // 确定 waits while the change sent is out (its graph instance lives), and is ready
    // again once it was answered (the instance ended).
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
    nodes->DestroyInstance(FakeUserFunction::Calls()[0].node);
    EXPECT_TRUE(Testing::PumpUntil([&] { return IsWindowEnabled(GetDlgItem(dlg, IDOK)) != FALSE; }));
}

TEST_F(Dialogs, SettlementConfirmationAnswersTheGraph) {
    Record("GUI_DialogSettlementInfo", "ClickedConfirm");
    Record("GUI_DialogSettlementInfo", "ClickedCancel");
    Record("CThostApiGateway", "ReqQryCFMMCTradingAccountKey");
    CDialogSettlementInfo dlg;
    ASSERT_TRUE(dlg.Create(0));
    dlg.OnOK(0, IDOK, 0);  // before any statement: hides, says nothing
    Dispatcher::CDispatcherAgentWindow node("GUI_DialogSettlementInfo");
    node.Post(Dispatcher::set_of(Item("GUI_DialogSettlementInfo", "Show"), Item("TID", "", 7)),
              CVxParam(VxDataType::CVxTypeSettlementInfo("第一份")));
    node.Post(CTopic(Item("GUI_DialogSettlementInfo", "Show")), CVxParam(VxDataType::CVxTypeSettlementInfo("日期：20240102")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return dlg.Statement() == "日期：20240102"; }));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(GetDlgItemText(dlg, 7601), "日期：20240102");
    LOGFONT shown;
    ASSERT_TRUE(GetFontLogFont(reinterpret_cast<HFONT>(SendDlgItemMessage(dlg, 7601, WM_GETFONT, 0, 0)), &shown));
    EXPECT_EQ(shown.lfPitchAndFamily & 3, FIXED_PITCH);  // the statement's columns line up

    Testing::PressKey(GetDlgItem(dlg, IDOK), VK_RETURN);
    ASSERT_TRUE(Testing::PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"ClickedConfirm", "ReqQryCFMMCTradingAccountKey"}));
    EXPECT_FALSE(dlg.IsWindowVisible());
    // A second press that comes as the dialog went (a double click) answers nothing.
    dlg.OnOK(0, IDOK, 0);
    Testing::Pump();
    EXPECT_EQ(seen.size(), 2u);

    dlg.ShowWindow(SW_SHOW);
    Testing::PressKey(GetDlgItem(dlg, 7601), VK_ESCAPE);
    ASSERT_TRUE(Testing::PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.back(), "ClickedCancel");

    // Enlarging keeps the buttons at their distance from the bottom edge.
    RECT before, after, dialog;
    GetWindowRect(GetDlgItem(dlg, IDOK), &before);
    dlg.GetWindowRect(&dialog);
    dlg.SetWindowPos(0, 0, 0, dialog.right - dialog.left + 100, dialog.bottom - dialog.top + 80, SWP_NOMOVE | SWP_NOZORDER);
    Testing::Pump();
    GetWindowRect(GetDlgItem(dlg, IDOK), &after);
    EXPECT_EQ(after.top - before.top, 80);
    EXPECT_EQ(after.left, before.left);
}

TEST_F(Dialogs, TransferChecksItsInputsAndSendsTheRequests) {
    struct Sent {
        std::string what;
        CTopic topic;
        VxDataType::CVxStructTransferRequest request;
        double amount;
    };
    std::vector<Sent> sent;
    TransferGatewayCalls calls;
    calls.queryBankBalance = [&](const CTopic& t, const auto& r) { sent.push_back({"balance", t, r, 0}); };
    calls.bankToFuture = [&](const CTopic& t, const auto& r, double a) { sent.push_back({"in", t, r, a}); };
    calls.futureToBank = [&](const CTopic& t, const auto& r, double a) { sent.push_back({"out", t, r, a}); };
    calls.queryTransferSerials = [&](const CTopic& t, const auto& r) { sent.push_back({"serials", t, r, 0}); };
    CDialogTransferMoney::SetGatewayCalls(calls);

    CDialogTransferMoney dlg;
    ASSERT_TRUE(dlg.Create(0));
    dlg.ResetInputs();
    RECT rc;
    dlg.GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, CDialogTransferMoney::kCollapsedWidth);

    // No bank yet, then amounts that are no plain positive number: refused with a word.
    SetDlgItemText(dlg, 7705, "100");
    Testing::ClickCenter(GetDlgItem(dlg, 7702));
    Dispatcher::CDispatcherAgentWindow gateway("CThostApiGateway");
    VxDataType::CVxStructContractBank bank;
    bank.BankID = "1";
    bank.BankBranchID = "0000";
    bank.BankName = "工商银行";
    gateway.Post(CTopic(Item("CThostApiGateway", "OnRspQryContractBank")),
                 CVxParam(std::vector<VxDataType::CVxStructContractBank>{bank}));
    ASSERT_TRUE(Testing::PumpUntil([&] { return CComboBox(GetDlgItem(dlg, 10011)).GetCount() == 1; }));
    for (const char* bad : {"100元", "1,000", "-5", "0", "abc"}) {
        SetDlgItemText(dlg, 7705, bad);
        Testing::ClickCenter(GetDlgItem(dlg, 7701));
    }
    ASSERT_TRUE(Testing::PumpUntil([&] { return errors.size() == 6; }));
    EXPECT_EQ(errors[0].text, "请选择银行");
    EXPECT_EQ(errors[0].code, 20000);
    EXPECT_EQ(errors[5].text, "转账金额必须是大于0的数字");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(CComboBox(GetDlgItem(dlg, 10011)).GetLBText(0), "工商银行");  // no account registered

    // A new bank list replaces the old one; a bank is shown with its account's last digits.
    bank.BankAccount = "6222020200000005678";
    VxDataType::CVxStructContractBank other = bank;
    other.BankID = "2";
    other.BankName = "农业银行";
    other.BankAccount = "6228480000000000001";
    gateway.Post(CTopic(Item("CThostApiGateway", "OnRspQryContractBank")),
                 CVxParam(std::vector<VxDataType::CVxStructContractBank>{other, bank}));
    ASSERT_TRUE(Testing::PumpUntil([&] { return CComboBox(GetDlgItem(dlg, 10011)).GetCount() == 2; }));
    EXPECT_EQ(CComboBox(GetDlgItem(dlg, 10011)).GetLBText(1), "工商银行(****5678)");
    CComboBox(GetDlgItem(dlg, 10011)).SetCurSel(1);

    // A password that the request cannot hold whole is refused, not cut.
    const HWND fundEdit = GetWindow(GetDlgItem(dlg, 7704), GW_CHILD);
    const HWND bankEdit = GetWindow(GetDlgItem(dlg, 7712), GW_CHILD);
    SetDlgItemText(dlg, 7705, "100");
    Testing::TypeText(fundEdit, "密码密码密码密码密码密码密码");  // 28 of the input's 40, 42 bytes in the request
    Testing::ClickCenter(GetDlgItem(dlg, 7702));
    ASSERT_TRUE(Testing::PumpUntil([&] { return errors.size() == 7; }));
    EXPECT_EQ(errors[6].text, "资金账户密码过长，最多40个字母、数字或符号");
    EXPECT_TRUE(sent.empty());

    // A fund password of 40 characters goes whole.
    const std::string fundPassword = "fund-password-of-40-characters-000000040";
    SetWindowText(fundEdit, "");
    Testing::TypeText(fundEdit, fundPassword + "x");  // the input takes 40
    Testing::TypeText(bankEdit, "bank-password");
    CComboBox(GetDlgItem(dlg, 7706)).SetCurSel(1);
    SetDlgItemText(dlg, 7705, "  12.346 ");
    Testing::ClickCenter(GetDlgItem(dlg, 7702));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, "in");
    EXPECT_DOUBLE_EQ(sent[0].amount, 12.35);
    EXPECT_EQ(sent[0].topic, CTopic(Item("RequestID", "", 1)));  // the dialog's first request
    EXPECT_STREQ(sent[0].request.BankID, "1");
    EXPECT_STREQ(sent[0].request.BankBranchID, "0000");
    EXPECT_EQ(std::string(sent[0].request.FuturePassword), fundPassword);
    EXPECT_STREQ(sent[0].request.BankPassword, "bank-password");
    EXPECT_STREQ(sent[0].request.CurrencyID, "USD");

    // The transfer list is asked for the selected bank; a failed request is shown.
    Testing::ClickCenter(GetDlgItem(dlg, 7709));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].what, "serials");
    EXPECT_STREQ(sent[1].request.BankID, "1");

    EXPECT_EQ(sent[1].topic, CTopic(Item("RequestID", "", 2)));

    // A failure of the trader's request is shown, once; failures of requests answered
    // already, or made by others, are not.
    std::vector<std::string> shown;
    recorder->Subscribe(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
                        boost::function<void(const std::string&, const std::string&)>(
                            [&](const std::string& text, const std::string& title) { shown.push_back(title + ":" + text); }));
    const auto fail = [&](const char* name, int request) {
        gateway.Post(Dispatcher::set_of(Item("CThostApiGatewayError", name), Item("RequestID", "", request)),
                     CVxParam(CVxTypeMsg("调用API出错", 10002)));
    };
    fail("ReqFromBankToFutureByFuture", 1);
    ASSERT_TRUE(Testing::PumpUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0], "银期操作失败:调用API出错");
    gateway.Post(Dispatcher::set_of(Item("CThostApiGateway", "OnRspQryTransferSerial"), Item("RequestID", "", 2)),
                 CVxParam(std::vector<VxDataType::CVxStructTransferDetail>()));
    bool done = false;
    recorder->Subscribe(CTopic(Item("TestDone", "", 0)), boost::function<void()>([&] { done = true; }));
    fail("ReqFromBankToFutureByFuture", 1);  // told already
    fail("ReqQryTransferSerial", 2);         // answered
    fail("ReqFromFutureToBankByFuture", 0);  // another asker's
    recorder->Post(CTopic(Item("TestDone", "", 0)));  // delivered after the failures
    ASSERT_TRUE(Testing::PumpUntil([&] { return done; }));
    EXPECT_EQ(shown.size(), 1u) << "a failure the trader did not ask for was shown: " << shown.back();
    CDialogTransferMoney::SetGatewayCalls(TransferGatewayCalls());
}

TEST_F(Dialogs, TransferListKeepsOneRowPerTransferAndWidensTheDialog) {
    CDialogTransferMoney dlg;
    ASSERT_TRUE(dlg.Create(0));
    CVxListCtrlTransferDetail& list = dlg.TransferList();
    ASSERT_TRUE(list.IsWindow());
    ASSERT_EQ(list.GetColumnCount(), 6);
    ListCtrl::CListColumn amount;
    ASSERT_TRUE(list.GetColumn(3, amount));
    EXPECT_EQ(amount.title, "发生金额");
    EXPECT_EQ(amount.flags & ListCtrl::ITEM_FLAGS_RIGHT, ListCtrl::ITEM_FLAGS_RIGHT);

    using VxDataType::CVxStructTransferDetail;
    CVxStructTransferDetail in;
    in.TradeDateTime.SetDate(2024, 1, 5);
    in.TradeDateTime.SetTime(10, 0, 0);
    in.FutureSerial = 5;
    in.BankSerial = "0000000005";
    in.BankAccount = "6222020200000000001";
    in.TradeCode = VxDataType::CVxEnumTradeCode::BankToFuture;
    in.TradeAmount.value = 100;
    in.ErrorMsg = "转账成功";
    CVxStructTransferDetail out = in;
    out.FutureSerial = 6;
    out.BankSerial = "0000000006";
    out.TradeCode = VxDataType::CVxEnumTradeCode();  // a code the gateway did not know
    CVxStructTransferDetail again = in;  // the same transfer reported again
    again.TradeAmount.value = 12345.6;
    Dispatcher::CDispatcherAgentWindow gateway("CThostApiGateway");
    auto publish = [&](const std::vector<CVxStructTransferDetail>& rows) {
        gateway.Post(CTopic(Item("CThostApiGateway", "OnRspQryTransferSerial")), CVxParam(rows));
    };
    auto width = [&] {
        RECT rc;
        dlg.GetWindowRect(&rc);
        return rc.right - rc.left;
    };
    // Widened as far as the work area shows it with its frame (the off-screen one is 800
    // wide): what the list takes more scrolls in the dialog.
    const auto widened = [&] {
        RECT area{}, window{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        const RECT frame = Testing::WindowFrameRect(dlg);
        dlg.GetWindowRect(&window);
        const int frameWidth = (frame.right - frame.left) - (window.right - window.left);
        return std::min<int>(CDialogTransferMoney::kExpandedWidth, area.right - area.left - frameWidth);
    };

    // The list and its button are shown only with the list, so the keyboard never goes
    // into the part cut off.
    dlg.ShowWindow(SW_SHOW);
    auto listShown = [&] {
        return (GetWindowStyle(list) & WS_VISIBLE) && (GetWindowStyle(GetDlgItem(dlg, 7710)) & WS_VISIBLE);
    };
    EXPECT_FALSE(listShown());

    // One row per key: the later record in the place of the first; the dialog widens.
    publish({in, out, again});
    ASSERT_TRUE(Testing::PumpUntil([&] { return list.GetCount() == 2; }));
    EXPECT_TRUE(listShown());
    EXPECT_EQ(list.IndexOfRow(in), 0);
    EXPECT_EQ(list.IndexOfRow(out), 1);
    const std::vector<std::string> cells = {"5", "6222020200000000001", "银行资金转期货", "12,345.60", "2024/01/05 10:00:00",
                                            "转账成功"};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(list.GetItemText(0, column), cells[static_cast<std::size_t>(column)]) << column;
    EXPECT_EQ(list.GetItemText(1, 2), "未知交易编码");
    EXPECT_EQ(width(), widened());

    // "隐藏" narrows the dialog and keeps the rows; the keyboard comes back to the button
    // that brings the list. The next answer refills and widens.
    SetFocus(GetDlgItem(dlg, 7710));
    Testing::ClickCenter(GetDlgItem(dlg, 7710));
    EXPECT_EQ(width(), CDialogTransferMoney::kCollapsedWidth);
    EXPECT_FALSE(listShown());
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 7709));
    EXPECT_EQ(list.GetCount(), 2);
    publish({out});
    ASSERT_TRUE(Testing::PumpUntil([&] { return list.GetCount() == 1; }));
    EXPECT_EQ(list.IndexOfRow(out), 0);
    EXPECT_EQ(list.IndexOfRow(in), -1);
    EXPECT_EQ(width(), widened());
    publish({});  // an answer without transfers empties the list
    ASSERT_TRUE(Testing::PumpUntil([&] { return list.GetCount() == 0; }));
}

TEST_F(Dialogs, GuideStepsThroughTheShippedPagesAndBack) {
    const std::string folder = ShippedConfigFolder("vxguide_ui_");

    CDialogGuide guide;
    ASSERT_TRUE(guide.Create(0));
    guide.Start();
    EXPECT_EQ(guide.Current().page, "welcome");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(guide, 1245)));
    EXPECT_NE(GetWindowText(GetDlgItem(guide, 1224)).find("□ 使用标准界面配色"), std::string::npos);
    guide.ClickChoice(0);
    EXPECT_NE(GetWindowText(GetDlgItem(guide, 1224)).find("■ 使用标准界面配色"), std::string::npos);

    BOOL handled = TRUE;
    guide.OnNext(0, 1246, 0, handled);
    EXPECT_EQ(guide.Current().page, "order");
    EXPECT_EQ(guide.Current().collected, (std::set<std::string>{"skin_normal"}));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(guide, 1245)));
    guide.OnNext(0, 1246, 0, handled);
    guide.OnNext(0, 1246, 0, handled);
    EXPECT_EQ(guide.Current().page, "end");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(guide, 1246)));  // a last page

    guide.OnBack(0, 1245, 0, handled);
    guide.OnBack(0, 1245, 0, handled);
    guide.OnBack(0, 1245, 0, handled);
    EXPECT_EQ(guide.Current().page, "welcome");
    EXPECT_TRUE(guide.Current().collected.empty());  // the flags from before the page
    EXPECT_EQ(guide.PageTicks(), (std::set<std::string>{"normal"}));  // its ticks shown again
    EXPECT_NE(GetWindowText(GetDlgItem(guide, 1224)).find("■ 使用标准界面配色"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// The guide by keys: Tab reaches the page's choices (its links) one after the other and
// goes on to the buttons after the last; Space or Enter ticks the choice the keyboard is
// on, which keeps the keyboard; the buttons are pressed with Space.
TEST_F(Dialogs, TheGuidesChoicesAreReachedAndTickedByKeys) {
    const std::string folder = ShippedConfigFolder("vxguide_keys_");

    CDialogGuide guide;
    ASSERT_TRUE(guide.Create(0));
    guide.Start();
    SetActiveWindow(guide);
    const HWND finish = GetDlgItem(guide, 1247), view = GetDlgItem(guide, 1224);
    ASSERT_TRUE(Testing::PumpUntil([&] {
        SetFocus(finish);
        return GetFocus() == finish;
    }));
    auto press = [](UINT vk, UINT mods = 0) {
        Testing::PressKey(GetFocus(), vk, mods);
        Testing::Pump();
    };
    press(VK_TAB);
    ASSERT_EQ(GetFocus(), view) << "Tab does not reach the page";
    press(VK_SPACE);
    EXPECT_EQ(guide.PageTicks(), (std::set<std::string>{"normal"}));
    EXPECT_EQ(GetFocus(), view);
    press(VK_RETURN);
    EXPECT_TRUE(guide.PageTicks().empty()) << "the keyboard left the choice when the page was shown again";
    press(VK_SPACE);
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(guide, IDCANCEL)) << "the page's one choice is its last";
    press(VK_TAB);
    ASSERT_EQ(GetFocus(), GetDlgItem(guide, 1246));
    press(VK_SPACE);
    ASSERT_EQ(guide.Current().page, "order");

    // Backwards into the page: its last choice first, then the one before it.
    press(VK_TAB, MOD_SHIFT);
    press(VK_TAB, MOD_SHIFT);
    press(VK_TAB, MOD_SHIFT);
    ASSERT_EQ(GetFocus(), view);
    press(VK_SPACE);
    EXPECT_EQ(guide.PageTicks(), (std::set<std::string>{"noconfirm"}));
    press(VK_TAB, MOD_SHIFT);
    press(VK_SPACE);
    EXPECT_EQ(guide.PageTicks(), (std::set<std::string>{"confirm"}));
    press(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(GetFocus(), finish);
    press(VK_TAB, MOD_SHIFT);
    press(VK_SPACE);
    ASSERT_EQ(guide.Current().page, "prompt");
    EXPECT_EQ(guide.Current().collected, (std::set<std::string>{"order_confirm", "skin_normal"}));
    std::filesystem::remove_all(folder);
}

// The choice the keyboard is on is framed visibly: between the page pictured with the
// keyboard on its first choice and without the keyboard, the changed pixels outline the
// choice, each at a contrast of at least 3:1 to what it was.
TEST_F(Dialogs, TheGuidesChoiceWithTheKeyboardIsFramedVisibly) {
    const std::string folder = ShippedConfigFolder("vxguide_focus_");
    CDialogGuide guide;
    ASSERT_TRUE(guide.Create(0));
    guide.Start();
    SetActiveWindow(guide);
    const HWND finish = GetDlgItem(guide, 1247), view = GetDlgItem(guide, 1224);
    ASSERT_TRUE(Testing::PumpUntil([&] {
        SetFocus(view);
        return GetFocus() == view;
    }));
    Testing::Pump();
    HBITMAP focused = Testing::CaptureWindow(view);
    SetFocus(finish);
    Testing::Pump();
    HBITMAP unfocused = Testing::CaptureWindow(view);
    SIZE size{};
    GetBitmapSize(focused, &size);
    int changed = 0;
    RECT box{size.cx, size.cy, 0, 0};
    double least = 21;
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const double ratio = Skin::ContrastRatio(GetBitmapPixel(focused, x, y), GetBitmapPixel(unfocused, x, y));
            if (ratio <= 1.05) continue;
            ++changed;
            least = std::min(least, ratio);
            box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
        }
    }
    if (changed == 0 || least < 3.0) SaveBitmapFile(focused, "guide-choice-focused.png");
    DeleteObject(focused);
    DeleteObject(unfocused);
    ASSERT_GT(changed, 0) << "the keyboard's choice looks as the others do";
    // A frame round the choice: as wide and as high as the box it marks, all of it
    // standing out.
    EXPECT_GE(box.right - box.left, 10);
    EXPECT_GE(box.bottom - box.top, 10);
    EXPECT_GE(changed, 2 * (box.right - box.left) + 2 * (box.bottom - box.top) - 4) << changed << " pixels changed";
    EXPECT_GE(least, 3.0);
    std::filesystem::remove_all(folder);
}

// The report dialog over the shipped style sheet, with the user-function graph standing
// in: answers are posted as the graph posts them.
class ReportDialog : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        Utility::SetModuleFolder(std::string(VX_SOURCE_DIR) + "/resources");
        ASSERT_TRUE(report.Create(0));
        report.ShowDialog();
    }
    void TearDown() override {
        CDialogReport::SetAnswerTimeout(10, 2);
        Utility::SetModuleFolder(std::string());
        Dialogs::TearDown();
    }
    static std::string Day(const FakeUserFunction::Call& call) {
        return call.param.get<VxDataType::CVxTypeDate>()->ToString();
    }
    void Answer(const FakeUserFunction::Call& call, const CVxParam& param) {
        recorder->Post(Dispatcher::set_of(Item("GUI_DialogQrySettlementInfo", "Show"), Item("TID", "", call.node)),
                       param);
    }
    // A statement of the call's day whose equity grows by 1000 a day.
    void AnswerStatement(const FakeUserFunction::Call& call) {
        const double start = 1000000 + 1000 * (std::stoi(Day(call)) % 100);
        Answer(call, CVxParam(VxDataType::CVxTypeSettlementInfo(
                         "日期：" + Day(call) + "\n资金状况\n期初结存： " + std::to_string(start) + " 期末结存： " +
                         std::to_string(start + 1000) + "\n")));
    }
    // Answers the calls made so far from `from` on, one after another as the dialog asks
    // for more, with `how` deciding each answer; the number of calls answered.
    std::size_t AnswerAll(std::size_t from, const std::function<void(const FakeUserFunction::Call&)>& how) {
        std::size_t next = from;
        while (Testing::PumpUntil([&] { return FakeUserFunction::Calls().size() > next; }, 1000)) {
            const FakeUserFunction::Call call = FakeUserFunction::Calls()[next++];
            how(call);
        }
        return next - from;
    }
    std::string Page() const { return GetWindowText(GetDlgItem(report, 8001)); }
    void Pick(int id, int year, int month, int day) {
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(year);
        st.wMonth = static_cast<WORD>(month);
        st.wDay = static_cast<WORD>(day);
        CDateTimePickerCtrl(GetDlgItem(report, id)).SetSystemTime(GDT_VALID, &st);
    }
    // "指定" with the week of Monday 2024/1/8 to Sunday 2024/1/14, run with "生成报告".
    void ReportOfAWeek() {
        Testing::ClickCenter(GetDlgItem(report, 1238));
        Pick(8003, 2024, 1, 8);
        Pick(8004, 2024, 1, 14);
        Testing::ClickCenter(GetDlgItem(report, IDOK));
    }

    CDialogReport report;
};

TEST_F(ReportDialog, TheDayIsShownAtOnceAndAWeekIsAskedAFewDaysAtATime) {
    report.QuickReport(0);  // no statement is asked for: the day is the core's
    EXPECT_EQ(report.Awaited(), 0);
    EXPECT_TRUE(FakeUserFunction::Calls().empty());
    ASSERT_FALSE(report.XmlPath().empty());
    EXPECT_TRUE(std::filesystem::exists(report.XmlPath()));
    EXPECT_EQ(report.XmlPath(), Utility::GetUserTempFilePath("Report_User.xml"));  // the private folder
    // The page the style sheet made, shown in the view.
    EXPECT_NE(Page().find("交易及账户报告"), std::string::npos);
    EXPECT_NE(Page().find("账户概要"), std::string::npos);

    // A week: seven earlier days, no more than a few of them waiting at a time; each
    // answer lets the next day be asked for.
    report.QuickReport(1);
    EXPECT_EQ(report.Awaited(), 7);
    // The date fields show the week the report covers (without a core, up to today).
    auto shown = [](int daysBack) {
        VxDataType::CVxTypeDateTime day;
        day.SetNow();
        day.time -= daysBack * 86400;
        const std::tm t = day.ToTm();
        return std::to_string(t.tm_year + 1900) + "/" + std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday);
    };
    EXPECT_EQ(GetWindowText(GetDlgItem(report, 8003)), shown(7));
    EXPECT_EQ(GetWindowText(GetDlgItem(report, 8004)), shown(0));
    ASSERT_EQ(FakeUserFunction::Calls().size(), static_cast<std::size_t>(CDialogReport::kQueriesInFlight));
    EXPECT_EQ(FakeUserFunction::Calls()[0].pin, "QrySettlementInfo");
    EXPECT_TRUE(Page().empty());  // nothing shown while statements are awaited
    EXPECT_EQ(AnswerAll(0, [&](const FakeUserFunction::Call& call) { AnswerStatement(call); }), 7u);
    ASSERT_TRUE(Testing::PumpUntil([&] { return report.Received() == 7; }));
    EXPECT_EQ(report.Data().Accounts().size(), 7u);
    EXPECT_EQ(Page().find("缺少结算单"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Utility::GetUserTempFilePath("ReportCurve.png")));
    // The curve's range on the page: the first statement's start to the last one's end.
    EXPECT_NE(Page().find("权益曲线"), std::string::npos);

    // The section settings off: no summary, so no curve is left behind either.
    CConfig::GetInstance().m_bReportSummary = false;
    report.QuickReport(0);
    CConfig::GetInstance().m_bReportSummary = true;
    EXPECT_EQ(Page().find("账户概要"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Utility::GetUserTempFilePath("ReportCurve.png")));
}

TEST_F(ReportDialog, EveryDayIsAnsweredOnceAndTheMissingTradingDaysAreNamedWithTheReason) {
    ReportOfAWeek();
    std::vector<std::string> days;
    AnswerAll(0, [&](const FakeUserFunction::Call& call) {
        days.push_back(Day(call));
        switch (days.size()) {
        case 2: Answer(call, CVxParam(CVxTypeMsg("调用API出错", 3))); break;  // the graph's failure answer
        case 3:  // no statement that day
        case 6:  // nor on the weekend
        case 7: Answer(call, CVxParam(VxDataType::CVxTypeSettlementInfo(""))); break;
        case 4: Answer(call, CVxParam(VxDataType::CVxTypeSettlementInfo("说明\n"))); break;
        default: AnswerStatement(call);
        }
    });
    ASSERT_EQ(days, (std::vector<std::string>{"20240108", "20240109", "20240110", "20240111", "20240112", "20240113",
                                              "20240114"}));
    ASSERT_TRUE(Testing::PumpUntil([&] { return report.Received() == 7; }));
    const std::string page = Page();
    EXPECT_NE(page.find("缺少结算单的日期（共 3 天"), std::string::npos) << page;
    EXPECT_NE(page.find("20240109\n查询失败：调用API出错"), std::string::npos) << page;
    EXPECT_NE(page.find("20240110\n无结算单"), std::string::npos);
    EXPECT_NE(page.find("20240111\n结算单中没有资金状况"), std::string::npos);
    const std::string missing = page.substr(page.find("缺少结算单"), page.find("账户概要") - page.find("缺少结算单"));
    for (const char* day : {"20240108", "20240113", "20240114"}) EXPECT_EQ(missing.find(day), std::string::npos) << page;
    EXPECT_TRUE(errors.empty());  // a failed day is no message box

    // A failure answered to a statement query that takes none goes to the message box.
    FakeUserFunction::Calls().clear();
    std::vector<std::string> texts;
    ASSERT_TRUE(::Dialogs::QueryStatement(report, VxDataType::CVxTypeDate("20240102"),
                                          [&](const VxDataType::CVxTypeSettlementInfo& t) { texts.push_back(t); }));
    Answer(FakeUserFunction::Calls().at(0), CVxParam(CVxTypeMsg("调用API出错", 3)));
    Answer(FakeUserFunction::Calls().at(0), CVxParam(VxDataType::CVxTypeSettlementInfo("late")));  // once only
    ASSERT_TRUE(Testing::PumpUntil([&] { return errors.size() == 1; }));
    Testing::Pump();
    EXPECT_EQ(errors[0].text, "调用API出错");
    EXPECT_TRUE(texts.empty());
}

// The broker answers the days before the account's first statement without any: days the
// account did not have are not named missing. After the first statement, a day without one
// is; and a day whose query failed is named wherever it falls.
TEST_F(ReportDialog, DaysBeforeTheAccountsFirstStatementAreNotNamedMissing) {
    ReportOfAWeek();
    AnswerAll(0, [&](const FakeUserFunction::Call& call) {
        const std::string day = Day(call);
        if (day == "20240108") Answer(call, CVxParam(CVxTypeMsg("调用API出错", 3)));
        else if (day == "20240110" || day == "20240112") AnswerStatement(call);
        else Answer(call, CVxParam(VxDataType::CVxTypeSettlementInfo("")));
    });
    ASSERT_TRUE(Testing::PumpUntil([&] { return report.Received() == 7; }));
    const std::string page = Page();
    EXPECT_NE(page.find("缺少结算单的日期（共 2 天"), std::string::npos) << page;
    EXPECT_NE(page.find("20240108\n查询失败：调用API出错"), std::string::npos) << page;
    EXPECT_NE(page.find("20240111\n无结算单"), std::string::npos) << page;
    EXPECT_EQ(page.find("20240109"), std::string::npos) << page;

    // An account with no statement in the period at all is newer than the period's days.
    FakeUserFunction::Calls().clear();
    ReportOfAWeek();
    AnswerAll(0, [&](const FakeUserFunction::Call& call) { Answer(call, CVxParam(VxDataType::CVxTypeSettlementInfo(""))); });
    ASSERT_TRUE(Testing::PumpUntil([&] { return report.Received() == 7; }));
    EXPECT_EQ(Page().find("缺少结算单"), std::string::npos) << Page();
}

// A period into the year after the calendar's last (here a calendar of 2026 alone): its
// weekdays without a statement may be holidays, so they are named as days the calendar
// does not cover, not as missing; New Year's Day, on its fixed date, is closed in any
// year. The trader's own calendar file in the user folder then makes them known.
TEST_F(ReportDialog, DaysOfAYearTheCalendarDoesNotCoverAreNotCalledMissingUntilItsFileAddsThem) {
    VxTest::TempDir folder;
    std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/resources/config", folder / "config",
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(Platform::WriteFileAtomic(
        folder / "config/TradingCalendar.xml",
        "<calendar><year value='2026'><closed from='20261001' to='20261007' name='国庆节'/></year></calendar>"));
    std::filesystem::copy_file(std::string(VX_SOURCE_DIR) + "/resources/report.xslt", folder / "report.xslt");
    Utility::SetModuleFolder(folder.path.string());  // the user folder too: it may be written
    // The trading day after the period: every day of it is asked for.
    CVxCore::Shutdown();
    CVxCore::CreateInstance(nullptr, "");
    VxDataType::CVxTypeDateTime tradingDay;
    tradingDay.SetDateFromText("20270111");
    CVxCore::GetInstance().SetTradingDay(tradingDay);
    auto run = [&] {
        FakeUserFunction::Calls().clear();
        Testing::ClickCenter(GetDlgItem(report, 1238));
        Pick(8003, 2026, 12, 28);
        Pick(8004, 2027, 1, 10);
        Testing::ClickCenter(GetDlgItem(report, IDOK));
        // The broker's statements end with 2026.
        const std::size_t asked = AnswerAll(0, [&](const FakeUserFunction::Call& call) {
            if (Day(call) <= "20261231") AnswerStatement(call);
            else Answer(call, CVxParam(VxDataType::CVxTypeSettlementInfo("")));
        });
        EXPECT_EQ(asked, 14u);
        EXPECT_TRUE(Testing::PumpUntil([&] { return report.Received() == 14; }));
        return Page();
    };
    const std::string uncovered = run();
    EXPECT_NE(uncovered.find("交易日历未收录的日期（共 5 天"), std::string::npos) << uncovered;
    for (const char* day : {"20270104", "20270108"}) EXPECT_NE(uncovered.find(day), std::string::npos) << day;
    EXPECT_EQ(uncovered.find("20270101"), std::string::npos);  // 元旦 stays closed
    EXPECT_EQ(uncovered.find("20270102"), std::string::npos);  // and so do weekends
    EXPECT_EQ(uncovered.find("缺少结算单"), std::string::npos);

    ASSERT_TRUE(Platform::WriteFileAtomic(
        folder / "TradingCalendar.xml",
        "<calendar><year value='2027'><closed from='20270101' to='20270103' name='元旦'/></year></calendar>"));
    const std::string known = run();
    EXPECT_NE(known.find("缺少结算单的日期（共 5 天"), std::string::npos) << known;
    EXPECT_EQ(known.find("20270101"), std::string::npos);
    EXPECT_EQ(known.find("交易日历未收录"), std::string::npos);
    CVxCore::Shutdown();
}

TEST_F(ReportDialog, ARunGivesUpAtItsTimeOutWhichGrowsWithTheDays) {
    EXPECT_GT(CDialogReport::AnswerTimeout(31), CDialogReport::AnswerTimeout(7));
    CDialogReport::SetAnswerTimeout(0.3, 0.01);
    ReportOfAWeek();
    std::size_t answered = 0;
    AnswerAll(0, [&](const FakeUserFunction::Call& call) {
        if (++answered <= 2) AnswerStatement(call);  // then the broker says nothing more
    });
    ASSERT_TRUE(Testing::PumpUntil([&] { return Page().find("查询超时") != std::string::npos; }));
    EXPECT_EQ(report.Received(), 2);
    // Wednesday to Friday; the weekend had no trading to miss.
    EXPECT_NE(Page().find("缺少结算单的日期（共 3 天"), std::string::npos) << Page();
    EXPECT_EQ(Page().find("20240113"), std::string::npos);
    EXPECT_EQ(report.Data().Accounts().size(), 2u);
}

TEST_F(ReportDialog, PickedDatesAreCappedWithAMessageAndAnEarlierRunIsDropped) {
    // "指定" with a range of 200 days long past, run with "生成报告".
    Testing::ClickCenter(GetDlgItem(report, 1238));
    Pick(8003, 2023, 1, 1);
    Pick(8004, 2023, 7, 19);
    Testing::ClickCenter(GetDlgItem(report, IDOK));
    EXPECT_EQ(report.Period(), 3);
    EXPECT_EQ(report.Awaited(), CDialogReport::kMaxDays);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0].code, -1);
    EXPECT_NE(errors[0].text.find("20230419 至 20230719"), std::string::npos) << errors[0].text;
    EXPECT_EQ(GetWindowText(GetDlgItem(report, 8003)), "2023/4/19");  // the range the report covers
    const std::vector<FakeUserFunction::Call> earlier = FakeUserFunction::Calls();
    ASSERT_EQ(earlier.size(), static_cast<std::size_t>(CDialogReport::kQueriesInFlight));
    EXPECT_EQ(Day(earlier[0]), "20230419");

    // Asked again before any answer came: the earlier run's answers neither count nor
    // complete the new one.
    report.QuickReport(1);
    for (const auto& call : earlier) AnswerStatement(call);
    Testing::Pump();
    EXPECT_EQ(report.Received(), 0);
    EXPECT_EQ(AnswerAll(earlier.size(), [&](const FakeUserFunction::Call& call) { AnswerStatement(call); }), 7u);
    ASSERT_TRUE(Testing::PumpUntil([&] { return report.Received() == 7; }));

    // Days that cannot be asked for are named at once.
    CVxNodeManager empty;
    ::Dialogs::SetNodeManager(&empty);
    report.QuickReport(1);
    EXPECT_EQ(report.Received(), 7);
    EXPECT_NE(Page().find("\n无法发出查询"), std::string::npos);
    ::Dialogs::SetNodeManager(nodes.get());
}

// Part of a statement as the broker prints it: a summary line of two labels and a table
// with Chinese and English title rows. Every "|" of the table is at the same column
// when an ideograph takes two.
const char kStatementExcerpt[] =
    "期初结存 Balance b/f：                    1000000.00  基础保证金 Initial Margin：                     0.00\r\n"
    "出 入 金 Deposit/Withdrawal：                   0.00  期末结存 Balance c/f：                    1000624.10\r\n"
    "                        持仓明细 Positions Detail\r\n"
    "------------------------------------------------------------------------------------------------------\r\n"
    "| 交易所 |      品种      |      合约      |开仓日期 |投/保|买/卖| 持仓量 |    开仓价     |   昨结算   |\r\n"
    "|Exchange|    Product     |   Instrument   |Open Date| S/H | B/S |Position|Pos. Open Price| Prev. Sttl |\r\n"
    "------------------------------------------------------------------------------------------------------\r\n"
    "|上期所  |螺纹钢          |rb2405          | 20231229|投   |买   |       2|        3790.00|     3795.00|\r\n"
    "|大商所  |豆粕            |m2405           | 20240102|投   |卖   |       1|        3299.00|     3300.00|\r\n"
    "|郑商所  |白糖            |SR405           | 20240102|保   |卖   |       1|        6400.00|     6410.00|\r\n";

TEST_F(Dialogs, StatementColumnsLineUpInBothStatementDialogs) {
    // The confirmation after login and the query, each showing the statement as the
    // graph answers it.
    CDialogSettlementInfo confirmation;
    ASSERT_TRUE(confirmation.Create(0));
    Dispatcher::CDispatcherAgentWindow node("GUI_DialogSettlementInfo");
    node.Post(CTopic(Item("GUI_DialogSettlementInfo", "Show")), CVxParam(VxDataType::CVxTypeSettlementInfo(kStatementExcerpt)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return confirmation.IsWindowVisible(); }));
    CDialogQuerySettlementInfo query;
    ASSERT_TRUE(query.Create(0));
    query.ShowWindow(SW_SHOW);
    Testing::ClickCenter(GetDlgItem(query, IDOK));
    ASSERT_EQ(FakeUserFunction::Calls().size(), 1u);
    recorder->Post(Dispatcher::set_of(Item("GUI_DialogQrySettlementInfo", "Show"), Item("TID", "", FakeUserFunction::Calls()[0].node)),
                   CVxParam(VxDataType::CVxTypeSettlementInfo(kStatementExcerpt)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return query.StatementText() == kStatementExcerpt; }));

    // Each shown with its text and with only its bars: every bar is at the same place
    // in both pictures, so the columns of every row line up.
    const std::pair<HWND, const char*> dialogs[] = {{confirmation, "settlement-confirmation.png"},
                                                    {query, "settlement-query.png"}};
    for (const auto& [dialog, picture] : dialogs) {
        SCOPED_TRACE(picture);
        SetWindowPos(dialog, 0, 0, 0, 900, 400, SWP_NOMOVE | SWP_NOZORDER);  // every column in view
        Testing::Pump();
        EXPECT_TRUE(Testing::SaveWindowImage(dialog, (std::filesystem::current_path() / picture).string()));
        int barPixels = 0;
        EXPECT_EQ(TestStatement::MisplacedBarPixels(GetDlgItem(dialog, 7601), kStatementExcerpt, barPixels), 0);
        EXPECT_GT(barPixels, 6 * 11 * 5);  // six rows of eleven bars, each several pixels tall
    }
}

// 查期货账户资金: the account's figures in the text box, each label with its sign and
// full-width blanks nine characters wide and each figure right-aligned in 20, and the
// note on the position profit that the broker's rule leaves out of the available funds.
TEST_F(Dialogs, TheAccountTextLinesUpAndNotesTheProfitTheRuleLeavesOut) {
    CDialogTextBox box;
    ASSERT_TRUE(box.Create(0));
    CVxCore::Shutdown();
    CVxCore::CreateInstance(nullptr, "");
    VxDataType::CVxStructAccount account;
    account.FromApi = 1;
    account.PreBalance = VxDataType::CVxTypeMoney(1000000);
    account.Deposit = VxDataType::CVxTypeMoney(50000);
    account.Withdraw = VxDataType::CVxTypeMoney(20000);
    account.CloseProfit = VxDataType::CVxTypeMoney(1200.5);
    account.Commission = VxDataType::CVxTypeMoney(36.6);
    account.CurrMargin = VxDataType::CVxTypeMoney(12345.67);
    account.FrozenMargin = VxDataType::CVxTypeMoney(3000);
    account.Balance = VxDataType::CVxTypeMoney(1031463.9);
    account.Available = VxDataType::CVxTypeMoney(1016118.23);
    account.WithdrawQuota = VxDataType::CVxTypeMoney(1015000);
    Dispatcher::CDispatcherAgentWindow sender("TestSender");
    auto show = [&](int rule, double positionProfit) {
        CVxCore::GetInstance().SetFloatProfitAlgorithm(VxDataType::CVxEnumFloatProfitAlgorithm(rule));
        account.PositionProfit = VxDataType::CVxTypeMoney(positionProfit);
        SetDlgItemText(box, 7201, "");
        sender.Post(CTopic(Item("GUI_TextBox", "ShowAccount", 0)), CVxParam(account));
        EXPECT_TRUE(Testing::PumpUntil([&] { return !GetDlgItemText(box, 7201).empty(); }));
        return GetDlgItemText(box, 7201);
    };

    const std::string text = show('1', 300);
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_EQ(GetWindowText(box), "期货资金账户详情");
    const std::string equals(42, '='), hyphens(42, '-');
    const std::string expected = equals + "\r\n"
        "  上次结算准备金：　        1,000,000.00\r\n"
        "- 上次信用额度：　　                0.00\r\n"
        "- 上次质押金额：　　                0.00\r\n"
        "+ 质押金额：　　　　                0.00\r\n"
        "- 今日出金：　　　　           20,000.00\r\n"
        "+ 今日入金：　　　　           50,000.00\r\n" + hyphens + "\r\n"
        "= 静态权益：　　　　        1,030,000.00\r\n"
        "+ 平仓盈亏：　　　　            1,200.50\r\n"
        "+ 持仓盈亏：　　　　              300.00\r\n"
        "- 手续费：　　　　　               36.60\r\n" + hyphens + "\r\n"
        "= 动态权益：　　　　        1,031,463.90\r\n"
        "- 占用保证金：　　　           12,345.67\r\n"
        "- 冻结保证金：　　　            3,000.00\r\n"
        "- 冻结手续费：　　　                0.00\r\n"
        "- 交割保证金：　　　                0.00\r\n"
        "+ 信用金额：　　　　                0.00\r\n" + hyphens + "\r\n"
        "= 可用资金：　　　　        1,016,118.23\r\n" + equals + "\r\n\r\n" + equals + "\r\n"
        "  保底资金：　　　　                0.00\r\n"
        "  可取资金：　　　　        1,015,000.00\r\n" + equals + "\r\n\t\t\t  ";
    EXPECT_EQ(text, expected);

    // The note follows the position profit wherever the rule leaves it out of the
    // available funds: gains under '2', losses under '3', everything under '4'.
    const struct {
        int rule;
        double profit;
        bool noted;
    } cases[] = {{'1', 300, false}, {'1', -300, false}, {'2', 300, true},  {'2', 0, false},  {'2', -300, false},
                 {'3', -300, true}, {'3', 300, false},  {'3', 0, false},   {'4', 0, true},   {'4', -300, true}};
    for (const auto& c : cases) {
        const std::string shown = show(c.rule, c.profit);
        const std::size_t line = shown.find("+ 持仓盈亏：");
        ASSERT_NE(line, std::string::npos);
        const std::string profitLine = shown.substr(line, shown.find("\r\n", line) - line);
        const std::string figure = VxDataType::CVxTypeMoney(c.profit).ToString();
        EXPECT_EQ(profitLine, "+ 持仓盈亏：　　　　" + std::string(20 - figure.size(), ' ') + figure +
                                  (c.noted ? "(不计入可用资金)" : ""))
            << "rule " << static_cast<char>(c.rule) << ", profit " << c.profit;
    }
    CVxCore::Shutdown();
}

// The HTML notice box: trading notices gather, newest (greatest) first and each once,
// until the box is closed; a broker notice shows below them without joining them; with
// the trading-notice prompt off the notices still gather but the box stays hidden.
TEST_F(Dialogs, TheNoticeBoxGathersTradingNoticesUntilItIsClosed) {
    CConfig::GetInstance().m_bPromptTradingNotice = true;
    CDialogHTML box;
    ASSERT_TRUE(box.Create(0));
    Dispatcher::CDispatcherAgentWindow sender("TestSender");
    auto post = [&](const char* value, const std::string& text) {
        sender.Post(CTopic(Item("GUI_HTMLBox", value, 0)), CVxParam(text));
        Testing::Pump();
        Testing::Pump();
    };
    // What the view shows, a line a line.
    auto shown = [&] {
        std::string text = GetWindowText(GetDlgItem(box, 1224));
        for (std::size_t at; (at = text.find("\u2028")) != std::string::npos;) text.replace(at, 3, "\n");
        return text;
    };

    post("AppendHTML", "09:01:00: 上期所铜期货合约保证金调整");
    post("AppendHTML", "09:00:00: 大商所夜盘时间调整\r\n自下周起");
    post("AppendHTML", "09:01:00: 上期所铜期货合约保证金调整");
    post("AppendHTML", "");
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_EQ(GetWindowText(box), "交易通知");
    EXPECT_EQ(shown(), "09:01:00: 上期所铜期货合约保证金调整\n09:00:00: 大商所夜盘时间调整\n自下周起");

    post("HTML", "结算价 < 开盘价 & 涨停");
    EXPECT_EQ(GetWindowText(box), "通知");
    EXPECT_EQ(shown(), "09:01:00: 上期所铜期货合约保证金调整\n09:00:00: 大商所夜盘时间调整\n自下周起\n\n结算价 < 开盘价 & 涨停");
    EXPECT_EQ(box.TradingNotices().size(), 2u) << "a broker notice is no trading notice";

    // Closing empties what was gathered: the next trading notice starts a page of its own.
    Testing::ClickCenter(GetDlgItem(box, IDOK));
    EXPECT_FALSE(box.IsWindowVisible());
    post("HTML", "欢迎");
    EXPECT_EQ(shown(), "欢迎");
    Testing::ClickCenter(GetDlgItem(box, IDOK));

    CConfig::GetInstance().m_bPromptTradingNotice = false;
    post("AppendHTML", "10:00:00: 郑商所白糖交割通知");
    EXPECT_FALSE(box.IsWindowVisible()) << "the prompt is off";
    CConfig::GetInstance().m_bPromptTradingNotice = true;
    post("AppendHTML", "10:05:00: 中金所保证金调整");
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_EQ(shown(), "10:05:00: 中金所保证金调整\n10:00:00: 郑商所白糖交割通知") << "the notice of the hidden box was lost";
}

}  // namespace
