// One broker per data folder, shown with the program itself: a second vxsimbroker on a
// folder another one holds refuses to start and names the folder and the holder while the
// first goes on, whatever happened to the folder's lock file; a broker that cannot listen
// says whose broker holds its port and on which folder; a broker killed with SIGKILL leaves
// no lock behind, and loses and doubles none of the orders it acknowledged. Nothing planted
// in the folder (a link, another user's file) is followed or used.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "BrokerProgram.h"
#include "RawClient.h"
#include "TradingHelpers.h"
#include "platform/PortListener.h"
#include "sim/Processes.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

TEST_F(BrokerTest, ASecondBrokerOnAHeldDataFolderRefusesAndTheFirstGoesOn) {
    // The ports are held until each broker listens beside its holds (they go with the test).
    const VxTest::PortHold trade, md, otherTrade, otherMd;
    const std::string folder = data.Path(), fullFolder = Sim::FullFolderPath(folder);
    auto first = std::make_unique<Program>(Arguments(folder, trade.Port(), md.Port()));
    std::string acknowledged;
    {
        auto c = LoggedInTo(trade.Port());
        acknowledged = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3600, 1});
        ASSERT_TRUE(WaitStatus(*c, acknowledged, OrderStatus::NoTradeQueueing));
    }
    const std::string holder = "process " + std::to_string(first->Pid()) + " of user " + Sim::UserOfProcess(first->Pid());

    // On the held folder, on free ports: refused, naming the folder and its holder.
    {
        Program second(Arguments(folder, otherTrade.Port(), otherMd.Port()));
        EXPECT_EQ(second.Ended(), 2) << second.Said();
        EXPECT_NE(second.Said().find("vxsimbroker: the data folder " + folder + " is held by another vxsimbroker (" +
                                     holder + ")"),
                  std::string::npos)
            << second.Said();
    }
    // The first goes on taking orders.
    {
        auto c = LoggedInTo(trade.Port());
        const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3601, 1});
        EXPECT_TRUE(WaitStatus(*c, ref, OrderStatus::NoTradeQueueing));
    }
    // On the first's ports from another folder: the port's holder is named with its folder,
    // and other ports are the way out.
    {
        DataFolder another;
        Program third(Arguments(another.Path(), trade.Port(), otherMd.Port()));
        EXPECT_EQ(third.Ended(), 2) << third.Said();
        EXPECT_NE(third.Said().find("The port is held by this user's own vxsimbroker (process " +
                                    std::to_string(first->Pid()) + ", data folder " + fullFolder +
                                    "): start this broker on free ports with --trade-port N --md-port M"),
                  std::string::npos)
            << third.Said();
    }

    // Killed, the first leaves no lock: the next broker on the folder starts, with the
    // order the first acknowledged.
    first->Kill();
    Program next(Arguments(folder, trade.Port(), md.Port()));
    {
        auto c = LoggedInTo(trade.Port());
        ASSERT_TRUE(c->rec.WaitFor([&](const std::vector<Event>& ev) {
            for (const Event& e : ev)
                if (e.name == "OnRtnOrder" && acknowledged == e.As<CThostFtdcOrderField>().OrderRef) return true;
            return false;
        })) << next.Said();
    }
}

