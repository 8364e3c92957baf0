// Shared pieces of the list tests: a private program folder for the settings record, a
// shown parent window, a skin root built in code, a recorder of the lists' gestures,
// and row builders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFolder.h"
#include "TestSupport.h"
#include "dispatcher/DispatcherAgent.h"
#include "listctrl/ListGestures.h"
#include "platform/MessageCore.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/SkinElement.h"

namespace ListTest {

using namespace Platform;

// The program folder of the test process, chosen before the settings record is built.
inline void UseProgramFolder() { VxTest::ProgramFolder(); }

class CHost : public CWindowImpl<CHost, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS("VxListTestHost")
    BEGIN_MSG_MAP(CHost)
    END_MSG_MAP()
};

// One gesture as a subscriber received it.
struct Gesture {
    Dispatcher::CTopic topic;
    VxDataType::CVxParam param;
};

// Subscribes to gestures and keeps them in arrival order.
class CGestureRecorder : public Dispatcher::CDispatcherAgentWindow {
public:
    CGestureRecorder() : CDispatcherAgentWindow("ListGestureRecorder") {}
    template <class T>
    void Listen(const std::string& gesture, const std::string& agentName = std::string()) {
        Subscribe<void(const Dispatcher::CTopic&, const VxDataType::CVxParam&)>(
            ListGesture::Topic<T>(gesture, agentName),
            [this](const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param) { got.push_back({topic, param}); });
    }
    // Pumps until `count` gestures arrived (false after a time-out).
    bool WaitFor(std::size_t count) {
        return Testing::PumpUntil([this, count] { return got.size() >= count; });
    }
    std::vector<Gesture> got;
};

// A fixture with the program folder, a shown host window and a skin root of its own.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramFolder();
        CConfig::GetInstance();  // first, since making it roots the skin at its own element
        host.Create(0, RECT{0, 0, 900, 600}, "host");
        host.ShowWindow(SW_SHOW);
        previousRoot = Skin::g_pSkinRoot;
        Skin::g_pSkinRoot = &skin;
    }
    void TearDown() override {
        if (host.IsWindow()) host.DestroyWindow();
        Skin::g_pSkinRoot = previousRoot;
        Testing::Pump();
    }
    // The skin element of a list control id (its column styles are its children).
    Skin::CSkinElement& ListElement(int id) {
        auto& child = skin.m_Children[std::to_string(id)];
        if (!child) child = std::make_shared<Skin::CSkinElement>();
        return *child;
    }
    Skin::CSkinElement& ColumnStyle(int id, const std::string& caption) {
        auto& child = ListElement(id).m_Children[caption];
        if (!child) child = std::make_shared<Skin::CSkinElement>();
        return *child;
    }
    // A child window for a list to take over, as a dialog template would make it.
    HWND MakeControl(int id, int x = 0, int y = 0, int width = 600, int height = 400) {
        return CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, x, y, width, height, host.m_hWnd,
                              static_cast<UINT_PTR>(id));
    }

    CHost host;
    Skin::CSkinElement skin;
    Skin::CSkinElement* previousRoot = nullptr;
};

}  // namespace ListTest
