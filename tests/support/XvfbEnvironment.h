// An X server of a test program's own (Xvfb, 1024x768, no window manager) for the rest of
// the process, for the tests of the program on an X desktop: registered as the program's
// test environment, it is set up before any test, so that the application object connects
// to it. Its tests are skipped only when no X server can be started (display empty).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "XServer.h"
#include "platform/ui/Application.h"

namespace VxTest {

class CXvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Never destroyed: the application keeps its connection to it to the end.
        static const XServer* const server = new XServer(XServer::Options{"1024x768", WindowManager::None});
        display = server->Display();
        if (display.empty()) {
            why = server->Problem();
            return;
        }
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ASSERT_TRUE(Platform::InitUiApplication());
    }

    static inline std::string display;  // empty when no server runs
    static inline std::string why;
};

}  // namespace VxTest
