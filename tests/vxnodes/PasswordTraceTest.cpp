// A log-in leaves no copy of the trading password in the terminal's memory. The shipped
// login graph, the trading core and the gateway log in, as the login dialog starts them,
// against a simulated broker in a process of its own (the broker must know the password
// and keeps its own copies); once the login instance has ended, every private writable
// mapping of this process (heap, thread stacks, the libraries' data, freed memory
// included) is searched for the password as typed (UTF-8) and as UTF-16. The test holds
// the password only masked, so that its search cannot find itself.
#include <boost/tuple/tuple.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "LibraryFixture.h"
#include "MorningBroker.h"
#include "Sanitizer.h"
#include "api/ApiGateway.h"
#include "sim/Broker.h"
#include "vxnodes/VxNodeFactory.h"

using namespace NodesTest;
using namespace VxDataType;

namespace {

constexpr unsigned char kMask = 0xA5;
constexpr int kPasswordLength = 14;

// The password, masked at compile time: no byte of it as typed is in the program.
struct MaskedPassword {
    unsigned char bytes[kPasswordLength];
};
constexpr MaskedPassword Mask(const char (&text)[kPasswordLength + 1]) {
    MaskedPassword masked{};
    for (int i = 0; i < kPasswordLength; ++i) masked.bytes[i] = static_cast<unsigned char>(text[i]) ^ kMask;
    return masked;
}
constexpr MaskedPassword kPassword = Mask("Tr4ce-pw=91xQz");

// Unmasks the password into `out`, which the caller overwrites after use.
void Unmask(char (&out)[kPasswordLength + 1]) {
    for (int i = 0; i < kPasswordLength; ++i) out[i] = static_cast<char>(kPassword.bytes[i] ^ kMask);
    out[kPasswordLength] = '\0';
}

// A found copy: the mapping it lies in and the form found.
struct Trace {
    std::string mapping;
    const char* form;
};

// Whether the password starts at `at` (`step` 1: UTF-8, 2: UTF-16, each character
// followed by a zero byte).
__attribute__((no_sanitize("address"))) bool PasswordAt(const unsigned char* at, const unsigned char* end, int step) {
    if (end - at < kPasswordLength * step) return false;
    for (int i = 0; i < kPasswordLength; ++i) {
        if ((at[i * step] ^ kMask) != kPassword.bytes[i]) return false;
        if (step == 2 && at[i * step + 1] != 0) return false;
    }
    return true;
}

__attribute__((no_sanitize("address"))) void SearchRange(const unsigned char* begin, const unsigned char* end,
                                                         const std::string& mapping, std::vector<Trace>& found) {
    const unsigned char first = kPassword.bytes[0];
    for (const unsigned char* at = begin; at < end; ++at) {
        if ((*at ^ kMask) != first) continue;
        if (PasswordAt(at, end, 1)) found.push_back({mapping, "UTF-8"});
        if (PasswordAt(at, end, 2)) found.push_back({mapping, "UTF-16"});
    }
}

// Every copy in the private writable mappings of this process.
std::vector<Trace> SearchMemory() {
    std::vector<std::string> lines;
    {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) lines.push_back(line);
    }
    std::vector<Trace> found;
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        // Readable, writable and private: what the process wrote itself.
        if (perms.size() < 4 || perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') continue;
        const auto dash = range.find('-');
        const auto begin = reinterpret_cast<const unsigned char*>(std::stoull(range.substr(0, dash), nullptr, 16));
        const auto end = reinterpret_cast<const unsigned char*>(std::stoull(range.substr(dash + 1), nullptr, 16));
        SearchRange(begin, end, path.empty() ? "anonymous" : path, found);
    }
    return found;
}

