// A broker started in-process on free ports with a manual clock standing on a Tuesday
// morning in China, the demo investor and an investor who needs a one-time password.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PortHold.h"
#include "SimClient.h"
#include "SimControl.h"
#include "sim/Broker.h"
#include "sim/SimLog.h"
#include "tradeapi/ClientOptions.h"

namespace SimTest {

// 2024-01-02 10:00:00 China time.
inline Sim::TimeMs MorningOfTheSecond() { return Sim::FromChina(2024, 1, 2, 10, 0, 0); }

inline Sim::SimConfig TestConfig() {
    Sim::SimConfig c = Sim::DefaultConfig();
    Sim::InvestorConfig otp;
    otp.id = "000002";
    otp.name = "动态口令户";
    otp.password = "888888";
    otp.fundPassword = "888888";
    otp.oneTimePassword = "246810";
    otp.initialDeposit = 500000;
    c.investors.push_back(otp);
    return c;
}

// The number after a label of a statement's account summary, read as a reader of the
// statement does (the label, spaces, the number); NaN when the label is missing.
inline double SummaryValue(const std::string& utf8, const std::string& label) {
    std::size_t at = utf8.find(label);
    if (at == std::string::npos) return std::nan("");
    at += label.size();
    while (at < utf8.size() && utf8[at] == ' ') ++at;
    return std::strtod(utf8.c_str() + at, nullptr);
}

// A data folder of its own for one test, removed afterwards.
class DataFolder {
public:
    DataFolder()
        : path_(::testing::TempDir() + "vxsim_data_" + std::to_string(::getpid()) + "_" + std::to_string(++count_)) {
        std::filesystem::remove_all(path_);
    }
    ~DataFolder() {
        std::filesystem::remove_all(path_);
        std::filesystem::remove(path_ + ".given");  // kept beside it by the broker
    }
    const std::string& Path() const { return path_; }

private:
    static inline int count_ = 0;
    std::string path_;
};

class BrokerTest : public ::testing::Test {
protected:
    // The broker is tested with bursts of orders: the client library's own flow control
    // (tested with the library) is off.
    static void SetUpTestSuite() {
        TradeApi::SetReconnectDelay(20);
        TradeApi::SetRequestLimits({0, 0});
    }

    Sim::BrokerOptions Options() {
        Sim::BrokerOptions o;
        o.config = TestConfig();
        o.manualClock = true;
        o.clockStart = MorningOfTheSecond();
        o.core.seed = 7;
        return o;
    }

    void StartBroker(Sim::BrokerOptions o) {
        broker = std::make_unique<Sim::Broker>(std::move(o));
        std::string error;
        ASSERT_TRUE(broker->Start(error)) << error;
    }

    void StartBroker() { StartBroker(Options()); }

    // A client connected and logged in as the demo investor, the day's settlement
    // statement confirmed unless told otherwise (the broker takes orders only then).
    std::unique_ptr<TraderClient> LoggedIn(int resume = TradeApi::kResumeRestart, const std::string& flow = TempFlowPath(),
                                           bool confirm = true) {
        auto c = std::make_unique<TraderClient>(broker->TradeFront(), resume, flow);
        EXPECT_TRUE(c->WaitConnected());
        Event login = c->Login();
        EXPECT_EQ(login.ErrorId(), 0) << login.ErrorText();
        if (confirm) Confirm(*c);
        return c;
    }

    static void Confirm(TraderClient& c) {
        auto answer = c.Ask("OnRspSettlementInfoConfirm", [&](int id) {
            TradeApi::CThostFtdcSettlementInfoConfirmField f{};
            return c.api->ReqSettlementInfoConfirm(&f, id);
        });
        EXPECT_TRUE(!answer.empty() && answer[0].ErrorId() == 0) << "the statement was not confirmed";
    }

    DataFolder data;  // before the broker: removed only after the broker stopped
    std::unique_ptr<Sim::Broker> broker;
};

// Brokers that keep their data and are restarted on other days.
class DaysTest : public BrokerTest {
protected:
    Sim::BrokerOptions Day(int day, const std::string& data) {
        Sim::BrokerOptions o = Options();
        o.clockStart = Sim::FromChina(2024, 1, day, 10, 0, 0);
        o.core.dataDir = data;
        return o;
    }

    // Starts the test's broker on the ports the test holds unless told others: a broker
    // restarted on them finds them free, as no connection was given one meanwhile.
    void StartBroker(Sim::BrokerOptions o) {
        if (o.tradePort == 0 && o.mdPort == 0) {
            o.tradePort = tradeHeld.Port();
            o.mdPort = mdHeld.Port();
        }
        BrokerTest::StartBroker(std::move(o));
    }
    void StartBroker() { StartBroker(Options()); }

    // Restarts the broker on the same ports for another day (or the same one).
    void Restart(Sim::BrokerOptions o) {
        o.tradePort = broker->TradePort();
        o.mdPort = broker->MdPort();
        broker->Stop();
        broker.reset();
        StartBroker(std::move(o));
    }

private:
    // Held from before the broker's first start to the test's end: the gap between a stop
    // and the next start is where another test's outgoing connection could take a port.
    const VxTest::PortHold tradeHeld, mdHeld;
};


}  // namespace SimTest
