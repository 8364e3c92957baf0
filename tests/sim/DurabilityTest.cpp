// What the broker keeps when its files are damaged or cannot be written: damage inside a
// journal, or a journal holding fewer records than were acknowledged, stops the broker
// with the file and the offset (and --recover goes on from the records before it), a
// broker killed between any two records comes back with every order matching its trades,
// a full disk refuses what cannot be written and loses nothing that was acknowledged, and
// damaged passwords or day starts are refused, never read as the defaults.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>

#include "FileSizeLimit.h"
#include "RawClient.h"
#include "TradingHelpers.h"
#include "platform/TextCodec.h"
#include "sim/FieldText.h"
#include "sim/Records.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::uint32_t WordAt(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// Where each record of a journal begins, and its end.
std::vector<std::size_t> RecordStarts(const std::string& journal) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at + 4 <= journal.size()) {
        starts.push_back(at);
        // A head, its check, the frames, the binding of a bound record and the checksum.
        std::uint32_t word = WordAt(journal, at);
        at += (word & 0x80000000u) ? ((word & 0x40000000u) ? 16 : 12) + (word & 0x3fffffffu) : 8 + word;
    }
    starts.push_back(journal.size());
    return starts;
}

// The records of a journal, one after the other.
std::vector<std::string> Records(const std::string& journal) {
    const std::vector<std::size_t> starts = RecordStarts(journal);
    std::vector<std::string> records;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) records.push_back(journal.substr(starts[i], starts[i + 1] - starts[i]));
    return records;
}

// Records as a version before the records were bound wrote them: the same frames, no
// binding.
std::string EarlierForm(const std::string& records) {
    std::string out;
    for (const std::string& record : Records(records))
        Sim::AppendRecord(out, std::string_view(record).substr(8, WordAt(record, 0) & 0x3fffffffu));
    return out;
}

// Orders, trades and positions as a restarted client sees them after the flow replay.
struct Book {
    std::map<std::string, int> traded;       // OrderRef -> VolumeTraded of its last return
    std::map<std::string, int> tradeVolume;  // OrderRef -> volume of its trades
    int netLong = 0;                          // lots bought to open less lots sold to close
    int positions = 0;                        // rb2405 long position as queried
};

class DurabilityTest : public DaysTest {
protected:
    std::string Journal() const { return data.Path() + "/9999/000001/20240102.journal"; }
    // How many records of the day's journals were acknowledged.
    std::string Counts() const { return data.Path() + "/9999/20240102.journals"; }
    // The counts as a broker killed before it kept them leaves them: none.
    void KilledBeforeTheCountsWereKept() { fs::remove(Counts()); }

    // A day of thirty orders that rest, each one record of the journal.
    void ThirtyOrders() {
        StartBroker(Day(2, data.Path()));
        Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
        {
            auto c = LoggedIn();
            for (int i = 0; i < 30; ++i) {
                std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
                ASSERT_TRUE(WaitStatus(*c, ref, OrderStatus::NoTradeQueueing));
            }
        }
        broker->Stop();
        broker.reset();
    }

    // A day with fills made at once, a fill of a resting order, a close and an
    // immediate-or-cancel remainder.
    void TradeADay() {
        StartBroker(Day(2, data.Path()));
        Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
        auto c = LoggedIn();
        std::string a = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
        ASSERT_TRUE(WaitTrades(*c, a, 1));
        std::string resting = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
        ASSERT_TRUE(WaitStatus(*c, resting, OrderStatus::NoTradeQueueing));
        Sim::Testing::SetQuote(*broker, "rb2405", 3700, 3699, 10, 3700, 10);
        ASSERT_TRUE(WaitTrades(*c, resting, 1));
        std::string close = Send(*c, {"rb2405", Direction::Sell, OffsetFlag::CloseToday, 3699, 1});
        ASSERT_TRUE(WaitTrades(*c, close, 1));
        Sim::Testing::SetQuote(*broker, "rb2405", 3700, 3699, 10, 3701, 3);
        std::string fak = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3701, 5, OrderPriceType::LimitPrice,
                                    TimeCondition::IOC});
        ASSERT_TRUE(WaitStatus(*c, fak, OrderStatus::Canceled));
        c->Release();
        broker->Stop();
        broker.reset();
    }

    Book Read() {
        Book b;
        auto c = LoggedIn();
        // The answer to a query comes after the replayed flow.
        b.positions = 0;
        for (const auto& p : Positions(*c))
            if (std::string(p.InstrumentID) == "rb2405" && p.PosiDirection == PosiDirection::Long) b.positions += p.Position;
        for (const Event& e : c->rec.All("OnRtnOrder")) {
            auto o = e.As<CThostFtdcOrderField>();
            b.traded[o.OrderRef] = o.VolumeTraded;
        }
        for (const Event& e : c->rec.All("OnRtnTrade")) {
            auto t = e.As<CThostFtdcTradeField>();
            b.tradeVolume[t.OrderRef] += t.Volume;
            b.netLong += t.OffsetFlag == OffsetFlag::Open ? t.Volume : -t.Volume;
        }
        return b;
    }
};

}  // namespace

// A broker killed after any record of the day comes back with each order's traded volume
// matching its trades, and the position matching the trades: a fill is never half kept.
TEST_F(DurabilityTest, KilledAfterAnyRecordEveryOrderMatchesItsTrades) {
    TradeADay();
    const std::string whole = ReadBytes(Journal());
    std::vector<std::size_t> starts = RecordStarts(whole);
    ASSERT_EQ(starts.back(), whole.size());
    ASSERT_GT(starts.size(), 4u);
    for (std::size_t cut : starts) {
        SCOPED_TRACE("journal cut after byte " + std::to_string(cut));
        WriteBytes(Journal(), whole.substr(0, cut));
        KilledBeforeTheCountsWereKept();
        StartBroker(Day(2, data.Path()));
        Book b = Read();
        for (const auto& [ref, traded] : b.traded) EXPECT_EQ(traded, b.tradeVolume[ref]) << "order " << ref;
        EXPECT_EQ(b.positions, b.netLong);
        broker->Stop();
        broker.reset();
    }
}

