// The broker's data folder, whose every file is opened through DataFiles.h (never through
// a link, and only a regular file of the broker's user). In the folder itself:
//   vxsimbroker.lock  held by the broker that keeps the folder (FolderLock.h)
//   vxsimbroker.running  kept while a broker runs on the folder (RunningMark.h)
//   vxsimbroker.id    the folder's identity, made at its first use: statements kept here
//                     name it in their check line, and journal records and day starts
//                     are bound to it, so that one copied from another folder is refused.
//                     Lost or altered, it is taken back from the statements (logged)
// Per investor (folder <data>/<broker>/<investor>/):
//   credentials.dat   the passwords changed by the trader, as salted hashes, bound to
//                     the investor, its broker and the folder (replaced atomically on
//                     change; Credentials.h)
//   <day>.sod         the day's start: balance, open lots, the lots delivered at the
//                     change of day into it, the bank accounts' balances and the day
//                     whose statement it begins from (written atomically once)
//   <day>.journal     the day's events in order: private-flow frames, transfers,
//                     settlement confirmations, the delivered lots told of. Each change
//                     of the day is one checked record (Records.h), bound to its broker,
//                     investor, day and folder, appended whole before the change counts as
//                     done; a last record cut short by a crash is dropped when the day is
//                     read back, damage anywhere else (another journal's record included)
//                     stops the broker. The private flow is read back from here when a client replays it
//   <day>.statement   the settlement statement of the day (GBK) after its check line,
//                     which names the day, the broker, the investor and the folder
// and per broker <data>/<broker>/market/<day>.prices, the prices of a day (so far, or
// those it was settled at, which say so in their first line), and
// <data>/<broker>/<day>.journals, how many records (and bytes) of each investor's journal
// of the day were acknowledged, with its check line: kept every few seconds, at the
// change of day and at the end, so that a journal found shorter than that is damage,
// not an interrupted write; and <data>/<broker>/<day>.numbers, how far the day's numbers
// may have gone (DayNumbers.h), with its check line, on the disk before a number past the
// ceilings it replaces reaches a client. The .sod files are one checked record each (bound
// as the journal's are), credentials.dat
// lines with a check; damage in them is refused, never read as defaults. A file that is not a regular file (a device, say), or
// larger than any the broker writes, is refused with a message rather than read. Without
// a data folder nothing is written and every read finds nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/Account.h"
#include "sim/DataFiles.h"
#include "sim/DayNumbers.h"
#include "sim/Records.h"
#include "sim/WrittenTail.h"

namespace Sim {

class AccountStore {
public:
    // The largest journal read back: about four million orders with their trades.
    static constexpr std::uint64_t kMaxJournalBytes = 8ull << 30;
    // The largest of the other files read back.
    static constexpr std::uint64_t kMaxFileBytes = 64u << 20;
    // Called with the frames of each record of a journal and where they lie in the file,
    // with a reader of what was read before: "" takes the record, anything else says why
    // it is damage.
    using JournalVisitor = std::function<std::string(const std::vector<FrameAt>& frames, const FlowLog::JournalReader& readBack)>;

    explicit AccountStore(std::string root);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    bool Enabled() const { return files_.Enabled(); }
    // Takes the data folder for this broker (made when it is not there; one broker per
    // folder) and reads its identity, made at the first use; false with a message, the
    // folder then not held.
    bool Open(std::string& error);
    // Lets the folder go, after the last write.
    void Release() { files_.Release(); }
    // The folder's files, for the broker's own (the market's).
    const DataFiles& Files() const { return files_; }
    // Puts the folder's lock file back when it was removed (FolderLock::KeepNamed).
    void KeepNamed() { files_.KeepNamed(); }
    // Every journal record and every replaced file is on the disk (fdatasync, and the
    // folder's entry with it) before it counts as written: an operating-system crash
    // then loses nothing that was acknowledged. With `deferred`, Append leaves the
    // journals' flush to FlushJournals, so that one flush serves many records (the caller
    // acknowledges nothing before it).
    void SetSyncWrites(bool sync, bool deferred = false) {
        sync_ = sync;
        deferSync_ = deferred;
    }
    // Flushes the journals appended to since the last flush; false (logged) when one
    // could not be flushed, and then no more is appended to it.
    bool FlushJournals();
    // Writes the counts of acknowledged records of every day whose journals changed since
    // they were last written. False when one could not be written: logged, or told in
    // `error` when one is given (so are the failures of the other Save functions).
    bool KeepJournalCounts(std::string* error = nullptr);
    // How many records of each investor's journal of the day count as acknowledged.
    std::map<std::string, std::uint64_t> AcknowledgedRecords(const std::string& broker, const std::string& day);
    // The folder's identity (vxsimbroker.id), once it is open.
    const std::string& Identity() const { return identity_; }

