// The client's front link: connecting in turn, proxy handshakes and the hello over
// boost.asio; the established connection served by a loop of its own (one wait and one
// read for what arrives, where asio's reactor takes a wait and two reads), a write queue
// fed from any thread, heartbeats and reconnection.
#include "tradeapi/ClientConnection.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/socket.h>

#include <boost/asio.hpp>

#include "tradeapi/ClientOptions.h"
#include "tradeapi/TradeApiCodes.h"

namespace TradeApi {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(5);

std::string Base64(const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                     static_cast<unsigned char>(in[i + 1]) << 8 | static_cast<unsigned char>(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
    }
    if (i + 1 == in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Frames carry passwords (log-ins, password changes, transfers): a frame's bytes are
// overwritten once written or dropped, and a queue that grows leaves no copy behind.
void Wipe(std::string& bytes) {
    bytes.resize(bytes.capacity());
    ::explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

void Append(std::string& queue, std::string_view frame) {
    if (queue.capacity() < queue.size() + frame.size()) {
        std::string grown;
        grown.reserve(std::max(queue.size() + frame.size(), 2 * queue.capacity()));
        grown = queue;
        Wipe(queue);
        queue.swap(grown);
    }
    queue += frame;
}

}  // namespace

struct ClientConnection::Impl {
    Impl(Handler& h, std::string n)
        : handler(h), name(std::move(n)), wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Impl() {
        if (wakeFd >= 0) ::close(wakeFd);
    }

    Handler& handler;
    std::string name;
    std::vector<FrontAddress> fronts;

    asio::io_context ioc;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
    std::function<void()> afterExit;
    std::mutex exitMutex;
    std::condition_variable exitCv;
    bool exited = false;

    // Owned by the I/O thread.
    tcp::resolver resolver{ioc};
    std::unique_ptr<tcp::socket> socket;
    asio::steady_timer connectTimer{ioc};
    asio::steady_timer retryTimer{ioc};
    asio::steady_timer tickTimer{ioc};
    unsigned generation = 0;
    std::size_t frontIndex = 0;
    bool established = false;
    Wire::FrameDecoder decoder;
    std::array<char, 64 * 1024> readBuffer{};
    std::string handshakeOut;
    std::vector<unsigned char> handshakeIn;
    asio::streambuf httpReply;
    Clock::time_point lastReceived{}, lastSent{}, nextTick{};
    int heartbeatSeconds = 0;
    bool warned = false;
    std::string outgoing;  // taken from `pending`, being written
    std::size_t outgoingWritten = 0;

    // Wakes the established connection's loop: frames wait to be written, or the thread
    // stops.
    const int wakeFd;

    // Shared with the callers' threads.
    mutable std::mutex writeMutex;
    bool open = false;
    int directFd = -1;  // the connected socket, for writes from the callers' threads
    bool writing = false;  // frames wait for the loop to write them (`pending`, `outgoing`)
    std::string pending;

    void Run();
    void BeginRound();
    void TryFront();
    void FrontFailed(const std::string& why);
    void ScheduleRetry();
    void AfterConnect(unsigned gen);
    void Socks5Greeting(unsigned gen);
    void Socks5Connect(unsigned gen);
    void Socks4Connect(unsigned gen);
    void HttpConnect(unsigned gen);
    void SendHello(unsigned gen);
    void StartRead(unsigned gen);
    void OnRead(unsigned gen, const error_code& ec, std::size_t n);
    bool Received(unsigned gen, std::size_t n);
    int Send(std::string frame, const std::function<int()>& admit);
    void Serve(unsigned gen);
    bool WriteQueued(int fd);
    void Wake();
    void Drop(int reason, const std::string& why);
    void CloseSocket();
    void Tick();
    void TickNow();
    void Exchange(unsigned gen, std::size_t readBytes, std::function<void()> next);
    bool Stale(unsigned gen) const { return gen != generation || stopping; }
    const FrontAddress& Front() const { return fronts[frontIndex]; }
};

ClientConnection::ClientConnection(Handler& handler, std::string name)
    : impl_(std::make_unique<Impl>(handler, std::move(name))) {}

ClientConnection::~ClientConnection() {
    if (!impl_->stopping) Stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

void ClientConnection::AddFront(const FrontAddress& front) {
    if (!impl_->started) impl_->fronts.push_back(front);
}

void ClientConnection::Start() {
    if (impl_->started.exchange(true)) return;
    Impl* d = impl_.get();
    d->work.emplace(d->ioc.get_executor());
    asio::post(d->ioc, [d] {
        d->BeginRound();
        d->Tick();
    });
    d->thread = std::thread([d] { d->Run(); });
}

void ClientConnection::Impl::Run() {
    ioc.run();
    std::function<void()> exit;
    {
        std::lock_guard<std::mutex> lock(exitMutex);
        exited = true;
        exit = std::move(afterExit);
    }
    exitCv.notify_all();
    if (exit) {
        // Stopped from inside a handler: nobody joins this thread; the owner is freed
        // here, after which nothing of this object may be touched.
        thread.detach();
        exit();
    }
}

void ClientConnection::Stop(std::function<void()> afterExit) {
    Impl* d = impl_.get();
    if (d->stopping.exchange(true)) return;
    {
        std::lock_guard<std::mutex> lock(d->writeMutex);
        d->open = false;
        d->directFd = -1;
        Wipe(d->pending);
    }
    d->Wake();  // out of the established connection's loop, into asio's
    if (!d->started) {
        std::lock_guard<std::mutex> lock(d->exitMutex);
        d->exited = true;
        d->exitCv.notify_all();
        if (afterExit) afterExit();
        return;
    }
    if (OnIoThread()) {
        {
            std::lock_guard<std::mutex> lock(d->exitMutex);
            d->afterExit = std::move(afterExit);
        }
        d->CloseSocket();
        d->work.reset();
        d->ioc.stop();
        return;
    }
    asio::post(d->ioc, [d] {
        d->CloseSocket();
        d->work.reset();
        d->ioc.stop();
    });
    if (d->thread.joinable()) d->thread.join();
    if (afterExit) afterExit();
}

void ClientConnection::Join() {
    std::unique_lock<std::mutex> lock(impl_->exitMutex);
    if (!impl_->started) return;
    impl_->exitCv.wait(lock, [this] { return impl_->exited; });
}

bool ClientConnection::OnIoThread() const {
    return impl_->thread.get_id() == std::this_thread::get_id();
}

bool ClientConnection::Send(std::string frame) {
    return Send(std::move(frame), [] { return kRequestSent; }) == kRequestSent;
}

void ClientConnection::WithSendLock(const std::function<void()>& f) {
    std::lock_guard<std::mutex> lock(impl_->writeMutex);
    f();
}

int ClientConnection::Send(std::string frame, const std::function<int()>& admit) {
    return impl_->Send(std::move(frame), admit);
}

int ClientConnection::Impl::Send(std::string frame, const std::function<int()>& admit) {
    struct WipeOnReturn {
        std::string& frame;
        ~WipeOnReturn() { Wipe(frame); }
    } wipe{frame};
    std::lock_guard<std::mutex> lock(writeMutex);
    if (!open) return kNotConnected;
    if (int refused = admit()) return refused;
    // With nothing queued the caller writes at once (the socket is not closed while the
    // lock is held); what the socket does not take the connection's loop writes.
    std::size_t sent = 0;
    if (!writing && pending.empty() && directFd >= 0) {
        ssize_t n = ::send(directFd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(frame.size())) return kRequestSent;
        if (n > 0) sent = static_cast<std::size_t>(n);
    }
    Append(pending, std::string_view(frame).substr(sent));
    if (!writing) {
        writing = true;
        Wake();
    }
    return kRequestSent;
}

bool ClientConnection::Connected() const {
    std::lock_guard<std::mutex> lock(impl_->writeMutex);
    return impl_->open;
}

// ---------------------------------------------------------------- connecting

void ClientConnection::Impl::BeginRound() {
    frontIndex = 0;
    TryFront();
}

void ClientConnection::Impl::TryFront() {
    if (stopping) return;
    if (frontIndex >= fronts.size()) {
        // A round over every front found none answering: reported as a lost connection,
        // as a vendor library does, so that a caller waiting for a front hears of it.
        handler.OnDisconnected(kReadFailed);
        if (stopping) return;
        ScheduleRetry();
        return;
    }
    unsigned gen = ++generation;
    const FrontAddress& f = Front();
    const std::string& host = f.ViaProxy() ? f.proxyHost : f.host;
    const std::string& port = f.ViaProxy() ? f.proxyPort : f.port;
    resolver.async_resolve(host, port, [this, gen](const error_code& ec, tcp::resolver::results_type results) {
        if (Stale(gen)) return;
        if (ec) {
            FrontFailed("cannot resolve: " + ec.message());
            return;
        }
        socket = std::make_unique<tcp::socket>(ioc);
        connectTimer.expires_after(kConnectTimeout);
        connectTimer.async_wait([this, gen](const error_code& tec) {
            if (tec || Stale(gen) || established) return;
            FrontFailed("no answer in time");
        });
        asio::async_connect(*socket, results, [this, gen](const error_code& cec, const tcp::endpoint&) {
            if (Stale(gen)) return;
            if (cec) {
                FrontFailed("cannot connect: " + cec.message());
                return;
            }
            error_code ignored;
            socket->set_option(tcp::no_delay(true), ignored);
            AfterConnect(gen);
        });
    });
}

void ClientConnection::Impl::FrontFailed(const std::string& why) {
    if (frontIndex < fronts.size()) Log(name + ": front " + Front().Describe() + ": " + why);
    CloseSocket();
    ++generation;
    ++frontIndex;
    TryFront();
}

void ClientConnection::Impl::ScheduleRetry() {
    if (stopping) return;
    retryTimer.expires_after(std::chrono::milliseconds(ReconnectDelay()));
    retryTimer.async_wait([this](const error_code& ec) {
        if (!ec && !stopping) BeginRound();
    });
}

void ClientConnection::Impl::CloseSocket() {
    connectTimer.cancel();
    if (socket) {
        error_code ignored;
        socket->shutdown(tcp::socket::shutdown_both, ignored);
        socket->close(ignored);
    }
}

// Writes handshakeOut, then reads exactly readBytes into handshakeIn, then calls next.
void ClientConnection::Impl::Exchange(unsigned gen, std::size_t readBytes, std::function<void()> next) {
    asio::async_write(*socket, asio::buffer(handshakeOut), [this, gen, readBytes, next](const error_code& ec, std::size_t) {
        if (Stale(gen)) return;
        if (ec) {
            FrontFailed("proxy write failed: " + ec.message());
            return;
        }
        handshakeIn.assign(readBytes, 0);
        if (readBytes == 0) {
            next();
            return;
        }
        asio::async_read(*socket, asio::buffer(handshakeIn), [this, gen, next](const error_code& rec, std::size_t) {
            if (Stale(gen)) return;
            if (rec) {
                FrontFailed("proxy closed: " + rec.message());
                return;
            }
            next();
        });
    });
}

void ClientConnection::Impl::AfterConnect(unsigned gen) {
    const FrontAddress& f = Front();
    if (f.proxyKind == "socks5") {
        Socks5Greeting(gen);
    } else if (f.proxyKind == "socks4") {
        Socks4Connect(gen);
    } else if (f.proxyKind == "http") {
        HttpConnect(gen);
    } else {
        SendHello(gen);
    }
}

void ClientConnection::Impl::Socks5Greeting(unsigned gen) {
    const FrontAddress& f = Front();
    bool auth = !f.proxyUser.empty();
    handshakeOut = auth ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
    Exchange(gen, 2, [this, gen] {
        const FrontAddress& fr = Front();
        if (handshakeIn[0] != 5 || (handshakeIn[1] != 0 && handshakeIn[1] != 2)) {
            FrontFailed("socks5 proxy refused the methods");
            return;
        }
        if (handshakeIn[1] == 0) {
            Socks5Connect(gen);
            return;
        }
        if (fr.proxyUser.size() > 255 || fr.proxyPassword.size() > 255) {
            FrontFailed("socks5 credentials too long");
            return;
        }
        handshakeOut = std::string("\x01", 1);
        handshakeOut += static_cast<char>(fr.proxyUser.size());
        handshakeOut += fr.proxyUser;
        handshakeOut += static_cast<char>(fr.proxyPassword.size());
        handshakeOut += fr.proxyPassword;
        Exchange(gen, 2, [this, gen] {
            if (handshakeIn[1] != 0) {
                FrontFailed("socks5 proxy refused the credentials");
                return;
            }
            Socks5Connect(gen);
        });
    });
}

void ClientConnection::Impl::Socks5Connect(unsigned gen) {
    const FrontAddress& f = Front();
    if (f.host.size() > 255) {
        FrontFailed("host name too long for socks5");
        return;
    }
    unsigned port = static_cast<unsigned>(std::stoul(f.port));
    handshakeOut = std::string("\x05\x01\x00\x03", 4);
    handshakeOut += static_cast<char>(f.host.size());
    handshakeOut += f.host;
    handshakeOut += static_cast<char>(port >> 8);
    handshakeOut += static_cast<char>(port & 0xFF);
    // The reply is 4 bytes, the bound address and 2 port bytes; read the fixed part and
    // the first address byte, then the rest.
    Exchange(gen, 5, [this, gen] {
        if (handshakeIn[0] != 5 || handshakeIn[1] != 0) {
            FrontFailed("socks5 proxy could not reach the front");
            return;
        }
        std::size_t rest = 0;
        switch (handshakeIn[3]) {
        case 1: rest = 4 - 1 + 2; break;
        case 3: rest = handshakeIn[4] + 2u; break;
        case 4: rest = 16 - 1 + 2; break;
        default:
            FrontFailed("socks5 proxy sent a bad reply");
            return;
        }
        handshakeOut.clear();
        Exchange(gen, rest, [this, gen] { SendHello(gen); });
    });
}

void ClientConnection::Impl::Socks4Connect(unsigned gen) {
    const FrontAddress& f = Front();
    unsigned port = static_cast<unsigned>(std::stoul(f.port));
    // SOCKS4a: the address 0.0.0.1 asks the proxy to resolve the host name.
    handshakeOut = std::string("\x04\x01", 2);
    handshakeOut += static_cast<char>(port >> 8);
    handshakeOut += static_cast<char>(port & 0xFF);
    handshakeOut += std::string("\x00\x00\x00\x01", 4);
    handshakeOut += f.proxyUser;
    handshakeOut += '\0';
    handshakeOut += f.host;
    handshakeOut += '\0';
    Exchange(gen, 8, [this, gen] {
        if (handshakeIn[1] != 0x5A) {
            FrontFailed("socks4 proxy could not reach the front");
            return;
        }
        SendHello(gen);
    });
}

void ClientConnection::Impl::HttpConnect(unsigned gen) {
    const FrontAddress& f = Front();
    std::string target = (f.host.find(':') != std::string::npos ? "[" + f.host + "]" : f.host) + ":" + f.port;
    handshakeOut = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!f.proxyUser.empty())
        handshakeOut += "Proxy-Authorization: Basic " + Base64(f.proxyUser + ":" + f.proxyPassword) + "\r\n";
    handshakeOut += "\r\n";
    asio::async_write(*socket, asio::buffer(handshakeOut), [this, gen](const error_code& ec, std::size_t) {
        if (Stale(gen)) return;
        if (ec) {
            FrontFailed("proxy write failed: " + ec.message());
            return;
        }
        httpReply.consume(httpReply.size());
        asio::async_read_until(*socket, httpReply, "\r\n\r\n", [this, gen](const error_code& rec, std::size_t n) {
            if (Stale(gen)) return;
            if (rec) {
                FrontFailed("proxy closed: " + rec.message());
                return;
            }
            std::string head(asio::buffers_begin(httpReply.data()), asio::buffers_begin(httpReply.data()) + n);
            httpReply.consume(n);
            std::size_t sp = head.find(' ');
            if (head.compare(0, 5, "HTTP/") != 0 || sp == std::string::npos || head.compare(sp + 1, 3, "200") != 0) {
                FrontFailed("http proxy refused: " + head.substr(0, head.find('\r')));
                return;
            }
            // The front speaks only after our hello, so nothing of it can follow the reply yet.
            SendHello(gen);
        });
    });
}

void ClientConnection::Impl::SendHello(unsigned gen) {
    if (frontIndex >= fronts.size() || !socket) return;
    decoder.Reset();
    established = false;
    Wire::ClientHelloField hello = handler.MakeHello();
    handshakeOut.clear();
    Wire::AppendFrame(handshakeOut, Wire::Msg::ClientHello, 0, true, 0, nullptr, &hello);
    asio::async_write(*socket, asio::buffer(handshakeOut), [this, gen](const error_code& ec, std::size_t) {
        if (Stale(gen)) return;
        if (ec) FrontFailed("cannot send the hello: " + ec.message());
    });
    StartRead(gen);
}

// ---------------------------------------------------------------- reading

void ClientConnection::Impl::StartRead(unsigned gen) {
    socket->async_read_some(asio::buffer(readBuffer), [this, gen](const error_code& ec, std::size_t n) { OnRead(gen, ec, n); });
}

// Reads through asio until the front answered the hello, then serves the connection.
void ClientConnection::Impl::OnRead(unsigned gen, const error_code& ec, std::size_t n) {
    if (Stale(gen)) return;
    if (ec) {
        FrontFailed("closed before the hello was answered");
        return;
    }
    if (!Received(gen, n)) return;
    if (established)
        Serve(gen);
    else
        StartRead(gen);
}

// Hands the frames completed by `n` bytes read into readBuffer to the handler. False when
// the connection ended or the thread stops meanwhile.
bool ClientConnection::Impl::Received(unsigned gen, std::size_t n) {
    lastReceived = Clock::now();
    warned = false;
    decoder.Feed(readBuffer.data(), n);
    Wire::DecodedFrame frame;
    const ReadDelivery delivering;
    for (;;) {
        Wire::FrameDecoder::Result r = decoder.Next(frame);
        if (r == Wire::FrameDecoder::Result::NeedMore) break;
        if (r == Wire::FrameDecoder::Result::Error) {
            if (established)
                Drop(kBadFrame, "malformed frame from the front: " + decoder.Error());
            else
                FrontFailed("malformed frame: " + decoder.Error());
            return false;
        }
        if (!established) {
            Wire::ServerHelloField hello{};
            if (frame.msg != Wire::Msg::ServerHello || !frame.Field(hello) ||
                hello.Version != Wire::kProtocolVersion) {
                FrontFailed("the front did not answer the hello");
                return false;
            }
            established = true;
            connectTimer.cancel();
            heartbeatSeconds = hello.HeartbeatSeconds > 0 ? hello.HeartbeatSeconds : 0;
            lastSent = lastReceived;
            {
                std::lock_guard<std::mutex> lock(writeMutex);
                open = true;
                directFd = socket->native_handle();
                writing = false;
                Wipe(pending);
            }
            handler.OnConnected(hello);
        } else if (frame.msg != Wire::Msg::Heartbeat) {
            handler.OnFrame(frame);
        }
        if (Stale(gen)) return false;  // the handler stopped the connection
    }
    return true;
}

// The established connection's loop on the I/O thread: one wait for what the front sends
// (and for room in the socket while frames wait to be written), the wake-up, or the next
// tick, then one read. Returns once the connection is lost or the thread stops, to asio,
// which connects again or ends the thread.
void ClientConnection::Impl::Serve(unsigned gen) {
    const int fd = socket->native_handle();
    for (;;) {
        bool queued;
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            queued = writing;
        }
        pollfd waits[2] = {{fd, static_cast<short>(POLLIN | (queued ? POLLOUT : 0)), 0}, {wakeFd, POLLIN, 0}};
        const auto untilTick = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now()).count();
        const int ready = ::poll(waits, 2, static_cast<int>(std::max<long long>(untilTick, 0)));
        if (Stale(gen)) return;
        if (ready < 0 && errno != EINTR) {
            Drop(kReadFailed, std::string("cannot wait for the front: ") + std::strerror(errno));
            return;
        }
        if (waits[1].revents & POLLIN) {
            eventfd_t count;
            ::eventfd_read(wakeFd, &count);
        }
        if (queued && !WriteQueued(fd)) {
            Drop(kWriteFailed, std::string("cannot write to the front: ") + std::strerror(errno));
            return;
        }
        if (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, readBuffer.data(), readBuffer.size(), MSG_DONTWAIT);
            if (n > 0) {
                if (!Received(gen, static_cast<std::size_t>(n))) return;
            } else if (n == 0) {
                Drop(kReadFailed, "connection lost: the front closed it");
                return;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                Drop(kReadFailed, std::string("connection lost: ") + std::strerror(errno));
                return;
            }
        }
        if (Clock::now() >= nextTick) {
            TickNow();
            if (Stale(gen)) return;
        }
    }
}

