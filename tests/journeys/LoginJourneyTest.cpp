// Journeys of the log-in: a first start, a wrong password, a broker that is down.
#include <gtest/gtest.h>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "login/DialogLogin.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

TEST(LogIn, FirstStartShowsTheStatementAndTheGuideThenTheTradingScreen) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn("000001", "123456");
        trader.Picture(trader.MainFrame(), "trading-screen");
        trader.Quit();
    }));
}

}  // namespace
