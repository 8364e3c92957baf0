// The desk: folders, the broker, and the terminal processes of a journey.
#include "Desk.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <vector>

#include "DeskChannel.h"
#include "SimControl.h"
#include "ShippedCalendar.h"
#include "ShippedFiles.h"
#include "SoundRecorder.h"
#include "TestSupport.h"
#include "Trader.h"
#include "app/shell/TerminalInstance.h"
#include "app/shell/TerminalProcess.h"
#include "app/shell/VxManager.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "settings/Folders.h"
#include "sim/Account.h"
#include "sim/BrokerCore.h"
#include "sim/DiskWatch.h"
#include "sim/SimConfig.h"

namespace Journey {

namespace fs = std::filesystem;

namespace {

// Closes what the terminal process inherited from the desk but standard input and output
// and the channel: the broker's listening sockets above all, which would otherwise stay
// open here after the desk stops the broker and keep it from listening there again.
void CloseInheritedDescriptors(int keep) {
    std::vector<int> inherited;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        if (fd > 2 && fd != keep) inherited.push_back(fd);
    }
    for (int fd : inherited) ::close(fd);  // the listing's own descriptor is gone already
}


// The threads of this process that a fork must find held, which leaves out the broker's
// disk watch (DiskWatch.h): that thread touches only its own fields, under its own lock,
// while no write is late, and no write is under way while the broker's thread is held.
std::size_t ThreadCount() {
    std::error_code error;
    std::size_t count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name != Sim::DiskWatch::kThreadName;
    }
    return count;
}

// The unprivileged user root's trader is.
constexpr uid_t kNobody = 65534;

// The request with which a terminal hands the desk a message box it showed.
constexpr char kShownBox[] = "ShownBox";

// Becomes the unprivileged user; false when that failed. Only system calls: it runs
// between a fork and an exec.
bool BecomeNobody() {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return false;
    ::prctl(PR_SET_DUMPABLE, 1);  // as before the change of user (debuggers, sanitizers)
    return true;
}

// Gives the folder and everything in it to the user.
void GiveTo(const fs::path& folder, uid_t user) {
    ::chown(folder.c_str(), user, user);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) ::lchown(entry.path().c_str(), user, user);
}

// Lets others through the folders leading to a path (they keep their own modes inside).
void OpenPathTo(fs::path path) {
    for (path = path.parent_path(); !path.empty() && path != path.root_path(); path = path.parent_path())
        fs::permissions(path, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
}

std::string Number(double value) {
    std::ostringstream out;
    out.precision(15);
    out << value;
    return out.str();
}

// Qt's warnings while the terminal runs: each is a fault of the program's painting or
// widgets, and fails the journey.
std::vector<std::string>& QtWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void RecordQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const std::string text = message.toStdString();
    std::fprintf(stderr, "[qt] %s\n", text.c_str());
    // Qt's X11 plugin notes when the X server mapped a window sooner than it expected (a
    // popup hidden and shown again at once); that is the plugin's own bookkeeping, not a
    // misuse by the program, and comes and goes with the machine's load.
    const bool xcbRace = text.find("QXcbWindow::setNetWmStateOnUnmappedWindow() called on mapped window") != std::string::npos;
    if (type != QtDebugMsg && type != QtInfoMsg && !xcbRace) QtWarnings().push_back(text);
}

// Where a terminal that does not end is stuck: the backtrace of each of its threads, from
// gdb where the machine has it (bounded in time: a debugger may hang on a loaded machine too).
std::string WhereItIs(pid_t pid) {
    const std::string command = "if command -v gdb >/dev/null; then timeout 90 gdb -p " + std::to_string(pid) +
                                " -batch -ex 'thread apply all bt' 2>&1; else echo 'no gdb on this machine'; fi";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

}  // namespace

Desk::Desk() : Desk(Options()) {}

Desk::Desk(Options options) : options_(std::move(options)) {
    program_ = root_ / "program";
    home_ = root_ / "home";
    temp_ = root_ / "tmp";
    brokerData_ = root_ / "broker";
    output_ = (fs::current_path() / "journey-output" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name())
                  .string();
    for (const std::string& folder : {home_, temp_, brokerData_}) fs::create_directories(folder);
    fs::create_directories(temp_ + "/runtime");
    fs::permissions(temp_ + "/runtime", fs::perms::owner_all);
    fs::remove_all(output_);
    if (options_.installed) program_ = home_ + "/.local/lib/vxterminal";
    StartDisplay();
    if (options_.startBroker) {
        StartBroker();
    } else {
        HoldBrokerPorts();
    }
    PrepareProgramFolder();
    if (AsNobody()) HandFoldersToTheTerminalUser();
    AddStandardRequests();
}