    // yescrypt's cost of the hashes made from now on (PasswordHash.h).
    void SetPasswordCost(int cost) { passwordCost_ = cost; }
    // Sets the accounts' passwords from their files; a missing file changes nothing. False
    // (with the reason, naming the file) when a file is damaged, of another investor or
    // broker, or kept in another data folder. A file of an earlier version (bound to no
    // one, or its passwords in clear) is read only in a folder where no file is bound yet,
    // and replaced by a bound one of hashes (logged): a folder this version kept has
    // bound each of them, so that one put there since is refused.
    bool LoadCredentials(const std::vector<Account*>& accounts, std::string& error);
    // Writes the account's passwords as hashes (hashing those still in clear), bound to
    // the account and this folder.
    bool SaveCredentials(Account& account);

    // The latest day (not after `upTo`) with a start or journal file, or "".
    std::string LatestDay(const std::string& broker, const std::string& investor, const std::string& upTo) const;
    // The latest day the folder began for the broker: the latest day of any investor's
    // start or journal, or of the broker's counts, numbers, prices or market; "" when none.
    std::string LatestDayBegun(const std::string& broker) const;
    // The latest day before `day` with a start, journal or statement: the day whose
    // statement is the latest one; "" when there is none.
    std::string LatestDayBefore(const std::string& broker, const std::string& investor, const std::string& day) const;
    // Whether the investor has a start or a journal of the day.
    bool HasDay(const std::string& broker, const std::string& investor, const std::string& day) const;
    // False (with the reason) when the start is missing or damaged. `settledDay`: the day
    // whose statement the day begins from ("" in a start an earlier version kept);
    // `deliveries`: the lots the change of day into it delivered.
    // `missing`, when given, tells whether it failed for want of the file.
    bool LoadStart(const std::string& broker, const std::string& investor, const std::string& day,
                   double& preBalance, std::vector<Detail>& details, std::vector<Delivery>& deliveries,
                   std::map<std::string, double>& bankBalances, std::string& settledDay, std::string& error,
                   bool* missing = nullptr) const;
    std::string StartPath(const std::string& broker, const std::string& investor, const std::string& day) const;
    bool SaveStart(const std::string& broker, const std::string& investor, const std::string& day,
                   const std::string& settledDay, double preBalance, const std::vector<Detail>& details,
                   const std::vector<Delivery>& deliveries, const std::map<std::string, double>& bankBalances,
                   std::string* error = nullptr);

    // Hands the records of the day's journal to `visit` in order. A last record that an
    // interrupted write left, and that was not acknowledged, is dropped (logged, and the
    // file cut back so that appends follow the whole records). Damage before the end (a
    // record of another journal, or one `visit` refuses, included), or fewer records than
    // were acknowledged (a journal cut, zeroed or missing), or a damaged file of counts:
    // false with a message naming the file and the offset, the file left as it is; with
    // `recover`, the records before the damage are kept, the damaged file is set aside as
    // "<day>.journal.damaged-<n>" and the day goes on from those records (logged). A copy
    // a broker kept of the journal it wrote, found replaced ("<day>.journal.held-<n>"),
    // refuses the day, naming it as the way out; with `recover` the day goes on with the
    // file at the path and the copy is set aside as "<...>.held-<n>.passed" (logged).
    bool LoadJournal(const std::string& broker, const std::string& investor, const std::string& day, bool recover,
                     const JournalVisitor& visit, std::string& error);
    // The investors whose day began in this folder by what the broker's own files of the
    // day say: named by its counts of acknowledged records (<day>.journals) or by its
    // numbers (<day>.numbers: a private flow's ceiling).
    std::set<std::string> InvestorsOfTheDay(const std::string& broker, const std::string& day);
    // The latest copy "<path>.held-<n>" a broker kept of the journal at `path` it wrote,
    // found replaced; "" when there is none.
    std::string HeldCopy(const std::string& path) const;
    // Appends one record holding `frames`; false (logged) when it could not be written
    // whole, and then the file is as it was before. `at` is set to where the frames lie
    // in the file (none without a data folder).
    bool Append(const std::string& broker, const std::string& investor, const std::string& day,
                std::string_view frames, std::optional<std::uint64_t>* at = nullptr);
    std::string JournalPath(const std::string& broker, const std::string& investor, const std::string& day) const;
    // Makes a folder of the data folder (mode 0700) when it is not there; false on
    // failure, logged or told in `error`.
    bool EnsureFolder(const std::string& path, std::string* error = nullptr) const;
    // Reads `size` bytes of the day's journal from `offset`.
    bool ReadJournal(const std::string& broker, const std::string& investor, const std::string& day,
                     std::uint64_t offset, std::size_t size, std::string& out);

