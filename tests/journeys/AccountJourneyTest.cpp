// Journeys of the account: money between bank and futures account, the password, the
// settlement statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Desk.h"
#include "MemoryScan.h"
#include "Sanitizer.h"
#include "Trader.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogChangePassword.h"
#include "dialogs/DialogTransferMoney.h"
#include "dialogs/TransferDetailList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "platform/AtomicFile.h"
#include "dialogs/DialogQuerySettlementInfo.h"

namespace {

using namespace Journey;
using namespace Platform;

// A multi-line field shows its line breaks as "\r\n".
std::string WithoutReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::vector<std::string> ComboTexts(HWND combo) {
    std::vector<std::string> texts;
    CComboBox box(combo);
    for (int i = 0; i < box.GetCount(); ++i) texts.push_back(box.GetLBText(i));
    return texts;
}

TEST(Account, MoneyGoesFromTheBankToTheFuturesAccountAndBack) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.ChooseMenu({"银期转账", "银期转账"});
        HWND dialog = trader.App().m_pDlgTransferMoney->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(dialog); }, 5000));
        // The account's registered bank, from the log-in's bank query.
        HWND banks = GetDlgItem(dialog, 10011);
        ASSERT_TRUE(trader.WaitFor([&] { return CComboBox(banks).GetCount() > 0; }, 5000)) << "no bank to choose";
        EXPECT_EQ(ComboTexts(banks), std::vector<std::string>{"工商银行(****0001)"});
        std::string shown;  // the last transfer's message
        auto transfer = [&](const std::string& button, const std::string& amount) {
            trader.ChooseInCombo(banks, "工商银行(****0001)");
            trader.TypeInto(GetDlgItem(dialog, 7704), "123456");
            trader.TypeInto(GetDlgItem(dialog, 7712), "123456");
            trader.TypeInto(GetDlgItem(dialog, 7705), amount);
            trader.ClickButton(dialog, button);
            ASSERT_TRUE(trader.WaitForMessage("转账成功", 10000)) << trader.ShownMessage();
            shown = trader.ShownMessage();
            // The passwords are not left in the fields once the transfer went out.
            for (int field : {7704, 7712}) EXPECT_EQ(Trader::Text(GetWindow(GetDlgItem(dialog, field), GW_CHILD)), "") << field;
            trader.CloseMessages();
        };
        transfer("银行资金转期货账户", "10000");
        EXPECT_EQ(shown.rfind("转账成功: 银行资金转期货 10,000.00 元\n", 0), 0u) << shown;
        EXPECT_EQ(trader.BrokerFunds("000001", "deposit"), 10000);
        transfer("期货账户资金转银行", "2500.50");
        EXPECT_EQ(trader.BrokerFunds("000001", "withdraw"), 2500.5);
        EXPECT_TRUE(trader.BannerMatchesBroker());
        EXPECT_EQ(trader.Banner("动态权益"), 1007500) << "the banner shows whole yuan";

        // The day's transfers, as the broker keeps them.
        trader.ClickButton(dialog, "查询转账明细");
        auto& list = trader.App().m_pDlgTransferMoney->TransferList();
        ASSERT_TRUE(trader.WaitFor([&] { return list.GetItemCount() == 2; }, 10000)) << list.GetItemCount();
        std::multiset<std::string> rows;
        for (int r = 0; r < 2; ++r)
            rows.insert(Trader::Cell(list, r, "交易类型") + " " + Trader::Cell(list, r, "发生金额") + " " +
                        Trader::Cell(list, r, "银行账号"));
        EXPECT_EQ(rows, (std::multiset<std::string>{"银行资金转期货 10,000.00 6222020200000000001",
                                                   "期货资金转银行 2,500.50 6222020200000000001"}));
        EXPECT_EQ(Trader::CutTexts(list), "") << "every title and transfer reads whole";
        trader.Picture(dialog, "transfer");
        trader.ClickButton(dialog, "取消");
        EXPECT_FALSE(IsWindowVisible(dialog));
        trader.Quit();
    }));
}

// The passwords of a transfer, typed one key at a time from these literals (read-only
// memory, which the search of the terminal's memory passes over): distinctive, so that
// any copy found is one.
const char* const kFundPassword = "Zq7#fund-9137";
const char* const kBankPassword = "Bk4%bank-2468";

