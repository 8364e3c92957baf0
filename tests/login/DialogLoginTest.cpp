// The login dialog: the server choice and the settings it shows, an unreadable broker
// list, the login request it starts through the node manager with the graph's reports
// shown or ignored, the time-out, the keys, "退出", both passwords shown only as masks, and
// the server-configuration entry.
#include <boost/tuple/tuple.hpp>

#include <filesystem>

#include "LoginUiFixture.h"
#include "SamePicture.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "VxTestNodes.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "login/DialogLogin.h"
#include "settings/ProductName.h"

using namespace LoginTest;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

using LoginTuple = boost::tuple<std::vector<std::string>, std::vector<std::string>, CVxTypeBrokerID, CVxTypeUserID,
                                CVxTypePassword, CVxTypePassword>;

// Stands in for the windows the login dialog talks to: the login graph's reports go out
// from here, quit requests and message-box texts come in.
class CLoginPeers : public Dispatcher::CDispatcherAgentWindow {
public:
    CLoginPeers() : CDispatcherAgentWindow("LoginTestPeers") {
        Subscribe<void(const int&)>(CTopic(Item("GUI_MainFrame", "Quit")), [this](const int& code) { quits.push_back(code); });
        Subscribe<void(const boost::tuple<std::string, std::string>&)>(
            CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
            [this](const boost::tuple<std::string, std::string>& shown) { texts.push_back(shown.get<0>()); });
        Subscribe<void(const std::string&)>(CTopic(Item("GUI_MESSAGEBOX", "Withdraw", 2)),
                                            [this](const std::string& text) { withdrawn.push_back(text); });
    }
    // A report of the login graph instance `id`.
    void Report(const std::string& key, const std::string& value, long id, VxDataType::CVxParam param) {
        Post(Dispatcher::set_of(Item(key, value), Item("TID", "", static_cast<int>(id))), std::move(param));
    }
    void Progress(long id, const std::string& text) { Report("GUI_DialogLogin", "Progress", id, VxDataType::CVxParam(text)); }
    std::vector<int> quits;
    std::vector<std::string> texts;
    std::vector<std::string> withdrawn;
};

class LoginDialog : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        LoginCalls().clear();
        nodes.RegisterSample(TEST_LoginProcess::Prototype());
    }
    void TearDown() override {
        if (dialog) dialog.reset();
        DialogFixture::TearDown();
    }
    // Makes and shows the dialog over the current broker file.
    CDialogLogin& Open() {
        dialog = std::make_unique<CDialogLogin>();
        dialog->m_pNodeManager = &nodes;
        dialog->m_fnSetTitleBarText = [this](const std::string& text) { titles.push_back(text); };
        dialog->m_fnLoginSuccess = [this](const CVxStructInvestor&) { ++successes; };
        EXPECT_TRUE(dialog->Create(0));
        dialog->ShowWindow(SW_SHOW);
        Testing::Pump();
        return *dialog;
    }
    std::vector<std::string> ServerChoice() {
        CComboBox box(dialog->GetDlgItem(CDialogLogin::IDC_SERVER));
        std::vector<std::string> texts;
        for (int i = 0; i < box.GetCount(); ++i) texts.push_back(box.GetLBText(i));
        return texts;
    }
    int Selected() { return CComboBox(dialog->GetDlgItem(CDialogLogin::IDC_SERVER)).GetCurSel(); }
    void Choose(int entry) {
        CComboBox box(dialog->GetDlgItem(CDialogLogin::IDC_SERVER));
        box.SetCurSel(entry);
        SendMessage(*dialog, WM_COMMAND, MAKEWPARAM(CDialogLogin::IDC_SERVER, CBN_SELCHANGE), static_cast<LPARAM>(box.m_hWnd));
    }
    HWND PasswordEdit() { return GetWindow(dialog->GetDlgItem(CDialogLogin::IDC_PASSWORD), GW_CHILD); }
    void Type(int id, const std::string& text) { SetWindowText(dialog->GetDlgItem(id), text); }
    std::string Status() { return dialog->GetDlgItemText(CDialogLogin::IDC_STATUS); }
    int Bar() { return CProgressBarCtrl(dialog->GetDlgItem(CDialogLogin::IDC_PROGRESS)).GetPos(); }
    bool InputsEnabled() {
        for (int id : {CDialogLogin::IDC_LOGIN, CDialogLogin::IDC_USER, CDialogLogin::IDC_PASSWORD,
                       CDialogLogin::IDC_ONE_TIME_PASSWORD, CDialogLogin::IDC_SERVER})
            if (!IsWindowEnabled(dialog->GetDlgItem(id))) return false;
        return true;
    }
    void ClickLogin() { Testing::ClickCenter(dialog->GetDlgItem(CDialogLogin::IDC_LOGIN)); }

    CVxNodeManager nodes;
    CLoginPeers peers;
    std::unique_ptr<CDialogLogin> dialog;
    std::vector<std::string> titles;
    int successes = 0;
};

}  // namespace

