// The shipped terminal's log-in from the login button to the first quote painted, beside
// its floor: the headless log-in graph of the same build (LoginGraphRun.h) against the
// same simulated broker (20,000 and 100,000 instruments, in a child process). Each
// log-in runs in a fresh process of its own, forked from the benchmark, the floor's and
// the terminal's in turn, so that each has its own memory and the machine's drift meets
// both alike.
//
// The terminal is the whole program as vxterminal runs it (the application manager with
// the shipped files, off-screen): its login dialog is filled and its login button
// pressed; the clock starts at the press. "Painted" is the quote table's first paint
// that drew a price: the table's list window is subclassed, and after each WM_PAINT the
// list has handled (it draws its rows inside that message) the benchmark looks whether
// the window is shown and its first row's "最新价" cell holds a price; the first paint for
// which both hold stops the clock.
//
// One log-in beforehand is not counted: it confirms the day's settlement statement and
// finishes the first-run guide, and the terminal then closes as a trader closes it,
// saving its settings. Every counted log-in starts from what that one left, as a
// trader's log-in of every day does (one that meets the statement or the guide again
// fails), but without the cache of instruments and rates it saved: the graph has none.
// The children name themselves "login-terminal" and "login-graph" for a profiler.
//
// The time is the terminal's (its median is "median_ms"); "floor_ms" is the graph's
// median and "to_floor" the ratio of the two medians. "peak_rss_mb" is the terminal
// process's highest resident memory (VmHWM) one second after the quote was painted (its
// log-in and what it set going), "rss_mb" its resident memory then, and
// "floor_peak_rss_mb" the graph process's at the end of its log-in; medians.
#include <benchmark/benchmark.h>

#include <sys/prctl.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../vxnodes/LoginGraphRun.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TerminalProcess.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogSettlementInfo.h"
#include "login/DialogLogin.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowImpl.h"
#include "views/ViewQuoteList.h"

using namespace Platform;

namespace {

using Clock = std::chrono::steady_clock;

// What a child process reports of its log-in.
struct Sample {
    int failure = 0;  // an index into kFailures; 0: none
    double seconds = 0;
    double peakMB = 0;
    double rssMB = 0;
    std::size_t instruments = 0;
};

const char* const kFailures[] = {
    "",
    "the child process ended without a report",
    "the log-in did not complete",
    "the login dialog was not shown",
    "the quote table has no last-price column",
    "the settlement statement was asked again",
    "the first-run guide came again",
    "no quote was painted within two minutes",
};
enum Failure { kNone, kNoReport, kNotLoggedIn, kNoDialog, kNoPriceColumn, kStatementAgain, kGuideAgain, kNoPaint };

// Runs work(fd) in a forked child, which writes one Sample to fd and ends without the
// parent's exit handlers; returns that Sample.
template <class Work>
Sample InChild(Work work) {
    Sample sample;
    sample.failure = kNoReport;
    int fds[2];
    if (::pipe(fds) != 0) return sample;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        work(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid > 0 && ::read(fds[0], &sample, sizeof sample) != sizeof sample) sample.failure = kNoReport;
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return sample;
}

void Report(int fd, const Sample& sample) {
    if (::write(fd, &sample, sizeof sample) != sizeof sample) ::_exit(1);
}

// ---- The floor: the log-in graph alone.

void GraphLoginChild(int fd, const LoginBench::ChildBroker& broker) {
    ::prctl(PR_SET_NAME, "login-graph");
    Sample sample;
    CVxNodeFactory::GetInstance();  // reads the node graphs, as the terminal does before the click
    const LoginBench::GraphLogin run = LoginBench::RunGraphLogin(broker);
    sample.failure = run.done ? kNone : kNotLoggedIn;
    sample.seconds = run.seconds;
    sample.instruments = run.instruments;
    sample.peakMB = LoginBench::PeakResidentMB();
    sample.rssMB = LoginBench::StatusMB("VmRSS:");
    Report(fd, sample);
}

// ---- The terminal.

// Watches the quote table's list window: after each paint it has drawn, whether it is
// shown with a price in its first row's last-price cell.
class CPaintWatch : public CWindowImpl<CPaintWatch> {
public:
    CPaintWatch(CVxListCtrlQuote& list, std::function<void()> painted) : m_List(list), m_fnPainted(std::move(painted)) {}
    BEGIN_MSG_MAP(CPaintWatch)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
        const LRESULT result = DefWindowProc(msg, wParam, lParam);
        if (m_fnPainted && ShowsPrice()) {
            auto painted = std::move(m_fnPainted);
            m_fnPainted = nullptr;
            painted();
        }
        return result;
    }
    bool ShowsPrice() const {
        const int column = m_List.FindColumnByTitle("最新价");
        if (column < 0 || m_List.GetCount() == 0 || !::Platform::IsWindowVisible(m_hWnd)) return false;
        const std::string text = m_List.GetItemText(0, m_List.GetColumnIndex(column));
        char* end = nullptr;
        const double price = std::strtod(text.c_str(), &end);
        return !text.empty() && end && *end == '\0' && price > 0;
    }

