// The door of the user folder: reads, writes kept until they land, what the trader is
// told of them, and the folder's lock. The door's own thread is in UserFolderWriter.cpp.
#include "settings/UserFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/SystemErrorText.h"
#include "settings/Folders.h"
#include "xmltie/XmlDocument.h"

namespace Utility {

namespace {

void LogWarning(const std::string& text) { VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", text); }

void LogInfo(const std::string& text) { VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "SYSTEM", text); }

// Log lines gathered under the door's lock, written once it is given back (the log
// itself appends through the door).
void LogAll(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.rfind('+', 0) == 0) LogInfo(line.substr(1));
        else LogWarning(line);
    }
}

// An informative line among those gathered.
std::string Info(const std::string& text) { return "+" + text; }

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string ClockText(std::time_t at) {
    std::tm local{};
    ::localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// 0 when the file can be opened for reading; otherwise why not (ENOENT or ENOTDIR: there
// is no such file). Opened, not looked at: a file of mode 000 is there but not readable.
int ReadError(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Whether the file (through a link, the file it leads to) holds exactly these bytes, open to
// its owner only: one of another size is not read.
bool HoldsAlready(const std::string& path, const std::string& data) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 ||
        static_cast<std::size_t>(st.st_size) != data.size())
        return false;
    std::string onDisk;
    return Platform::ReadWholeFile(path, onDisk) && onDisk == data;
}

void Run(std::vector<std::function<void()>>& work) {
    for (auto& w : work) w();
}

}  // namespace

CUserFolder& CUserFolder::Of(const std::string& folder) {
    static std::mutex mutex;
    // Never destroyed: the door's thread may still be held by the disk when the process ends.
    static auto* doors = new std::map<std::string, std::unique_ptr<CUserFolder>>();
    std::string key = folder;
    if (key.empty() || key.back() != '/') key += '/';
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<CUserFolder>& door = (*doors)[key];
    if (!door) door.reset(new CUserFolder(key));
    return *door;
}

CUserFolder& CUserFolder::Holding(const std::string& path) { return Of(path.substr(0, path.rfind('/') + 1)); }

// ---- reading

void CUserFolder::NoteReadLocked(const std::string& path, UserFileRead read) {
    if (read == UserFileRead::Read || read == UserFileRead::Missing) {
        // Whoever keeps the file knows what it held (or that there is none): it is theirs
        // to write again.
        m_Unread.erase(path);
        m_Kept.erase(path);
        m_ToTell.erase(path);
    } else {
        m_Unread.insert(path);
    }
}

UserFileRead CUserFolder::Read(const std::string& path, std::string& data, std::string* error) {
    std::string why;
    UserFileRead read = UserFileRead::Read;
    if (!Platform::ReadWholeFile(path, data, &why)) {
        struct stat st {};
        read = ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR) ? UserFileRead::Missing
                                                                                      : UserFileRead::Unreadable;
    }
    if (error) *error = why;
    std::lock_guard<std::mutex> lock(m_Mutex);
    NoteReadLocked(path, read);
    if (read != UserFileRead::Unreadable) m_Found.erase(path);
    return read;
}

UserFileRead CUserFolder::ReadXml(const std::string& path, TiXmlDocument& doc, std::string* error) {
    std::string bytes, why;
    const UserFileRead read = Read(path, bytes, &why);
    if (read == UserFileRead::Read && !ParseXmlBytes(std::move(bytes), doc, &why)) {
        if (error) *error = path + ": " + why;
        std::lock_guard<std::mutex> lock(m_Mutex);
        NoteReadLocked(path, UserFileRead::Broken);
        return UserFileRead::Broken;
    }
    if (error) *error = why;
    return read;
}

CUserFolder::KeptRead CUserFolder::ReadKeptXml(const std::string& path, TiXmlDocument& doc) {
    KeptRead kept;
    kept.read = ReadXml(path, doc, &kept.error);
    if (kept.error.rfind(path + ": ", 0) == 0) kept.error.erase(0, path.size() + 2);
    if (kept.read == UserFileRead::Broken) kept.setAside = SetAside(path, &kept.setAsideError);
    return kept;
}

