// What the broker keeps when its files are damaged or cannot be written: damage inside a
// journal, or a journal holding fewer records than were acknowledged, stops the broker
// with the file and the offset (and --recover goes on from the records before it), a
// broker killed between any two records comes back with every order matching its trades,
// a full disk refuses what cannot be written and loses nothing that was acknowledged, and
// damaged passwords or day starts are refused, never read as the defaults.
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>

#include "FileSizeLimit.h"
#include "RawClient.h"
#include "TradingHelpers.h"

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
        std::uint32_t word = WordAt(journal, at);
        at += (word & 0x80000000u) ? 12 + (word & 0x7fffffffu) : 8 + word;
    }
    starts.push_back(journal.size());
    return starts;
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
        broker->SetQuote("rb2405", 3800, 3799, 10, 3801, 10);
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
        broker->SetQuote("rb2405", 3800, 3799, 10, 3801, 10);
        auto c = LoggedIn();
        std::string a = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 2});
        ASSERT_TRUE(WaitTrades(*c, a, 1));
        std::string resting = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
        ASSERT_TRUE(WaitStatus(*c, resting, OrderStatus::NoTradeQueueing));
        broker->SetQuote("rb2405", 3700, 3699, 10, 3700, 10);
        ASSERT_TRUE(WaitTrades(*c, resting, 1));
        std::string close = Send(*c, {"rb2405", Direction::Sell, OffsetFlag::CloseToday, 3699, 1});
        ASSERT_TRUE(WaitTrades(*c, close, 1));
        broker->SetQuote("rb2405", 3700, 3699, 10, 3701, 3);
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

// A journal that is a device, or larger than any day the broker keeps, is refused with a
// message at once instead of being read until memory runs out.
TEST_F(DurabilityTest, AJournalThatIsADeviceOrTooLargeIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* says;
    } cases[] = {
        {"a device", [](const std::string& path) { fs::create_symlink("/dev/full", path); }, "is not a regular file"},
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
// resting order waits; what was acknowledged before is all there after a restart, and
// nothing refused is.
TEST_F(DurabilityTest, AFullDiskRefusesWhatCannotBeWrittenAndLosesNothingAcknowledged) {
    LogCapture log;
    Sim::BrokerOptions o = Day(2, data.Path());
    o.core.syncWrites = true;
    StartBroker(o);
    broker->SetQuote("rb2405", 3800, 3799, 10, 3801, 10);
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
        auto cancel = c->Ask("OnRspOrderAction", [&](int id) {
            CThostFtdcInputOrderActionField a{};
            Put(a.OrderRef, resting);
            a.ActionFlag = ActionFlag::Delete;
            return c->api->ReqOrderAction(&a, id);
        });
        ASSERT_EQ(cancel.size(), 1u);
        EXPECT_EQ(cancel[0].ErrorId(), 1099);
        // The market crosses the resting order: its fill cannot be written and waits.
        broker->SetQuote("rb2405", 3700, 3699, 10, 3700, 10);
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
    broker->SetQuote("rb2405", 3700, 3699, 10, 3700, 10);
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

// Damaged passwords or a damaged day start stop the broker with the file named and the
// file left as it is; files written before they had a checksum are still read.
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

    // The form written before the checksum: the frames alone (credentials in that form are
    // read by AccountServicesTest's conversion).
    const std::string& record = good["20240102.sod"];
    WriteBytes(folder + "20240102.sod", record.substr(8, record.size() - 12));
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

    // As an earlier version left the folder: no counts, statements without their check.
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
