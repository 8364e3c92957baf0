// The request record of the bank-futures transfer dialog: which bank, the two
// passwords and the currency; zero-filled before the dialog fills it. Texts are UTF-8;
// both passwords take up to 40 bytes, as much as the trading API's password fields.
// Every copy overwrites its passwords when it goes.
#pragma once

#include <string.h>

namespace VxDataType {

struct CVxStructTransferRequest {
    CVxStructTransferRequest() = default;
    CVxStructTransferRequest(const CVxStructTransferRequest&) = default;
    CVxStructTransferRequest& operator=(const CVxStructTransferRequest&) = default;
    ~CVxStructTransferRequest() {
        ::explicit_bzero(FuturePassword, sizeof FuturePassword);
        ::explicit_bzero(BankPassword, sizeof BankPassword);
    }

    char AccountID[13] = {};       // left empty; the gateway does not read it
    char BankID[4] = {};
    char BankBranchID[5] = {};
    char FuturePassword[41] = {};  // the futures fund password
    char BankPassword[41] = {};
    char CurrencyID[4] = {};       // "RMB", "USD" or "HKD"
};

}  // namespace VxDataType