// Damage anywhere in a journal stops the broker with the file and the offset and leaves
// the file as it was, even where nothing counted the records (a broker killed before it
// kept their count): an interrupted write never flips a bit. --recover goes on from the
// records before the damage and keeps the damaged file aside.
TEST_F(DurabilityTest, DamageInsideTheJournalStopsTheBrokerUntilRecovered) {
    TradeADay();
    const std::string whole = ReadBytes(Journal());
    const std::vector<std::size_t> starts = RecordStarts(whole);
    const std::size_t records = starts.size() - 1;
    struct Case {
        const char* what;
        std::size_t record;  // the record damaged
        std::size_t at;      // the byte flipped, from its start
    } cases[] = {
        {"the first record's head", 0, 1},
        {"a middle record's frames", records / 2, 30},
        {"the record before the last one's checksum", records - 2, 0},
        {"the last record's frames", records - 1, 30},
        {"the last record's checksum", records - 1, 0},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.at == 0) k.at = starts[k.record + 1] - starts[k.record] - 2;
        std::string damaged = whole;
        damaged[starts[k.record] + k.at] ^= 0x10;
        WriteBytes(Journal(), damaged);
        KilledBeforeTheCountsWereKept();
        {
            Sim::Broker b(Day(2, data.Path()));
            std::string error;
            EXPECT_FALSE(b.Start(error));
            EXPECT_NE(error.find(Journal()), std::string::npos) << error;
            EXPECT_NE(error.find("damaged at byte " + std::to_string(starts[k.record])), std::string::npos) << error;
            EXPECT_NE(error.find("--recover"), std::string::npos) << error;
            EXPECT_EQ(ReadBytes(Journal()), damaged) << "the file is left as it was";
        }

        LogCapture log;
        Sim::BrokerOptions o = Day(2, data.Path());
        o.core.recover = true;
        StartBroker(o);
        EXPECT_EQ(ReadBytes(Journal()), whole.substr(0, starts[k.record]));
        EXPECT_EQ(ReadBytes(Journal() + ".damaged-1"), damaged);
        EXPECT_TRUE(log.Contains("kept as " + Journal() + ".damaged-1"));
        Book b = Read();
        for (const auto& [ref, traded] : b.traded) EXPECT_EQ(traded, b.tradeVolume[ref]) << "order " << ref;
        broker->Stop();
        broker.reset();
        fs::remove(Journal() + ".damaged-1");
    }
}

// Zeros where the last record was are what a write the file's end outran leaves (an
// operating-system crash): they are cut off when nothing says that record was
// acknowledged, as when the broker was killed before it kept the count of its records.
// Zeros over more than one record, or over a record the count says was acknowledged, are
// damage like any other: the broker stops, and --recover keeps the file aside.
TEST_F(DurabilityTest, ZerosOverMoreThanTheLastRecordAreDamage) {
    ThirtyOrders();
    const std::string whole = ReadBytes(Journal()), counts = ReadBytes(Counts());
    const std::vector<std::size_t> starts = RecordStarts(whole);
    const std::size_t records = starts.size() - 1;  // the confirmation, then an order each
    ASSERT_GT(records, 25u);
    const std::size_t half = (starts[records] - starts[records - 1]) / 2;
    struct Case {
        const char* what;
        std::size_t record;  // the first record zeroed, up to the end
        std::size_t into;    // from this byte of it
        bool counted;        // the count of acknowledged records was kept after them
        bool starts;         // without --recover
    } cases[] = {
        {"the last record, not counted", records - 1, 0, false, true},
        {"the second half of the last record, not counted", records - 1, half, false, true},
        {"the last two records, not counted", records - 2, 0, false, false},
        {"the last record, counted", records - 1, 0, true, false},
        {"the last 20 records", records - 20, 0, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::size_t from = starts[k.record] + k.into;
        std::string zeroed = whole.substr(0, from) + std::string(whole.size() - from, '\0');
        WriteBytes(Journal(), zeroed);
        if (k.counted)
            WriteBytes(Counts(), counts);
        else
            KilledBeforeTheCountsWereKept();
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_EQ(b.Start(error), k.starts) << error;
        b.Stop();
        if (k.starts) {
            EXPECT_EQ(ReadBytes(Journal()), whole.substr(0, starts[k.record]));
            continue;
        }
        EXPECT_NE(error.find(Journal() + " is damaged at byte " + std::to_string(from)), std::string::npos) << error;
        EXPECT_NE(error.find("zeros"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(Journal()), zeroed) << "the file is left as it is";

        Sim::BrokerOptions o = Day(2, data.Path());
        o.core.recover = true;
        StartBroker(o);
        EXPECT_EQ(ReadBytes(Journal() + ".damaged-1"), zeroed);
        auto c = LoggedIn();
        ASSERT_TRUE(c->rec.WaitCount("OnRtnOrder", 2 * (k.record - 1)));
        broker->Stop();
        broker.reset();
        fs::remove(Journal() + ".damaged-1");
    }
}

// The count of acknowledged records kept beside the journals: a journal found with fewer
// whole records than it says (a bit flipped in the last record, cut at a record's
// boundary or inside its last record, gone) stops the broker with the file and the
// offset, and so does a damaged count. --recover goes on from the records there, keeps a
// damaged journal aside and counts again, so that the next start goes on without it.
TEST_F(DurabilityTest, AcknowledgedRecordsAreNeverDroppedWithoutAWord) {
    ThirtyOrders();
    const std::string whole = ReadBytes(Journal()), counts = ReadBytes(Counts());
    const std::vector<std::size_t> starts = RecordStarts(whole);
    const std::size_t records = starts.size() - 1;
    ASSERT_GT(records, 25u);
    auto flip = [](std::string bytes, std::size_t at) {
        bytes[at] ^= 0x04;
        return bytes;
    };
    struct Case {
        const char* what;
        std::optional<std::string> journal, counts;  // none: the file is gone
        std::size_t kept;                            // records before the damage
        std::string says;                            // in the message, with the file's name
    } cases[] = {
        {"a bit flipped in the last record", flip(whole, starts[records - 1] + 30), counts, records - 1,
         Journal() + " is damaged at byte " + std::to_string(starts[records - 1]) + " of " +
             std::to_string(whole.size()) + " (a record whose checksum fails)"},
        {"cut five records short", whole.substr(0, starts[records - 5]), counts, records - 5,
         Journal() + " is damaged at byte " + std::to_string(starts[records - 5]) + " of " +
             std::to_string(starts[records - 5]) + " (the file ends where " + std::to_string(records) + " records"},
        {"cut inside its last record", whole.substr(0, starts[records - 1] + 9), counts, records - 1,
         Journal() + " is damaged at byte " + std::to_string(starts[records - 1]) + " of " +
             std::to_string(starts[records - 1] + 9) + " (a record cut short where " + std::to_string(records) +
             " records"},
        {"gone", std::nullopt, counts, 0, Journal() + " is missing, yet " + std::to_string(records) + " records"},
        {"its count damaged", whole, flip(counts, counts.find('\n') + 3), records, Counts() + " is damaged"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(Journal());
        if (k.journal) WriteBytes(Journal(), *k.journal);
        WriteBytes(Counts(), *k.counts);
        {
            Sim::Broker b(Day(2, data.Path()));
            std::string error;
            EXPECT_FALSE(b.Start(error));
            EXPECT_NE(error.find(k.says), std::string::npos) << error;
            EXPECT_NE(error.find("--recover"), std::string::npos) << error;
            EXPECT_EQ(fs::exists(Journal()), k.journal.has_value());
            if (k.journal) {
                EXPECT_EQ(ReadBytes(Journal()), *k.journal) << "the file is left as it is";
            }
            EXPECT_EQ(ReadBytes(Counts()), *k.counts);
        }
        LogCapture log;
        Sim::BrokerOptions o = Day(2, data.Path());
        o.core.recover = true;
        StartBroker(o);
        EXPECT_TRUE(log.Contains(k.says));
        const bool damagedJournal = k.journal && k.kept < records;
        if (damagedJournal) {
            EXPECT_EQ(ReadBytes(Journal() + ".damaged-1"), *k.journal);
        }
        {
            auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
            // The first record is the confirmation, each other one an order's two returns;
            // the query's answer comes after the returns.
            Funds(*c);
            EXPECT_EQ(c->rec.All("OnRtnOrder").size(), k.kept > 0 ? 2 * (k.kept - 1) : 0);
        }
        Restart(Day(2, data.Path()));  // without --recover: the journal is what is counted
        broker->Stop();
        broker.reset();
        fs::remove(Journal() + ".damaged-1");
    }
}

// A journal that is a pipe, a link (to a device) or larger than any day the broker keeps is
// refused with a message at once instead of being read until memory runs out.
TEST_F(DurabilityTest, AJournalThatIsAPipeALinkOrTooLargeIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* says;
    } cases[] = {
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
        {"a link to a device", [](const std::string& path) { fs::create_symlink("/dev/full", path); },
         "is a symbolic link, not a regular file of the broker's: nothing of the data folder is opened through a link"},
        {"beyond the largest day",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary).put('\x80');
             fs::resize_file(path, Sim::AccountStore::kMaxJournalBytes + 1);  // sparse: nothing written
         },
         "more than the broker ever writes there"},
    };
    StartBroker(Day(2, data.Path()));  // the day's start is kept
    broker->Stop();
    broker.reset();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(Journal());
        k.make(Journal());
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_FALSE(b.Start(error));
        EXPECT_NE(error.find(Journal()), std::string::npos) << error;
        EXPECT_NE(error.find(k.says), std::string::npos) << error;
    }
    fs::remove(Journal());
}

