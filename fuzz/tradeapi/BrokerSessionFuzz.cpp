// Arbitrary frames into the broker's trading and market-data fronts, from a session
// that said hello and logged in: whatever a client sends, the broker answers or drops
// the client, and never crashes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "sim/BrokerCore.h"
#include "sim/MdFront.h"
#include "sim/PasswordChecks.h"
#include "sim/SimLog.h"
#include "sim/TradeFront.h"
#include "tradeapi/TradeApi.h"

using namespace TradeApi;
using namespace TradeApi::Wire;

namespace {

class FakePeer final : public Sim::Peer {
public:
    explicit FakePeer(std::uint64_t id) : Peer(id) {}
    void Send(std::string_view frames) override {
        if (!closed_) sent_ += frames.size();
    }
    void Close(const std::string&) override { closed_ = true; }
    bool Closed() const override { return closed_; }
    std::string Describe() const override { return "fuzz peer"; }
    // Everything counts as written at once: no query ever waits.
    void BeginAnswer(bool) override {}
    void EndAnswer() override {}
    std::size_t QueriesInFlight() const override { return 0; }
    void SetLoggedIn(bool) override {}
    // An address of its own, so that failed logins of one input hold up no other.
    std::string Address() const override { return "fuzz " + std::to_string(Id()); }

private:
    bool closed_ = false;
    std::size_t sent_ = 0;
};

struct World {
    World()
        : core(Sim::DefaultConfig(), Sim::CoreOptions{}, Sim::SimClock::Manual(Sim::FromChina(2024, 1, 2, 10, 0, 0))),
          // No workers: a password is checked before the next frame is read.
          passwords([](std::function<void()> work) { work(); }, core.Logins(), Sim::kMinPasswordCost, 0),
          trade(core, passwords, 1, 5, 20),
          md(core, passwords, 5, 20) {
        Sim::SetLogSink([](const std::string&) {});
        std::string error;
        if (!core.Open(error)) std::abort();
        core.SetQuoteListener([this](int index) { md.Publish(index); });
    }
    Sim::BrokerCore core;
    Sim::PasswordChecks passwords;
    Sim::TradeFront trade;
    Sim::MdFront md;
};

std::string Prologue(bool login) {
    std::string out;
    ClientHelloField hello{};
    hello.Version = kProtocolVersion;
    hello.PrivateResume = kResumeQuick;  // the flow grows from run to run: do not replay it
    AppendFrame(out, Msg::ClientHello, 0, true, 0, nullptr, &hello);
    if (login) {
        CThostFtdcReqUserLoginField f{};
        std::strcpy(f.BrokerID, "9999");
        std::strcpy(f.UserID, "000001");
        std::strcpy(f.Password, "123456");
        AppendFrame(out, Msg::ReqUserLogin, 1, true, 0, nullptr, &f);
    } else {
        CThostFtdcReqUserLoginField f{};
        std::strcpy(f.BrokerID, "9999");
        std::strcpy(f.UserID, "000001");
        std::strcpy(f.Password, "123456");
        AppendFrame(out, Msg::MdReqUserLogin, 1, true, 0, nullptr, &f);
    }
    return out;
}

void Drive(Sim::FrontProtocol& front, std::uint64_t id, const std::string& prologue, const std::uint8_t* data,
           std::size_t size) {
    FakePeer peer(id);
    front.OnOpen(peer);
    FrameDecoder decoder;
    decoder.Feed(prologue.data(), prologue.size());
    decoder.Feed(data, size);
    DecodedFrame frame;
    while (!peer.Closed() && decoder.Next(frame) == FrameDecoder::Result::Frame) front.OnFrame(peer, frame);
    front.OnClose(peer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    static std::uint64_t peers = 0;
    Drive(world.trade, ++peers, Prologue(true), data, size);
    Drive(world.md, ++peers, Prologue(false), data, size);
    world.core.Clock().Advance(500);
    world.core.Tick();
    return 0;
}
