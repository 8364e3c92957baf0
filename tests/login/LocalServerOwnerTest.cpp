// Whose server a login on this machine reaches: the owner of a loopback listener read from
// the kernel's socket tables, and the question before logging in to another user's.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "login/LocalServerOwner.h"
#include "platform/AtomicFile.h"
#include "settings/Folders.h"

namespace {

// A socket listening on a free loopback port; its port.
struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 1);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd = -1, port = 0;
};

}  // namespace

TEST(LocalServerOwner, TheListenersOwnerIsReadFromTheSocketTable) {
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:A0F5 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 1 1\n"
        "   1: 0100007F:A0FD 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1002        0 2 1\n"
        "   2: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1003        0 3 1\n"
        "   3: 0A00000A:1F91 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1004        0 4 1\n";
    EXPECT_EQ(LoopbackListenerOwner(table, 41205), 1001u);             // 127.0.0.1:41205
    EXPECT_EQ(LoopbackListenerOwner(table, 41213), std::nullopt);      // a connection, not a listener
    EXPECT_EQ(LoopbackListenerOwner(table, 8080), 1003u);              // any address
    EXPECT_EQ(LoopbackListenerOwner(table, 8081), std::nullopt);       // 10.0.0.10 only
    const std::string table6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode\n"
        "   0: 00000000000000000000000001000000:A0F5 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000  1005        0 5 1\n";
    EXPECT_EQ(LoopbackListenerOwner(table6, 41205), 1005u);  // ::1

    Listener own;
    EXPECT_EQ(LoopbackListenerOwner(own.port), ::geteuid());
}

// Only a front served by another user asks; the trader's own, a free port and a server
// elsewhere do not.
TEST(LocalServerOwner, OnlyAnotherUsersServerOnThisMachineAsks) {
    Listener own;
    LoginRequest request;
    request.tradingFronts = {"tcp://127.0.0.1:" + std::to_string(own.port), "tcp://10.0.0.1:41205"};
    EXPECT_EQ(ForeignLocalServerQuestion(request), "");
    if (::geteuid() != 0) GTEST_SKIP() << "another user's server needs root to make";

    // "nobody" listens, the trader is root.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        Listener theirs;
        ::write(ready[1], &theirs.port, sizeof theirs.port);
        ::pause();
        ::_exit(0);
    }
    int port = 0;
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    request.marketDataFronts = {"tcp://localhost:" + std::to_string(port)};
    // The command it gives starts the trader's own broker with the trader's own data folder.
    const VxTest::TempDir program, data;
    const VxTest::ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    const std::string before = Utility::GetModulePath(std::string());
    Utility::SetModuleFolder(program.path.string());
    ASSERT_TRUE(Platform::WriteFileAtomic(program / "vxsimbroker", "#!/bin/sh\n", nullptr, 0755));
    const std::string question = ForeignLocalServerQuestion(request);
    Utility::SetModuleFolder(before);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(question, "本机 localhost:" + std::to_string(port) +
                            " 上的服务器是另一个用户（nobody）运行的，不是您自己的：登录后，您的账户及其报单和成交都保存在"
                            "该用户那里。\n要使用自己的模拟柜台，请用其他端口启动它（" + program / "vxsimbroker" +
                            " --data " + data / "vxsimbroker" +
                            " --trade-port 端口 --md-port 端口），并在“代理及服务器配置”中改用这些端口。\n\n仍然登录该服务器吗？");
}