bool CUserFolder::CanLookInto() const {
    struct stat st {};
    return ::stat(m_Folder.c_str(), &st) != 0 || ::access(m_Folder.c_str(), R_OK | X_OK) == 0;
}

bool CUserFolder::Exists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    // Not to be looked at: never written over until it can be read. A name that is there
    // (a loop of links) is a file that cannot be read.
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Unread.insert(path);
    }
    return ::lstat(path.c_str(), &st) == 0;
}

// A file set aside or put back is one that could not be read, which no try writes over:
// neither waits for the try under way.
std::string CUserFolder::SetAside(const std::string& path, std::string* error) {
    const std::string kept = Platform::KeepAsBad(path, error);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!kept.empty()) NoteReadLocked(path, UserFileRead::Missing);
    return kept;
}

bool CUserFolder::PutBack(const std::string& kept, const std::string& path, std::string* error) {
    if (!Platform::RestoreKept(kept, path, error)) return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Unread.insert(path);  // the file it made room for could not be read
    return true;
}

bool CUserFolder::TakeFound(const std::string& path, std::string& data) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = m_Found.find(path);
    if (found == m_Found.end()) return false;
    data = std::move(found->second);
    m_Found.erase(found);
    // Its keeper knows what it held now: the next try may write it.
    m_Taken.insert(path);
    return true;
}

// ---- trying

std::string CUserFolder::FailureLine(const std::string& what, const std::string& error) {
    return "保存" + what + "失败: " + error;
}

bool CUserFolder::IsLate(Clock::time_point since, Clock::time_point now) {
    return now - since >= std::chrono::seconds(kStallSeconds);
}

std::string CUserFolder::SinceText(Clock::time_point since) {
    const auto ago = std::chrono::duration_cast<std::chrono::system_clock::duration>(Clock::now() - since);
    return ClockText(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - ago));
}

std::string CUserFolder::LateLine(const std::string& what, Clock::time_point since) const {
    return what + "从 " + SinceText(since) + " 起还没有写入：用户文件夹 " + m_Folder + " 所在的磁盘没有响应或写得太慢";
}

void CUserFolder::Notice(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Notices.push_back(text);
}

CUserFolder::Hold CUserFolder::TakeLock() {
    if (m_LockFile >= 0) return Hold::Held;
    // A folder that could not be made (a home without room) is made once it can be.
    FolderProblem(m_Folder);
    const std::string path = m_Folder + kLockFile;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A lock file that is there but cannot be opened (mode 000, say) is named as such:
        // the folder itself may well be writable.
        const int error = errno;
        struct stat st {};
        m_LockProblem = (::lstat(path.c_str(), &st) == 0 ? "无法打开锁文件 " + path
                                                         : "无法在 " + m_Folder + " 中创建锁文件 " + kLockFile) +
                        "（" + Platform::SystemErrorText(error) + "）";
        return Hold::NotYet;
    }
    m_LockProblem.clear();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Hold::Other;
    }
    m_LockFile = fd;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bHeld = true;
    m_bLockWanted = false;
    return Hold::Held;
}

bool CUserFolder::Own() {
    if (!m_Claimed || m_LockFile >= 0) return true;
    if (m_OtherHolds) return false;
    switch (TakeLock()) {
    case Hold::Held:
        LogInfo("用户文件夹 " + m_Folder + " 现在可以写入, 本终端已取得它");
        return true;
    case Hold::NotYet:
        return false;
    case Hold::Other:
        break;
    }
    std::function<Holder()> ask;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ask = m_AskHolder;
    }
    const Holder holder = ask ? ask() : Holder::Keeps;
    if (holder == Holder::GaveWay && TakeLock() == Hold::Held) {
        LogInfo("用户文件夹 " + m_Folder + " 现在可以写入, 另一个终端让给了本终端");
        return true;
    }
    m_OtherHolds = true;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bLockWanted = false;
    }
    if (holder == Holder::ThisOneLeaves) return false;
    const std::string text = "另一个终端已在使用用户文件夹 " + m_Folder +
                             "（本终端启动时该文件夹不能写入，另一个终端先取得了它）。\n"
                             "为了不覆盖另一个终端保存的内容，本终端从现在起不再保存任何文件；请关闭本终端，在另一个终端中继续。";
    LogWarning(text);
    Notice(text);
    return false;
}