    CVxListCtrlQuote& m_List;
    std::function<void()> m_fnPainted;
};

// Drives one log-in of the terminal: fills the dialog and presses its button, answers
// the statement and the guide (the not-counted log-in only), notes the first painted
// quote, and one second later reports (a counted log-in) or closes the terminal (the
// first one, which reports once its files are saved).
class CLoginDriver {
public:
    CLoginDriver(CVxManager& manager, int fd, bool warmUp) : m_Manager(manager), m_Fd(fd), m_bWarmUp(warmUp) {}

    void Start() {
        HWND login = m_Manager.m_pDlgLogin->m_hWnd;
        if (!IsWindowVisible(login)) return Fail(kNoDialog);
        CVxListCtrlQuote& list = m_Manager.m_pViewQuoteList->List();
        if (list.FindColumnByTitle("最新价") < 0) return Fail(kNoPriceColumn);
        m_pWatch = std::make_unique<CPaintWatch>(list, [this] { OnPainted(); });
        m_pWatch->SubclassWindow(list.m_hWnd);
        SetDlgItemText(login, CDialogLogin::IDC_USER, "000001");
        HWND password = GetDlgItem(login, CDialogLogin::IDC_PASSWORD);
        HWND edit = GetWindow(password, GW_CHILD);
        SetWindowText(edit ? edit : password, "123456");
        m_Start = Clock::now();
        Press(login, CDialogLogin::IDC_LOGIN);
        Poll();
    }

