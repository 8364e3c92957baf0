// The TCP side of a front, on the broker thread's loop: each socket driven directly, one
// read for each report that it has bytes, its answers written at once as far as it takes
// them.
#include "sim/FrontServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "sim/SimLog.h"

namespace Sim {

using Clock = std::chrono::steady_clock;
using TradeApi::Wire::DecodedFrame;
using TradeApi::Wire::FrameDecoder;

namespace {

// What goes out in one write at most, so that a client taking its replies slowly still
// shows that it takes them.
constexpr std::size_t kWriteChunk = 256 * 1024;
// The room a client's output buffers keep once all is written (ShedBuffers).
constexpr std::size_t kKeptBufferBytes = 64 * 1024;

std::string ErrorText(int error) { return std::strerror(error); }

// Requests that carry a password (or an authentication code): their bytes are overwritten
// where they were read once the protocol has them.
bool CarriesSecret(TradeApi::Wire::Msg msg) {
    using TradeApi::Wire::Msg;
    switch (msg) {
    case Msg::ReqAuthenticate:
    case Msg::ReqUserLogin:
    case Msg::MdReqUserLogin:
    case Msg::ReqUserPasswordUpdate:
    case Msg::ReqTradingAccountPasswordUpdate:
    case Msg::ReqFromBankToFutureByFuture:
    case Msg::ReqFromFutureToBankByFuture:
    case Msg::ReqQueryBankAccountMoneyByFuture: return true;
    default: return false;
    }
}

// The address of a socket's other end ("?" when it cannot be had), and its port.
std::string PeerAddress(int fd, int& port) {
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    port = 0;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return "?";
    char text[INET6_ADDRSTRLEN] = {};
    const void* where = nullptr;
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        where = &v4.sin_addr;
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        where = &v6.sin6_addr;
        port = ntohs(v6.sin6_port);
    }
    if (!where || !::inet_ntop(a.ss_family, where, text, sizeof text)) return "?";
    return text;
}

class TcpPeer final : public Peer, public std::enable_shared_from_this<TcpPeer> {
public:
    // Takes over the connected socket `fd`.
    TcpPeer(std::uint64_t id, int fd, EventLoop& loop, FrontProtocol& protocol, std::string front,
            const FrontLimits& limits, OutputGate* gate, LimitedLog& connectionLines,
            std::function<void(std::uint64_t)> forget)
        : Peer(id),
          fd_(fd),
          loop_(loop),
          protocol_(protocol),
          front_(std::move(front)),
          limits_(limits),
          gate_(gate),
          connectionLines_(connectionLines),
          forget_(std::move(forget)) {
        int port = 0;
        address_ = PeerAddress(fd_, port);
        remote_ = address_ == "?" ? "?" : address_ + ":" + std::to_string(port);
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        lastReceived_ = lastSent_ = loginSince_ = Clock::now();
    }
    ~TcpPeer() override {
        if (fd_ >= 0) ::close(fd_);
    }

    // False when the loop cannot watch the socket.
    bool Start() {
        if (!loop_.Watch(fd_, EPOLLIN, [weak = weak_from_this()](std::uint32_t events) {
                if (auto self = weak.lock()) self->OnReport(events);
            }))
            return false;
        protocol_.OnOpen(*this);
        return true;
    }

    void Send(std::string_view frames) override { Queue(frames, nullptr); }
    void SendOwned(std::string&& frames) override { Queue(frames, &frames); }

    void BeginAnswer(bool query) override {
        answering_ = true;
        answeringQuery_ = query;
    }

    void EndAnswer() override {
        answering_ = false;
        if (!answeringQuery_ || closed_) return;
        if (!waiting_.empty()) {
            waiting_.emplace_back().queryEnds = true;
            ++queriesWaiting_;
        } else if (queued_ > written_) {
            queryEnds_.push_back(queued_);
        }
    }

    void SendLater(std::unique_ptr<AnswerSource> source) override {
        if (closed_) return;
        waiting_.emplace_back().source = std::move(source);
        // The first piece at once: a short answer goes out with the request's other replies.
        Make();
        if (closed_) return;
        if (!holding_)
            Write();
        else if (pending_.size() >= kWriteChunk)
            WriteNow();
    }

    void WhenWritten(std::function<void()> written) override {
        if (closed_) return;
        if (!waiting_.empty())
            waiting_.emplace_back().written = std::move(written);
        else
            NoteWritten(std::move(written));
    }