    bool SaveStatement(const std::string& broker, const std::string& investor, const std::string& day,
                       const std::string& gbkText, std::string* error = nullptr);
    // Statements an earlier version kept get the check of this one, which names their
    // broker, investor and this data folder besides their day, as they are (logged):
    // those whose check named no folder, or only their day, and, in a data folder where
    // no count of journals was ever kept (a broker of an earlier version kept it), those
    // without a check line. Each must agree with the account's records first: whole (it
    // ends as every statement does), with the closing balance the account's next day
    // began from. One whose text names another investor or day, or that does not agree,
    // is left as it is (logged); so is any other statement without the check of its own
    // broker, investor, day and folder (another folder's copy), which is refused.
    void AddChecksToEarlierStatements(const std::string& broker);
    // False with `exists` false (and `error` naming the file) when there is no statement
    // of the day; false with the reason (logged) when it cannot be read or is not whole,
    // as written for that day, broker, investor and folder (another investor's or another
    // folder's says whose it is).
    bool LoadStatement(const std::string& broker, const std::string& investor, const std::string& day,
                       std::string& gbkText, bool& exists, std::string& error) const;
    // Whether a statement file of the day is there.
    bool HasStatement(const std::string& broker, const std::string& investor, const std::string& day) const;
    // Days with a statement file, ascending.
    std::vector<std::string> StatementDays(const std::string& broker, const std::string& investor) const;

    // A day's prices are those of the market so far (kept while it moves), or those the
    // day was settled at (kept by its change of day).
    enum class Prices { SoFar, Settlement };
    bool SavePrices(const std::string& broker, const std::string& day,
                    const std::unordered_map<std::string, double>& prices, Prices kind, std::string* error = nullptr);
    // `kind`, when given, tells which prices the file kept.
    bool LoadPrices(const std::string& broker, const std::string& day, std::unordered_map<std::string, double>& prices,
                    Prices* kind = nullptr) const;
    std::string PricesPath(const std::string& broker, const std::string& day) const;
    // The prices of the latest day before `day` that has them, however far back; false
    // when no earlier day has any.
    bool LoadLatestPricesBefore(const std::string& broker, const std::string& day,
                                std::unordered_map<std::string, double>& prices) const;

    // Keeps the day's ceilings of numbers (DayNumbers.h) on the disk, whether or not every
    // write is (SetSyncWrites): false with the reason when they cannot be.
    bool SaveNumbers(const std::string& broker, const std::string& day, const std::vector<NumberCeiling>& ceilings,
                     std::string& error);
    // The ceilings kept for the day (none when no file is kept); false with the reason,
    // naming the file, when it is damaged.
    bool LoadNumbers(const std::string& broker, const std::string& day, std::vector<NumberCeiling>& ceilings,
                     std::string& error) const;
    std::string NumbersPath(const std::string& broker, const std::string& day) const;

    // Asks whether each journal appended to since the last call (with `all`, each open
    // one) is still the file at its path. One removed is written back there from the file
    // held, its records so far (logged), so that nothing acknowledged is lost. One whose
    // path names another file now (replaced), or that cannot be written back: false with
    // what happened in `problem`, the file held then kept beside it as
    // "<day>.journal.held-<n>" when it has no name left.
    bool KeepJournalsNamed(bool all, std::string& problem);
    // Whether each journal appended to since its path was last asked after is, at its
    // path taken from the data folder's path from the root, the file the broker appends
    // to, with no other name (DataFiles::ReachedAlone): one question each. True when all
    // are (none is then asked after again until appended to); false when any is not, or
    // none was appended to, leaving them to KeepJournalsNamed.
    bool AppendedJournalsReached();
    // Asks whether each open journal holds what the broker wrote to it (its size and its
    // last bytes): one written over in place, its path still naming the file held (a copy
    // put over it), does not. False with what was found in `problem` at the first that
    // does not.
    bool JournalsAsWritten(std::string& problem) const;
    // Closes the open journal files (they reopen on the next append).
    void CloseFiles();
    // Removes the temporary files that writes cut short (a kill) left beside the broker's
    // files they were to replace (logged).
    void RemoveLeftTemporaries(const std::string& broker);

private:
    // How much of a journal was acknowledged.
    struct Extent {
        std::uint64_t records = 0, bytes = 0;
    };
    // The acknowledged extents of one day's journals, by investor, and the file that
    // keeps them.
    struct DayCounts {
        std::map<std::string, Extent> journals;
        std::string path, kind;
        bool read = false;     // the file was read (or found missing)
        bool missing = false;  // not there when read, and not yet said so
        bool changed = false;  // since the file was written
        std::string damage;    // why the file could not be read
    };
    struct Journal {
        int fd = -1;
        FileId id;               // of the file open as fd
        std::uint64_t size = 0;  // bytes of whole records
        bool broken = false;     // a failed write could not be taken back: no more appends
        bool unflushed = false;  // appended to since the last flush (deferred flushes)
        int failures = 0;        // writes failed in a row
        std::uint64_t unflushedRecords = 0;
        Extent* acknowledged = nullptr;  // in `day`, once appended to
        DayCounts* day = nullptr;
        std::uint32_t binding = 0;  // of its records, once appended to
        bool touched = false;       // appended to since its path was last asked after
        std::string fromRoot;       // its path as ReachedAlone asks after it (DataFiles::FromTheRoot)
        WrittenTail tail;           // what it ends in
    };
    using OpenJournals = std::map<std::string, Journal>;

