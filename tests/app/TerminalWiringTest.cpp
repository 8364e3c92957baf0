// The terminal's pieces joined up in the running program: the order channels get their
// logger from the shell's service.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TerminalFixture.h"
#include "app/shell/VxManager.h"
#include "orderentry/OrderChannel.h"

namespace TerminalTest {
namespace {

// How many lines of the log hold the text.
int LinesWith(const CLogRecorder& log, const std::string& text) {
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

TEST_F(Terminal, OrderChannelsGetTheLoggerFromTheShellsService) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CLogRecorder log;
    {
        // Before the services exist nobody answers, and the channel says so.
        APP_STRATEGY_MakeOrderNormal early(true, 0);
    }
    EXPECT_EQ(LinesWith(log, "GetLoggerPtr"), 1);
    log.lines.clear();
    // The order service's channel factory, made with the services, and every channel
    // made later are answered by the shell.
    manager.CreateServices();
    { APP_STRATEGY_MakeOrderNormal later(false, 7); }
    EXPECT_EQ(LinesWith(log, "GetLoggerPtr"), 0);
}

}  // namespace
}  // namespace TerminalTest