TEST_F(LoginDialog, ServerChoiceAndRememberedSettings) {
    WriteBrokers(kTwoBrokers);
    CConfig& config = CConfig::GetInstance();
    config.m_LoginUserID = "000009";  // not shown: "保存账号" is off
    config.m_ServerGroupID = 7;
    Open();
    EXPECT_EQ(ServerChoice(), (std::vector<std::string>{"甲-一区", "甲-二区", "主站", "代理及服务器配置..."}));
    EXPECT_EQ(Selected(), 0) << "a remembered entry beyond the list";
    EXPECT_EQ(dialog->GetDlgItemText(CDialogLogin::IDC_USER), "");
    EXPECT_EQ(dialog->GetDlgItemText(CDialogLogin::IDC_VERSION), "Vx 2.54K");
    EXPECT_EQ(Status(), "未登录");
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(CDialogLogin::IDC_USER));
    EXPECT_TRUE(boxes.empty());

    config.m_ServerGroupID = 2;
    config.m_bLoginSaveUser = true;
    Open();
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(dialog->GetDlgItemText(CDialogLogin::IDC_USER), "000009");
    EXPECT_EQ(IsDlgButtonChecked(*dialog, CDialogLogin::IDC_SAVE_USER), BST_CHECKED);
    EXPECT_TRUE(IsChild(dialog->GetDlgItem(CDialogLogin::IDC_PASSWORD), GetFocus())) << "a user code is there";

    config.m_ServerGroupID = -1;
    Open();
    EXPECT_EQ(Selected(), -1);
}

TEST_F(LoginDialog, UnreadableBrokerListAsksWhetherToQuit) {
    // A quote left out on the third line: the box names the file, the line and the fault.
    WriteGbkFile(BrokersPath(), "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root>\n"
                                "  <item BrokerID=\"1\" BrokerName=\"甲>\n  </item>\n</root>\n");
    Open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "读取服务器配置失败:\n" + BrokersPath() + ": 第 3 行第 22 列: 元素写法有误\n\n该文件已改名保留为 " +
                                 BrokersPath() + ".bad。\n\n是否退出程序？");
    EXPECT_EQ(boxes[0].caption, "错误");
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONERROR);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !peers.quits.empty(); }));
    EXPECT_EQ(peers.quits, std::vector<int>{0});
    EXPECT_TRUE(ServerChoice().empty());

    answers = {IDCANCEL};
    Open();
    EXPECT_EQ(ServerChoice(), std::vector<std::string>{"代理及服务器配置..."}) << "the user may still repair the list";
    Testing::Pump();
    EXPECT_EQ(peers.quits.size(), 1u);
    std::filesystem::remove(BrokersPath() + ".bad");
}

