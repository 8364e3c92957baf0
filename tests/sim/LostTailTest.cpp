// A broker that lost the last records of a journal, as a crash of the machine without
// --fsync loses them (shown with the program killed with SIGKILL and its journal cut back):
// no order, trade or private-flow number a client was given is given again to something
// else, a cancel by a lost order's number is refused, and a client that saw returns since
// lost, coming back whenever, is told and sent every return made after the loss.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "BrokerProgram.h"
#include "TradingHelpers.h"
#include "platform/AtomicFile.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

namespace {

class LostTailTest : public DaysTest {
protected:
    std::string Journal() const { return data.Path() + "/9999/000001/20240102.journal"; }

    // The crash of the machine after the broker was killed: the journal's records after
    // its first `bytes`, and the count of acknowledged records (kept twice a second), never
    // reached the disk; the record the broker kept beside the folder names the boot before.
    void LoseTheTail(std::uintmax_t bytes) {
        ASSERT_LT(bytes, fs::file_size(Journal()));
        fs::resize_file(Journal(), bytes);
        fs::remove(data.Path() + "/9999/20240102.journals");
        const std::string given = data.Path() + ".given";
        std::string record;
        ASSERT_TRUE(Platform::ReadWholeFile(given, record));
        ASSERT_TRUE(Platform::WriteFileAtomic(given, WithLine(record, "boot", "an-earlier-boot")));
    }

    // The record beside the folder with the value of its line `key` replaced.
    static std::string WithLine(std::string record, const std::string& key, const std::string& value) {
        const std::string line = "\n" + key + " ";
        const std::size_t at = record.find(line);
        EXPECT_NE(at, std::string::npos) << record;
        if (at != std::string::npos)
            record.replace(at + line.size(), record.find('\n', at + 1) - at - line.size(), value);
        return record;
    }

    // Sends an order that rests (a buy far below the market) and waits for it to.
    static std::string Rest(TraderClient& c, double price) {
        const std::string ref = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, price, 1});
        EXPECT_TRUE(WaitStatus(c, ref, OrderStatus::NoTradeQueueing)) << ref;
        return ref;
    }

    // Sends an order that trades at once (a buy at `price`, above the ask) and waits for it.
    static std::string Trade(TraderClient& c, double price) {
        const std::string ref = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, price, 1});
        EXPECT_TRUE(WaitTrades(c, ref, 1)) << ref;
        return ref;
    }

    static std::set<std::string> TradeIds(TraderClient& c) {
        std::set<std::string> ids;
        for (const auto& t : Fields<CThostFtdcTradeField>(c.rec.All("OnRtnTrade"))) ids.insert(t.TradeID);
        return ids;
    }
};

}  // namespace