Desk::~Desk() {
    StopBroker();
    // A journey may have taken write permission away in the home: it is given back, so
    // that the folders can be removed.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home_, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    xServer_.reset();
}

void Desk::StartDisplay() {
    xServer_ = std::make_unique<VxTest::XServer>(VxTest::XServer::Options{options_.screen, options_.windowManager, options_.changingScreen});
    display_ = xServer_->Display();
    ASSERT_FALSE(display_.empty()) << xServer_->Problem();
}

void Desk::PrepareProgramFolder() {
    if (options_.installed) return;  // Install() makes it
    VxTest::CopyShippedFiles(program_, "tcp://127.0.0.1:" + std::to_string(tradePort_),
                             "tcp://127.0.0.1:" + std::to_string(mdPort_));
}

void Desk::HandFoldersToTheTerminalUser() {
    fs::create_directories(output_);
    for (const std::string& folder : {home_, temp_, output_}) GiveTo(folder, kNobody);
    for (const std::string& path : {home_, output_}) OpenPathTo(path);
}

bool Desk::AsNobody() const { return ::geteuid() == 0 && options_.installed; }

std::string Desk::UserFile(const std::string& name) const {
    if (!options_.installed) return program_ + "/" + name;
    return home_ + "/.local/share/VxTerminal/" + name;  // the shipped application id
}

bool Desk::ChangeSettings(const std::vector<std::pair<std::string, std::string>>& changes) {
    const std::string settings = UserFile("config/default.xml");
    std::string text;
    if (!Platform::ReadWholeFile(settings, text)) {
        ADD_FAILURE() << "cannot read " << settings;
        return false;
    }
    for (const auto& [from, to] : changes) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the settings hold no " << from;
            return false;
        }
        text.replace(at, from.size(), to);
    }
    return Platform::WriteFileAtomic(settings, text);
}

std::vector<std::string> Desk::TraderEnvironment() const {
    std::vector<std::string> settings{"HOME=" + home_, "XDG_DATA_HOME=" + home_ + "/.local/share",
                                      "XDG_CONFIG_HOME=" + home_ + "/.config", "TMPDIR=" + temp_};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "HOME" && name != "XDG_DATA_HOME" && name != "XDG_CONFIG_HOME" && name != "TMPDIR")
            settings.push_back(entry);
    }
    return settings;
}

namespace {

// In a child between fork and exec, after any change of user (which clears the setting):
// it is killed when the test's thread that started it ends, however the test ends (a
// time-out's kill too); false when that has happened already.
bool EndWithTest(pid_t test) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() == test;
}

std::vector<char*> Pointers(std::vector<std::string>& entries) {
    std::vector<char*> pointers;
    for (std::string& entry : entries) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Desk::CommandOutput Desk::RunAsTrader(const std::string& command) {
    CommandOutput out;
    // The environment is made before the fork: the child only makes system calls.
    std::vector<std::string> settings = TraderEnvironment();
    const std::vector<char*> envp = Pointers(settings);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return out;
    const bool asNobody = AsNobody();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe[1], 1);
        ::dup2(pipe[1], 2);
        if ((asNobody && !BecomeNobody()) || !EndWithTest(parent) || ::chdir(home_.c_str()) != 0) ::_exit(126);
        ::execle("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr), envp.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) out.status = WEXITSTATUS(status);
    return out;
}

Desk::TraderProcess Desk::StartAsTrader(const std::string& command, const std::vector<std::string>& environment) {
    std::vector<std::string> settings = TraderEnvironment();
    settings.insert(settings.begin(), environment.begin(), environment.end());
    const std::vector<char*> envp = Pointers(settings);
    const std::string program = "exec >/dev/null 2>&1; " + command;
    const bool asNobody = AsNobody();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if ((asNobody && !BecomeNobody()) || !EndWithTest(parent) || ::chdir(home_.c_str()) != 0) ::_exit(126);
        ::execle("/bin/sh", "sh", "-c", program.c_str(), static_cast<char*>(nullptr), envp.data());
        ::_exit(127);
    }
    return TraderProcess(pid > 0 ? pid : 0);
}