// A list that cannot be used offers the shipped servers in its place: a list that reads
// but lists no server ("<root />", brokers without groups) is told in a box that asks
// nothing; where the copy runs where it was built (its own list beside the programs) the
// build's copy of the shipped list is what it offers, for a list with a typo too.
TEST_F(LoginDialog, AListThatCannotBeUsedIsToldAndTheShippedServersOffered) {
    namespace fs = std::filesystem;
    VxTest::TempDir installed, data;
    const VxTest::ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    ASSERT_TRUE(WriteFileAtomic(installed / "config", "not a folder"));  // the user folder is apart
    WriteGbkFile(installed / "brokers.xml", BrokerFileText(kTwoBrokers));
    const std::string installedOwn = data / "VxTerminal/brokers.xml";
    const std::string built = ProgramFolder() / "shipped/brokers.xml";
    const std::vector<std::string> shipped{"甲-一区", "甲-二区", "主站", "代理及服务器配置..."};
    const std::vector<std::string> none{"代理及服务器配置..."};
    const std::string keep = "。要保留它们，请在“代理及服务器配置...”中点“确定”保存。";
    const std::string typo = "<item BrokerID=\"1\" BrokerName=\"甲>\n";
    struct Case {
        const char* what;
        bool installedCopy;
        bool buildsShipped;  // the built copy's program folder holds shipped/brokers.xml
        std::string own;     // the items of the trader's list; "typo" for one that does not parse
        std::string told;    // the box's text after the list's path
        unsigned type;
        std::vector<std::string> offered;
    } cases[] = {
        {"installed, <root />", true, false, "", "\n\n现在列出随程序提供的服务器 (" + installed / "brokers.xml" + ")" + keep,
         MB_OK | MB_ICONWARNING, shipped},
        {"installed, brokers without groups", true, false, "<item BrokerID=\"1\" BrokerName=\"甲\"/>\n",
         "\n\n现在列出随程序提供的服务器 (" + installed / "brokers.xml" + ")" + keep, MB_OK | MB_ICONWARNING, shipped},
        {"built, <root />", false, true, "", "\n\n现在列出随程序提供的服务器 (" + built + ")" + keep,
         MB_OK | MB_ICONWARNING, shipped},
        {"built, a typo", false, true, "typo",
         ": 第 3 行第 22 列: 元素写法有误\n\n该文件已改名保留为 " + BrokersPath() + ".bad；现在列出随程序提供的服务器 (" + built +
             ")。\n\n是否退出程序？",
         MB_OKCANCEL | MB_ICONERROR, shipped},
        {"a private copy without the shipped list, <root />", false, false, "",
         "\n\n请在“代理及服务器配置...”中添加服务器。", MB_OK | MB_ICONWARNING, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Utility::SetModuleFolder(c.installedCopy ? installed.path.string() : ProgramFolder().path.string());
        const std::string own = c.installedCopy ? installedOwn : BrokersPath();
        fs::create_directories(fs::path(own).parent_path());
        fs::remove_all(ProgramFolder() / "shipped");
        if (c.buildsShipped) {
            fs::create_directories(ProgramFolder() / "shipped");
            WriteGbkFile(built, BrokerFileText(kTwoBrokers));
        }
        fs::remove(own + ".bad");
        if (c.own == "typo") {
            WriteGbkFile(own, "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root>\n  " + typo + "  </item>\n</root>\n");
        } else {
            WriteGbkFile(own, BrokerFileText(c.own));
        }
        boxes.clear();
        answers = {IDCANCEL};
        Open();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string head = c.own == "typo" ? "读取服务器配置失败:\n" : "服务器配置中没有服务器:\n";
        EXPECT_EQ(boxes[0].text, head + own + c.told);
        EXPECT_EQ(boxes[0].type, c.type);
        EXPECT_EQ(ServerChoice(), c.offered);
        Testing::Pump();
        EXPECT_TRUE(peers.quits.empty());
        fs::remove(installedOwn);
    }
    fs::remove_all(ProgramFolder() / "shipped");
    Utility::SetModuleFolder(ProgramFolder().path.string());
}

TEST_F(LoginDialog, LoginRunsTheGraphAndFollowsItsReports) {
    WriteBrokers(kTwoBrokers);
    Open();
    Type(CDialogLogin::IDC_USER, "000001");
    SetWindowText(PasswordEdit(), "123456");
    CheckDlgButton(*dialog, CDialogLogin::IDC_SAVE_USER, BST_CHECKED);
    ClickLogin();

    ASSERT_EQ(LoginCalls().size(), 1u);
    const LoginTuple* login = LoginCalls()[0].payload.get<LoginTuple>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->get<0>(), (std::vector<std::string>{"tcp://10.0.0.1:41205", "tcp://10.0.0.2:41205"}));
    EXPECT_EQ(login->get<1>(), (std::vector<std::string>{"tcp://10.0.0.1:41213", "udp://10.0.0.3:41213"}));
    EXPECT_EQ(login->get<2>().ToString(), "0001");
    EXPECT_EQ(login->get<3>().ToString(), "000001");
    EXPECT_EQ(login->get<4>().ToString(), "123456");
    EXPECT_EQ(titles, std::vector<std::string>{"甲期货"});
    EXPECT_EQ(CVxCore::GetInstance().GetFloatProfitAlgorithm().code, '4');
    EXPECT_EQ(CVxCore::GetInstance().GetMarginAlgorithm().code, '2');
    EXPECT_TRUE(OldRiskAlgFlag);
    EXPECT_EQ(CConfig::GetInstance().m_LoginUserID.ToString(), "000001") << "remembered before the graph answers";
    EXPECT_FALSE(InputsEnabled());
    EXPECT_EQ(Status(), "正在连接服务器...");
    EXPECT_EQ(GetWindowText(PasswordEdit()), "") << "the password sent, the dialog keeps no copy of it";
    const long first = dialog->GetLoginInstance();
    EXPECT_EQ(first, LoginCalls()[0].instance);

    // Reports of this graph are shown; another instance's are not.
    const int bar = Bar();
    peers.Progress(first, "交易服务器连接成功");
    peers.Progress(first + 1000, "别的登录");
    ASSERT_TRUE(Testing::PumpUntil([&] { return Status() == "交易服务器连接成功"; }));
    Testing::Pump();
    EXPECT_EQ(Status(), "交易服务器连接成功");
    EXPECT_EQ(Bar(), bar + 10);

    peers.Report("GUI_Message", "LoginFailed", first, VxDataType::CVxParam(CVxTypeMsg("密码错误", 3)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return InputsEnabled(); }));
    EXPECT_EQ(GetWindowText(PasswordEdit()), "");
    EXPECT_EQ(dialog->GetDlgItemText(CDialogLogin::IDC_USER), "000001");
    EXPECT_EQ(Status(), "未登录");
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(CDialogLogin::IDC_USER));
    // The other front's login answering after the failure changes nothing.
    peers.Progress(first, "登录行情服务器成功");
    Testing::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Status(), "未登录");
    EXPECT_TRUE(InputsEnabled());

    // A second attempt replaces the first graph; its success hides the dialog.
    SetWindowText(PasswordEdit(), "654321");
    ClickLogin();
    ASSERT_EQ(LoginCalls().size(), 2u);
    const long second = dialog->GetLoginInstance();
    EXPECT_NE(second, first);
    EXPECT_EQ(nodes.FindInstance(first), nullptr);
    peers.Report("GUI_Message", "LoginSuccess", first, VxDataType::CVxParam());
    Testing::Pump();
    EXPECT_TRUE(dialog->IsWindowVisible()) << "a report of the replaced graph";
    peers.Report("GUI_Message", "LoginSuccess", second, VxDataType::CVxParam());
    ASSERT_TRUE(Testing::PumpUntil([&] { return successes == 1; }));
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(Status(), "登录成功");
    EXPECT_TRUE(peers.texts.empty()) << "no time-out after the outcome";
}

