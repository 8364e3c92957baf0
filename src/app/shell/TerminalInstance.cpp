// The user folder's one terminal: the lock, the socket later starts knock on, and
// bringing the windows forward.
#include "app/shell/TerminalInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogSettlementInfo.h"
#include "log/Logger.h"
#include "login/DialogLogin.h"
#include "platform/SystemErrorText.h"
#include "platform/UserTemp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "settings/ProductName.h"
#include "settings/UserFolder.h"

namespace AppShell {

namespace {

constexpr Platform::UINT kComeForward = Platform::WM_APP + 0x29;
constexpr Platform::UINT kGiveWayAsked = Platform::WM_APP + 0x2A;
constexpr Platform::UINT kLeave = Platform::WM_APP + 0x2B;
constexpr char kKnock[] = "forward\n";
// "giveway <when the asker logged in, in ns of the steady clock>\n"
constexpr char kGiveWay[] = "giveway";
constexpr char kAnswer[] = "ok\n";
constexpr char kRefusal[] = "no\n";

void LogWarning(const std::string& text) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", text);
}

// The socket of the terminal holding a user folder: one per folder, in the user's
// private temporary folder (a short name: socket paths are limited to 107 bytes).
std::string SocketPath(const std::string& userFolder) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : userFolder) hash = (hash ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "instance-%016llx", static_cast<unsigned long long>(hash));
    return Utility::GetUserTempFilePath(name);
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Why no terminal can listen at the socket's path: there is no private temporary folder,
// or the path is longer than a socket's name may be.
std::string SocketProblem(const std::string& path) {
    if (path.empty()) return "没有可用的私有临时目录";
    return "私有临时目录中的套接字路径太长（" + path + "，" + std::to_string(path.size()) + " 字节，最多 " +
           std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " 字节）";
}

// A request written whole to the socket; a reader gone meanwhile is a failed write, not
// the end of this process.
bool SendAll(int s, const char* text) {
    const std::size_t length = std::strlen(text);
    return ::send(s, text, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

// Asks the terminal listening at the path (to come forward, to give the folder up); true
// when it answered yes. `listener` is the process that listens there (0 when none was
// reached). Every wait has its limit: the connect never waits (a queue of starts the
// holder has not taken up yet that is full means it does not answer: stopped, or hung),
// and the answer is awaited for 6 s.
bool Ask(const std::string& path, const char* request, pid_t* listener = nullptr) {
    sockaddr_un address;
    if (listener) *listener = 0;
    if (!SocketAddress(path, address)) return false;
    // The holder may have taken the folder a moment ago and not listen yet (or make its
    // socket again, gone meanwhile), or take up the starts queued before this one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    do {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0) return false;
        if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            ucred peer{};
            socklen_t size = sizeof peer;
            if (listener && ::getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) *listener = peer.pid;
            char answer[sizeof kAnswer] = {};
            pollfd p{s, POLLIN, 0};
            // The holder's own answer may take a moment (it decides on its GUI thread).
            const bool answered = SendAll(s, request) && ::poll(&p, 1, 6000) > 0 &&
                                  ::read(s, answer, sizeof answer - 1) > 0 && std::strcmp(answer, kAnswer) == 0;
            ::close(s);
            return answered;
        }
        ::close(s);
        ::usleep(100 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// The process holding the lock on the file, from the kernel's table of locks; 0 when none
// is found.
pid_t LockHolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    std::ifstream locks("/proc/locks");
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, id;
        if (!(fields >> number >> kind >> mode >> access >> pid >> id) || kind != "FLOCK") continue;
        const std::size_t colon = id.rfind(':');
        if (colon != std::string::npos && id.substr(colon + 1) == std::to_string(st.st_ino))
            return static_cast<pid_t>(std::atol(pid.c_str()));
    }
    return 0;
}

// Whether the process is stopped (Ctrl-Z in its terminal window, SIGSTOP).
bool IsStopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t name = line.rfind(')');  // the state follows the program's name
    return name != std::string::npos && name + 2 < line.size() && (line[name + 2] == 'T' || line[name + 2] == 't');
}

}  // namespace

CTerminalInstance::~CTerminalInstance() {
    if (m_pFolder) m_pFolder->AskHolderWith(nullptr);
    StopListening(true);
    if (m_Window) Platform::DestroyWindow(m_Window);
}

