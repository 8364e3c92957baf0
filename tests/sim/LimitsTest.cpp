// What one client cannot do to the broker: have more queries waiting than the limit,
// make it keep replies it never reads, hold more connections than the cap or a
// connection without logging in, log one investor in on every connection, make it spin
// when it runs out of file descriptors, or guess passwords at full speed on either
// front.
#include <sys/resource.h>
#include <sys/time.h>

#include <dirent.h>
#include <fcntl.h>

#include <thread>

#include "RawClient.h"
#include "Sanitizer.h"
#include "TradingHelpers.h"
#include "sim/LoginThrottle.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

std::string QueryFrame(int requestId) {
    CThostFtdcQryInvestorField q{};
    std::string out;
    Wire::AppendFrame(out, Wire::Msg::ReqQryInvestor, requestId, true, 0, nullptr, &q);
    return out;
}

// A raw connection that said hello and logged in, with the answers read.
int LoggedInSocket(int port, Wire::FrameDecoder& decoder, int receiveBuffer = 0) {
    int fd = ConnectTo(port, receiveBuffer);
    if (fd < 0 || !SendAll(fd, HelloFrame() + LoginFrame())) return -1;
    ReadUntil(fd, decoder, Wire::Msg::RspUserLogin);
    return fd;
}

// A front's port and its login's messages.
struct LoginWay {
    int port;
    Wire::Msg login, answer;
};

// Logs in as `user` over a new connection to a front: the error of the answer (-1: none)
// and its text. A connection logged in is kept in `held`, any other closed.
int LoginOver(const LoginWay& way, const char* user, std::vector<int>& held, std::string* text = nullptr) {
    int fd = ConnectTo(way.port);
    Wire::FrameDecoder decoder;
    if (fd < 0 || !SendAll(fd, HelloFrame() + LoginFrame(way.login, 1, user))) return -1;
    const Wire::Msg answer = way.answer;
    int error = -1;
    for (const Wire::DecodedFrame& f : ReadUntil(fd, decoder, answer)) {
        if (f.msg != answer) continue;
        error = f.rspInfo.ErrorID;
        if (text) *text = Platform::GbkToUtf8(f.rspInfo.ErrorMsg);
    }
    if (error == 0)
        held.push_back(fd);
    else
        ::close(fd);
    return error;
}

double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// Queries sent without waiting for the answers: as many as the limit are answered, the
// next is refused with the counter's flow-control error; once answered, the next goes.
TEST_F(BrokerTest, QueriesBeyondTheLimitAreRefusedWithTheFlowControlError) {
    for (int limit : {1, 3}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        Sim::BrokerOptions o = Options();
        o.maxQueriesInFlight = limit;
        StartBroker(o);
        Wire::FrameDecoder decoder;
        int fd = LoggedInSocket(broker->TradePort(), decoder);
        ASSERT_GE(fd, 0);
        std::string burst;
        for (int id = 10; id <= 10 + limit; ++id) burst += QueryFrame(id);
        ASSERT_TRUE(SendAll(fd, burst));
        std::vector<Wire::DecodedFrame> answers;
        for (int i = 0; i <= limit; ++i)
            for (auto& f : ReadUntil(fd, decoder, Wire::Msg::RspQryInvestor))
                if (f.msg == Wire::Msg::RspQryInvestor) answers.push_back(f);
        ASSERT_EQ(answers.size(), static_cast<std::size_t>(limit + 1));
        for (const auto& a : answers) {
            SCOPED_TRACE(a.requestId);
            EXPECT_EQ(a.msg, Wire::Msg::RspQryInvestor);
            EXPECT_EQ(a.rspInfo.ErrorID, a.requestId == 10 + limit ? 90 : 0);
        }
        EXPECT_EQ(Platform::GbkToUtf8(answers.back().rspInfo.ErrorMsg), "CTP:查询未就绪，请稍后重试");
        // Its answers read, the client may ask again.
        ASSERT_TRUE(SendAll(fd, QueryFrame(99)));
        auto again = ReadUntil(fd, decoder, Wire::Msg::RspQryInvestor);
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.back().rspInfo.ErrorID, 0);
        ::close(fd);
        broker->Stop();
        broker.reset();
    }
}

