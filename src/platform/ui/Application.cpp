// The application object, the draining of the message core's queue from the native
// event loop, message-core timers re-armed on a native timer, nested loops and the
// message loop object with its filters.
#include "platform/ui/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QPalette>
#include <QTimer>
#include <QTimerEvent>
#include <langinfo.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <optional>

#include "platform/ui/CaretRest.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/UiPrivate.h"
#include "platform/ui/Window.h"

namespace Platform {
namespace UiPrivate {

QApplication* MakeApplication(int& argc, char** argv);  // EventBridge.cpp
void RegisterStandardClasses();                         // Dialog.cpp

namespace {

const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::User + 0x5658);

struct LoopFrame {
    QEventLoop* loop = nullptr;  // null: a polling loop (RunModalLoopUntil)
    CMessageLoop* owner = nullptr;
    const std::function<bool(MSG&)>* filter = nullptr;
    bool quit = false;
    int code = 0;
};

std::atomic<bool> g_drainPending{false};
std::vector<LoopFrame*> g_loops;
std::optional<int> g_pendingQuit;
QObject* g_pump = nullptr;
int g_timerId = 0;

void HandleQuit(int code) {
    if (g_loops.empty()) {
        g_pendingQuit = code;
        return;
    }
    LoopFrame* f = g_loops.back();
    f->quit = true;
    f->code = code;
    if (f->loop) f->loop->exit(code);
}

void ArmTimer() {
    if (!g_pump) return;
    if (g_timerId) {
        g_pump->killTimer(g_timerId);
        g_timerId = 0;
    }
    long long delay = NextTimerDelay();
    if (delay >= 0) g_timerId = g_pump->startTimer(std::chrono::milliseconds(delay), Qt::PreciseTimer);
}

// Takes queued messages (and due timers) and dispatches them through the loop's
// filters; yields to the native loop after a batch so input and painting go on.
void Drain() {
    g_drainPending = false;
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    bool emptied = true;
    MSG msg;
    while (PeekMessage(msg)) {
        if (msg.message == WM_QUIT) {
            HandleQuit(static_cast<int>(msg.wParam));
            RequestDrain();
            emptied = false;
            break;
        }
        const std::function<bool(MSG&)>* filter = CurrentLoopFilter();
        CMessageLoop* loop = CurrentMessageLoop();
        if (!(filter && (*filter)(msg)) && !(loop && loop->PreTranslateMessage(&msg))) DispatchMessage(msg);
        msg = MSG{};
        if (++count >= 256 || std::chrono::steady_clock::now() - start > std::chrono::milliseconds(30)) {
            RequestDrain();
            emptied = false;
            break;
        }
    }
    ArmTimer();
    if (emptied) {
        // Idle processing until the handlers have nothing more to do.
        if (CMessageLoop* loop = CurrentMessageLoop()) {
            for (int i = 0; i < 100 && loop->OnIdle(i); ++i) {
            }
        }
    }
}

class Pump : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == kDrainEvent) {
            Drain();
            return true;
        }
        return QObject::event(e);
    }
    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() == g_timerId) {
            killTimer(g_timerId);
            g_timerId = 0;
            Drain();
        }
    }
};

QApplication* g_app = nullptr;

}  // namespace

void DiscardPendingQuit() { g_pendingQuit.reset(); }

void RequestDrain() {
    if (g_drainPending.exchange(true)) return;
    QObject* pump = g_pump;
    if (pump) QCoreApplication::postEvent(pump, new QEvent(kDrainEvent));
    else g_drainPending = false;
}

void EnsureApplication() {
    if (!g_app) InitUiApplication();
}

const std::function<bool(MSG&)>* CurrentLoopFilter() {
    return g_loops.empty() ? nullptr : g_loops.back()->filter;
}

CMessageLoop* CurrentMessageLoop() {
    if (CMessageLoop* loop = AppModule().GetMessageLoop()) return loop;
    for (auto it = g_loops.rbegin(); it != g_loops.rend(); ++it) {
        if ((*it)->owner) return (*it)->owner;
    }
    return nullptr;
}

}  // namespace UiPrivate

using namespace UiPrivate;

bool InitUiApplication(int argc, char** argv) {
    if (g_app) return true;
    static std::vector<std::string> args;
    static std::vector<char*> argvCopy;
    static int argcCopy = 0;
    args.clear();
    for (int i = 0; i < argc && argv; ++i) args.emplace_back(argv[i]);
    if (args.empty()) args.emplace_back("vxterminal");
    argvCopy.clear();
    for (auto& a : args) argvCopy.push_back(a.data());
    argvCopy.push_back(nullptr);
    argcCopy = static_cast<int>(args.size());
    g_app = MakeApplication(argcCopy, argvCopy.data());
    if (!g_app) return false;
    // The program's text is UTF-8 whatever the locale: under one whose characters are not
    // (LANG=C, zh_CN.GB18030) the desktop's text functions (window names for task bars,
    // the X server's text properties) would read it in the locale's encoding and garble
    // it. The locale's other categories (its language, dates, numbers) stay as they are.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    QApplication::setQuitOnLastWindowClosed(false);
    const QString chinese = QStringLiteral("WenQuanYi Micro Hei");
    for (const char* face : {"宋体", "SimSun", "微软雅黑", "Microsoft YaHei", "黑体", "SimHei", "楷体", "Tahoma", "Arial",
                             "Verdana", "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "System", "Segoe UI",
                             "Times New Roman"}) {
        QFont::insertSubstitution(QString::fromUtf8(face), chinese);
    }
    // The fixed-width faces keep a fixed width.
    for (const char* face : {"新宋体", "NSimSun", "Courier New"})
        QFont::insertSubstitution(QString::fromUtf8(face), QStringLiteral("WenQuanYi Zen Hei Mono"));
    QFont appFont(chinese);
    appFont.setPixelSize(12);
    QApplication::setFont(appFont);
    // Selections in the system's highlight colours, under which white text stands out.
    QPalette palette = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
        palette.setColor(group, QPalette::HighlightedText, ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    }
    // Disabled texts read dimmer, yet stand out at 3:1 from the faces they are drawn on.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x76, 0x76, 0x76));
    QApplication::setPalette(palette);
    g_pump = new Pump;
    RestCaretWhenIdle();
    RegisterStandardClasses();
    RegisterControlClasses();
    WatchScreens();
    SetWakeUpHook([] { RequestDrain(); });
    RequestDrain();
    return true;
}

