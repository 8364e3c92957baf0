// vxlogin: logs in to a broker without a window. It starts the dispatcher, the trading
// core with its gateway and the node factory, runs the login graph "LOGIN_Process" as
// the login dialog would, prints the progress and the outcome, and on success what the
// core loaded. Without options it logs in to the simulated broker on this machine
// (vxsimbroker's default ports) with its demo account; --sim starts one in-process.
#include <boost/tuple/tuple.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/VxCore.h"
#include "datatype/VxAccount.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/BrokenPipe.h"
#include "platform/MaskedSecret.h"
#include "platform/MessageCore.h"
#include "platform/OneHeap.h"
#include "settings/TradingCalendarFiles.h"
#include "sim/Broker.h"
#include "vxnodes/VxNodeFactory.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using namespace VxDataType;

namespace {

const char* kUsage = R"(用法: vxlogin [选项]
通过登录流程图登录期货公司，并列出终端载入的内容。
  --front 地址            交易前置，可重复（默认 tcp://127.0.0.1:41205）
  --md-front 地址         行情前置，可重复（默认 tcp://127.0.0.1:41213）
  --broker 代码           期货公司代码（默认 9999）
  --user 代码             投资者代码（默认 000001）
  --password-file 文件    从文件的第一行读交易密码（文件为 - 时读标准输入）
                          （默认：演示账户的密码；设置了环境变量 VX_PASSWORD 时用它）
  --password 密码         交易密码；命令行参数本机的每个用户都看得到（ps），
                          请改用 --password-file
  --one-time-password-file 文件
                          从文件的第一行读动态口令（文件为 - 时读标准输入；密码
                          和口令都从标准输入读时，按选项的先后各读一行）
                          （默认：设置了环境变量 VX_ONE_TIME_PASSWORD 时用它）
  --one-time-password 口令
                          动态口令；同 --password，请改用 --one-time-password-file
  --sim                   在本进程中以空闲端口启动模拟柜台并登录（此时不用所给的前置）
  --confirm-settlement    显示结算单时确认
  --timeout 秒数          超过这段时间就放弃（默认 60）
  --help                  显示本说明
退出码: 0 已登录，1 登录失败，2 程序无法运行。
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

// The first line of the file (standard input for "-"), without its line end; false when
// it cannot be read. A file that others than its owner may read is read, and warned of as
// ssh warns of a private key's: the password in it is every such user's to read.
bool ReadPasswordFile(const std::string& path, std::string& password) {
    FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "re");
    if (!file) return false;
    struct stat st {};
    if (file != stdin && ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        std::fprintf(stderr,
                     "vxlogin: 警告: 密码文件 %s 的权限为 %04o，过于宽松：本机的其他用户也能读到其中的密码。"
                     "请用 chmod 600 %s 使它只有自己能读写。\n",
                     path.c_str(), static_cast<unsigned>(st.st_mode & 07777), path.c_str());
    Platform::WipeString(password);
    for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) password += static_cast<char>(c);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    const bool read = !std::ferror(file);
    if (file != stdin) std::fclose(file);
    return read;
}

// Options that take no value; every other option takes the argument after it.
bool TakesNoValue(const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "--sim" || arg == "--confirm-settlement";
}

// The options whose value is a secret, and the option that reads it from a file instead.
struct SecretOption {
    const char* given;
    const char* file;
};
constexpr SecretOption kSecretOptions[] = {{"--password", "--password-file"},
                                           {"--one-time-password", "--one-time-password-file"}};

// Secrets given on the command line leave it: the program runs itself again once, each
// secret in a pipe of its own that it reads as a password file ("--password-file
// /dev/fd/N" in the place of "--password PASSWORD"), so that what ps shows of the command
// line holds neither a secret nor a blank of its length. Returns when there is none, or
// when that cannot be done (each secret is then blanked where it stood once it is read,
// its length still shown).
void RunAgainWithoutTheSecrets(int argc, char** argv) {
    std::vector<std::string> args = {argv[0]};
    std::vector<int> readEnds;
    bool moved = false, failed = false, refused = false;
    for (int i = 1; i < argc && !failed && !refused; ++i) {
        args.emplace_back(argv[i]);
        if (TakesNoValue(argv[i]) || i + 1 >= argc) continue;
        const char* value = argv[++i];
        const SecretOption* secret = nullptr;
        for (const SecretOption& option : kSecretOptions)
            if (args.back() == option.given) secret = &option;
        if (!secret) {
            args.emplace_back(value);
            continue;
        }
        // One with a line end is refused when the options are read.
        refused = std::strpbrk(value, "\r\n") != nullptr;
        int pipeEnds[2];
        if (refused) break;
        if (std::strlen(value) >= PIPE_BUF || ::pipe(pipeEnds) != 0) {
            failed = true;
            break;
        }
        std::string line = std::string(value) + "\n";
        failed = ::write(pipeEnds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size());
        Platform::WipeString(line);
        ::close(pipeEnds[1]);
        readEnds.push_back(pipeEnds[0]);
        args.back() = secret->file;
        args.push_back("/dev/fd/" + std::to_string(pipeEnds[0]));
        moved = true;
    }
    if (moved && !failed && !refused) {
        std::vector<char*> pointers;
        for (std::string& arg : args) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        ::execv("/proc/self/exe", pointers.data());
    }
    for (int fd : readEnds) ::close(fd);
    if (failed || (moved && !refused))
        std::fprintf(stderr, "vxlogin: 无法不带密码重新运行本程序，命令行中的密码已抹去，但 ps 仍能看出它的长度\n");
}

