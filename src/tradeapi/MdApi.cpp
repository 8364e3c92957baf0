// The market-data API object: login, subscriptions and depth-market-data returns over
// the market-data front.
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "tradeapi/ClientConnection.h"
#include "tradeapi/ClientOptions.h"
#include "tradeapi/TradeApi.h"

namespace TradeApi {
namespace {

using Wire::DecodedFrame;
using Wire::Msg;

class MdApiImpl final : public CThostFtdcMdApi, private ClientConnection::Handler {
public:
    MdApiImpl() : conn_(*this, "market data") {}

    void Release() override {
        released_ = true;
        if (conn_.OnIoThread()) {
            conn_.Stop([this] { delete this; });
            return;
        }
        conn_.Stop();
        delete this;
    }

    void Init() override { conn_.Start(); }

    int Join() override {
        conn_.Join();
        return 0;
    }

    const char* GetTradingDay() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return tradingDay_;
    }

    void RegisterFront(char* address) override {
        if (!address) return;
        if (auto front = ParseFrontAddress(address)) {
            conn_.AddFront(*front);
        } else {
            Log("market data: ignoring the front address \"" + MaskedFrontAddress(address).substr(0, 200) +
                "\": not tcp://host:port, udp://host:port or a proxy form");
        }
    }

    void RegisterSpi(CThostFtdcMdSpi* spi) override { spi_ = spi; }

    int SubscribeMarketData(char* ids[], int count) override {
        return SendInstruments(Msg::MdReqSubscribe, ids, count);
    }

    int UnSubscribeMarketData(char* ids[], int count) override {
        return SendInstruments(Msg::MdReqUnSubscribe, ids, count);
    }

    int ReqUserLogin(CThostFtdcReqUserLoginField* field, int requestId) override {
        CThostFtdcReqUserLoginField zero{};
        return Send(Msg::MdReqUserLogin, field ? field : &zero, requestId);
    }

    int ReqUserLogout(CThostFtdcUserLogoutField* field, int requestId) override {
        CThostFtdcUserLogoutField zero{};
        return Send(Msg::MdReqUserLogout, field ? field : &zero, requestId);
    }

private:
    ~MdApiImpl() override = default;

    int Send(Msg msg, const void* field, int requestId) {
        std::string frame;
        Wire::AppendFrame(frame, msg, requestId, true, 0, nullptr, field);
        return conn_.Send(std::move(frame)) ? kRequestSent : kNotConnected;
    }

    // One frame per instrument, the last one marked; sent in one piece.
    int SendInstruments(Msg msg, char* ids[], int count) {
        if (count < 0 || (count > 0 && !ids)) return kNotConnected;
        std::string frames;
        for (int i = 0; i < count; ++i) {
            CThostFtdcSpecificInstrumentField f{};
            if (ids[i]) std::strncpy(f.InstrumentID, ids[i], sizeof f.InstrumentID - 1);
            Wire::AppendFrame(frames, msg, 0, i == count - 1, 0, nullptr, &f);
        }
        if (frames.empty()) return kRequestSent;
        return conn_.Send(std::move(frames)) ? kRequestSent : kNotConnected;
    }

    CThostFtdcMdSpi* Spi() const { return released_ ? nullptr : spi_.load(); }

    Wire::ClientHelloField MakeHello() override {
        Wire::ClientHelloField hello{};
        hello.Version = Wire::kProtocolVersion;
        return hello;
    }

    void OnConnected(const Wire::ServerHelloField&) override {
        if (auto* spi = Spi()) spi->OnFrontConnected();
    }

    void OnDisconnected(int reason) override {
        if (auto* spi = Spi()) spi->OnFrontDisconnected(reason);
    }

    void OnHeartbeatWarning(int lapse) override {
        if (auto* spi = Spi()) spi->OnHeartBeatWarning(lapse);
    }

    void OnFrame(const DecodedFrame& f) override {
        CThostFtdcMdSpi* spi = Spi();
        if (!spi) return;
        CThostFtdcRspInfoField info = f.rspInfo;
        CThostFtdcRspInfoField* pInfo = f.hasRspInfo ? &info : nullptr;
        switch (f.msg) {
        case Msg::MdRtnDepthMarketData: {
            CThostFtdcDepthMarketDataField v;
            if (f.Field(v)) spi->OnRtnDepthMarketData(&v);
            break;
        }
        case Msg::MdRspUserLogin: {
            CThostFtdcRspUserLoginField v{};
            bool has = f.Field(v);
            if (has && f.rspInfo.ErrorID == 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                std::memcpy(tradingDay_, v.TradingDay, sizeof tradingDay_);
            }
            spi->OnRspUserLogin(has ? &v : nullptr, pInfo, f.requestId, f.isLast);
            break;
        }
        case Msg::MdRspUserLogout: {
            CThostFtdcUserLogoutField v{};
            bool has = f.Field(v);
            spi->OnRspUserLogout(has ? &v : nullptr, pInfo, f.requestId, f.isLast);
            break;
        }
        case Msg::MdRspSubMarketData:
        case Msg::MdRspUnSubMarketData: {
            CThostFtdcSpecificInstrumentField v{};
            bool has = f.Field(v);
            if (f.msg == Msg::MdRspSubMarketData)
                spi->OnRspSubMarketData(has ? &v : nullptr, pInfo, f.requestId, f.isLast);
            else
                spi->OnRspUnSubMarketData(has ? &v : nullptr, pInfo, f.requestId, f.isLast);
            break;
        }
        case Msg::MdRspError:
            spi->OnRspError(pInfo, f.requestId, f.isLast);
            break;
        default:
            Log("market data: ignoring the unexpected message " + std::string(Wire::InfoOf(f.msg)->name));
            break;
        }
    }

    ClientConnection conn_;
    std::atomic<CThostFtdcMdSpi*> spi_{nullptr};
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    char tradingDay_[9] = {};
};

}  // namespace

CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char*, bool, bool) { return new MdApiImpl(); }

const char* CThostFtdcMdApi::GetApiVersion() { return "VxTradeApi 1.0"; }

}  // namespace TradeApi
