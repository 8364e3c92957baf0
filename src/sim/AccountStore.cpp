// The data folder's files: checked records of our wire format's frames, appended whole to
// the journals, atomic replacement for every file that is rewritten.
#include "sim/AccountStore.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TextCodec.h"
#include "sim/Credentials.h"
#include "sim/FieldText.h"
#include "sim/LotFields.h"
#include "sim/NumberText.h"
#include "sim/Records.h"
#include "sim/RollMark.h"
#include "sim/Settlement.h"
#include "sim/SimLog.h"
#include "sim/TornRecord.h"
#include "tradeapi/Wire.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::FrameDecoder;
using Wire::Msg;

namespace {

template <class T>
bool FieldOf(const std::string& frame, T& out) {
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    DecodedFrame f;
    return d.Next(f) == FrameDecoder::Result::Frame && f.Field(out);
}

Msg MsgOf(const std::string& frame) {
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    DecodedFrame f;
    return d.Next(f) == FrameDecoder::Result::Frame ? f.msg : Msg::Heartbeat;
}

// The way out of a credentials file that is not used.
constexpr const char* kCredentialsRemedy =
    ". The investor's passwords cannot be known: put back the investor's own credentials.dat, or remove the file to "
    "go back to the passwords of the configuration file";

// The day a file of the name is of, by its extension; "" when it is of none.
std::string DayOfFile(const std::string& name, const std::string& ext) {
    if (name.size() != 8 + ext.size() || name.compare(8, ext.size(), ext) != 0) return "";
    std::string day = name.substr(0, 8);
    for (char c : day)
        if (c < '0' || c > '9') return "";
    return day;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A failure to write: told in `error` when one is given, otherwise logged.
bool Failed(const std::string& message, std::string* error) {
    if (error)
        *error = message;
    else
        Log(message);
    return false;
}

// What the check lines of the broker's files of text name: a statement its day, broker,
// investor and data folder (those earlier versions wrote, no folder, or their day only),
// the counts their day.
constexpr std::string_view kStatementHead = "vxsim-statement\t";
std::string UnboundStatementKind(const std::string& broker, const std::string& investor, const std::string& day) {
    return std::string(kStatementHead) + day + "\t" + broker + "\t" + investor;
}
std::string StatementKind(const std::string& broker, const std::string& investor, const std::string& day,
                          const std::string& folder) {
    return UnboundStatementKind(broker, investor, day) + "\t" + folder;
}
std::string EarlierStatementKind(const std::string& day) { return std::string(kStatementHead) + day; }
std::string CountsKind(const std::string& day) { return "vxsim-journals\t" + day; }
// What the records of a journal and of a day's start are bound to begins so (Binding).
constexpr std::string_view kJournalKind = "vxsim-journal";
constexpr std::string_view kStartKind = "vxsim-start";
std::string NumbersKind(const std::string& broker, const std::string& day) {
    return "vxsim-numbers\t" + day + "\t" + broker;
}

// The data folder's identity file: this head, 32 hexadecimal digits and a newline.
const std::string kIdentityName = "vxsimbroker.id";
constexpr std::string_view kIdentityHead = "vxsim-folder\t";

// Whose statement a file is that is a whole one: "investor 000001 of broker 9999 for
// 20240102", with the folder it was kept in when that is not `folder`; "" when it is not a
// whole statement of this version or the one before.
std::string StatementOwner(std::string_view file, const std::string& folder) {
    std::vector<std::string> cells;
    std::istringstream line{std::string(file.substr(0, file.find('\n')))};
    for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
    std::string_view body;
    std::string why;
    if ((cells.size() != 6 && cells.size() != 7) || cells[0] + "\t" != kStatementHead) return "";
    const bool bound = cells.size() == 7;
    const std::string kind = bound ? StatementKind(cells[2], cells[3], cells[1], cells[4])
                                   : UnboundStatementKind(cells[2], cells[3], cells[1]);
    if (!CheckedBody(kind, file, body, why)) return "";
    const std::string owner = "investor " + cells[3] + " of broker " + cells[2] + " for " + cells[1];
    if (!bound) return owner + " as an earlier version kept it (not bound to this data folder)";
    return cells[4] == folder ? owner : owner + " kept in another data folder (" + cells[4] + ")";
}

// The text after a label of a statement (GBK), past the spaces that align it, up to the
// next space or line end: "" when the label is not there.
std::string TextAfter(std::string_view gbk, const char* utf8Label) {
    const std::string label = Platform::Utf8ToGbk(utf8Label);
    const std::size_t at = gbk.find(label);
    if (at == std::string_view::npos) return "";
    const std::size_t from = std::min(gbk.find_first_not_of(' ', at + label.size()), gbk.size());
    const std::size_t end = std::min(gbk.find_first_of(" \r\n", from), gbk.size());
    return std::string(gbk.substr(from, end - from));
}

// What a statement's text says against the investor and day it is kept for: its head
// names both ("客户号 Client ID：000001", "日期 Date：20240102"). "" when it says nothing else.
std::string Contradiction(std::string_view gbk, const std::string& investor, const std::string& day) {
    const std::string client = TextAfter(gbk, "客户号 Client ID："), date = TextAfter(gbk, "日期 Date：");
    if (!client.empty() && client != investor) return "names investor " + client;
    if (!date.empty() && date != day) return "is dated " + date;
    return "";
}

}  // namespace

AccountStore::AccountStore(std::string root) : files_(std::move(root)) {}

AccountStore::~AccountStore() { CloseFiles(); }

void AccountStore::CloseFiles() {
    for (auto& kv : journals_)
        if (kv.second.fd >= 0) ::close(kv.second.fd);
    journals_.clear();
    touched_.clear();
}

bool AccountStore::AppendedJournalsReached() {
    if (touched_.empty()) return false;
    for (auto* kv : touched_)
        if (!files_.ReachedAlone(kv->second.fromRoot, kv->second.id)) return false;
    for (auto* kv : touched_) kv->second.touched = false;
    touched_.clear();
    return true;
}

bool AccountStore::KeepJournalsNamed(bool all, std::string& problem) {
    // Those appended to are asked after now, whatever is found.
    bool named = true;
    if (all) {
        for (auto& kv : journals_)
            if (!(named = KeepJournalNamed(kv, problem))) break;
    } else {
        for (auto* kv : touched_)
            if (!(named = KeepJournalNamed(*kv, problem))) break;
    }
    for (auto* kv : touched_) kv->second.touched = false;
    touched_.clear();
    return named;
}

bool AccountStore::KeepJournalNamed(OpenJournals::value_type& kv, std::string& problem) {
    const std::string& path = kv.first;
    Journal& j = kv.second;
    std::string what, error;
    const DataFiles::Named named = files_.WhatNames(path, j.fd, j.id, what);
    if (named == DataFiles::Named::Same) return true;
    if (named == DataFiles::Named::Nothing) {
        const int fd =
            files_.WriteCopy(path, j.fd, j.size, false, error) ? files_.Open(path, O_RDWR | O_APPEND, error) : -1;
        FileId id;
        if (fd >= 0 && !FileIdOf(fd, id)) {
            error = "cannot use " + path + ": " + std::strerror(errno);
            ::close(fd);
        } else if (fd >= 0) {
            ::close(j.fd);
            j.fd = fd;
            j.id = id;
            Log(path + " was removed while the broker ran: it is written back from the file the broker held (" +
                std::to_string(j.size) + " bytes, every record written to it so far)");
            return true;
        }
        what += "; it cannot be written back: " + error;
    }
    problem = what;
    struct stat held {};
    if (::fstat(j.fd, &held) == 0 && held.st_nlink == 0) {
        // The only copy of what was written to it: kept, never over another file.
        for (int n = 1;; ++n) {
            const std::string aside = path + ".held-" + std::to_string(n);
            if (files_.WriteCopy(aside, j.fd, j.size, false, error)) {
                problem += "; the journal this broker wrote is kept as " + aside;
                break;
            }
            if (errno != EEXIST || n == 1000) {
                problem += "; the journal this broker wrote cannot be kept: " + error;
                break;
            }
        }
    }
    return false;
}

bool AccountStore::JournalsAsWritten(std::string& problem) const {
    for (const auto& [path, j] : journals_) {
        // One whose failed write could not be taken back is written no more: its end is
        // not what the broker wrote, and it said so.
        if (j.broken) continue;
        const std::string found = j.tail.Against(j.fd, j.size);
        if (found.empty()) continue;
        problem = path + " was written over while the broker ran (its path still names the file the broker "
                  "writes): " + found;
        return false;
    }
    return true;
}

std::string AccountStore::AccountPath(const std::string& broker, const std::string& investor,
                                      std::initializer_list<std::string_view> tail) const {
    // Made once in its room: every record appended asks for its journal's path.
    std::size_t size = root_.size() + broker.size() + investor.size() + 2;
    for (std::string_view part : tail) size += part.size();
    std::string path;
    path.reserve(size);
    path.append(root_).append(1, '/').append(broker).append(1, '/').append(investor);
    for (std::string_view part : tail) path.append(part);
    return path;
}

std::string AccountStore::Folder(const std::string& broker, const std::string& investor) const {
    return AccountPath(broker, investor);
}

std::string AccountStore::JournalPath(const std::string& broker, const std::string& investor,
                                      const std::string& day) const {
    return AccountPath(broker, investor, {"/", day, ".journal"});
}

bool AccountStore::Open(std::string& error) {
    if (!Enabled()) return true;
    if (!files_.Take(error)) return false;
    if (ReadIdentity(error)) return true;
    files_.Release();
    return false;
}

namespace {

std::string IdentityText(const std::string& identity) { return std::string(kIdentityHead) + identity + "\n"; }

// The identity an identity file names; "" when it is not one.
std::string IdentityIn(const std::string& data) {
    const std::size_t digits = kIdentityHead.size();
    const bool whole = data.size() == digits + 33 && data.compare(0, digits, kIdentityHead) == 0 &&
                       data.back() == '\n' && data.find_first_not_of("0123456789abcdef", digits) == data.size() - 1;
    return whole ? data.substr(digits, 32) : "";
}

}  // namespace

std::map<std::string, std::size_t> AccountStore::IdentitiesOfStatements(const std::string& sought) const {
    std::map<std::string, std::size_t> found;
    for (const std::string& broker : files_.Names(root_)) {
        for (const std::string& investor : files_.Names(root_ + "/" + broker)) {
            const std::string folder = root_ + "/" + broker + "/" + investor;
            for (const std::string& name : files_.Names(folder)) {
                const std::string day = DayOfFile(name, ".statement");
                if (day.empty()) continue;
                const std::string path = folder + "/" + name, bound = StatementKind(broker, investor, day, "");
                // The head first: a statement whose check line names the identity sought
                // ends the search; any other counts once it is found whole.
                std::string head, text, error, why;
                std::string_view body;
                if (!files_.Read(path, kMaxFileBytes, head, error, bound.size() + 32) ||
                    head.compare(0, bound.size(), bound) != 0)
                    continue;
                const std::string identity = head.substr(bound.size(), 32);
                if (!sought.empty() && identity == sought) return {{sought, 1}};
                if (ReadStoredFile(path, text, error) &&
                    CheckedBody(StatementKind(broker, investor, day, identity), text, body, why))
                    ++found[identity];
            }
        }
    }
    return found;
}

bool AccountStore::ReadIdentity(std::string& error) {
    const std::string path = root_ + "/" + kIdentityName;
    std::string data, named, wrong;  // the identity the file names, or what is wrong with it
    const bool exists = files_.Exists(path);
    if (!exists)
        wrong = "is missing";
    else if (!ReadStoredFile(path, data, error))
        return false;
    else if ((named = IdentityIn(data)).empty())
        wrong = "is damaged (it is not the identity of a data folder)";
    // The statements kept in the folder carry its identity: the file's must be one of theirs.
    const std::map<std::string, std::size_t> carried = IdentitiesOfStatements(named);
    if (!named.empty() && (carried.empty() || carried.count(named))) {
        identity_ = named;
        return true;
    }
    if (!named.empty()) wrong = "names the identity " + named + ", which none of the folder's statements carries";
    if (carried.size() == 1) {
        identity_ = carried.begin()->first;
        if (!WriteWhole(path, IdentityText(identity_), "the identity of the data folder", &error)) return false;
        Log(path + " " + wrong + ": the data folder takes back the identity " + identity_ + " that its " +
            std::to_string(carried.begin()->second) + " statements carry (written in the file again)");
        return true;
    }
    if (carried.size() > 1) {
        std::string listed;
        for (const auto& [identity, statements] : carried)
            listed += (listed.empty() ? "" : ", ") + identity + " (" + std::to_string(statements) + " statements)";
        error = path + " " + wrong + ", and the statements kept in the folder carry several identities: " + listed +
                ". Which is this folder's cannot be told: put it back in the file (one line: vxsim-folder, a tab, "
                "the identity), or take the statements of the other folders out of this one";
        return false;
    }
    if (exists) {
        error = path + " " + wrong + ". The statements kept in the folder are bound to it; restore it (or remove it: "
                "the folder then gets a new identity, and the statements bound to the old one are refused)";
        return false;
    }
    std::random_device random;
    char hex[33];
    for (int i = 0; i < 4; ++i) std::snprintf(hex + 8 * i, 9, "%08x", static_cast<unsigned>(random()));
    if (!WriteWhole(path, IdentityText(hex), "the identity of the data folder", &error)) return false;
    identity_ = hex;
    Log("the data folder " + root_ + " has the identity " + identity_ + " (" + path +
        "): the statements kept in it are bound to it");
    return true;
}

std::uint32_t AccountStore::Binding(std::string_view kind, const std::string& broker, const std::string& investor,
                                    const std::string& day) const {
    return RecordBinding(std::string(kind) + "\t" + broker + "\t" + investor + "\t" + day + "\t" + identity_);
}

bool AccountStore::EnsureFolder(const std::string& path, std::string* error) const {
    std::string why;
    return files_.MakeFolder(path, why) || Failed("cannot create the folder " + path + ": " + why, error);
}

void AccountStore::SyncFolder(const std::string& path, bool durable) const {
    if (sync_ || durable) files_.SyncFolderOf(path);
}

bool AccountStore::WriteWhole(const std::string& path, std::string_view data, const std::string& what,
                              std::string* error, bool durable) {
    std::string why;
    if (!files_.WriteWhole(path, data, sync_ || durable, why)) return Failed("cannot save " + what + ": " + why, error);
    return true;
}

bool AccountStore::ReadStoredFile(const std::string& path, std::string& data, std::string& error) const {
    return files_.Read(path, kMaxFileBytes, data, error);
}

bool AccountStore::ReadRecordFile(const std::string& path, std::optional<std::uint32_t> binding,
                                  std::vector<std::string>& frames, bool& exists, std::string& error) const {
    std::string data;
    exists = files_.Exists(path);
    if (!exists) {
        // Missing, or behind what the broker does not open (a folder on its way that is a
        // link, say): that is told.
        std::string why;
        const int fd = files_.Open(path, O_RDONLY, why);
        if (fd >= 0) ::close(fd);
        const std::string absent = std::strerror(ENOENT);
        error = fd < 0 && why.compare(why.size() - std::min(why.size(), absent.size()), absent.size(), absent) != 0
                    ? why
                    : path + " is missing";
        return false;
    }
    if (!ReadStoredFile(path, data, error)) return false;
    frames.clear();
    bool headed = data.size() >= 4 && (static_cast<unsigned char>(data[3]) & 0x80);
    if (headed) {
        std::vector<std::string> found;
        ScanFrom from;
        from.binding = binding;
        RecordScan scan = ScanRecords(
            data,
            [&](const std::vector<FrameAt>& record) {
                for (const FrameAt& f : record) found.emplace_back(f.frame);
                return std::string();
            },
            from);
        if (scan.end == RecordScan::End::Clean && scan.records == 1) {
            frames = std::move(found);
            return true;
        }
        error = path + " is damaged: " + (scan.end == RecordScan::End::Clean ? "more than one record" : scan.why) +
                " at byte " + std::to_string(scan.goodBytes);
        return false;
    }
    if (data.size() >= 4 && SplitFrames(data, frames)) return true;
    error = path + " is damaged: not a file of the broker's records";
    return false;
}

// ---------------------------------------------------------------- credentials
//
// credentials.dat holds the two passwords as salted hashes, bound to their investor and
// folder (Credentials.h). Files of the earlier forms (the hashes bound to nothing; before
// them one record of password-update frames, or the frames alone, holding the passwords
// in clear) are read in a folder where no file is bound yet, and replaced by bound ones.

bool AccountStore::LoadCredentials(const std::vector<Account*>& accounts, std::string& error) {
    if (!Enabled()) return true;
    // Every file first: one bound file says that this version bound every file of the
    // folder, so that a file of an earlier form in it was put there since.
    struct File {
        Account* account;
        std::string path, data;
    };
    std::vector<File> files;
    bool anyBound = false;
    for (Account* account : accounts) {
        File f{account, Folder(account->BrokerId(), account->Id()) + "/credentials.dat", {}};
        if (!files_.Exists(f.path)) continue;
        if (!ReadStoredFile(f.path, f.data, error)) {
            error += kCredentialsRemedy;
            return false;
        }
        CredentialsText text;
        std::string why;
        anyBound = anyBound || (ParseCredentials(f.data, text, why) && text.bound);
        files.push_back(std::move(f));
    }
    for (File& f : files)
        if (!LoadCredentialsOf(*f.account, f.path, f.data, !anyBound, error)) return false;
    return true;
}

bool AccountStore::LoadCredentialsOf(Account& account, const std::string& path, const std::string& data,
                                     bool earlierForms, std::string& error) {
    const std::string earlier = " is a credentials file of an earlier version, which does not say whose it is, in a "
                                "data folder whose credentials files say so: it was put there since (another "
                                "investor's, say), and is not used";
    if (IsCredentialsText(data)) {
        CredentialsText text;
        std::string why;
        if (!ParseCredentials(data, text, why)) {
            error = path + " is damaged: " + why + kCredentialsRemedy;
            return false;
        }
        if (text.bound && (text.broker != account.BrokerId() || text.investor != account.Id())) {
            error = path + " is the credentials file of investor " + text.investor + " of broker " + text.broker +
                    ", not of investor " + account.Id() + " of broker " + account.BrokerId() + ": it is not used" +
                    kCredentialsRemedy;
            return false;
        }
        if (text.bound && text.folder != identity_) {
            error = path + " is the credentials file of investor " + account.Id() + " kept in another data folder " +
                    "(identity " + text.folder + "; this one's is " + identity_ + "): it is not used" +
                    kCredentialsRemedy;
            return false;
        }
        if (!text.bound && !earlierForms) {
            error = path + earlier + kCredentialsRemedy;
            return false;
        }
        account.password = Secret::Hashed(text.password);
        account.fundPassword = Secret::Hashed(text.fund);
        if (text.bound) return true;
    } else {
        // The earliest form, in clear: its frames name their user.
        std::vector<std::string> frames;
        bool exists = false;
        if (!ReadRecordFile(path, std::nullopt, frames, exists, error)) {
            error += kCredentialsRemedy;
            return false;
        }
        if (!earlierForms) {
            error = path + earlier + kCredentialsRemedy;
            return false;
        }
        for (const std::string& frame : frames) {
            const Msg msg = MsgOf(frame);
            CThostFtdcUserPasswordUpdateField user{};
            CThostFtdcTradingAccountPasswordUpdateField fund{};
            std::string whose;
            if (msg == Msg::RspUserPasswordUpdate && FieldOf(frame, user)) {
                whose = Text(user.UserID);
                if (whose == account.Id()) account.password = Secret::Configured(user.NewPassword);
            } else if (msg == Msg::RspTradingAccountPasswordUpdate && FieldOf(frame, fund)) {
                whose = Text(fund.AccountID);
                if (whose == account.Id()) account.fundPassword = Secret::Configured(fund.NewPassword);
            }
            if (!whose.empty() && whose != account.Id()) {
                error = path + " holds the passwords of investor " + whose + ", not of investor " + account.Id() +
                        ": it is not used" + kCredentialsRemedy;
                return false;
            }
        }
    }
    if (!SaveCredentials(account)) {
        error = "cannot replace " + path + ", a credentials file of an earlier version, by one bound to investor " +
                account.Id() + " and this data folder (see the log above)";
        return false;
    }
    Log(path + " was a credentials file of an earlier version: it is now bound to investor " + account.Id() +
        " and this data folder, its passwords as salted hashes");
    return true;
}

bool AccountStore::SaveCredentials(Account& account) {
    if (!Enabled()) return true;
    std::string why;
    if (!account.password.Harden(passwordCost_, &why) || !account.fundPassword.Harden(passwordCost_, &why)) {
        Log("cannot save the credentials of " + account.Id() + ": " + why);
        return false;
    }
    std::string folder = Folder(account.BrokerId(), account.Id());
    if (!EnsureFolder(folder)) return false;
    CredentialsText text;
    text.bound = true;
    text.broker = account.BrokerId();
    text.investor = account.Id();
    text.folder = identity_;
    text.password = account.password.Hash();
    text.fund = account.fundPassword.Hash();
    return WriteWhole(folder + "/credentials.dat", CredentialsFileText(text), "the credentials of " + account.Id());
}

// ---------------------------------------------------------------- days

std::string AccountStore::LatestDay(const std::string& broker, const std::string& investor,
                                    const std::string& upTo) const {
    if (!Enabled()) return "";
    std::string best;
    for (const std::string& name : files_.Names(Folder(broker, investor))) {
        std::string day = DayOfFile(name, ".sod");
        if (day.empty()) day = DayOfFile(name, ".journal");
        if (!day.empty() && day <= upTo && day > best) best = day;
    }
    return best;
}

std::string AccountStore::LatestDayBegun(const std::string& broker) const {
    if (!Enabled()) return "";
    std::string best;
    auto note = [&](const std::string& name) {
        for (const char* ext : {".sod", ".journal", ".journals", ".numbers", ".prices", ".market"}) {
            const std::string day = DayOfFile(name, ext);
            if (day > best) best = day;
        }
    };
    const std::string folder = root_ + "/" + broker;
    for (const std::string& name : files_.Names(folder)) {
        struct stat st {};
        if (!files_.Stat(folder + "/" + name, st)) continue;
        if (!S_ISDIR(st.st_mode)) {
            note(name);
            continue;
        }
        for (const std::string& inner : files_.Names(folder + "/" + name)) note(inner);
    }
    return best;
}

std::string AccountStore::LatestDayBefore(const std::string& broker, const std::string& investor,
                                          const std::string& day) const {
    if (!Enabled()) return "";
    std::string best;
    for (const std::string& name : files_.Names(Folder(broker, investor))) {
        for (const char* ext : {".sod", ".journal", ".statement"}) {
            std::string found = DayOfFile(name, ext);
            if (!found.empty() && found < day && found > best) best = found;
        }
    }
    return best;
}

bool AccountStore::HasDay(const std::string& broker, const std::string& investor, const std::string& day) const {
    if (!Enabled()) return false;
    const std::string stem = Folder(broker, investor) + "/" + day;
    return files_.Exists(stem + ".sod") || files_.Exists(stem + ".journal");
}

std::string AccountStore::StartPath(const std::string& broker, const std::string& investor,
                                    const std::string& day) const {
    return Folder(broker, investor) + "/" + day + ".sod";
}

bool AccountStore::LoadStart(const std::string& broker, const std::string& investor, const std::string& day,
                             double& preBalance, std::vector<Detail>& details, std::vector<Delivery>& deliveries,
                             std::map<std::string, double>& bankBalances, std::string& settledDay,
                             std::string& error, bool* missing) const {
    if (!Enabled()) return false;
    settledDay.clear();
    std::vector<std::string> frames;
    bool exists = false;
    const std::string path = StartPath(broker, investor, day);
    const bool read = ReadRecordFile(path, Binding(kStartKind, broker, investor, day), frames, exists, error);
    if (missing) *missing = !read && !exists;
    if (!read) return false;
    bool haveAccount = false;
    details.clear();
    deliveries.clear();
    std::map<std::string, double> banks;
    for (const std::string& frame : frames) {
        bool ok = true;
        switch (MsgOf(frame)) {
        case Msg::RspQryTradingAccount: {
            CThostFtdcTradingAccountField a{};
            ok = FieldOf(frame, a);
            if (ok && ((a.AccountID[0] && investor != a.AccountID) || (a.BrokerID[0] && broker != a.BrokerID))) {
                error = path + " is the start of investor " + std::string(a.AccountID) + " of broker " + a.BrokerID +
                        ", not of investor " + investor + " of broker " + broker + ": it is not read";
                return false;
            }
            preBalance = a.PreBalance;
            haveAccount = ok;
            break;
        }
        case Msg::RspQueryInvestorOpenPosition: {
            CThostFtdcInvestorPositionDetailField f{};
            ok = FieldOf(frame, f);
            Detail d;
            TakeLotOf(f, d);
            d.volume = d.openVolume = f.Volume;
            d.lastSettlement = f.LastSettlementPrice;
            details.push_back(d);
            break;
        }
        case Msg::RspQryInvestorPositionDetail: {
            // A lot delivered: closed whole at the settlement price of its last day.
            CThostFtdcInvestorPositionDetailField f{};
            ok = FieldOf(frame, f);
            deliveries.push_back(DeliveryOfField(f));
            break;
        }
        case Msg::RtnQueryBankBalanceByFuture: {
            CThostFtdcNotifyQueryAccountField b{};
            ok = FieldOf(frame, b);
            banks[b.BankAccount] = b.BankUseAmount;
            break;
        }
        case Msg::RspQrySettlementInfo: {
            CThostFtdcSettlementInfoField s{};
            ok = FieldOf(frame, s);
            settledDay = s.TradingDay;
            break;
        }
        default:
            ok = false;
            break;
        }
        if (!ok) {
            error = path + " is damaged: a record of an unexpected kind";
            return false;
        }
    }
    if (!haveAccount) {
        error = path + " is damaged: it holds no account";
        return false;
    }
    for (const auto& [account, balance] : banks) bankBalances[account] = balance;
    return true;
}

bool AccountStore::SaveStart(const std::string& broker, const std::string& investor, const std::string& day,
                             const std::string& settledDay, double preBalance, const std::vector<Detail>& details,
                             const std::vector<Delivery>& deliveries,
                             const std::map<std::string, double>& bankBalances, std::string* error) {
    if (!Enabled()) return true;
    std::string folder = Folder(broker, investor);
    if (!EnsureFolder(folder, error)) return false;
    std::string frames;
    CThostFtdcTradingAccountField a{};
    SetText(a.BrokerID, broker);
    SetText(a.AccountID, investor);
    SetText(a.TradingDay, day);
    a.PreBalance = preBalance;
    Wire::AppendFrame(frames, Msg::RspQryTradingAccount, 0, true, 0, nullptr, &a);
    for (const Detail& d : details) {
        CThostFtdcInvestorPositionDetailField f{};
        PutLotOf(d, f);
        f.Volume = d.volume;
        f.LastSettlementPrice = d.lastSettlement;
        Wire::AppendFrame(frames, Msg::RspQueryInvestorOpenPosition, 0, true, 0, nullptr, &f);
    }
    for (const Delivery& d : deliveries) {
        const CThostFtdcInvestorPositionDetailField f = DeliveryField(d);
        Wire::AppendFrame(frames, Msg::RspQryInvestorPositionDetail, 0, true, 0, nullptr, &f);
    }
    for (const auto& [bankAccount, balance] : bankBalances) {
        CThostFtdcNotifyQueryAccountField b{};
        SetText(b.BankAccount, bankAccount);
        b.BankUseAmount = balance;
        Wire::AppendFrame(frames, Msg::RtnQueryBankBalanceByFuture, 0, true, 0, nullptr, &b);
    }
    // The statement the day begins from: the broker's own record of which day is the
    // account's latest, whatever else of that day is kept.
    CThostFtdcSettlementInfoField settled{};
    SetText(settled.TradingDay, settledDay);
    SetText(settled.BrokerID, broker);
    SetText(settled.InvestorID, investor);
    Wire::AppendFrame(frames, Msg::RspQrySettlementInfo, 0, true, 0, nullptr, &settled);
    std::string data;
    AppendRecord(data, frames, Binding(kStartKind, broker, investor, day));
    return WriteWhole(StartPath(broker, investor, day), data, "the start of " + day + " for " + investor, error);
}

std::string AccountStore::CountsPath(const std::string& broker, const std::string& day) const {
    return root_ + "/" + broker + "/" + day + ".journals";
}

AccountStore::DayCounts& AccountStore::CountsOf(const std::string& broker, const std::string& day) {
    DayCounts& counts = counts_[broker + "/" + day];
    if (counts.read) return counts;
    counts.read = true;
    counts.path = CountsPath(broker, day);
    counts.kind = CountsKind(day);
    if (!files_.Exists(counts.path)) {
        counts.missing = true;
        return counts;
    }
    std::string data, why;
    std::string_view body;
    if (!ReadStoredFile(counts.path, data, why)) {
        counts.damage = why;
        return counts;
    }
    if (!CheckedBody(counts.kind, data, body, why)) {
        counts.damage = counts.path + " is damaged: " + why;
        return counts;
    }
    std::istringstream lines{std::string(body)};
    std::string investor;
    Extent e;
    while (lines >> investor >> e.records >> e.bytes) counts.journals[investor] = e;
    if (!lines.eof()) {
        counts.journals.clear();
        counts.damage = counts.path + " is damaged: a line that is not an investor's count";
    }
    return counts;
}

bool AccountStore::KeepJournalCounts(std::string* error) {
    std::lock_guard<std::mutex> lock(countsMutex_);
    for (auto& [key, counts] : counts_) {
        if (!counts.changed) continue;
        std::string body;
        for (const auto& [investor, e] : counts.journals)
            body += investor + "\t" + std::to_string(e.records) + "\t" + std::to_string(e.bytes) + "\n";
        if (!EnsureFolder(FolderOf(counts.path), error) ||
            !WriteWhole(counts.path, WithCheck(counts.kind, body), "the counts of the journals in " + counts.path,
                        error))
            return false;
        counts.changed = false;
    }
    return true;
}

std::map<std::string, std::uint64_t> AccountStore::AcknowledgedRecords(const std::string& broker,
                                                                       const std::string& day) {
    std::lock_guard<std::mutex> lock(countsMutex_);
    std::map<std::string, std::uint64_t> records;
    for (const auto& [investor, e] : CountsOf(broker, day).journals) records[investor] = e.records;
    return records;
}

std::string AccountStore::NumbersPath(const std::string& broker, const std::string& day) const {
    return root_ + "/" + broker + "/" + day + ".numbers";
}

bool AccountStore::SaveNumbers(const std::string& broker, const std::string& day,
                               const std::vector<NumberCeiling>& ceilings, std::string& error) {
    if (!Enabled()) return true;
    const std::string path = NumbersPath(broker, day);
    // The file, and its folder's entry, on the disk also without --fsync:
    // a crash of the machine must not take back numbers that clients may have been given.
    return EnsureFolder(FolderOf(path), &error) &&
           WriteWhole(path, WithCheck(NumbersKind(broker, day), CeilingsText(ceilings)),
                      "how far the numbers of " + day + " may have gone (" + path + ")", &error, true);
}

bool AccountStore::LoadNumbers(const std::string& broker, const std::string& day,
                               std::vector<NumberCeiling>& ceilings, std::string& error) const {
    ceilings.clear();
    if (!Enabled()) return true;
    const std::string path = NumbersPath(broker, day);
    if (!files_.Exists(path)) return true;
    std::string data, why;
    std::string_view body;
    if (!ReadStoredFile(path, data, why)) {
        error = why;
        return false;
    }
    if (!CheckedBody(NumbersKind(broker, day), data, body, why)) {
        error = path + " is damaged: " + why;
        return false;
    }
    if (!ParseCeilings(body, ceilings)) {
        error = path + " is damaged: a line that is not a kind of number with its ceiling";
        return false;
    }
    return true;
}

std::set<std::string> AccountStore::InvestorsOfTheDay(const std::string& broker, const std::string& day) {
    std::set<std::string> named;
    if (!Enabled()) return named;
    {
        std::lock_guard<std::mutex> lock(countsMutex_);
        for (const auto& [investor, extent] : CountsOf(broker, day).journals)
            if (extent.records > 0) named.insert(investor);
    }
    std::vector<NumberCeiling> ceilings;
    std::string error;  // a damaged file is refused where the numbers are taken
    if (LoadNumbers(broker, day, ceilings, error))
        for (const NumberCeiling& c : ceilings)
            if (c.kind == kFlowCeiling) named.insert(c.key);
    return named;
}

std::string AccountStore::HeldCopy(const std::string& path) const {
    // The copy kept last is of the file the last broker wrote to.
    const std::string folder = FolderOf(path), name = path.substr(folder.size() + 1) + ".held-";
    int latest = 0;
    for (const std::string& found : files_.Names(folder)) {
        if (found.compare(0, name.size(), name) != 0 || found.size() == name.size() || found.size() > name.size() + 4)
            continue;
        int n = 0;
        for (std::size_t i = name.size(); i < found.size() && n >= 0; ++i)
            n = found[i] >= '0' && found[i] <= '9' ? n * 10 + (found[i] - '0') : -1;
        latest = std::max(latest, n);
    }
    return latest == 0 ? "" : path + ".held-" + std::to_string(latest);
}

bool AccountStore::LoadJournal(const std::string& broker, const std::string& investor, const std::string& day,
                               bool recover, const JournalVisitor& visit, std::string& error) {
    if (!Enabled()) return true;
    std::string path = JournalPath(broker, investor, day);
    // A journal a broker found replaced under it: the file it wrote, kept beside, holds what
    // it acknowledged, which the file at the path may not (its count may not have been kept).
    if (const std::string held = HeldCopy(path); !held.empty()) {
        const std::string what = held + " is the journal the broker that ran on the folder wrote, kept when it found " +
                                 path + " replaced: it holds what that broker acknowledged";
        if (!recover) {
            error = what + ". Put it back in its place (mv " + held + " " + path +
                    ") and start the broker again, which loses nothing it acknowledged. Only without it, start the "
                    "broker with --recover to go on with " + path + " as it is (" + held + " is then set aside as " +
                    held + ".passed)";
            return false;
        }
        if (!files_.Rename(held, held + ".passed")) {
            error = what + "; cannot set it aside as " + held + ".passed: " + std::strerror(errno);
            return false;
        }
        Log(what + ": going on with " + path + " as it is; " + held + " is set aside as " + held + ".passed");
    }
    const bool exists = files_.Exists(path);
    Extent acknowledged;
    {
        std::lock_guard<std::mutex> lock(countsMutex_);
        DayCounts& counts = CountsOf(broker, day);
        if (!counts.damage.empty()) {
            if (!recover) {
                error = counts.damage + ". The file is left as it is. Start the broker with --recover to check the "
                        "journals of " + day + " by their records alone; the file is then written again";
                return false;
            }
            Log(counts.damage + ": the journals of " + day + " are checked by their records alone");
            counts.damage.clear();
            counts.changed = true;
        } else if (counts.missing && exists) {
            Log("no count of the records acknowledged on " + day + " (" + counts.path +
                " is missing): its journals are checked by their records alone");
            counts.missing = false;
        }
        auto it = counts.journals.find(investor);
        if (it != counts.journals.end()) acknowledged = it->second;
    }
    // What was read is what counts from now on.
    auto keep = [&](Extent found) {
        std::lock_guard<std::mutex> lock(countsMutex_);
        DayCounts& counts = CountsOf(broker, day);
        Extent& kept = counts.journals[investor];
        counts.changed = counts.changed || kept.records != found.records || kept.bytes != found.bytes;
        kept = found;
    };
    const std::string acknowledgedText =
        std::to_string(acknowledged.records) + " records (" + std::to_string(acknowledged.bytes) + " bytes)";
    if (!exists) {
        if (acknowledged.records == 0) return true;
        const std::string what = path + " is missing, yet " + acknowledgedText + " of it were acknowledged";
        if (!recover) {
            error = what + ". Start the broker with --recover to go on without them";
            return false;
        }
        Log(what + ": going on without them");
        keep({});
        return true;
    }
    StoredFile file(files_, path, kMaxJournalBytes, error);
    if (!file.Open()) return false;
    // Read in pieces; a record cut by a piece's end (at most a record's bytes) is checked
    // again with the next piece behind it. The room for them is kept for the next journal
    // read on this thread (the days of many accounts are read one after another).
    constexpr std::size_t kPieceBytes = 1u << 20;
    const std::uint64_t size = file.Size();
    thread_local std::unique_ptr<char[]> piece(new char[kPieceBytes + kMaxRecordPayload + 16]);
    std::size_t held = 0;  // bytes in `piece`
    std::uint64_t read = 0;
    std::size_t records = 0;
    ScanFrom from;  // where `piece` begins in the file, and what was read before it
    from.binding = Binding(kJournalKind, broker, investor, day);
    const FlowLog::JournalReader readBack = [&](std::uint64_t offset, std::size_t bytes, std::string& out) {
        std::string why;
        return file.ReadAt(offset, bytes, out, why);
    };
    RecordScan scan;
    for (;;) {
        std::size_t more = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, size - read));
        if (!file.Read(piece.get() + held, more, error)) return false;
        read += more;
        held += more;
        scan = ScanRecords(
            std::string_view(piece.get(), held),
            [&](const std::vector<FrameAt>& frames) { return visit(frames, readBack); }, from);
        records += scan.records;
        from.largest = scan.largest;
        from.bound = scan.bound;
        if (scan.end == RecordScan::End::Damaged || read == size) break;
        from.base += scan.goodBytes;
        held -= scan.goodBytes;
        std::memmove(piece.get(), piece.get() + scan.goodBytes, held);
    }
    scan.records = records;
    const std::uint64_t good = from.base + scan.goodBytes;
    const std::string offset = std::to_string(good);
    // A record that an interrupted write left may be dropped only when it was never
    // acknowledged: whole records fewer than those acknowledged are damage.
    if (scan.end != RecordScan::End::Damaged && (records < acknowledged.records || good < acknowledged.bytes)) {
        scan.why = (scan.end == RecordScan::End::Clean ? std::string("the file ends") : scan.why) + " where " +
                   acknowledgedText + " were acknowledged";
        scan.end = RecordScan::End::Damaged;
    }
    if (scan.end == RecordScan::End::Interrupted) {
        // Whether it was answered cannot be told: only that the count did not hold it yet.
        const std::string_view torn(piece.get() + scan.goodBytes, held - scan.goodBytes);
        Log(path + ": dropping its last " + std::to_string(size - good) + " bytes from byte " + offset +
            ", a record an interrupted write left unfinished (" + scan.why + "), which held " + DescribeTornRecord(torn) +
            "; it was written after the count of acknowledged records was last kept (" + acknowledgedText +
            "), so it may have been answered");
        const DiskWatch::Writing writing(files_.Watch(), path);
        const int cut = files_.Open(path, O_WRONLY, error);
        if (cut < 0 || ::ftruncate(cut, static_cast<off_t>(good)) != 0) {
            error = "cannot cut " + path + " back to its whole records: " + (cut < 0 ? error : std::strerror(errno));
            if (cut >= 0) ::close(cut);
            return false;
        }
        ::close(cut);
    } else if (scan.end == RecordScan::End::Damaged) {
        std::string what = path + " is damaged at byte " + offset + " of " + std::to_string(size) + " (" + scan.why +
                           "), after " + std::to_string(scan.records) + " whole records";
        if (!recover) {
            error = what + ". The file is left as it is. Start the broker with --recover to go on from the " +
                    std::to_string(scan.records) + " records before the damage; the damaged file is then set aside";
            return false;
        }
        // The damaged file keeps its name under another one (a second link, so it is never
        // without a name); the good records then replace it.
        std::string aside;
        for (int n = 1;; ++n) {
            aside = path + ".damaged-" + std::to_string(n);
            if (files_.Link(path, aside)) break;
            if (errno != EEXIST) {
                error = what + "; cannot set it aside as " + aside + ": " + std::strerror(errno);
                return false;
            }
        }
        if (!ReplaceWithPrefix(path, good, error)) {
            error = what + "; cannot write its good records back: " + error;
            return false;
        }
        Log(what + ": going on from those records; the damaged file is kept as " + aside + " (" +
            std::to_string(size - good) + " bytes were not read)");
    }
    keep({records, good});
    return true;
}

