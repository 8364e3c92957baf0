// A front's TCP side: accepts clients on one port (at most a set number at a time, the
// oldest of those not logged in making room for a new one, fewer of one address held open
// without logging in, and pausing after a failed accept), splits
// their bytes into checked frames for the front's protocol, queues what the protocol
// sends, makes long answers a piece at a time as the client takes them, keeps
// heartbeats, reads a client no faster than it takes what it is sent, and drops a client
// that sends malformed frames, falls silent, has not logged in within a time-out, or
// leaves more unsent bytes than a cap or takes none of them for a while. Everything runs
// on the broker's I/O thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/EventLoop.h"
#include "sim/FrontSeam.h"
#include "tradeapi/Wire.h"

namespace Sim {

// What of a long answer is made at a time; no more is made while this much is unsent to
// the client.
constexpr std::size_t kAnswerPieceBytes = 256 * 1024;

// The frames of a long answer, made a piece at a time as the client takes what it was
// sent, so that what a client asked for is never held whole. A source reads the broker's
// state as it stands when each piece is made, and sends nothing itself.
class AnswerSource {
public:
    enum class Made { More, Whole, Failed };
    virtual ~AnswerSource() = default;
    // Appends about `bytes` more of the answer to `out`: More while some is left, Whole
    // once its last frame is appended, Failed (saying `why`) when it cannot go on.
    virtual Made Next(std::string& out, std::size_t bytes, std::string& why) = 0;
};

// One connected client as a front's protocol sees it.
class Peer {
public:
    explicit Peer(std::uint64_t id) : id_(id) {}
    virtual ~Peer() = default;
    std::uint64_t Id() const { return id_; }
    // Queues frames; nothing happens once the peer is closed. Past the cap of unsent
    // bytes the peer is closed instead.
    virtual void Send(std::string_view frames) = 0;
    // The same for frames built for this peer alone: their buffer may be taken over
    // instead of copied (a large answer is queued without a second copy).
    virtual void SendOwned(std::string&& frames) { Send(frames); }
    // What is sent from BeginAnswer to EndAnswer answers something the client asked for
    // (a query, or the replay of its private flow at login). A query's answer counts as a
    // query in flight until its last byte is written.
    virtual void BeginAnswer(bool query) = 0;
    virtual void EndAnswer() = 0;
    // The rest of the answer being sent, made as the client takes it: no more of it is
    // made while the client has a piece's worth unsent, and what is sent after it waits
    // behind it. A source that fails closes the client (it would miss what it asked
    // for). A peer without a socket of its own (a test's) has it made whole at once.
    virtual void SendLater(std::unique_ptr<AnswerSource> source);
    // Runs `written` once every byte queued for the client so far (an answer still being
    // made included) is written to its connection; never when the client is closed first.
    // A peer without a socket of its own (a test's) runs it at once.
    virtual void WhenWritten(std::function<void()> written) { written(); }
    virtual std::size_t QueriesInFlight() const = 0;
    // A peer that has not logged in is closed after the front's time-out; logging out
    // starts it again.
    virtual void SetLoggedIn(bool loggedIn) = 0;
    // The client's IP address.
    virtual std::string Address() const = 0;
    // Closes the connection (logged with the reason); OnClose follows later.
    virtual void Close(const std::string& why) = 0;
    // Closes it after `frames` alone: what was queued and not yet on its way (held back
    // by the gate, say) is dropped, and `frames` go out after the rest of what is being
    // written, as far as the connection takes them at once.
    virtual void CloseAfter(std::string_view frames, const std::string& why) {
        Send(frames);
        Close(why);
    }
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

// Holds back what every client is sent while what was written for it waits for the end
// of its batch (the journals flushed, the data folder asked after), so that nothing is
// acknowledged before that; a client's output keeps its order.
class OutputGate {
public:
    void Close() { closed_ = true; }
    bool Closed() const { return closed_; }
    // Runs `write` when the gate opens.
    void WhenOpen(std::function<void()> write) { waiting_.push_back(std::move(write)); }
    // Opens the gate: every client held back writes what it has queued.
    void Open();
    // What ends the batch before its time, opening the gate, when that is cheap: true
    // when it did. A client that has a write's worth held back asks for it between two of
    // its requests, so that what waits stays small.
    void SetEarlyEnd(std::function<bool()> end) { earlyEnd_ = std::move(end); }
    bool EndEarly() { return closed_ && earlyEnd_ && earlyEnd_(); }

private:
    bool closed_ = false;
    std::vector<std::function<void()>> waiting_;
    std::function<bool()> earlyEnd_;
};

struct FrontLimits {
    int heartbeatSeconds = 5;
    std::size_t maxUnsentBytes = 16u << 20;  // what waits behind an answer being made included
    std::size_t maxConnections = 500;
    int loginTimeoutSeconds = 60;            // 0: no time-out

    // Seconds a client may take to log in before it counts as held open without logging
    // in (a prompt login on a loaded machine takes a fraction of it).
    int promptLoginSeconds = 10;

    // Clients of one address held open without logging in: a quarter of the connections,
    // so that one address cannot take every slot before a real login (beyond it, its
    // oldest such clients are closed). On a full front an address holding this many
    // clients not logged in, held open or not, is the first to make room.
    std::size_t MaxNotLoggedInPerAddress() const { return std::max<std::size_t>(1, maxConnections / 4); }
    // A client's requests are not read while this much is unsent to it (read again once
    // half of it went out): one that sends faster than it reads is slowed, not closed.
    std::size_t ReadPauseBytes() const { return std::min<std::size_t>(maxUnsentBytes / 4, 1u << 20); }
};

class FrontServer {
public:
    // With a gate, clients write only while it is open.
    FrontServer(EventLoop& loop, FrontProtocol& protocol, std::string name, FrontLimits limits,
                OutputGate* gate = nullptr);
    ~FrontServer();
    FrontServer(const FrontServer&) = delete;
    FrontServer& operator=(const FrontServer&) = delete;

    // Port 0 takes a free port. Call on the I/O thread or before it runs. `taken`, when
    // given, tells whether it failed because something else listens on the port.
    bool Listen(const std::string& address, int port, std::string& error, bool* taken = nullptr);
    int Port() const;
    // Stops accepting and closes every client (I/O thread).
    void Stop();
    void CloseAll(const std::string& why);
    // Runs `work`; what it sends a client goes out in one write when it ends instead of
    // the first frame alone and the rest after it (I/O thread).
    void WriteTogether(const std::function<void()>& work);
    // The seam (null: none) asked whether to take each client that connects to this
    // front, of kind `kind` (I/O thread).
    void SetSeam(IFrontSeam* seam, FrontKind kind);
    std::size_t PeerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Sim
