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

#include "TradingHelpers.h"
#include "sim/Processes.h"

using namespace SimTest;
using namespace TradeApi;
namespace fs = std::filesystem;

namespace {

// The program started with `args`, what it says going to a file; killed at the end.
class Program {
public:
    explicit Program(const std::vector<std::string>& args)
        : said_(::testing::TempDir() + "vxsim_program_" + std::to_string(::getpid()) + "_" + std::to_string(++count_)) {
        std::vector<std::string> all{VX_SIMBROKER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(said_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execv(VX_SIMBROKER, argv.data());
            ::_exit(127);
        }
    }
    ~Program() {
        Kill();
        fs::remove(said_);
    }
    pid_t Pid() const { return pid_; }
    std::string Said() const {
        std::ifstream in(said_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Waits up to 20 s for the program to end: its exit code, -1 when it did not end.
    int Ended() {
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    static inline int count_ = 0;
    std::string said_;
    pid_t pid_ = -1;
};

std::vector<std::string> Arguments(const std::string& data, int tradePort, int mdPort) {
    return {"--data", data, "--trading-day", "20240102", "--trade-port", std::to_string(tradePort), "--md-port",
            std::to_string(mdPort)};
}

// A client logged in to the program's trading front, its day's statement confirmed.
std::unique_ptr<TraderClient> LoggedInTo(int tradePort) {
    auto c = std::make_unique<TraderClient>("tcp://127.0.0.1:" + std::to_string(tradePort));
    EXPECT_TRUE(c->WaitConnected());
    EXPECT_EQ(c->Login().ErrorId(), 0);
    auto answer = c->Ask("OnRspSettlementInfoConfirm", [&](int id) {
        CThostFtdcSettlementInfoConfirmField f{};
        return c->api->ReqSettlementInfoConfirm(&f, id);
    });
    EXPECT_TRUE(!answer.empty() && answer[0].ErrorId() == 0);
    return c;
}

}  // namespace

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
