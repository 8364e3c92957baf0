// One broker per data folder, shown with the program itself: a second vxsimbroker on a
// folder another one holds refuses to start and names the folder and the holder while the
// first goes on; a broker that cannot listen says whose broker holds its port and on which
// folder; a broker killed with SIGKILL leaves no lock behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "BrokerProgram.h"
#include "TradingHelpers.h"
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
    // With the folder's lock file gone from under it (a cleaning, say), a broker on the same
    // folder gets as far as the ports, where it is told that the holder already serves the
    // folder, not to take other ports.
    fs::remove(folder + "/" + Sim::kFolderLockName);
    Program again(Arguments(folder, trade.Port(), otherMd.Port()));
    EXPECT_EQ(again.Ended(), 2) << again.Said();
    EXPECT_NE(again.Said().find("The port is held by this user's own vxsimbroker (process " +
                                std::to_string(next.Pid()) + ") on this same data folder " + fullFolder +
                                ": that broker already serves the folder's accounts"),
              std::string::npos)
        << again.Said();
    EXPECT_EQ(again.Said().find("--trade-port N"), std::string::npos) << again.Said();
}