// A secret given on the command line: kept, and blanked where it stood.
int TakeSecret(char* arg, std::string& secret) {
    std::string value = arg;
    ::explicit_bzero(arg, std::strlen(arg));
    if (value.find_first_of("\r\n") != std::string::npos) {
        Platform::WipeString(value);
        return Fail("密码中不能有换行符");
    }
    Platform::WipeString(secret);
    secret.swap(value);
    return 0;
}

// 0 to go on, else the exit status.
int ReadOptions(int argc, char** argv, Options& options) {
    RunAgainWithoutTheSecrets(argc, argv);
    if (const char* password = std::getenv("VX_PASSWORD")) options.password = password;
    if (const char* code = std::getenv("VX_ONE_TIME_PASSWORD")) options.oneTimePassword = code;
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
        if (i + 1 >= argc) return Fail("未知选项或缺少取值: " + arg + "（见 --help）");
        if (arg == "--password" || arg == "--one-time-password") {
            if (const int status = TakeSecret(argv[++i], arg == "--password" ? options.password : options.oneTimePassword))
                return status;
            continue;
        }
        std::string value = argv[++i];
        if (arg == "--front")
            options.tradeFronts.push_back(value);
        else if (arg == "--md-front")
            options.mdFronts.push_back(value);
        else if (arg == "--broker")
            options.broker = value;
        else if (arg == "--user")
            options.user = value;
        else if (arg == "--password-file") {
            if (!ReadPasswordFile(value, options.password)) return Fail("无法读取密码文件 " + value);
        } else if (arg == "--one-time-password-file") {
            if (!ReadPasswordFile(value, options.oneTimePassword)) return Fail("无法读取动态口令文件 " + value);
        } else if (arg == "--timeout") {
            char* end = nullptr;
            const long seconds = std::strtol(value.c_str(), &end, 10);
            if (*end || seconds < 1 || seconds > 3600) return Fail("--timeout 的取值为 1 到 3600 秒");
            options.timeoutSeconds = static_cast<int>(seconds);
        } else
            return Fail("未知选项 " + arg + "（见 --help）");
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
    std::printf("合约: %zu\n", core.Instruments().size());
    std::printf("持仓: %d\n", positions);
    std::printf("报单: %zu\n", core.Orders().size());
    std::printf("成交: %zu\n", core.Trades().size());
    const CVxStructAccount& account = core.GetAccount();
    std::printf("动态权益: %s（静态权益 %s，可用资金 %s）%s\n", account.GetDynamicEquity().ToString().c_str(),
                account.GetStaticEquity().ToString().c_str(), account.GetAvailable().ToString().c_str(),
                ratesArrived ? "" : " 初步数字：尚未收到全部保证金率和手续费率");
}

int Run(Options options) {
    std::unique_ptr<Sim::Broker> broker;
    if (options.sim) {
        // The exchanges' calendar of the terminal beside this program, as a broker started
        // here reads it.
        Sim::BrokerOptions brokerOptions;
        brokerOptions.core.calendar = Utility::LoadTradingCalendar();
        broker = std::make_unique<Sim::Broker>(std::move(brokerOptions));
        std::string error;
        if (!broker->Start(error)) return Fail("无法启动模拟柜台: " + error);
        options.tradeFronts = {broker->TradeFront()};
        options.mdFronts = {broker->MdFront()};
        std::printf("模拟柜台: 交易前置 %s，行情前置 %s\n", broker->TradeFront().c_str(), broker->MdFront().c_str());
    }

    // No cache file: a headless login leaves the user's files alone.
    CVxCore::CreateInstance(nullptr, "");
    CVxNodeFactory* factory = CVxNodeFactory::GetInstance();
    if (!factory->GetGraphFileError().empty())
        return Fail("无法读取节点图: " + factory->GetGraphFileError());

    Dispatcher::CDispatcherAgentWindow windows("vxlogin");
    Outcome outcome;
    Watch(windows, outcome);
    const auto login = boost::make_tuple(options.tradeFronts, options.mdFronts, CVxTypeBrokerID(options.broker),
                                         CVxTypeUserID(options.user), CVxTypePassword(options.password),
                                         CVxTypePassword(options.oneTimePassword));
    Platform::WipeString(options.password);
    Platform::WipeString(options.oneTimePassword);
    CVxNode* instance = factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(login), CTopic(), "", nullptr);
    if (!instance) return Fail("节点图中没有 \"LOGIN_Process\"");
    const long id = instance->GetId();

    int status = 1;
    if (!PumpUntil([&] { return outcome.done; }, options.timeoutSeconds)) {
        std::printf("登录失败: 登录超时 (%d 秒)\n", options.timeoutSeconds);
    } else if (!outcome.success) {
        std::printf("登录失败: %s (%d)\n", outcome.error.text.c_str(), outcome.error.code);
    } else {
        status = 0;
        std::printf("登录成功\n");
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
    Platform::SurviveBrokenPipes();
    Options options;
    if (int status = ReadOptions(argc, argv, options)) return status < 0 ? 0 : status;
    return Run(std::move(options));
}
