// The dialogs on the UI layer (off-screen), driven by topics and synthetic input: the
// message box's queue and prompt check box, the password change's checks and request,
// the settlement confirmation's answers, the columns of a statement in both statement
// dialogs, the transfer's checks and requests and its list of transfers.
#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "TempDir.h"
#include "dialogs/DialogChangePassword.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTransferMoney.h"
#include "dialogs/TransferDetailList.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestSupport.h"
#include "settings/Config.h"
#include "settings/Folders.h"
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

    dlg.Show();  // the kind stays, the inputs are emptied
    EXPECT_EQ(CButton(GetDlgItem(dlg, 7106)).GetCheck(), static_cast<int>(BST_CHECKED));
    EXPECT_EQ(GetWindowText(oldEdit), "");
    EXPECT_EQ(GetWindowText(newEdit), "");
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
    EXPECT_EQ(sent[0].topic, CTopic(Item("RequestID", "", 0)));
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

    std::vector<std::string> shown;
    recorder->Subscribe(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
                        boost::function<void(const std::string&, const std::string&)>(
                            [&](const std::string& text, const std::string& title) { shown.push_back(title + ":" + text); }));
    gateway.Post(Dispatcher::set_of(Item("CThostApiGatewayError", "ReqFromBankToFutureByFuture"), Item("RequestID", "", 0)),
                 CVxParam(CVxTypeMsg("调用API出错", 10002)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0], "银期操作失败:调用API出错");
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

    // One row per key: the later record in the place of the first; the dialog widens.
    publish({in, out, again});
    ASSERT_TRUE(Testing::PumpUntil([&] { return list.GetCount() == 2; }));
    EXPECT_EQ(list.IndexOfRow(in), 0);
    EXPECT_EQ(list.IndexOfRow(out), 1);
    const std::vector<std::string> cells = {"5", "6222020200000000001", "银行资金转期货", "12,345.60", "2024/01/05 10:00:00",
                                            "转账成功"};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(list.GetItemText(0, column), cells[static_cast<std::size_t>(column)]) << column;
    EXPECT_EQ(list.GetItemText(1, 2), "未知交易编码");
    EXPECT_EQ(width(), CDialogTransferMoney::kExpandedWidth);

    // "隐藏" narrows the dialog and keeps the rows; the next answer refills and widens.
    Testing::ClickCenter(GetDlgItem(dlg, 7710));
    EXPECT_EQ(width(), CDialogTransferMoney::kCollapsedWidth);
    EXPECT_EQ(list.GetCount(), 2);
    publish({out});
    ASSERT_TRUE(Testing::PumpUntil([&] { return list.GetCount() == 1; }));
    EXPECT_EQ(list.IndexOfRow(out), 0);
    EXPECT_EQ(list.IndexOfRow(in), -1);
    EXPECT_EQ(width(), CDialogTransferMoney::kExpandedWidth);
    publish({});  // an answer without transfers empties the list
    ASSERT_TRUE(Testing::PumpUntil([&] { return list.GetCount() == 0; }));
}

TEST_F(Dialogs, GuideStepsThroughTheShippedPagesAndBack) {
    const std::string folder = ::testing::TempDir() + "vxguide_ui_" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/resources/config", folder + "config");
    Utility::SetModuleFolder(folder);

    CDialogGuide guide;
    ASSERT_TRUE(guide.Create(0));
    guide.Start();
    EXPECT_EQ(guide.Current().page, "welcome");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(guide, 1245)));
    EXPECT_NE(GetWindowText(GetDlgItem(guide, 1224)).find("□ 使用标准界面配色"), std::string::npos);
    guide.ToggleChoice("normal");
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