    std::size_t QueriesInFlight() const override { return queryEnds_.size() + queriesWaiting_; }

    void SetLoggedIn(bool loggedIn) override {
        loggedIn_ = loggedIn;
        everLoggedIn_ = everLoggedIn_ || loggedIn;
        loginSince_ = Clock::now();
    }
    bool LoggedIn() const { return loggedIn_; }
    // Since when it has been connected, or logged out, without logging in.
    Clock::time_point WaitingSince() const { return loginSince_; }

    std::string Address() const override { return address_; }

    void Close(const std::string& why) override { Close(why, {}); }
    // Closed for the front's `limit` (named in the log's count of lines left out).
    void Close(const std::string& why, const std::string& limit) {
        if (closed_) return;
        closed_ = true;
        // Clients that never logged in can come in floods: what is said of them is limited.
        std::string line = front_ + ": " + Describe() + " closed: " + why;
        if (everLoggedIn_)
            Log(line);
        else
            connectionLines_.Say(line, limit);
        loop_.Forget(fd_);
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
        pending_.clear();
        waiting_.clear();
        whenWritten_.clear();
        waitingBytes_ = 0;
        queriesWaiting_ = 0;
        auto self = shared_from_this();
        loop_.Post([self] {
            self->protocol_.OnClose(*self);
            self->forget_(self->Id());
        });
    }

    bool Closed() const override { return closed_; }

    void CloseAfter(std::string_view frames, const std::string& why) override {
        if (closed_) return;
        inflight_.erase(0, inflightAt_);
        inflight_.append(frames);
        inflightAt_ = 0;
        while (inflightAt_ < inflight_.size()) {
            const ssize_t took = Send(inflight_.size() - inflightAt_);
            if (took <= 0) break;  // no room, or closed on a failure
            inflightAt_ += static_cast<std::size_t>(took);
        }
        Close(why);
    }

    // Frames queued from Hold to Release go out in one write.
    void Hold() { holding_ = true; }
    void Release() {
        holding_ = false;
        Write();
    }

    std::string Describe() const override { return "client " + std::to_string(Id()) + " (" + remote_ + ")"; }