// A client that sends orders and never reads is no longer read once it owes the broker
// its replies, and is closed when it takes none of them for three heartbeats; the others
// are served on.
TEST_F(BrokerTest, AClientThatNeverReadsIsClosed) {
    LogCapture log;
    Sim::BrokerOptions o = Options();
    o.maxUnsentBytes = 256 * 1024;
    o.heartbeatSeconds = 1;
    StartBroker(o);
    TraderClient other(broker->TradeFront());  // another investor: none of the flood's returns
    ASSERT_TRUE(other.WaitConnected());
    ASSERT_EQ(other.Login("000002", "888888", "9999", "246810").ErrorId(), 0);
    Wire::FrameDecoder decoder;
    int fd = LoggedInSocket(broker->TradePort(), decoder, 4096);
    ASSERT_GE(fd, 0);
    // Orders that rest (or are refused once the money is used): each has replies.
    std::string batch;
    for (int i = 0; i < 200; ++i) {
        CThostFtdcInputOrderField f = InputOrder({"rb2405", Direction::Buy, OffsetFlag::Open, 3000, 1}, "");
        Wire::AppendFrame(batch, Wire::Msg::ReqOrderInsert, i + 1, true, 0, nullptr, &f);
    }
    for (int round = 0; round < 500 && !log.Contains("reads too slowly"); ++round) SendAll(fd, batch);
    EXPECT_TRUE(log.WaitFor("reads too slowly"));
    EXPECT_TRUE(ClosedByPeer(fd));
    ::close(fd);
    EXPECT_EQ(Funds(other).PreBalance, 500000);
}

// A client that sends orders faster than it takes their returns is read no faster than
// it takes them (its requests wait in the connection): every order is answered and the
// client is never closed for the replies the broker owes it.
TEST_F(BrokerTest, AClientSendingFasterThanItReadsIsSlowedNotClosed) {
    LogCapture log;
    Sim::BrokerOptions o = Options();
    o.maxUnsentBytes = 256 * 1024;
    StartBroker(o);
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    Wire::FrameDecoder decoder;
    int fd = LoggedInSocket(broker->TradePort(), decoder, 4096);
    ASSERT_GE(fd, 0);
    // Orders that rest until the money is used, then are refused: each is answered by a
    // resting return or by a refusal, about 2 MB in all.
    constexpr int kOrders = 3000;
    std::string burst;
    for (int i = 1; i <= kOrders; ++i) {
        CThostFtdcInputOrderField f = InputOrder({"rb2405", Direction::Buy, OffsetFlag::Open, 3700, 1}, "");
        Wire::AppendFrame(burst, Wire::Msg::ReqOrderInsert, i, true, 0, nullptr, &f);
    }
    std::thread sender([&] { SendAll(fd, burst); });
    int answered = 0;
    char buf[4096];
    for (int idle = 0; answered < kOrders && idle < 200;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            ++idle;
            continue;
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        idle = 0;
        decoder.Feed(buf, static_cast<std::size_t>(n));
        Wire::DecodedFrame f;
        while (decoder.Next(f) == Wire::FrameDecoder::Result::Frame) {
            CThostFtdcOrderField order{};
            if (f.msg == Wire::Msg::RspOrderInsert || (f.Field(order) && order.OrderStatus != OrderStatus::Unknown))
                ++answered;
        }
        ::usleep(500);  // a slow reader
    }
    ::shutdown(fd, SHUT_RDWR);
    sender.join();
    ::close(fd);
    EXPECT_EQ(answered, kOrders);
    EXPECT_FALSE(log.Contains("reads too slowly"));
}

// How many closings for `limit` the broker's connection lines tell of: those said, and
// those counted among the lines left out.
std::size_t ClosedFor(LogCapture& log, const std::string& said, const std::string& limit) {
    std::size_t n = 0;
    for (const std::string& line : log.Lines()) {
        if (line.find(said) != std::string::npos) ++n;
        const std::size_t at = line.find(" " + limit);
        if (line.find("were not logged, of them for a limit: ") == std::string::npos || at == std::string::npos)
            continue;
        const std::size_t digits = line.find_last_not_of("0123456789", at - 1) + 1;
        n += std::stoul(line.substr(digits, at - digits));
    }
    return n;
}