// The hint that the server on this machine is not running comes when the attempt finds
// nobody there; the trader starts the broker and the same attempt gets in: the hint,
// no longer true, is taken back (a login that fails leaves it).
TEST_F(LoginDialog, TheHintThatTheLocalServerIsDownGoesWhenTheLoginGetsIn) {
    WriteBrokers("<item BrokerID=\"9999\" BrokerName=\"模拟\"><Servers><item><Name>本机</Name><Trading>"
                 "<item>tcp://127.0.0.1:41205</item></Trading><MarketData><item>tcp://127.0.0.1:41213</item>"
                 "</MarketData></item></Servers></item>\n");
    ASSERT_TRUE(WriteFileAtomic(ProgramFolder() / "vxsimbroker", "#!/bin/sh\n", nullptr, 0755));
    Open();
    Type(CDialogLogin::IDC_USER, "000001");
    for (const bool getsIn : {false, true}) {
        SCOPED_TRACE(getsIn ? "gets in" : "fails");
        peers.texts.clear();
        SetWindowText(PasswordEdit(), "123456");
        ClickLogin();
        const long attempt = dialog->GetLoginInstance();
        peers.Post(CTopic(Item("GUI_Message", "FrontDisconnected")));
        ASSERT_TRUE(Testing::PumpUntil([&] { return !peers.texts.empty(); }));
        EXPECT_EQ(peers.texts[0].rfind("本机的服务器没有运行", 0), 0u) << peers.texts[0];
        if (getsIn) {
            peers.Report("GUI_Message", "LoginSuccess", attempt, VxDataType::CVxParam());
            ASSERT_TRUE(Testing::PumpUntil([&] { return successes == 1; }));
        } else {
            peers.Report("GUI_Message", "LoginFailed", attempt, VxDataType::CVxParam(CVxTypeMsg("CTP:不合法的登录", 3)));
            ASSERT_TRUE(Testing::PumpUntil([&] { return InputsEnabled(); }));
        }
        Testing::Pump();
        EXPECT_EQ(peers.withdrawn, getsIn ? std::vector<std::string>{peers.texts[0]} : std::vector<std::string>{});
    }
    std::filesystem::remove(ProgramFolder() / "vxsimbroker");
}

