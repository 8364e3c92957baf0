// Hashing the configuration's passwords once read.
#include "sim/ConfiguredPasswords.h"

#include "platform/MaskedSecret.h"

namespace Sim {

namespace {

bool Harden(std::string& password, std::string& error) {
    if (password.empty()) return true;
    std::string hash = HashPassword(password, kMinPasswordCost, &error);
    if (hash.empty()) return false;
    Platform::WipeString(password);
    password.swap(hash);
    return true;
}

}  // namespace

bool HashConfiguredPasswords(SimConfig& config, std::string& error) {
    for (InvestorConfig& investor : config.investors) {
        if (investor.passwordsHashed) continue;
        bool hashed = Harden(investor.password, error) && Harden(investor.fundPassword, error) &&
                      Harden(investor.oneTimePassword, error);
        for (BankAccountConfig& bank : investor.bankAccounts) hashed = hashed && Harden(bank.password, error);
        if (!hashed) {
            error = "cannot hash the passwords of investor " + investor.id + ": " + error;
            return false;
        }
        investor.passwordsHashed = true;
    }
    return true;
}

Secret ConfiguredPassword(const InvestorConfig& investor, const std::string& password) {
    return investor.passwordsHashed && !password.empty() ? Secret::Hashed(password) : Secret::Configured(password);
}

}  // namespace Sim