// Clients of one address held open without logging in keep at most a share of a front's
// connections: beyond it its oldest are closed, so that one address holding connections
// open leaves room for real logins, a login of its own counts no longer against it, and
// a front it filled makes room for another address with one of them. More closings than
// the log says in a second are counted there, by the limit they were made for.
TEST_F(BrokerTest, ConnectionsHeldOpenOfOneAddressLeaveRoomForOthers) {
    LogCapture log;
    Sim::BrokerOptions o = Options();
    o.maxConnections = 40;  // a quarter: 10
    o.promptLoginSeconds = 1;
    StartBroker(o);
    const int port = broker->TradePort();
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(ConnectTo(port));

    // The full front: the crowded address makes room for another at once.
    Wire::FrameDecoder decoder;
    int other = ConnectTo(port, 0, "127.0.0.2");
    ASSERT_GE(other, 0);
    ASSERT_TRUE(SendAll(other, HelloFrame() + LoginFrame()));
    auto login = ReadUntil(other, decoder, Wire::Msg::RspUserLogin);
    ASSERT_FALSE(login.empty());
    EXPECT_EQ(login.back().rspInfo.ErrorID, 0);
    EXPECT_TRUE(ClosedByPeer(idle[0], 300));

    // Once held open past a prompt login's time, all but the newest ten go.
    const std::string limit = "the clients of one address held open without logging in (at most 10)";
    const std::string said = "such clients of its address";
    for (int i = 0; i < 500 && ClosedFor(log, said, limit) < 29; ++i) ::usleep(10000);
    EXPECT_EQ(ClosedFor(log, said, limit), 29u) << "each closing said or counted with its limit";
    EXPECT_TRUE(log.Contains("more lines about connections were not logged, of them for a limit: "));
    for (std::size_t i = 1; i < idle.size(); ++i)
        EXPECT_EQ(ClosedByPeer(idle[i], i < 30 ? 300 : 10), i < 30) << "client " << i << ": the newest ten kept";

    // A login from the crowded address counts no longer against it: a newer connection held
    // open as long closes none.
    Wire::FrameDecoder mine;
    ASSERT_TRUE(SendAll(idle[30], HelloFrame() + LoginFrame()));
    ASSERT_FALSE(ReadUntil(idle[30], mine, Wire::Msg::RspUserLogin).empty());
    int next = ConnectTo(port);
    EXPECT_FALSE(ClosedByPeer(next, 2500));
    EXPECT_FALSE(ClosedByPeer(idle[39], 10));
    for (int fd : idle) ::close(fd);
    ::close(next);
    ::close(other);
}

// A client of many sessions logs them all in from one address, however many of them are
// connected before the first logs in (a loaded machine makes its connections long before
// its threads send the logins): each investor within its own limit of sessions, none of
// them closed to make room.
TEST_F(BrokerTest, ManySessionsOfOneAddressAllLogInThoughEveryOneConnectedFirst) {
    LogCapture log;
    constexpr int kSessions = 200;  // on a front of 500: more than the quarter of 125
    Sim::BrokerOptions o = Options();
    // Ten investors of twenty sessions each, the most one investor may have.
    for (int i = 0; i < 10; ++i) {
        o.config.investors.push_back(o.config.investors[0]);
        o.config.investors.back().id = "0001" + std::to_string(10 + i);
    }
    StartBroker(o);
    std::vector<int> sessions;
    std::vector<Wire::FrameDecoder> decoders(kSessions);
    for (int i = 0; i < kSessions; ++i) {
        sessions.push_back(ConnectTo(broker->TradePort()));
        ASSERT_GE(sessions.back(), 0);
        ASSERT_TRUE(SendAll(sessions.back(), HelloFrame()));
    }
    // The front took every one of them before any logs in.
    for (int i = 0; i < kSessions; ++i) ReadUntil(sessions[i], decoders[i], Wire::Msg::ServerHello);
    for (int i = 0; i < kSessions; ++i) {
        const std::string investor = "0001" + std::to_string(10 + i % 10);
        SendAll(sessions[i], LoginFrame(Wire::Msg::ReqUserLogin, 1, investor.c_str()));
    }
    int loggedIn = 0;
    for (int i = 0; i < kSessions; ++i) {
        auto answer = ReadUntil(sessions[i], decoders[i], Wire::Msg::RspUserLogin);
        loggedIn += !answer.empty() && answer.back().msg == Wire::Msg::RspUserLogin &&
                    answer.back().rspInfo.ErrorID == 0;
    }
    EXPECT_EQ(loggedIn, kSessions);
    EXPECT_EQ(log.Count(" closed: "), 0u);
    for (int fd : sessions) ::close(fd);
}