// With the journal's disk full, requests are refused with a reason and a fill of a
// resting order waits; the log says the failure once a second and counts its repeats;
// what was acknowledged before is all there after a restart, and nothing refused is.
TEST_F(DurabilityTest, AFullDiskRefusesWhatCannotBeWrittenAndLosesNothingAcknowledged) {
    LogCapture log;
    Sim::BrokerOptions o = Day(2, data.Path());
    o.core.syncWrites = true;
    StartBroker(o);
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    std::string resting = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
    ASSERT_TRUE(WaitStatus(*c, resting, OrderStatus::NoTradeQueueing));
    std::string filled = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
    ASSERT_TRUE(WaitTrades(*c, filled, 1));
    auto before = Funds(*c);
    const std::uintmax_t size = fs::file_size(Journal());

    std::vector<std::string> refused;
    {
        FileSizeLimit full(size + 100);  // a record starts but never fits
        for (int i = 0; i < 3; ++i) {
            std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1});
            auto answer = c->rec.Answer("OnRspOrderInsert", std::stoi(ref));
            ASSERT_EQ(answer.size(), 1u);
            EXPECT_EQ(answer[0].ErrorId(), 1099);
            EXPECT_EQ(answer[0].ErrorText(), "CTP:柜台无法保存此请求，请求未被受理");
            refused.push_back(ref);
        }
        // A burst of refusals: each is in the log, said or counted, at one line a second.
        const auto burstStart = std::chrono::steady_clock::now();
        std::vector<std::string> burst;
        for (int i = 0; i < 500; ++i) burst.push_back(Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1}));
        for (const std::string& ref : burst) {
            auto answer = c->rec.Answer("OnRspOrderInsert", std::stoi(ref));
            ASSERT_EQ(answer.size(), 1u);
            EXPECT_EQ(answer[0].ErrorId(), 1099);
        }
        refused.insert(refused.end(), burst.begin(), burst.end());
        Sim::FlushLog(true);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - burstStart);
        const std::string line = "cannot append to " + Journal() + ": File too large (what it carried was refused)";
        std::size_t said = 0, counted = 0;
        for (const std::string& l : log.Lines()) {
            if (l == line)
                ++said;
            else if (l.rfind(line + " (said ", 0) == 0)
                counted += std::stoul(l.substr(line.size() + 7));
        }
        EXPECT_EQ(said + counted, refused.size());
        EXPECT_LE(said, 2u + static_cast<std::size_t>(seconds.count()));
        auto cancel = c->Ask("OnRspOrderAction", [&](int id) {
            CThostFtdcInputOrderActionField a{};
            Put(a.OrderRef, resting);
            a.ActionFlag = ActionFlag::Delete;
            return c->api->ReqOrderAction(&a, id);
        });
        ASSERT_EQ(cancel.size(), 1u);
        EXPECT_EQ(cancel[0].ErrorId(), 1099);
        // The market crosses the resting order: its fill cannot be written and waits.
        Sim::Testing::SetQuote(*broker, "rb2405", 3700, 3699, 10, 3700, 10);
        auto after = Funds(*c);
        EXPECT_DOUBLE_EQ(after.Commission, before.Commission);
        EXPECT_DOUBLE_EQ(after.FrozenMargin, before.FrozenMargin);
        EXPECT_EQ(fs::file_size(Journal()), size) << "no part of a refused record stays";
    }
    {
        FileSizeLimit full(64);  // not even the passwords' file fits
        auto password = c->Ask("OnRspUserPasswordUpdate", [&](int id) {
            CThostFtdcUserPasswordUpdateField f{};
            Put(f.UserID, "000001");
            Put(f.OldPassword, "123456");
            Put(f.NewPassword, "654321");
            return c->api->ReqUserPasswordUpdate(&f, id);
        });
        ASSERT_EQ(password.size(), 1u);
        EXPECT_EQ(password[0].ErrorId(), 1099);
    }
    EXPECT_TRUE(log.Contains("cannot append to " + Journal() + ": File too large"));
    for (const std::string& ref : refused) EXPECT_TRUE(OrderReturns(*c, ref).empty()) << ref;
    EXPECT_EQ(OrderReturns(*c, resting).back().OrderStatus, OrderStatus::NoTradeQueueing);

    // Room again: the waiting fill happens at the next step and new orders are taken.
    Sim::Testing::SetQuote(*broker, "rb2405", 3700, 3699, 10, 3700, 10);
    ASSERT_TRUE(WaitTrades(*c, resting, 1));
    std::string later = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
    ASSERT_TRUE(WaitTrades(*c, later, 1));
    EXPECT_TRUE(log.Contains(Journal() + " is written again"));
    std::vector<std::string> seen;
    for (const Event& e : c->rec.All("OnRtnOrder")) seen.push_back(e.field);
    c->Release();

    Restart(Day(2, data.Path()));
    auto again = LoggedIn();
    ASSERT_TRUE(again->rec.WaitCount("OnRtnOrder", seen.size()));
    std::vector<std::string> replayed;
    for (const Event& e : again->rec.All("OnRtnOrder")) replayed.push_back(e.field);
    EXPECT_EQ(replayed, seen);
    TraderClient other(broker->TradeFront());
    ASSERT_TRUE(other.WaitConnected());
    EXPECT_EQ(other.Login("000001", "123456").ErrorId(), 0) << "the refused password change did not happen";
}

