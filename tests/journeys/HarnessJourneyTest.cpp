// The journey harness itself: a word of warning from Qt while the terminal runs fails
// the journey, however the session's own checks went.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtGlobal>

#include "Desk.h"
#include "Trader.h"

namespace {

using namespace Journey;

TEST(Harness, AQtWarningWhileTheTerminalRunsFailsTheJourney) {
    Desk::Options options;
    options.startBroker = false;
    Desk desk(options);
    bool passed = true;
    EXPECT_NONFATAL_FAILURE(passed = desk.RunTerminal([](Trader&) { qWarning("QPainter::begin: Painter not active"); }),
                            "the terminal session failed");
    EXPECT_FALSE(passed);
    // The same session without the warning passes.
    EXPECT_TRUE(desk.RunTerminal([](Trader&) {}));
}

}  // namespace
