// The broker's thread, its fronts and the market ticker.
#include "sim/Broker.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "platform/PortListener.h"
#include "sim/EventLoop.h"
#include "sim/MdFront.h"
#include "sim/Processes.h"
#include "sim/SimLog.h"
#include "sim/TickSchedule.h"
#include "sim/TradeFront.h"

namespace Sim {

namespace {

// What to do about a port something else listens on, by who that is: this user's own
// broker on the same data folder already serves it; any other holder leaves other ports.
std::string PortTakenAdvice(int port, const std::string& dataDir) {
    const std::string otherPorts = "start this broker on free ports with --trade-port N --md-port M, and give the "
                                   "terminal's server those ports (代理及服务器配置)";
    const int pid = ProcessListeningOn(port);
    if (pid <= 0 && !Platform::LoopbackListener(port)) {
        // Nothing listens there: a connection has the port as its own.
        if (const std::optional<std::string> state = Platform::PortConnectionState(port))
            return Platform::IsClosingState(*state)
                       ? ". No program listens on the port: a connection that is closing still holds it (TCP " + *state +
                             "), and the system frees the port once it has closed, within minutes: start this broker again "
                             "then, or " + otherPorts
                       : ". No program listens on the port: a connection of this machine has it as its own port (TCP " +
                             *state + "): start this broker again once that connection has ended, or " + otherPorts;
    }
    if (pid <= 0 || ProgramOfProcess(pid) != "vxsimbroker")
        return ". Another program holds the port (another user's vxsimbroker, say): " + otherPorts;
    const std::string held = DataFolderHeldBy(pid), process = "process " + std::to_string(pid);
    if (!held.empty() && !dataDir.empty() && held == FullFolderPath(dataDir))
        return ". The port is held by this user's own vxsimbroker (" + process + ") on this same data folder " + held +
               ": that broker already serves the folder's accounts. Use it, or stop it before starting another "
               "broker on the folder";
    return ". The port is held by this user's own vxsimbroker (" + process + ", " +
           (held.empty() ? std::string("no data folder") : "data folder " + held) + "): " + otherPorts;
}

}  // namespace

struct Broker::Impl {
    explicit Impl(BrokerOptions o)
        : options(std::move(o)),
          core(options.config, options.core,
               options.manualClock ? SimClock::Manual(options.clockStart ? options.clockStart
                                                                          : SimClock::Real().Now())
                                   : SimClock::Real(options.speed, options.clockStart)),
          passwords([this](std::function<void()> work) { loop.Post([this, work] { Answer(work); }); },
                    core.Logins(), options.core.passwordCost),
          tradeProtocol(core, passwords, options.maxQueriesInFlight, options.heartbeatSeconds,
                        SessionsPerInvestor(options)),
          mdProtocol(core, passwords, options.heartbeatSeconds, SessionsPerInvestor(options)) {
        // The market-data front logs in with the trading password too.
        tradeProtocol.SetPasswordChangeListener(
            [this](const Account& account, const std::string& why) { mdProtocol.EndSessionsOf(account, why); });
    }

    // One investor never takes more than half of a front's connections.
    static std::size_t SessionsPerInvestor(const BrokerOptions& o) {
        return std::max<std::size_t>(1, std::min(o.maxSessionsPerInvestor, o.maxConnections / 2));
    }

    BrokerOptions options;
    EventLoop loop;
    BrokerCore core;
    PasswordChecks passwords;
    Sim::TradeFront tradeProtocol;
    Sim::MdFront mdProtocol;
    OutputGate gate;  // answers wait for the journals' flush (--fsync)
    std::unique_ptr<FrontServer> tradeServer, mdServer;
    std::uint64_t ticker = 0;
    std::chrono::steady_clock::time_point nextTick{};
    std::thread thread;
    bool running = false;

    void ScheduleTick() {
        if (options.manualClock) return;
        auto period = std::chrono::milliseconds(std::max(10, static_cast<int>(500 / options.speed)));
        nextTick = NextTickAt(nextTick, std::chrono::steady_clock::now(), period);
        ticker = loop.At(nextTick, [this] {
            Tick();
            ScheduleTick();
        });
    }

    // A tick's quotes reach a subscriber in one write, as one burst: the first alone
    // and the rest after it would reach the client's screen in two goes.
    void Tick() {
        mdServer->WriteTogether([this] { core.Tick(); });
        passwords.FlushLog();
    }

    // What a request sends once its passwords are checked goes out to a client in one
    // write, as when a request is served at once.
    void Answer(const std::function<void()>& work) {
        tradeServer->WriteTogether([&] { mdServer->WriteTogether(work); });
    }

    // The data folder, or a journal of it, left its path: the trading sessions are told and
    // closed, nothing more is served, and the folder is let go.
    void End() {
        loop.Cancel(ticker);
        tradeProtocol.Farewell("柜台的数据目录或其中的文件已被移走、替换或删除，柜台停止服务：最近的请求未被受理，"
                               "其结果以柜台重新启动后的查询为准。");
        tradeServer->Stop();
        mdServer->Stop();
        mdProtocol.Reset();
        core.Abandon();
        if (options.ended) options.ended();
    }