// The n-th address of 127.0.0.0/8 after 127.0.0.1.
std::string LoopbackAddress(unsigned n) {
    n += 2;
    return "127." + std::to_string(n >> 16 & 255) + "." + std::to_string(n >> 8 & 255) + "." + std::to_string(n & 255);
}

// Connections that never log in hold no slot a real login needs, whether they sit idle or
// send a frame slowly, from the trader's own address or from many filling the front: the
// new connection takes the place of the oldest of them, and the trader who logs in at
// once is answered.
TEST_F(BrokerTest, ConnectionsThatNeverLogInNeverKeepARealLoginOut) {
    struct Case {
        const char* what;
        int count;
        bool rotate;     // from ever other addresses of the loopback network
        bool slowloris;  // each says hello and sends the start of a login, never its end
    } cases[] = {
        {"a quarter of the front, idle, from the trader's own address", 125, false, false},
        {"a quarter of the front, each sending a frame slowly, from the trader's own address", 125, false, true},
        {"more than the front holds, from other addresses", 520, true, false},
    };
    StartBroker();  // 500 connections a front
    const int port = broker->TradePort();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int> idle;
        for (int i = 0; i < k.count; ++i) {
            std::string source = k.rotate ? LoopbackAddress(static_cast<unsigned>(i)) : "127.0.0.1";
            idle.push_back(ConnectTo(port, 0, source.c_str()));
            ASSERT_GE(idle.back(), 0);
            if (k.slowloris) {
                ASSERT_TRUE(SendAll(idle.back(), HelloFrame() + LoginFrame().substr(0, 10)));
            }
        }
        Wire::FrameDecoder decoder;
        int trader = ConnectTo(port);
        ASSERT_GE(trader, 0);
        ASSERT_TRUE(SendAll(trader, HelloFrame() + LoginFrame()));
        // From the trader's own address, answered within 5 s: half the time a connection may
        // wait without logging in before the front counts it held open, so a front that kept
        // the trader behind the idle ones would answer later (a front full of other
        // addresses' connections takes longer to go through).
        auto login = ReadUntil(trader, decoder, Wire::Msg::RspUserLogin, k.rotate ? 20000 : 5000);
        ASSERT_FALSE(login.empty()) << "no answer";
        EXPECT_EQ(login.back().msg, Wire::Msg::RspUserLogin);
        EXPECT_EQ(login.back().rspInfo.ErrorID, 0);
        ::close(trader);
        for (int fd : idle) ::close(fd);
    }
}