TEST_F(Dialogs, ReportOfTheDayIsWrittenAndShownAtOnce) {
    CDialogReport report;
    ASSERT_TRUE(report.Create(0));
    report.ShowDialog();
    report.QuickReport(0);  // no statement is asked for: the day is the core's
    EXPECT_EQ(report.Awaited(), 0);
    EXPECT_TRUE(FakeUserFunction::Calls().empty());
    ASSERT_FALSE(report.XmlPath().empty());
    EXPECT_TRUE(std::filesystem::exists(report.XmlPath()));
    EXPECT_NE(GetWindowText(GetDlgItem(report, 8001)).find("交易及账户报告"), std::string::npos);

    // A week: seven earlier days asked for one by one, each answer counted once.
    report.QuickReport(1);
    EXPECT_EQ(report.Awaited(), 7);
    ASSERT_EQ(FakeUserFunction::Calls().size(), 7u);
    EXPECT_EQ(FakeUserFunction::Calls()[0].pin, "QrySettlementInfo");
    EXPECT_EQ(report.Received(), 0);
    std::filesystem::remove(report.XmlPath());
}

TEST_F(Dialogs, ReportCountsOnlyTheAnswersOfItsLatestRun) {
    CDialogReport report;
    ASSERT_TRUE(report.Create(0));
    report.ShowDialog();
    auto answer = [&](long node) {
        recorder->Post(Dispatcher::set_of(Item("GUI_DialogQrySettlementInfo", "Show"), Item("TID", "", node)),
                       CVxParam(VxDataType::CVxTypeSettlementInfo("日期：20240102\n")));
    };
    report.QuickReport(1);
    const std::vector<FakeUserFunction::Call> earlier = FakeUserFunction::Calls();
    ASSERT_EQ(earlier.size(), 7u);
    FakeUserFunction::Calls().clear();
    report.QuickReport(1);  // asked again before any answer came
    ASSERT_EQ(FakeUserFunction::Calls().size(), 7u);

    // The earlier run's answers are dropped: they neither count nor complete this run.
    for (const auto& call : earlier) answer(call.node);
    Testing::Pump();
    EXPECT_EQ(report.Received(), 0);
    for (const auto& call : FakeUserFunction::Calls()) answer(call.node);
    ASSERT_TRUE(Testing::PumpUntil([&] { return report.Received() == 7; }));
    EXPECT_TRUE(std::filesystem::exists(report.XmlPath()));
    std::filesystem::remove(report.XmlPath());

    // Days that cannot be asked for count as answered: the report is written at once.
    CVxNodeManager empty;
    ::Dialogs::SetNodeManager(&empty);
    report.QuickReport(1);
    EXPECT_EQ(report.Awaited(), 7);
    EXPECT_EQ(report.Received(), 7);
    ASSERT_FALSE(report.XmlPath().empty());
    EXPECT_TRUE(std::filesystem::exists(report.XmlPath()));
    EXPECT_EQ(report.XmlPath(), Utility::GetUserTempFilePath("Report_User.xml"));  // the private folder
    std::filesystem::remove(report.XmlPath());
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

// The text with only its "|" left: every other character becomes as many blanks as the
// columns it takes (two for a character outside ASCII).
std::string OnlyBars(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '|' || c == '\r' || c == '\n') {
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            out += ' ';
        } else if ((c & 0xC0) == 0xC0) {
            out += "  ";  // a lead byte; its continuation bytes add nothing
        }
    }
    return out;
}

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160; }

// Draws the edit's statement and then only its bars, and counts the pixels of the bars
// that the statement's picture does not have at the same place.
int MisplacedBarPixels(HWND edit, const std::string& statement, int& barPixels) {
    HBITMAP text = Testing::CaptureWindow(edit);
    SetWindowText(edit, OnlyBars(statement));
    HBITMAP bars = Testing::CaptureWindow(edit);
    SetWindowText(edit, statement);
    RECT r;
    GetClientRect(edit, &r);
    int misplaced = 0;
    barPixels = 0;
    for (int y = 0; text && bars && y < r.bottom; ++y) {
        for (int x = 0; x < r.right; ++x) {
            if (!Dark(GetBitmapPixel(bars, x, y))) continue;
            ++barPixels;
            misplaced += !Dark(GetBitmapPixel(text, x, y));
        }
    }
    DeleteObject(text);
    DeleteObject(bars);
    return misplaced;
}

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
        EXPECT_EQ(MisplacedBarPixels(GetDlgItem(dialog, 7601), kStatementExcerpt, barPixels), 0);
        EXPECT_GT(barPixels, 6 * 11 * 5);  // six rows of eleven bars, each several pixels tall
    }
}

}  // namespace
