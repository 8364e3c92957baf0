// The transfer dialog's input rules: the bank list's texts with the masked account.
#include <gtest/gtest.h>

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

}  // namespace