TEST_F(LoginDialog, NoReportOfAConnectionTimesOut) {
    WriteBrokers(kTwoBrokers);
    Open();
    Choose(1);  // 甲-二区 has no trading front: the time-out is due at once
    Type(CDialogLogin::IDC_USER, "000001");
    SetWindowText(PasswordEdit(), "123456");
    ClickLogin();
    ASSERT_EQ(LoginCalls().size(), 1u);
    const long instance = dialog->GetLoginInstance();
    ASSERT_TRUE(Testing::PumpUntil([&] { return !peers.texts.empty(); }));
    EXPECT_EQ(peers.texts, std::vector<std::string>{"连接服务器超时！\n请检查网络或选择其他服务器重新登录。"});
    EXPECT_TRUE(InputsEnabled());
    EXPECT_EQ(Status(), "未登录");
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(nodes.FindInstance(instance), nullptr) << "the timed-out graph is ended";

    // A late report of the abandoned attempt changes nothing.
    peers.Report("GUI_Message", "LoginSuccess", instance, VxDataType::CVxParam());
    Testing::Pump();
    Testing::Pump();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(successes, 0);
}

// A node-graph file without the login graph: the click is answered at once with what is
// wrong (and the log says it), not by the connection time-out 40 s later.
TEST_F(LoginDialog, AGraphFileWithoutTheLoginGraphSaysSoAtOnce) {
    struct Lines : VxLog::CLoggerHandleBase {
        Lines() { VxLog::CLogger::GetInstance()->AddHandle("GLOBAL", this, false); }
        ~Lines() override { VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this); }
        void Write(int level, const std::string& text, const std::string&, const std::string&) override {
            if (level >= VxLog::LevelError) errors.push_back(text);
        }
        std::vector<std::string> errors;
    } log;
    WriteBrokers(kTwoBrokers);
    Open();
    CVxNodeManager withoutLogin;
    dialog->m_pNodeManager = &withoutLogin;
    Type(CDialogLogin::IDC_USER, "000001");
    SetWindowText(PasswordEdit(), "123456");
    ClickLogin();
    Testing::Pump();
    Testing::Pump();
    EXPECT_EQ(peers.texts, std::vector<std::string>{
                               "节点图文件 NodeGraphs.xml 中没有登录流程 \"LOGIN_Process\", 无法登录。\n请重新安装程序。"});
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("LOGIN_Process"), std::string::npos);
    EXPECT_TRUE(InputsEnabled());
    EXPECT_EQ(Status(), "未登录");
    EXPECT_EQ(Bar(), 0);
}