    void Heartbeat() {
        if (closed_) return;
        auto now = Clock::now();
        int timeout = limits_.loginTimeoutSeconds;
        if (!loggedIn_ && timeout > 0 && now - loginSince_ >= std::chrono::seconds(timeout)) {
            Close("not logged in within " + std::to_string(timeout) + " s",
                  "the time to log in (" + std::to_string(timeout) + " s)");
            return;
        }
        int seconds = limits_.heartbeatSeconds;
        if (seconds <= 0) return;
        auto hb = std::chrono::seconds(seconds);
        if (readPaused_) {
            // Nothing is read from it meanwhile: what counts is that it takes its replies.
            if (now - lastSent_ >= 3 * hb)
                Close("the client reads too slowly (" + std::to_string(Owed()) + " bytes unsent, none taken for " +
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
        if (!answering_ && Owed() + size > limits_.maxUnsentBytes) {
            Close("the client reads too slowly (" + std::to_string(Owed()) + " bytes unsent)");
            return;
        }
        if (!waiting_.empty()) {
            // Behind an answer still being made.
            if (waiting_.back().source || waiting_.back().queryEnds) waiting_.emplace_back();
            waiting_.back().frames.append(frames.data(), size);
            waitingBytes_ += size;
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

    // What the loop found: room to write, bytes to read, or the connection's end.
    void OnReport(std::uint32_t events) {
        if (events & EPOLLOUT) Writable();
        if (closed_ || !(events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return;
        if (readPaused_) {
            // Its end, while nothing is read from it.
            if (events & (EPOLLHUP | EPOLLERR)) Close("disconnected");
            return;
        }
        Read();
    }

    // One read: the loop reports the socket again while it has bytes left.
    void Read() {
        const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            Close(n == 0 ? "disconnected" : "read failed: " + ErrorText(errno));
            return;
        }
        lastReceived_ = Clock::now();
        decoder_.Feed(buffer_.data(), static_cast<std::size_t>(n));
        // The decoder has its own copy: a password among the bytes is not left here.
        ::explicit_bzero(buffer_.data(), static_cast<std::size_t>(n));
        Serve();
    }

    // Has the loop watch the socket for reading unless reading is paused, and for room to
    // write while a write waits for it.
    void Watch() {
        const std::uint32_t wanted = (readPaused_ ? 0u : std::uint32_t{EPOLLIN}) | (writing_ ? EPOLLOUT : 0u);
        if (closed_ || wanted == watching_) return;
        watching_ = wanted;
        loop_.Change(fd_, wanted);
    }

    // Hands the frames read to the protocol until they run out; stops reading while the
    // client owes too much of its replies (reading goes on once it took half of them).
    void Serve() {
        for (;;) {
            // What the frames of one read cause for this client goes out in one write.
            holding_ = true;
            DecodedFrame frame;
            while (!closed_) {
                if (Owed() > limits_.ReadPauseBytes()) {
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
                if (CarriesSecret(frame.msg)) decoder_.WipeLast();
                // A write's worth held back by the gate goes out as it would without it
                // (WriteNow), once the gate can be opened: not kept for the batch's end.
                if (pending_.size() >= kWriteChunk && gate_ && gate_->EndEarly()) WriteNow();
            }
            holding_ = false;
            if (closed_) return;
            // So do the answers of the read, where the gate can be opened.
            if (!pending_.empty() && gate_) gate_->EndEarly();
            Write();
            // Paused, unless that write took enough.
            if (!readPaused_ || !ResumeReading()) {
                Watch();
                return;
            }
        }
    }

    // Writes what is queued as far as the socket takes it now, a chunk a write; the rest
    // goes out as the socket has room, with what is queued meanwhile.
    void Write() {
        while (!writing_ && !closed_) {
            if (inflightAt_ == inflight_.size()) {
                if (pending_.empty()) break;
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
                    break;
                }
                inflight_.clear();
                inflight_.swap(pending_);
                inflightAt_ = 0;
            }
            const ssize_t took = Send(std::min(kWriteChunk, inflight_.size() - inflightAt_));
            if (took < 0) return;  // closed
            if (took == 0) {
                writing_ = true;
                Watch();
                return;
            }
            Written(static_cast<std::size_t>(took));
        }
        ShedBuffers();
        // More of an answer is made once the client took what it was sent, from the loop:
        // never inside whatever queued frames (a change of an account not yet written,
        // say), whose state an answer must not show.
        if (!makePosted_ && !closed_ && !waiting_.empty() && queued_ - written_ < kAnswerPieceBytes) {
            makePosted_ = true;
            loop_.Post([weak = weak_from_this()] {
                auto self = weak.lock();
                if (!self) return;
                self->makePosted_ = false;
                self->Make();
                self->Write();
            });
        }
        // A write made outside this client's own reading may let its reading go on: that
        // is done from the loop, not inside whatever queued the frames.
        if (readPaused_ && !resumePosted_ && Owed() <= limits_.ReadPauseBytes() / 2) {
            resumePosted_ = true;
            loop_.Post([weak = weak_from_this()] {
                auto self = weak.lock();
                if (!self) return;
                self->resumePosted_ = false;
                if (!self->closed_ && self->ResumeReading()) self->Serve();
            });
        }
    }

    // The socket has room again.
    void Writable() {
        if (!writing_ || closed_) return;
        writing_ = false;
        Make();
        Write();
        if (ResumeReading())
            Serve();
        else
            Watch();
    }

    // Writes up to `n` bytes of inflight_ without waiting: what the socket took (0: no
    // room), or -1 once it failed and the peer was closed.
    ssize_t Send(std::size_t n) {
        const ssize_t took = ::send(fd_, inflight_.data() + inflightAt_, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (took >= 0) return took;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
        Close("write failed: " + ErrorText(errno));
        return -1;
    }

    // A client whose reading was paused for owing too much is read again once it took
    // half of it: true when that is now (reading is no longer paused).
    bool ResumeReading() {
        if (!readPaused_ || Owed() > limits_.ReadPauseBytes() / 2) return false;
        readPaused_ = false;
        Watch();
        return true;
    }

    // While the frames of a read are still being answered, a long answer queued in pieces
    // goes out as far as the socket takes it at once, so that the client starts reading
    // it before its end is made. Nothing is waited for; the rest goes out with Write.
    void WriteNow() {
        if (writing_ || closed_ || gated_ || (gate_ && gate_->Closed())) return;
        while (true) {
            if (inflightAt_ == inflight_.size()) {
                if (pending_.empty()) return;
                inflight_.clear();
                inflight_.swap(pending_);
                inflightAt_ = 0;
            }
            const ssize_t took = Send(inflight_.size() - inflightAt_);
            if (took <= 0) return;
            Written(static_cast<std::size_t>(took));
        }
    }

    // Once everything queued is written, the room a burst of answers took is given back
    // beyond what an ordinary read's answers need: a client's buffers do not stay at the
    // largest burst it was ever sent.
    void ShedBuffers() {
        if (inflightAt_ != inflight_.size() || !pending_.empty()) return;
        inflight_.clear();
        inflightAt_ = 0;
        for (std::string* buffer : {&inflight_, &pending_})
            if (buffer->capacity() > kKeptBufferBytes) std::string().swap(*buffer);
    }

    // Counts n more bytes of inflight_ as written.
    void Written(std::size_t n) {
        lastSent_ = Clock::now();
        inflightAt_ += n;
        written_ += n;
        while (!queryEnds_.empty() && queryEnds_.front() <= written_) queryEnds_.pop_front();
        while (!whenWritten_.empty() && whenWritten_.front().first <= written_ && !closed_) {
            const std::function<void()> done = std::move(whenWritten_.front().second);
            whenWritten_.pop_front();
            done();
        }
    }

    // Runs `written` once what is queued now is written.
    void NoteWritten(std::function<void()> written) {
        if (queued_ > written_)
            whenWritten_.emplace_back(queued_, std::move(written));
        else
            written();
    }

    // Makes the answers that wait, a piece at a time while less than a piece is unsent,
    // and queues what waits behind each once it is whole.
    void Make() {
        while (!closed_ && !waiting_.empty()) {
            Waiting& w = waiting_.front();
            if (w.source) {
                if (queued_ - written_ >= kAnswerPieceBytes) return;
                const std::size_t before = pending_.size();
                std::string why;
                const AnswerSource::Made made = w.source->Next(pending_, kAnswerPieceBytes, why);
                queued_ += pending_.size() - before;
                if (made == AnswerSource::Made::Failed) {
                    Close(why);
                    return;
                }
                if (made == AnswerSource::Made::More) continue;
            } else if (w.queryEnds) {
                --queriesWaiting_;
                if (queued_ > written_) queryEnds_.push_back(queued_);
            } else if (w.written) {
                NoteWritten(std::move(w.written));
            } else {
                waitingBytes_ -= w.frames.size();
                queued_ += w.frames.size();
                if (pending_.empty())
                    pending_.swap(w.frames);
                else
                    pending_.append(w.frames);
            }
            waiting_.pop_front();
        }
    }

    // What the client is owed: unsent bytes, and those waiting behind an answer.
    std::uint64_t Owed() const { return queued_ - written_ + waitingBytes_; }

    // What waits behind an answer still being made, in order: frames, the rest of an
    // answer, the end of a query's answer, or what runs once what comes before is written.
    struct Waiting {
        std::string frames;
        std::unique_ptr<AnswerSource> source;
        bool queryEnds = false;
        std::function<void()> written;
    };

    int fd_;
    EventLoop& loop_;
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
    std::deque<std::uint64_t> queryEnds_;  // where the queries' answers queued end, in order
    // What runs once the bytes queued up to a place are written, in order.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> whenWritten_;
    std::deque<Waiting> waiting_;
    std::size_t waitingBytes_ = 0;    // frames in waiting_
    std::size_t queriesWaiting_ = 0;  // ends of queries' answers in waiting_
    bool answering_ = false;
    bool answeringQuery_ = false;
    bool makePosted_ = false;  // a making of answers waits in the loop
    bool gated_ = false;  // waits for the gate to open
    bool writing_ = false;
    bool holding_ = false;
    bool closed_ = false;
    bool loggedIn_ = false;
    bool everLoggedIn_ = false;
    bool readPaused_ = false;  // owes the client too much to read more of its requests
    bool resumePosted_ = false;  // a check whether reading may go on waits in the loop
    std::uint32_t watching_ = EPOLLIN;  // what the loop watches the socket for
    Clock::time_point lastReceived_, lastSent_, loginSince_;
};

}  // namespace

void Peer::SendLater(std::unique_ptr<AnswerSource> source) {
    std::string frames, why;
    AnswerSource::Made made;
    while ((made = source->Next(frames, kAnswerPieceBytes, why)) == AnswerSource::Made::More) {
    }
    if (made == AnswerSource::Made::Failed)
        Close(why);
    else
        SendOwned(std::move(frames));
}

void OutputGate::Open() {
    closed_ = false;
    std::vector<std::function<void()>> waiting;
    waiting.swap(waiting_);
    for (auto& write : waiting) write();
}

struct FrontServer::Impl {
    Impl(EventLoop& l, FrontProtocol& p, std::string n, FrontLimits lim, OutputGate* g)
        : loop(l), protocol(p), name(std::move(n)), limits(lim), gate(g) {}
    ~Impl() {
        loop.Cancel(tickTimer);
        loop.Cancel(acceptTimer);
        if (listener >= 0) {
            loop.Forget(listener);
            ::close(listener);
        }
    }

    EventLoop& loop;
    FrontProtocol& protocol;
    std::string name;
    FrontLimits limits;
    OutputGate* gate;
    int listener = -1;
    std::uint64_t tickTimer = 0, acceptTimer = 0;
    std::unordered_map<std::uint64_t, std::shared_ptr<TcpPeer>> peers;
    std::uint64_t nextId = 1;
    bool stopped = false;
    IFrontSeam* seam = nullptr;
    FrontKind kind = FrontKind::Trading;
    int port = 0;
    std::chrono::milliseconds acceptPause{0};
    LimitedLog connectionLines{"lines about connections"};

    // Takes the connections waiting on the listening socket.
    void Accept() {
        for (int taken = 0; taken < 64 && !stopped; ++taken) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
                // Out of file descriptors, say: trying again at once would only spin.
                if (acceptPause.count() == 0) Log(name + ": cannot accept a connection: " + ErrorText(errno));
                acceptPause = std::min(std::max(acceptPause * 2, std::chrono::milliseconds(50)),
                                       std::chrono::milliseconds(1000));
                loop.Change(listener, 0);
                acceptTimer = loop.At(Clock::now() + acceptPause, [this] {
                    acceptTimer = 0;
                    if (!stopped) loop.Change(listener, EPOLLIN);
                });
                return;
            }
            if (acceptPause.count() != 0) Log(name + ": accepting connections again");
            acceptPause = std::chrono::milliseconds(0);
            Take(fd);
        }
    }

    void Take(int fd) {
        int remotePort = 0;
        const std::string address = PeerAddress(fd, remotePort);
        if (seam && !seam->Admits(kind)) {
            ::close(fd);
        } else if (std::size_t open = 0; !MakeRoomFor(open)) {
            ::close(fd);
            connectionLines.Say(name + ": a connection from " + address + " refused: " + std::to_string(open) +
                                    " clients are connected, the most allowed, all logged in",
                                FrontLimit());
        } else {
            std::uint64_t id = nextId++;
            auto peer = std::make_shared<TcpPeer>(id, fd, loop, protocol, name, limits, gate, connectionLines,
                                                  [this](std::uint64_t gone) { peers.erase(gone); });
            if (!peer->Start()) {
                Log(name + ": cannot watch the connection of " + peer->Describe());
                return;  // the peer closes its socket as it goes
            }
            peers.emplace(id, peer);
            connectionLines.Say(name + ": " + peer->Describe() + " connected");
        }
    }

    // The limits a client is closed for, as the log names them.
    std::string FrontLimit() const {
        return "the connections of a front (at most " + std::to_string(limits.maxConnections) + ")";
    }
    std::string AddressLimit() const {
        return "the clients of one address held open without logging in (at most " +
               std::to_string(limits.MaxNotLoggedInPerAddress()) + ")";
    }

    // The clients that have not logged in, by address, each address's oldest first.
    std::unordered_map<std::string, std::vector<std::shared_ptr<TcpPeer>>> NotLoggedIn() const {
        std::unordered_map<std::string, std::vector<std::shared_ptr<TcpPeer>>> byAddress;
        for (const auto& p : peers)
            if (!p.second->Closed() && !p.second->LoggedIn()) byAddress[p.second->Address()].push_back(p.second);
        for (auto& kv : byAddress)
            std::sort(kv.second.begin(), kv.second.end(),
                      [](const auto& a, const auto& b) { return a->WaitingSince() < b->WaitingSince(); });
        return byAddress;
    }

    // At the front's limit a client not logged in is closed to make room, so that
    // connections held open without logging in never keep a real login out: the oldest of
    // an address holding its share of them or more (one address connecting in a flood
    // makes room with its own), else the oldest of any. False when the front is full of
    // logged-in clients; `open` is set to the clients connected.
    bool MakeRoomFor(std::size_t& open) {
        for (const auto& p : peers) open += !p.second->Closed();
        if (open < limits.maxConnections) return true;
        std::shared_ptr<TcpPeer> crowded, oldest;
        const auto older = [](const std::shared_ptr<TcpPeer>& a, const std::shared_ptr<TcpPeer>& b) {
            return !b || a->WaitingSince() < b->WaitingSince();
        };
        for (const auto& kv : NotLoggedIn()) {
            const std::shared_ptr<TcpPeer>& first = kv.second.front();
            if (kv.second.size() >= limits.MaxNotLoggedInPerAddress() && older(first, crowded)) crowded = first;
            if (older(first, oldest)) oldest = first;
        }
        if (!oldest) return false;
        if (crowded && crowded != oldest)
            crowded->Close("not logged in, the oldest such client of an address holding " +
                               std::to_string(limits.MaxNotLoggedInPerAddress()) +
                               " or more on a full front: room for a newer one",
                           FrontLimit());
        else
            oldest->Close("not logged in, the oldest such client of a full front: room for a newer one", FrontLimit());
        return true;
    }

    // Each address keeps at most its share of clients held open without logging in
    // (connected or logged out for longer than a prompt login takes): its oldest beyond
    // it are closed. Clients still within that time are left to log in, however many
    // of one address connect at once.
    void CloseHeldOpen() {
        const auto heldSince = Clock::now() - std::chrono::seconds(limits.promptLoginSeconds);
        const std::size_t share = limits.MaxNotLoggedInPerAddress();
        for (const auto& kv : NotLoggedIn()) {
            const auto& clients = kv.second;
            const std::size_t held = static_cast<std::size_t>(std::count_if(
                clients.begin(), clients.end(), [&](const auto& c) { return c->WaitingSince() <= heldSince; }));
            for (std::size_t i = 0; i + share < held; ++i)
                clients[i]->Close("held open without logging in for " + std::to_string(limits.promptLoginSeconds) +
                                      " s or more, the oldest of " + std::to_string(held) +
                                      " such clients of its address",
                                  AddressLimit());
        }
    }

    void Tick() {
        tickTimer = loop.At(Clock::now() + std::chrono::seconds(1), [this] {
            tickTimer = 0;
            if (stopped) return;
            std::vector<std::shared_ptr<TcpPeer>> all;
            for (auto& p : peers) all.push_back(p.second);
            for (auto& p : all) p->Heartbeat();
            CloseHeldOpen();
            connectionLines.Flush();
            Tick();
        });
    }
};

FrontServer::FrontServer(EventLoop& loop, FrontProtocol& protocol, std::string name, FrontLimits limits,
                         OutputGate* gate)
    : impl_(std::make_unique<Impl>(loop, protocol, std::move(name), limits, gate)) {}

FrontServer::~FrontServer() = default;

bool FrontServer::Listen(const std::string& address, int port, std::string& error, bool* taken) {
    Impl& d = *impl_;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error = d.name + ": bad listen address " + address;
        return false;
    }
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    const bool ok = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                    ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0;
    const int failure = errno;
    ::freeaddrinfo(found);
    if (!ok) {
        error = d.name + ": cannot listen on " + address + ":" + std::to_string(port) + ": " + ErrorText(failure);
        if (taken) *taken = failure == EADDRINUSE;
        if (fd >= 0) ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    d.port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                               : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    if (!d.loop.Watch(fd, EPOLLIN, [&d](std::uint32_t) { d.Accept(); })) {
        error = d.name + ": cannot watch the listening socket: " + ErrorText(errno);
        ::close(fd);
        return false;
    }
    d.listener = fd;
    d.Tick();
    return true;
}

int FrontServer::Port() const { return impl_->port; }

void FrontServer::Stop() {
    Impl& d = *impl_;
    d.stopped = true;
    if (d.listener >= 0) {
        d.loop.Forget(d.listener);
        ::close(d.listener);
        d.listener = -1;
    }
    d.loop.Cancel(d.tickTimer);
    d.loop.Cancel(d.acceptTimer);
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

void FrontServer::SetSeam(IFrontSeam* seam, FrontKind kind) {
    impl_->seam = seam;
    impl_->kind = kind;
}

std::size_t FrontServer::PeerCount() const { return impl_->peers.size(); }

}  // namespace Sim
