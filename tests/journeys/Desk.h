// A trader's desk for journeys: a private program folder holding exactly the shipped
// files (only the broker list points at this desk's broker) or the trader's own installed
// copy (cmake --install to ~/.local of the desk's home, by the trader's own unprivileged
// user; its broker list names the shipped ports: the trader edits the server list),
// private home, data and temporary folders, a display of its own (an X server without a screen, Xvfb or Xvnc), a
// simulated broker on free ports that keeps its days in a folder of its own, and the
// terminal run as a process of its own for each session of the day.
//
// RunTerminal forks: the child is the terminal (a fresh process, as if started from the
// desktop) and runs the session's gestures on its GUI thread; this process keeps the
// broker and answers the child's requests to it (a price moved, the front dropped, the
// broker's own records, the desktop session ended) until the child ends. RunTerminals
// runs several such terminals at once, each on a user folder of its own (one terminal
// runs per user folder). A failed check in the child is printed there and
// fails the journey here (also in a session that ends killed), and so does any warning
// Qt gives in the child. The message boxes every terminal showed, to its very end, are
// kept (ShownBoxes).
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PortHold.h"
#include "TempDir.h"
#include "SimFaults.h"
#include "XServer.h"
#include "sim/Broker.h"

namespace Journey {

class Trader;
struct Box;

// What the terminal process may ask of the desk: a request name and its arguments, the
// answer as text.
using DeskRequest = std::function<std::string(const std::vector<std::string>& args)>;

// The request that ends the terminal process at once with SIGKILL; RunTerminal then
// counts the session as done.
constexpr const char* kKillTerminal = "KillTerminal";
// The argument the trader adds to kKillTerminal when checks of the session failed before
// it: the desk fails the journey for them, as it does for a session that ends.
constexpr const char* kFailedBeforeTheKill = "failed";

// The window managers a desk's display may have (the display's own).
using VxTest::NameOf;
using VxTest::WindowManager;

class Desk {
public:
    struct Options {
        bool startBroker = true;   // false: the broker list names ports nobody listens on
        // The broker's trading day, fixed so that the day's dates are the same whenever
        // a journey runs (a Monday; the last trading day before it is 20261211).
        std::string tradingDay = "20261214";
        // The trader's own installed copy instead of a private program folder: Install()
        // makes it, and the terminal runs from it, as the trader's user. That user is an
        // unprivileged one: a desk run by root uses "nobody".
        bool installed = false;
        // The display's screen, width x height.
        std::string screen = "1600x1000";
        // The broker's market: each product trading only in its own sessions, and a clock
        // that stands at this instant (0: the real clock) until the request "AdvanceTime"
        // moves it on.
        bool tradingHours = false;
        Sim::TimeMs marketClock = 0;
        // A window manager frames the windows on the display, as a desktop does (with its
        // stock settings).
        WindowManager windowManager = WindowManager::None;
        // The display's screen may change size and monitors while the terminal runs (Xvnc,
        // changed with xrandr: XDesktop::Xrandr).
        bool changingScreen = false;
        // Changes the broker's configuration (the shipped simbroker.xml) before each start.
        std::function<void(Sim::SimConfig&)> brokerConfig;
        // The first investor's deposit when the broker opens the account (0: the shipped one).
        double firstDeposit = 0;
    };
    // What a command printed (standard output and error) and its exit status (-1 when
    // it did not end normally).
    struct CommandOutput {
        std::string text;
        int status = -1;
    };
    // The trader's own installed copy with no broker started.
    static Options InstalledWithoutBroker() {
        Options options;
        options.installed = true;
        options.startBroker = false;
        return options;
    }
    Desk();
    explicit Desk(Options options);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Runs one terminal process with the session; false when it failed (its checks
    // failed, it crashed or it did not end within timeoutSeconds).
    bool RunTerminal(const std::function<void(Trader&)>& session, const std::string& commandLine = std::string(),
                     int timeoutSeconds = 240);
    // Runs a terminal process for each session at the same time, on the same display and
    // with the same program folder (one trader's two terminals); false when any failed.
    // The sessions meet through the desk's notes ("Note", "Recall").
    bool RunTerminals(const std::vector<std::function<void(Trader&)>>& sessions, int timeoutSeconds = 240);

    // The broker (null while stopped).
    Sim::Broker* GetBroker() { return broker_.get(); }
    // The trading day the broker is started on from now on.
    void SetTradingDay(const std::string& day) { options_.tradingDay = day; }
    void StartBroker();
    void StopBroker();
    // Settles the broker's day and begins the next trading day.
    void RollToNextDay();

    // An environment variable of the next terminal processes (QT_SCALE_FACTOR, say).
    void SetTerminalEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }

    // Adds a request the terminal process may make (before RunTerminal).
    void OnRequest(const std::string& name, DeskRequest handler) { requests_[name] = std::move(handler); }