void CUserFolder::TakeClaimedLock() {
    if (!m_Claimed || m_OtherHolds || m_LockFile >= 0 || !Own() || m_LockFile < 0) return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& w : m_WhenHeld) m_Work.push_back(std::move(w));
    m_WhenHeld.clear();
}

void CUserFolder::LookAgain() {
    std::set<std::string> followed, unread;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& [path, keeper] : m_Followers) followed.insert(path);
        for (const std::string& path : m_Taken) NoteReadLocked(path, UserFileRead::Read);
        m_Taken.clear();
        unread = m_Unread;
    }
    // What could not be read is never written over: the files found there now are kept as
    // they are (told once, together); those that turn out missing may be written.
    // A followed file readable now stays unread until its keeper has taken what it holds.
    // Looked at without m_Mutex (storage may hold the look); a file read meanwhile by its
    // keeper is left to it.
    std::map<std::string, bool> gone;  // leaves the unread: whether it is there
    std::map<std::string, std::string> readable;
    for (const std::string& path : unread) {
        const int error = ReadError(path);
        if (error != 0 && !IsMissing(error)) continue;
        std::string data;
        if (error == 0 && followed.count(path)) {
            if (Platform::ReadWholeFile(path, data)) readable[path] = std::move(data);
            continue;
        }
        gone[path] = error == 0;
    }
    std::vector<std::string> found;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto& [path, data] : readable) {
            if (!m_Unread.count(path)) continue;
            m_ToTell.insert(path);
            m_Found[path] = std::move(data);
        }
        for (const auto& [path, there] : gone) {
            if (!m_Unread.erase(path) || !there) continue;
            found.push_back(path);
            m_Kept.insert(path);
        }
    }
    if (found.empty()) return;
    std::string names;
    for (const std::string& path : found) names += (names.empty() ? "" : "、") + NameOf(path);
    const std::string them = found.size() > 1 ? "它们" : "它";
    const std::string text = "用户文件夹中的 " + names + " 启动时无法读取，现在可以读取了。\n为了不覆盖其中的内容，" + them +
                             "保持原样，下次启动时使用；本次运行中的修改没有写入" + them + "。";
    LogWarning(text + " (" + m_Folder + ")");
    Notice(text);
}