void TypeSecret(Trader& trader, HWND field, const char* secret) {
    trader.Click(field);
    for (const char* c = secret; *c; ++c) trader.Type(std::string(1, *c));
}

// Every copy the terminal made of the passwords of a transfer (the fields, the request,
// the broker's answers that say them back) is overwritten once the answer came, for a
// transfer the broker carried out and for one it refused, and none comes back with the
// lost connection. The terminal is a copy of the process that keeps the broker (which
// knows the passwords): what lay in memory before the trader typed is not the terminal's.
TEST(Account, TransferPasswordsLeaveNoCopyInTheTerminal) {
    if (VxTest::UnderSanitizer())
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory aside and reserves terabytes to search";
    Desk::Options options;
    options.brokerConfig = [](Sim::SimConfig& config) {
        for (Sim::InvestorConfig& investor : config.investors) {
            if (investor.id != "000001") continue;
            investor.fundPassword = kFundPassword;
            for (Sim::BankAccountConfig& bank : investor.bankAccounts) bank.password = kBankPassword;
        }
    };
    Desk desk(options);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        const std::set<SecretPlace> fundBefore = FindInOwnMemory(kFundPassword);
        const std::set<SecretPlace> bankBefore = FindInOwnMemory(kBankPassword);
        const auto expectNoCopy = [&](const char* when) {
            EXPECT_EQ(NewPlaces(fundBefore, FindInOwnMemory(kFundPassword)), "") << "the fund password " << when;
            EXPECT_EQ(NewPlaces(bankBefore, FindInOwnMemory(kBankPassword)), "") << "the bank password " << when;
        };
        trader.LogIn();
        trader.ChooseMenu({"银期转账", "银期转账"});
        HWND dialog = trader.App().m_pDlgTransferMoney->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return CComboBox(GetDlgItem(dialog, 10011)).GetCount() > 0; }, 10000))
            << "no bank to choose";
        const auto transfer = [&](const std::string& button, const std::string& amount, const std::string& answer) {
            TypeSecret(trader, GetDlgItem(dialog, 7704), kFundPassword);
            TypeSecret(trader, GetDlgItem(dialog, 7712), kBankPassword);
            trader.TypeInto(GetDlgItem(dialog, 7705), amount);
            trader.ClickButton(dialog, button);
            ASSERT_TRUE(trader.WaitForMessage(answer, 10000)) << trader.ShownMessage();
        };
        transfer("银行资金转期货账户", "100", "转账成功");
        EXPECT_EQ(trader.BrokerFunds("000001", "deposit"), 100) << "the broker did not take the passwords";
        trader.CloseMessages();
        // More than the account may withdraw: the broker refuses it.
        transfer("期货账户资金转银行", "99999999", "银期操作失败");
        trader.Wait(500);  // every answer of the refusal is in
        expectNoCopy("after a refused transfer");
        trader.CloseMessages();

        EXPECT_EQ(trader.AskDesk("StopBroker"), "ok");
        HWND lost = trader.App().m_pDlgConnecting->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(lost); }, 20000)) << "the terminal did not notice";
        expectNoCopy("after the connection was lost");
        trader.Quit();
    }));
}

}  // namespace

