// The client's front link: connecting in turn, proxy handshakes and the hello over
// boost.asio; the established connection served by a loop of its own (one blocking read
// for what arrives, where asio's reactor takes a wait and two reads), writes from the
// callers' threads with a writer thread for what the socket could not take at once and
// for the heartbeats (so they go out while a handler call runs long), the silent front's
// drop and reconnection.
#include "tradeapi/ClientConnection.h"

#include <errno.h>
#include <string.h>
#include <sys/time.h>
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
// The established connection's read gives up after this long without data, so that a
// tick is at most this late while the front is silent.
constexpr timeval kReadTimeout{0, 250 * 1000};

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

// Whether a connected socket is connected to itself: a connection to a port of this
// machine where nothing listens, given that very port as its own by the system (the port
// lies in the range it gives outgoing connections), opens with itself (TCP's simultaneous
// open). Kept, it would hold the port a front is to listen on.
bool ConnectedToItself(const tcp::socket& socket) {
    error_code local, remote;
    const tcp::endpoint mine = socket.local_endpoint(local), theirs = socket.remote_endpoint(remote);
    return !local && !remote && mine == theirs;
}

// Closes the socket with a reset (a zero linger): nothing is left of the connection, no
// TIME_WAIT holding its port.
void Abort(tcp::socket& socket) {
    error_code ignored;
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
}

}  // namespace

struct ClientConnection::Impl {
    Impl(Handler& h, std::string n) : handler(h), name(std::move(n)) {}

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
    Clock::time_point lastReceived{}, nextTick{};  // lastReceived: when a frame last completed
    int heartbeatSeconds = 0;
    bool warned = false;

    // Owned by the writer thread: taken from `pending`, being written.
    std::string outgoing;

    // Shared with the callers' threads and the writer thread.
    mutable std::mutex writeMutex;
    bool open = false;
    unsigned connection = 0;  // counts the connections opened, to tell them apart
    int directFd = -1;  // the connected socket, for writes from the callers' threads
    bool writing = false;  // frames wait for the writer thread (`pending`, `outgoing`)
    std::string pending;
    int writeError = 0;  // why the writer could not write to the open connection
    std::thread writer;  // started when first needed
    std::condition_variable writerCv;  // `writing` set, a connection opened, or the writer ends
    bool writerEnds = false;
    Clock::duration beatEvery{};  // the open connection's heartbeats (zero: none)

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
    bool Received(unsigned gen, std::size_t n, bool& heard);
    int Send(std::string frame, const std::function<int()>& admit);
    void SendLocked(std::string_view frame);
    void WakeWriter();
    void Serve(unsigned gen);
    void Lost(const char* why);
    void WriteQueued();
    void Forget();
    void Drop(int reason, const std::string& why);
    void CloseSocket();
    void Tick();
    void TickNow(bool judgeSilence = true);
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
    // The connection is closed: a writer blocked in its write has returned.
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        Forget();
        writerEnds = true;
        ending = std::move(writer);
    }
    writerCv.notify_all();
    if (ending.joinable()) ending.join();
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
        // Out of the established connection's read, into asio's loop, which closes it.
        std::lock_guard<std::mutex> lock(d->writeMutex);
        if (d->directFd >= 0) ::shutdown(d->directFd, SHUT_RD);
        d->Forget();
    }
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
    SendLocked(frame);
    return kRequestSent;
}

// Under writeMutex, a front connected. With nothing queued the frame is written at once
// (the socket is not closed while the lock is held); what the socket does not take the
// writer thread writes.
void ClientConnection::Impl::SendLocked(std::string_view frame) {
    std::size_t sent = 0;
    if (!writing && pending.empty() && directFd >= 0) {
        ssize_t n = ::send(directFd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(frame.size())) return;
        if (n > 0) sent = static_cast<std::size_t>(n);
    }
    Append(pending, frame.substr(sent));
    if (!writing) {
        writing = true;
        WakeWriter();
    }
}

