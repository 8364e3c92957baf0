// The user folder door's own thread: the writes given to it are made there, one at a
// time in the order given (the latest content of a file in the place of one not written
// yet; the followed files', the trader's local orders, first), the failing ones again
// every few seconds, and the lines appended to a file (the log) from a bounded backlog.
// At rest it sleeps until work comes. The thread of the trader's windows only gives and
// asks: it waits on storage for no write but one the trader waits for, and that one a
// few seconds at most. A change not on disk kStallSeconds after it was given is told
// once, by the clock time it was given, and again once what was late is on disk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "log/Logger.h"
#include "platform/SystemErrorText.h"
#include "settings/UserFolder.h"

namespace Utility {

namespace {

// How often a write that failed is made again.
constexpr auto kRetry = std::chrono::seconds(2);
// What the backlog of a file's appended lines may hold while it cannot take them.
constexpr std::size_t kBacklogBytes = 4u << 20;

void LogLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", line);
}

long long SecondsSince(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point now) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - from).count();
}

}  // namespace

void CUserFolder::WriteInBackground(std::function<void(std::function<void()>)> toWindows, std::function<void()> news) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ToWindows = std::move(toWindows);
    m_News = std::move(news);
    if (m_bBackground) return;
    m_bBackground = true;
    // What failed before is made again by the door's thread from now on.
    for (const auto& [path, pending] : m_Pending) m_Order.push_back(path);
    // Detached: a disk that never answers must not hold the end of the process.
    std::thread([this] { Serve(); }).detach();
}

bool CUserFolder::InBackground() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bBackground;
}

bool CUserFolder::NewsLocked() const {
    if (!m_Notices.empty()) return true;
    for (const auto& [path, pending] : m_Pending)
        if (!pending.told && !pending.error.empty()) return true;
    for (const auto& [path, backlog] : m_Backlogs)
        if (!backlog.told && !backlog.error.empty()) return true;
    return false;
}

bool CUserFolder::IdleLocked() const {
    if (!m_Pending.empty() || !m_Busy.empty()) return false;
    for (const auto& [path, backlog] : m_Backlogs)
        if (!backlog.lines.empty()) return false;
    return true;
}

std::string CUserFolder::NextLocked() const {
    // The trader's orders first: they are what a crash could lose unnamed.
    for (const std::string& path : m_Order)
        if (m_Pending.count(path) && m_Followers.count(path)) return path;
    for (const std::string& path : m_Order)
        if (m_Pending.count(path)) return path;
    for (const auto& [path, backlog] : m_Backlogs)
        if (!backlog.lines.empty() && (backlog.error.empty() || backlog.due)) return path;
    return std::string();
}

void CUserFolder::Serve() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (m_bRetryNow || (m_RetryAt != Clock::time_point() && now >= m_RetryAt)) {
            // Each write that failed is made once more.
            m_bRetryNow = false;
            m_RetryAt = Clock::time_point();
            for (const auto& [path, pending] : m_Pending)
                if (std::find(m_Order.begin(), m_Order.end(), path) == m_Order.end()) m_Order.push_back(path);
            for (auto& [path, backlog] : m_Backlogs) backlog.due = !backlog.lines.empty();
            if (m_Pending.empty()) {
                m_Busy = m_Folder;
                lock.unlock();
                {
                    std::lock_guard<std::mutex> io(m_IoMutex);
                    TakeClaimedLock();
                }
                HandOver();
                lock.lock();
                m_Busy.clear();
            }
        }
        const std::string path = NextLocked();
        if (path.empty()) {
            ++m_Round;
            m_Wake.notify_all();
            bool failing = !m_Pending.empty();
            for (const auto& [file, backlog] : m_Backlogs) failing = failing || !backlog.lines.empty();
            if (!failing) {
                m_Wake.wait(lock);
                continue;
            }
            if (m_RetryAt == Clock::time_point()) m_RetryAt = now + kRetry;
            m_Wake.wait_until(lock, m_RetryAt);
            continue;
        }
        m_Order.erase(std::remove(m_Order.begin(), m_Order.end(), path), m_Order.end());
        m_Busy = path;
        std::vector<std::string> log;
        const auto pending = m_Pending.find(path);
        if (pending == m_Pending.end()) {
            // Lines appended to the file.
            m_Backlogs[path].due = false;
            lock.unlock();
            WriteBacklog(path);
            lock.lock();
        } else {
            const Pending given = pending->second;
            lock.unlock();
            std::unique_lock<std::mutex> io(m_IoMutex);
            const Outcome outcome = Attempt(path, given);
            lock.lock();
            CommitLocked(path, given.given, outcome, log);
            TellFollowersLocked();
            io.unlock();
            if (m_Waiting.count(given.given)) m_Answers[given.given] = outcome;
        }
        m_Busy.clear();
        StallEndedLocked(Clock::now(), log);
        // Told where the trader is, now rather than at the next look.
        if (m_News && NewsLocked()) m_Work.push_back(m_News);
        m_Wake.notify_all();
        lock.unlock();
        LogLines(log);
        HandOver();
        lock.lock();
    }
}

CUserFolder::Clock::time_point CUserFolder::OldestLocked() const {
    Clock::time_point oldest = Clock::time_point::max();
    for (const auto& [path, pending] : m_Pending)
        if (pending.error.empty()) oldest = std::min(oldest, pending.since);
    for (const auto& [path, backlog] : m_Backlogs)
        if (!backlog.lines.empty() && backlog.error.empty()) oldest = std::min(oldest, backlog.since);
    return oldest;
}

