// A simulated broker for a test, in the test's process on free loopback ports: the shipped
// accounts and a clock that stands at 10:00 China time on Tuesday 2 January 2024, a
// trading morning, until the test moves it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "SimControl.h"
#include "sim/Broker.h"
#include "sim/ChinaTime.h"

namespace VxTest {

inline Sim::BrokerOptions MorningBrokerOptions() {
    Sim::BrokerOptions options;
    options.manualClock = true;
    options.clockStart = Sim::FromChina(2024, 1, 2, 10, 0, 0);
    return options;
}

// The broker started with the options, rb2405 quoted (last 3800, bid 3799 and ask 3801,
// 10 lots each); null, and the test failed, when it does not start.
inline std::unique_ptr<Sim::Broker> StartMorningBroker(Sim::BrokerOptions options = MorningBrokerOptions()) {
    auto broker = std::make_unique<Sim::Broker>(std::move(options));
    std::string error;
    if (!broker->Start(error)) {
        ADD_FAILURE() << "the broker did not start: " << error;
        return nullptr;
    }
    EXPECT_TRUE(Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10));
    return broker;
}

}  // namespace VxTest
