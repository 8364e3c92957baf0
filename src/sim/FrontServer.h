// A front's TCP side: accepts clients on one port, splits their bytes into checked
// frames for the front's protocol, queues what the protocol sends, keeps heartbeats,
// and drops a client that sends malformed frames, falls silent or reads too slowly.
// Everything runs on the broker's I/O thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tradeapi/Wire.h"

namespace boost::asio {
class io_context;
}

namespace Sim {

// One connected client as a front's protocol sees it.
class Peer {
public:
    explicit Peer(std::uint64_t id) : id_(id) {}
    virtual ~Peer() = default;
    std::uint64_t Id() const { return id_; }
    // Queues frames; nothing happens once the peer is closed.
    virtual void Send(std::string_view frames) = 0;
    // Closes the connection (logged with the reason); OnClose follows later.
    virtual void Close(const std::string& why) = 0;
    virtual bool Closed() const = 0;
    virtual std::string Describe() const = 0;

private:
    std::uint64_t id_;
};

class FrontProtocol {
public:
    virtual ~FrontProtocol() = default;
    virtual void OnOpen(Peer& peer) = 0;
    virtual void OnFrame(Peer& peer, const TradeApi::Wire::DecodedFrame& frame) = 0;
    // Once per peer, after it was closed by either side (never inside OnFrame).
    virtual void OnClose(Peer& peer) = 0;
};

class FrontServer {
public:
    FrontServer(boost::asio::io_context& ioc, FrontProtocol& protocol, std::string name,
                int heartbeatSeconds, std::size_t maxBacklogBytes);
    ~FrontServer();
    FrontServer(const FrontServer&) = delete;
    FrontServer& operator=(const FrontServer&) = delete;

    // Port 0 takes a free port. Call on the I/O thread or before it runs.
    bool Listen(const std::string& address, int port, std::string& error);
    int Port() const;
    // Stops accepting and closes every client (I/O thread).
    void Stop();
    void CloseAll(const std::string& why);
    std::size_t PeerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Sim
