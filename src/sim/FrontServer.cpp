// The TCP side of a front over boost.asio.
#include "sim/FrontServer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <unordered_map>

#include <boost/asio.hpp>

#include "sim/SimLog.h"

namespace Sim {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;
using TradeApi::Wire::DecodedFrame;
using TradeApi::Wire::FrameDecoder;

namespace {

// What goes out in one write at most, so that a client taking its replies slowly still
// shows that it takes them.
constexpr std::size_t kWriteChunk = 256 * 1024;

class TcpPeer final : public Peer, public std::enable_shared_from_this<TcpPeer> {
public:
    TcpPeer(std::uint64_t id, tcp::socket socket, FrontProtocol& protocol, std::string front,
            const FrontLimits& limits, OutputGate* gate, LimitedLog& connectionLines,
            std::function<void(std::uint64_t)> forget)
        : Peer(id),
          socket_(std::move(socket)),
          protocol_(protocol),
          front_(std::move(front)),
          limits_(limits),
          gate_(gate),
          connectionLines_(connectionLines),
          forget_(std::move(forget)) {
        error_code ec;
        auto ep = socket_.remote_endpoint(ec);
        address_ = ec ? "?" : ep.address().to_string();
        remote_ = ec ? "?" : address_ + ":" + std::to_string(ep.port());
        socket_.set_option(tcp::no_delay(true), ec);
        // WriteNow writes without waiting; the asynchronous reads and writes do not depend
        // on this.
        socket_.non_blocking(true, ec);
        lastReceived_ = lastSent_ = loginSince_ = Clock::now();
    }

    void Start() {
        protocol_.OnOpen(*this);
        Read();
    }

    void Send(std::string_view frames) override { Queue(frames, nullptr); }
    void SendOwned(std::string&& frames) override { Queue(frames, &frames); }

    void BeginAnswer(bool query) override {
        answering_ = true;
        answer_ = {queued_, queued_, query};
    }

    void EndAnswer() override {
        answering_ = false;
        answer_.end = queued_;
        if (answer_.end > answer_.start && answer_.end > written_) answers_.push_back(answer_);
    }

    std::size_t QueriesInFlight() const override {
        return static_cast<std::size_t>(
            std::count_if(answers_.begin(), answers_.end(), [](const Answer& a) { return a.query; }));
    }

    void SetLoggedIn(bool loggedIn) override {
        loggedIn_ = loggedIn;
        everLoggedIn_ = everLoggedIn_ || loggedIn;
        loginSince_ = Clock::now();
    }
    bool LoggedIn() const { return loggedIn_; }
    // Since when it has been connected, or logged out, without logging in.
    Clock::time_point WaitingSince() const { return loginSince_; }

    std::string Address() const override { return address_; }

    void Close(const std::string& why) override {
        if (closed_) return;
        closed_ = true;
        // Clients that never logged in can come in floods: what is said of them is limited.
        std::string line = front_ + ": " + Describe() + " closed: " + why;
        if (everLoggedIn_)
            Log(line);
        else
            connectionLines_.Say(line);
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        pending_.clear();
        auto self = shared_from_this();
        asio::post(socket_.get_executor(), [self] {
            self->protocol_.OnClose(*self);
            self->forget_(self->Id());
        });
    }

    bool Closed() const override { return closed_; }

    // Frames queued from Hold to Release go out in one write.
    void Hold() { holding_ = true; }
    void Release() {
        holding_ = false;
        Write(true);
    }

    std::string Describe() const override { return "client " + std::to_string(Id()) + " (" + remote_ + ")"; }

    void Heartbeat() {
        if (closed_) return;
        auto now = Clock::now();
        int timeout = limits_.loginTimeoutSeconds;
        if (!loggedIn_ && timeout > 0 && now - loginSince_ >= std::chrono::seconds(timeout)) {
            Close("not logged in within " + std::to_string(timeout) + " s");
            return;
        }
        int seconds = limits_.heartbeatSeconds;
        if (seconds <= 0) return;
        auto hb = std::chrono::seconds(seconds);
        if (readPaused_) {
            // Nothing is read from it meanwhile: what counts is that it takes its replies.
            if (now - lastSent_ >= 3 * hb)
                Close("the client reads too slowly (" + std::to_string(queued_ - written_) + " bytes unsent, none taken for " +
                      std::to_string(3 * seconds) + " s)");
            return;
        }
        if (now - lastReceived_ >= 3 * hb) {
            Close("nothing heard for " + std::to_string(3 * seconds) + " s");
            return;
        }
        if (now - lastSent_ >= hb) {
            std::string beat;
            TradeApi::Wire::AppendFrame(beat, TradeApi::Wire::Msg::Heartbeat, 0, true, 0, nullptr, nullptr);
            Send(beat);
        }
    }

private:
    // Queues frames; owned is their own buffer when it may be taken over.
    void Queue(std::string_view frames, std::string* owned) {
        if (closed_ || frames.empty()) return;
        const std::size_t size = frames.size();
        if (!answering_ && CappedBytes() + size > limits_.maxUnsentBytes) {
            Close("the client reads too slowly (" + std::to_string(queued_ - written_) + " bytes unsent)");
            return;
        }
        if (owned && pending_.empty())
            pending_.swap(*owned);
        else
            pending_.append(frames.data(), size);
        queued_ += size;
        if (!holding_)
            Write();
        else if (pending_.size() >= kWriteChunk)
            WriteNow();
    }

