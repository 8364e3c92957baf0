// The simulated broker as a whole: a trading front and a market-data front on one
// address, served by one thread of their own. A program starts it and waits; a test
// starts it in-process on free ports, with a manual clock when it must control time.
// Every method may be called from any thread (it runs on the broker's thread and waits).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sim/BrokerCore.h"
#include "sim/FrontSeam.h"
#include "sim/SimConfig.h"

namespace Sim {

struct BrokerOptions {
    SimConfig config = DefaultConfig();
    CoreOptions core;
    std::string listenAddress = "127.0.0.1";
    int tradePort = 0;  // 0: a free port
    int mdPort = 0;
    // Real time (sped up by `speed`), or a manual clock that moves only by AdvanceTime;
    // either starts at `clockStart` (0: now).
    bool manualClock = false;
    TimeMs clockStart = 0;
    double speed = 1.0;
    int maxQueriesInFlight = 1;
    int heartbeatSeconds = 5;
    // Per front: clients connected at once, seconds a client may stay without logging
    // in (0: no limit). Bytes a client may leave unsent besides the answers it asked for,
    // on the trading front and (its quotes) on the market-data front.
    std::size_t maxConnections = 500;
    // Logged-in sessions of one investor on each front; at most half of maxConnections
    // count, so that one investor never takes every connection.
    std::size_t maxSessionsPerInvestor = 20;
    int loginTimeoutSeconds = 60;
    // Seconds a client may take to log in before it counts against its address's share of
    // the connections (FrontLimits).
    int promptLoginSeconds = 10;
    std::size_t maxUnsentBytes = 16u << 20;
    std::size_t maxUnsentQuoteBytes = 64u << 20;
    // Called on the broker's thread when the broker ends on its own: its data folder's
    // path no longer names the folder it kept, or a journal's path the file it wrote, or a
    // journal no longer holds what it wrote (BrokerCore::EndBatch, and its tick). Its
    // clients were told and closed, it listens no more and serves nothing; it is to be
    // stopped.
    std::function<void()> ended;
};

class Broker {
public:
    explicit Broker(BrokerOptions options);
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Opens the accounts, listens and starts the thread; false with a message.
    bool Start(std::string& error);
    // Closes every session, keeps what must be kept and ends the thread.
    void Stop();
    bool Running() const;

    int TradePort() const;
    int MdPort() const;
    std::string TradeFront() const;  // "tcp://address:port"
    std::string MdFront() const;
    std::string TradingDay();

    // Moves the manual clock on and takes the market steps that became due.
    void AdvanceTime(TimeMs milliseconds);
    // Settles the day now and begins the next trading day, as at the evening's change of
    // trading day: both fronts drop their clients, who connect again to the new day. A
    // settlement the disk does not take waits (BrokerCore::RollTo).
    void RollToNextDay();
    void SetExchangeStatus(const std::string& exchange, char status);
    void PushTradingNotice(const std::string& investor, const std::string& utf8Text);
    // Closes the current sessions of a front (the clients will connect again).
    void DropTradeSessions();
    void DropMdSessions();
    // The fronts ask `seam` (null: none) which clients to take and which requests to
    // serve (FrontSeam.h); a test's faults go through it.
    void SetFrontSeam(IFrontSeam* seam);
    // Runs `work` on the broker's thread with its state and waits for it.
    void Run(const std::function<void(BrokerCore&)>& work);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Sim