// The orders and trades a client was given numbers for, which the crash took, are never
// named by the numbers of later ones: each new order, resting or traded, gets an
// OrderSysID and each trade a TradeID of its own, and a cancel by a lost order's
// OrderSysID is refused instead of cancelling the order that would have had it. With the
// file of how far the numbers went removed as well, the day does not start (its journal
// alone cannot say how far they went), naming the file, until the file kept with the
// journal is put back.
TEST_F(LostTailTest, NoNumberAClientHeldNamesAnotherOrderOrTrade) {
    for (const bool numbersRemoved : {false, true}) {
        SCOPED_TRACE(numbersRemoved ? "the numbers file removed" : "the numbers file as the crash left it");
        fs::remove_all(data.Path());
        const VxTest::PortHold trade, md;
        std::set<std::string> lostSysIds, lostTradeIds;
        std::string lostResting;
        std::set<std::string> resting;  // the OrderSysIDs of orders that rest to the end
        std::uintmax_t keptBytes = 0;
        {
            Program killed(Arguments(data.Path(), trade.Port(), md.Port()));
            const auto client = LoggedInTo(trade.Port());
            TraderClient& c = *client;
            const auto quote = QuoteOf(c, "rb2405");
            ASSERT_GT(quote.UpperLimitPrice, 0);
            resting.insert(OrderReturns(c, Rest(c, quote.LowerLimitPrice)).back().OrderSysID);
            keptBytes = fs::file_size(Journal());
            for (int i = 0; i < 3; ++i) {
                const std::string rests = Rest(c, quote.LowerLimitPrice);
                const std::string traded = Trade(c, quote.UpperLimitPrice);
                if (lostResting.empty()) lostResting = OrderReturns(c, rests).back().OrderSysID;
                for (const std::string& ref : {rests, traded}) lostSysIds.insert(OrderReturns(c, ref).back().OrderSysID);
                lostTradeIds.insert(TradeReturns(c, traded).at(0).TradeID);
            }
            ASSERT_EQ(lostSysIds.size(), 6u);
            killed.Kill();
        }
        LoseTheTail(keptBytes);
        const std::string numbers = data.Path() + "/9999/20240102.numbers";
        if (numbersRemoved) {
            std::string kept;
            ASSERT_TRUE(Platform::ReadWholeFile(numbers, kept));
            fs::remove(numbers);
            {
                Sim::Broker b(Day(2, data.Path()));
                std::string error;
                EXPECT_FALSE(b.Start(error)) << "the day started as if no number had been given";
                EXPECT_NE(error.find(numbers + " is missing, while the journals of 20240102 hold numbers given (" +
                                     Journal() + " holds order system id 1 of SHFE)"),
                          std::string::npos)
                    << error;
                EXPECT_FALSE(fs::exists(numbers)) << "the missing file is not made anew";
            }
            // The file kept with the journal put back (a backup takes them together).
            ASSERT_TRUE(Platform::WriteFileAtomic(numbers, kept));
        }

        StartBroker(Day(2, data.Path()));
        Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 100, 3801, 100);
        auto c = LoggedIn();  // another session of the investor
        for (int i = 0; i < 8; ++i) {
            resting.insert(OrderReturns(*c, Rest(*c, 3700)).back().OrderSysID);
            Trade(*c, 3801);
        }
        std::size_t numbered = 0;
        for (const auto& o : Fields<CThostFtdcOrderField>(c->rec.All("OnRtnOrder"))) {
            if (!o.OrderSysID[0]) continue;
            ++numbered;
            EXPECT_EQ(lostSysIds.count(o.OrderSysID), 0u) << "order " << o.OrderRef << " has the OrderSysID "
                                                          << o.OrderSysID << " of an order the crash took";
        }
        EXPECT_GT(numbered, 16u);
        for (const std::string& id : TradeIds(*c))
            EXPECT_EQ(lostTradeIds.count(id), 0u) << "a new trade has the TradeID " << id << " of a trade the crash took";

        auto answer = c->Ask("OnRspOrderAction", [&](int id) {
            CThostFtdcInputOrderActionField a{};
            Put(a.BrokerID, "9999");
            Put(a.InvestorID, "000001");
            Put(a.ExchangeID, "SHFE");
            Put(a.OrderSysID, lostResting);
            Put(a.InstrumentID, "rb2405");
            a.ActionFlag = ActionFlag::Delete;
            return c->api->ReqOrderAction(&a, id);
        });
        ASSERT_EQ(answer.size(), 1u) << "the cancel by a lost order's OrderSysID was not refused";
        EXPECT_EQ(answer[0].ErrorId(), 25);
        Funds(*c);  // answered after whatever the cancel did
        std::map<std::string, char> status;  // by OrderSysID, as last returned
        for (const auto& o : Fields<CThostFtdcOrderField>(c->rec.All("OnRtnOrder")))
            if (o.OrderSysID[0]) status[o.OrderSysID] = o.OrderStatus;
        for (const std::string& id : resting)
            EXPECT_EQ(status[id], OrderStatus::NoTradeQueueing) << "the resting order " << id;
        c.reset();
        broker->Stop();
        broker.reset();
    }
}