// Connections beyond the cap take the place of the oldest that has not logged in (said
// in the log); with every client logged in, one more is closed at once. One that has not
// logged in within the time-out is closed, one that has is kept.
TEST_F(BrokerTest, ConnectionsAreCappedAndMustLogInInTime) {
    LogCapture log;
    Sim::BrokerOptions o = Options();
    o.maxConnections = 3;
    o.loginTimeoutSeconds = 1;
    o.heartbeatSeconds = 1;
    // One investor may take at most half of the front: three investors fill it.
    for (const char* id : {"000003", "000004"}) {
        o.config.investors.push_back(o.config.investors[0]);
        o.config.investors.back().id = id;
    }
    StartBroker(o);
    Wire::FrameDecoder decoder;
    int loggedIn = LoggedInSocket(broker->TradePort(), decoder);
    ASSERT_GE(loggedIn, 0);
    // From addresses of their own: one address holds fewer connections before logging in.
    int idle[2] = {ConnectTo(broker->TradePort(), 0, "127.0.0.2"), ConnectTo(broker->TradePort(), 0, "127.0.0.3")};
    ASSERT_TRUE(SendAll(idle[0], HelloFrame()));  // said hello, never logs in
    int newest = ConnectTo(broker->TradePort(), 0, "127.0.0.4");
    EXPECT_TRUE(ClosedByPeer(idle[0], 5000)) << "the oldest not logged in makes room";
    EXPECT_TRUE(log.WaitFor("the oldest such client of a full front"));
    ::close(idle[0]);
    // With every client logged in the front takes no more.
    Wire::FrameDecoder d1, d2;
    ASSERT_TRUE(SendAll(idle[1], HelloFrame() + LoginFrame(Wire::Msg::ReqUserLogin, 1, "000003")));
    ASSERT_TRUE(SendAll(newest, HelloFrame() + LoginFrame(Wire::Msg::ReqUserLogin, 1, "000004")));
    ASSERT_FALSE(ReadUntil(idle[1], d1, Wire::Msg::RspUserLogin).empty());
    ASSERT_FALSE(ReadUntil(newest, d2, Wire::Msg::RspUserLogin).empty());
    int beyond = ConnectTo(broker->TradePort(), 0, "127.0.0.5");
    EXPECT_TRUE(ClosedByPeer(beyond, 5000));
    EXPECT_TRUE(log.WaitFor("refused: 3 clients are connected, the most allowed, all logged in"));
    ::close(beyond);
    ::close(idle[1]);
    ::close(newest);
    for (int i = 0; i < 500 && log.Count("closed: disconnected") < 2; ++i) ::usleep(10000);

    // An idle one goes after the time-out, though it keeps sending heartbeats.
    int slow = ConnectTo(broker->TradePort(), 0, "127.0.0.6");
    ASSERT_TRUE(SendAll(slow, HelloFrame()));
    std::string beat;
    Wire::AppendFrame(beat, Wire::Msg::Heartbeat, 0, true, 0, nullptr, nullptr);
    for (int i = 0; i < 30 && !log.Contains("not logged in within 1 s"); ++i) {
        SendAll(slow, beat);
        SendAll(loggedIn, beat);
        ::usleep(100000);
    }
    EXPECT_TRUE(ClosedByPeer(slow, 5000));
    ::close(slow);
    // The logged-in one still gets answers, and room was made for another.
    ASSERT_TRUE(SendAll(loggedIn, QueryFrame(7)));
    auto answer = ReadUntil(loggedIn, decoder, Wire::Msg::RspQryInvestor);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back().msg, Wire::Msg::RspQryInvestor);
    ::close(loggedIn);
    auto client = LoggedIn();
}

// One investor logs in as many sessions as it may on each front, at most half of a
// front's connections whatever the setting says: the next is refused with the counter's
// error and text, another investor still gets in, and once one of them leaves the
// investor gets in again.
TEST_F(BrokerTest, OneInvestorsSessionsAreCappedSoAnotherInvestorAlwaysGetsIn) {
    LogCapture log;
    struct Case {
        std::size_t connections, sessions, cap;
    };
    for (const Case& c : {Case{500, 3, 3}, Case{6, 20, 3}}) {
        SCOPED_TRACE(std::to_string(c.sessions) + " sessions on a front of " + std::to_string(c.connections));
        Sim::BrokerOptions o = Options();
        o.maxConnections = c.connections;
        o.maxSessionsPerInvestor = c.sessions;
        o.config.investors.push_back(o.config.investors[0]);
        o.config.investors.back().id = "000003";
        StartBroker(o);
        for (const LoginWay& way : {LoginWay{broker->TradePort(), Wire::Msg::ReqUserLogin, Wire::Msg::RspUserLogin},
                                    LoginWay{broker->MdPort(), Wire::Msg::MdReqUserLogin, Wire::Msg::MdRspUserLogin}}) {
            SCOPED_TRACE(way.login == Wire::Msg::ReqUserLogin ? "trading front" : "market-data front");
            std::vector<int> held;
            for (std::size_t i = 0; i < c.cap; ++i) EXPECT_EQ(LoginOver(way, "000001", held), 0) << i;
            std::string text;
            EXPECT_EQ(LoginOver(way, "000001", held, &text), 1096);
            EXPECT_EQ(text, "CTP:该投资者登录的会话数已达上限，请先退出其他会话");
            EXPECT_EQ(LoginOver(way, "000003", held), 0);
            ::close(held[0]);
            int error = -1;
            for (int i = 0; i < 200 && (error = LoginOver(way, "000001", held)) != 0; ++i) ::usleep(10000);
            EXPECT_EQ(error, 0);
            for (std::size_t i = 1; i < held.size(); ++i) ::close(held[i]);
        }
        broker->Stop();
        broker.reset();
    }
    EXPECT_TRUE(log.Contains("sessions of the investor are logged in, the most allowed"));
}