    template <class F>
    void Call(F&& work) {
        if (!running) return;
        if (thread.get_id() == std::this_thread::get_id()) {
            work();
            return;
        }
        std::promise<void> done;
        loop.Post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }
};

Broker::Broker(BrokerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Broker::~Broker() { Stop(); }

bool Broker::Start(std::string& error) {
    Impl& d = *impl_;
    if (d.running) return true;
    if (!d.core.Open(error)) return false;
    FrontLimits limits;
    limits.heartbeatSeconds = d.options.heartbeatSeconds;
    limits.maxConnections = d.options.maxConnections;
    limits.loginTimeoutSeconds = d.options.loginTimeoutSeconds;
    limits.promptLoginSeconds = d.options.promptLoginSeconds;
    limits.maxUnsentBytes = d.options.maxUnsentBytes;
    d.tradeServer = std::make_unique<FrontServer>(d.loop, d.tradeProtocol, "trading front", limits, &d.gate);
    limits.maxUnsentBytes = d.options.maxUnsentQuoteBytes;
    d.mdServer = std::make_unique<FrontServer>(d.loop, d.mdProtocol, "market-data front", limits, &d.gate);
    bool taken = false;
    if (!d.tradeServer->Listen(d.options.listenAddress, d.options.tradePort, error, &taken) ||
        !d.mdServer->Listen(d.options.listenAddress, d.options.mdPort, error, &taken)) {
        if (taken)
            error += PortTakenAdvice(d.tradeServer->Port() == 0 ? d.options.tradePort : d.options.mdPort,
                                     d.options.core.dataDir);
        d.core.Close();
        return false;
    }
    d.core.SetQuoteListener([&d](int index) { d.mdProtocol.Publish(index); });
    // One end of a batch (a flush of the journals, the folder and the journals written
    // asked after) serves the records of every request handled in the loop's round, or
    // since the batch's early end (below); no client is answered in between, and none at
    // all when the folder is gone.
    d.core.SetBatchScheduler([&d] {
        d.gate.Close();
        d.loop.AtRoundEnd([&d] {
            // An open gate says the batch already ended early and nothing was written since:
            // every write closes the gate (it calls this scheduler), and only an end whose
            // check found the folder and the journals in place opens it.
            if (!d.gate.Closed()) return;
            if (d.core.EndBatch())
                d.gate.Open();
            else
                d.End();
        });
    });
    // Without --fsync the end of a batch costs a few questions to the file system: a
    // client's answers need not wait in memory for the loop's round to end, and the end of
    // each read of its requests (or a write's worth of answers) ends the batch early.
    d.gate.SetEarlyEnd([&d] {
        if (d.core.SyncWrites() || !d.core.EndBatch()) return false;  // a failed end is the round's to act on
        d.gate.Open();
        return true;
    });
    d.core.SetSessionCloser([&d](const std::string& why) {
        d.tradeServer->CloseAll(why);
        d.mdServer->CloseAll(why);
        d.mdProtocol.Reset();
    });
    d.ScheduleTick();
    d.running = true;
    d.thread = std::thread([&d] { d.loop.Run(); });
    Log("trading front " + TradeFront() + ", market-data front " + MdFront());
    return true;
}

void Broker::Stop() {
    Impl& d = *impl_;
    if (!d.running) return;
    d.Call([&d] {
        d.loop.Cancel(d.ticker);
        d.tradeServer->Stop();
        d.mdServer->Stop();
        d.core.Close();
    });
    d.loop.Stop();
    if (d.thread.joinable()) d.thread.join();
    // What they would answer has no session to go to any more.
    d.passwords.Stop();
    d.running = false;
    Log("stopped");
}

bool Broker::Running() const { return impl_->running; }
int Broker::TradePort() const { return impl_->tradeServer ? impl_->tradeServer->Port() : 0; }
int Broker::MdPort() const { return impl_->mdServer ? impl_->mdServer->Port() : 0; }

std::string Broker::TradeFront() const {
    return "tcp://" + impl_->options.listenAddress + ":" + std::to_string(TradePort());
}

std::string Broker::MdFront() const {
    return "tcp://" + impl_->options.listenAddress + ":" + std::to_string(MdPort());
}

std::string Broker::TradingDay() {
    std::string day;
    impl_->Call([&] { day = impl_->core.TradingDay(); });
    return day;
}

void Broker::AdvanceTime(TimeMs milliseconds) {
    impl_->Call([&] {
        impl_->core.Clock().Advance(milliseconds);
        impl_->Tick();
    });
}

void Broker::RollToNextDay() {
    impl_->Call([&] { impl_->core.RollTo(NextTradingDay(impl_->core.TradingDay(), impl_->core.GetCalendar())); });
}

void Broker::SetExchangeStatus(const std::string& exchange, char status) {
    impl_->Call([&] { impl_->core.SetExchangeStatus(exchange, status); });
}

void Broker::PushTradingNotice(const std::string& investor, const std::string& utf8Text) {
    impl_->Call([&] { impl_->tradeProtocol.PushTradingNotice(investor, utf8Text); });
}

void Broker::DropTradeSessions() {
    impl_->Call([&] { impl_->tradeServer->CloseAll("dropped by the operator"); });
}

void Broker::DropMdSessions() {
    impl_->Call([&] { impl_->mdServer->CloseAll("dropped by the operator"); });
}

void Broker::SetFrontSeam(IFrontSeam* seam) {
    impl_->Call([&] {
        impl_->tradeProtocol.SetSeam(seam);
        impl_->tradeServer->SetSeam(seam, FrontKind::Trading);
        impl_->mdServer->SetSeam(seam, FrontKind::MarketData);
    });
}

void Broker::Run(const std::function<void(BrokerCore&)>& work) {
    impl_->Call([&] { work(impl_->core); });
}

}  // namespace Sim
