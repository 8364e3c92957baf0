// The broker program itself (vxsimbroker) in a process of its own, for what only a
// process killed with SIGKILL shows: started on a data folder and ports, its output kept,
// killed at the end; and a client logged in to its trading front.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TradingHelpers.h"

namespace SimTest {

// The program started with `args` (in the working folder `cwd`, when one is given), what
// it says going to a file; killed at the end.
class Program {
public:
    explicit Program(const std::vector<std::string>& args, const std::string& cwd = "")
        : said_(::testing::TempDir() + "vxsim_program_" + std::to_string(::getpid()) + "_" + std::to_string(++count_)) {
        std::vector<std::string> all{VX_SIMBROKER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
            const int out = ::open(said_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execv(VX_SIMBROKER, argv.data());
            ::_exit(127);
        }
    }
    ~Program() {
        Kill();
        std::filesystem::remove(said_);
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
    // Stops it as Ctrl-C does and waits for it: its exit code, -1 when it did not end.
    int Stop() {
        if (pid_ > 0) ::kill(pid_, SIGINT);
        return Ended();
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

// Waits up to 20 s for a file to be at `path`.
inline bool AppearsAt(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Has the broker on `folder` write its record beside it (FOLDER.given) anew, as it does at
// its next tick once the record was removed: it then holds the counts of every record
// acknowledged before this call.
inline bool RecordWrittenAnew(const std::string& folder) {
    const std::string given = folder + ".given";
    return std::filesystem::remove(given) && AppearsAt(given);
}

inline std::vector<std::string> Arguments(const std::string& data, int tradePort, int mdPort) {
    return {"--data", data, "--trading-day", "20240102", "--trade-port", std::to_string(tradePort), "--md-port",
            std::to_string(mdPort)};
}

// A client logged in to the program's trading front, its day's statement confirmed.
inline std::unique_ptr<TraderClient> LoggedInTo(int tradePort, int resume = TradeApi::kResumeRestart) {
    auto c = std::make_unique<TraderClient>("tcp://127.0.0.1:" + std::to_string(tradePort), resume);
    EXPECT_TRUE(c->WaitConnected());
    EXPECT_EQ(c->Login().ErrorId(), 0);
    auto answer = c->Ask("OnRspSettlementInfoConfirm", [&](int id) {
        TradeApi::CThostFtdcSettlementInfoConfirmField f{};
        return c->api->ReqSettlementInfoConfirm(&f, id);
    });
    EXPECT_TRUE(!answer.empty() && answer[0].ErrorId() == 0);
    return c;
}

}  // namespace SimTest