Desk::TraderProcess::~TraderProcess() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

bool Desk::TraderProcess::EndsWithin(int milliseconds) {
    if (pid_ <= 0) return true;
    for (int waited = 0;; waited += 50) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = 0;
            return true;
        }
        if (waited >= milliseconds) return false;
        ::usleep(50 * 1000);
    }
}

Desk::CommandOutput Desk::StartAgain(int timeoutSeconds) const {
    // The second start runs beside this terminal, which goes on with its events while it
    // waits, as a terminal does while the trader starts another: a step it has still to
    // take (listening for later starts once it took its folder a moment ago) is taken.
    const std::string command = "timeout " + std::to_string(timeoutSeconds) + " '" + program_ + "/vxterminal' 2>&1";
    std::future<CommandOutput> second = std::async(std::launch::async, [command] {
        CommandOutput out;
        FILE* started = ::popen(command.c_str(), "r");
        if (!started) return out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, started)) out.text += buffer;
        const int status = ::pclose(started);
        if (WIFEXITED(status)) out.status = WEXITSTATUS(status);
        return out;
    });
    Platform::Testing::PumpUntil([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                 (timeoutSeconds + 5) * 1000);
    return second.get();
}

Desk::CommandOutput Desk::Install() {
    return RunAsTrader("cmake --install '" VX_BINARY_DIR "' --prefix '" + home_ + "/.local'");
}

bool Desk::CanInstall() {
    if (RunAsTrader("test -r '" VX_BINARY_DIR "/cmake_install.cmake' && test -r '" VX_SOURCE_DIR
                    "/resources/brokers.xml'")
            .status == 0)
        return true;
    // GTEST_SKIP returns from the function it stands in: here the lambda.
    [] {
        GTEST_SKIP() << "the unprivileged user cannot read " VX_BINARY_DIR " and " VX_SOURCE_DIR
                        ", so it cannot install from them here";
    }();
    return false;
}

void Desk::StartBroker() {
    if (broker_) return;
    Sim::BrokerOptions options;
    std::string error;
    ASSERT_TRUE(Sim::LoadConfig(VX_SOURCE_DIR "/resources/sim/simbroker.xml", options.config, error)) << error;
    if (options_.firstDeposit > 0) options.config.investors.at(0).initialDeposit = options_.firstDeposit;
    if (options_.brokerConfig) options_.brokerConfig(options.config);
    options.core.calendar = VxTest::ShippedCalendar();
    options.core.dataDir = brokerData_;
    options.core.tradingDay = options_.tradingDay;
    // Changed passwords hashed at the lowest cost: the journeys start many brokers, and a
    // slow check lets the market-data front's refusal of a first, wrong attempt come in
    // after the trader's next attempt began, which that refusal then ends (a fault of the
    // login graph, not of the broker).
    options.core.passwordCost = Sim::kMinPasswordCost;
    options.tradePort = tradePort_;
    options.mdPort = mdPort_;
    options.core.tradingHours = options_.tradingHours;
    options.manualClock = options_.marketClock != 0;
    options.clockStart = options_.marketClock;
    // The broker listens beside the holds of its ports, which are let go once it does.
    broker_ = std::make_unique<Sim::Broker>(options);
    const bool started = broker_->Start(error);
    heldPorts_.clear();
    ASSERT_TRUE(started) << error;
    tradePort_ = broker_->TradePort();
    mdPort_ = broker_->MdPort();
    faults_ = std::make_unique<Sim::Testing::BrokerFaults>(*broker_);
}

void Desk::StopBroker() {
    if (!broker_) return;
    faults_.reset();
    broker_->Stop();
    broker_.reset();
    HoldBrokerPorts();
}

void Desk::HoldBrokerPorts() {
    heldPorts_.clear();
    for (int* port : {&tradePort_, &mdPort_}) {
        heldPorts_.push_back(std::make_unique<VxTest::PortHold>(*port));
        if (*port == 0) *port = heldPorts_.back()->Port();
    }
}

