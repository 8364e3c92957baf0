// The client library's link to a front: one I/O thread per API object that connects to
// the registered fronts in turn (directly or through a proxy), says hello, reads frames,
// drops a front that completes no frame for three heartbeats, and after a lost connection
// waits and connects again. Its handler is called on that thread; the heartbeats go out
// from a writer thread of their own, so a handler call may take long.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tradeapi/FrontAddress.h"
#include "tradeapi/Wire.h"

namespace TradeApi {

class ClientConnection {
public:
    class Handler {
    public:
        // The hello to send on each new connection.
        virtual Wire::ClientHelloField MakeHello() = 0;
        // The front answered the hello: requests may go out now.
        virtual void OnConnected(const Wire::ServerHelloField& hello) = 0;
        virtual void OnFrame(const Wire::DecodedFrame& frame) = 0;
        // An established connection was lost, or a round over every front found none
        // answering (reason: DisconnectReason).
        virtual void OnDisconnected(int reason) = 0;
        virtual void OnHeartbeatWarning(int lapseSeconds) = 0;
        // About once a second while the thread runs.
        virtual void OnTick() {}

    protected:
        ~Handler() = default;
    };

    ClientConnection(Handler& handler, std::string name);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    void AddFront(const FrontAddress& front);
    // Starts the I/O thread, which starts connecting. Only the first call counts.
    void Start();
    // Closes the connection and ends the I/O thread. From another thread it waits for the
    // thread to end. From the I/O thread itself (inside a handler call) it only stops:
    // no handler call follows the current one, and `afterExit`, when given, runs on that
    // thread once it has left every handler (to free the owner).
    void Stop(std::function<void()> afterExit = {});
    // Blocks until the I/O thread has ended (at once when it never started).
    void Join();
    bool OnIoThread() const;

    // Queues a frame; false when no front is connected (nothing is queued then).
    bool Send(std::string frame);
    // The same when `admit`, run under the lock every send takes and only while a front
    // is connected, returns 0; returns what it returned, or kNotConnected.
    int Send(std::string frame, const std::function<int()>& admit);
    // Runs `f` under that lock (to change what `admit` looks at from another thread).
    void WithSendLock(const std::function<void()>& f);
    bool Connected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace TradeApi