TEST_F(LoginDialog, AConnectionOfAnEarlierAttemptDoesNotStopTheNextTimeOut) {
    WriteBrokers(kTwoBrokers);
    Open();
    Type(CDialogLogin::IDC_USER, "000001");
    SetWindowText(PasswordEdit(), "123456");
    ClickLogin();
    const long first = dialog->GetLoginInstance();
    peers.Progress(first, "交易服务器连接成功");
    ASSERT_TRUE(Testing::PumpUntil([&] { return Status() == "交易服务器连接成功"; }));
    peers.Report("GUI_Message", "LoginFailed", first, VxDataType::CVxParam(CVxTypeMsg("密码错误", 3)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return InputsEnabled(); }));

    // The next attempt (甲-二区, due at once) never connects: it times out all the same.
    Choose(1);
    SetWindowText(PasswordEdit(), "123456");
    ClickLogin();
    ASSERT_EQ(LoginCalls().size(), 2u);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !peers.texts.empty(); }));
    EXPECT_EQ(peers.texts, std::vector<std::string>{"连接服务器超时！\n请检查网络或选择其他服务器重新登录。"});
    EXPECT_TRUE(InputsEnabled());
    EXPECT_EQ(Status(), "未登录");
}

TEST_F(LoginDialog, ALoginThatHangsAfterItsConnectionTimesOutAsAWhole) {
    WriteBrokers(kTwoBrokers);
    Open();
    dialog->m_LoginTimeoutSeconds = 0.2;  // the connection's own time-out stays 20 s
    Type(CDialogLogin::IDC_USER, "000001");
    SetWindowText(PasswordEdit(), "123456");
    ClickLogin();
    const long instance = dialog->GetLoginInstance();
    peers.Progress(instance, "交易服务器连接成功");
    ASSERT_TRUE(Testing::PumpUntil([&] { return Status() == "交易服务器连接成功"; }));
    // Nothing more is reported.
    ASSERT_TRUE(Testing::PumpUntil([&] { return !peers.texts.empty(); }));
    EXPECT_EQ(peers.texts, std::vector<std::string>{"登录超时！\n服务器长时间没有完成登录, 请重新登录。"});
    EXPECT_TRUE(InputsEnabled());
    EXPECT_EQ(Status(), "未登录");
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(nodes.FindInstance(instance), nullptr) << "the abandoned graph is ended";
    peers.Report("GUI_Message", "LoginSuccess", instance, VxDataType::CVxParam());
    Testing::Pump();
    EXPECT_EQ(successes, 0);

    // An attempt that ends in time is never timed out afterwards.
    peers.texts.clear();
    SetWindowText(PasswordEdit(), "123456");
    ClickLogin();
    peers.Report("GUI_Message", "LoginSuccess", dialog->GetLoginInstance(), VxDataType::CVxParam());
    ASSERT_TRUE(Testing::PumpUntil([&] { return successes == 1; }));
    Testing::PumpUntil([] { return false; }, 400);
    EXPECT_TRUE(peers.texts.empty());
}

TEST_F(LoginDialog, EnterAsksForWhatIsMissingThenLogsIn) {
    WriteBrokers(kTwoBrokers);
    Open();
    HWND user = dialog->GetDlgItem(CDialogLogin::IDC_USER);
    Testing::PressKey(dialog->GetDlgItem(CDialogLogin::IDC_ONE_TIME_PASSWORD), VK_RETURN);
    EXPECT_EQ(GetFocus(), user);
    EXPECT_TRUE(LoginCalls().empty());

    Testing::TypeText(user, "000001");
    Testing::PressKey(user, VK_RETURN);
    EXPECT_EQ(GetFocus(), PasswordEdit());
    EXPECT_TRUE(LoginCalls().empty());

    Testing::TypeText(PasswordEdit(), "123456");
    Testing::PressKey(PasswordEdit(), VK_RETURN);
    ASSERT_EQ(LoginCalls().size(), 1u);
    EXPECT_EQ(LoginCalls()[0].payload.get<LoginTuple>()->get<4>().ToString(), "123456");
}