// Under writeMutex: the writer thread looks at what changed, started if it was not yet.
void ClientConnection::Impl::WakeWriter() {
    if (!writer.joinable())
        writer = std::thread([this] { WriteQueued(); });
    else
        writerCv.notify_one();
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
            if (ConnectedToItself(*socket)) {
                Abort(*socket);
                FrontFailed("connected to itself (nothing listens on the port, and the system gave this "
                            "connection that very port as its own): dropped at once, so that it does not hold the "
                            "front's port");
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
    bool heard = false;
    if (!Received(gen, n, heard)) return;
    if (established)
        Serve(gen);
    else
        StartRead(gen);
}

// Hands the frames completed by `n` bytes read into readBuffer to the handler; `heard`
// when one did. Only a whole frame counts as heard from the front, as of the read, however
// long the handler's calls for it take. False when the connection ended or the thread
// stops meanwhile.
bool ClientConnection::Impl::Received(unsigned gen, std::size_t n, bool& heard) {
    const Clock::time_point readAt = Clock::now();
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
        heard = true;
        lastReceived = readAt;
        warned = false;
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
            // From here on the socket is read by Serve's blocking read, which returns
            // for a tick when the front is silent, and written by blocking writes of the
            // writer thread; asio no longer waits on it.
            error_code ignored;
            socket->native_non_blocking(false, ignored);
            ::setsockopt(socket->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &kReadTimeout, sizeof kReadTimeout);
            {
                std::lock_guard<std::mutex> lock(writeMutex);
                open = true;
                ++connection;
                directFd = socket->native_handle();
                writing = false;
                writeError = 0;
                Wipe(pending);
                // The writer thread sends the heartbeats, timed from here.
                beatEvery = std::chrono::seconds(heartbeatSeconds);
                if (heartbeatSeconds > 0) WakeWriter();
            }
            handler.OnConnected(hello);
        } else if (frame.msg != Wire::Msg::Heartbeat) {
            handler.OnFrame(frame);
            // An answer that can say passwords back (a password change's, a bank request's):
            // its bytes are overwritten where they were read once the handler has it.
            if (const Wire::MsgInfo* info = Wire::InfoOf(frame.msg); info && Wire::CarriesPassword(info->field)) {
                decoder.WipeLast();
                ::explicit_bzero(readBuffer.data(), n);
            }
        }
        if (Stale(gen)) return false;  // the handler stopped the connection
    }
    return true;
}

// The established connection's loop on the I/O thread: one blocking read for what the
// front sends, which also returns when the connection is stopped (its reading is shut
// down) and when the front was silent for kReadTimeout, for the ticks. Returns once the
// connection is lost or the thread stops, to asio, which connects again or ends the
// thread. The front's silence is judged only after a read that completed no frame: after
// handler calls that took long, what the front sent meanwhile is read first.
void ClientConnection::Impl::Serve(unsigned gen) {
    const int fd = socket->native_handle();
    for (;;) {
        const ssize_t n = ::recv(fd, readBuffer.data(), readBuffer.size(), 0);
        const int error = errno;
        if (Stale(gen)) return;
        bool heard = false;
        if (n > 0) {
            if (!Received(gen, static_cast<std::size_t>(n), heard)) return;
        } else if (n == 0) {
            Lost("the front closed it");
            return;
        } else if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR) {
            Lost(std::strerror(error));
            return;
        }
        if (Clock::now() >= nextTick) {
            TickNow(!heard);
            if (Stale(gen)) return;
        }
    }
}

// The read ended: the front closed the connection or reading failed, or the writer thread
// could not write and shut the reading down to say so.
void ClientConnection::Impl::Lost(const char* why) {
    int writeFailed;
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        writeFailed = writeError;
    }
    if (writeFailed)
        Drop(kWriteFailed, std::string("cannot write to the front: ") + std::strerror(writeFailed));
    else
        Drop(kReadFailed, std::string("connection lost: ") + why);
}

// Under writeMutex: no connection to write to, nothing waits to be written.
void ClientConnection::Impl::Forget() {
    open = false;
    directFd = -1;
    writing = false;
    beatEvery = {};
    Wipe(pending);
}

