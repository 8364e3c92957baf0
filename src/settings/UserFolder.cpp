// The door of the user folder: reads, writes kept until they land, what the trader is
// told of them, and the folder's lock.
#include "settings/UserFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The work a call leaves to be run once the door's lock is given back.
void Run(std::vector<std::function<void()>>& work) {
    for (auto& w : work) w();
}

}  // namespace

CUserFolder& CUserFolder::Of(const std::string& folder) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<CUserFolder>> doors;
    std::string key = folder;
    if (key.empty() || key.back() != '/') key += '/';
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<CUserFolder>& door = doors[key];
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

std::string CUserFolder::SetAside(const std::string& path, std::string* error) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::string kept = Platform::KeepAsBad(path, error);
    if (!kept.empty()) NoteReadLocked(path, UserFileRead::Missing);
    return kept;
}

bool CUserFolder::PutBack(const std::string& kept, const std::string& path, std::string* error) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Platform::RestoreKept(kept, path, error)) return false;
    m_Unread.insert(path);  // the file it made room for could not be read
    return true;
}

// ---- writing

std::string CUserFolder::FailureLine(const std::string& what, const std::string& error) {
    return "保存" + what + "失败: " + error;
}

CUserFolder::Hold CUserFolder::TakeLockLocked() {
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
    return Hold::Held;
}

bool CUserFolder::OwnLocked() {
    if (!m_Claimed || m_LockFile >= 0) return true;
    if (m_OtherHolds) return false;
    switch (TakeLockLocked()) {
    case Hold::Held:
        LogInfo("用户文件夹 " + m_Folder + " 现在可以写入, 本终端已取得它");
        return true;
    case Hold::NotYet:
        return false;
    case Hold::Other:
        break;
    }
    const Holder holder = m_AskHolder ? m_AskHolder() : Holder::Keeps;
    if (holder == Holder::GaveWay && TakeLockLocked() == Hold::Held) {
        LogInfo("用户文件夹 " + m_Folder + " 现在可以写入, 另一个终端让给了本终端");
        return true;
    }
    m_OtherHolds = true;
    if (holder == Holder::ThisOneLeaves) return false;
    const std::string text = "另一个终端已在使用用户文件夹 " + m_Folder +
                             "（本终端启动时该文件夹不能写入，另一个终端先取得了它）。\n"
                             "为了不覆盖另一个终端保存的内容，本终端从现在起不再保存任何文件；请关闭本终端，在另一个终端中继续。";
    LogWarning(text);
    m_Notices.push_back(text);
    return false;
}

void CUserFolder::LookAgainLocked() {
    // What could not be read is never written over: the files found there now are kept as
    // they are (told once, together); those that turn out missing may be written.
    // A followed file readable now stays unread until its keeper has read it.
    std::vector<std::string> found;
    for (auto it = m_Unread.begin(); it != m_Unread.end();) {
        const int error = ReadError(*it);
        if (error != 0 && !IsMissing(error)) {
            ++it;
            continue;
        }
        if (error == 0 && m_Followers.count(*it)) {
            m_ToTell.insert(*it);
            ++it;
            continue;
        }
        if (error == 0) {
            found.push_back(*it);
            m_Kept.insert(*it);
        }
        it = m_Unread.erase(it);
    }
    if (found.empty()) return;
    std::string names;
    for (const std::string& path : found) names += (names.empty() ? "" : "、") + NameOf(path);
    const std::string them = found.size() > 1 ? "它们" : "它";
    const std::string text = "用户文件夹中的 " + names + " 启动时无法读取，现在可以读取了。\n为了不覆盖其中的内容，" + them +
                             "保持原样，下次启动时使用；本次运行中的修改没有写入" + them + "。";
    LogWarning(text + " (" + m_Folder + ")");
    m_Notices.push_back(text);
}

