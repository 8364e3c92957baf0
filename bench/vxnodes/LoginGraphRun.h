// What the log-in benchmarks share: a copy of the shipped files in a temporary folder of
// the process's own (program, temporary and data folders), a simulated broker in a child
// process, the highest resident memory of the process, and one whole log-in without a
// window as the login dialog starts it: the login graph "LOGIN_Process" of the shipped
// node graphs driving the gateway and the trading core, from the click to "LoginSuccess"
// with the core all-inited (its instruments, quotes and book published to the views).
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/tuple/tuple.hpp>
#include <chrono>
#include <climits>
#include <cstdlib>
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

namespace LoginBench {

// The shipped files in a program folder of their own, the temporary and data folders
// beside it (TMPDIR and XDG_DATA_HOME point there); removed at exit. Returns the program
// folder.
inline const std::string& PrepareProgramFolder() {
    static const std::string program = [] {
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
        return folder + "/program";
    }();
    return program;
}

// A simulated broker serving `universe` instruments in a child process; it ends when the
// object goes.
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
    ChildBroker(const ChildBroker&) = delete;
    ChildBroker& operator=(const ChildBroker&) = delete;
    bool Started() const { return !trade_.empty(); }
    const std::string& TradeFront() const { return trade_; }
    const std::string& MdFront() const { return md_; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    std::string trade_, md_;
};

// A line of /proc/self/status in MB ("VmHWM:" the highest resident memory since the
// last reset, "VmRSS:" the resident memory now).
inline double StatusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name(field);
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) return std::stod(line.substr(name.size())) / 1024.0;
    }
    return 0;
}
inline double PeakResidentMB() { return StatusMB("VmHWM:"); }
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One log-in through the login graph (the node factory and its graphs read already):
// the seconds from the click to the log-in's success with the core all-inited, and the
// instruments the core then holds. The core is shut down again afterwards.
struct GraphLogin {
    bool done = false;
    double seconds = 0;
    std::size_t instruments = 0;
};

inline GraphLogin RunGraphLogin(const ChildBroker& broker) {
    using namespace VxDataType;
    using Dispatcher::CTopic;
    using Dispatcher::Item;
    CVxNodeFactory* factory = CVxNodeFactory::GetInstance();
    CVxCore::CreateInstance(nullptr, "");
    bool success = false, failed = false, inited = false;
    GraphLogin run;
    {
        Dispatcher::CDispatcherAgentWindow windows("LoginBench");
        windows.Subscribe<void()>(CTopic(Item("GUI_Message", "LoginSuccess")), [&] { success = true; });
        windows.Subscribe<void()>(CTopic(Item("GUI_Message", "LoginFailed")), [&] { failed = true; });
        windows.Subscribe<void()>(CTopic(Item("GUI_REFRESHDATA", "ALL_INITED", INT_MIN)), [&] { inited = true; });
        const auto login = boost::make_tuple(std::vector<std::string>{broker.TradeFront()},
                                             std::vector<std::string>{broker.MdFront()}, CVxTypeBrokerID("9999"),
                                             CVxTypeUserID("000001"), CVxTypePassword("123456"), CVxTypePassword(""));
        const auto start = std::chrono::steady_clock::now();
        CVxNode* instance = factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(login), CTopic(), "", nullptr);
        run.done = instance && Platform::PumpUntil([&] { return failed || (success && inited); }, std::chrono::seconds(120)) &&
                   !failed;
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.instruments = CVxCore::GetInstance().Instruments().size();
        if (instance) factory->DestroyInstance(instance->GetId());
    }
    CVxCore::Shutdown();
    Platform::PumpMessages();
    return run;
}

}  // namespace LoginBench
