// The broker's configuration: broker id and name, the investors with their passwords,
// funds and bank accounts, the contract banks and the notices. Read from an XML file
// (UTF-8) or, without one, a built-in configuration with one demo account.
#pragma once

#include <string>
#include <vector>

namespace Sim {

struct BankAccountConfig {
    std::string bankId;    // one of the contract banks
    std::string branchId;
    std::string account;   // bank account number
    std::string password;  // bank password
    double balance = 0;    // money in the bank at first start
};

struct InvestorConfig {
    std::string id;
    std::string name;               // UTF-8
    std::string password;           // login password at first start
    std::string fundPassword;       // fund (trading-account) password at first start
    std::string oneTimePassword;    // when not empty, a login must carry it
    std::string identifiedCardNo;
    double initialDeposit = 1000000;
    std::vector<BankAccountConfig> bankAccounts;
    // The passwords above and those of the bank accounts are hashes, not the file's text
    // (ConfiguredPasswords.h).
    bool passwordsHashed = false;
};

struct ContractBankConfig {
    std::string id;
    std::string branchId;
    std::string name;  // UTF-8
};

struct SimConfig {
    std::string brokerId = "9999";
    std::string brokerName = "模拟期货公司";
    std::string systemName = "VxSimBroker";
    std::string participantId = "0099";  // member number at the exchanges
    int frontId = 1;
    // When not empty, a trading session must authenticate with this code first.
    std::string authCode;
    // Whether the broker hands out margin-monitoring-centre login keys. A simulated
    // account has no account at the real centre, so by default it gives none.
    bool marginMonitoringKeys = false;
    std::vector<InvestorConfig> investors;
    std::vector<ContractBankConfig> banks;
    std::vector<std::string> notices;         // broker notices (UTF-8, lines by '\n')
    std::vector<std::string> tradingNotices;  // trading notices (UTF-8)

    const InvestorConfig* FindInvestor(const std::string& id) const;
    const ContractBankConfig* FindBank(const std::string& id) const;
};

// One demo investor "000001" (password and fund password "123456", 1,000,000 deposited,
// an account at the first of five contract banks with 1,000,000 in it).
SimConfig DefaultConfig();

// Reads the XML configuration; false with a message when it cannot be read or is not
// valid (investor ids must be unique and not empty, banks must be known).
bool LoadConfig(const std::string& path, SimConfig& config, std::string& error);
bool ParseConfig(const std::string& xml, SimConfig& config, std::string& error);

}  // namespace Sim