// Clients that saw returns the crash took and come back only once the flow has grown past
// what they saw (their connection down meanwhile, the broker restarted again after the new
// trades), subscribed to resume, quick or restart, are each told that returns were lost
// and sent every return made after the loss: none of the new trades is missed.
TEST_F(LostTailTest, AClientBackLateAfterTheLossGetsEveryReturnMadeSince) {
    const VxTest::PortHold trade, md;
    const int modes[] = {kResumeResume, kResumeQuick, kResumeRestart};
    std::vector<std::unique_ptr<TraderClient>> away;
    std::uintmax_t keptBytes = 0;
    {
        Program killed(Arguments(data.Path(), trade.Port(), md.Port()));
        for (int mode : modes) {
            away.push_back(std::make_unique<TraderClient>("tcp://127.0.0.1:" + std::to_string(trade.Port()), mode));
            ASSERT_TRUE(away.back()->WaitConnected());
            ASSERT_EQ(away.back()->Login().ErrorId(), 0);
        }
        TraderClient& c = *away.front();
        Confirm(c);
        const auto quote = QuoteOf(c, "rb2405");
        Trade(c, quote.UpperLimitPrice);
        keptBytes = fs::file_size(Journal());
        for (int i = 0; i < 2; ++i) Trade(c, quote.UpperLimitPrice);
        for (auto& client : away) ASSERT_TRUE(client->rec.WaitCount("OnRtnTrade", 3));
        // The record beside the folder counts the records the crash then takes.
        ASSERT_TRUE(RecordWrittenAnew(data.Path())) << killed.Said();
        killed.Kill();
    }
    LoseTheTail(keptBytes);

    // On other ports first, which the clients away do not reach: new trades, more returns
    // than were lost. What the machine's crash took is no copy put back.
    LogCapture log;
    StartBroker(Day(2, data.Path()));
    EXPECT_FALSE(log.Contains("is a copy put back")) << "the records a crash of the machine took told as a copy";
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 100, 3801, 100);
    std::set<std::string> since;
    {
        auto c = LoggedIn(kResumeQuick);
        for (int i = 0; i < 6; ++i) Trade(*c, 3801);
        since = TradeIds(*c);
    }
    ASSERT_EQ(since.size(), 6u);
    broker->Stop();
    broker.reset();

    Sim::BrokerOptions o = Day(2, data.Path());
    o.tradePort = trade.Port();
    o.mdPort = md.Port();
    StartBroker(o);
    for (std::size_t i = 0; i < away.size(); ++i) {
        TraderClient& c = *away[i];
        SCOPED_TRACE("subscribed " + std::to_string(modes[i]));
        const std::size_t before = c.rec.Count("OnRtnTrade");
        ASSERT_TRUE(c.WaitConnected(2));
        ASSERT_EQ(c.Login().ErrorId(), 0);
        Funds(c);  // answered after the flow the login sends
        const auto trades = Fields<CThostFtdcTradeField>(c.rec.All("OnRtnTrade"));
        std::set<std::string> got;
        for (std::size_t t = before; t < trades.size(); ++t) got.insert(trades[t].TradeID);
        EXPECT_EQ(got, since) << "the trades made after the loss, as the client was sent them on its return";
        EXPECT_TRUE(c.rec.WaitCount("OnRtnTradingNotice", 1)) << "not told that returns it saw were lost";
    }
}