// Damaged passwords or a damaged day start (another investor's in its place included) stop
// the broker with the file named and the file left as it is; files written before they had
// a checksum are still read.
TEST_F(DurabilityTest, DamagedPasswordsOrDayStartAreRefusedNeverReadAsDefaults) {
    StartBroker(Day(2, data.Path()));
    {
        auto c = LoggedIn();
        auto a = c->Ask("OnRspUserPasswordUpdate", [&](int id) {
            CThostFtdcUserPasswordUpdateField f{};
            Put(f.UserID, "000001");
            Put(f.OldPassword, "123456");
            Put(f.NewPassword, "654321");
            return c->api->ReqUserPasswordUpdate(&f, id);
        });
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(a[0].ErrorId(), 0);
    }
    broker->Stop();
    broker.reset();
    const std::string folder = data.Path() + "/9999/000001/";
    std::map<std::string, std::string> good;
    for (const char* name : {"credentials.dat", "20240102.sod"}) good[name] = ReadBytes(folder + name);

    struct Case {
        const char* file;
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"credentials.dat", "a flipped bit in the new password's hash", [](std::string b) {
             b[b.find("password $y$") + 30] ^= 1;
             return b;
         }},
        {"credentials.dat", "cut in half", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"credentials.dat", "empty", [](std::string) { return std::string(); }},
        {"20240102.sod", "a flipped bit in the balance", [](std::string b) {
             b[b.size() / 2] ^= 0x40;
             return b;
         }},
        {"20240102.sod", "its checksum's last byte gone", [](std::string b) { return b.substr(0, b.size() - 1); }},
        {"20240102.sod", "another investor's in its place",
         [&](std::string) { return ReadBytes(data.Path() + "/9999/000002/20240102.sod"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + ": " + k.what);
        std::string damaged = k.damage(good[k.file]);
        WriteBytes(folder + k.file, damaged);
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_FALSE(b.Start(error));
        EXPECT_NE(error.find(folder + k.file), std::string::npos) << error;
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(folder + k.file), damaged);
        WriteBytes(folder + k.file, good[k.file]);
    }

    // The form written before the checksum: the frames alone, without the record's head,
    // binding and checksum (credentials in that form are read by AccountServicesTest's
    // conversion).
    const std::string& record = good["20240102.sod"];
    WriteBytes(folder + "20240102.sod", record.substr(8, record.size() - 16));
    StartBroker(Day(2, data.Path()));
    TraderClient c(broker->TradeFront());
    ASSERT_TRUE(c.WaitConnected());
    EXPECT_EQ(c.Login("000001", "654321").ErrorId(), 0);
    EXPECT_NEAR(Funds(c).PreBalance, 1000000, 1e-6);
}

// A statement is served only as it was kept: one cut short, with a flipped bit, grown,
// of random bytes, of another day or without its check is refused with an error, and the
// log names the file; a missing one is an error too, never another day's statement served
// as the latest. In a data folder of a broker that kept no counts of its journals (an
// earlier version), statements without their check are taken as they are, once.
TEST_F(DurabilityTest, ADamagedOrMissingStatementIsRefusedNeverServed) {
    StartBroker(Day(2, data.Path()));
    LoggedIn()->Release();
    Restart(Day(3, data.Path()));  // settles the 2nd: statements of the 1st (the opening) and the 2nd
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    const std::string kept = StatementOf(*c, "");
    ASSERT_NE(kept.find("日期 Date：20240102"), std::string::npos);
    c->Release();
    broker->Stop();
    broker.reset();
    const std::string folder = data.Path() + "/9999/000001/";
    const std::string path = folder + "20240102.statement", good = ReadBytes(path);
    std::mt19937 random(5);
    std::string noise(good.size(), '\0');
    for (char& b : noise) b = static_cast<char>(random());
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: the file is gone
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 100)},
        {"a flipped bit", [&] {
             std::string b = good;
             b[b.size() / 2] ^= 0x20;
             return b;
         }()},
        {"grown", good + "\n"},
        {"random bytes", noise},
        {"empty", std::string()},
        {"the opening statement in its place", ReadBytes(folder + "20231229.statement")},
        {"without its check line", good.substr(good.find('\n') + 1)},
        {"missing", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(path);
        if (k.file) WriteBytes(path, *k.file);
        LogCapture log;
        StartBroker(Day(3, data.Path()));
        auto client = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
        for (const char* day : {"", "20240102"}) {
            auto answer = client->Ask("OnRspQrySettlementInfo", [&](int id) {
                CThostFtdcQrySettlementInfoField f{};
                Put(f.TradingDay, day);
                return client->api->ReqQrySettlementInfo(&f, id);
            });
            ASSERT_EQ(answer.size(), 1u) << "day \"" << day << "\"";
            EXPECT_EQ(answer[0].ErrorId(), 1098) << "day \"" << day << "\"";
            EXPECT_TRUE(answer[0].field.empty()) << "day \"" << day << "\"";
        }
        EXPECT_TRUE(log.Contains(path)) << "the log names the file";
        EXPECT_EQ(fs::exists(path), k.file.has_value());
        if (k.file) {
            EXPECT_EQ(ReadBytes(path), *k.file) << "the file is left as it is";
        }
        client->Release();
        broker->Stop();
        broker.reset();
    }
    WriteBytes(path, good);
    StartBroker(Day(3, data.Path()));
    EXPECT_EQ(StatementOf(*LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false), ""), kept);
    broker->Stop();
    broker.reset();

    // As a version before statements carried a check left the folder: no counts,
    // statements without their check.
    for (const char* day : {"20231229", "20240102"}) {
        const std::string statement = folder + day + ".statement", checked = ReadBytes(statement);
        WriteBytes(statement, checked.substr(checked.find('\n') + 1));
    }
    for (const auto& entry : fs::directory_iterator(data.Path() + "/9999"))
        if (entry.path().extension() == ".journals") fs::remove(entry.path());
    LogCapture log;
    StartBroker(Day(3, data.Path()));
    EXPECT_TRUE(log.Contains(path + " was written before statements carried a check"));
    EXPECT_EQ(ReadBytes(path), good);
    EXPECT_EQ(StatementOf(*LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false), ""), kept);
}

