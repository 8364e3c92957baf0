// The one door of the user folder: every file the terminal keeps for the trader there
// (settings, colour scheme, server list, local orders, the cache, saved configurations,
// the calendar the trader adds) is read and written through it, so that every one of
// them meets a failure the same way:
// - a write is atomic and goes through a symbolic link to the file it leads to;
// - a file that could not be read is never written over: once it can be seen it is kept
//   as it was found, unless whoever keeps it has read it since, or its keeper follows it
//   (Follow): then the keeper is asked to read it once it can be read;
// - what could not be written is kept and written again (WriteAgain: at every tick of the
//   settings timer and at the exit) until it lands, and each file's failure is told once
//   until it lands;
// - the terminal's process holds the folder's lock ("vxterminal.lock": one terminal per
//   user folder) from the moment the folder can take it, and writes nothing before; one
//   that finds another process holding it asks that one to give it up (AskHolderWith).
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TiXmlDocument;

namespace Utility {

// What reading a file of the user folder found.
enum class UserFileRead {
    Read,        // its content
    Missing,     // there is no such file
    Unreadable,  // it could not be read (the reason in the error)
    Broken,      // ReadXml only: it was read but does not parse
};

class CUserFolder {
public:
    // The lock file of the folder.
    static constexpr char kLockFile[] = "vxterminal.lock";

    // The door of a folder (a path, with or without the trailing '/'): one per folder for
    // the life of the process; and the door of the folder holding a file.
    static CUserFolder& Of(const std::string& folder);
    static CUserFolder& Holding(const std::string& path);

    // The folder, ending in '/'.
    const std::string& Folder() const { return m_Folder; }

    // ---- reading
    // Reads the file whole. A file that could not be read is not written over (Write) until
    // a read here finds its content or finds none.
    UserFileRead Read(const std::string& path, std::string& data, std::string* error = nullptr);
    // Reads and parses an XML file (GBK when its declaration says so); a fault names the
    // file, the line and the column. A file that does not parse is not written over either,
    // unless it is set aside.
    UserFileRead ReadXml(const std::string& path, TiXmlDocument& doc, std::string* error = nullptr);
    // What reading a file the trader keeps found at the start, under the one rule of such
    // files: one that reads but does not parse is set aside as NAME.bad (SetAside); one
    // that cannot be read (permissions, an input/output error) stays where it is and is not
    // written over until it can be read (Read).
    struct KeptRead {
        UserFileRead read = UserFileRead::Missing;
        std::string error;         // why it could not be read, or where it does not parse
        std::string setAside;      // Broken: the name it has now; empty when it stayed
        std::string setAsideError; // Broken and not set aside: why
    };
    KeptRead ReadKeptXml(const std::string& path, TiXmlDocument& doc);
    // Whether the folder, where it exists, can be looked into (read and searched): false,
    // say, for mode 000.
    bool CanLookInto() const;
    // Whether there is a file at `path`; one that cannot even be looked for (a folder that
    // cannot be read), or that is there but cannot be looked at (a loop of links), counts
    // as one that could not be read.
    bool Exists(const std::string& path);
    // Sets a file that could not be read aside as NAME.bad (Platform::KeepAsBad), freeing
    // its name; the name it has now, or empty (with `error`) when it stays where it was.
    std::string SetAside(const std::string& path, std::string* error = nullptr);
    // Gives a file set aside its name back when the write it made room for failed.
    bool PutBack(const std::string& kept, const std::string& path, std::string* error = nullptr);

    // ---- writing
    enum class Retry {
        UntilWritten,  // kept and written again until it lands
        No,            // the trader is at hand and decides (a dialog that stays open)
    };
    // Writes the file whole, atomically, readable by its owner only. `what` names the
    // content for the trader ("设置"). True when it landed; otherwise `error` says why and,
    // with Retry::UntilWritten, the content is kept for WriteAgain (a later Write or Remove
    // of the file takes its place).
    bool Write(const std::string& path, const std::string& what, std::string data, std::string* error = nullptr,
               Retry retry = Retry::UntilWritten);
    // Removes the file (none there counts as removed); a removal that fails is kept as a
    // write is.
    bool Remove(const std::string& path, const std::string& what, std::string* error = nullptr);
    // Writes again what did not land (taking the folder's lock first where the process
    // claimed the folder); true when nothing is left to write.
    bool WriteAgain();
    // Whether what was last given for the file has not landed yet.
    bool IsPending(const std::string& path) const;
    // Why what was last given for the file is not on disk, as the line of its failure: kept
    // to be written again, or given up (another terminal holds the folder); empty once it
    // landed.
    std::string NotWritten(const std::string& path) const;
    // The keeper of a file whose content it keeps together with its own (the local orders)
    // follows it: `changed` runs, on the thread of WriteAgain once the door's lock is given
    // back, when the file, unreadable at the start, can be read now (the keeper reads it
    // and writes both together: the door writes nothing over it before, and does not keep
    // it as found), and when a write of it is given up, for the keeper to tell what is not
    // on disk. An empty `changed` ends the following.
    void Follow(const std::string& path, std::function<void()> changed);