void CTerminalInstance::StopListening(bool removeSocket) {
    if (m_Server.joinable()) {
        const char stop = 0;
        if (::write(m_Wake[1], &stop, 1) < 0) {
        }
        m_Server.join();
    }
    if (m_Listener >= 0 && removeSocket) ::unlink(m_SocketPath.c_str());
    for (int* fd : {&m_Wake[0], &m_Wake[1], &m_Listener, &m_Watch}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

CTerminalInstance::Claim CTerminalInstance::ClaimUserFolder(const std::string& userFolder) {
    m_pFolder = &Utility::CUserFolder::Of(userFolder);
    m_SocketPath = SocketPath(m_pFolder->Folder());
    switch (m_pFolder->Claim()) {
    case Utility::CUserFolder::Hold::Held:
        return Claim::Taken;
    case Utility::CUserFolder::Hold::NotYet:
        LogWarning("现在不能取得用户文件夹 " + m_pFolder->Folder() + ": " + m_pFolder->LockProblem() +
                   "; 不能确认是否已有终端使用它, 能取得时再取得它");
        return Claim::NotYet;
    case Utility::CUserFolder::Hold::Other:
        break;
    }
    pid_t listener = 0;
    if (Ask(m_SocketPath, kKnock, &listener)) return Claim::Forwarded;
    m_Holder = listener ? listener : LockHolder(m_pFolder->Folder() + Utility::CUserFolder::kLockFile);
    return Claim::Unanswered;
}

void CTerminalInstance::AnswerLaterStarts(CVxManager& manager) {
    m_pManager = &manager;
    m_Window = Platform::CreateWindow([this](Platform::HWND, Platform::UINT message, Platform::WPARAM, Platform::LPARAM) {
        if (message == kComeForward && m_pManager) BringTerminalForward(*m_pManager);
        if (message == kGiveWayAsked) {
            Way way = Way::Keep;
            {
                // Only while the asker still waits: one that stopped waiting took a refusal.
                std::lock_guard<std::mutex> lock(m_AnswerMutex);
                if (m_Answer != kAwaited) return Platform::LRESULT(0);
                way = GiveWayWhenAsked();
                m_Answer = way == Way::Keep ? kKept : kGiven;
            }
            m_Answered.notify_all();
            if (way == Way::GiveAndLeave) LeaveToTheOther();
            // The other terminal listens on the socket's name from now on: this one stops
            // (once its answer is out) and never removes that name at its exit.
            if (way == Way::GiveAndStay) StopListening(false);
        }
        if (message == kLeave) LeaveToTheOther();
        return Platform::LRESULT(0);
    });
    if (!m_pFolder) return;
    // Another terminal holds the folder this one could not write at the start: the one the
    // trader logged in to keeps it.
    m_pFolder->AskHolderWith([this] {
        using Holder = Utility::CUserFolder::Holder;
        if (!m_pManager) return Holder::Keeps;  // ending
        if (!LoggedIn()) {
            Platform::PostMessage(m_Window, kLeave, 0, 0);
            return Holder::ThisOneLeaves;
        }
        const auto since = m_pManager->m_pDlgLogin->LoggedInAt().time_since_epoch();
        const std::string request = std::string(kGiveWay) + " " +
                                    std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) + "\n";
        return Ask(m_SocketPath, request.c_str()) ? Holder::GaveWay : Holder::Keeps;
    });
    // A folder that cannot be written yet is held as soon as it can: later starts are
    // answered from then on.
    m_pFolder->WhenHeld([this] { Listen(); });
}

bool CTerminalInstance::LoggedIn() const {
    return m_pManager && m_pManager->m_pDlgLogin && m_pManager->m_pDlgLogin->HasLoggedIn();
}

CTerminalInstance::Way CTerminalInstance::GiveWayWhenAsked() {
    if (!m_pManager) return Way::Keep;
    if (!LoggedIn()) {
        m_pFolder->GiveUp();
        return Way::GiveAndLeave;
    }
    // Both logged in: the one logged in first keeps the folder.
    const auto here = m_pManager->m_pDlgLogin->LoggedInAt().time_since_epoch();
    if (std::chrono::duration_cast<std::chrono::nanoseconds>(here).count() <= m_AskerLoggedInAt) return Way::Keep;
    m_pFolder->GiveUp("另一个终端比本终端先登录，现在由它使用用户文件夹 " + m_pFolder->Folder() +
                      "（两个终端启动时该文件夹都不能写入）。\n为了不覆盖另一个终端保存的内容，本终端从现在起不再保存任何文件；"
                      "请关闭本终端，在另一个终端中继续。");
    return Way::GiveAndStay;
}

void CTerminalInstance::LeaveToTheOther() {
    if (!m_pManager) return;
    CVxManager& manager = *m_pManager;
    m_pManager = nullptr;  // once
    m_pFolder->GiveUp();
    // The other terminal listens on the socket's name from now on.
    StopListening(false);
    const std::string text = std::string("另一个") + Utility::kProductName + "已登录，正在使用用户文件夹 " +
                             m_pFolder->Folder() + "。\n本终端还没有登录，现在退出，并切换到那个终端。";
    LogWarning(text);
    std::fprintf(stderr, "vxterminal: %s\n", text.c_str());
    const Platform::HWND login = manager.m_pDlgLogin ? manager.m_pDlgLogin->m_hWnd : 0;
    Platform::MessageBox(login, text, "提示", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    Ask(m_SocketPath, kKnock);
    if (manager.m_pMainFrame && manager.m_pMainFrame->IsWindow())
        Platform::PostMessage(manager.m_pMainFrame->m_hWnd, Platform::WM_CLOSE, 0, 0);
}

void CTerminalInstance::Listen() {
    sockaddr_un address;
    if (!SocketAddress(m_SocketPath, address)) {
        LogWarning(SocketProblem(m_SocketPath) + ", 再次启动时无法切换到本终端");
        return;
    }
    if (!MakeSocket() || ::pipe2(m_Wake, O_CLOEXEC) != 0) {
        LogWarning("无法在 " + m_SocketPath + " 等候再次启动: " + Platform::SystemErrorText(errno));
        return;
    }
    // The socket's name is watched for going (a cleaner of old temporary files); without a
    // watch it is looked at every few seconds.
    m_Watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    WatchSocketFolder();
    m_Server = std::thread([this] { Serve(); });
}

bool CTerminalInstance::MakeSocket() {
    sockaddr_un address;
    if (!SocketAddress(m_SocketPath, address)) return false;
    // The lock is ours: a socket left there was a terminal that ended without removing it.
    ::unlink(m_SocketPath.c_str());
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct stat made {};
    if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 4) != 0 ||
        ::stat(m_SocketPath.c_str(), &made) != 0) {
        const int error = errno;
        if (s >= 0) ::close(s);
        errno = error;
        return false;
    }
    if (m_Listener >= 0) ::close(m_Listener);
    m_Listener = s;
    m_Socket = {made.st_dev, made.st_ino};
    return true;
}