CUserFolder::Outcome CUserFolder::Attempt(const std::string& path, const Pending& pending) {
    Outcome outcome;
    const bool wasHeld = m_LockFile >= 0;
    const auto kept = [&] {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Kept.count(path) != 0;
    };
    const auto unread = [&] {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Unread.count(path) != 0;
    };
    const auto ended = [&](bool landed, std::string error) {
        outcome.landed = landed;
        outcome.error = std::move(error);
        outcome.keeps = !m_OtherHolds && !kept();
        outcome.heldNow = !wasHeld && m_LockFile >= 0;
        return outcome;
    };
    struct stat st {};
    // Removing what is not there leaves nothing to do (nor to tell).
    if (!pending.data && ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return ended(true, std::string());
    if (!Own()) {
        const std::string problem = m_OtherHolds ? std::string() : FolderProblem(m_Folder);
        return ended(false, m_OtherHolds         ? "另一个终端正在使用用户文件夹 " + m_Folder
                            : !problem.empty() ? problem
                                               : m_LockProblem);
    }
    LookAgain();
    if (kept()) return ended(false, path + " 启动时无法读取, 保持原样");
    if (unread()) {
        const std::string problem = FolderProblem(m_Folder);
        const int error = ReadError(path);
        return ended(false, !problem.empty() ? problem
                            : error == 0     ? path + " 启动时无法读取，现在可以读取了：读取以后再写入"
                                             : "无法读取 " + path + "（" + Platform::SystemErrorText(error) +
                                               "），读取以前不写入它");
    }
    std::string error;
    bool landed = true;
    if (pending.data && HoldsAlready(path, *pending.data)) {
        // The file holds this already (as read at the start, or as this run last wrote
        // it): nothing is unsaved, on a full disk too.
    } else if (pending.data) {
        FolderProblem(m_Folder);  // a folder that is missing now is made again
        landed = Platform::WriteFileAtomic(path, *pending.data, &error, 0600);
    } else {
        landed = Platform::RemoveFile(path, &error);
    }
    if (landed) return ended(true, std::string());
    // A user folder that cannot take files is the cause to name, not the file.
    const std::string problem = FolderProblem(m_Folder);
    return ended(false, problem.empty() ? error : problem);
}

void CUserFolder::CommitLocked(const std::string& path, std::uint64_t given, const Outcome& outcome,
                               std::vector<std::string>& log) {
    const auto it = m_Pending.find(path);
    if (it == m_Pending.end()) return;  // given up meanwhile
    Pending& pending = it->second;
    const bool current = pending.given == given;
    const bool failing = !pending.error.empty();
    if (outcome.heldNow) {
        for (auto& held : m_WhenHeld) m_Work.push_back(std::move(held));
        m_WhenHeld.clear();
    }
    const bool followed = m_Followers.count(path) != 0;
    if (outcome.landed) {
        LandedLocked(path, pending.what, current ? pending.data.has_value() : true, failing, log);
        if (current) {
            m_Pending.erase(it);
        } else {
            // A later content waits: what was failing, or late, ended with this one.
            pending.error.clear();
            pending.logged.clear();
            pending.told = false;
            pending.since = Clock::now();
            pending.lateTold = false;
        }
        // Its keeper hears that it is on disk (what waited for that may go on), and that
        // what was failing or late ended.
        if (followed && m_bBackground) m_Work.push_back(m_Followers[path]);
        return;
    }
    const std::string line = FailureLine(pending.what, outcome.error);
    if (current) pending.tried = true;
    if (pending.retry == Retry::No || !outcome.keeps) {
        log.push_back(line);
        if (!outcome.keeps) {
            m_GivenUp[path] = line;
            if (followed) m_Work.push_back(m_Followers[path]);
        }
        if (current || !outcome.keeps) m_Pending.erase(it);
        return;
    }
    if (outcome.error != pending.logged) log.push_back(line);
    pending.logged = outcome.error;
    pending.error = outcome.error;
    if (!failing && followed && m_bBackground) m_Work.push_back(m_Followers[path]);
}

void CUserFolder::LandedLocked(const std::string& path, const std::string& what, bool wasData, bool failed,
                               std::vector<std::string>& log) {
    m_ToldAhead.erase(path);
    m_GivenUp.erase(path);
    if (wasData) m_Landed[path] = std::time(nullptr);
    else m_Landed.erase(path);
    if (failed) log.push_back(Info("之前没有保存的" + what + "现已保存到 " + path));
}

// ---- writing

bool CUserFolder::Write(const std::string& path, const std::string& what, std::string data, std::string* error,
                        Retry retry) {
    Pending pending;
    pending.what = what;
    pending.data = std::move(data);
    pending.retry = retry;
    return Give(path, std::move(pending), error);
}

bool CUserFolder::Remove(const std::string& path, const std::string& what, std::string* error) {
    Pending pending;
    pending.what = what;
    return Give(path, std::move(pending), error);
}

bool CUserFolder::Give(const std::string& path, Pending pending, std::string* error) {
    std::uint64_t given = 0;
    bool background = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto before = m_Pending.find(path);
        if (before != m_Pending.end()) {
            // The failure of the content this one takes the place of goes on.
            pending.told = before->second.told;
            pending.logged = before->second.logged;
            pending.error = before->second.error;
            pending.since = before->second.since;
            pending.lateTold = before->second.lateTold;
        } else {
            pending.told = m_ToldAhead.count(path) != 0;
            pending.since = Clock::now();
        }
        pending.given = given = ++m_Given;
        background = m_bBackground;
        m_Pending[path] = pending;
        // In the background it takes the place of a content not written yet, or waits
        // behind the one under way.
        if (background && std::find(m_Order.begin(), m_Order.end(), path) == m_Order.end()) m_Order.push_back(path);
    }
    if (background) {
        m_Wake.notify_all();
        if (pending.retry == Retry::No) return WaitFor(path, given, error);
        if (error) error->clear();
        return true;
    }
    std::vector<std::string> log;
    bool landed = false;
    {
        std::lock_guard<std::mutex> io(m_IoMutex);
        const Outcome outcome = Attempt(path, pending);
        landed = outcome.landed;
        if (error) *error = outcome.error;
        std::lock_guard<std::mutex> lock(m_Mutex);
        CommitLocked(path, given, outcome, log);
    }
    LogAll(log);
    HandOver();
    return landed;
}