    // What the not-counted log-in reports once the terminal closed.
    void ReportClosed() { Report(m_Fd, m_Sample); }

private:
    static void Press(HWND dialog, int id) {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    void Poll() {
        if (m_bDone) return;
        if (IsWindowVisible(m_Manager.m_pDlgSettlementInfo->m_hWnd)) {
            if (!m_bWarmUp) return Fail(kStatementAgain);
            Press(m_Manager.m_pDlgSettlementInfo->m_hWnd, IDOK);
        }
        if (IsWindowVisible(m_Manager.m_pDlgGuide->m_hWnd)) {
            if (!m_bWarmUp) return Fail(kGuideAgain);
            Press(m_Manager.m_pDlgGuide->m_hWnd, 1247);  // 完成
        }
        if (Clock::now() - m_Start > std::chrono::minutes(2)) return Fail(kNoPaint);
        QTimer::singleShot(20, [this] { Poll(); });
    }

    void OnPainted() {
        m_Sample.seconds = std::chrono::duration<double>(Clock::now() - m_Start).count();
        m_Sample.instruments = CVxCore::GetInstance().Instruments().size();
        QTimer::singleShot(1000, [this] { Settled(); });
    }

    void Settled() {
        if (m_bDone) return;
        m_Sample.peakMB = LoginBench::PeakResidentMB();
        m_Sample.rssMB = LoginBench::StatusMB("VmRSS:");
        if (!m_bWarmUp) {
            Report(m_Fd, m_Sample);
            ::_exit(0);
        }
        // The confirmation went out with the button; it is answered within the second.
        m_bDone = true;
        m_Manager.m_pMainFrame->CloseWithoutAsking();
    }

    void Fail(Failure failure) {
        m_bDone = true;
        m_Sample.failure = failure;
        Report(m_Fd, m_Sample);
        ::_exit(0);
    }

    CVxManager& m_Manager;
    int m_Fd;
    bool m_bWarmUp;
    bool m_bDone = false;
    Clock::time_point m_Start;
    Sample m_Sample;
    std::unique_ptr<CPaintWatch> m_pWatch;
};

void TerminalLoginChild(int fd, const std::string& program, bool warmUp) {
    ::prctl(PR_SET_NAME, "login-terminal");
    static char name[] = "bench_app_login";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    AddDialogTemplateFolder(program + "/ui/dialogs");
    InitUiApplication(argc, argv);
    PrepareTerminalProcess();
    {
        CVxManager manager;
        CLoginDriver driver(manager, fd, warmUp);
        QTimer::singleShot(0, [&driver] { driver.Start(); });
        manager.Run(std::string());
        manager.Shutdown();  // the settings and the cache are saved
        driver.ReportClosed();
    }
    ::_exit(0);
}

// The shipped server list with the broker's fronts in place of the default ports.
void PointServersAt(const std::string& program, const LoginBench::ChildBroker& broker) {
    static const std::string shipped = [&program] {
        std::ifstream in(program + "/brokers.xml", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    std::string text = shipped;
    for (const auto& [from, to] : {std::pair<std::string, std::string>("tcp://127.0.0.1:41205", broker.TradeFront()),
                                   std::pair<std::string, std::string>("tcp://127.0.0.1:41213", broker.MdFront())}) {
        const std::size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    std::ofstream(program + "/brokers.xml", std::ios::binary | std::ios::trunc) << text;
}

// A message that outlives the benchmark's call.
const char* Message(const std::string& text) {
    static std::string kept;
    kept = text;
    return kept.c_str();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_TerminalLogin(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string& program = LoginBench::PrepareProgramFolder();
    const auto universe = static_cast<std::size_t>(state.range(0));
    LoginBench::ChildBroker broker(universe);
    if (!broker.Started()) {
        state.SkipWithError("the broker did not start");
        return;
    }
    PointServersAt(program, broker);
    const Sample first = InChild([&](int fd) { TerminalLoginChild(fd, program, true); });
    if (first.failure != kNone) {
        state.SkipWithError(Message(std::string("the first log-in: ") + kFailures[first.failure]));
        return;
    }
    // The graph starts without the cache of instruments and rates: so does the terminal.
    std::filesystem::remove(program + "/datas.xml");
    std::vector<double> seconds, floorSeconds, peaks, floorPeaks, resident;
    for (auto _ : state) {
        const Sample floor = InChild([&](int fd) { GraphLoginChild(fd, broker); });
        const Sample terminal = InChild([&](int fd) { TerminalLoginChild(fd, program, false); });
        const Sample& failed = floor.failure != kNone ? floor : terminal;
        if (failed.failure != kNone || floor.instruments < universe || terminal.instruments < universe) {
            state.SkipWithError(Message(std::string(&failed == &floor ? "the graph: " : "the terminal: ") +
                                        kFailures[failed.failure != kNone ? failed.failure : kNotLoggedIn]));
            return;
        }
        state.SetIterationTime(terminal.seconds);
        seconds.push_back(terminal.seconds);
        floorSeconds.push_back(floor.seconds);
        peaks.push_back(terminal.peakMB);
        floorPeaks.push_back(floor.peakMB);
        resident.push_back(terminal.rssMB);
    }
    state.counters["median_ms"] = Median(seconds) * 1000;
    state.counters["floor_ms"] = Median(floorSeconds) * 1000;
    state.counters["to_floor"] = Median(seconds) / Median(floorSeconds);
    state.counters["peak_rss_mb"] = Median(peaks);
    state.counters["rss_mb"] = Median(resident);
    state.counters["floor_peak_rss_mb"] = Median(floorPeaks);
}
BENCHMARK(BM_TerminalLogin)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