void Desk::RollToNextDay() {
    ASSERT_TRUE(broker_);
    broker_->RollToNextDay();
    options_.tradingDay = broker_->TradingDay();  // a restarted broker goes on with it
}

namespace {

// The trader request of that name ("ReqFromBankToFutureByFuture"); false when there is none.
bool RequestNamed(const std::string& name, TradeApi::Wire::Msg& request) {
    for (std::uint16_t m = 100; m < 200; ++m) {
        const TradeApi::Wire::MsgInfo* info = TradeApi::Wire::InfoOf(m);
        if (info && name == info->name) {
            request = static_cast<TradeApi::Wire::Msg>(m);
            return true;
        }
    }
    return false;
}

}  // namespace

void Desk::AddStandardRequests() {
    // The broker's own records of an investor, as lines of "name=value".
    OnRequest("Funds", [this](const std::vector<std::string>& args) {
        std::string out;
        broker_->Run([&](Sim::BrokerCore& core) {
            Sim::Account* account = core.FindAccount(args.at(0));
            if (!account) return;
            const Sim::Money m = account->Funds(core.GetUniverse(), core.GetMarket());
            out = "balance=" + Number(m.balance) + "\navailable=" + Number(m.available) +
                  "\nfrozenMargin=" + Number(m.frozenMargin) + "\ncurrMargin=" + Number(m.currMargin) +
                  "\ncommission=" + Number(m.commission) + "\ncloseProfit=" + Number(m.closeProfit) +
                  "\npositionProfit=" + Number(m.positionProfit) + "\ndeposit=" + Number(m.deposit) +
                  "\nwithdraw=" + Number(m.withdraw) + "\npreBalance=" + Number(m.preBalance);
        });
        return out;
    });
    // Open lots: "instrument direction volume today" a line.
    OnRequest("Lots", [this](const std::vector<std::string>& args) {
        std::string out;
        broker_->Run([&](Sim::BrokerCore& core) {
            if (Sim::Account* account = core.FindAccount(args.at(0)))
                for (const Sim::Detail& d : account->Details())
                    if (d.volume > 0)
                        out += d.instrument + " " + d.direction + " " + std::to_string(d.volume) + " " +
                               (d.today ? "today" : "earlier") + "\n";
        });
        return out;
    });
    // The day's orders: "instrument status traded total price" a line.
    OnRequest("Orders", [this](const std::vector<std::string>& args) {
        std::string out;
        broker_->Run([&](Sim::BrokerCore& core) {
            if (Sim::Account* account = core.FindAccount(args.at(0)))
                for (const Sim::OrderEntry& o : account->Orders())
                    out += std::string(o.field.InstrumentID) + " " + o.field.OrderStatus + " " +
                           std::to_string(o.field.VolumeTraded) + " " + std::to_string(o.field.VolumeTotalOriginal) +
                           " " + Number(o.field.LimitPrice) + "\n";
        });
        return out;
    });
    OnRequest("Confirmed", [this](const std::vector<std::string>& args) {
        bool confirmed = false;
        broker_->Run([&](Sim::BrokerCore& core) {
            if (Sim::Account* account = core.FindAccount(args.at(0))) confirmed = account->Confirmation() != nullptr;
        });
        return confirmed ? "yes" : "no";
    });
    OnRequest("TradeCount", [this](const std::vector<std::string>& args) {
        std::size_t count = 0;
        broker_->Run([&](Sim::BrokerCore& core) {
            if (Sim::Account* account = core.FindAccount(args.at(0))) count = account->Trades().size();
        });
        return std::to_string(count);
    });
    // The day's trades as the broker charged them: "instrument offset volume price
    // commission" a line.
    OnRequest("Trades", [this](const std::vector<std::string>& args) {
        std::string out;
        broker_->Run([&](Sim::BrokerCore& core) {
            if (Sim::Account* account = core.FindAccount(args.at(0)))
                for (const Sim::TradeInfo& t : account->Trades())
                    out += std::string(t.field.InstrumentID) + " " + t.field.OffsetFlag + " " +
                           std::to_string(t.field.Volume) + " " + Number(t.field.Price) + " " + Number(t.commission) +
                           "\n";
        });
        return out;
    });
    // An exchange's trading status set by the exchange: "SHFE 1" (not trading), "SHFE 2".
    OnRequest("ExchangeStatus", [this](const std::vector<std::string>& a) {
        broker_->SetExchangeStatus(a.at(0), a.at(1).at(0));
        return "ok";
    });
    // An instrument's book: "last bid ask upperLimit lowerLimit tick".
    OnRequest("Quote", [this](const std::vector<std::string>& args) {
        std::string out;
        broker_->Run([&](Sim::BrokerCore& core) {
            const Sim::Instrument* in = core.GetUniverse().Find(args.at(0));
            if (!in) return;
            core.CatchUp(in->index);
            const Sim::Quote& q = core.GetMarket().Get(in->index);
            out = Number(q.last) + " " + Number(q.bid) + " " + Number(q.ask) + " " + Number(q.upper) + " " +
                  Number(q.lower) + " " + Number(in->tick);
        });
        return out;
    });
    // The broker's manual clock moved on by so many seconds.
    OnRequest("AdvanceTime", [this](const std::vector<std::string>& args) {
        broker_->AdvanceTime(std::stoll(args.at(0)) * 1000);
        return "ok";
    });
    OnRequest("SetQuote", [this](const std::vector<std::string>& a) {
        return Sim::Testing::SetQuote(*broker_, a.at(0), std::stod(a.at(1)), std::stod(a.at(2)), std::stoi(a.at(3)),
                                      std::stod(a.at(4)), std::stoi(a.at(5)))
                   ? "ok"
                   : "unknown instrument";
    });
    OnRequest("StopBroker", [this](const std::vector<std::string>&) {
        StopBroker();
        return "ok";
    });
    OnRequest("StartBroker", [this](const std::vector<std::string>&) {
        StartBroker();
        return broker_ ? "ok" : "failed";
    });
    // How many requests of a kind ("ReqFromBankToFutureByFuture") the trading front received.
    OnRequest("Requests", [this](const std::vector<std::string>& args) {
        TradeApi::Wire::Msg request{};
        return RequestNamed(args.at(0), request) ? std::to_string(faults_->Received(request)) : "no such request";
    });
    // The next request of a kind is taken and never answered; with more arguments, after
    // that many served as usual, that many in a row.
    OnRequest("Unanswered", [this](const std::vector<std::string>& args) {
        TradeApi::Wire::Msg request{};
        if (!RequestNamed(args.at(0), request)) return "no such request";
        faults_->InjectRequestFault(request, {Sim::Testing::RequestFault::Kind::Unanswered},
                                    args.size() > 2 ? std::stoi(args[2]) : 1, args.size() > 1 ? std::stoi(args[1]) : 0);
        return "ok";
    });
    // A trading notice the broker pushes to an investor's sessions: investor, text.
    OnRequest("TradingNotice", [this](const std::vector<std::string>& args) {
        broker_->PushTradingNotice(args.at(0), args.at(1));
        return "ok";
    });
    OnRequest("DropTrade", [this](const std::vector<std::string>&) {
        broker_->DropTradeSessions();
        return "ok";
    });
    // A front down or up again ("down", "up"), as in an outage whose fronts come back one
    // by one.
    OnRequest("TradeFront", [this](const std::vector<std::string>& args) {
        faults_->SetTradeFrontDown(args.at(0) == "down");
        return "ok";
    });
    OnRequest("MdFront", [this](const std::vector<std::string>& args) {
        faults_->SetMdFrontDown(args.at(0) == "down");
        return "ok";
    });
    // The evening's change of trading day, while the terminal runs.
    OnRequest("RollDay", [this](const std::vector<std::string>&) {
        RollToNextDay();
        return broker_->TradingDay();
    });
    // What one session of the day noted for the next.
    OnRequest("Note", [this](const std::vector<std::string>& args) {
        notes_[args.at(0)] = args.at(1);
        return "ok";
    });
    OnRequest("Recall", [this](const std::vector<std::string>& args) { return notes_[args.at(0)]; });
    OnRequest("TradingDay", [this](const std::vector<std::string>&) { return broker_->TradingDay(); });
    // The broker's settlement statement of an investor's day as it sends it (read as
    // UTF-8); empty when it has none or refuses it.
    OnRequest("Statement", [this](const std::vector<std::string>& args) {
        std::string text, found, problem;
        broker_->Run([&](Sim::BrokerCore& core) {
            if (Sim::Account* account = core.FindAccount(args.at(0)))
                core.Statement(*account, args.at(1), found, text, problem);
        });
        return Platform::GbkToUtf8(text);
    });
    // The desktop session ends (a logout): the session manager's SIGTERM, then the SIGHUP
    // of the session's end, to the terminal process.
    OnRequest("EndSession", [this](const std::vector<std::string>&) {
        ::kill(terminal_, SIGTERM);
        ::kill(terminal_, SIGHUP);
        return "ok";
    });
}