    void Read() {
        auto self = shared_from_this();
        socket_.async_read_some(asio::buffer(buffer_), [self](const error_code& ec, std::size_t n) {
            if (self->closed_) return;
            if (ec) {
                self->Close(ec == asio::error::eof ? "disconnected" : "read failed: " + ec.message());
                return;
            }
            self->lastReceived_ = Clock::now();
            self->decoder_.Feed(self->buffer_.data(), n);
            self->Serve();
        });
    }

    // Hands the frames read to the protocol until they run out, then reads more; stops
    // while the client owes too much of its replies (Write goes on once it took them).
    void Serve() {
        for (;;) {
            // What the frames of one read cause for this client goes out in one write.
            holding_ = true;
            DecodedFrame frame;
            while (!closed_) {
                if (queued_ - written_ > limits_.ReadPauseBytes()) {
                    readPaused_ = true;
                    break;
                }
                FrameDecoder::Result r = decoder_.Next(frame);
                if (r == FrameDecoder::Result::NeedMore) break;
                if (r == FrameDecoder::Result::Error) {
                    Close("malformed frame: " + decoder_.Error());
                    break;
                }
                if (frame.msg != TradeApi::Wire::Msg::Heartbeat) protocol_.OnFrame(*this, frame);
            }
            holding_ = false;
            if (closed_) return;
            Write(true);
            if (!readPaused_) {
                Read();
                return;
            }
            // Paused, unless that write took enough; else the write that does reads on.
            if (!ResumeReading()) return;
        }
    }

    // Writes what is queued. `now` (the answers to one read, all queued): as much as the
    // socket takes at once goes out here, without a round through the I/O loop. Otherwise,
    // and for what the socket does not take, the I/O loop writes, and what is queued
    // meanwhile goes out with it.
    void Write(bool now = false) {
        if (writing_ || closed_) return;
        if (inflightAt_ == inflight_.size()) {
            if (pending_.empty()) return;
            // What was queued while the gate is closed is not yet durable.
            if (gate_ && gate_->Closed()) {
                if (!gated_) {
                    gated_ = true;
                    gate_->WhenOpen([weak = weak_from_this()] {
                        if (auto self = weak.lock()) {
                            self->gated_ = false;
                            self->Write();
                        }
                    });
                }
                return;
            }
            inflight_.clear();
            inflight_.swap(pending_);
            inflightAt_ = 0;
        }
        if (now) {
            error_code ec;
            std::size_t took = socket_.write_some(asio::buffer(inflight_.data() + inflightAt_, inflight_.size() - inflightAt_), ec);
            if (!ec) {
                Written(took);
                Write();
                return;
            }
            if (ec != asio::error::would_block && ec != asio::error::try_again) {
                Close("write failed: " + ec.message());
                return;
            }
        }
        writing_ = true;
        std::size_t n = std::min(kWriteChunk, inflight_.size() - inflightAt_);
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(inflight_.data() + inflightAt_, n), [self, n](const error_code& ec, std::size_t) {
            self->writing_ = false;
            if (self->closed_) return;
            if (ec) {
                self->Close("write failed: " + ec.message());
                return;
            }
            self->Written(n);
            if (self->ResumeReading()) self->Serve();
            self->Write();
        });
    }

    // A client whose reading was paused for owing too much is read again once it took
    // half of it: true when that is now (reading is no longer paused).
    bool ResumeReading() {
        if (!readPaused_ || queued_ - written_ > limits_.ReadPauseBytes() / 2) return false;
        readPaused_ = false;
        return true;
    }

