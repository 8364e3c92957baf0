// A log-in, and a change of the trading password after it, leave no copy of a password in
// the terminal's memory. The shipped login graph, the trading core and the gateway log in,
// as the login dialog starts them, against a simulated broker in a process of its own (the
// broker must know the password and keeps its own copies), and the shipped user functions
// change the password as the dialog asks them; once each instance has ended, every private
// writable mapping of this process (heap, thread stacks, the libraries' data, freed memory
// included) is searched for the passwords as typed (UTF-8) and as UTF-16. The change is
// answered by the broker as it answers, and by a front that says the passwords back in its
// answer, as counters do. The test holds the passwords only masked, so that its search
// cannot find itself.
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
#include "sim/FrontServer.h"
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
// The password of the log-in, and the new one each change gives.
constexpr MaskedPassword kPassword = Mask("Tr4ce-pw=91xQz");
constexpr MaskedPassword kNewPasswords[] = {Mask("N3w-pw:27kRvWq"), Mask("Ech0-pw:64zTjB")};

// Unmasks a password into `out`, which the caller overwrites after use.
void Unmask(const MaskedPassword& password, char (&out)[kPasswordLength + 1]) {
    for (int i = 0; i < kPasswordLength; ++i) out[i] = static_cast<char>(password.bytes[i] ^ kMask);
    out[kPasswordLength] = '\0';
}

// A found copy: the mapping it lies in and the form found.
struct Trace {
    std::string mapping;
    const char* form;
};

// Whether the password starts at `at` (`step` 1: UTF-8, 2: UTF-16, each character
// followed by a zero byte).
__attribute__((no_sanitize("address"))) bool PasswordAt(const MaskedPassword& password, const unsigned char* at,
                                                        const unsigned char* end, int step) {
    if (end - at < kPasswordLength * step) return false;
    for (int i = 0; i < kPasswordLength; ++i) {
        if ((at[i * step] ^ kMask) != password.bytes[i]) return false;
        if (step == 2 && at[i * step + 1] != 0) return false;
    }
    return true;
}

__attribute__((no_sanitize("address"))) void SearchRange(const MaskedPassword& password, const unsigned char* begin,
                                                         const unsigned char* end, const std::string& mapping,
                                                         std::vector<Trace>& found) {
    const unsigned char first = password.bytes[0];
    for (const unsigned char* at = begin; at < end; ++at) {
        if ((*at ^ kMask) != first) continue;
        if (PasswordAt(password, at, end, 1)) found.push_back({mapping, "UTF-8"});
        if (PasswordAt(password, at, end, 2)) found.push_back({mapping, "UTF-16"});
    }
}

// Every copy of the password in the private writable mappings of this process.
std::vector<Trace> SearchMemory(const MaskedPassword& password) {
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
        SearchRange(password, begin, end, path.empty() ? "anonymous" : path, found);
    }
    return found;
}

// Where each copy of the password lies, one line each.
std::string Where(const std::vector<Trace>& found) {
    std::string where;
    for (const Trace& trace : found) where += std::string(trace.form) + " in " + trace.mapping + "\n";
    return where;
}

// A front that answers a password change as counters do: its answer says back the request,
// passwords included (the broker itself does not take the change).
class SayingPasswordsBack final : public Sim::IFrontSeam {
public:
    bool Admits(Sim::FrontKind) override { return true; }
    bool Serves(Sim::Peer& peer, const TradeApi::Wire::DecodedFrame& request) override {
        TradeApi::CThostFtdcUserPasswordUpdateField change{};
        if (request.msg != TradeApi::Wire::Msg::ReqUserPasswordUpdate || !request.Field(change)) return true;
        TradeApi::CThostFtdcRspInfoField ok{};
        std::string answer;
        TradeApi::Wire::AppendFrame(answer, TradeApi::Wire::Msg::RspUserPasswordUpdate, request.requestId, true, 0, &ok,
                                    &change);
        peer.Send(answer);
        return false;
    }
};

