// A trading front with no broker behind it, for the order round trip's benchmark: it
// answers an order at once with what the broker answers one that trades (the order's
// return as accepted, as queueing and as traded, and its trade, in one write), made
// from the order's own fields. Its one thread blocks on the client's socket as the
// three-thread floor's echo does, so that a round trip through it is the client library
// and the wire beside that floor, and the broker's round trip beside it is what the
// broker's own work adds.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "LoopbackPingPong.h"
#include "tradeapi/TradeApi.h"
#include "tradeapi/TradeApiCodes.h"
#include "tradeapi/Wire.h"

class ReadyFront {
public:
    ReadyFront() {
        sockaddr_in a{};
        listener_ = ListenOnLoopback(a);
        if (listener_ < 0) return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ReadyFront() {
        // Ends a wait for the client as well as a read from it.
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (client_ >= 0) ::close(client_);
        if (listener_ >= 0) ::close(listener_);
    }
    ReadyFront(const ReadyFront&) = delete;
    ReadyFront& operator=(const ReadyFront&) = delete;

    bool Ok() const { return thread_.joinable(); }
    std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

private:
    using Msg = TradeApi::Wire::Msg;
    static constexpr int kFrontId = 1, kSessionId = 1;

    // Takes one client and answers what it sends until it goes.
    void Serve() {
        client_ = ::accept(listener_, nullptr, nullptr);
        if (client_ < 0) return;
        int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        TradeApi::Wire::FrameDecoder decoder;
        TradeApi::Wire::DecodedFrame frame;
        std::array<char, 64 * 1024> buffer;
        for (;;) {
            const ssize_t n = ::recv(client_, buffer.data(), buffer.size(), 0);
            if (n <= 0) return;
            decoder.Feed(buffer.data(), static_cast<std::size_t>(n));
            out_.clear();
            TradeApi::Wire::FrameDecoder::Result r;
            while ((r = decoder.Next(frame)) == TradeApi::Wire::FrameDecoder::Result::Frame) Answer(frame);
            if (r == TradeApi::Wire::FrameDecoder::Result::Error) return;
            if (!out_.empty() && ::send(client_, out_.data(), out_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out_.size()))
                return;
        }
    }

    void Answer(const TradeApi::Wire::DecodedFrame& f) {
        using namespace TradeApi;
        switch (f.msg) {
        case Msg::ClientHello: {
            Wire::ServerHelloField hello{};
            hello.Version = Wire::kProtocolVersion;
            hello.FrontID = kFrontId;
            hello.MaxQueriesInFlight = 1;
            Wire::AppendFrame(out_, Msg::ServerHello, 0, true, 0, nullptr, &hello);
            return;
        }
        case Msg::ReqUserLogin: {
            CThostFtdcRspUserLoginField login{};
            login.FrontID = kFrontId;
            login.SessionID = kSessionId;
            std::strcpy(login.TradingDay, "20240102");
            std::strcpy(login.BrokerID, "9999");
            std::strcpy(login.UserID, "000001");
            Wire::AppendFrame(out_, Msg::RspUserLogin, f.requestId, true, 0, nullptr, &login);
            return;
        }
        case Msg::ReqSettlementInfoConfirm: {
            CThostFtdcSettlementInfoConfirmField confirm{};
            Wire::AppendFrame(out_, Msg::RspSettlementInfoConfirm, f.requestId, true, 0, nullptr, &confirm);
            return;
        }
        case Msg::ReqOrderInsert: {
            CThostFtdcInputOrderField in{};
            if (f.Field(in)) Trade(in, f.requestId);
            return;
        }
        default:
            return;
        }
    }

    // The order's three returns and its trade, numbered on the private flow.
    void Trade(const TradeApi::CThostFtdcInputOrderField& in, int requestId) {
        using namespace TradeApi;
        ++orders_;
        CThostFtdcOrderField order{};
        std::memcpy(order.BrokerID, in.BrokerID, sizeof order.BrokerID);
        std::memcpy(order.InvestorID, in.InvestorID, sizeof order.InvestorID);
        std::memcpy(order.InstrumentID, in.InstrumentID, sizeof order.InstrumentID);
        std::memcpy(order.OrderRef, in.OrderRef, sizeof order.OrderRef);
        order.Direction = in.Direction;
        order.CombOffsetFlag[0] = in.CombOffsetFlag[0];
        order.CombHedgeFlag[0] = in.CombHedgeFlag[0];
        order.LimitPrice = in.LimitPrice;
        order.VolumeTotalOriginal = in.VolumeTotalOriginal;
        order.RequestID = requestId;
        order.FrontID = kFrontId;
        order.SessionID = kSessionId;
        std::snprintf(order.OrderSysID, sizeof order.OrderSysID, "%12ld", orders_);
        const char statuses[] = {OrderStatus::Unknown, OrderStatus::NoTradeQueueing, OrderStatus::AllTraded};
        for (char status : statuses) {
            order.OrderStatus = status;
            order.VolumeTraded = status == OrderStatus::AllTraded ? in.VolumeTotalOriginal : 0;
            order.VolumeTotal = in.VolumeTotalOriginal - order.VolumeTraded;
            Wire::AppendFrame(out_, Msg::RtnOrder, 0, true, ++sequence_, nullptr, &order);
        }
        CThostFtdcTradeField trade{};
        std::memcpy(trade.BrokerID, in.BrokerID, sizeof trade.BrokerID);
        std::memcpy(trade.InvestorID, in.InvestorID, sizeof trade.InvestorID);
        std::memcpy(trade.InstrumentID, in.InstrumentID, sizeof trade.InstrumentID);
        std::memcpy(trade.OrderRef, in.OrderRef, sizeof trade.OrderRef);
        std::memcpy(trade.OrderSysID, order.OrderSysID, sizeof trade.OrderSysID);
        std::snprintf(trade.TradeID, sizeof trade.TradeID, "%12ld", orders_);
        trade.Direction = in.Direction;
        trade.OffsetFlag = in.CombOffsetFlag[0];
        trade.Price = in.LimitPrice;
        trade.Volume = in.VolumeTotalOriginal;
        Wire::AppendFrame(out_, Msg::RtnTrade, 0, true, ++sequence_, nullptr, &trade);
    }

    int listener_ = -1, port_ = 0;
    std::atomic<int> client_{-1};  // set by the front's thread, shut down by the destructor
    std::thread thread_;
    std::string out_;
    long orders_ = 0;
    std::uint32_t sequence_ = 0;
};