// How far the day's numbers may have gone is never guessed: a file of it that is damaged,
// missing while the day's journal holds numbers (and no record beside the folder vouches
// for them), or older than the journal (a copy put back from before its numbers were
// given) stops the broker, naming the file, which is left as it is; the file of the day put
// back, the numbers go on after those given.
TEST_F(LostTailTest, AFileOfHowFarTheNumbersWentDamagedMissingOrOlderStopsTheBroker) {
    const std::string numbers = data.Path() + "/9999/20240102.numbers";
    // Before any number is given: the statement confirmed only.
    StartBroker(Day(2, data.Path()));
    LoggedIn();
    broker->Stop();
    broker.reset();
    std::string older;
    ASSERT_TRUE(Platform::ReadWholeFile(numbers, older));
    StartBroker(Day(2, data.Path()));
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 100, 3801, 100);
    Trade(*LoggedIn(), 3801);
    broker->Stop();
    broker.reset();
    std::string kept;
    ASSERT_TRUE(Platform::ReadWholeFile(numbers, kept));
    std::string damaged = kept;
    damaged[damaged.size() - 3] ^= 0x01;
    const std::string journal = data.Path() + "/9999/000001/20240102.journal", given = data.Path() + ".given";
    // Without the record beside the folder, which would otherwise vouch for a missing file.
    std::string record;
    ASSERT_TRUE(Platform::ReadWholeFile(given, record));
    ASSERT_TRUE(fs::remove(given));
    struct Case {
        const char* what;
        const std::string* file;  // null: none
        std::string says;
    } cases[] = {
        {"damaged", &damaged, numbers + " is damaged"},
        {"missing", nullptr,
         numbers + " is missing, while the journals of 20240102 hold numbers given (" + journal +
             " holds order system id 1 of SHFE), and the record beside the data folder cannot say how far they went: "
             "there is no record " + given + " beside the data folder"},
        {"older", &older,
         numbers + " is older than the journals of 20240102: " + journal +
             " holds order system id 1 of SHFE, past what the file says may have been given"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(numbers);
        if (k.file) {
            ASSERT_TRUE(Platform::WriteFileAtomic(numbers, *k.file));
        }
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_FALSE(b.Start(error));
        EXPECT_NE(error.find(k.says), std::string::npos) << error;
        EXPECT_NE(error.find("Put back the 20240102.numbers taken together with the day's journals"), std::string::npos)
            << error;
        std::string now;
        EXPECT_EQ(Platform::ReadWholeFile(numbers, now), k.file != nullptr);
        if (k.file) {
            EXPECT_EQ(now, *k.file) << "the file is left as it is";
        }
    }
    ASSERT_TRUE(Platform::WriteFileAtomic(numbers, kept));
    ASSERT_TRUE(Platform::WriteFileAtomic(given, record));
    StartBroker(Day(2, data.Path()));
    auto c = LoggedIn();
    // A reference the first session did not use: the replayed day holds its returns.
    const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 1, OrderPriceType::LimitPrice,
                                      TimeCondition::GFD, VolumeCondition::Any, "900"});
    ASSERT_TRUE(WaitTrades(*c, ref, 1));
    EXPECT_EQ(std::string(TradeReturns(*c, ref).at(0).TradeID), "2");
}