    // The path root/broker/investor followed by `tail`, built in one allocation: the one
    // layout Folder and JournalPath both use.
    std::string AccountPath(const std::string& broker, const std::string& investor,
                            std::initializer_list<std::string_view> tail = {}) const;
    std::string Folder(const std::string& broker, const std::string& investor) const;
    // Reads the folder's identity, or takes it back from the statements kept in it (logged)
    // when the file is missing or names one none of them carries, or makes it when the
    // folder has none yet; false with a message naming the file and the way out.
    bool ReadIdentity(std::string& error);
    // The identities the statements kept in the folder carry, with how many carry each;
    // only `sought` once a statement is found that carries it.
    std::map<std::string, std::size_t> IdentitiesOfStatements(const std::string& sought) const;
    // The binding (Records.h) of the records of a file of `kind` ("vxsim-journal",
    // "vxsim-start") of the investor's day in this folder.
    std::uint32_t Binding(std::string_view kind, const std::string& broker, const std::string& investor,
                          const std::string& day) const;
    // What a statement of an earlier version says against the account's records: ""
    // when it is whole and closes at the balance the account's next day began from.
    std::string AgainstRecords(const std::string& broker, const std::string& investor, const std::string& day,
                               std::string_view gbkBody) const;
    // Sets the account's passwords from `data`, its file's text (`path`), which may be of
    // an earlier form when `earlierForms`; false with the reason.
    bool LoadCredentialsOf(Account& account, const std::string& path, const std::string& data, bool earlierForms,
                           std::string& error);
    // KeepJournalsNamed for one journal.
    bool KeepJournalNamed(OpenJournals::value_type& journal, std::string& problem);
    // The journal's open file (opened, and made when `create`, when it is not).
    OpenJournals::value_type* OpenJournal(const std::string& path, bool create);
    // Replaces the file by its first `bytes` (written aside, then renamed over it).
    bool ReplaceWithPrefix(const std::string& path, std::uint64_t bytes, std::string& error);
    // Replaces a whole file atomically (mode 0600), on the disk before it returns when
    // every write is, or `durable`; false on failure, logged with `what` or told in `error`.
    bool WriteWhole(const std::string& path, std::string_view data, const std::string& what,
                    std::string* error = nullptr, bool durable = false);
    bool WriteRecord(Journal& journal, const std::string& path, const std::string& record);
    // Reads a file other than a journal whole.
    bool ReadStoredFile(const std::string& path, std::string& data, std::string& error) const;
    // Reads a file of one checked record bound with `binding` (or, written before records
    // were bound or had a head, of plain frames). Missing: false with `exists` false.
    // Damaged or unreadable: false with the reason.
    bool ReadRecordFile(const std::string& path, std::optional<std::uint32_t> binding,
                        std::vector<std::string>& frames, bool& exists, std::string& error) const;
    // Flushes the folder holding `path` (its entries) to the disk when every write is, or
    // `durable`.
    void SyncFolder(const std::string& path, bool durable = false) const;
    std::string CountsPath(const std::string& broker, const std::string& day) const;
    // The day's counts, read from their file the first time (the caller holds countsMutex_).
    DayCounts& CountsOf(const std::string& broker, const std::string& day);
    // The journal's last `records` records count as acknowledged.
    static void Acknowledge(Journal& journal, std::uint64_t records);

    DataFiles files_;
    const std::string& root_ = files_.Root();
    std::string identity_;  // of the folder, named by its statements' check lines
    bool sync_ = false;
    bool deferSync_ = false;
    int passwordCost_ = kDefaultPasswordCost;
    OpenJournals journals_;                         // open journal files by path
    std::string record_;                            // the record being appended, its room kept
    static constexpr std::size_t kKeptRecordBytes = 64 * 1024;
    std::vector<OpenJournals::value_type*> touched_;  // appended to since their paths were asked after
    std::map<std::string, DayCounts> counts_;  // by "<broker>/<day>"
    std::mutex countsMutex_;                   // days are read back on several threads
};

}  // namespace Sim
