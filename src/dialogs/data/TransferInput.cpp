// The transfer dialog's input rules.
#include "dialogs/data/TransferInput.h"

#include <cstdlib>
#include <utility>

#include "datatype/VxTypes.h"
#include "platform/TextCodec.h"

namespace {

// Where the last `count` characters of the UTF-8 text begin (0 when it has no more).
std::size_t TailStart(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    while (count > 0 && at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) --count;
    }
    return at;
}

}  // namespace

std::string BankListText(const std::string& bankName, const std::string& account) {
    const std::size_t tail = TailStart(account, 4);
    if (tail > 0) return bankName + "(****" + account.substr(tail) + ")";
    return bankName + account;
}

bool ParsePlainAmount(const std::string& input, double& amount) {
    std::string text = input.substr(0, 31);
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    std::size_t end = text.find_last_not_of(" \t");
    text = text.substr(begin, end - begin + 1);
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != text.size()) return false;
    amount = std::strtod(text.c_str(), nullptr);
    return VxDataType::IsValidNumber(amount);
}

std::string MissingTransferInputs(bool bankChosen, bool fundPassword, bool bankPassword, const std::string& amountText) {
    double amount = 0;
    const bool amountGiven = ParsePlainAmount(amountText, amount) && RoundAmount(amount) > 0;
    std::string missing;
    for (const auto& [given, name] : {std::pair{bankChosen, "选择银行"}, std::pair{fundPassword, "资金账户密码"},
                                      std::pair{bankPassword, "银行账户密码"}, std::pair{amountGiven, "转账金额"}}) {
        if (!given) missing += (missing.empty() ? "" : "、") + std::string(name);
    }
    return missing.empty() ? missing : "请先填写：" + missing;
}

double RoundAmount(double amount) {
    return VxDataType::TextToDouble(VxDataType::CVxTypeMoney(amount, 2, false).ToString());
}

bool MakeTransferRequest(const TransferRequestInput& input, VxDataType::CVxStructTransferRequest& request,
                         std::string& error) {
    VxDataType::CVxStructTransferRequest made;
    static_assert(sizeof made.FuturePassword == 41 && sizeof made.BankPassword == 41, "the messages say 40");
    if (input.fundPassword.size() >= sizeof made.FuturePassword) {
        error = "资金账户密码过长，最多40个字母、数字或符号";
        return false;
    }
    if (input.bankPassword.size() >= sizeof made.BankPassword) {
        error = "银行账户密码过长，最多40个字母、数字或符号";
        return false;
    }
    Platform::CopyToField(made.BankID, sizeof made.BankID, input.bankId);
    Platform::CopyToField(made.BankBranchID, sizeof made.BankBranchID, input.branchId);
    Platform::CopyToField(made.FuturePassword, sizeof made.FuturePassword, input.fundPassword);
    Platform::CopyToField(made.BankPassword, sizeof made.BankPassword, input.bankPassword);
    Platform::CopyToField(made.CurrencyID, sizeof made.CurrencyID, input.currency);
    request = made;
    return true;
}