// With no file descriptor left the broker cannot accept: it says so and tries again
// after a pause instead of at once (no spinning), and takes the waiting client once
// descriptors are free again.
TEST_F(BrokerTest, RunningOutOfFileDescriptorsPausesTheAcceptsAndRecovers) {
    // The sanitizers' runtime checks an object's dynamic type by writing its memory into a
    // pipe, so with every descriptor taken it reports sound objects as broken: running out
    // of descriptors can only be tested without it.
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    LogCapture log;
    StartBroker();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // Every descriptor number below the limit taken.
    int highest = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d)) highest = std::max(highest, std::atoi(e->d_name));
        ::closedir(d);
    }
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(highest + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int f; (f = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(f);

    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(broker->TradePort()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);  // waits in the backlog
    EXPECT_TRUE(log.WaitFor("cannot accept a connection: Too many open files"));
    double before = CpuSeconds();
    ::usleep(1000000);
    double used = CpuSeconds() - before;

    for (int f : fillers) ::close(f);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_LT(used, 0.5) << "the broker tried to accept without pausing";
    EXPECT_TRUE(log.WaitFor("accepting connections again"));
    Wire::FrameDecoder decoder;
    ASSERT_TRUE(SendAll(fd, HelloFrame() + LoginFrame()));
    auto login = ReadUntil(fd, decoder, Wire::Msg::RspUserLogin);
    ASSERT_FALSE(login.empty());
    EXPECT_EQ(login.back().rspInfo.ErrorID, 0);
    ::close(fd);
}

// Wrong passwords: after a few in a row, every attempt for that investor is refused
// unchecked for a pause (the right password too), on both fronts; another investor is
// not held up. The market-data front checks the password.
TEST_F(BrokerTest, RepeatedFailedLoginsAreThrottledAndTheMarketDataFrontChecksPasswords) {
    StartBroker();
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    EXPECT_FALSE(md.Login("wrong"));
    EXPECT_EQ(md.rec.All("OnRspUserLogin").back().ErrorId(), 3);

    TraderClient c(broker->TradeFront());
    ASSERT_TRUE(c.WaitConnected());
    for (int i = 1; i < Sim::LoginThrottle::kFreeFailures; ++i) EXPECT_EQ(c.Login("000001", "bad").ErrorId(), 3) << i;
    Event locked = c.Login("000001", "123456");
    EXPECT_EQ(locked.ErrorId(), 75);
    EXPECT_EQ(locked.ErrorText(), "CTP:连续登录失败次数超限，暂停登录：失败3次后停1秒，每再失败一次加倍，最长5分钟");
    EXPECT_FALSE(md.Login("123456")) << "the pause holds on the market-data front too";
    EXPECT_EQ(c.Login("000002", "888888", "9999", "246810").ErrorId(), 0);

    std::this_thread::sleep_for(Sim::LoginThrottle::kFirstPause + std::chrono::milliseconds(200));
    TraderClient again(broker->TradeFront());
    ASSERT_TRUE(again.WaitConnected());
    EXPECT_EQ(again.Login("000001", "123456").ErrorId(), 0);
    EXPECT_TRUE(md.Login("123456"));
}

// A one-time password has a count of its own: guesses with the right password and wrong
// one-time passwords are answered as a wrong password is, logged, and paused from the
// third on, whatever log-ins with the password alone (the market-data front's) or changes
// of the trading password come between; the right one is then refused unchecked.
TEST_F(BrokerTest, AOneTimePasswordGuessedIsPacedWhateverOtherDoorsOpenBetween) {
    LogCapture log;
    StartBroker();
    TraderClient owner(broker->TradeFront());
    ASSERT_TRUE(owner.WaitConnected());
    ASSERT_EQ(owner.Login("000002", "888888", "9999", "246810").ErrorId(), 0);
    MdClient md(broker->MdFront());
    ASSERT_TRUE(md.rec.WaitCount("OnFrontConnected", 1));
    auto keepPassword = [&] {
        return owner.Ask("OnRspUserPasswordUpdate", [&](int id) {
            CThostFtdcUserPasswordUpdateField f{};
            Put(f.BrokerID, "9999");
            Put(f.UserID, "000002");
            Put(f.OldPassword, "888888");
            Put(f.NewPassword, "888888");
            return owner.api->ReqUserPasswordUpdate(&f, id);
        });
    };
    TraderClient guesser(broker->TradeFront());
    ASSERT_TRUE(guesser.WaitConnected());
    // The other doors open before each wrong one: the right one then comes within the
    // first pause, however slow the doors were.
    for (int i = 0; i < Sim::LoginThrottle::kFreeFailures; ++i) {
        EXPECT_TRUE(md.Login("888888", "000002")) << "the password alone opens the market-data front";
        const auto changed = keepPassword();
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].ErrorId(), 0);
        EXPECT_EQ(guesser.Login("000002", "888888", "9999", "00000" + std::to_string(i)).ErrorId(), 3) << i;
    }
    EXPECT_EQ(guesser.Login("000002", "888888", "9999", "246810").ErrorId(), 75);
    EXPECT_TRUE(log.Contains("investor 000002: wrong one-time password (a login), 3 wrong in a row"));
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("000001"), std::string::npos) << line;
}