bool CUserFolder::TryLocked(const std::string& path, Pending& pending) {
    struct stat st {};
    // Removing what is not there leaves nothing to do (nor to tell).
    if (!pending.data && ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return true;
    if (!OwnLocked()) {
        const std::string problem = m_OtherHolds ? std::string() : FolderProblem(m_Folder);
        pending.error = m_OtherHolds ? "另一个终端正在使用用户文件夹 " + m_Folder
                                     : !problem.empty() ? problem
                                                        : m_LockProblem;
        return false;
    }
    if (m_Kept.count(path)) {
        pending.error = path + " 启动时无法读取, 保持原样";
        return false;
    }
    if (m_Unread.count(path)) {
        LookAgainLocked();
        if (m_Kept.count(path)) {
            pending.error = path + " 启动时无法读取, 保持原样";
            return false;
        }
        if (m_Unread.count(path)) {
            const std::string problem = FolderProblem(m_Folder);
            const int error = ReadError(path);
            pending.error = !problem.empty() ? problem
                            : error == 0     ? path + " 启动时无法读取，现在可以读取了：读取以后再写入"
                                             : "无法读取 " + path + "（" + Platform::SystemErrorText(error) +
                                               "），读取以前不写入它";
            return false;
        }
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
    if (landed) return true;
    // A user folder that cannot take files is the cause to name, not the file.
    const std::string problem = FolderProblem(m_Folder);
    pending.error = problem.empty() ? error : problem;
    return false;
}

bool CUserFolder::Write(const std::string& path, const std::string& what, std::string data, std::string* error,
                        Retry retry) {
    Pending pending{what, std::move(data), std::string(), std::string(), false};
    return Give(path, std::move(pending), error, retry);
}

bool CUserFolder::Remove(const std::string& path, const std::string& what, std::string* error) {
    return Give(path, Pending{what, std::nullopt, std::string(), std::string(), false}, error, Retry::UntilWritten);
}

bool CUserFolder::Give(const std::string& path, Pending pending, std::string* error, Retry retry) {
    std::vector<std::function<void()>> held;
    bool landed = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto before = m_Pending.find(path);
        const bool failing = before != m_Pending.end();
        if (failing) {
            pending.told = before->second.told;
            pending.logged = before->second.logged;
        } else {
            pending.told = m_ToldAhead.count(path) != 0;
        }
        const bool wasHeld = m_LockFile >= 0;
        landed = TryLocked(path, pending);
        if (!wasHeld && m_LockFile >= 0) held.swap(m_WhenHeld);
        if (error) *error = landed ? std::string() : pending.error;
        if (landed) {
            Landed(path, pending, failing);
            if (failing) m_Pending.erase(before);
        } else if (retry == Retry::No || !Keeps(path)) {
            LogWarning(FailureLine(pending.what, pending.error));
            if (!Keeps(path)) m_GivenUp[path] = FailureLine(pending.what, pending.error);
            if (failing && !Keeps(path)) m_Pending.erase(before);
        } else {
            if (pending.error != pending.logged) LogWarning(FailureLine(pending.what, pending.error));
            pending.logged = pending.error;
            m_Pending[path] = std::move(pending);
        }
    }
    Run(held);
    return landed;
}

void CUserFolder::Landed(const std::string& path, const Pending& pending, bool failed) {
    m_ToldAhead.erase(path);
    m_GivenUp.erase(path);
    if (pending.data) m_Landed[path] = std::time(nullptr);
    else m_Landed.erase(path);
    if (failed) LogInfo("之前没有保存的" + pending.what + "现已保存到 " + path);
}

bool CUserFolder::Keeps(const std::string& path) const { return !m_OtherHolds && !m_Kept.count(path); }

bool CUserFolder::WriteAgain() {
    std::vector<std::function<void()>> work;
    bool done = true;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const bool wasHeld = m_LockFile >= 0;
        if (m_Pending.empty() && m_ToTell.empty() && (wasHeld || !m_Claimed || m_OtherHolds)) return true;  // the idle tick
        if (m_Pending.empty()) OwnLocked();
        for (auto it = m_Pending.begin(); it != m_Pending.end();) {
            Pending& pending = it->second;
            if (TryLocked(it->first, pending)) {
                Landed(it->first, pending, true);
                it = m_Pending.erase(it);
            } else if (!Keeps(it->first)) {
                LogWarning(FailureLine(pending.what, pending.error));
                m_GivenUp[it->first] = FailureLine(pending.what, pending.error);
                if (m_Followers.count(it->first)) m_ToTell.insert(it->first);
                it = m_Pending.erase(it);
            } else {
                if (pending.error != pending.logged) LogWarning(FailureLine(pending.what, pending.error));
                pending.logged = pending.error;
                ++it;
            }
        }
        if (!wasHeld && m_LockFile >= 0) work.swap(m_WhenHeld);
        TakeFollowersLocked(work);
        done = m_Pending.empty();
    }
    Run(work);
    return done;
}