bool IsUiApplicationRunning() { return g_app != nullptr; }

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* filter) {
    if (!filter) return FALSE;
    m_filters.push_back(filter);
    return TRUE;
}

BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) {
    auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it == m_filters.end()) return FALSE;
    *it = nullptr;  // removed while the filters may be running; compacted below
    m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), nullptr), m_filters.end());
    return TRUE;
}

BOOL CMessageLoop::AddIdleHandler(CIdleHandler* handler) {
    if (!handler) return FALSE;
    m_idleHandlers.push_back(handler);
    return TRUE;
}

BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) {
    auto it = std::find(m_idleHandlers.begin(), m_idleHandlers.end(), handler);
    if (it == m_idleHandlers.end()) return FALSE;
    m_idleHandlers.erase(it);
    return TRUE;
}

BOOL CMessageLoop::PreTranslateMessage(MSG* pMsg) {
    // A copy: a filter may add or remove filters (a dialog being created or destroyed).
    std::vector<CMessageFilter*> filters = m_filters;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        if (std::find(m_filters.begin(), m_filters.end(), *it) == m_filters.end()) continue;
        if ((*it)->PreTranslateMessage(pMsg)) return TRUE;
    }
    return FALSE;
}

BOOL CMessageLoop::OnIdle(int) {
    std::vector<CIdleHandler*> handlers = m_idleHandlers;
    for (CIdleHandler* h : handlers) h->OnIdle();
    return FALSE;
}

int CMessageLoop::Run() {
    EnsureApplication();
    if (g_pendingQuit) {
        int code = *g_pendingQuit;
        g_pendingQuit.reset();
        return code;
    }
    QEventLoop loop;
    LoopFrame frame;
    frame.loop = &loop;
    frame.owner = this;
    g_loops.push_back(&frame);
    RequestDrain();
    while (!frame.quit) loop.exec(QEventLoop::AllEvents);
    g_loops.erase(std::remove(g_loops.begin(), g_loops.end(), &frame), g_loops.end());
    RequestDrain();
    return frame.code;
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* loop) {
    m_loop = loop;
    return loop ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
    m_loop = nullptr;
    return TRUE;
}

CAppModule& AppModule() {
    static CAppModule module;
    return module;
}

int RunUiMessageLoop() {
    if (CMessageLoop* loop = AppModule().GetMessageLoop()) return loop->Run();
    CMessageLoop plain;
    return plain.Run();
}

namespace {
bool RunLoop(const std::function<bool()>& done, long long timeoutMs, const std::function<bool(MSG&)>* filter) {
    EnsureApplication();
    if (done()) return true;
    LoopFrame frame;
    frame.filter = filter;
    g_loops.push_back(&frame);
    RequestDrain();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    QTimer wake;
    bool result = false;
    for (;;) {
        if (done()) {
            result = true;
            break;
        }
        if (frame.quit) break;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            wake.start(static_cast<int>(std::min<long long>(left.count(), 50)));
        } else {
            wake.start(50);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    g_loops.erase(std::remove(g_loops.begin(), g_loops.end(), &frame), g_loops.end());
    // A quit taken here belongs to the loop outside this one, also when done() came to
    // hold in the same batch of messages: lost, it would leave that loop (a dialog's run)
    // going for ever.
    if (frame.quit) PostQuitMessage(frame.code);
    RequestDrain();
    return result;
}
}  // namespace

bool RunModalLoopUntil(const std::function<bool()>& done, long long timeoutMs) { return RunLoop(done, timeoutMs, nullptr); }

bool RunFilteredLoop(const std::function<bool(MSG&)>& filter, const std::function<bool()>& done) {
    return RunLoop(done, -1, &filter);
}

BOOL DragDetect(HWND hwnd, POINT pt) {
    if (!IsWindow(hwnd)) return FALSE;
    HWND previous = SetCapture(hwnd);
    (void)previous;
    bool finished = false;
    BOOL dragged = FALSE;
    int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
    RunFilteredLoop(
        [&](MSG& m) {
            switch (m.message) {
            case WM_MOUSEMOVE: {
                POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
                ClientToScreen(hwnd, &p);
                if (std::abs(p.x - pt.x) > dx || std::abs(p.y - pt.y) > dy) dragged = TRUE, finished = true;
                return true;
            }
            case WM_LBUTTONUP:
                finished = true;
                return true;
            case WM_KEYDOWN:
                if (m.wParam == VK_ESCAPE) finished = true;
                return true;
            default:
                return false;
            }
        },
        [&] { return finished || GetCapture() != hwnd; });
    if (GetCapture() == hwnd) ReleaseCapture();
    return dragged;
}

void ProcessPendingEvents() {
    EnsureApplication();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Drain();
}

}  // namespace Platform