void CTerminalInstance::WatchSocketFolder() {
    const std::string folder = m_SocketPath.substr(0, m_SocketPath.rfind('/'));
    if (m_Watch >= 0)
        ::inotify_add_watch(m_Watch, folder.c_str(), IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
}

void CTerminalInstance::KeepSocket() {
    char events[4096];
    while (m_Watch >= 0 && ::read(m_Watch, events, sizeof events) > 0) {
    }
    struct stat now {};
    if (::stat(m_SocketPath.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == m_Socket.first &&
        now.st_ino == m_Socket.second)
        return;
    // A terminal that gave the folder up leaves the name to the one that took it (which
    // listens there only after this one gave up, so never to be undone here).
    if (!m_pFolder || !m_pFolder->Holds()) {
        m_bSocketLost = false;
        return;
    }
    Platform::UserTempFolder();  // made again when the cleaner took the folder too
    if (MakeSocket()) {
        LogWarning("再次启动时使用的套接字 " + m_SocketPath + " 被删除, 已重新建立");
        m_bSocketLost = false;
        m_SocketError.clear();
    } else {
        // Tried again every second (what stands in the way may go without an event the
        // watch hears); each different reason is logged once.
        const std::string error = Platform::SystemErrorText(errno);
        if (error != m_SocketError)
            LogWarning("再次启动时使用的套接字 " + m_SocketPath + " 被删除, 无法重新建立: " + error);
        m_bSocketLost = true;
        m_SocketError = error;
    }
    WatchSocketFolder();
}

void CTerminalInstance::Serve() {
    // The socket may have gone between its making and the watch's start: no event says so.
    KeepSocket();
    for (;;) {
        pollfd p[3] = {{m_Listener, POLLIN, 0}, {m_Wake[0], POLLIN, 0}, {m_Watch, POLLIN, 0}};
        const int ready = ::poll(p, 3, m_bSocketLost ? 1000 : m_Watch >= 0 ? -1 : 5000);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (ready == 0 || p[2].revents) {
            KeepSocket();  // a knock waiting meanwhile is taken up at the next round
            continue;
        }
        const int client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        char knock[64] = {};
        pollfd c{client, POLLIN, 0};
        const bool read = ::poll(&c, 1, 3000) > 0 && ::read(client, knock, sizeof knock - 1) > 0;
        const char* answer = nullptr;
        long long loggedInAt = 0;
        char newline = 0;
        if (read && std::strcmp(knock, kKnock) == 0) {
            Platform::PostMessage(m_Window, kComeForward, 0, 0);
            answer = kAnswer;
        } else if (read && std::sscanf(knock, "giveway %lld%c", &loggedInAt, &newline) == 2 && newline == '\n') {
            // The GUI thread decides; a GUI that does not answer in time keeps the folder.
            std::unique_lock<std::mutex> lock(m_AnswerMutex);
            m_AskerLoggedInAt = loggedInAt;
            m_Answer = kAwaited;
            Platform::PostMessage(m_Window, kGiveWayAsked, 0, 0);
            m_Answered.wait_for(lock, std::chrono::seconds(5), [this] { return m_Answer != kAwaited; });
            answer = m_Answer == kGiven ? kAnswer : kRefusal;
            m_Answer = kNotAsked;
        }
        // The asker may have stopped waiting (this terminal was stopped meanwhile): its
        // closed socket fails the write, nothing more.
        if (answer) SendAll(client, answer);
        ::close(client);
    }
}

void BringTerminalForward(CVxManager& manager) {
    using namespace Platform;
    CMainFrame* frame = manager.m_pMainFrame;
    CDialogLogin* login = manager.m_pDlgLogin;
    // The login box only while the login is to be done: once it succeeded it stays closed.
    HWND target = login && login->IsWindow() && !login->HasLoggedIn() ? login->m_hWnd : 0;
    if (frame && frame->IsWindow() && frame->IsFirstShown()) {
        target = frame->m_hWnd;
        if (IsWindowEnabled(target)) {
            // The window of it that had the keyboard comes forward with it, from an icon
            // too; from the tray the windows that went there with it come back, and the
            // keyboard to the one that had it.
            const bool inTray = !IsWindowVisible(target);
            const HWND had = GetLastActivePopup(target);
            frame->ShowMainWindow(IsIconic(target) ? SW_SHOWNOACTIVATE : SW_SHOW);
            if (inTray) return;
            target = had;
        }
        // Else a modal window over the frame (the lock screen above all, or a box it raised)
        // comes forward in its place, the innermost, which the trader answers first: the
        // frame stays as that window keeps it.
    } else if (target) {
        ShowWindow(target, IsIconic(target) ? SW_RESTORE : SW_SHOWNORMAL);  // from an icon too
    } else if (manager.m_pDlgSettlementInfo && manager.m_pDlgSettlementInfo->IsWindow() &&
               IsWindowVisible(manager.m_pDlgSettlementInfo->m_hWnd)) {
        // Logged in, the trading screen not open yet: the day's statement waits for its
        // answer, and comes forward whatever else shows beside it (the log-in's notices).
        target = manager.m_pDlgSettlementInfo->m_hWnd;
    } else {
        // Logged in, the trading screen not open yet, no statement shown (it is still
        // asked for): the window the trader works in comes forward.
        for (HWND window : GetChildWindows(GetDesktopWindow()))
            if (IsWindowVisible(window) && IsWindowEnabled(window)) {
                target = window;
                break;
            }
    }
    if (target) SetForegroundWindow(target);
}

bool ClaimTerminalFolder(CTerminalInstance& instance, int& exitCode) {
    const std::string folder = CConfig::GetInstance().GetUserFilePath(std::string());
    switch (instance.ClaimUserFolder(folder)) {
    case CTerminalInstance::Claim::Taken:
    case CTerminalInstance::Claim::NotYet:
        return true;
    case CTerminalInstance::Claim::Forwarded:
        std::fprintf(stderr, "vxterminal: %s已在运行（用户目录 %s），已切换到该终端。\n", Utility::kProductName,
                     folder.c_str());
        exitCode = 0;
        return false;
    case CTerminalInstance::Claim::Unanswered:
        break;
    }
    const std::string text = instance.Unanswered(folder);
    std::fprintf(stderr, "vxterminal: %s\n", text.c_str());
    Platform::MessageBox(0, text, "提示", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    exitCode = 1;
    return false;
}

std::string CTerminalInstance::Unanswered(const std::string& folder) const {
    const std::string product = Utility::kProductName;
    sockaddr_un address;
    if (!SocketAddress(m_SocketPath, address))
        return product + "已在运行（用户目录 " + folder + "），不能再启动一个；也无法让它来到前面：" +
               SocketProblem(m_SocketPath) + "。\n请切换到已运行的终端；要让再次启动能切换到它，请把环境变量 TMPDIR 设为路径较短的目录。";
    if (m_Holder <= 0)
        return product + "已在运行（用户目录 " + folder + "），但没有响应，不能再启动一个。\n请稍等片刻再启动；如果它一直没有响应，请结束它以后再启动。";
    const std::string pid = std::to_string(m_Holder);
    if (IsStopped(m_Holder))
        return "已在运行的" + product + "（进程 " + pid + "，用户目录 " + folder +
               "）已暂停（例如在它的终端窗口中按了 Ctrl-Z），没有响应，不能再启动一个。\n请让它继续运行（在它的终端窗口中输入 fg，或执行 kill -CONT " +
               pid + "），它就会来到前面；或者结束它（kill " + pid + "）以后再启动。";
    return "已在运行的" + product + "（进程 " + pid + "，用户目录 " + folder +
           "）没有响应，不能再启动一个。\n请稍等片刻再启动；如果它一直没有响应，请结束它（kill " + pid + "）以后再启动。";
}

}  // namespace AppShell