// Wrong AuthCodes from one address are paced and logged: from the third in a row the
// right one is refused unchecked for a pause.
TEST_F(BrokerTest, WrongAuthCodesArePacedAndLogged) {
    LogCapture log;
    Sim::BrokerOptions o = Options();
    o.config.authCode = "0000000000000000";
    StartBroker(o);
    TraderClient c(broker->TradeFront());
    ASSERT_TRUE(c.WaitConnected());
    auto authenticate = [&](const char* code) {
        const auto answer = c.Ask("OnRspAuthenticate", [&](int id) {
            CThostFtdcReqAuthenticateField f{};
            Put(f.BrokerID, "9999");
            Put(f.UserID, "000001");
            Put(f.AppID, "vx");
            Put(f.AuthCode, code);
            return c.api->ReqAuthenticate(&f, id);
        });
        return answer.empty() ? -1 : answer[0].ErrorId();
    };
    for (int i = 0; i < Sim::LoginThrottle::kFreeFailures; ++i) EXPECT_EQ(authenticate("guess"), 63) << i;
    EXPECT_EQ(authenticate("0000000000000000"), 63) << "the right AuthCode was checked during the pause";
    EXPECT_TRUE(log.Contains("wrong AuthCode, 3 wrong in a row"));
}

// Wrong passwords for one investor from many addresses, or after a flood of unknown
// names, are throttled as from one address; the refusals fill no more than a few log
// lines a second, with a count of the rest.
TEST_F(BrokerTest, FailedLoginsAreThrottledPerInvestorWhateverTheAddressOrTheNamesTried) {
    LogCapture log;
    StartBroker();
    const int port = broker->TradePort();
    // One login over a connection of its own from `source`; the error it got.
    auto loginFrom = [&](const char* source, const char* user, const char* password) {
        int fd = ConnectTo(port, 0, source);
        CThostFtdcReqUserLoginField f{};
        std::snprintf(f.BrokerID, sizeof f.BrokerID, "9999");
        std::snprintf(f.UserID, sizeof f.UserID, "%s", user);
        std::snprintf(f.Password, sizeof f.Password, "%s", password);
        std::string frames = HelloFrame();
        Wire::AppendFrame(frames, Wire::Msg::ReqUserLogin, 1, true, 0, nullptr, &f);
        Wire::FrameDecoder decoder;
        int error = -1;
        if (fd >= 0 && SendAll(fd, frames)) {
            auto answer = ReadUntil(fd, decoder, Wire::Msg::RspUserLogin);
            if (!answer.empty()) error = answer.back().rspInfo.ErrorID;
        }
        ::close(fd);
        return error;
    };
    for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) EXPECT_EQ(loginFrom(source, "000001", "bad"), 3);
    EXPECT_EQ(loginFrom("127.0.0.5", "000001", "123456"), 75) << "the pause holds at another address";

    // Two failures of investor 000002, then ten thousand names the broker does not know:
    // the investor's count is kept, and its third failure pauses it.
    EXPECT_EQ(loginFrom("127.0.0.6", "000002", "bad"), 3);
    EXPECT_EQ(loginFrom("127.0.0.6", "000002", "bad"), 3);
    Wire::FrameDecoder decoder;
    int fd = ConnectTo(port);
    std::string flood = HelloFrame();
    constexpr int kNames = 10001;
    for (int i = 1; i <= kNames; ++i) {
        CThostFtdcReqUserLoginField f{};
        std::snprintf(f.BrokerID, sizeof f.BrokerID, "9999");
        std::snprintf(f.UserID, sizeof f.UserID, "U%d", i);
        Wire::AppendFrame(flood, Wire::Msg::ReqUserLogin, i, true, 0, nullptr, &f);
    }
    std::thread sender([&] { SendAll(fd, flood); });
    int answers = 0;
    for (std::vector<Wire::DecodedFrame> got; answers < kNames; answers += static_cast<int>(got.size())) {
        got = ReadUntil(fd, decoder, Wire::Msg::RspUserLogin);
        if (got.empty()) break;
        got.erase(std::remove_if(got.begin(), got.end(), [](auto& g) { return g.msg != Wire::Msg::RspUserLogin; }),
                  got.end());
    }
    sender.join();
    ::close(fd);
    EXPECT_EQ(answers, kNames);
    EXPECT_EQ(loginFrom("127.0.0.7", "000002", "bad"), 3);
    EXPECT_EQ(loginFrom("127.0.0.7", "000002", "888888"), 75);

    // A second later the next refusal first says how many were left out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(loginFrom("127.0.0.7", "nobody", "x"), 3);
    EXPECT_LT(log.Count("refused: CTP"), 100u);
    EXPECT_TRUE(log.Contains("more refused logins were not logged"));
}

