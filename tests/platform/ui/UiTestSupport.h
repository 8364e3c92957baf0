// Shared pieces of the UI layer's tests: the application set-up and a window that
// records the messages it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowImpl.h"

namespace UiTest {

using namespace Platform;

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitUiApplication()); }
    void TearDown() override { Testing::Pump(); }
};

struct Recorded {
    UINT msg;
    WPARAM w;
    LPARAM l;
};

// A plain window recording every message; it answers nothing itself.
class CRecorderWindow : public CWindowImpl<CRecorderWindow> {
public:
    DECLARE_WND_CLASS("VxTestRecorder")

    BEGIN_MSG_MAP(CRecorderWindow)
        MESSAGE_RANGE_HANDLER(0, 0xFFFF, OnAny)
    END_MSG_MAP()

    LRESULT OnAny(UINT msg, WPARAM w, LPARAM l, BOOL& handled) {
        log.push_back(Recorded{msg, w, l});
        if (msg == WM_NOTIFY) notifyCodes.push_back(reinterpret_cast<NMHDR*>(l)->code);
        handled = FALSE;
        return 0;
    }
    void OnFinalMessage(HWND) override { finalCalled = true; }

    std::vector<UINT> Messages(const std::vector<UINT>& only) const {
        std::vector<UINT> out;
        for (const Recorded& r : log) {
            for (UINT m : only) {
                if (r.msg == m) out.push_back(r.msg);
            }
        }
        return out;
    }
    const Recorded* Last(UINT msg) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->msg == msg) return &*it;
        }
        return nullptr;
    }
    int Count(UINT msg) const {
        int n = 0;
        for (const Recorded& r : log) n += r.msg == msg;
        return n;
    }
    // WM_COMMAND notification codes from the control with the id.
    std::vector<UINT> Commands(int id) const {
        std::vector<UINT> out;
        for (const Recorded& r : log) {
            if (r.msg == WM_COMMAND && LOWORD(r.w) == id) out.push_back(HIWORD(r.w));
        }
        return out;
    }

    std::vector<Recorded> log;
    std::vector<UINT> notifyCodes;
    bool finalCalled = false;
};

}  // namespace UiTest