// The simulated broker in a child process, knowing the password; with `sayBack`, its
// trading front answers password changes by saying the passwords back.
class BrokerProcess {
public:
    explicit BrokerProcess(bool sayBack) : sayBack_(sayBack) {}
    bool Start() {
        int ports[2], hold[2];
        if (::pipe(ports) != 0 || ::pipe(hold) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::close(ports[0]);
            ::close(hold[1]);
            ::_exit(RunBroker(ports[1], hold[0], sayBack_));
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
    static int RunBroker(int portsOut, int hold, bool sayBack) {
        Sim::BrokerOptions options = VxTest::MorningBrokerOptions();
        char password[kPasswordLength + 1];
        Unmask(kPassword, password);
        options.config.investors.at(0).password = password;
        Sim::Broker broker(std::move(options));
        std::string error;
        if (!broker.Start(error)) return 1;
        SayingPasswordsBack seam;
        if (sayBack) broker.SetFrontSeam(&seam);
        const std::array<int, 2> numbers{broker.TradePort(), broker.MdPort()};
        if (::write(portsOut, numbers.data(), sizeof numbers) != sizeof numbers) return 1;
        ::close(portsOut);
        char byte;
        while (::read(hold, &byte, 1) > 0) {
        }
        broker.SetFrontSeam(nullptr);
        broker.Stop();
        return 0;
    }

    bool sayBack_;
    pid_t pid_ = 0;
    int hold_ = -1;
    int tradePort_ = 0;
    int mdPort_ = 0;
};

}  // namespace

TEST(PasswordTrace, ALogInAndAPasswordChangeLeaveNoCopyOfAPasswordInMemory) {
    if (VxTest::UnderSanitizer())
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory aside and reserves terabytes to search";
    struct Case {
        const char* what;
        bool sayBack;
        const MaskedPassword& newPassword;
    } cases[] = {{"the broker's answer", false, kNewPasswords[0]},
                 {"a front that says the passwords back", true, kNewPasswords[1]}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BrokerProcess broker(k.sayBack);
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
                Unmask(kPassword, password);
                CVxParam payload(boost::make_tuple(
                    std::vector<std::string>{broker.TradeFront()}, std::vector<std::string>{broker.MdFront()},
                    CVxTypeBrokerID("9999"), CVxTypeUserID("000001"), CVxTypePassword(password), CVxTypePassword("")));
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
            CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
            ASSERT_TRUE(gateway.IsTradeLoggedIn());
            std::vector<Trace> found = SearchMemory(kPassword);
            EXPECT_TRUE(found.empty()) << found.size() << " copies of the password after the log-in:\n" << Where(found);

            // The password changed as the dialog asks the user functions, the old one and the
            // new one typed.
            long change = 0;
            {
                char old[kPasswordLength + 1], fresh[kPasswordLength + 1];
                Unmask(kPassword, old);
                Unmask(k.newPassword, fresh);
                CVxParam payload(boost::make_tuple(CVxTypePassword(old), CVxTypePassword(fresh)));
                ::explicit_bzero(old, sizeof old);
                ::explicit_bzero(fresh, sizeof fresh);
                CVxNode* instance = factory.CreateAndCall("USER_FUNCTION", "ReqChangePassword", payload, CTopic(), "",
                                                          nullptr);
                ASSERT_NE(instance, nullptr);
                change = instance->GetId();
            }
            ASSERT_TRUE(Wait([&] { return factory.FindInstance(change) == nullptr; }, 30));
            Pump();
            {
                // The gateway logs in again with the new password.
                char fresh[kPasswordLength + 1];
                Unmask(k.newPassword, fresh);
                const bool taken = gateway.m_Password.Equals(fresh);
                ::explicit_bzero(fresh, sizeof fresh);
                EXPECT_TRUE(taken) << "the gateway kept the old password";
            }
            for (const MaskedPassword* password : {&kPassword, &k.newPassword}) {
                found = SearchMemory(*password);
                EXPECT_TRUE(found.empty()) << found.size() << " copies of the "
                                           << (password == &kPassword ? "old" : "new")
                                           << " password after the change:\n"
                                           << Where(found);
            }
        }
        CVxCore::Shutdown();
        Pump();
    }
}
