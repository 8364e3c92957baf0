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
// - once the terminal runs (WriteInBackground), writes, removals and appended lines (the
//   log) are made on the door's own thread, so that the thread of the trader's windows
//   never waits on storage: a write is given, the latest content of each file taking the
//   place of one not yet written, and its outcome is heard later (a failure told once, as
//   above); the writes of followed files (the trader's local orders) go before the others;
//   a change not on disk a few seconds after it was given (a frozen file system, or one
//   so slow that the changes queue) is told once by its age, whatever each call takes, and
//   again once what was late is written; the thread of the trader's windows never waits
//   on a lock that a write to disk holds;
// - the terminal's process holds the folder's lock ("vxterminal.lock": one terminal per
//   user folder) from the moment the folder can take it, and writes nothing before; one
//   that finds another process holding it asks that one to give it up (AskHolderWith).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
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

    // ---- reading (on the calling thread: at the start, or a file the trader opens)
    // None of these waits for a write under way on the door's thread.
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
    // Reads the file whole (as Read) on the door's reader thread, and hands what it found
    // to `done` on the thread of the trader's windows, so that a disk that holds the read
    // (a file whose every open waits) never holds those windows. Reads given so are made
    // one at a time, in the order given, and never wait for a write. Before the door
    // writes in the background (WriteInBackground) the file is read at once, and `done`
    // runs on the calling thread.
    using ReadDone = std::function<void(UserFileRead read, std::string data, std::string error)>;
    void ReadAside(const std::string& path, ReadDone done);
    // The same for any work on the folder a gesture of the trader's calls for (a list read
    // and set aside, a file written that the trader waits for): `work` runs on the door's
    // reader thread, in order with the reads given, and what it returns runs on the thread
    // of the trader's windows. Work that writes may wait there for the write (Retry::No),
    // and the reads given after it with it. Before the door writes in the background both
    // run at once on the calling thread.
    using AsideWork = std::function<std::function<void()>()>;
    void RunAside(AsideWork work);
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
    // What a followed file that could not be read at the start held once it could be read:
    // taken by its keeper once (false when there is none to take).
    bool TakeFound(const std::string& path, std::string& data);

    // ---- writing
    enum class Retry {
        UntilWritten,  // kept and written again until it lands
        No,            // the trader is at hand and decides (a dialog that stays open)
    };
    // Writes the file whole, atomically, readable by its owner only. `what` names the
    // content for the trader ("设置"). True when it landed; otherwise `error` says why and,
    // with Retry::UntilWritten, the content is kept for WriteAgain (a later Write or Remove
    // of the file takes its place). Written in the background, a write kept to be made
    // again is only given here (true; its failure is heard later), and one the trader
    // waits for (Retry::No) is waited for a few seconds at most: a disk that does not
    // answer meanwhile fails it, and it is not written later unless it had begun.
    bool Write(const std::string& path, const std::string& what, std::string data, std::string* error = nullptr,
               Retry retry = Retry::UntilWritten);
    // Removes the file (none there counts as removed); a removal that fails is kept as a
    // write is.
    bool Remove(const std::string& path, const std::string& what, std::string* error = nullptr);
    // Appends a line (a record of the log) to the file; the lines wait in a bounded
    // backlog while the file cannot take them (a failure told once, as a write's), and
    // how many were dropped is written after them once it can.
    void Append(const std::string& path, const std::string& what, std::string line);
    // Writes again what did not land (taking the folder's lock first where the process
    // claimed the folder); true when nothing is left to write. In the background it only
    // asks the door's thread to, and answers at once whether anything is left.
    bool WriteAgain();
    // Waits, at most `seconds`, until what was given has been tried (each failing one once
    // more); true when nothing is left to write. The exit waits so.
    bool Flush(double seconds);
    // Whether what was last given for the file has not landed yet.
    bool IsPending(const std::string& path) const;
    // Why what was last given for the file is not on disk, as the line of its failure: kept
    // to be written again, or given up (another terminal holds the folder), or late (given
    // kStallSeconds ago or more and not written yet); empty once it landed, and while it
    // is on its way and not late.
    std::string NotWritten(const std::string& path) const;
    // The keeper of a file whose content it keeps together with its own (the local orders)
    // follows it: `changed` runs when the file, unreadable at the start, can be read now
    // (the keeper takes what it holds, TakeFound, and writes both together: the door
    // writes nothing over it before, and does not keep it as found), and when a write of
    // it is given up, for the keeper to tell what is not on disk; in the background also
    // whenever a write of it ends, landed or not, and when a write of it is late (not on
    // disk kStallSeconds after it was given). Its writes go before those of files not
    // followed. It runs on the thread of WriteAgain once the door's lock is given back, or
    // in the background on the thread of the trader's windows. An empty `changed` ends the
    // following.
    void Follow(const std::string& path, std::function<void()> changed);

    // ---- the door's own thread
    // From now on writes are made on the door's own thread; `toWindows` hands work to the
    // thread of the trader's windows (the keepers that follow their files, WhenHeld), from
    // the door's thread, and `news` is handed so when a try left something to tell
    // (TakeNotices, TakeUntoldFailures). Called again, it only takes the new ones.
    void WriteInBackground(std::function<void(std::function<void()>)> toWindows, std::function<void()> news = nullptr);
    bool InBackground() const;
    // How long a change may wait to be on disk (in the queue and under way) before the disk
    // counts as not answering, and is told.
    static constexpr int kStallSeconds = 5;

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
    // holding the folder, a change not on disk kStallSeconds after it was given (the disk
    // does not answer, or writes too slowly), and that what was late is written. Watches
    // for late changes: the keepers of followed files among them are asked to tell it.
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
    // Runs `held` once the lock is held: at once when it is, else on the thread that took
    // it (in the background, that of the trader's windows).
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
    // asked at once to tell what is not on disk.
    void GiveUp(const std::string& notice = std::string());

