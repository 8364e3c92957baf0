// The whole log-in without a window, as the login dialog starts it: the login graph
// "LOGIN_Process" of the shipped node graphs drives the gateway and the trading core
// against a simulated broker serving N instruments (20,000 and 100,000), from the
// click to "LoginSuccess" with the core all-inited (its instruments, quotes and book
// published to the views). The broker runs in a child process, so the figures are the
// terminal's alone: the time of a log-in and "peak_rss_mb", the highest resident memory
// of this process during it. Files go to a temporary folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/tuple/tuple.hpp>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"
#include "settings/Folders.h"
#include "sim/Broker.h"
#include "sim/SimLog.h"
#include "vxnodes/VxNodeFactory.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using namespace VxDataType;

namespace {

// The shipped files in a program folder of their own; the temporary and data folders
// beside it.
void PrepareProcess() {
    static const bool once = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "vxloginbenchXXXXXX").string();
        folder = ::mkdtemp(folder.data());
        std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/resources", folder + "/program",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder + "/tmp");
        std::filesystem::create_directories(folder + "/data");
        setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        Utility::SetModuleFolder(folder + "/program");
        static const std::string kept = folder;
        std::atexit([] { std::filesystem::remove_all(kept); });
        return true;
    }();
    (void)once;
}

// A simulated broker in a child process; it ends when the object goes.
class ChildBroker {
public:
    explicit ChildBroker(std::size_t universe) {
        int ports[2], stop[2];
        if (::pipe(ports) != 0) return;
        if (::pipe(stop) != 0) {
            ::close(ports[0]);
            ::close(ports[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ports[0]);
            ::close(stop[1]);
            Sim::SetLogSink([](const std::string&) {});
            Sim::BrokerOptions options;
            options.core.universeSize = universe;
            Sim::Broker broker(options);
            std::string error;
            int answer[2] = {0, 0};
            if (broker.Start(error)) {
                answer[0] = broker.TradePort();
                answer[1] = broker.MdPort();
            }
            if (::write(ports[1], answer, sizeof answer) != sizeof answer) ::_exit(1);
            char c;
            while (::read(stop[0], &c, 1) > 0) {
            }
            broker.Stop();
            ::_exit(0);
        }
        ::close(ports[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        int answer[2] = {0, 0};
        if (pid_ > 0 && ::read(ports[0], answer, sizeof answer) == sizeof answer && answer[0] > 0) {
            trade_ = "tcp://127.0.0.1:" + std::to_string(answer[0]);
            md_ = "tcp://127.0.0.1:" + std::to_string(answer[1]);
        }
        ::close(ports[0]);
    }
    ~ChildBroker() {
        if (stop_ >= 0) ::close(stop_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool Started() const { return !trade_.empty(); }
    const std::string& TradeFront() const { return trade_; }
    const std::string& MdFront() const { return md_; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    std::string trade_, md_;
};

// The highest resident memory of this process since the last reset, in MB.
double PeakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Outcome {
    bool success = false, failed = false, inited = false;
};

void BM_LoginGraph(benchmark::State& state) {
    PrepareProcess();
    const auto universe = static_cast<std::size_t>(state.range(0));
    ChildBroker broker(universe);
    if (!broker.Started()) {
        state.SkipWithError("the broker did not start");
        return;
    }
    CVxNodeFactory* factory = CVxNodeFactory::GetInstance();
    if (!factory->GetGraphFileError().empty()) {
        state.SkipWithError("the node graphs cannot be read");
        return;
    }
    double peak = 0;
    std::size_t instruments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakResident();
        CVxCore::CreateInstance(nullptr, "");
        Outcome outcome;
        Dispatcher::CDispatcherAgentWindow windows("LoginBench");
        windows.Subscribe<void()>(CTopic(Item("GUI_Message", "LoginSuccess")), [&] { outcome.success = true; });
        windows.Subscribe<void()>(CTopic(Item("GUI_Message", "LoginFailed")), [&] { outcome.failed = true; });
        windows.Subscribe<void()>(CTopic(Item("GUI_REFRESHDATA", "ALL_INITED", INT_MIN)),
                                  [&] { outcome.inited = true; });
        const auto login = boost::make_tuple(std::vector<std::string>{broker.TradeFront()},
                                             std::vector<std::string>{broker.MdFront()}, CVxTypeBrokerID("9999"),
                                             CVxTypeUserID("000001"), CVxTypePassword("123456"), CVxTypePassword(""));
        state.ResumeTiming();
        CVxNode* instance = factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(login), CTopic(), "", nullptr);
        const bool done = instance && Platform::PumpUntil([&] { return outcome.failed || (outcome.success && outcome.inited); },
                                                          std::chrono::seconds(120));
        state.PauseTiming();
        peak = std::max(peak, PeakResidentMB());
        instruments = CVxCore::GetInstance().Instruments().size();
        if (instance) factory->DestroyInstance(instance->GetId());
        CVxCore::Shutdown();
        Platform::PumpMessages();
        state.ResumeTiming();
        if (!done || outcome.failed || instruments < universe) {
            state.SkipWithError("the log-in did not complete");
            break;
        }
    }
    state.counters["instruments"] = static_cast<double>(instruments);
    state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_LoginGraph)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