void CUserFolder::TakeFollowersLocked(std::vector<std::function<void()>>& work) {
    for (const std::string& path : m_ToTell) {
        const auto follower = m_Followers.find(path);
        if (follower != m_Followers.end()) work.push_back(follower->second);
    }
    m_ToTell.clear();
}

bool CUserFolder::IsPending(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.count(path) != 0;
}

std::string CUserFolder::NotWritten(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto pending = m_Pending.find(path);
    if (pending != m_Pending.end()) return FailureLine(pending->second.what, pending->second.error);
    const auto givenUp = m_GivenUp.find(path);
    return givenUp != m_GivenUp.end() ? givenUp->second : std::string();
}

void CUserFolder::Follow(const std::string& path, std::function<void()> changed) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (changed) {
        m_Followers[path] = std::move(changed);
    } else {
        m_Followers.erase(path);
        m_ToTell.erase(path);
    }
}

// ---- telling

std::vector<std::string> CUserFolder::TakeUntoldFailures() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> lines;
    for (auto& [path, pending] : m_Pending) {
        if (pending.told) continue;
        pending.told = true;
        lines.push_back(FailureLine(pending.what, pending.error));
    }
    return lines;
}

std::string CUserFolder::TakeUntoldFailure(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Pending.find(path);
    if (it == m_Pending.end() || it->second.told) return std::string();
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
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> notices;
    notices.swap(m_Notices);
    return notices;
}

std::vector<std::string> CUserFolder::Unsaved() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> lines;
    for (const auto& [path, pending] : m_Pending) {
        const auto landed = m_Landed.find(path);
        const std::string since = !pending.data ? "没有删除"
                                  : landed != m_Landed.end() ? ClockText(landed->second) + " 以后的修改没有保存"
                                                             : "本次运行中的修改都没有保存";
        lines.push_back(pending.what + "（" + NameOf(path) + "）：" + since + "（" + pending.error + "）");
    }
    return lines;
}

// ---- the lock

CUserFolder::Hold CUserFolder::Claim() {
    std::vector<std::function<void()>> held;
    Hold hold;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Claimed = true;
        hold = TakeLockLocked();
        if (hold == Hold::Held) held.swap(m_WhenHeld);
    }
    Run(held);
    return hold;
}

bool CUserFolder::Holds() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LockFile >= 0;
}

std::string CUserFolder::LockProblem() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LockFile >= 0 ? std::string() : m_LockProblem;
}

void CUserFolder::AskHolderWith(std::function<Holder()> ask) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AskHolder = std::move(ask);
}

void CUserFolder::GiveUp(const std::string& notice) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_OtherHolds = true;
    if (!notice.empty()) {
        m_Notices.push_back(notice);
        for (const auto& [path, follower] : m_Followers) {
            const auto pending = m_Pending.find(path);
            m_GivenUp[path] = FailureLine(pending != m_Pending.end() ? pending->second.what : NameOf(path),
                                          "另一个终端正在使用用户文件夹 " + m_Folder);
            m_ToTell.insert(path);
        }
    }
    m_Pending.clear();
    if (m_LockFile >= 0) ::close(m_LockFile);
    m_LockFile = -1;
    LogWarning("用户文件夹 " + m_Folder + " 已让给另一个终端, 本终端不再写入任何文件");
}

void CUserFolder::WhenHeld(std::function<void()> held) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_LockFile < 0) {
            m_WhenHeld.push_back(std::move(held));
            return;
        }
    }
    held();
}

}  // namespace Utility