bool Desk::RunTerminal(const std::function<void(Trader&)>& session, const std::string& commandLine,
                       int timeoutSeconds) {
    std::vector<Terminal> terminals;
    if (!StartTerminal(session, commandLine, program_, terminals)) return false;
    return Serve(terminals, timeoutSeconds);
}

bool Desk::RunTerminals(const std::vector<std::function<void(Trader&)>>& sessions, int timeoutSeconds) {
    std::vector<Terminal> terminals;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const auto& session = sessions[i];
        // One terminal runs per user folder: each beyond the first runs from a copy of the
        // program folder, its own user folder, as a second installation would.
        std::string program = program_;
        if (i > 0) {
            program = program_ + "-" + std::to_string(i + 1);
            if (!fs::exists(program)) fs::copy(program_, program, fs::copy_options::recursive);
        }
        if (!StartTerminal(session, std::string(), program, terminals)) {
            for (const Terminal& t : terminals) {
                ::kill(t.pid, SIGKILL);
                ::waitpid(t.pid, nullptr, 0);
                ::close(t.channel);
            }
            return false;
        }
    }
    return Serve(terminals, timeoutSeconds);
}

bool Desk::StartTerminal(const std::function<void(Trader&)>& session, const std::string& commandLine,
                         const std::string& program, std::vector<Terminal>& terminals) {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, channel) != 0) {
        ADD_FAILURE() << "no socket pair";
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The terminal runs on in the forked copy of this process, so no other thread may be
    // inside the heap at the fork: a sanitizer's allocator does not guard itself around
    // one, and a lock it held would stay held in the terminal for good. The broker's is
    // the only other thread; it waits between two of its handlers meanwhile, as does the
    // thread that handed it the wait.
    pid_t pid = -1;
    std::size_t threads = 0;
    auto forkTerminal = [&] {
        threads = ThreadCount();
        pid = ::fork();
    };
    if (broker_)
        Sim::Testing::WhileHeld(*broker_, forkTerminal);
    else
        forkTerminal();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (pid > 0 && threads != (broker_ ? 3u : 1u))
        ADD_FAILURE() << "the terminal was forked beside " << threads - 1
                      << " other threads, of which only the broker's and the one holding it were held";
    if (pid == 0) {
        // ------------------------------------------------ the terminal process
        CloseInheritedDescriptors(channel[1]);
        // What the terminal prints reaches the journey's output line by line (standard error
        // is unbuffered already): a terminal the desk has to kill leaves its last words.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        if (AsNobody() && !BecomeNobody()) {
            // As the trader's own user, who installed the copy.
            std::fprintf(stderr, "cannot run the terminal as nobody: %s\n", std::strerror(errno));
            ::_exit(1);
        }
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        ::setenv("TMPDIR", temp_.c_str(), 1);
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("XDG_RUNTIME_DIR", (temp_ + "/runtime").c_str(), 1);
        for (const auto& [name, value] : environment_) ::setenv(name.c_str(), value.c_str(), 1);
        Utility::SetModuleFolder(program);
        Platform::AddDialogTemplateFolder(program + "/ui/dialogs");
        static char name[] = "vxterminal";
        static char* argv[] = {name, nullptr};
        qInstallMessageHandler(RecordQtMessage);  // before Qt starts, so that none of its words is missed
        Platform::InitUiApplication(1, argv);
        PrepareTerminalProcess();
        // The user folder is this terminal's, as the program claims it.
        AppShell::CTerminalInstance instance;
        int refused = 0;
        if (!AppShell::ClaimTerminalFolder(instance, refused)) {
            ADD_FAILURE() << "another terminal holds the desk's user folder";
            std::fflush(stdout);
            ::_exit(1);
        }
        // The desk's speaker: it records what the terminal sounds.
        auto speaker = std::make_shared<Platform::CSoundRecorder>();
        Platform::SetSoundPlayer(speaker);
        {
            CVxManager manager;
            instance.AnswerLaterStarts(manager);
            Trader trader(manager, channel[1], output_, *speaker);
            if (startBoxes_) trader.AnswerBoxes(startBoxes_);
            QTimer::singleShot(0, [&] {
                session(trader);
                // The program's loop ends here: the trader quit (and the quit was taken by a
                // loop the journey was waiting in) or a failed step ended the session early.
                Platform::PostQuitMessage(0);
            });
            manager.Run(commandLine);
            instance.StopAnswering();
            // The end's own boxes (saves that failed) are answered and kept too.
            manager.Shutdown();
            for (const Box& box : trader.Boxes()) trader.AskDesk(kShownBox, {box.caption + ": " + box.text});
        }
        for (const std::string& warning : QtWarnings()) ADD_FAILURE() << "Qt warned: " << warning;
        // A warning fails the session also where failures are only collected, not counted.
        const int code = ::testing::Test::HasFailure() || !QtWarnings().empty() ? 1 : 0;
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    ::close(channel[1]);
    terminals.push_back(Terminal{pid, channel[0]});
    return true;
}

