// One terminal per user folder. The first terminal started on a user folder holds the
// folder (the lock on "vxterminal.lock" the folder's door takes, for the terminal's whole
// life) and answers on a socket in the user's private temporary folder; a second start on
// the same folder asks it to come forward and ends before it logs in or writes any file,
// so two copies never write each other's settings, skin or cache. Every start is answered
// within a few seconds, also when the holder does not answer (stopped), and the holder
// makes its socket again when it is removed (a cleaner of old temporary files). A
// terminal started on a folder that cannot take the lock yet (not writable, not there)
// takes it as soon as it can, and answers from then on. Two terminals that both started so meet when the folder
// can be written: the one the trader logged in to keeps it (the other, asked on the
// socket, gives it up), and one that has not logged in ends, bringing the other forward,
// as a second start does; of two logged in, the one logged in first keeps it, whichever
// took the lock first, and the later is told that it saves nothing.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/MessageCore.h"

class CVxManager;
namespace Utility {
class CUserFolder;
}

namespace AppShell {

class CTerminalInstance {
public:
    enum class Claim {
        Taken,       // this process has the user folder
        Forwarded,   // another terminal has it and was asked to come forward
        Unanswered,  // another terminal has it and did not answer
        NotYet,      // the folder cannot take the lock now (logged); the program goes on,
                     // and its door takes the lock as soon as it can
    };

    CTerminalInstance() = default;
    ~CTerminalInstance();
    CTerminalInstance(const CTerminalInstance&) = delete;
    CTerminalInstance& operator=(const CTerminalInstance&) = delete;

    // Claims the user folder (a path ending in '/') for this process.
    Claim ClaimUserFolder(const std::string& userFolder);
    // Once the folder is held (at once after Taken, later after NotYet): each later start
    // on the folder brings the manager's windows forward, on the calling (GUI) thread, and
    // another terminal that meets this one on the folder is answered by whether the trader
    // logged in here. Without a private temporary folder nobody can be answered (logged).
    void AnswerLaterStarts(CVxManager& manager);
    // Later starts are still told that this terminal has the folder, but nothing comes
    // forward any more and the folder is given to nobody (the program is ending).
    void StopAnswering() { m_pManager = nullptr; }
    // After Unanswered: what the trader is told, with the terminal that holds the folder
    // (its process, whether it is stopped) and what to do.
    std::string Unanswered(const std::string& folder) const;

private:
    // Listens for later starts (the folder is held).
    void Listen();
    void Serve();
    // Binds a new socket at the socket's path in place of the listening one; false, with
    // errno, when it cannot.
    bool MakeSocket();
    // Watches the socket's folder for the socket's name going (the watch is made again
    // with the folder).
    void WatchSocketFolder();
    // When the socket's name went (a cleaner of old temporary files removed it, or its
    // folder), the terminal holding the folder makes it again: later starts are answered.
    // One that cannot be made now is tried again every second until it is.
    void KeepSocket();
    // Ends the listening; the socket's name stays when another terminal takes it over.
    void StopListening(bool removeSocket);
    // On the GUI thread: whether this terminal gives the folder up to another that asks;
    // when it does, the lock goes before the answer, and the terminal ends (not logged in)
    // or goes on saving nothing (logged in later than the asker).
    enum class Way { Keep, GiveAndLeave, GiveAndStay };
    Way GiveWayWhenAsked();
    // This terminal, not logged in, leaves the folder to the other terminal: it says so,
    // brings that one forward and ends.
    void LeaveToTheOther();
    bool LoggedIn() const;

    Utility::CUserFolder* m_pFolder = nullptr;
    pid_t m_Holder = 0;  // the terminal that holds the folder and did not answer; 0: unknown
    int m_Listener = -1;
    std::pair<dev_t, ino_t> m_Socket{};  // the listening socket's file
    int m_Watch = -1;                    // inotify on the socket's folder; -1: none
    // The serving thread's: the socket went and could not be made again yet, and why.
    bool m_bSocketLost = false;
    std::string m_SocketError;
    int m_Wake[2] = {-1, -1};
    std::string m_SocketPath;
    std::thread m_Server;
    Platform::HWND m_Window = 0;
    CVxManager* m_pManager = nullptr;
    // The answer of the GUI thread to another terminal's request for the folder.
    std::mutex m_AnswerMutex;
    std::condition_variable m_Answered;
    enum { kNotAsked, kAwaited, kKept, kGiven };
    int m_Answer = kNotAsked;
    long long m_AskerLoggedInAt = 0;  // when the asker logged in, in ns of the steady clock
};

// Brings the terminal's window to the front: the main window once it has been shown
// (restored from the tray or from an icon), otherwise the login dialog while the login is
// to be done, and after it the window shown meanwhile (the day's statement).
void BringTerminalForward(CVxManager& manager);

// Claims the user folder of the settings for this process as the program does: true
// when it may go on; false when another terminal has the folder, after saying so on
// standard error (and in a message box when that terminal did not answer), with the
// exit code the program ends with (0 when the other terminal came forward).
bool ClaimTerminalFolder(CTerminalInstance& instance, int& exitCode);

}  // namespace AppShell