void ClientConnection::Impl::Drop(int reason, const std::string& why) {
    Log(name + ": " + why + " (" + (frontIndex < fronts.size() ? Front().Describe() : "") + ")");
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        Forget();
    }
    CloseSocket();
    ++generation;
    bool was = established;
    established = false;
    if (was) handler.OnDisconnected(reason);
    ScheduleRetry();
}

// ---------------------------------------------------------------- writing

// The writer thread: writes what the callers queued while the socket was full, in the
// order they queued it, in blocking writes that return as soon as the socket took it;
// once all is written, callers write at once again. It writes through its own copy of the
// socket's descriptor, so that the I/O thread may close the socket meanwhile (its shutdown
// ends a blocked write; the descriptor number is never reused under the writer). It also
// sends the open connection's heartbeats, whatever the I/O thread's handler calls do.
// Parked while nothing is queued and no heartbeat is due.
void ClientConnection::Impl::WriteQueued() {
    std::unique_lock<std::mutex> lock(writeMutex);
    unsigned beating = 0;  // the connection whose heartbeats are timed
    Clock::time_point nextBeat{};
    for (;;) {
        const bool beats = open && beatEvery > Clock::duration::zero();
        if (beats && beating != connection) {
            beating = connection;
            nextBeat = Clock::now() + beatEvery;
        }
        // Woken to write, to end, for a connection opened, or when a heartbeat is due (and
        // now and then for nothing): each is looked at afresh.
        if (!writing && !writerEnds) {
            if (beats)
                writerCv.wait_until(lock, nextBeat);
            else
                writerCv.wait(lock);
        }
        if (writerEnds) return;
        if (beats && open && connection == beating && Clock::now() >= nextBeat) {
            nextBeat = Clock::now() + beatEvery;
            std::string beat;
            Wire::AppendFrame(beat, Wire::Msg::Heartbeat, 0, true, 0, nullptr, nullptr);
            SendLocked(beat);
        }
        if (!writing) continue;
        const unsigned serving = connection;
        const int fd = ::dup(directFd);
        int error = fd < 0 ? errno : 0;
        while (!error && writing && connection == serving) {
            if (pending.empty()) {
                writing = false;
                break;
            }
            outgoing.swap(pending);
            lock.unlock();
            for (std::size_t written = 0; written < outgoing.size();) {
                const ssize_t n = ::send(fd, outgoing.data() + written, outgoing.size() - written, MSG_NOSIGNAL);
                if (n >= 0) {
                    written += static_cast<std::size_t>(n);
                } else if (errno != EINTR) {
                    error = errno;
                    break;
                }
            }
            Wipe(outgoing);
            lock.lock();
        }
        if (error && open && connection == serving) {
            // The I/O thread's read returns, and it drops the connection.
            writeError = error;
            ::shutdown(directFd, SHUT_RD);
            Forget();
        }
        if (fd >= 0) ::close(fd);
    }
}

// ---------------------------------------------------------------- heartbeats

// About once a second through asio's timer; the established connection's loop runs
// TickNow itself when it is due, judging the front's silence only after a read that
// completed no frame.
void ClientConnection::Impl::Tick() {
    if (stopping) return;
    if (Clock::now() >= nextTick) TickNow();
    if (stopping) return;
    tickTimer.expires_after(std::chrono::seconds(1));
    tickTimer.async_wait([this](const error_code& ec) {
        if (!ec) Tick();
    });
}

void ClientConnection::Impl::TickNow(bool judgeSilence) {
    nextTick = Clock::now() + std::chrono::seconds(1);
    if (established && heartbeatSeconds > 0 && judgeSilence) {
        auto now = Clock::now();
        auto hb = std::chrono::seconds(heartbeatSeconds);
        // Bytes that never make a whole frame (a front that trickles) are silence too.
        auto silence = now - lastReceived;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(silence).count();
        // The warning comes before the drop, also when this tick came late, past both.
        if (silence >= 2 * hb && !warned) {
            warned = true;
            handler.OnHeartbeatWarning(static_cast<int>(seconds));
            if (stopping) return;
        }
        if (silence >= 3 * hb) Drop(kHeartbeatTimeout, "nothing heard from the front for " + std::to_string(seconds) + " s");
    }
    if (stopping) return;
    handler.OnTick();
}

}  // namespace TradeApi