// ---------------------------------------------------------------- the desk: answer until the end
bool Desk::Serve(std::vector<Terminal>& terminals, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool ok = true;
    auto running = [&] {
        return std::any_of(terminals.begin(), terminals.end(), [](const Terminal& t) { return !t.ended; });
    };
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            for (Terminal& t : terminals) {
                if (t.ended) continue;
                ADD_FAILURE() << "the terminal did not end within " << timeoutSeconds
                              << " s; its output is above, where its threads are:\n"
                              << WhereItIs(t.pid);
                ::kill(t.pid, SIGKILL);
                ::waitpid(t.pid, &t.status, 0);
                t.ended = true;
                ::close(t.channel);
            }
            return false;
        }
        std::vector<pollfd> polls;
        for (const Terminal& t : terminals)
            if (t.open) polls.push_back(pollfd{t.channel, POLLIN, 0});
        if (polls.empty()) {
            ::usleep(50000);
        } else if (::poll(polls.data(), polls.size(), 100) > 0) {
            for (const pollfd& p : polls) {
                if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Terminal& t = *std::find_if(terminals.begin(), terminals.end(),
                                            [&](const Terminal& x) { return x.channel == p.fd; });
                std::vector<std::string> request;
                if (!DeskChannel::ReadLine(t.channel, request)) {
                    t.open = false;
                    continue;
                }
                terminal_ = t.pid;
                if (request.front() == kShownBox) {
                    shownBoxes_.push_back(request.at(1));
                    DeskChannel::WriteLine(t.channel, {"ok"});
                    continue;
                }
                if (request.front() == kKillTerminal) {
                    // The end of a session that is not left cleanly (killed, crashed, the
                    // power lost): it is given no answer.
                    if (request.size() > 1 && request[1] == kFailedBeforeTheKill) {
                        ADD_FAILURE() << "the session failed before it was killed (see its output above)";
                        ok = false;
                    }
                    ::kill(t.pid, SIGKILL);
                    ::waitpid(t.pid, &t.status, 0);
                    ::close(t.channel);
                    t.open = false;
                    t.ended = true;
                    continue;
                }
                auto handler = requests_.find(request.front());
                std::string answer;
                if (handler == requests_.end()) {
                    ADD_FAILURE() << "the desk has no request " << request.front();
                } else if (!broker_ && request.front() != "StartBroker") {
                    answer = "no broker";
                } else {
                    answer = handler->second(std::vector<std::string>(request.begin() + 1, request.end()));
                }
                DeskChannel::WriteLine(t.channel, {answer});
            }
        }
        for (Terminal& t : terminals) {
            if (t.ended || ::waitpid(t.pid, &t.status, WNOHANG) != t.pid) continue;
            t.ended = true;
            ::close(t.channel);
            if (WIFSIGNALED(t.status)) {
                ADD_FAILURE() << "the terminal died of signal " << WTERMSIG(t.status);
                ok = false;
            } else {
                EXPECT_EQ(WEXITSTATUS(t.status), 0) << "the terminal session failed (see its output above)";
                ok = ok && WEXITSTATUS(t.status) == 0;
            }
        }
    }
    return ok;
}

}  // namespace Journey
