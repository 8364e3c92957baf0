// The user folder door's reader thread: reads the trader asks for while the terminal runs
// (a saved configuration loaded, the server list) and the other work on the folder his
// gestures call for are made there, one at a time in the order given, and what each found
// is handed to the thread of the trader's windows. A read takes the door's lock only for
// moments, so it never waits for a write; and a disk that holds the read itself (an open
// that waits) or a rename (a frozen file system) holds only this thread.
#include <thread>
#include <utility>

#include "settings/UserFolder.h"

namespace Utility {

void CUserFolder::ReadAside(const std::string& path, ReadDone done) {
    RunAside([this, path, done = std::move(done)]() mutable -> std::function<void()> {
        std::string data, error;
        const UserFileRead read = Read(path, data, &error);
        return [done = std::move(done), read, data = std::move(data), error = std::move(error)]() mutable {
            done(read, std::move(data), std::move(error));
        };
    });
}

void CUserFolder::RunAside(AsideWork work) {
    if (!InBackground()) {
        if (std::function<void()> done = work()) done();
        return;
    }
    std::lock_guard<std::mutex> lock(m_ReadMutex);
    m_Reads.push_back(std::move(work));
    if (!m_bReading) {
        m_bReading = true;
        // Detached, as the writer: a disk that never answers must not hold the end of the
        // process.
        std::thread([this] { ServeReads(); }).detach();
    }
    m_ReadWake.notify_one();
}

void CUserFolder::ServeReads() {
    std::unique_lock<std::mutex> lock(m_ReadMutex);
    for (;;) {
        m_ReadWake.wait(lock, [this] { return !m_Reads.empty(); });
        AsideWork work = std::move(m_Reads.front());
        m_Reads.pop_front();
        lock.unlock();
        std::function<void()> done = work();
        std::function<void(std::function<void()>)> toWindows;
        {
            std::lock_guard<std::mutex> door(m_Mutex);
            toWindows = m_ToWindows;
        }
        if (done) {
            if (toWindows) toWindows(std::move(done));
            else done();
        }
        lock.lock();
    }
}

}  // namespace Utility