// A refused login empties the password box: "登录" then asks for the password (and, before
// it, for a missing user code) in the status line, with the focus in that field, instead
// of sending an empty one.
TEST_F(LoginDialog, TheButtonAsksForAnEmptyFieldInsteadOfSendingIt) {
    WriteBrokers(kTwoBrokers);
    Open();
    HWND user = dialog->GetDlgItem(CDialogLogin::IDC_USER);
    Type(CDialogLogin::IDC_USER, "000001");
    SetWindowText(PasswordEdit(), "654321");
    ClickLogin();
    ASSERT_EQ(LoginCalls().size(), 1u);
    peers.Report("GUI_Message", "LoginFailed", dialog->GetLoginInstance(),
                 VxDataType::CVxParam(CVxTypeMsg("CTP:不合法的登录", 3)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return InputsEnabled(); }));

    ClickLogin();
    EXPECT_EQ(LoginCalls().size(), 1u) << "an empty password was sent";
    EXPECT_EQ(GetFocus(), PasswordEdit());
    EXPECT_EQ(Status(), "请输入交易密码");
    EXPECT_TRUE(InputsEnabled());

    Type(CDialogLogin::IDC_USER, "");
    Testing::TypeText(PasswordEdit(), "123456");
    ClickLogin();
    EXPECT_EQ(LoginCalls().size(), 1u);
    EXPECT_EQ(GetFocus(), user);
    EXPECT_EQ(Status(), "请输入用户代码");

    Testing::TypeText(user, "000001");
    ClickLogin();
    ASSERT_EQ(LoginCalls().size(), 2u);
    EXPECT_EQ(LoginCalls()[1].payload.get<LoginTuple>()->get<4>().ToString(), "123456");
    EXPECT_EQ(Status(), "正在连接服务器...");
}

// "退出" ends the program; Esc asks first and ends it only on OK.
TEST_F(LoginDialog, ExitEndsTheProgramAndEscAsksFirst) {
    WriteBrokers(kTwoBrokers);
    Open();
    Testing::ClickCenter(dialog->GetDlgItem(IDCANCEL));
    ASSERT_TRUE(Testing::PumpUntil([&] { return peers.quits.size() == 1; }));
    EXPECT_TRUE(boxes.empty());
    answers = {IDCANCEL};
    Testing::PressKey(dialog->GetDlgItem(CDialogLogin::IDC_USER), VK_ESCAPE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string("您确定要退出") + Utility::kProductName + "吗?");
    EXPECT_EQ(boxes[0].caption, "注意");
    Testing::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(peers.quits.size(), 1u) << "cancelled: the login stays";
    Testing::PressKey(PasswordEdit(), VK_ESCAPE);  // from the password field too
    ASSERT_TRUE(Testing::PumpUntil([&] { return peers.quits.size() == 2; }));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(peers.quits, (std::vector<int>{0, 0}));
    EXPECT_TRUE(dialog->IsWindowVisible()) << "the main frame ends the program";
}

// The login box and the server configuration show the program's icon, big and small.
TEST_F(LoginDialog, LoginAndServerConfigurationShowTheProgramIcon) {
    VxTest::UseShippedResource("icons");
    WriteBrokers(kTwoBrokers);
    Open();
    auto shows = [](HWND window) {
        const LRESULT small = SendMessage(window, WM_GETICON, ICON_SMALL, 0);
        const LRESULT big = SendMessage(window, WM_GETICON, ICON_BIG, 0);
        SIZE size{};
        return small && big && GetBitmapSize(reinterpret_cast<HBITMAP>(small), &size) && size.cx == 16 &&
               GetBitmapSize(reinterpret_cast<HBITMAP>(big), &size) && size.cx == 32;
    };
    EXPECT_TRUE(shows(*dialog));
    bool configuration = false;
    tasks.Post([&] {
        configuration = shows(GetActiveWindow());
        Testing::PressKey(GetFocus(), VK_ESCAPE);
    });
    Choose(3);
    EXPECT_TRUE(configuration);
}