    // While the frames of a read are still being answered, a long answer queued in pieces
    // goes out as far as the socket takes it at once, so that the client starts reading
    // it before its end is made. Nothing is waited for; the rest goes out with Write.
    void WriteNow() {
        if (writing_ || closed_ || gated_ || (gate_ && gate_->Closed())) return;
        error_code ec;
        while (true) {
            if (inflightAt_ == inflight_.size()) {
                if (pending_.empty()) return;
                inflight_.clear();
                inflight_.swap(pending_);
                inflightAt_ = 0;
            }
            std::size_t n = socket_.write_some(asio::buffer(inflight_.data() + inflightAt_, inflight_.size() - inflightAt_), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) return;
            if (ec) {
                Close("write failed: " + ec.message());
                return;
            }
            Written(n);
        }
    }

    // Counts n more bytes of inflight_ as written.
    void Written(std::size_t n) {
        lastSent_ = Clock::now();
        inflightAt_ += n;
        written_ += n;
        while (!answers_.empty() && answers_.front().end <= written_) answers_.pop_front();
    }

    // Bytes queued from `start` to `end` (counted since the connection opened).
    struct Answer {
        std::uint64_t start, end;
        bool query;
    };

    // Unsent bytes other than unsent answers.
    std::uint64_t CappedBytes() const {
        std::uint64_t unsent = queued_ - written_;
        for (const Answer& a : answers_) unsent -= a.end - std::max(a.start, written_);
        return unsent;
    }

    tcp::socket socket_;
    FrontProtocol& protocol_;
    std::string front_;
    FrontLimits limits_;
    OutputGate* gate_;
    LimitedLog& connectionLines_;
    std::function<void(std::uint64_t)> forget_;
    std::string address_, remote_;
    std::array<char, 64 * 1024> buffer_{};
    FrameDecoder decoder_;
    std::string pending_, inflight_;
    std::size_t inflightAt_ = 0;  // what of inflight_ is written
    std::uint64_t queued_ = 0, written_ = 0;
    std::deque<Answer> answers_;  // unsent answers in order
    Answer answer_{0, 0, false};  // the one being sent
    bool answering_ = false;
    bool gated_ = false;  // waits for the gate to open
    bool writing_ = false;
    bool holding_ = false;
    bool closed_ = false;
    bool loggedIn_ = false;
    bool everLoggedIn_ = false;
    bool readPaused_ = false;  // owes the client too much to read more of its requests
    Clock::time_point lastReceived_, lastSent_, loginSince_;
};

}  // namespace

void OutputGate::Open() {
    closed_ = false;
    std::vector<std::function<void()>> waiting;
    waiting.swap(waiting_);
    for (auto& write : waiting) write();
}

struct FrontServer::Impl {
    Impl(asio::io_context& io, FrontProtocol& p, std::string n, FrontLimits l, OutputGate* g)
        : ioc(io), protocol(p), name(std::move(n)), limits(l), gate(g), acceptor(io), timer(io), acceptTimer(io) {}

    asio::io_context& ioc;
    FrontProtocol& protocol;
    std::string name;
    FrontLimits limits;
    OutputGate* gate;
    tcp::acceptor acceptor;
    asio::steady_timer timer, acceptTimer;
    std::unordered_map<std::uint64_t, std::shared_ptr<TcpPeer>> peers;
    std::uint64_t nextId = 1;
    bool stopped = false;
    bool shut = false;
    int port = 0;
    std::chrono::milliseconds acceptPause{0};
    LimitedLog connectionLines{"lines about connections"};