// A statement belongs to its investor: another investor's statement of the same day in
// its place is refused as a damaged one would be, and the log names the file and whose
// statement it is.
TEST_F(DurabilityTest, AnotherInvestorsStatementIsRefusedWithTheFileNamed) {
    StartBroker(Day(2, data.Path()));
    LoggedIn()->Release();
    Restart(Day(3, data.Path()));  // settles the 2nd for both investors
    broker->Stop();
    broker.reset();
    const std::string mine = data.Path() + "/9999/000001/20240102.statement";
    WriteBytes(mine, ReadBytes(data.Path() + "/9999/000002/20240102.statement"));
    LogCapture log;
    StartBroker(Day(3, data.Path()));
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    for (const char* day : {"", "20240102"}) {
        auto answer = c->Ask("OnRspQrySettlementInfo", [&](int id) {
            CThostFtdcQrySettlementInfoField f{};
            Put(f.TradingDay, day);
            return c->api->ReqQrySettlementInfo(&f, id);
        });
        ASSERT_EQ(answer.size(), 1u) << "day \"" << day << "\"";
        EXPECT_EQ(answer[0].ErrorId(), 1098) << "day \"" << day << "\"";
        EXPECT_TRUE(answer[0].field.empty()) << "day \"" << day << "\"";
    }
    EXPECT_TRUE(log.Contains(mine + " is the statement of investor 000002 of broker 9999 for 20240102, not of "
                                    "investor 000001 for 20240102"));
}

// The latest statement is the one of the day the account's day began from, as its start
// says: with that day's statement, journal and start all gone, the broker says that
// statement is missing instead of serving the day before's as the latest.
TEST_F(DurabilityTest, TheLatestStatementIsTheDayBeforeTheAccountsDayWhateverElseIsGone) {
    StartBroker(Day(2, data.Path()));
    LoggedIn()->Release();
    Restart(Day(3, data.Path()));
    broker->Stop();
    broker.reset();
    const std::string folder = data.Path() + "/9999/000001/";
    for (const char* ext : {".statement", ".journal", ".sod"}) fs::remove(folder + "20240102" + ext);
    LogCapture log;
    StartBroker(Day(3, data.Path()));
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    auto answer = c->Ask("OnRspQrySettlementInfo", [&](int id) {
        CThostFtdcQrySettlementInfoField f{};
        return c->api->ReqQrySettlementInfo(&f, id);
    });
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].ErrorId(), 1098);
    EXPECT_TRUE(answer[0].field.empty()) << "another day's statement was served as the latest";
    EXPECT_TRUE(log.Contains(folder + "20240102.statement is missing"));
    EXPECT_NE(StatementOf(*c, "20231229").find("日期 Date：20231229"), std::string::npos)
        << "the opening statement is still served when asked for by its day";
}

// Statements of the version before, whose check named only their day, get the check that
// names their investor at the next start, as they are, once; one whose text names another
// investor is left as it is and refused.
TEST_F(DurabilityTest, StatementsCheckedByTheirDayAloneAreBoundToTheirInvestorOnce) {
    StartBroker(Day(2, data.Path()));
    LoggedIn()->Release();
    Restart(Day(3, data.Path()));
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    const std::string kept = StatementOf(*c, "");
    c->Release();
    broker->Stop();
    broker.reset();
    auto earlierForm = [](const std::string& file, const std::string& day) {
        return Sim::WithCheck("vxsim-statement\t" + day, file.substr(file.find('\n') + 1));
    };
    const std::string mine = data.Path() + "/9999/000001/20240102.statement", good = ReadBytes(mine);
    const std::string theirs = data.Path() + "/9999/000002/20240102.statement";
    WriteBytes(mine, earlierForm(good, "20240102"));
    WriteBytes(theirs, earlierForm(good, "20240102"));  // 000001's, as an earlier version would have served it
    {
        LogCapture log;
        StartBroker(Day(3, data.Path()));
        EXPECT_TRUE(log.Contains(mine + " carried a check naming only its day: it is kept with one naming its "
                                        "investor now, as it was"));
        EXPECT_TRUE(log.Contains(theirs + " names investor 000001: it is left as it is and not served"));
    }
    EXPECT_EQ(ReadBytes(mine), good);
    EXPECT_EQ(ReadBytes(theirs), earlierForm(good, "20240102"));
    EXPECT_EQ(StatementOf(*LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false), ""), kept);
    LogCapture log;
    Restart(Day(3, data.Path()));
    EXPECT_FALSE(log.Contains(mine)) << "bound again at the next start";
}

