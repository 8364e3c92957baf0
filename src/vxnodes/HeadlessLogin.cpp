// vxlogin: logs in to a broker without a window. It starts the dispatcher, the trading
// core with its gateway and the node factory, runs the login graph "LOGIN_Process" as
// the login dialog would, prints the progress and the outcome, and on success what the
// core loaded. Without options it logs in to the simulated broker on this machine
// (vxsimbroker's default ports) with its demo account; --sim starts one in-process.
#include <boost/tuple/tuple.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/VxCore.h"
#include "datatype/VxAccount.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"
#include "platform/OneHeap.h"
#include "sim/Broker.h"
#include "vxnodes/VxNodeFactory.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using namespace VxDataType;

namespace {

const char* kUsage = R"(Usage: vxlogin [options]
Logs in to a broker through the login graph and prints what the terminal loaded.
  --front ADDRESS         trading front, may be repeated (default tcp://127.0.0.1:41205)
  --md-front ADDRESS      market-data front, may be repeated (default tcp://127.0.0.1:41213)
  --broker ID             broker id (default 9999)
  --user ID               investor id (default 000001)
  --password TEXT         trading password (default: the demo account's); the environment
                          variable VX_PASSWORD, when set, is used instead of the default
  --one-time-password TEXT
  --sim                   start a simulated broker in this process on free ports and log
                          in to it (the fronts given are then ignored)
  --confirm-settlement    confirm the day's settlement statement when it is shown
  --timeout SECONDS       give up after this long (default 60)
  --help                  this text
Exit status: 0 logged in, 1 the login failed, 2 the program could not run.
)";

struct Options {
    std::vector<std::string> tradeFronts, mdFronts;
    std::string broker = "9999", user = "000001", password = "123456", oneTimePassword;
    bool sim = false, confirmSettlement = false;
    int timeoutSeconds = 60;
};

int Fail(const std::string& text) {
    std::fprintf(stderr, "vxlogin: %s\n", text.c_str());
    return 2;
}

// 0 to go on, else the exit status.
int ReadOptions(int argc, char** argv, Options& options) {
    if (const char* password = std::getenv("VX_PASSWORD")) options.password = password;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (arg == "--sim") {
            options.sim = true;
            continue;
        }
        if (arg == "--confirm-settlement") {
            options.confirmSettlement = true;
            continue;
        }
        if (i + 1 >= argc) return Fail("unknown option or missing value: " + arg + " (see --help)");
        const std::string value = argv[++i];
        if (arg == "--front")
            options.tradeFronts.push_back(value);
        else if (arg == "--md-front")
            options.mdFronts.push_back(value);
        else if (arg == "--broker")
            options.broker = value;
        else if (arg == "--user")
            options.user = value;
        else if (arg == "--password")
            options.password = value;
        else if (arg == "--one-time-password")
            options.oneTimePassword = value;
        else if (arg == "--timeout") {
            char* end = nullptr;
            const long seconds = std::strtol(value.c_str(), &end, 10);
            if (*end || seconds < 1 || seconds > 3600) return Fail("--timeout takes 1 to 3600 seconds");
            options.timeoutSeconds = static_cast<int>(seconds);
        } else
            return Fail("unknown option " + arg + " (see --help)");
    }
    if (options.tradeFronts.empty()) options.tradeFronts.push_back("tcp://127.0.0.1:41205");
    if (options.mdFronts.empty()) options.mdFronts.push_back("tcp://127.0.0.1:41213");
    return 0;
}

// What the windows would be told, as the login sees it.
struct Outcome {
    bool done = false, success = false, statementShown = false;
    int confirmation = 0;  // 1 confirmed, 2 refused
    CVxTypeMsg error;
};

void Watch(Dispatcher::CDispatcherAgent& agent, Outcome& outcome) {
    agent.Subscribe<void(const std::string&)>(CTopic(Item("GUI_DialogLogin", "Progress")), [](const std::string& text) {
        if (!text.empty()) std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    });
    agent.Subscribe<void()>(CTopic(Item("GUI_Message", "LoginSuccess")), [&outcome] {
        outcome.done = true;
        outcome.success = true;
    });
    agent.Subscribe<void(const CVxTypeMsg&)>(CTopic(Item("GUI_Message", "LoginFailed")),
                                             [&outcome](const CVxTypeMsg& error) {
                                                 outcome.done = true;
                                                 outcome.error = error;
                                             });
    agent.Subscribe<void()>(CTopic(Item("GUI_DialogSettlementInfo", "Show")),
                            [&outcome] { outcome.statementShown = true; });
    // The confirmation's answer or error (the error also reaches the message box).
    agent.Subscribe<void()>(CTopic(Item("CThostApiGateway", "OnRspSettlementInfoConfirm")),
                            [&outcome] { outcome.confirmation = 1; });
    for (const char* error : {"OnRspSettlementInfoConfirm", "ReqSettlementInfoConfirm"})
        agent.Subscribe<void()>(CTopic(Item("CThostApiGatewayError", error)), [&outcome] { outcome.confirmation = 2; });
    agent.Subscribe<void(const CVxTypeMsg&)>(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)), [](const CVxTypeMsg& m) {
        std::printf("%s%s%s\n", m.title.c_str(), m.title.empty() ? "" : ": ", m.text.c_str());
    });
}