    void Accept() {
        acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
            if (stopped || ec == asio::error::operation_aborted) return;
            if (ec) {
                // Out of file descriptors, say: trying again at once would only spin.
                if (acceptPause.count() == 0) Log(name + ": cannot accept a connection: " + ec.message());
                acceptPause = std::min(std::max(acceptPause * 2, std::chrono::milliseconds(50)),
                                       std::chrono::milliseconds(1000));
                acceptTimer.expires_after(acceptPause);
                acceptTimer.async_wait([this](const error_code& e) {
                    if (!e && !stopped) Accept();
                });
                return;
            }
            if (acceptPause.count() != 0) Log(name + ": accepting connections again");
            acceptPause = std::chrono::milliseconds(0);
            error_code ec2;
            auto remote = socket.remote_endpoint(ec2);
            std::string address = ec2 ? "?" : remote.address().to_string();
            if (shut) {
                error_code ignored;
                socket.close(ignored);
            } else if (std::size_t open = 0; !MakeRoomFor(address, open)) {
                Refuse(socket, address, std::to_string(open) + " clients are connected, the most allowed, all logged in");
            } else {
                std::uint64_t id = nextId++;
                auto peer = std::make_shared<TcpPeer>(id, std::move(socket), protocol, name, limits, gate, connectionLines,
                                                      [this](std::uint64_t gone) { peers.erase(gone); });
                peers.emplace(id, peer);
                connectionLines.Say(name + ": " + peer->Describe() + " connected");
                peer->Start();
            }
            Accept();
        });
    }

    // At the front's limit, or at the limit of the address for clients not logged in, the
    // oldest client not logged in (of that address, or of any) is closed to make room, so
    // that connections held open without logging in never keep a real login out. False
    // when the front is full of logged-in clients; `open` is set to the clients connected.
    bool MakeRoomFor(const std::string& address, std::size_t& open) {
        std::size_t waiting = 0;
        std::shared_ptr<TcpPeer> oldest, oldestOfAddress;
        for (const auto& p : peers) {
            const std::shared_ptr<TcpPeer>& peer = p.second;
            if (peer->Closed()) continue;
            ++open;
            if (peer->LoggedIn()) continue;
            if (!oldest || peer->WaitingSince() < oldest->WaitingSince()) oldest = peer;
            if (peer->Address() != address) continue;
            ++waiting;
            if (!oldestOfAddress || peer->WaitingSince() < oldestOfAddress->WaitingSince()) oldestOfAddress = peer;
        }
        if (waiting >= limits.MaxNotLoggedInPerAddress()) {
            oldestOfAddress->Close("not logged in, the oldest of " + std::to_string(waiting) +
                                   " such clients of its address: room for a newer one");
        } else if (open >= limits.maxConnections) {
            if (!oldest) return false;
            oldest->Close("not logged in, the oldest such client of a full front: room for a newer one");
        }
        return true;
    }

    // Closes a connection at once.
    void Refuse(tcp::socket& socket, const std::string& address, const std::string& why) {
        error_code ignored;
        socket.close(ignored);
        connectionLines.Say(name + ": a connection from " + address + " refused: " + why);
    }

    void Tick() {
        timer.expires_after(std::chrono::seconds(1));
        timer.async_wait([this](const error_code& ec) {
            if (ec || stopped) return;
            std::vector<std::shared_ptr<TcpPeer>> all;
            for (auto& p : peers) all.push_back(p.second);
            for (auto& p : all) p->Heartbeat();
            connectionLines.Flush();
            Tick();
        });
    }
};

FrontServer::FrontServer(asio::io_context& ioc, FrontProtocol& protocol, std::string name, FrontLimits limits,
                         OutputGate* gate)
    : impl_(std::make_unique<Impl>(ioc, protocol, std::move(name), limits, gate)) {}

FrontServer::~FrontServer() = default;

bool FrontServer::Listen(const std::string& address, int port, std::string& error) {
    error_code ec;
    auto addr = asio::ip::make_address(address, ec);
    if (ec) {
        error = impl_->name + ": bad listen address " + address;
        return false;
    }
    tcp::endpoint ep(addr, static_cast<unsigned short>(port));
    impl_->acceptor.open(ep.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(ep, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = impl_->name + ": cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        // The shipped ports are taken when another user's broker runs on this machine.
        if (ec == asio::error::address_in_use)
            error += ". Another program holds the port (another user's vxsimbroker, say): start this broker on free "
                     "ports with --trade-port N --md-port M, and give the terminal's server those ports "
                     "(代理及服务器配置)";
        error_code ignored;
        impl_->acceptor.close(ignored);
        return false;
    }
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->Accept();
    impl_->Tick();
    return true;
}

int FrontServer::Port() const { return impl_->port; }

void FrontServer::Stop() {
    impl_->stopped = true;
    error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->timer.cancel();
    impl_->acceptTimer.cancel();
    CloseAll("the broker stops");
}

void FrontServer::CloseAll(const std::string& why) {
    std::vector<std::shared_ptr<TcpPeer>> all;
    for (auto& p : impl_->peers) all.push_back(p.second);
    for (auto& p : all) p->Close(why);
}

void FrontServer::WriteTogether(const std::function<void()>& work) {
    // A copy: a client closed meanwhile leaves the map.
    std::vector<std::shared_ptr<TcpPeer>> all;
    for (auto& p : impl_->peers) all.push_back(p.second);
    for (auto& p : all) p->Hold();
    work();
    for (auto& p : all) p->Release();
}

void FrontServer::Shut(bool shut) {
    impl_->shut = shut;
    if (shut) CloseAll("the front is down");
}

std::size_t FrontServer::PeerCount() const { return impl_->peers.size(); }

}  // namespace Sim