    // ---- telling
    // "保存设置失败: 无法写入 …: 磁盘已满", one line per file whose failure was not told
    // since it began; they count as told from now on, until the file's write lands.
    std::vector<std::string> TakeUntoldFailures();
    // The line of one file under the same rule (empty when there is none to tell): for a
    // failure that is told at once where it happens.
    std::string TakeUntoldFailure(const std::string& path);
    // The file's next failure counts as told (the start already said nothing can be saved).
    void CountAsTold(const std::string& path);
    // What else the trader hears once: a file kept as it was found, another terminal
    // holding the folder.
    std::vector<std::string> TakeNotices();
    // What is not saved now, one line per file, with since when its changes are unsaved.
    std::vector<std::string> Unsaved() const;

    // ---- the lock
    enum class Hold {
        Held,   // this process holds the folder
        Other,  // another process holds it
        NotYet, // the folder cannot take the lock file now: taken as soon as it can
    };
    // Claims the folder for this process. From then on nothing is written before the lock is
    // held, and a folder that cannot take the lock yet is claimed again at every Write and
    // WriteAgain until it can.
    Hold Claim();
    bool Holds() const;
    // Why the lock could not be taken when last tried (the lock file cannot be made or
    // opened, and why), in the trader's words; empty when it was taken or another process
    // holds it.
    std::string LockProblem() const;
    // Runs `held` on the calling thread once the lock is held (at once when it is).
    void WhenHeld(std::function<void()> held);
    // What became of asking the process that holds the folder to give it up.
    enum class Holder {
        GaveWay,        // it did: the lock is taken now
        Keeps,          // it keeps the folder: this process writes nothing (told once)
        ThisOneLeaves,  // this process does not ask but ends (it writes nothing meanwhile)
    };
    // How a process that claimed the folder and finds another holding it asks that one to
    // give it up. Asked once, on the thread that writes, with the door's lock held, before
    // the other is taken to hold the folder for good.
    void AskHolderWith(std::function<Holder()> ask);
    // Gives the folder up to another process that asked for it: the lock goes, what was not
    // written is dropped, and nothing is written from now on. With a notice (a process that
    // goes on running), the trader hears it once, and the keepers of followed files are
    // asked at the next WriteAgain, to tell what is not on disk.
    void GiveUp(const std::string& notice = std::string());

private:
    explicit CUserFolder(std::string folder) : m_Folder(std::move(folder)) {}

    struct Pending {
        std::string what;
        std::optional<std::string> data;  // none: a removal
        std::string error;                // why it did not land, as last tried
        std::string logged;               // the error last logged
        bool told = false;
    };

    // The ...Locked members run with m_Mutex held.
    // One try of what is given for the file (the lock and the folder first); true when it
    // landed, else its error says why.
    bool TryLocked(const std::string& path, Pending& pending);
    // A write or removal given: tried, and kept when it did not land.
    bool Give(const std::string& path, Pending pending, std::string* error, Retry retry);
    // Ends what was failing for a file whose write (of `pending`) landed.
    void Landed(const std::string& path, const Pending& pending, bool failed);
    // Whether a write of the file that did not land is kept to be made again: not for a
    // file kept as it was found, nor while another terminal holds the folder.
    bool Keeps(const std::string& path) const;
    // Looks for the files that could not be read: those there now are kept as they are, but
    // for the followed ones, whose keepers are asked to read them.
    void LookAgainLocked();
    // The keepers to ask, at the end of a WriteAgain.
    void TakeFollowersLocked(std::vector<std::function<void()>>& work);
    // Opens and locks the lock file.
    Hold TakeLockLocked();
    // Takes the lock when the process claimed the folder and does not hold it; whether
    // writing may go on.
    bool OwnLocked();
    // The line of a failure.
    static std::string FailureLine(const std::string& what, const std::string& error);
    void NoteReadLocked(const std::string& path, UserFileRead read);

    std::string m_Folder;
    mutable std::mutex m_Mutex;
    std::map<std::string, Pending> m_Pending;
    std::set<std::string> m_Unread;     // could not be read; not written over
    std::set<std::string> m_Kept;       // found again after that: kept as they are this run
    std::set<std::string> m_ToldAhead;  // their next failure counts as told
    // When the last write of each file landed in this run.
    std::map<std::string, std::time_t> m_Landed;
    std::vector<std::string> m_Notices;
    std::map<std::string, std::string> m_GivenUp;  // the failure of a write not kept
    std::map<std::string, std::function<void()>> m_Followers;
    std::set<std::string> m_ToTell;  // followed files whose keepers are to be asked
    // The lock: claimed by the terminal's process; -1 while not held.
    bool m_Claimed = false;
    bool m_OtherHolds = false;
    int m_LockFile = -1;
    std::string m_LockProblem;
    std::vector<std::function<void()>> m_WhenHeld;
    std::function<Holder()> m_AskHolder;
};

}  // namespace Utility