// A statement is bound to its data folder: one copied from another folder (same broker,
// investor and day) is refused as another's, the log naming the file and whose it is.
// Statements an earlier version kept are bound to the folder at the next start only when
// they agree with the account's records (whole, closing at the balance its next day began
// from): one cut short, or another folder's whose balance is not the account's, is left
// as it is and refused, also where no count of the journals is kept.
TEST_F(DurabilityTest, StatementsAreBoundToTheirFolderEarlierOnesOnlyWhenTheyAgreeWithTheAccount) {
    // Another folder whose investor 000001 traded on the 2nd: its statement closes at
    // another balance.
    DataFolder otherData;
    StartBroker(Day(2, otherData.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    {
        auto c = LoggedIn();
        const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
        ASSERT_TRUE(WaitTrades(*c, ref, 1));
    }
    Restart(Day(3, otherData.Path()));
    broker->Stop();
    broker.reset();
    StartBroker(Day(2, data.Path()));
    LoggedIn()->Release();
    Restart(Day(3, data.Path()));
    const std::string kept = StatementOf(*LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false), "");
    broker->Stop();
    broker.reset();

    const std::string mine = data.Path() + "/9999/000001/20240102.statement", good = ReadBytes(mine);
    const std::string theirs = ReadBytes(otherData.Path() + "/9999/000001/20240102.statement");
    ASSERT_NE(good.substr(good.find('\n')), theirs.substr(theirs.find('\n'))) << "the two days are alike";
    auto body = [](const std::string& file) { return file.substr(file.find('\n') + 1); };
    // As the version before kept statements: a check naming no folder.
    auto unbound = [&](const std::string& file) {
        return Sim::WithCheck("vxsim-statement\t20240102\t9999\t000001", body(file));
    };
    struct Case {
        const char* what;
        std::string file;
        bool counted;  // the day's count of journal records is kept
        bool served;
        std::string said;
    } cases[] = {
        {"another folder's, copied", theirs, true, false,
         " is the statement of investor 000001 of broker 9999 for 20240102 kept in another data folder ("},
        {"the version before's, of this folder", unbound(good), true, true,
         " carried a check naming no data folder: it is kept with one naming this folder now, as it was"},
        {"the version before's, of another folder", unbound(theirs), true, false,
         " closes at " + Sim::Fixed(SummaryValue(Platform::GbkToUtf8(body(theirs)), "期末结存 Balance c/f："), 2) +
             " where the account's day 20240103 began from 1000000.00: it is left as it is and not served"},
        {"without a check line and cut short, no counts", body(good).substr(0, body(good).size() - 100), false,
         false, " is not whole (it does not end as a statement does): it is left as it is and not served"},
        {"without a check line, of another folder, no counts", body(theirs), false, false,
         " closes at "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteBytes(mine, k.file);
        for (const auto& entry : fs::directory_iterator(data.Path() + "/9999"))
            if (!k.counted && entry.path().extension() == ".journals") fs::remove(entry.path());
        LogCapture log;
        StartBroker(Day(3, data.Path()));
        auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
        if (k.served) {
            EXPECT_EQ(StatementOf(*c, ""), kept);
            EXPECT_EQ(ReadBytes(mine), good) << "bound to this folder as it was";
        } else {
            auto answer = c->Ask("OnRspQrySettlementInfo", [&](int id) {
                CThostFtdcQrySettlementInfoField f{};
                return c->api->ReqQrySettlementInfo(&f, id);
            });
            EXPECT_EQ(answer.size(), 1u);
            EXPECT_TRUE(!answer.empty() && answer[0].ErrorId() == 1098 && answer[0].field.empty()) << "served";
            EXPECT_EQ(ReadBytes(mine), k.file) << "the file is left as it is";
        }
        EXPECT_TRUE(log.Contains(mine + k.said));
        c->Release();
        broker->Stop();
        broker.reset();
    }
}

// A journal whose records were written twice over (its day appended to it again) is read
// as the day it holds once: no trade or transfer is applied twice, each return is
// replayed once, and the log says which bytes repeat what was read before them.
TEST_F(DurabilityTest, RecordsWrittenTwiceAreTakenOnceAndSaid) {
    TradeADay();
    StartBroker(Day(2, data.Path()));
    {
        auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
        auto in = Transfer("202001", 1000, "123456");
        ASSERT_EQ(c->api->ReqFromBankToFutureByFuture(&in, c->NextId()), 0);
        ASSERT_TRUE(c->rec.WaitCount("OnRtnFromBankToFutureByFuture", 1));
        EXPECT_NEAR(Funds(*c).Deposit, 1000, 1e-6);
    }
    const Book once = Read();
    broker->Stop();
    broker.reset();
    const std::string journal = ReadBytes(Journal());
    WriteBytes(Journal(), journal + journal);

    LogCapture log;
    StartBroker(Day(2, data.Path()));
    const Book read = Read();
    EXPECT_EQ(read.traded, once.traded);
    EXPECT_EQ(read.tradeVolume, once.tradeVolume);
    EXPECT_EQ(read.netLong, once.netLong);
    EXPECT_EQ(read.positions, once.positions);
    EXPECT_NEAR(Funds(*LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false)).Deposit, 1000, 1e-6);
    std::string said;
    for (const std::string& line : log.Lines())
        if (line.rfind(Journal() + ": ", 0) == 0) said = line;
    EXPECT_NE(said.find(" repeat ones read before them (records written twice): they are not applied again"),
              std::string::npos)
        << said;
    const std::size_t from = said.find(" from byte ");
    ASSERT_NE(from, std::string::npos) << said;
    EXPECT_GE(std::stoull(said.substr(from + 11)), journal.size()) << "what repeats is the second copy: " << said;
}

// A record is a repeat only when it is the same record: another order's returns or another
// transfer at places the day's flow or transfers already hold (what two brokers writing
// one journal leave) are damage, named with the file and the offset, never passed over as
// records written twice; --recover goes on from the records before them.
TEST_F(DurabilityTest, AnotherRecordAtAPlaceAlreadyTakenIsDamageNotARepeat) {
    // The same day twice over, with another transfer and another order: each journal holds
    // the confirmation, transfer 1 and the returns of its order from 1 on (the day's numbers
    // start again too, as two brokers on one folder would number them).
    const std::string numbersFile = data.Path() + "/9999/20240102.numbers";
    std::vector<std::string> numbers;  // how far each day's numbers went
    auto day = [&](double deposit, double price) {
        StartBroker(Day(2, data.Path()));
        Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
        {
            auto c = LoggedIn();
            auto in = Transfer("202001", deposit, "123456");
            EXPECT_EQ(c->api->ReqFromBankToFutureByFuture(&in, c->NextId()), 0);
            EXPECT_TRUE(c->rec.WaitCount("OnRtnFromBankToFutureByFuture", 1));
            const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, price, 1});
            EXPECT_TRUE(WaitStatus(*c, ref, OrderStatus::NoTradeQueueing));
        }
        broker->Stop();
        broker.reset();
        const std::string journal = ReadBytes(Journal());
        fs::remove(Journal());
        fs::remove(Counts());
        numbers.push_back(ReadBytes(numbersFile));
        fs::remove(numbersFile);
        // So too the broker's record beside the folder, which would carry the first day's
        // numbers on: the second begins from nothing, as another broker on the folder would.
        fs::remove(data.Path() + ".given");
        return Records(journal);
    };
    const std::vector<std::string> first = day(1000, 3700), second = day(2000, 3650);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    std::string kept;
    for (const std::string& record : first) kept += record;
    WriteBytes(numbersFile, numbers[0]);
    struct Case {
        const char* what;
        std::string record;
        std::string why;
    } cases[] = {
        {"another order's returns", second[2],
         "a record that puts another order's or trade's return where return 1 of the private flow was read"},
        {"another transfer", second[1], "a record that puts another transfer where transfer 1 of the day was read"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteBytes(Journal(), kept + k.record);
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_FALSE(b.Start(error));
        EXPECT_NE(error.find(Journal() + " is damaged at byte " + std::to_string(kept.size()) + " of " +
                             std::to_string(kept.size() + k.record.size()) + " (" + k.why + "), after 3 whole records"),
                  std::string::npos)
            << error;
        EXPECT_EQ(ReadBytes(Journal()), kept + k.record) << "the file is left as it is";
    }
    // Recovered, the day is the first one's, the other record kept aside.
    Sim::BrokerOptions o = Day(2, data.Path());
    o.core.recover = true;
    StartBroker(o);
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    EXPECT_NEAR(Funds(*c).Deposit, 1000, 1e-6);
    const auto orders = Fields<CThostFtdcOrderField>(c->rec.All("OnRtnOrder"));
    ASSERT_FALSE(orders.empty());
    for (const auto& o : orders) EXPECT_EQ(o.LimitPrice, 3700);
    EXPECT_EQ(ReadBytes(Journal()), kept);
    EXPECT_EQ(ReadBytes(Journal() + ".damaged-1"), kept + cases[1].record);
    fs::remove(Journal() + ".damaged-1");
}

