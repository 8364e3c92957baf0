// vxsimbroker: the simulated broker as a program. Serves its trading and market-data
// fronts until interrupted (SIGINT or SIGTERM), then keeps what must be kept and ends;
// or until its data folder (or a journal of it) is no longer at its path, and then ends
// at once (exit 3).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "calendar/TradingCalendar.h"
#include "platform/BrokenPipe.h"
#include "platform/MaskedSecret.h"
#include "sim/Broker.h"
#include "sim/ChinaTime.h"
#include "sim/ConfiguredPasswords.h"
#include "settings/TradingCalendarFiles.h"
#include "sim/SimLog.h"
#include "sim/Universe.h"

namespace {

// This text is the format string of the printf in main that answers --help, not plain output: its
// one conversion, %zu, takes the count from InstrumentsServedToday. A literal percent sign added
// here has to be doubled, and another conversion needs its own argument there.
const char* kUsage = R"(Usage: vxsimbroker [options]

Simulated futures broker: a CTP-style trading front and market-data front on one
address, with simulated quotes for the four Chinese futures exchanges.

Options:
  --config FILE           investors, accounts, banks and notices (XML). Default:
                          sim/simbroker.xml beside the program, else one built-in
                          demo account (broker 9999, investor 000001, password 123456).
                          Its passwords are kept in memory only as hashes once read
  --data DIR              folder that keeps every account's days, statements and
                          passwords across restarts (default: nothing is kept); the
                          broker ends (exit status 3) when DIR no longer names the
                          folder it keeps (moved away, replaced or removed), or a
                          journal's path no longer names the file it writes
                          (replaced; one removed is written back)
  --fsync                 every change reaches the disk before it is acknowledged, so
                          that an operating-system crash or power cut loses nothing
                          acknowledged (default: a killed broker loses nothing, an
                          operating-system crash may lose the last changes)
  --recover               start although a day's journal in the data folder is
                          damaged or shorter than its count of acknowledged records:
                          go on from its records before the damage and keep the
                          damaged file as <day>.journal.damaged-<n>; or although a
                          day's start (<day>.sod) is missing: make it again from the
                          investor's day before, or its opening statement; or although
                          a broker kept a journal it found replaced as
                          <day>.journal.held-<n>: go on with the journal at its path
                          (putting the kept one back loses nothing: the start says so)
  --listen ADDRESS        address of both fronts (default 127.0.0.1)
  --trade-port N          trading front port (default 41205)
  --md-port N             market-data front port (default 41213)
  --universe N            number of instruments: the futures of the main products
                          and a few combinations (%zu today) when N is smaller,
                          option series added up to N when larger (default 0)
  --seed N                seed of the quotes' random walk (default 20240101)
  --trading-day YYYYMMDD  a fixed trading day (default: the day of the clock in China
                          time, the next trading day from the roll time on, or the
                          latest day the data folder began when that is later: a day
                          once settled is never opened again, and one named before
                          the folder's day is refused)
  --roll-time HH:MM       China time at which the running broker settles the day and
                          begins the next trading day, dropping its clients, who connect
                          again (default 20:00, before the night session)
  --speed X               market time runs X times as fast as the clock (default 1)
  --trading-hours         each product trades only in its own sessions, day and
                          night, on the trading days of the calendar (default: every
                          exchange trades at all hours)
  --calendar FILE         further years of exchange holidays, or corrections, in the
                          form of config/TradingCalendar.xml (default: the terminal's
                          own TradingCalendar.xml in its user folder, when there is one:
                          beside the program where it was built, ~/.local/share/VxTerminal
                          when installed)
  --query-limit N         queries a session may have waiting for answers (default 1);
                          one more is refused with error 90 (query not ready)
  --max-connections N     clients each front serves at once (default 500): beyond it
                          the oldest client not logged in is closed for the new one
                          (first of an address holding a quarter of N or more not
                          logged in); with all of them logged in, it is refused. Of
                          one address at most a quarter of N are kept open without
                          logging in for 10 s: its oldest beyond are closed
  --max-sessions N        sessions one investor may have logged in on each front
                          (default 20; at most half of --max-connections count, so
                          that another investor always gets in); one more is refused
                          with error 1096
  --login-timeout S       seconds a client may stay connected without logging in
                          (default 60; 0: no limit)
  --password-cost N       work of the salted hash (yescrypt) that keeps a changed
                          password, 1 to 11, each step about twice the last (default 4:
                          a few dozen guesses a second on one core)
  --help                  this text
)";

// The futures and combinations a broker started now serves without --universe: their
// count follows the months the exchanges list, so it changes a little from day to day.
std::size_t InstrumentsServedToday() {
    Calendar::TradingCalendar calendar;
    std::string error;
    // The result is not checked on purpose: the help text must come out even where the calendar
    // cannot be loaded, and the message left in error is dropped.
    calendar.Load(Utility::ShippedCalendarPath(), error);  // without it, weekends only
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The trading day is worked out from the clock in milliseconds since the epoch. A size of 0 is
    // never larger than the futures and combinations themselves, so Build adds no option series
    // and the count is that of the base set.
    return Sim::Universe::Build(Sim::TradingDayOf(now.count(), calendar), 0, calendar).Size();
}

// "HH:MM" as minutes since midnight; false for anything else.
bool TimeOfDay(const std::string& text, int& minutes) {
    // The length and the colon are checked first, so the fixed positions read below exist: "9:30"
    // is refused and has to be written "09:30".
    if (text.size() != 5 || text[2] != ':') return false;
    // With all four characters known to be digits, std::stoi below can neither throw nor meet a
    // sign or a space.
    for (int i : {0, 1, 3, 4})
        if (text[static_cast<std::size_t>(i)] < '0' || text[static_cast<std::size_t>(i)] > '9') return false;
    const int h = std::stoi(text.substr(0, 2)), m = std::stoi(text.substr(3, 2));
    if (h > 23 || m > 59) return false;
    // The result is written only once everything has passed, so a refused text leaves the caller's
    // value as it was. "20:30" gives 20 * 60 + 30 = 1230; the range is 0 to 1439, as "24:00" is
    // refused.
    minutes = h * 60 + m;
    return true;
}

// Reads a whole decimal number from min to max, both included; out is written only on success.
bool Number(const char* text, long long min, long long max, long long& out) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // An empty text has to be caught by its first character, since strtoll leaves end at the
    // terminator and returns 0 for it, which would pass where min is 0. Trailing characters, as in
    // "500x", leave *end non-zero. A number too large for long long comes back as the largest one,
    // which is above every max used in main.
    if (!text[0] || *end || v < min || v > max) return false;
    out = v;
    return true;
}