void ClientConnection::Impl::Wake() {
    if (wakeFd >= 0) ::eventfd_write(wakeFd, 1);
}

void ClientConnection::Impl::Drop(int reason, const std::string& why) {
    Log(name + ": " + why + " (" + (frontIndex < fronts.size() ? Front().Describe() : "") + ")");
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        open = false;
        directFd = -1;
        writing = false;
        Wipe(pending);
    }
    Wipe(outgoing);
    outgoingWritten = 0;
    CloseSocket();
    ++generation;
    bool was = established;
    established = false;
    if (was) handler.OnDisconnected(reason);
    ScheduleRetry();
}

// ---------------------------------------------------------------- writing

// Writes what was queued while the socket was full, as far as the socket takes it now;
// once all is written, callers write at once again. False when the write failed.
bool ClientConnection::Impl::WriteQueued(int fd) {
    for (;;) {
        if (outgoingWritten == outgoing.size()) {
            Wipe(outgoing);
            outgoingWritten = 0;
            std::lock_guard<std::mutex> lock(writeMutex);
            if (pending.empty()) {
                writing = false;
                return true;
            }
            outgoing.swap(pending);
        }
        const ssize_t n = ::send(fd, outgoing.data() + outgoingWritten, outgoing.size() - outgoingWritten,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        outgoingWritten += static_cast<std::size_t>(n);
        lastSent = Clock::now();
    }
}

// ---------------------------------------------------------------- heartbeats

// About once a second through asio's timer; the established connection's loop runs
// TickNow itself when it is due.
void ClientConnection::Impl::Tick() {
    if (stopping) return;
    if (Clock::now() >= nextTick) TickNow();
    if (stopping) return;
    tickTimer.expires_after(std::chrono::seconds(1));
    tickTimer.async_wait([this](const error_code& ec) {
        if (!ec) Tick();
    });
}

void ClientConnection::Impl::TickNow() {
    nextTick = Clock::now() + std::chrono::seconds(1);
    if (established && heartbeatSeconds > 0) {
        auto now = Clock::now();
        auto hb = std::chrono::seconds(heartbeatSeconds);
        if (now - lastSent >= hb) {
            std::string beat;
            Wire::AppendFrame(beat, Wire::Msg::Heartbeat, 0, true, 0, nullptr, nullptr);
            Send(std::move(beat), [] { return kRequestSent; });
            lastSent = now;
        }
        auto silence = now - lastReceived;
        if (silence >= 3 * hb) {
            Drop(kHeartbeatTimeout, "nothing heard from the front for " +
                                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(silence).count()) + " s");
        } else if (silence >= 2 * hb && !warned) {
            warned = true;
            handler.OnHeartbeatWarning(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(silence).count()));
        }
    }
    if (stopping) return;
    handler.OnTick();
}

}  // namespace TradeApi