namespace {

// The statement of a day typed into the date field, one of a day the broker has none for,
// one of a holiday, a month's, and the statement saved to a file. 保证金监控中心, from the
// same menu, with a broker that hands out no login key to the centre says why nothing
// opens, in a box and the log; the query the log-in's confirmation sent by itself, with
// the same answer, said nothing.
TEST(Account, StatementsOfPastDaysAreShownAndSaved) {
    Desk desk;
    const std::string noKey = "期货公司没有为本账户提供保证金监控中心的登录密钥（模拟账户在保证金监控中心没有账户），"
                              "所以无法打开保证金监控中心的网页。";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        trader.ChooseMenu({"系统", "查历史结算单"});
        HWND dialog = trader.App().m_pDlgQuerySettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(dialog); }, 5000));
        HWND picker = GetDlgItem(dialog, 1099);
        HWND page = GetDlgItem(dialog, 7601);
        auto queryDay = [&](const std::string& day) {
            trader.Click(picker);
            trader.Press(VK_HOME);
            trader.Type(day);
            trader.ClickButton(dialog, "查日结算单");
        };
        // The last trading day before today's.
        queryDay("2026/12/11");
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Text(page).find("20261211") != std::string::npos; }, 10000))
            << Trader::Text(page);
        const std::string statement = Trader::Text(page);
        EXPECT_NE(statement.find("客户号 Client ID：000001"), std::string::npos) << statement;
        EXPECT_NE(statement.find("期末结存 Balance c/f"), std::string::npos) << statement;

        queryDay("2026/12/01");
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Text(page) != statement; }, 10000));
        EXPECT_EQ(Trader::Text(page), "经纪公司没有 20261201 的结算单。");
        trader.ClickButton(dialog, "保存到文件");
        EXPECT_TRUE(trader.WaitForMessage("没有可保存的结算单", 5000)) << trader.ShownMessage();
        trader.CloseMessages();
        // A holiday had no trading, and so no statement; the broker keeps no month's.
        queryDay("2026/10/01");
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(page) == "20261001 不是交易日（国庆节），没有结算单。"; }, 10000))
            << Trader::Text(page);
        trader.ClickButton(dialog, "查月结算单");
        EXPECT_TRUE(trader.WaitForMessage("不提供月结算单", 10000)) << trader.ShownMessage();
        trader.CloseMessages();

        queryDay("2026/12/11");
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Text(page) == statement; }, 10000)) << Trader::Text(page);
        std::string proposed;
        const std::string file = std::string(getenv("HOME")) + "/statement.txt";
        trader.AnswerNextFileDialog(file, &proposed);
        trader.ClickButton(dialog, "保存到文件");
        EXPECT_EQ(proposed, "结算单_20261211.txt");
        std::string saved;
        EXPECT_TRUE(Platform::ReadWholeFile(file, saved));
        EXPECT_EQ(WithoutReturns(saved), WithoutReturns(statement));
        trader.ClickButton(dialog, "关闭");

        EXPECT_EQ(trader.ShownMessage().find("保证金监控中心"), std::string::npos) << "told of the log-in's own query";
        trader.ChooseMenu({"系统", "保证金监控中心"});
        EXPECT_TRUE(trader.WaitForMessage("保证金监控中心的登录密钥", 10000)) << "nothing said";
        EXPECT_EQ(trader.ShownMessage(), "保证金监控中心: " + noKey);
        trader.CloseMessages();
        trader.Quit();
    }));
    std::string log;
    Platform::ReadWholeFile(desk.UserFile("vxclient.log"), log);
    const std::size_t logged = log.find(noKey);
    EXPECT_NE(logged, std::string::npos) << "not in the log";
    EXPECT_EQ(log.find(noKey, logged + 1), std::string::npos) << "the log-in's own query logged too";
}

}  // namespace

namespace {

// The trading password changed; the next start refuses the old one and takes the new.
TEST(Account, APasswordChangedIsTheOneTheNextLogInNeeds) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn("000001", "123456");
        trader.ChooseMenu({"系统", "修改密码"});
        HWND dialog = trader.App().m_pDlgChangePassword->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(dialog); }, 5000));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 7105), BST_CHECKED) << "the trading password is the one changed";
        // A confirmation that differs is refused first.
        trader.TypeInto(GetDlgItem(dialog, 7101), "123456");
        trader.TypeInto(GetDlgItem(dialog, 7102), "246810");
        trader.TypeInto(GetDlgItem(dialog, 7103), "246811");
        trader.ClickButton(dialog, "确定");
        EXPECT_TRUE(trader.WaitForMessage("两次输入的新密码不一致", 5000)) << trader.ShownMessage();
        trader.CloseMessages();
        trader.TypeInto(GetDlgItem(dialog, 7103), "246810");
        trader.ClickButton(dialog, "确定");
        EXPECT_TRUE(trader.WaitForMessage("交易密码修改成功", 10000)) << trader.ShownMessage();
        trader.CloseMessages();
        EXPECT_FALSE(IsWindowVisible(dialog));
        trader.Quit();
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        EXPECT_TRUE(trader.WaitForMessage("不合法的登录")) << trader.ShownMessage();
        trader.CloseMessages();
        trader.LogIn("000001", "246810");
        trader.Quit();
    }));
}

}  // namespace