bool PumpUntil(const std::function<bool()>& done, int seconds) {
    return Platform::PumpUntil(done, std::chrono::seconds(seconds));
}

// Whether the core's money is final: the start-up data is in and every margin and
// commission rate the positions and orders need has been answered (until then margins
// and commissions count as nothing, and the available funds read too high).
bool RatesArrived() {
    const CVxCore& core = CVxCore::GetInstance();
    return core.IsAllInited() && core.PendingMarginRates().empty() && core.PendingCommissionRates().empty();
}

// Prints what the core holds after the login; money without all its rates is marked.
void PrintLoaded(bool ratesArrived) {
    CVxCore& core = CVxCore::GetInstance();
    int positions = 0;
    for (const auto& entry : core.Positions()) positions += !entry.second.Position.IsZero();
    std::printf("instruments: %zu\n", core.Instruments().size());
    std::printf("positions: %d\n", positions);
    std::printf("orders: %zu\n", core.Orders().size());
    std::printf("trades: %zu\n", core.Trades().size());
    const CVxStructAccount& account = core.GetAccount();
    std::printf("balance: %s (static %s, available %s)%s\n", account.GetDynamicEquity().ToString().c_str(),
                account.GetStaticEquity().ToString().c_str(), account.GetAvailable().ToString().c_str(),
                ratesArrived ? "" : " preliminary: not every margin and commission rate has arrived");
}

int Run(Options options) {
    std::unique_ptr<Sim::Broker> broker;
    if (options.sim) {
        broker = std::make_unique<Sim::Broker>(Sim::BrokerOptions());
        std::string error;
        if (!broker->Start(error)) return Fail("cannot start the simulated broker: " + error);
        options.tradeFronts = {broker->TradeFront()};
        options.mdFronts = {broker->MdFront()};
        std::printf("simulated broker at %s and %s\n", broker->TradeFront().c_str(), broker->MdFront().c_str());
    }

    // No cache file: a headless login leaves the user's files alone.
    CVxCore::CreateInstance(nullptr, "");
    CVxNodeFactory* factory = CVxNodeFactory::GetInstance();
    if (!factory->GetGraphFileError().empty())
        return Fail("cannot read the node graphs: " + factory->GetGraphFileError());

    Dispatcher::CDispatcherAgentWindow windows("vxlogin");
    Outcome outcome;
    Watch(windows, outcome);
    const auto login = boost::make_tuple(options.tradeFronts, options.mdFronts, CVxTypeBrokerID(options.broker),
                                         CVxTypeUserID(options.user), CVxTypePassword(options.password),
                                         CVxTypePassword(options.oneTimePassword));
    CVxNode* instance = factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(login), CTopic(), "", nullptr);
    if (!instance) return Fail("the node graphs have no \"LOGIN_Process\"");
    const long id = instance->GetId();

    int status = 1;
    if (!PumpUntil([&] { return outcome.done; }, options.timeoutSeconds)) {
        std::printf("LoginFailed: 登录超时 (%d 秒)\n", options.timeoutSeconds);
    } else if (!outcome.success) {
        std::printf("LoginFailed: %s (%d)\n", outcome.error.text.c_str(), outcome.error.code);
    } else {
        status = 0;
        std::printf("LoginSuccess\n");
        // The graph shows the statement right after the login when it is not confirmed.
        PumpUntil([&] { return outcome.statementShown || !factory->FindInstance(id); }, 5);
        if (outcome.statementShown && options.confirmSettlement) {
            windows.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
            PumpUntil([&] { return outcome.confirmation != 0; }, 35);
            std::printf("%s\n", outcome.confirmation == 1 ? "结算单已确认" : "结算单确认失败");
        } else if (outcome.statementShown) {
            std::printf("结算单未确认 (--confirm-settlement 确认)\n");
        }
        PrintLoaded(PumpUntil(RatesArrived, options.timeoutSeconds));
    }
    std::fflush(stdout);
    factory->DestroyInstance(id);
    CVxCore::Shutdown();
    Platform::PumpMessages();
    if (broker) broker->Stop();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Platform::UseOneHeap();  // before any thread starts
    Options options;
    if (int status = ReadOptions(argc, argv, options)) return status < 0 ? 0 : status;
    return Run(std::move(options));
}