void CUserFolder::TellFollowersLocked() {
    for (const std::string& path : m_ToTell) {
        const auto follower = m_Followers.find(path);
        if (follower != m_Followers.end()) m_Work.push_back(follower->second);
    }
    m_ToTell.clear();
}

void CUserFolder::TryAll() {
    std::vector<std::string> log;
    {
        std::lock_guard<std::mutex> io(m_IoMutex);
        std::vector<std::pair<std::string, Pending>> given;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            given.assign(m_Pending.begin(), m_Pending.end());
        }
        if (given.empty()) TakeClaimedLock();
        for (const auto& [path, pending] : given) {
            const Outcome outcome = Attempt(path, pending);
            std::lock_guard<std::mutex> lock(m_Mutex);
            CommitLocked(path, pending.given, outcome, log);
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        TellFollowersLocked();
    }
    LogAll(log);
}

bool CUserFolder::WriteAgain() {
    bool background = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        background = m_bBackground;
        if (background) {
            // The door's thread is woken only for what waits on a try: a write or lines
            // that failed, a lock not taken yet. What is on its way needs no word, and a
            // door at rest sleeps.
            bool retry = m_bLockWanted && !m_bHeld;
            for (const auto& [path, pending] : m_Pending) retry = retry || !pending.error.empty();
            for (const auto& [path, backlog] : m_Backlogs) retry = retry || (!backlog.lines.empty() && !backlog.error.empty());
            if (!retry) return IdleLocked();
            m_bRetryNow = true;
        }
    }
    if (background) {
        m_Wake.notify_all();
        std::lock_guard<std::mutex> lock(m_Mutex);
        return IdleLocked();
    }
    TryAll();
    std::vector<std::string> appended;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& [path, backlog] : m_Backlogs)
            if (!backlog.lines.empty()) appended.push_back(path);
    }
    for (const std::string& path : appended) WriteBacklog(path);
    HandOver();
    std::lock_guard<std::mutex> lock(m_Mutex);
    return IdleLocked();
}

void CUserFolder::HandOver() {
    std::vector<std::function<void()>> work;
    std::function<void(std::function<void()>)> toWindows;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        work.swap(m_Work);
        if (m_bBackground) toWindows = m_ToWindows;
    }
    if (work.empty()) return;
    if (!toWindows) {
        Run(work);
        return;
    }
    toWindows([work = std::move(work)]() mutable { Run(work); });
}

bool CUserFolder::IsPending(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.count(path) != 0;
}

std::string CUserFolder::NotWritten(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto pending = m_Pending.find(path);
    if (pending != m_Pending.end()) {
        if (!pending->second.error.empty()) return FailureLine(pending->second.what, pending->second.error);
        return IsLate(pending->second.since, Clock::now()) ? LateLine(pending->second.what, pending->second.since)
                                                               : std::string();
    }
    const auto givenUp = m_GivenUp.find(path);
    return givenUp != m_GivenUp.end() ? givenUp->second : std::string();
}

void CUserFolder::Follow(const std::string& path, std::function<void()> changed) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (changed) m_Followers[path] = std::move(changed);
    else m_Followers.erase(path);
}

// ---- telling

std::vector<std::string> CUserFolder::TakeUntoldFailures() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> lines;
    for (auto& [path, pending] : m_Pending) {
        if (pending.told || pending.error.empty()) continue;
        pending.told = true;
        lines.push_back(FailureLine(pending.what, pending.error));
    }
    for (auto& [path, backlog] : m_Backlogs) {
        if (backlog.told || backlog.error.empty()) continue;
        backlog.told = true;
        lines.push_back(FailureLine(backlog.what, backlog.error));
    }
    return lines;
}

