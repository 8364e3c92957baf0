// The trading calendar the program ships, as the broker and the terminal read it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "calendar/TradingCalendar.h"

namespace VxTest {

inline Calendar::TradingCalendar ShippedCalendar() {
    Calendar::TradingCalendar calendar;
    std::string error;
    EXPECT_TRUE(calendar.Load(VX_SOURCE_DIR "/resources/config/TradingCalendar.xml", error)) << error;
    return calendar;
}

}  // namespace VxTest