void CUserFolder::WatchStallLocked(Clock::time_point now) {
    // The keeper of a followed file tells its late write at once: the trader's orders that
    // a crash now would lose unnamed.
    for (auto& [path, pending] : m_Pending) {
        if (pending.lateTold || !pending.error.empty() || !IsLate(pending.since, now)) continue;
        pending.lateTold = true;
        const auto follower = m_Followers.find(path);
        if (follower != m_Followers.end() && m_bBackground) m_Work.push_back(follower->second);
    }
    // By the age of the oldest change on its way, not the time a call takes: on a disk
    // that writes slowly every call may be short while the changes queue.
    const Clock::time_point oldest = OldestLocked();
    if (m_bStallTold || oldest == Clock::time_point::max() || !IsLate(oldest, now)) return;
    m_bStallTold = true;
    m_StallFrom = oldest;
    const std::string text = "用户文件夹 " + m_Folder + " 所在的磁盘从 " + SinceText(oldest) +
                             " 起没有响应或写得太慢，设置、本地预埋单和条件单及日志暂时不能保存。\n"
                             "行情、下单和撤单照常进行；磁盘写入后自动保存，届时另行提示。";
    m_Notices.push_back(text);
    m_StallLog.push_back(text);
}

void CUserFolder::StallEndedLocked(Clock::time_point now, std::vector<std::string>& log) {
    const Clock::time_point oldest = OldestLocked();
    if (!m_bStallTold || (oldest != Clock::time_point::max() && IsLate(oldest, now))) return;
    m_bStallTold = false;
    const std::string text = "用户文件夹 " + m_Folder + " 所在的磁盘已恢复响应（停顿了 " +
                             std::to_string(SecondsSince(m_StallFrom, now)) + " 秒），保存已继续。";
    m_Notices.push_back(text);
    log.push_back(text);
}

bool CUserFolder::WaitFor(const std::string& path, std::uint64_t given, std::string* error) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Waiting.insert(given);
    const auto deadline = Clock::now() + std::chrono::seconds(kStallSeconds);
    const bool answered = m_Wake.wait_until(lock, deadline, [&] { return m_Answers.count(given) != 0; });
    m_Waiting.erase(given);
    if (answered) {
        const Outcome outcome = m_Answers[given];
        m_Answers.erase(given);
        if (error) *error = outcome.error;
        return outcome.landed;
    }
    const auto pending = m_Pending.find(path);
    const bool begun = m_Busy == path && pending != m_Pending.end() && pending->second.given == given;
    if (!begun && pending != m_Pending.end() && pending->second.given == given) {
        // Not begun: it is not written behind the trader's back later.
        m_Pending.erase(pending);
        m_Order.erase(std::remove(m_Order.begin(), m_Order.end(), path), m_Order.end());
    }
    if (error)
        *error = "用户文件夹 " + m_Folder + " 所在的磁盘 " + std::to_string(kStallSeconds) + " 秒内没有响应" +
                 (begun ? "；这次保存仍在进行，磁盘恢复响应后写入" : "，没有写入");
    return false;
}

bool CUserFolder::Flush(double seconds) {
    if (!InBackground()) return WriteAgain();  // tried here, on the calling thread
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_bRetryNow = true;
    m_Wake.notify_all();
    const std::uint64_t round = m_Round;
    m_Wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return IdleLocked() || m_Round > round; });
    return IdleLocked();
}

// ---- appended lines

void CUserFolder::Append(const std::string& path, const std::string& what, std::string line) {
    bool background = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Backlog& backlog = m_Backlogs[path];
        backlog.what = what;
        if (backlog.lines.empty()) backlog.since = Clock::now();
        if (backlog.bytes + line.size() > kBacklogBytes) {
            ++backlog.dropped;
        } else {
            backlog.bytes += line.size();
            backlog.lines.push_back(std::move(line));
        }
        background = m_bBackground;
    }
    if (background) m_Wake.notify_all();
    else WriteBacklog(path);
}

bool CUserFolder::WriteBacklog(const std::string& path) {
    std::vector<std::string> log;
    bool landed = false;
    {
        std::lock_guard<std::mutex> io(m_AppendIoMutex);
        landed = AppendNow(path, log);
    }
    LogLines(log);
    return landed;
}

bool CUserFolder::AppendNow(const std::string& path, std::vector<std::string>& log) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::string& line : m_Backlogs[path].lines) text += line;
    }
    std::size_t written = 0;
    int err = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = errno;
    } else {
        while (written < text.size()) {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? errno : ENOSPC;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0 && err == 0) err = errno;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    Backlog& backlog = m_Backlogs[path];
    {
        // What landed leaves the backlog (a line cut short keeps its rest for the next try).
        std::size_t left = written;
        while (left > 0 && !backlog.lines.empty()) {
            std::string& first = backlog.lines.front();
            const std::size_t n = std::min(left, first.size());
            first.erase(0, n);
            backlog.bytes -= n;
            left -= n;
            if (first.empty()) backlog.lines.pop_front();
        }
        if (err != 0) {
            if (backlog.error.empty()) backlog.told = m_ToldAhead.count(path) != 0;
            backlog.error = (fd < 0 ? "无法打开 " : "无法写入 ") + path + ": " + Platform::SystemErrorText(err);
            if (backlog.error != backlog.logged) log.push_back(FailureLine(backlog.what, backlog.error));
            backlog.logged = backlog.error;
        } else {
            if (!backlog.error.empty())
                log.push_back("之前没有写入的" + backlog.what + "记录现已写入 " + path);
            backlog.error.clear();
            backlog.logged.clear();
            backlog.told = false;
            m_ToldAhead.erase(path);
            if (backlog.dropped > 0)
                log.push_back(std::to_string(backlog.dropped) + " 条" + backlog.what + "记录在 " + path +
                              " 无法写入期间未能保留");
            backlog.dropped = 0;
        }
    }
    return err == 0;
}

}  // namespace Utility