std::string CUserFolder::TakeUntoldFailure(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Pending.find(path);
    if (it == m_Pending.end() || it->second.told || it->second.error.empty()) return std::string();
    it->second.told = true;
    return FailureLine(it->second.what, it->second.error);
}

void CUserFolder::CountAsTold(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ToldAhead.insert(path);
    const auto it = m_Pending.find(path);
    if (it != m_Pending.end()) it->second.told = true;
}

std::vector<std::string> CUserFolder::TakeNotices() {
    std::vector<std::string> notices, log;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        WatchStallLocked(Clock::now());
        notices.swap(m_Notices);
        log.swap(m_StallLog);
    }
    LogAll(log);
    HandOver();  // the keepers of late files
    return notices;
}

std::vector<std::string> CUserFolder::Unsaved() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> lines;
    const auto now = Clock::now();
    for (const auto& [path, pending] : m_Pending) {
        const auto landed = m_Landed.find(path);
        const std::string since = !pending.data ? "没有删除"
                                  : landed != m_Landed.end() ? ClockText(landed->second) + " 以后的修改没有保存"
                                                             : "本次运行中的修改都没有保存";
        std::string why = pending.error;
        if (why.empty())
            why = IsLate(pending.since, now) ? "从 " + SinceText(pending.since) +
                                                       " 起还没有写入，用户文件夹所在的磁盘没有响应或写得太慢"
                                                 : "还没有写入";
        lines.push_back(pending.what + "（" + NameOf(path) + "）：" + since + "（" + why + "）");
    }
    for (const auto& [path, backlog] : m_Backlogs) {
        if (backlog.lines.empty()) continue;
        lines.push_back(backlog.what + "（" + NameOf(path) + "）：" + std::to_string(backlog.lines.size()) +
                        " 条记录没有写入（" + (backlog.error.empty() ? std::string("还没有写入") : backlog.error) + "）");
    }
    return lines;
}

// ---- the lock

CUserFolder::Hold CUserFolder::Claim() {
    Hold hold;
    {
        std::lock_guard<std::mutex> io(m_IoMutex);
        m_Claimed = true;
        hold = TakeLock();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bLockWanted = hold == Hold::NotYet;
        if (hold == Hold::Held) {
            for (auto& w : m_WhenHeld) m_Work.push_back(std::move(w));
            m_WhenHeld.clear();
        }
    }
    HandOver();
    return hold;
}

bool CUserFolder::Holds() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bHeld;
}

std::string CUserFolder::LockProblem() const {
    std::lock_guard<std::mutex> io(m_IoMutex);
    return m_LockFile >= 0 ? std::string() : m_LockProblem;
}

void CUserFolder::AskHolderWith(std::function<Holder()> ask) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AskHolder = std::move(ask);
}

void CUserFolder::GiveUp(const std::string& notice) {
    {
        std::lock_guard<std::mutex> io(m_IoMutex);
        m_OtherHolds = true;
        if (m_LockFile >= 0) ::close(m_LockFile);
        m_LockFile = -1;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bHeld = false;
        m_bLockWanted = false;
        // A process that goes on running hears it once, and the keepers of followed files
        // are asked to tell what is not on disk.
        if (!notice.empty()) {
            m_Notices.push_back(notice);
            for (const auto& [path, follower] : m_Followers) {
                const auto pending = m_Pending.find(path);
                m_GivenUp[path] = FailureLine(pending != m_Pending.end() ? pending->second.what : NameOf(path),
                                              "另一个终端正在使用用户文件夹 " + m_Folder);
                m_ToTell.insert(path);
            }
            TellFollowersLocked();
            if (m_News) m_Work.push_back(m_News);
        }
        m_Pending.clear();
        m_Order.clear();
    }
    HandOver();
    LogWarning("用户文件夹 " + m_Folder + " 已让给另一个终端, 本终端不再写入任何文件");
}

void CUserFolder::WhenHeld(std::function<void()> held) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_bHeld) {
            m_WhenHeld.push_back(std::move(held));
            return;
        }
    }
    held();
}

}  // namespace Utility