// The day's numbers file lost after a kill (removed by hand, say), while the day's journal
// holds numbers: the record the broker kept beside the folder says how far they went when
// it vouches for the day (this folder's, of the day, written since the machine started).
// The start then makes the file again from it (logged) and gives no OrderSysID or TradeID
// twice. A record that cannot vouch leaves the day refused as before, naming why and the
// way out, and the file missing; so does the investor's folder removed as well, which the
// record names as the file did.
TEST_F(LostTailTest, ALostNumbersFileIsMadeAgainFromTheRecordBesideTheFolderThatVouchesForTheDay) {
    const VxTest::PortHold trade, md;
    std::set<std::string> sysIds, tradeIds;
    {
        Program killed(Arguments(data.Path(), trade.Port(), md.Port()));
        const auto client = LoggedInTo(trade.Port());
        TraderClient& c = *client;
        const auto quote = QuoteOf(c, "rb2405");
        ASSERT_GT(quote.UpperLimitPrice, 0);
        for (int i = 0; i < 3; ++i) {
            Rest(c, quote.LowerLimitPrice);
            Trade(c, quote.UpperLimitPrice);
        }
        for (const auto& o : Fields<CThostFtdcOrderField>(c.rec.All("OnRtnOrder")))
            if (o.OrderSysID[0]) sysIds.insert(o.OrderSysID);
        tradeIds = TradeIds(c);
        ASSERT_EQ(sysIds.size(), 6u);
        ASSERT_EQ(tradeIds.size(), 3u);
        killed.Kill();
    }
    const std::string numbers = data.Path() + "/9999/20240102.numbers", given = data.Path() + ".given";
    ASSERT_TRUE(fs::remove(numbers));
    std::string record;
    ASSERT_TRUE(Platform::ReadWholeFile(given, record));
    struct Case {
        const char* what;
        std::optional<std::string> record;  // none: removed
        std::string why;
    } cases[] = {
        {"no record", std::nullopt, "there is no record " + given + " beside the data folder"},
        {"a record of an earlier boot", WithLine(record, "boot", "an-earlier-boot"),
         "the record " + given + " beside the data folder was written before the machine last started"},
        {"a record of the day before", WithLine(record, "day", "20231229"),
         "the record " + given + " beside the data folder is of the trading day 20231229"},
        {"a record that cannot be read", std::string("not a record\n"),
         given + " is not a record of what a broker gave"},
        // As a write of it that failed since leaves it: the journal holds numbers past it.
        {"a record behind the journal", record.substr(0, record.find("\nceilings\n") + 10) + "sys\tSHFE\t1\n",
         given + " says less than the journal"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(given);
        if (k.record) {
            ASSERT_TRUE(Platform::WriteFileAtomic(given, *k.record));
        }
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_FALSE(b.Start(error)) << "the day started as if no number had been given";
        EXPECT_NE(error.find(numbers + " is missing, while the journals of 20240102 hold numbers given (" + Journal() +
                             " holds order system id 6 of SHFE), and the record beside the data folder cannot say "
                             "how far they went: " + k.why),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("Put back the 20240102.numbers taken together with the day's journals"), std::string::npos)
            << error;
        EXPECT_FALSE(fs::exists(numbers)) << "the missing file is not made anew";
    }

    ASSERT_TRUE(Platform::WriteFileAtomic(given, record));
    // The investor's folder removed as well, and the day's counts that would name it: the
    // record names the investor as the numbers file did, and the day is refused as for a
    // lost start, never served as a new account's.
    {
        const std::string investor = data.Path() + "/9999/000001";
        const DataFolder aside;
        fs::rename(investor, aside.Path());
        fs::remove(data.Path() + "/9999/20240102.journals");
        Sim::Broker b(Day(2, data.Path()));
        std::string error;
        EXPECT_FALSE(b.Start(error)) << "the investor was served as a new account";
        EXPECT_NE(error.find(investor + "/20240102.sod is missing"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(numbers));
        fs::rename(aside.Path(), investor);
    }
    {
        LogCapture log;
        StartBroker(Day(2, data.Path()));
        ASSERT_FALSE(HasFatalFailure()) << "the day was refused";
        EXPECT_TRUE(log.Contains(numbers + " was missing: the numbers of 20240102 go on past every number given, as " +
                                 given + " beside the data folder holds them, and the file is made again from it"))
            << "the start did not say what it did";
    }
    EXPECT_TRUE(fs::exists(numbers)) << "the file is not made again";
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 100, 3801, 100);
    auto c = LoggedIn(kResumeQuick);  // only the returns made from now on
    std::set<std::string> refs;
    for (int i = 0; i < 4; ++i) {
        refs.insert(Rest(*c, 3700));
        refs.insert(Trade(*c, 3801));
    }
    std::size_t numbered = 0;
    for (const auto& o : Fields<CThostFtdcOrderField>(c->rec.All("OnRtnOrder"))) {
        if (!refs.count(o.OrderRef) || !o.OrderSysID[0]) continue;
        ++numbered;
        EXPECT_EQ(sysIds.count(o.OrderSysID), 0u) << "order " << o.OrderRef << " has the OrderSysID " << o.OrderSysID
                                                  << " of an order given before the file was lost";
    }
    EXPECT_GE(numbered, 8u);
    for (const auto& t : Fields<CThostFtdcTradeField>(c->rec.All("OnRtnTrade"))) {
        if (refs.count(t.OrderRef)) {
            EXPECT_EQ(tradeIds.count(t.TradeID), 0u) << "the TradeID " << t.TradeID << " is given twice";
        }
    }
}

// A start whose configuration leaves an investor out keeps how far that investor's private
// flow went: a later start that has the investor again goes on past it, where it would
// find the investor's journal past the file and refuse the day.
TEST_F(LostTailTest, AnInvestorLeftOutOfAStartKeepsHowFarItsFlowWent) {
    StartBroker(Day(2, data.Path()));
    Rest(*LoggedIn(), 3700);
    Sim::BrokerOptions without = Day(2, data.Path());
    ASSERT_EQ(without.config.investors.front().id, "000001");
    without.config.investors.erase(without.config.investors.begin());
    Restart(without);
    Restart(Day(2, data.Path()));
    auto c = LoggedIn();
    Positions(*c);  // answered after the replayed flow
    EXPECT_GE(c->rec.Count("OnRtnOrder"), 1u) << "the order of the first start";
}