// A data folder the broker makes, with the folders on its way, is its user's alone, as
// every file in it is, whatever the umask.
TEST_F(BrokerTest, ADataFolderTheBrokerMakesIsItsUsersAlone) {
    const std::string made = data.Path() + "/on/the/way";
    Sim::BrokerOptions o = Options();
    o.core.dataDir = made;
    StartBroker(o);
    broker->Stop();
    broker.reset();
    for (const std::string& folder : {data.Path(), data.Path() + "/on", made}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

// The folder is held whatever happens to its lock file: with the file removed under a
// running broker (a cleaning, say), a second broker on the folder, on ports of its own, is
// refused all the same while the first goes on taking orders. The first writes the file
// again (and says so), so that the next broker refused is told who holds the folder.
TEST_F(BrokerTest, AFolderWhoseLockFileWasRemovedStaysHeld) {
    const VxTest::PortHold trade, md, otherTrade, otherMd;
    const std::string folder = data.Path(), lockFile = folder + "/" + Sim::kFolderLockName;
    Program first(Arguments(folder, trade.Port(), md.Port()));
    LoggedInTo(trade.Port());
    ASSERT_TRUE(fs::remove(lockFile));
    const std::string refused = "vxsimbroker: the data folder " + folder + " is held by another vxsimbroker";
    {
        Program second(Arguments(folder, otherTrade.Port(), otherMd.Port()));
        EXPECT_EQ(second.Ended(), 2) << second.Said();
        EXPECT_NE(second.Said().find(refused), std::string::npos) << second.Said();
    }
    {
        auto c = LoggedInTo(trade.Port());
        const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3601, 1});
        EXPECT_TRUE(WaitStatus(*c, ref, OrderStatus::NoTradeQueueing));
    }
    const std::string pid = std::to_string(first.Pid());
    auto named = [&] {
        std::ifstream in(lockFile);
        return std::string(std::istreambuf_iterator<char>(in), {}) == pid + "\n";
    };
    for (int i = 0; i < 100 && !named(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(named()) << "the lock file names the holder again";
    EXPECT_NE(first.Said().find(lockFile + " was removed while this broker held the data folder: it is written again"),
              std::string::npos)
        << first.Said();
    Program third(Arguments(folder, otherTrade.Port(), otherMd.Port()));
    EXPECT_EQ(third.Ended(), 2) << third.Said();
    EXPECT_NE(third.Said().find(refused + " (process " + pid + " of user " + Sim::UserOfProcess(first.Pid()) + ")"),
              std::string::npos)
        << third.Said();
}

// A broker killed (SIGKILL) in the middle of bursts of orders, with and without --fsync,
// comes back with every order it acknowledged (a client saw one of its returns), each
// once: one exchange number per order, each trade once, each order's traded volume that
// of its trades.
TEST_F(BrokerTest, KilledUnderBurstsOfOrdersTheBrokerLosesAndDoublesNone) {
    for (const bool fsync : {false, true}) {
        SCOPED_TRACE(fsync ? "with --fsync" : "without --fsync");
        DataFolder folder;
        const VxTest::PortHold trade, md;
        std::vector<std::string> args = Arguments(folder.Path(), trade.Port(), md.Port());
        if (fsync) args.push_back("--fsync");
        std::set<std::string> acknowledged;
        {
            Program killed(args);
            auto c = LoggedInTo(trade.Port());
            const auto quote = QuoteOf(*c, "rb2405");
            ASSERT_GT(quote.UpperLimitPrice, 0);
            // Each burst: opens at the upper limit and closes at the lower one, which trade
            // while the quote has volume and rest otherwise, each cancelled at once (a
            // refusal when it traded), so that the account's money lasts.
            int sent = 0;
            auto burst = [&](int orders, int killAt = -1) {
                for (int i = 0; i < orders; ++i, ++sent) {
                    if (i == killAt) return killed.Kill();
                    const bool open = sent % 2 == 0;
                    const std::string ref = Send(*c, {"rb2405", open ? Direction::Buy : Direction::Sell,
                                                      open ? OffsetFlag::Open : OffsetFlag::CloseToday,
                                                      open ? quote.UpperLimitPrice : quote.LowerLimitPrice, 1});
                    CThostFtdcInputOrderActionField a{};
                    Put(a.OrderRef, ref);
                    a.ActionFlag = ActionFlag::Delete;
                    c->api->ReqOrderAction(&a, c->NextId());
                }
            };
            auto answered = [&] {
                std::set<std::string> refs;
                for (const auto& o : Fields<CThostFtdcOrderField>(c->rec.All("OnRtnOrder"))) refs.insert(o.OrderRef);
                return refs;
            };
            while (answered().size() < 1500) {
                burst(200);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Killed halfway through a burst, as soon as its last order is sent, while the
            // broker works through the orders before it.
            burst(500, 250);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            acknowledged = answered();
            ASSERT_LT(acknowledged.size(), static_cast<std::size_t>(sent)) << "killed after the last order";
        }
        Program again(args);
        auto c = LoggedInTo(trade.Port());
        Positions(*c);  // answered after the replayed flow
        std::map<std::string, std::set<std::string>> sysIds;
        std::map<std::string, int> traded, tradeVolume, tradesById;
        for (const auto& o : Fields<CThostFtdcOrderField>(c->rec.All("OnRtnOrder"))) {
            if (o.OrderSysID[0]) sysIds[o.OrderRef].insert(o.OrderSysID);
            traded[o.OrderRef] = o.VolumeTraded;
        }
        for (const auto& t : Fields<CThostFtdcTradeField>(c->rec.All("OnRtnTrade"))) {
            tradeVolume[t.OrderRef] += t.Volume;
            ++tradesById[t.TradeID];
        }
        std::size_t lost = 0, doubled = 0;
        for (const std::string& ref : acknowledged) lost += traded.count(ref) == 0;
        for (const auto& [ref, ids] : sysIds) doubled += ids.size() > 1;
        for (const auto& [id, n] : tradesById) doubled += n > 1;
        for (const auto& [ref, volume] : traded) doubled += volume != tradeVolume[ref];
        EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " orders acknowledged";
        EXPECT_EQ(doubled, 0u);
        EXPECT_GE(traded.size(), acknowledged.size());
    }
}

// Nothing of the data folder is opened through a link, and only files of the broker's own
// user are used: a link planted in place of one of its files or folders (by another user
// who may write a shared folder, say) leaves what it points to as it was, whether the
// broker refuses to start, naming the link, or goes on (replacing the link by a file of its
// own where it writes that file whole). Another user's file planted there is refused too.
TEST_F(DaysTest, LinksPlantedInTheDataFolderAreNeverFollowed) {
    StartBroker(Day(2, data.Path()));
    {
        auto c = LoggedIn();
        const std::string ref = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
        ASSERT_TRUE(WaitStatus(*c, ref, OrderStatus::NoTradeQueueing));
        auto a = c->Ask("OnRspUserPasswordUpdate", [&](int id) {
            CThostFtdcUserPasswordUpdateField f{};
            Put(f.UserID, "000001");
            Put(f.OldPassword, "123456");
            Put(f.NewPassword, "123456");
            return c->api->ReqUserPasswordUpdate(&f, id);
        });
        ASSERT_TRUE(!a.empty() && a[0].ErrorId() == 0);
    }
    broker->Stop();
    broker.reset();
    DataFolder outside;
    fs::create_directories(outside.Path() + "/folder");
    const std::string target = outside.Path() + "/precious", precious = "precious\n";
    auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(target) << precious;
    struct Case {
        std::string file;  // in the data folder
        bool starts;
        const char* says;  // in the refusal or the log
    } cases[] = {
        {Sim::kFolderLockName, false, "is a symbolic link, not a regular file of the broker's"},
        {"vxsimbroker.id", false, "is a symbolic link, not a regular file of the broker's"},
        {"9999/000001/credentials.dat", false, "is a symbolic link, not a regular file of the broker's"},
        {"9999/000001/20240102.sod", false, "is a symbolic link, not a regular file of the broker's"},
        {"9999/000001/20240102.journal", false, "is a symbolic link, not a regular file of the broker's"},
        {"9999/20240102.journals", false, "is a symbolic link, not a regular file of the broker's"},
        {"9999/000002", false, "is a symbolic link, not a folder of the broker's"},
        {"9999/000001/20231229.statement", true, "is a symbolic link, not a regular file of the broker's"},
        {"9999/market/20240102.market", true, "is a symbolic link, not a regular file of the broker's"},
        {"9999/market/change-of-day", true, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = data.Path() + "/" + k.file, aside = path + ".aside";
        fs::rename(path, aside);
        fs::create_symlink(k.file == "9999/000002" ? outside.Path() + "/folder" : target, path);
        {
            LogCapture log;
            Sim::Broker b(Day(2, data.Path()));
            std::string error;
            EXPECT_EQ(b.Start(error), k.starts) << error;
            if (k.starts) {
                TraderClient c(b.TradeFront());
                ASSERT_TRUE(c.WaitConnected());
                ASSERT_EQ(c.Login().ErrorId(), 0);
                c.Ask("OnRspQrySettlementInfo", [&](int id) {
                    CThostFtdcQrySettlementInfoField f{};
                    return c.api->ReqQrySettlementInfo(&f, id);
                });
                const std::string ref = Send(c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1});
                EXPECT_TRUE(WaitStatus(c, ref, OrderStatus::NoTradeQueueing));
                b.Stop();
            }
            if (*k.says) {
                EXPECT_TRUE(error.find(path + " " + k.says) != std::string::npos || log.Contains(path + " " + k.says))
                    << error;
            }
        }
        EXPECT_EQ(contents(target), precious);
        EXPECT_TRUE(fs::is_empty(outside.Path() + "/folder"));
        fs::remove(path);
        fs::rename(aside, path);
    }
    // Another user's file in the folder (only root may make one).
    if (::geteuid() != 0) return;
    const std::string credentials = data.Path() + "/9999/000001/credentials.dat";
    ASSERT_EQ(::chown(credentials.c_str(), 65534, 65534), 0);
    Sim::Broker b(Day(2, data.Path()));
    std::string error;
    EXPECT_FALSE(b.Start(error));
    EXPECT_NE(error.find(credentials + " belongs to user " + Platform::UserName(65534) + ", not to user " +
                         Platform::UserName(0) + ", whom the broker runs as: it is not used"),
              std::string::npos)
        << error;
}
