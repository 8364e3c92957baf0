// A front of the tests on a free loopback port, in place of the broker: it says hello to
// the one client it takes, and otherwise reads what the client sends and sends what the
// test tells it to; and a trader API object logged in to it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "tradeapi/ClientOptions.h"
#include "tradeapi/TradeApi.h"
#include "tradeapi/Wire.h"
#include "tradeapi/WireStruct.h"

namespace TradeApiTest {

using namespace TradeApi;
using Wire::Msg;

class TestFront {
public:
    // `receiveBuffer`, when not 0, is the size asked for the connection's receive buffer:
    // a small one fills as soon as the front stops reading.
    explicit TestFront(int receiveBuffer = 0) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    ~TestFront() {
        Close();
        ::close(listen_);
    }
    std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

    // Takes the client (a connection it makes again in place of the one closed) and
    // answers its hello (kept in `hello`), asking for heartbeats every `heartbeatSeconds`
    // when not 0.
    bool Accept(int heartbeatSeconds = 0) {
        Close();
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return false;
        client_ = ::accept(listen_, nullptr, nullptr);
        const Wire::DecodedFrame first = Next();
        if (first.msg != Msg::ClientHello || !first.Field(hello)) return false;
        Wire::ServerHelloField hello{};
        hello.Version = Wire::kProtocolVersion;
        hello.FrontID = 1;
        hello.MaxQueriesInFlight = 1;
        hello.HeartbeatSeconds = heartbeatSeconds;
        Send(Msg::ServerHello, 0, &hello);
        return true;
    }

    // Closes the connection to the client.
    void Close() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
        decoder_.Reset();
    }

    // The next frame the client sent (a heartbeat-free one); msg Heartbeat when none came.
    Wire::DecodedFrame Next(int timeoutMs = 10000) {
        Wire::DecodedFrame f;
        while (Receive(f, timeoutMs))
            if (f.msg != Msg::Heartbeat) return f;
        return {};
    }

    // Whether a heartbeat came within `timeoutMs`, passing over other frames.
    bool NextHeartbeat(int timeoutMs) {
        Wire::DecodedFrame f;
        while (Receive(f, timeoutMs))
            if (f.msg == Msg::Heartbeat) return true;
        return false;
    }

    template <class T>
    void Send(Msg msg, int requestId, const T* field, const CThostFtdcRspInfoField* info = nullptr,
              std::uint32_t sequence = 0) {
        std::string frame;
        Wire::AppendFrame(frame, msg, requestId, true, sequence, info, field);
        SendBytes(frame);
    }
    void Beat() { Send<void>(Msg::Heartbeat, 0, nullptr); }
    void SendBytes(const std::string& bytes) { ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    Wire::ClientHelloField hello{};  // the client's last hello

private:
    // The next frame of any kind; false when none came within `timeoutMs`.
    bool Receive(Wire::DecodedFrame& f, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs;) {
            if (decoder_.Next(f) == Wire::FrameDecoder::Result::Frame) return true;
            pollfd p{client_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                waited += 50;
                continue;
            }
            char buf[4096];
            ssize_t n = ::recv(client_, buf, sizeof buf, 0);
            if (n <= 0) break;
            decoder_.Feed(buf, static_cast<std::size_t>(n));
        }
        return false;
    }

    int listen_ = -1, client_ = -1, port_ = 0;
    Wire::FrameDecoder decoder_;
};

class Spi : public CThostFtdcTraderSpi {
public:
    void OnFrontConnected() override { Note(connected_); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override { Note(loggedIn_); }
    void OnRtnOrder(CThostFtdcOrderField*) override {
        if (onReturn) onReturn();
        Note(returns_);
    }
    void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*, int, bool) override { Note(returns_); }
    bool WaitConnected(int times = 1) { return Wait(connected_, times); }
    bool WaitLoggedIn(int times = 1) { return Wait(loggedIn_, times); }
    bool WaitReturns(int n) { return Wait(returns_, n); }
    // Runs on the API's thread at each order return, before it is counted.
    std::function<void()> onReturn;

private:
    void Note(int& count) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count;
        cv_.notify_all();
    }
    bool Wait(int& count, int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return count >= n; });
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    int connected_ = 0, loggedIn_ = 0, returns_ = 0;
};

// A trader API object with the given limits (by default those the library has, as it
// ships them), connected to the front and logged in as session 7 of front 1.
struct Client {
    Client() : Client(GetRequestLimits()) {}
    explicit Client(RequestLimits limits, int frontReceiveBuffer = 0) : front(frontReceiveBuffer) {
        const RequestLimits saved = GetRequestLimits();
        SetRequestLimits(limits);
        api = CThostFtdcTraderApi::CreateFtdcTraderApi("", false);
        SetRequestLimits(saved);
        api->RegisterSpi(&spi);
        std::string address = front.Address();
        api->RegisterFront(address.data());
        api->Init();
    }
    ~Client() { api->Release(); }

    bool LogIn() {
        if (!front.Accept() || !spi.WaitConnected()) return false;
        CThostFtdcReqUserLoginField login{};
        if (api->ReqUserLogin(&login, 1) != 0 || front.Next().msg != Msg::ReqUserLogin) return false;
        CThostFtdcRspUserLoginField answer{};
        answer.FrontID = 1;
        answer.SessionID = 7;
        std::strcpy(answer.TradingDay, "20240102");
        front.Send(Msg::RspUserLogin, 1, &answer);
        return spi.WaitLoggedIn();
    }

    int Insert(int requestId) {
        CThostFtdcInputOrderField f{};
        std::snprintf(f.OrderRef, sizeof f.OrderRef, "%d", requestId);
        return api->ReqOrderInsert(&f, requestId);
    }
    int Cancel(int requestId) {
        CThostFtdcInputOrderActionField f{};
        return api->ReqOrderAction(&f, requestId);
    }

    TestFront front;
    Spi spi;
    CThostFtdcTraderApi* api = nullptr;
};

}  // namespace TradeApiTest
