// The transfer dialog's input rules: the bank list's texts with the masked account, what
// Enter finds missing, and the request record with passwords taken whole or refused.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/data/TransferInput.h"

namespace {

TEST(TransferInput, BankListTextShowsTheLastFourCharactersOfALongerAccount) {
    const struct {
        const char* account;
        const char* text;
    } cases[] = {
        {"6222020200000005678", "工商银行(****5678)"},  // 19 digits
        {"12345", "工商银行(****2345)"},
        {"1234", "工商银行1234"},  // exactly four: as it is
        {"", "工商银行"},
        {"账户号码一二三四", "工商银行(****一二三四)"},  // characters, not bytes
        {"号码1234", "工商银行(****1234)"},
    };
    for (const auto& c : cases) EXPECT_EQ(BankListText("工商银行", c.account), c.text) << c.account;
}

TEST(TransferInput, EnterSaysWhichInputsAreMissing) {
    const struct {
        bool bank, fundPassword, bankPassword;
        const char* amount;
        const char* said;
    } cases[] = {
        {true, true, true, "100", ""},
        {true, true, true, " 0.50 ", ""},
        {false, false, false, "0.00", "请先填写：选择银行、资金账户密码、银行账户密码、转账金额"},
        {true, false, true, "", "请先填写：资金账户密码、转账金额"},
        {true, true, false, "100", "请先填写：银行账户密码"},
        {true, true, true, "0.001", "请先填写：转账金额"},  // no amount once rounded to the fen
        {true, true, true, "100元", "请先填写：转账金额"},
        {false, true, true, "100", "请先填写：选择银行"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissingTransferInputs(c.bank, c.fundPassword, c.bankPassword, c.amount), c.said) << c.amount;
}

TEST(TransferInput, PasswordsAreTakenWholeUpToTheirFieldOrRefused) {
    TransferRequestInput input;
    input.bankId = "1";
    input.branchId = "0000";
    input.fundPassword = std::string(40, 'f');
    input.bankPassword = std::string(40, 'b');
    input.currency = "USD";
    VxDataType::CVxStructTransferRequest request;
    std::string error;
    ASSERT_TRUE(MakeTransferRequest(input, request, error));
    EXPECT_EQ(std::string(request.FuturePassword), input.fundPassword);
    EXPECT_EQ(std::string(request.BankPassword), input.bankPassword);
    EXPECT_STREQ(request.BankID, "1");
    EXPECT_STREQ(request.BankBranchID, "0000");
    EXPECT_STREQ(request.CurrencyID, "USD");
    EXPECT_STREQ(request.AccountID, "");

    const struct {
        std::string fund, bank, error;
    } refused[] = {
        {std::string(41, 'f'), "", "资金账户密码过长，最多40个字母、数字或符号"},
        {"", std::string(41, 'b'), "银行账户密码过长，最多40个字母、数字或符号"},
        // 14 characters, 42 bytes
        {"密码密码密码密码密码密码密码", "", "资金账户密码过长，最多40个字母、数字或符号"},
    };
    for (const auto& c : refused) {
        input.fundPassword = c.fund;
        input.bankPassword = c.bank;
        VxDataType::CVxStructTransferRequest untouched;
        std::string why;
        EXPECT_FALSE(MakeTransferRequest(input, untouched, why)) << c.error;
        EXPECT_EQ(why, c.error);
        EXPECT_STREQ(untouched.FuturePassword, "");
        EXPECT_STREQ(untouched.BankID, "");
    }
}

}  // namespace
