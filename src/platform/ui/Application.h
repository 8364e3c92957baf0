// The application object and the message loop of the GUI thread. The native event loop
// drains the message core's queue (posted messages from any thread, timers), so window
// messages and screen input are delivered by one loop; loops nest (modal dialogs, menus)
// and keep delivering both. CMessageLoop runs until WM_QUIT and lets message filters see
// every message first (queued ones and screen input alike).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

namespace Platform {

// Creates the application object once (later calls do nothing) on the calling thread,
// which becomes the GUI thread. Registers the built-in window classes, the Chinese font
// fall-backs and the core's wake-up hook. The display is the desktop's (DISPLAY,
// WAYLAND_DISPLAY) unless QT_QPA_PLATFORM names a platform: tests choose "offscreen"
// there, the program never does. Returns false when another application object exists
// already (nobody else may make one).
bool InitUiApplication(int argc = 0, char** argv = nullptr);
// Why the program cannot show windows, in a sentence for the user; empty when an X
// display can be reached (or a platform was named in QT_QPA_PLATFORM). A Wayland display
// alone is told as such: the windows need X11 (Xwayland on a Wayland desktop). A program asks before
// InitUiApplication, which without a display ends the process.
std::string DisplayProblem();
bool IsUiApplicationRunning();

class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    // TRUE consumes the message: it is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;
};

class CIdleHandler {
public:
    virtual ~CIdleHandler() = default;
    virtual BOOL OnIdle() = 0;
};

// The loop of the GUI thread. Run may be called again from inside a message (a modal
// run); each Run ends at the WM_QUIT it takes, which only ends the innermost run.
class CMessageLoop {
public:
    BOOL AddMessageFilter(CMessageFilter* filter);
    BOOL RemoveMessageFilter(CMessageFilter* filter);
    BOOL AddIdleHandler(CIdleHandler* handler);
    BOOL RemoveIdleHandler(CIdleHandler* handler);
    // Filters in reverse order of adding; TRUE when one consumed the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(int idleCount);
    // Runs until a WM_QUIT is taken; returns its exit code.
    int Run();
    virtual ~CMessageLoop() = default;

private:
    std::vector<CMessageFilter*> m_filters;
    std::vector<CIdleHandler*> m_idleHandlers;
};

// The application module: the message loop registered for the GUI thread.
class CAppModule {
public:
    BOOL AddMessageLoop(CMessageLoop* loop);
    BOOL RemoveMessageLoop();
    // The registered loop, or null when none was registered.
    CMessageLoop* GetMessageLoop() const { return m_loop; }

private:
    CMessageLoop* m_loop = nullptr;
};
CAppModule& AppModule();

// Runs the GUI thread's loop: the registered CMessageLoop when there is one, otherwise
// a plain loop; returns the WM_QUIT code. PostQuitMessage ends it.
int RunUiMessageLoop();
// Runs a nested loop until done() holds (checked after every event and message), the
// thread's loop takes WM_QUIT (which is put back for the outer loop) or the timeout
// passes (negative: none). True when done() held.
bool RunModalLoopUntil(const std::function<bool()>& done, long long timeoutMs = -1);
// A nested loop written as a GetMessage loop would be: `filter` sees every message
// first (queued messages and input alike, mouse coordinates relative to the capture
// window) and consumes it by answering true; the rest are dispatched. Ends when done()
// holds after a message, or at WM_QUIT (put back for the outer loop; false then).
bool RunFilteredLoop(const std::function<bool(MSG&)>& filter, const std::function<bool()>& done);
// Handles what is pending now (native events and queued messages) without waiting.
void ProcessPendingEvents();

}  // namespace Platform
