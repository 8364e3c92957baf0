// A front's client below the client library: a plain socket that sends frames as given
// (well-formed or not) and reads what comes back, and the broker's log lines kept for
// the test to look into.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "sim/SimLog.h"
#include "tradeapi/ClientOptions.h"
#include "tradeapi/Wire.h"

namespace SimTest {

class LogCapture {
public:
    LogCapture() {
        Sim::SetLogSink([this](const std::string& line) { Add(line); });
        TradeApi::SetLogHandler([this](const std::string& line) { Add(line); });
    }
    ~LogCapture() {
        Sim::SetLogSink({});
        TradeApi::SetLogHandler({});
    }
    bool Contains(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& l : lines_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::size_t Count(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t n = 0;
        for (const std::string& l : lines_) n += l.find(text) != std::string::npos;
        return n;
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Waits up to the time-out for a line holding the text.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!Contains(text)) {
            if (std::chrono::steady_clock::now() > end) return false;
            ::usleep(10000);
        }
        return true;
    }

private:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A socket connected to the loopback port (-1 when it could not connect). A receive
// buffer size other than 0 is set before connecting; a source address (another address
// of the loopback network, "127.0.0.2") makes the connection come from there.
inline int ConnectTo(int port, int receiveBuffer = 0, const char* source = nullptr) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (source) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool SendAll(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// True when the peer closed the connection within the time-out (reading what it sends).
inline bool ClosedByPeer(int fd, int timeoutMs = 20000) {
    char buf[4096];
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
    return false;
}

// The frames that arrive until one with `msg` and the last flag does (or the time-out).
inline std::vector<TradeApi::Wire::DecodedFrame> ReadUntil(int fd, TradeApi::Wire::FrameDecoder& decoder,
                                                           TradeApi::Wire::Msg msg, int timeoutMs = 20000) {
    std::vector<TradeApi::Wire::DecodedFrame> frames;
    char buf[65536];
    for (int waited = 0; waited < timeoutMs;) {
        TradeApi::Wire::DecodedFrame f;
        while (decoder.Next(f) == TradeApi::Wire::FrameDecoder::Result::Frame) {
            f.field = nullptr;  // points into the decoder; not kept
            frames.push_back(f);
            if (f.msg == msg && f.isLast) return frames;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            waited += 100;
            continue;
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        decoder.Feed(buf, static_cast<std::size_t>(n));
    }
    return frames;
}

inline std::string HelloFrame() {
    TradeApi::Wire::ClientHelloField h{};
    h.Version = TradeApi::Wire::kProtocolVersion;
    std::string out;
    TradeApi::Wire::AppendFrame(out, TradeApi::Wire::Msg::ClientHello, 0, true, 0, nullptr, &h);
    return out;
}

inline std::string LoginFrame(TradeApi::Wire::Msg msg = TradeApi::Wire::Msg::ReqUserLogin, int requestId = 1,
                              const char* user = "000001") {
    TradeApi::CThostFtdcReqUserLoginField f{};
    std::snprintf(f.BrokerID, sizeof f.BrokerID, "9999");
    std::snprintf(f.UserID, sizeof f.UserID, "%s", user);
    std::snprintf(f.Password, sizeof f.Password, "123456");
    std::string out;
    TradeApi::Wire::AppendFrame(out, msg, requestId, true, 0, nullptr, &f);
    return out;
}

}  // namespace SimTest