private:
    explicit CUserFolder(std::string folder) : m_Folder(std::move(folder)) {}

    using Clock = std::chrono::steady_clock;

    struct Pending {
        std::string what;
        std::optional<std::string> data;  // none: a removal
        std::string error;                // why it did not land, as last tried
        std::string logged;               // the error last logged
        bool told = false;
        std::uint64_t given = 0;          // which Write gave this content
        bool tried = false;               // this content was tried
        Retry retry = Retry::UntilWritten;
        Clock::time_point since{};        // given when the file's disk content was current
        bool lateTold = false;            // its keeper was asked to tell it late
    };
    // What a try of a write found.
    struct Outcome {
        bool landed = false;
        bool keeps = true;  // a failure is kept to be written again
        bool heldNow = false;  // the lock was taken by this try
        std::string error;
    };
    // Lines appended to a file and not written yet.
    struct Backlog {
        std::string what;
        std::deque<std::string> lines;
        std::size_t bytes = 0;
        std::size_t dropped = 0;  // lines the full backlog could not take
        std::string error, logged;
        bool told = false;
        bool due = false;  // failing, and to be tried again now
        Clock::time_point since{};  // the oldest line waiting came then
    };

    // ---- the tries (UserFolder.cpp). Run with m_IoMutex held, m_Mutex not: storage may
    // hold them; they take m_Mutex only for moments.
    Outcome Attempt(const std::string& path, const Pending& pending);
    // Ends a try under m_Mutex: the pending entry given as `given` landed or failed; the
    // log lines it calls for are added to `log`, the keepers to ask to m_Work.
    void CommitLocked(const std::string& path, std::uint64_t given, const Outcome& outcome,
                      std::vector<std::string>& log);
    // Ends what was failing for a file whose write landed.
    void LandedLocked(const std::string& path, const std::string& what, bool wasData, bool failed,
                      std::vector<std::string>& log);
    // Looks for the files that could not be read: those there now are kept as they are, but
    // for the followed ones, whose keepers are asked to read them (what they hold is kept
    // for TakeFound).
    void LookAgain();
    // Opens and locks the lock file.
    Hold TakeLock();
    // Takes the lock when the process claimed the folder and does not hold it; whether
    // writing may go on.
    bool Own();
    // With nothing to write, the lock is still taken as soon as the folder can take it
    // (what waits for it is handed over).
    void TakeClaimedLock();
    // Gives a write or removal: tried at once, or on the door's thread in the background.
    bool Give(const std::string& path, Pending pending, std::string* error);
    // Tries each pending write once, on the calling thread.
    void TryAll();
    // Writes what waits of a file's backlog; false while it cannot. AppendNow does, with
    // m_AppendIoMutex held, leaving its log lines in `log`.
    bool WriteBacklog(const std::string& path);
    bool AppendNow(const std::string& path, std::vector<std::string>& log);
    // The keepers of followed files readable now, to be asked (m_Mutex held).
    void TellFollowersLocked();
    // Runs the work the tries left (keepers, WhenHeld) where the trader's windows run.
    void HandOver();
    // The line of a failure.
    static std::string FailureLine(const std::string& what, const std::string& error);
    // Whether a change given `since` is late on its way to disk; the clock time it was
    // given, as the trader reads it ("09:31:05": true whenever it is read); the line of a
    // late change.
    static bool IsLate(Clock::time_point since, Clock::time_point now);
    static std::string SinceText(Clock::time_point since);
    std::string LateLine(const std::string& what, Clock::time_point since) const;
    void NoteReadLocked(const std::string& path, UserFileRead read);
    void Notice(const std::string& text);

    // ---- the door's thread (UserFolderWriter.cpp)
    void Serve();
    // The next file to try on the door's thread, or empty: a write given and not tried
    // yet (or to be tried again), else lines to append.
    std::string NextLocked() const;
    // A write the trader waits for, waited for at most a few seconds.
    bool WaitFor(const std::string& path, std::uint64_t given, std::string* error);
    // Whether nothing given waits: no write pending, none under way, no backlog.
    bool IdleLocked() const;
    // Whether the trader has something to hear: a notice, a failure not told.
    bool NewsLocked() const;
    // When the oldest change on its way (not failing) was given; none when there is none.
    Clock::time_point OldestLocked() const;
    // The notices of changes late on their way to disk, and of their end.
    void WatchStallLocked(Clock::time_point now);
    void StallEndedLocked(Clock::time_point now, std::vector<std::string>& log);

    // ---- the door's reader thread (UserFolderReader.cpp)
    void ServeReads();

    std::string m_Folder;
    // m_IoMutex: one try at a time, and the lock file. m_Mutex: what was given and what
    // became of it, and the files that could not be read, for moments: never held over a
    // call that storage may hold, so that a read never waits behind a write.
    // Taken in that order, never the other way round, and no log line is written under
    // m_Mutex (the log appends through the door).
    mutable std::mutex m_IoMutex;
    mutable std::mutex m_Mutex;
    std::mutex m_AppendIoMutex;  // appends made on the calling thread
    std::condition_variable m_Wake;  // the door's thread has work; a try ended
    std::map<std::string, Pending> m_Pending;
    std::deque<std::string> m_Order;  // files given, in the order given (background)
    std::uint64_t m_Given = 0;
    std::map<std::string, Backlog> m_Backlogs;
    std::set<std::string> m_ToldAhead;  // their next failure counts as told
    // When the last write of each file landed in this run.
    std::map<std::string, std::time_t> m_Landed;
    std::vector<std::string> m_Notices;
    std::map<std::string, std::string> m_GivenUp;  // the failure of a write not kept
    std::map<std::string, std::function<void()>> m_Followers;
    std::map<std::string, std::string> m_Found;  // followed files readable now: what they hold
    std::set<std::string> m_Taken;               // taken from m_Found: read by their keepers
    std::vector<std::function<void()>> m_Work;  // to run where the trader's windows run
    std::vector<std::function<void()>> m_WhenHeld;
    bool m_bHeld = false;  // mirrors m_LockFile for the moments of m_Mutex
    // The door's thread.
    std::function<void(std::function<void()>)> m_ToWindows;
    std::function<void()> m_News;
    bool m_bBackground = false;
    std::string m_Busy;  // the file under way on the door's thread
    Clock::time_point m_RetryAt{};
    bool m_bRetryNow = false;
    bool m_bStallTold = false;
    Clock::time_point m_StallFrom{};      // the oldest late change when the stall was told
    std::vector<std::string> m_StallLog;  // log lines of the stall's notices, not written yet
    std::uint64_t m_Round = 0;            // times the door's thread ran out of work
    std::set<std::uint64_t> m_Waiting;    // writes the trader waits for
    std::map<std::uint64_t, Outcome> m_Answers;
    std::function<Holder()> m_AskHolder;
    bool m_bLockWanted = false;         // claimed, not held yet, and no other holds it
    std::set<std::string> m_Unread;     // could not be read; not written over
    std::set<std::string> m_Kept;       // found again after that: kept as they are this run
    std::set<std::string> m_ToTell;     // followed files whose keepers are to be asked
    // The work given to the reader thread, in order, under m_ReadMutex (never held over
    // the work); whether the thread runs.
    std::mutex m_ReadMutex;
    std::condition_variable m_ReadWake;
    std::deque<AsideWork> m_Reads;
    bool m_bReading = false;
    // Under m_IoMutex.
    bool m_Claimed = false;
    bool m_OtherHolds = false;
    int m_LockFile = -1;
    std::string m_LockProblem;
};

}  // namespace Utility