// A journal's records are bound to their investor, broker, day and data folder: a record
// of another investor's journal appended to this one, another investor's journal in its
// place, a record of another folder's journal of the same investor and day, or a record
// without the binding after bound ones is damage, named with the file and the offset,
// never taken as the account's own. Records a version before the binding wrote are read
// as they were, but not when what they hold names another investor.
TEST_F(DurabilityTest, AJournalRecordOfAnotherInvestorOrFolderIsRefused) {
    // Another folder's day of the same investor, and this folder's day of both investors.
    DataFolder otherData;
    StartBroker(Day(2, otherData.Path()));
    {
        auto c = LoggedIn();
        const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
        ASSERT_TRUE(WaitStatus(*c, ref, OrderStatus::NoTradeQueueing));
    }
    broker->Stop();
    broker.reset();
    const std::vector<std::string> otherFolders = Records(ReadBytes(otherData.Path() + "/9999/000001/20240102.journal"));
    TradeADay();
    StartBroker(Day(2, data.Path()));
    {
        TraderClient c(broker->TradeFront());
        ASSERT_TRUE(c.WaitConnected());
        ASSERT_EQ(c.Login("000002", "888888", "9999", "246810").ErrorId(), 0);
        Confirm(c);
        CThostFtdcInputOrderField f = InputOrder({"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 42}, "1");
        Put(f.InvestorID, "000002");
        ASSERT_EQ(c.api->ReqOrderInsert(&f, c.NextId()), 0);
        ASSERT_TRUE(WaitStatus(c, "1", OrderStatus::NoTradeQueueing));
    }
    broker->Stop();
    broker.reset();
    const std::string mine = ReadBytes(Journal());
    const std::string theirs = ReadBytes(data.Path() + "/9999/000002/20240102.journal");
    const std::string theirOrder = Records(theirs).back();
    struct Case {
        const char* what;
        std::string journal;
        std::size_t at;
        std::string why;
    } cases[] = {
        {"another investor's record appended", mine + theirOrder, mine.size(),
         "a record of another file (another investor's, broker's, day's or data folder's)"},
        {"another investor's journal in its place", theirs, 0,
         "a record of another file (another investor's, broker's, day's or data folder's)"},
        {"another folder's record of the investor's day", mine + otherFolders.back(), mine.size(),
         "a record of another file (another investor's, broker's, day's or data folder's)"},
        {"a record without the binding after bound ones", mine + EarlierForm(otherFolders.back()), mine.size(),
         "a record without the binding of the records before it, so not written for this file"},
        {"as the version before wrote them, another investor's record appended",
         EarlierForm(mine) + EarlierForm(theirOrder), EarlierForm(mine).size(),
         "a record of investor 000002 of broker 9999, not of investor 000001 of broker 9999"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteBytes(Journal(), k.journal);
        KilledBeforeTheCountsWereKept();
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_FALSE(b.Start(error));
        EXPECT_NE(error.find(Journal() + " is damaged at byte " + std::to_string(k.at) + " of " +
                             std::to_string(k.journal.size()) + " (" + k.why + ")"),
                  std::string::npos)
            << error;
        EXPECT_EQ(ReadBytes(Journal()), k.journal) << "the file is left as it is";
    }
}

// A journal a version before the binding wrote is read as it was, and the day goes on in
// it with bound records, read back after them.
TEST_F(DurabilityTest, AJournalWrittenBeforeRecordsWereBoundIsReadAndGoesOn) {
    TradeADay();
    StartBroker(Day(2, data.Path()));
    const Book once = Read();
    broker->Stop();
    broker.reset();
    const std::string earlier = EarlierForm(ReadBytes(Journal()));
    WriteBytes(Journal(), earlier);
    KilledBeforeTheCountsWereKept();
    StartBroker(Day(2, data.Path()));
    const Book read = Read();
    EXPECT_EQ(read.traded, once.traded);
    EXPECT_EQ(read.tradeVolume, once.tradeVolume);
    EXPECT_EQ(read.positions, once.positions);
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    std::string later;
    {
        auto c = LoggedIn();
        later = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1, OrderPriceType::LimitPrice,
                          TimeCondition::GFD, VolumeCondition::Any, "900"});
        ASSERT_TRUE(WaitTrades(*c, later, 1));
    }
    Restart(Day(2, data.Path()));
    const Book after = Read();
    EXPECT_EQ(after.tradeVolume.at(later), 1);
    EXPECT_EQ(after.positions, once.positions + 1);
    EXPECT_EQ(ReadBytes(Journal()).compare(0, earlier.size(), earlier), 0) << "the earlier records stay as they were";
}

// The folder's identity, which its statements, journals and day starts are bound to, is
// not silently replaced: with vxsimbroker.id gone, damaged or one character of it changed,
// the folder takes back the identity its statements carry (logged, and written in the
// file again), so its statements are served and its days read as before. Where the
// statements carry several identities and the file names none of them, the broker refuses
// to start, naming the file, the identities and the way out.
TEST_F(DurabilityTest, AFolderWithoutItsIdentityTakesBackTheOneItsStatementsCarry) {
    TradeADay();
    StartBroker(Day(2, data.Path()));
    const Book once = Read();
    const std::string statement = StatementOf(*LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false), "");
    ASSERT_NE(statement.find("日期 Date：20231229"), std::string::npos);
    broker->Stop();
    broker.reset();
    const std::string path = data.Path() + "/vxsimbroker.id", good = ReadBytes(path);
    const std::string identity = good.substr(good.find('\t') + 1, 32);
    std::string changed = good;
    changed[changed.size() - 2] = changed[changed.size() - 2] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::optional<std::string> file;
        std::string said;
    } cases[] = {
        {"missing", std::nullopt, " is missing"},
        {"damaged", std::string("vxsim-folder\tnot an identity\n"),
         " is damaged (it is not the identity of a data folder)"},
        {"one character changed", changed,
         " names the identity " + changed.substr(changed.find('\t') + 1, 32) +
             ", which none of the folder's statements carries"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(path);
        if (k.file) WriteBytes(path, *k.file);
        LogCapture log;
        StartBroker(Day(2, data.Path()));
        EXPECT_TRUE(log.Contains(path + k.said + ": the data folder takes back the identity " + identity +
                                 " that its 2 statements carry (written in the file again)"));
        EXPECT_EQ(ReadBytes(path), good);
        EXPECT_EQ(StatementOf(*LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false), ""), statement);
        const Book read = Read();
        EXPECT_EQ(read.traded, once.traded);
        EXPECT_EQ(read.positions, once.positions);
        broker->Stop();
        broker.reset();
    }
    // Another folder's statement of investor 000002 in place of its own: two identities.
    DataFolder otherData;
    StartBroker(Day(2, otherData.Path()));
    broker->Stop();
    broker.reset();
    const std::string other = ReadBytes(otherData.Path() + "/vxsimbroker.id").substr(good.find('\t') + 1, 32);
    WriteBytes(data.Path() + "/9999/000002/20231229.statement",
               ReadBytes(otherData.Path() + "/9999/000002/20231229.statement"));
    fs::remove(path);
    Sim::Broker b(Day(2, data.Path()));
    std::string error;
    EXPECT_FALSE(b.Start(error));
    EXPECT_NE(error.find(path + " is missing, and the statements kept in the folder carry several identities: "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(identity + " (1 statements)"), std::string::npos) << error;
    EXPECT_NE(error.find(other + " (1 statements)"), std::string::npos) << error;
    EXPECT_NE(error.find("put it back in the file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path)) << "no identity is made up";
}

// A last record cut short by an interrupted write is dropped, and the log says what it
// held as far as its bytes go (the order it answered; its trade, cut, is not named) and
// that it was written after the count of acknowledged records: it may have been answered.
TEST_F(DurabilityTest, ARecordCutShortIsDroppedWithWhatItHeldNamed) {
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    std::string ref, sysId, tradeId;
    {
        auto c = LoggedIn();
        ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
        ASSERT_TRUE(WaitTrades(*c, ref, 1));
        sysId = OrderReturns(*c, ref).back().OrderSysID;
        tradeId = TradeReturns(*c, ref)[0].TradeID;
        c->Release();
    }
    broker->Stop();
    broker.reset();
    KilledBeforeTheCountsWereKept();
    const std::string journal = ReadBytes(Journal());
    WriteBytes(Journal(), journal.substr(0, journal.size() - 10));  // its checksum and the trade's end
    LogCapture log;
    StartBroker(Day(2, data.Path()));
    EXPECT_TRUE(log.Contains("which held order " + ref + " of session "));
    EXPECT_TRUE(log.Contains(" (rb2405, OrderSysID " + sysId + ")"));
    EXPECT_FALSE(log.Contains("trade " + tradeId + " of order"));
    EXPECT_TRUE(log.Contains("it was written after the count of acknowledged records was last kept (0 records (0 "
                             "bytes)), so it may have been answered"));
    EXPECT_FALSE(log.Contains("not counted as acknowledged"));
}

// With --fsync the count of acknowledged records is on disk before each answer goes
// out: whatever was answered is counted, so a journal cut inside it is damage, never an
// interrupted write to drop.
TEST_F(DurabilityTest, WithFsyncEveryAnsweredRecordIsCountedBeforeItsAnswer) {
    Sim::BrokerOptions o = Day(2, data.Path());
    o.core.syncWrites = true;
    StartBroker(o);
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    for (int i = 0; i < 5; ++i) {
        const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
        ASSERT_TRUE(WaitStatus(*c, ref, OrderStatus::NoTradeQueueing));
        const std::size_t records = RecordStarts(ReadBytes(Journal())).size() - 1;
        EXPECT_NE(ReadBytes(Counts()).find("000001\t" + std::to_string(records) + "\t"), std::string::npos)
            << "order " << i << ": " << records << " records, counted: " << ReadBytes(Counts());
    }
}

// On a full disk every refused request says the same; the log writes such a line once a
// second with the count of its repeats, not once per request.
TEST_F(DurabilityTest, LinesRepeatedOnAFullDiskAreCountedNotWrittenOneByOne) {
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    auto c = LoggedIn();
    LogCapture log;
    constexpr int kOrders = 300;
    {
        FileSizeLimit full(64);
        for (int i = 0; i < kOrders; ++i) Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
        ASSERT_TRUE(c->rec.WaitCount("OnRspOrderInsert", kOrders));
    }
    Sim::FlushLog(true);
    const std::string said = "investor 000001: a change that could not be written is undone";
    std::size_t lines = 0, told = 0;
    for (const std::string& line : log.Lines()) {
        if (line.find(said) == std::string::npos) continue;
        ++lines;
        const std::size_t more = line.find(" (said ");
        told += more == std::string::npos ? 1 : std::strtoul(line.c_str() + more + 7, nullptr, 10);
    }
    EXPECT_EQ(told, static_cast<std::size_t>(kOrders)) << "the count of the repeats is not the requests'";
    EXPECT_LT(lines, 30u);
}

// A kill while a file was being replaced leaves its temporary file (empty, often): the
// next start removes those beside the broker's own files and says so; other files stay.
TEST_F(DurabilityTest, TemporaryFilesAKillLeftAreRemovedAtTheNextStart) {
    StartBroker(Day(2, data.Path()));
    LoggedIn()->Release();
    broker->Stop();
    broker.reset();
    const std::string folder = data.Path() + "/9999/000001/";
    const std::vector<std::string> left = {folder + "20240103.sod.tmpAb12Cd", folder + "20240102.statement.tmpX1y2Z3",
                                           folder + "20240102.journal.tmp", folder + "credentials.dat.tmpQwErTy",
                                           data.Path() + "/9999/market/20240102.prices.tmp0a1B2c",
                                           data.Path() + "/9999/20240102.journals.tmpZz9Yy8",
                                           data.Path() + "/9999/20240102.numbers.tmpQq7Rr6"};
    const std::string others[] = {folder + "notes.tmp", folder + "20240102.statement.tmp.keep"};
    for (const std::string& path : left) WriteBytes(path, "");
    for (const std::string& path : others) WriteBytes(path, "mine");
    LogCapture log;
    StartBroker(Day(2, data.Path()));
    for (const std::string& path : left) {
        EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_TRUE(log.Contains("removed " + path + ", a temporary file a write cut short left")) << path;
    }
    for (const std::string& path : others) EXPECT_EQ(ReadBytes(path), "mine") << path;
}