// The simulated broker in a child process, knowing the password.
class BrokerProcess {
public:
    bool Start() {
        int ports[2], hold[2];
        if (::pipe(ports) != 0 || ::pipe(hold) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::close(ports[0]);
            ::close(hold[1]);
            ::_exit(RunBroker(ports[1], hold[0]));
        }
        ::close(ports[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        std::array<int, 2> numbers{};
        const bool read = ::read(ports[0], numbers.data(), sizeof numbers) == sizeof numbers;
        ::close(ports[0]);
        tradePort_ = numbers[0];
        mdPort_ = numbers[1];
        return read && tradePort_ > 0 && mdPort_ > 0;
    }
    ~BrokerProcess() {
        if (pid_ <= 0) return;
        ::close(hold_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::string TradeFront() const { return "tcp://127.0.0.1:" + std::to_string(tradePort_); }
    std::string MdFront() const { return "tcp://127.0.0.1:" + std::to_string(mdPort_); }

private:
    // The child: serves until the parent closes its end of `hold`.
    static int RunBroker(int portsOut, int hold) {
        Sim::BrokerOptions options = VxTest::MorningBrokerOptions();
        char password[kPasswordLength + 1];
        Unmask(password);
        options.config.investors.at(0).password = password;
        Sim::Broker broker(std::move(options));
        std::string error;
        if (!broker.Start(error)) return 1;
        const std::array<int, 2> numbers{broker.TradePort(), broker.MdPort()};
        if (::write(portsOut, numbers.data(), sizeof numbers) != sizeof numbers) return 1;
        ::close(portsOut);
        char byte;
        while (::read(hold, &byte, 1) > 0) {
        }
        broker.Stop();
        return 0;
    }

    pid_t pid_ = 0;
    int hold_ = -1;
    int tradePort_ = 0;
    int mdPort_ = 0;
};

}  // namespace

TEST(PasswordTrace, ALogInLeavesNoCopyOfThePasswordInMemory) {
    if (VxTest::UnderSanitizer())
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory aside and reserves terabytes to search";
    BrokerProcess broker;
    ASSERT_TRUE(broker.Start());
    CVxCore::Shutdown();
    CVxCore::CreateInstance(nullptr, "");
    {
        CVxNodeFactory factory(NodeLibraryPrototypes(), VX_SOURCE_DIR "/resources/NodeGraphs.xml");
        Listener windows;
        for (const Item& item : {Item("GUI_Message", "LoginSuccess"), Item("GUI_Message", "LoginFailed"),
                                 Item("GUI_DialogSettlementInfo", "Show")})
            windows.Listen(CTopic(item));
        const auto seen = [&](const char* value) {
            for (const auto& got : windows.got)
                for (const Item& item : got.topic.items())
                    if (item.value == value) return true;
            return false;
        };

        long login = 0;
        {
            char password[kPasswordLength + 1];
            Unmask(password);
            CVxParam payload(boost::make_tuple(std::vector<std::string>{broker.TradeFront()},
                                               std::vector<std::string>{broker.MdFront()}, CVxTypeBrokerID("9999"),
                                               CVxTypeUserID("000001"), CVxTypePassword(password), CVxTypePassword("")));
            ::explicit_bzero(password, sizeof password);
            CVxNode* instance = factory.CreateAndCall("LOGIN_Process", "Login", payload, CTopic(), "", nullptr);
            ASSERT_NE(instance, nullptr);
            login = instance->GetId();
        }
        ASSERT_TRUE(Wait([&] { return seen("LoginSuccess") || seen("LoginFailed"); }, 30));
        ASSERT_TRUE(seen("LoginSuccess")) << "the log-in failed";
        // The day's statement is confirmed, the trading screen opens and the login ends.
        ASSERT_TRUE(Wait([&] { return seen("Show"); }));
        Dispatcher::CDispatcherAgentWindow dialog("CDialogSettlementInfo");
        dialog.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
        ASSERT_TRUE(Wait([&] { return factory.FindInstance(login) == nullptr; }));
        Pump();
        ASSERT_TRUE(CVxCore::GetInstance().GetGateway()->IsTradeLoggedIn());

        const std::vector<Trace> found = SearchMemory();
        std::string where;
        for (const Trace& trace : found) where += std::string(trace.form) + " in " + trace.mapping + "\n";
        EXPECT_TRUE(found.empty()) << found.size() << " copies of the password:\n" << where;
    }
    CVxCore::Shutdown();
    Pump();
}
