// A client of the simulated broker's trading engine without a connection: what the broker
// answers it goes nowhere. Requests made through it stand for those of a client that does
// not read its answers (a benchmark's, another terminal of the investor's in a journey);
// their returns reach the account's connected sessions through its private flow.
#pragma once

#include <string>

#include "sim/FrontServer.h"

namespace VxTest {

class NullPeer final : public Sim::Peer {
public:
    explicit NullPeer(std::string who) : Peer(0), who_(std::move(who)) {}
    void Send(std::string_view) override {}
    void BeginAnswer(bool) override {}
    void EndAnswer() override {}
    std::size_t QueriesInFlight() const override { return 0; }
    void SetLoggedIn(bool) override {}
    std::string Address() const override { return "127.0.0.1"; }
    void Close(const std::string&) override {}
    bool Closed() const override { return false; }
    std::string Describe() const override { return who_; }

private:
    std::string who_;
};

}  // namespace VxTest