TEST(LoginThrottle, PausesDoubleUpToTheCeilingAndASuccessForgets) {
    Sim::LoginThrottle t;
    auto now = Sim::LoginThrottle::Clock::now();
    for (int i = 1; i < Sim::LoginThrottle::kFreeFailures; ++i) {
        t.Failed("1", true, now);
        EXPECT_TRUE(t.Allowed("1", now));
    }
    std::chrono::seconds expected = Sim::LoginThrottle::kFirstPause;
    for (int i = 0; i < 12; ++i) {
        t.Failed("1", true, now);
        EXPECT_FALSE(t.Allowed("1", now + expected - std::chrono::milliseconds(1))) << i;
        EXPECT_TRUE(t.Allowed("1", now + expected)) << i;
        EXPECT_TRUE(t.Allowed("2", now)) << "another investor";
        expected = std::min(expected * 2, Sim::LoginThrottle::kLongestPause);
    }
    t.Succeeded("1");
    EXPECT_TRUE(t.Allowed("1", now));

    // Unknown names are paused alike; beyond the most kept, the oldest is forgotten.
    for (int i = 0; i < Sim::LoginThrottle::kFreeFailures; ++i) t.Failed("ghost", false, now);
    EXPECT_FALSE(t.Allowed("ghost", now));
    for (std::size_t i = 0; i < Sim::LoginThrottle::kMaxUnknownNames; ++i) t.Failed("g" + std::to_string(i), false, now);
    EXPECT_TRUE(t.Allowed("ghost", now));
}