// The folder of the running executable, taken from the kernel's link and not from argv[0], so it
// does not depend on the working directory or on how the program was called. Falls back to the
// current folder when the link cannot be read.
std::string ProgramFolder() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating zero, so the string is built from the length it returned.
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Prints the message and returns the exit status for a start that failed, so that main can write
// "return Fail(...)". Status 2 stays apart from 3, with which main reports a data folder or
// journal that is no longer the one kept.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vxsimbroker: %s\n", message.c_str());
    return 2;
}

// The exchanges' calendar the terminal of this copy reads too, found where it finds it:
// the shipped one, then the trader's own additions (`own`, else the terminal's user
// folder's). False with a message when a file that is there cannot be read.
bool LoadCalendar(std::string own, Calendar::TradingCalendar& calendar, std::string& error) {
    // A shipped calendar that is absent only costs a log line and the start goes on, while one
    // that is there but does not load ends it. The test for existence is what keeps these two
    // cases apart.
    const std::string shipped = Utility::ShippedCalendarPath();
    if (::access(shipped.c_str(), F_OK) != 0)
        Sim::Log("no trading calendar at " + shipped +
                 ": only weekends and the fixed-date holidays (1 January, 1 and 2 May, 1 to 3 October) are closed");
    else if (!calendar.Load(shipped, error))
        return false;
    const std::string users = Utility::OwnCalendarPath();
    // The user folder's file is taken only when --calendar named none and the file exists. A file
    // named by --calendar skips this test and goes straight to Load, so a failure to load it is
    // reported and not passed over.
    if (own.empty() && ::access(users.c_str(), F_OK) == 0) own = users;
    // Loaded into the same calendar after the shipped file, since it is there to add years to that
    // one or correct it.
    if (!own.empty() && !calendar.Load(own, error)) return false;
    std::string years;
    // Each year brings its own leading space, which is why the log text below has none after its
    // colon.
    for (int year : calendar.Years()) years += " " + std::to_string(year);
    Sim::Log("trading calendar:" + (years.empty() ? std::string(" no year") : years) +
             (own.empty() ? "" : " (with " + own + ")"));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A client gone while its answer is written costs that client, never the broker.
    Platform::SurviveBrokenPipes();
    // The options start from the defaults of BrokerOptions with the two ports set here; the loop
    // below overwrites only what the command line names. An option given twice keeps its last
    // value.
    Sim::BrokerOptions options;
    options.tradePort = 41205;
    options.mdPort = 41213;
    std::string configFile, calendarFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so it must be called
        // just once for each option. It gives null at the end of the line. The next argument is
        // taken whatever it looks like: in "--data --fsync" the folder is named "--fsync".
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long long n = 0;
        // Arguments are handled from left to right, so help ends the program at once, but a wrong
        // option standing before it is reported first.
        if (arg == "--help" || arg == "-h") {
            std::printf(kUsage, InstrumentsServedToday());
            return 0;
        } else if (arg == "--trading-hours") {
            options.core.tradingHours = true;
        } else if (arg == "--fsync") {
            options.core.syncWrites = true;
        } else if (arg == "--recover") {
            options.core.recover = true;
        } else if (arg == "--config" || arg == "--calendar" || arg == "--data" || arg == "--listen" ||
                   arg == "--trading-day" || arg == "--roll-time" || arg == "--trade-port" || arg == "--md-port" ||
                   arg == "--universe" || arg == "--seed" || arg == "--speed" || arg == "--query-limit" ||
                   arg == "--max-connections" || arg == "--max-sessions" || arg == "--login-timeout" ||
                   arg == "--password-cost") {
            // Every option that takes a value comes through here after the list above has matched
            // it. A new one needs its name in that list and its own branch below; with the name
            // alone it would fall to the last branch and be read as a speed.
            const char* v = value();
            if (!v) return Fail(arg + " needs a value (see --help)");
            if (arg == "--config") {
                configFile = v;
            } else if (arg == "--calendar") {
                calendarFile = v;
            } else if (arg == "--data") {
                options.core.dataDir = v;
            } else if (arg == "--listen") {
                options.listenAddress = v;
            } else if (arg == "--trading-day") {
                // Checked as a date only; whether the day fits what the data folder already holds
                // is not decided in this loop.
                if (!Sim::IsValidDate(v)) return Fail(std::string("not a date: ") + v);
                options.core.tradingDay = v;
            } else if (arg == "--roll-time") {
                // TimeOfDay writes straight into the option, as minutes since midnight: "20:00"
                // becomes 1200.
                if (!TimeOfDay(v, options.core.dayRollMinute)) return Fail(std::string("not a time HH:MM: ") + v);
            } else if (arg == "--trade-port" || arg == "--md-port") {
                // Port 0, which would let the system choose one, is refused.
                if (!Number(v, 1, 65535, n)) return Fail(arg + " takes a port from 1 to 65535");
                (arg == "--trade-port" ? options.tradePort : options.mdPort) = static_cast<int>(n);
            } else if (arg == "--universe") {
                if (!Number(v, 0, 1000000, n)) return Fail("--universe takes 0 to 1000000 instruments");
                options.core.universeSize = static_cast<std::size_t>(n);
            } else if (arg == "--seed") {
                // The upper bound of 2 to the 62nd still fits a long long, and with 0 as the lower
                // bound the cast to an unsigned type below cannot change the value.
                if (!Number(v, 0, (1LL << 62), n)) return Fail("--seed takes a non-negative number");
                options.core.seed = static_cast<std::uint64_t>(n);
            } else if (arg == "--query-limit") {
                if (!Number(v, 1, 1000, n)) return Fail("--query-limit takes 1 to 1000");
                options.maxQueriesInFlight = static_cast<int>(n);
            } else if (arg == "--max-connections") {
                if (!Number(v, 1, 100000, n)) return Fail("--max-connections takes 1 to 100000");
                options.maxConnections = static_cast<std::size_t>(n);
            } else if (arg == "--max-sessions") {
                if (!Number(v, 1, 100000, n)) return Fail("--max-sessions takes 1 to 100000");
                options.maxSessionsPerInvestor = static_cast<std::size_t>(n);
            } else if (arg == "--password-cost") {
                // The bounds and the message come from the same two constants, so they stay in
                // step when the range changes.
                if (!Number(v, Sim::kMinPasswordCost, Sim::kMaxPasswordCost, n))
                    return Fail("--password-cost takes " + std::to_string(Sim::kMinPasswordCost) + " to " +
                                std::to_string(Sim::kMaxPasswordCost));
                options.core.passwordCost = static_cast<int>(n);
            } else if (arg == "--login-timeout") {
                if (!Number(v, 0, 86400, n)) return Fail("--login-timeout takes 0 to 86400 seconds");
                options.loginTimeoutSeconds = static_cast<int>(n);
            } else {
                // What is left here is --speed, the only name in the list above without a branch
                // of its own.
                char* end = nullptr;
                double speed = std::strtod(v, &end);
                // Written as a negated range so that "nan" is refused too: every comparison with
                // it is false. An empty value gives 0 and fails the same test, and "2x" is caught
                // by the character left at end.
                if (*end || !(speed > 0 && speed <= 1000)) return Fail("--speed takes a number above 0, at most 1000");
                options.speed = speed;
            }
        } else {
            return Fail("unknown option " + arg + " (see --help)");
        }
    }

    std::string error;
    // The file beside the program is optional, so it is used only when it can be read; otherwise
    // configFile stays empty and the built-in configuration serves. A file named by --config is
    // not tested here, so that a failure to load it ends the start instead of falling back
    // silently.
    if (configFile.empty()) {
        std::string beside = ProgramFolder() + "/sim/simbroker.xml";
        if (::access(beside.c_str(), R_OK) == 0) configFile = beside;
    }
    if (!configFile.empty() && !Sim::LoadConfig(configFile, options.config, error)) return Fail(error);
    // The passwords read are kept only as hashes, and what the calls that read them left on
    // the stack goes.
    if (!Sim::HashConfiguredPasswords(options.config, error)) return Fail(error);
    Platform::ScrubStack();
    Sim::Log(configFile.empty() ? "built-in configuration" : "configuration " + configFile);
    // Loaded before the broker is built, as the calendar is part of the options it is given.
    if (!LoadCalendar(calendarFile, options.core.calendar, error)) return Fail(error);

    // Each client and each open journal takes a file descriptor: as many as allowed.
    rlimit files{};
    // Raises the soft limit to the hard one, which needs no privilege. If either call fails the
    // start goes on with the limit there is. It comes before the broker is started, so that its
    // descriptors fall under the new limit.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals are taken by sigwait below, not by handlers on the broker's thread; the
    // broker's thread raises SIGUSR1 when the broker ends on its own.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // Must come before the broker is built and started: a new thread inherits the mask of the one
    // that creates it. Were a thread to run with these signals unblocked, one of them could be
    // delivered there, and its default action would end the process without the Stop below.
    // sigwait also needs them blocked in the thread that waits.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Set on the broker's thread and read on this one, hence atomic. It is declared before the
    // broker, so it is destroyed after it and the callback's reference stays valid for as long as
    // the broker lives.
    std::atomic<bool> ended{false};
    // The flag is set before the signal is raised: in the other order the loop below could wake,
    // find ended still false and go back to waiting, with no second signal to come.
    options.ended = [&ended] {
        ended = true;
        ::kill(::getpid(), SIGUSR1);
    };

    Sim::Broker broker(options);
    // A broker that cannot start ends the program with status 2, before the line that announces
    // its fronts is printed.
    if (!broker.Start(error)) return Fail(error);
    std::printf("vxsimbroker: trading front %s, market-data front %s, trading day %s\n", broker.TradeFront().c_str(),
                broker.MdFront().c_str(), broker.TradingDay().c_str());
    // Output to a pipe or a file is buffered in blocks, so without the flush a script waiting for
    // this line would not see it while the broker runs.
    std::fflush(stdout);
    int signal = 0;
    // A SIGUSR1 sent from outside while the broker is still running finds ended false and is
    // ignored. SIGINT and SIGTERM leave the loop at once, whatever the flag says.
    do sigwait(&signals, &signal);
    while (signal == SIGUSR1 && !ended);
    // After the loop SIGUSR1 can only mean that ended was set, that is, that the broker ended on
    // its own. It is still stopped before the message, and status 3 tells a calling script this
    // end from an ordinary one.
    if (signal == SIGUSR1) {
        broker.Stop();
        std::fprintf(stderr,
                     "vxsimbroker: ended: its data folder %s, or a journal in it, is no longer what it kept (see "
                     "above)\n",
                     options.core.dataDir.c_str());
        return 3;
    }
    // Only SIGINT and SIGTERM are left at this point, so the two names cover every case.
    Sim::Log(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    // The signals are still blocked here, so a second Ctrl+C stays pending and does not cut the
    // stop short.
    broker.Stop();
    return 0;
}
