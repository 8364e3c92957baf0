// The broker's data folder. Per investor (folder <data>/<broker>/<investor>/):
//   credentials.dat   passwords (replaced atomically on change)
//   <day>.sod         the day's start: balance, open lots and the bank accounts'
//                     balances (written atomically once)
//   <day>.journal     the day's events in order: private-flow frames, transfers,
//                     settlement confirmations; each record is a frame followed by its
//                     CRC-32, appended whole, so a record cut short by a crash is
//                     recognised and dropped when the day is read back
//   <day>.statement   the settlement statement of the day (GBK)
// and per broker <data>/<broker>/market/<day>.prices, the settlement prices of a day.
// Without a data folder nothing is written and every read finds nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/Account.h"

namespace Sim {

class AccountStore {
public:
    explicit AccountStore(std::string root);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    bool Enabled() const { return !root_.empty(); }

    bool LoadCredentials(Account& account) const;
    bool SaveCredentials(const Account& account);

    // The latest day (not after `upTo`) with a start or journal file, or "".
    std::string LatestDay(const std::string& broker, const std::string& investor, const std::string& upTo) const;
    bool LoadStart(const std::string& broker, const std::string& investor, const std::string& day,
                   double& preBalance, std::vector<Detail>& details, std::map<std::string, double>& bankBalances) const;
    bool SaveStart(const std::string& broker, const std::string& investor, const std::string& day,
                   double preBalance, const std::vector<Detail>& details,
                   const std::map<std::string, double>& bankBalances);

    // The frames of the day's journal in order. A damaged or cut tail is dropped (and the
    // file cut back to its last whole record, so appends continue after it).
    std::vector<std::string> LoadJournal(const std::string& broker, const std::string& investor,
                                         const std::string& day);
    bool Append(const std::string& broker, const std::string& investor, const std::string& day,
                const std::string& frame);

    bool SaveStatement(const std::string& broker, const std::string& investor, const std::string& day,
                       const std::string& gbkText);
    bool LoadStatement(const std::string& broker, const std::string& investor, const std::string& day,
                       std::string& gbkText) const;
    // Days with a statement, ascending.
    std::vector<std::string> StatementDays(const std::string& broker, const std::string& investor) const;

    bool SavePrices(const std::string& broker, const std::string& day,
                    const std::unordered_map<std::string, double>& prices);
    bool LoadPrices(const std::string& broker, const std::string& day,
                    std::unordered_map<std::string, double>& prices) const;

    // Closes the open journal files (they reopen on the next append).
    void CloseFiles();

private:
    std::string Folder(const std::string& broker, const std::string& investor) const;
    bool EnsureFolder(const std::string& path);

    std::string root_;
    std::map<std::string, int> journals_;  // open journal files by path
};

std::uint32_t Crc32(const void* data, std::size_t size);

}  // namespace Sim