bool AccountStore::ReplaceWithPrefix(const std::string& path, std::uint64_t bytes, std::string& error) {
    const int from = files_.Open(path, O_RDONLY, error);
    if (from < 0) return false;
    const bool ok = files_.WriteCopy(path, from, bytes, true, error);
    ::close(from);
    return ok;
}

AccountStore::OpenJournals::value_type* AccountStore::OpenJournal(const std::string& path, bool create) {
    auto it = journals_.find(path);
    if (it != journals_.end()) return &*it;
    const std::string folder = FolderOf(path);
    if (create && !EnsureFolder(folder)) return nullptr;
    const bool created = !files_.Exists(path);
    std::string error;
    const DiskWatch::Writing writing(files_.Watch(), path);
    const int fd = files_.Open(path, O_RDWR | O_APPEND | (create ? O_CREAT : 0), error);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        Log(fd < 0 ? error : "cannot use " + path + ": " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    if (created) SyncFolder(path);
    Journal j;
    j.fd = fd;
    j.id = {st.st_dev, st.st_ino};
    j.fromRoot = files_.FromTheRoot(path);
    j.size = static_cast<std::uint64_t>(st.st_size);
    j.tail.Read(fd, j.size);
    return &*journals_.emplace(path, j).first;
}

bool AccountStore::Append(const std::string& broker, const std::string& investor, const std::string& day,
                          std::string_view frames, std::optional<std::uint64_t>* at) {
    if (at) at->reset();
    if (!Enabled()) return true;
    std::string path = JournalPath(broker, investor, day);
    OpenJournals::value_type* open = OpenJournal(path, true);
    if (!open) return false;
    Journal* j = &open->second;
    if (!j->acknowledged) {
        std::lock_guard<std::mutex> lock(countsMutex_);
        j->day = &CountsOf(broker, day);
        j->acknowledged = &j->day->journals[investor];
        j->binding = Binding(kJournalKind, broker, investor, day);
    }
    std::uint64_t start = j->size + 8;  // after the record's head
    record_.clear();
    AppendRecord(record_, frames, j->binding);
    const bool written = WriteRecord(*j, path, record_);
    // The room is kept for the next record, up to what an ordinary record needs.
    if (record_.capacity() > kKeptRecordBytes) std::string().swap(record_);
    if (!written) return false;
    if (!j->touched) {
        j->touched = true;
        touched_.push_back(open);
    }
    if (at) *at = start;
    return true;
}

bool AccountStore::ReadJournal(const std::string& broker, const std::string& investor, const std::string& day,
                               std::uint64_t offset, std::size_t size, std::string& out) {
    std::string path = JournalPath(broker, investor, day);
    OpenJournals::value_type* open = Enabled() ? OpenJournal(path, false) : nullptr;
    if (!open) return false;
    Journal* j = &open->second;
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(j->fd, &out[got], size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Log("cannot read " + path + " at byte " + std::to_string(offset + got) + ": " +
                (n < 0 ? std::strerror(errno) : "the file ends there"));
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool AccountStore::WriteRecord(Journal& j, const std::string& path, const std::string& record) {
    if (j.broken) {
        Log("not written to " + path + ": it ends in an unfinished record (restart the broker)");
        return false;
    }
    const DiskWatch::Writing writing(files_.Watch(), path);
    bool ok = WriteAll(j.fd, record.data(), record.size());
    if (ok && sync_ && !deferSync_ && ::fdatasync(j.fd) != 0) ok = false;
    if (ok) {
        j.size += record.size();
        j.tail.Appended(record);
        j.unflushed = sync_ && deferSync_;
        if (j.unflushed)
            ++j.unflushedRecords;  // acknowledged once flushed
        else
            Acknowledge(j, 1);
        if (j.failures > 0) Log(path + " is written again after " + std::to_string(j.failures) + " failed writes");
        j.failures = 0;
        return true;
    }
    int err = errno;
    // Whatever part of the record reached the file is taken back, so that the next
    // record follows the whole ones.
    if (::ftruncate(j.fd, static_cast<off_t>(j.size)) != 0) {
        j.broken = true;
        Log("cannot take back an unfinished record of " + path + ": " + std::strerror(errno));
    }
    // The same line each time: the log counts its repeats within a second.
    ++j.failures;
    Log("cannot append to " + path + ": " + std::strerror(err) + " (what it carried was refused)");
    return false;
}

void AccountStore::Acknowledge(Journal& j, std::uint64_t records) {
    if (!j.acknowledged || records == 0) return;
    j.acknowledged->records += records;
    j.acknowledged->bytes = j.size;
    j.day->changed = true;
}

bool AccountStore::FlushJournals() {
    bool ok = true;
    for (auto& [path, j] : journals_) {
        if (!j.unflushed) continue;
        j.unflushed = false;
        const DiskWatch::Writing writing(files_.Watch(), path);
        if (::fdatasync(j.fd) == 0) {
            Acknowledge(j, j.unflushedRecords);
            j.unflushedRecords = 0;
            continue;
        }
        // What was written may not survive an operating-system crash; nothing more is.
        Log("cannot flush " + path + " to the disk: " + std::strerror(errno) +
            "; its last records may not survive an operating-system crash, and nothing more is written to it");
        j.broken = true;
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------- statements and prices

bool AccountStore::SaveStatement(const std::string& broker, const std::string& investor, const std::string& day,
                                 const std::string& gbkText, std::string* error) {
    if (!Enabled()) return true;
    // Its check names the folder: one not held (Open) has no identity to name.
    if (identity_.empty()) return Failed("cannot save the statement of " + day + " for " + investor + ": the data "
                                         "folder " + root_ + " is not held", error);
    std::string folder = Folder(broker, investor);
    if (!EnsureFolder(folder, error)) return false;
    return WriteWhole(folder + "/" + day + ".statement",
                      WithCheck(StatementKind(broker, investor, day, identity_), gbkText),
                      "the statement of " + day + " for " + investor, error);
}

void AccountStore::AddChecksToEarlierStatements(const std::string& broker) {
    if (!Enabled()) return;
    const std::string folder = root_ + "/" + broker;
    const std::vector<std::string> names = files_.Names(folder);
    bool countsKept = false;  // then this version or the one before wrote the statements
    for (const std::string& name : names) countsKept = countsKept || !DayOfFile(name, ".journals").empty();
    for (const std::string& investor : names) {
        for (const std::string& name : files_.Names(folder + "/" + investor)) {
            const std::string day = DayOfFile(name, ".statement");
            if (day.empty()) continue;
            const std::string path = folder + "/" + investor + "/" + name;
            const std::string kind = StatementKind(broker, investor, day, identity_);
            std::string text, error, why;
            // The head first: a statement of this version is not read whole at every start.
            if (!files_.Read(path, kMaxFileBytes, text, error, kind.size() + 1) || text == kind + "\t" ||
                !ReadStoredFile(path, text, error))
                continue;
            std::string_view body;
            std::string earlier;  // what the statement's check named, and what the new one adds
            if (CheckedBody(UnboundStatementKind(broker, investor, day), text, body, why)) {
                earlier = " carried a check naming no data folder: it is kept with one naming this folder now";
            } else if (CheckedBody(EarlierStatementKind(day), text, body, why)) {
                earlier = " carried a check naming only its day: it is kept with one naming its investor now";
            } else if (!countsKept && text.rfind(kStatementHead, 0) != 0) {
                earlier = " was written before statements carried a check: it is kept with one naming its investor now";
                body = text;
            } else {
                continue;  // damaged, another's or another folder's: refused when asked for
            }
            std::string disagreement = Contradiction(body, investor, day);
            if (disagreement.empty()) disagreement = AgainstRecords(broker, investor, day, body);
            if (!disagreement.empty()) {
                Log(path + " " + disagreement + ": it is left as it is and not served");
                continue;
            }
            if (WriteWhole(path, WithCheck(kind, body), path))
                Log(path + earlier + ", as it was");
        }
    }
}

std::string AccountStore::AgainstRecords(const std::string& broker, const std::string& investor, const std::string& day,
                                         std::string_view gbkBody) const {
    const std::string text = Platform::GbkToUtf8(gbkBody);
    double closing = 0;
    if (!StatementIsWhole(text)) return "is not whole (it does not end as a statement does)";
    if (!ClosingBalanceOf(text, closing)) return "prints no closing balance";
    // The day after: the first day with a start after it.
    std::string next;
    for (const std::string& name : files_.Names(Folder(broker, investor))) {
        const std::string found = DayOfFile(name, ".sod");
        if (!found.empty() && found > day && (next.empty() || found < next)) next = found;
    }
    if (next.empty()) return "cannot be checked: the account has no day after it";
    double preBalance = 0;
    std::vector<Detail> details;
    std::vector<Delivery> deliveries;
    std::map<std::string, double> banks;
    std::string settledDay, error;
    if (!LoadStart(broker, investor, next, preBalance, details, deliveries, banks, settledDay, error))
        return "cannot be checked: " + error;
    if (std::fabs(closing - preBalance) >= 0.005)
        return "closes at " + Fixed(closing, 2) + " where the account's day " + next + " began from " +
               Fixed(preBalance, 2);
    return "";
}

bool AccountStore::LoadStatement(const std::string& broker, const std::string& investor, const std::string& day,
                                 std::string& gbkText, bool& exists, std::string& error) const {
    exists = false;
    if (!Enabled()) return false;
    std::string path = Folder(broker, investor) + "/" + day + ".statement";
    exists = files_.Exists(path);
    if (!exists) {
        error = path + " is missing";
        return false;
    }
    std::string data, why;
    std::string_view body;
    if (!ReadStoredFile(path, data, error)) {
        Log(error);
        return false;
    }
    if (!CheckedBody(StatementKind(broker, investor, day, identity_), data, body, why)) {
        const std::string owner = StatementOwner(data, identity_);
        error = path + (owner.empty() ? " is damaged: " + why
                                      : " is the statement of " + owner + ", not of investor " + investor + " for " +
                                            day + " of this data folder") +
                "; it is not served";
        Log(error);
        return false;
    }
    gbkText.assign(body);
    return true;
}

bool AccountStore::HasStatement(const std::string& broker, const std::string& investor, const std::string& day) const {
    return Enabled() && files_.Exists(Folder(broker, investor) + "/" + day + ".statement");
}

std::vector<std::string> AccountStore::StatementDays(const std::string& broker, const std::string& investor) const {
    std::vector<std::string> days;
    if (!Enabled()) return days;
    for (const std::string& name : files_.Names(Folder(broker, investor))) {
        std::string day = DayOfFile(name, ".statement");
        if (!day.empty()) days.push_back(day);
    }
    std::sort(days.begin(), days.end());
    return days;
}

namespace {

// The first line of the prices a day was settled at (a line without a tab, which the
// readers of the prices so far pass over).
constexpr std::string_view kSettlementHead = "vxsim-settlement\n";

}  // namespace

std::string AccountStore::PricesPath(const std::string& broker, const std::string& day) const {
    return root_ + "/" + broker + "/market/" + day + ".prices";
}

bool AccountStore::SavePrices(const std::string& broker, const std::string& day,
                              const std::unordered_map<std::string, double>& prices, Prices kind, std::string* error) {
    if (!Enabled()) return true;
    const std::string path = PricesPath(broker, day);
    if (!EnsureFolder(FolderOf(path), error)) return false;
    std::map<std::string, double> sorted(prices.begin(), prices.end());
    std::string data(kind == Prices::Settlement ? kSettlementHead : "");
    for (const auto& [id, price] : sorted) {
        data += id;
        data += '\t';
        AppendNumber(data, price, 10);
        data += '\n';
    }
    return WriteWhole(path, data, "the prices of " + day, error);
}

bool AccountStore::LoadPrices(const std::string& broker, const std::string& day,
                              std::unordered_map<std::string, double>& prices, Prices* kind) const {
    if (!Enabled()) return false;
    const std::string path = PricesPath(broker, day);
    std::string data, error;
    if (!files_.Exists(path)) return false;
    if (!ReadStoredFile(path, data, error)) {
        Log(error);
        return false;
    }
    if (kind) *kind = data.compare(0, kSettlementHead.size(), kSettlementHead) == 0 ? Prices::Settlement : Prices::SoFar;
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        char* end = nullptr;
        double v = std::strtod(line.c_str() + tab + 1, &end);
        if (end != line.c_str() + tab + 1 && std::isfinite(v)) prices[line.substr(0, tab)] = v;
    }
    return true;
}

bool AccountStore::LoadLatestPricesBefore(const std::string& broker, const std::string& day,
                                          std::unordered_map<std::string, double>& prices) const {
    if (!Enabled()) return false;
    std::vector<std::string> days;
    for (const std::string& name : files_.Names(root_ + "/" + broker + "/market")) {
        const std::string found = DayOfFile(name, ".prices");
        if (!found.empty() && found < day) days.push_back(found);
    }
    std::sort(days.rbegin(), days.rend());
    for (const std::string& found : days)
        if (LoadPrices(broker, found, prices)) return true;
    return false;
}

void AccountStore::RemoveLeftTemporaries(const std::string& broker) {
    if (!Enabled()) return;
    // "<file>.tmp" (a journal's good records written aside) or "<file>.tmpXXXXXX" (an
    // atomic replacement), where <file> is one the broker writes.
    auto isTemporary = [](const std::string& name) {
        const std::size_t at = name.rfind(".tmp");
        if (at == std::string::npos || (name.size() != at + 4 && name.size() != at + 10)) return false;
        const std::string of = name.substr(0, at);
        for (const char* ext : {".statement", ".sod", ".journal", ".journals", ".numbers", ".prices", ".market"})
            if (!DayOfFile(of, ext).empty()) return true;
        return of == "credentials.dat" || of == kRollMarkName;
    };
    std::vector<std::string> left;
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        for (const std::string& name : files_.Names(folder)) {
            const std::string path = folder + "/" + name;
            struct stat st {};
            if (!files_.Stat(path, st)) continue;
            if (S_ISDIR(st.st_mode))
                walk(path);
            else if (S_ISREG(st.st_mode) && isTemporary(name))
                left.push_back(path);
        }
    };
    walk(root_ + "/" + broker);
    for (const std::string& path : left) {
        if (files_.Remove(path))
            Log("removed " + path + ", a temporary file a write cut short left");
        else
            Log("cannot remove " + path + ", a temporary file a write cut short left: " + std::strerror(errno));
    }
}

}  // namespace Sim