// Tab walks the fields in order, through the trading password as through any field.
TEST_F(LoginDialog, TabMovesFromThePasswordToTheNextField) {
    WriteBrokers(kTwoBrokers);
    Open();
    SetFocus(dialog->GetDlgItem(CDialogLogin::IDC_USER));
    Testing::PressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), PasswordEdit());
    Testing::PressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(CDialogLogin::IDC_ONE_TIME_PASSWORD));
    Testing::PressKey(GetFocus(), VK_TAB, MOD_SHIFT);
    EXPECT_EQ(GetFocus(), PasswordEdit());
    Testing::PressKey(GetFocus(), VK_TAB, MOD_SHIFT);
    EXPECT_EQ(GetFocus(), dialog->GetDlgItem(CDialogLogin::IDC_USER));
}

// What is typed into either password shows only as a mask: the field, the keyboard
// elsewhere, looks the same whatever digits it holds and unlike an empty field; the login
// takes what was typed.
TEST_F(LoginDialog, BothPasswordsShowOnlyAMask) {
    WriteBrokers(kTwoBrokers);
    Open();
    HWND user = dialog->GetDlgItem(CDialogLogin::IDC_USER);
    Testing::TypeText(user, "000001");
    const auto picture = [&](HWND field, const std::string& text) {
        SetWindowText(field, "");
        SetFocus(field);
        Testing::TypeText(field, text);
        SetFocus(user);
        Testing::Pump();
        return Testing::CaptureWindow(field);
    };
    const std::pair<HWND, const char*> fields[] = {{PasswordEdit(), "交易密码"},
                                                   {dialog->GetDlgItem(CDialogLogin::IDC_ONE_TIME_PASSWORD), "动态密码"}};
    for (const auto& [field, name] : fields) {
        HBITMAP empty = picture(field, ""), typed = picture(field, "987650"), other = picture(field, "123456");
        EXPECT_TRUE(VxTest::SamePicture(typed, other)) << name << " shows the digits typed";
        EXPECT_FALSE(VxTest::SamePicture(typed, empty)) << name << " shows nothing of what was typed";
        for (HBITMAP shot : {empty, typed, other}) DeleteObject(shot);
    }
    ClickLogin();
    ASSERT_EQ(LoginCalls().size(), 1u);
    const LoginTuple& login = *LoginCalls()[0].payload.get<LoginTuple>();
    EXPECT_EQ(login.get<4>().ToString(), "123456");
    EXPECT_EQ(login.get<5>().ToString(), "123456");
}

TEST_F(LoginDialog, ServerConfigurationEntryRereadsTheList) {
    WriteBrokers(kTwoBrokers);
    Open();
    Choose(2);
    // The configuration dialog runs modally; a file written meanwhile is read afterwards.
    bool ran = false;
    tasks.Post([&] {
        ran = true;
        WriteBrokers("<item BrokerName=\"丙\"><Servers><item><Name>一</Name></item><item><Name>二</Name></item>"
                     "<item><Name>三</Name></item></Servers></item>\n");
        Testing::PressKey(GetFocus() ? GetFocus() : *dialog, VK_ESCAPE);
    });
    Choose(3);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ServerChoice(), (std::vector<std::string>{"丙-一", "丙-二", "丙-三", "代理及服务器配置..."}));
    EXPECT_EQ(Selected(), 2) << "the entry chosen before";
    EXPECT_TRUE(peers.quits.empty()) << "Esc ended the configuration dialog only";

    tasks.Post([&] {
        WriteBrokers("<item BrokerName=\"丁\"><Servers><item><Name>一</Name></item></Servers></item>\n");
        Testing::PressKey(GetFocus(), VK_ESCAPE);
    });
    Choose(3);
    EXPECT_EQ(ServerChoice(), (std::vector<std::string>{"丁-一", "代理及服务器配置..."}));
    EXPECT_EQ(Selected(), 0) << "the entry chosen before is no group any more";
}