    const std::string& ProgramFolder() const { return program_; }
    const std::string& Home() const { return home_; }
    // The desk's X display (":12").
    const std::string& Display() const { return display_; }
    // Runs a shell command as the trader's user, in the desk's home with its folders.
    CommandOutput RunAsTrader(const std::string& command);
    // A program the trader started and left running (a shell command that ends in an exec
    // of it, its output dropped; `environment`: variables of its own, "DISPLAY=:12"):
    // a process of this one's, in a process group of its own, killed with it when this
    // process ends however it ends (a time-out's kill too), and killed with its group when
    // the object goes.
    class TraderProcess {
    public:
        explicit TraderProcess(pid_t pid) : pid_(pid) {}
        ~TraderProcess();
        TraderProcess(TraderProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = 0; }
        TraderProcess(const TraderProcess&) = delete;
        TraderProcess& operator=(const TraderProcess&) = delete;
        TraderProcess& operator=(TraderProcess&&) = delete;
        pid_t Pid() const { return pid_; }
        // Whether it has ended (and is reaped) within the time.
        bool EndsWithin(int milliseconds);

    private:
        pid_t pid_;
    };
    TraderProcess StartAsTrader(const std::string& command, const std::vector<std::string>& environment = {});
    // From a terminal's session: the program in the program folder started again, as from
    // the desktop (the same user, folders and display), waited for at most timeoutSeconds.
    CommandOutput StartAgain(int timeoutSeconds) const;
    // The install of the README: "cmake --install <build> --prefix ~/.local", as the trader.
    CommandOutput Install();
    // Whether the trader's user may read the build and the sources it installs from. A
    // machine where it may not has no way to install as that user: the running test is
    // marked skipped, saying so, and is to return.
    bool CanInstall();
    // The next terminals answer the message boxes of their start (before a session's own
    // policy) with this policy instead of the first button.
    void AnswerStartBoxes(std::function<int(const Box&)> policy) { startBoxes_ = std::move(policy); }
    // "caption: text" of every message box the terminals showed, in order.
    const std::vector<std::string>& ShownBoxes() const { return shownBoxes_; }
    // A file of the user folder: the program folder of a private copy, the data folder's
    // "VxTerminal" beside an installed copy.
    std::string UserFile(const std::string& name) const;
    // Changes the trader's settings (config/default.xml of the user folder) before a
    // session: each text replaced by its pair ("<m_bMaximized>1<", "<m_bMaximized>0<");
    // false, with the journey failed, when one is not there.
    bool ChangeSettings(const std::vector<std::pair<std::string, std::string>>& changes);
    // The broker's fronts, as the server dialog takes them ("127.0.0.1", port).
    int TradePort() const { return tradePort_; }
    int MdPort() const { return mdPort_; }

    const std::string& OutputFolder() const { return output_; }

private:
    // A terminal process and its end of the channel.
    struct Terminal {
        int pid = 0;
        int channel = -1;
        bool open = true;
        bool ended = false;
        int status = 0;
    };
    // Forks a terminal process running the session from the program folder; false
    // (nothing started) on failure.
    bool StartTerminal(const std::function<void(Trader&)>& session, const std::string& commandLine,
                       const std::string& program, std::vector<Terminal>& terminals);
    // Answers the terminals' requests until all have ended; false when any failed.
    bool Serve(std::vector<Terminal>& terminals, int timeoutSeconds);
    void PrepareProgramFolder();
    void StartDisplay();
    // Root's trader is "nobody": the desk's folders become its own.
    void HandFoldersToTheTerminalUser();
    // Whether the terminal and the trader's commands run as "nobody".
    bool AsNobody() const;
    // The trader's commands' environment: this process's, with the desk's folders.
    std::vector<std::string> TraderEnvironment() const;
    void AddStandardRequests();
    // Holds the broker's ports while it is down (free ones when it never ran).
    void HoldBrokerPorts();

    Options options_;
    VxTest::TempDir root_;
    std::string program_, home_, temp_, brokerData_, output_;
    int tradePort_ = 0, mdPort_ = 0;
    // The broker's ports while it is down, held for it until it comes up.
    std::vector<std::unique_ptr<VxTest::PortHold>> heldPorts_;
    std::unique_ptr<VxTest::XServer> xServer_;
    int terminal_ = 0;  // the process of the session whose request is being answered
    std::string display_;
    std::unique_ptr<Sim::Broker> broker_;
    std::unique_ptr<Sim::Testing::BrokerFaults> faults_;  // of broker_, while it runs
    std::map<std::string, DeskRequest> requests_;
    std::map<std::string, std::string> notes_;
    std::map<std::string, std::string> environment_;
    std::function<int(const Box&)> startBoxes_;
    std::vector<std::string> shownBoxes_;
};

}  // namespace Journey
