// The inputs of the bank-futures transfer dialog: the bank list's texts, the amount
// read strictly as a plain decimal number, and the request record for the gateway.
#pragma once

#include <string>

#include "api/TransferRequest.h"

// The bank's name followed by "(****" and the last four characters of its account
// number when that is longer than four, otherwise by the number itself.
std::string BankListText(const std::string& bankName, const std::string& account);
// A plain decimal number (sign, digits with an optional point, optional exponent),
// blanks and tabs around it allowed, nothing else; at most 31 characters are read.
// False for any other text.
bool ParsePlainAmount(const std::string& text, double& amount);
// The amount as the broker receives it: rounded to two decimals through its money text.
double RoundAmount(double amount);

// What Enter in the dialog finds missing, as the trader is told: "" when nothing is, else
// "请先填写：" and the fields in the dialog's order ("选择银行" while no bank is chosen, a
// password left empty, an amount that is not a number above 0), joined by "、".
std::string MissingTransferInputs(bool bankChosen, bool fundPassword, bool bankPassword, const std::string& amountText);

struct TransferRequestInput {
    std::string bankId;
    std::string branchId;
    std::string fundPassword;
    std::string bankPassword;
    std::string currency;
};
// The zero-filled record with the bank, the passwords and the currency. A password
// longer than its field holds (40 bytes) is refused, never cut: false, the reason for
// the trader in `error` and the record untouched.
bool MakeTransferRequest(const TransferRequestInput& input, VxDataType::CVxStructTransferRequest& request,
                         std::string& error);
