// The data folder's files: frames of our wire format for structured records, a CRC per
// journal record, atomic replacement for every file that is rewritten.
#include "sim/AccountStore.h"

#include <array>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "sim/FieldText.h"
#include "sim/SimLog.h"
#include "tradeapi/Wire.h"

namespace Sim {

namespace fs = std::filesystem;
using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::FrameDecoder;
using Wire::Msg;

namespace {

std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads a file of frames; false when it is missing or any byte of it is not a frame.
bool ReadFrames(const std::string& path, std::vector<std::pair<Msg, std::string>>& frames, bool& exists) {
    std::string data, error;
    exists = fs::exists(path);
    if (!exists) return false;
    if (!Platform::ReadWholeFile(path, data, &error)) {
        Log("cannot read " + path + ": " + error);
        return false;
    }
    FrameDecoder d;
    d.Feed(data.data(), data.size());
    DecodedFrame f;
    std::size_t used = 0;
    for (;;) {
        FrameDecoder::Result r = d.Next(f);
        if (r == FrameDecoder::Result::Error) {
            Log(path + " is damaged: " + d.Error());
            return false;
        }
        if (r == FrameDecoder::Result::NeedMore) break;
        std::size_t size = Wire::kHeaderBytes + (f.hasRspInfo ? Wire::kRspInfoBytes : 0) + f.fieldSize;
        frames.emplace_back(f.msg, data.substr(used, size));
        used += size;
    }
    if (used != data.size()) {
        Log(path + " ends in the middle of a record");
        return false;
    }
    return true;
}

template <class T>
bool FieldOf(const std::string& frame, T& out) {
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    DecodedFrame f;
    return d.Next(f) == FrameDecoder::Result::Frame && f.Field(out);
}

std::string DayOfFile(const fs::path& p, const std::string& ext) {
    std::string name = p.filename().string();
    if (name.size() != 8 + ext.size() || name.compare(8, ext.size(), ext) != 0) return "";
    std::string day = name.substr(0, 8);
    for (char c : day)
        if (c < '0' || c > '9') return "";
    return day;
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

AccountStore::AccountStore(std::string root) : root_(std::move(root)) {}

AccountStore::~AccountStore() { CloseFiles(); }

void AccountStore::CloseFiles() {
    for (auto& kv : journals_) ::close(kv.second);
    journals_.clear();
}

std::string AccountStore::Folder(const std::string& broker, const std::string& investor) const {
    return root_ + "/" + broker + "/" + investor;
}

bool AccountStore::EnsureFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        Log("cannot create the folder " + path + ": " + ec.message());
        return false;
    }
    ::chmod(path.c_str(), 0700);
    return true;
}

// ---------------------------------------------------------------- credentials

bool AccountStore::LoadCredentials(Account& account) const {
    if (!Enabled()) return false;
    std::vector<std::pair<Msg, std::string>> frames;
    bool exists = false;
    std::string path = Folder(account.BrokerId(), account.Id()) + "/credentials.dat";
    if (!ReadFrames(path, frames, exists)) return false;
    for (auto& [msg, frame] : frames) {
        if (msg == Msg::RspUserPasswordUpdate) {
            CThostFtdcUserPasswordUpdateField f{};
            if (FieldOf(frame, f)) account.password = f.NewPassword;
        } else if (msg == Msg::RspTradingAccountPasswordUpdate) {
            CThostFtdcTradingAccountPasswordUpdateField f{};
            if (FieldOf(frame, f)) account.fundPassword = f.NewPassword;
        }
    }
    return true;
}

bool AccountStore::SaveCredentials(const Account& account) {
    if (!Enabled()) return true;
    std::string folder = Folder(account.BrokerId(), account.Id());
    if (!EnsureFolder(folder)) return false;
    std::string data;
    CThostFtdcUserPasswordUpdateField p{};
    SetText(p.UserID, account.Id());
    SetText(p.NewPassword, account.password);
    Wire::AppendFrame(data, Msg::RspUserPasswordUpdate, 0, true, 0, nullptr, &p);
    CThostFtdcTradingAccountPasswordUpdateField fp{};
    SetText(fp.AccountID, account.Id());
    SetText(fp.NewPassword, account.fundPassword);
    Wire::AppendFrame(data, Msg::RspTradingAccountPasswordUpdate, 0, true, 0, nullptr, &fp);
    std::string error;
    if (!Platform::WriteFileAtomic(folder + "/credentials.dat", data, &error, 0600)) {
        Log("cannot save the credentials of " + account.Id() + ": " + error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- days

std::string AccountStore::LatestDay(const std::string& broker, const std::string& investor,
                                    const std::string& upTo) const {
    if (!Enabled()) return "";
    std::string best;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(broker, investor), ec)) {
        std::string day = DayOfFile(entry.path(), ".sod");
        if (day.empty()) day = DayOfFile(entry.path(), ".journal");
        if (!day.empty() && day <= upTo && day > best) best = day;
    }
    return best;
}

bool AccountStore::LoadStart(const std::string& broker, const std::string& investor, const std::string& day,
                             double& preBalance, std::vector<Detail>& details,
                             std::map<std::string, double>& bankBalances) const {
    if (!Enabled()) return false;
    std::vector<std::pair<Msg, std::string>> frames;
    bool exists = false;
    if (!ReadFrames(Folder(broker, investor) + "/" + day + ".sod", frames, exists)) return false;
    bool haveAccount = false;
    details.clear();
    for (auto& [msg, frame] : frames) {
        if (msg == Msg::RspQryTradingAccount) {
            CThostFtdcTradingAccountField a{};
            if (!FieldOf(frame, a)) return false;
            preBalance = a.PreBalance;
            haveAccount = true;
        } else if (msg == Msg::RspQueryInvestorOpenPosition) {
            CThostFtdcInvestorPositionDetailField f{};
            if (!FieldOf(frame, f)) return false;
            Detail d;
            d.instrument = f.InstrumentID;
            d.exchange = f.ExchangeID;
            d.direction = f.Direction;
            d.hedge = f.HedgeFlag;
            d.openDate = f.OpenDate;
            d.tradeId = f.TradeID;
            d.volume = d.openVolume = f.Volume;
            d.openPrice = f.OpenPrice;
            d.lastSettlement = f.LastSettlementPrice;
            details.push_back(d);
        } else if (msg == Msg::RtnQueryBankBalanceByFuture) {
            CThostFtdcNotifyQueryAccountField b{};
            if (!FieldOf(frame, b)) return false;
            bankBalances[b.BankAccount] = b.BankUseAmount;
        }
    }
    return haveAccount;
}

bool AccountStore::SaveStart(const std::string& broker, const std::string& investor, const std::string& day,
                             double preBalance, const std::vector<Detail>& details,
                             const std::map<std::string, double>& bankBalances) {
    if (!Enabled()) return true;
    std::string folder = Folder(broker, investor);
    if (!EnsureFolder(folder)) return false;
    std::string data;
    CThostFtdcTradingAccountField a{};
    SetText(a.BrokerID, broker);
    SetText(a.AccountID, investor);
    SetText(a.TradingDay, day);
    a.PreBalance = preBalance;
    Wire::AppendFrame(data, Msg::RspQryTradingAccount, 0, true, 0, nullptr, &a);
    for (const Detail& d : details) {
        CThostFtdcInvestorPositionDetailField f{};
        SetText(f.InstrumentID, d.instrument);
        SetText(f.ExchangeID, d.exchange);
        SetText(f.OpenDate, d.openDate);
        SetText(f.TradeID, d.tradeId);
        f.Direction = d.direction;
        f.HedgeFlag = d.hedge;
        f.Volume = d.volume;
        f.OpenPrice = d.openPrice;
        f.LastSettlementPrice = d.lastSettlement;
        Wire::AppendFrame(data, Msg::RspQueryInvestorOpenPosition, 0, true, 0, nullptr, &f);
    }
    for (const auto& [bankAccount, balance] : bankBalances) {
        CThostFtdcNotifyQueryAccountField b{};
        SetText(b.BankAccount, bankAccount);
        b.BankUseAmount = balance;
        Wire::AppendFrame(data, Msg::RtnQueryBankBalanceByFuture, 0, true, 0, nullptr, &b);
    }
    std::string error;
    if (!Platform::WriteFileAtomic(folder + "/" + day + ".sod", data, &error, 0600)) {
        Log("cannot save the start of " + day + " for " + investor + ": " + error);
        return false;
    }
    return true;
}

std::vector<std::string> AccountStore::LoadJournal(const std::string& broker, const std::string& investor,
                                                   const std::string& day) {
    std::vector<std::string> frames;
    if (!Enabled()) return frames;
    std::string path = Folder(broker, investor) + "/" + day + ".journal";
    std::string data, error;
    if (!fs::exists(path)) return frames;
    if (!Platform::ReadWholeFile(path, data, &error)) {
        Log("cannot read " + path + ": " + error);
        return frames;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t at = 0;
    while (at + 4 <= data.size()) {
        std::uint32_t length = ReadU32(p + at);
        if (length > Wire::kMaxFrameBytes || at + 4 + length + 4 > data.size()) break;
        std::uint32_t crc = ReadU32(p + at + 4 + length);
        if (Crc32(p + at, 4 + length) != crc) break;
        FrameDecoder d;
        d.Feed(p + at, 4 + length);
        DecodedFrame f;
        if (d.Next(f) != FrameDecoder::Result::Frame) break;
        frames.emplace_back(data.substr(at, 4 + length));
        at += 4 + length + 4;
    }
    if (at != data.size()) {
        Log(path + ": dropping " + std::to_string(data.size() - at) +
            " bytes after the last whole record (an interrupted write)");
        if (::truncate(path.c_str(), static_cast<off_t>(at)) != 0)
            Log("cannot cut " + path + ": " + std::strerror(errno));
    }
    return frames;
}

bool AccountStore::Append(const std::string& broker, const std::string& investor, const std::string& day,
                          const std::string& frame) {
    if (!Enabled()) return true;
    std::string folder = Folder(broker, investor);
    std::string path = folder + "/" + day + ".journal";
    auto it = journals_.find(path);
    if (it == journals_.end()) {
        if (!EnsureFolder(folder)) return false;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            Log("cannot open " + path + ": " + std::strerror(errno));
            return false;
        }
        it = journals_.emplace(path, fd).first;
    }
    std::string record = frame;
    std::uint32_t crc = Crc32(frame.data(), frame.size());
    for (int i = 0; i < 4; ++i) record += static_cast<char>(crc >> (8 * i));
    // One write per record: the record lands whole or, after a crash, is cut and then
    // recognised by its length and CRC.
    ssize_t n = ::write(it->second, record.data(), record.size());
    if (n != static_cast<ssize_t>(record.size())) {
        Log("cannot append to " + path + ": " + (n < 0 ? std::strerror(errno) : "short write"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- statements and prices

bool AccountStore::SaveStatement(const std::string& broker, const std::string& investor, const std::string& day,
                                 const std::string& gbkText) {
    if (!Enabled()) return true;
    std::string folder = Folder(broker, investor);
    if (!EnsureFolder(folder)) return false;
    std::string error;
    if (!Platform::WriteFileAtomic(folder + "/" + day + ".statement", gbkText, &error, 0600)) {
        Log("cannot save the statement of " + day + " for " + investor + ": " + error);
        return false;
    }
    return true;
}

bool AccountStore::LoadStatement(const std::string& broker, const std::string& investor, const std::string& day,
                                 std::string& gbkText) const {
    if (!Enabled()) return false;
    std::string path = Folder(broker, investor) + "/" + day + ".statement";
    std::string error;
    return fs::exists(path) && Platform::ReadWholeFile(path, gbkText, &error);
}

std::vector<std::string> AccountStore::StatementDays(const std::string& broker, const std::string& investor) const {
    std::vector<std::string> days;
    if (!Enabled()) return days;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(broker, investor), ec)) {
        std::string day = DayOfFile(entry.path(), ".statement");
        if (!day.empty()) days.push_back(day);
    }
    std::sort(days.begin(), days.end());
    return days;
}

bool AccountStore::SavePrices(const std::string& broker, const std::string& day,
                              const std::unordered_map<std::string, double>& prices) {
    if (!Enabled()) return true;
    std::string folder = root_ + "/" + broker + "/market";
    if (!EnsureFolder(folder)) return false;
    std::map<std::string, double> sorted(prices.begin(), prices.end());
    std::string data;
    char buf[64];
    for (const auto& [id, price] : sorted) {
        std::snprintf(buf, sizeof buf, "\t%.10g\n", price);
        data += id + buf;
    }
    std::string error;
    if (!Platform::WriteFileAtomic(folder + "/" + day + ".prices", data, &error, 0600)) {
        Log("cannot save the prices of " + day + ": " + error);
        return false;
    }
    return true;
}

bool AccountStore::LoadPrices(const std::string& broker, const std::string& day,
                              std::unordered_map<std::string, double>& prices) const {
    if (!Enabled()) return false;
    std::string path = root_ + "/" + broker + "/market/" + day + ".prices";
    std::string data, error;
    if (!fs::exists(path) || !Platform::ReadWholeFile(path, data, &error)) return false;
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

}  // namespace Sim
