// A hidden window that runs the functions posted to it from inside whatever loop runs
// next (a modal dialog's run, a popup's loop), so a test can act while a dialog is up.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/WindowImpl.h"

namespace VxTest {

using namespace Platform;

class CTaskWindow : public CWindowImpl<CTaskWindow> {
public:
    DECLARE_WND_CLASS("VxTestTasks")
    BEGIN_MSG_MAP(CTaskWindow)
        MESSAGE_HANDLER(WM_APP, OnTask)
    END_MSG_MAP()

    void Post(std::function<void()> task) {
        if (!m_hWnd) Create(0, RECT{}, "", WS_POPUP);
        Platform::PostMessage(m_hWnd, WM_APP, 0, 0, std::make_shared<std::function<void()>>(std::move(task)));
    }
    LRESULT OnTask(UINT, WPARAM, LPARAM, BOOL&) {
        auto task = std::static_pointer_cast<std::function<void()>>(CurrentPayload());
        if (task) (*task)();
        return 0;
    }
};

}  // namespace VxTest
