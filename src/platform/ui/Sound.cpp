// The system's sound player: a command-line player when one is installed.
#include "platform/ui/Sound.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/UserTemp.h"

extern char** environ;

namespace Platform {
namespace {

std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string candidate = all.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::string();
}

// Starts the program with its output discarded; the child is reaped by a thread.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// A 16-bit mono wave file of a sine tone.
std::string ToneWave(unsigned frequency, unsigned durationMs) {
    const unsigned rate = 22050;
    unsigned samples = rate * durationMs / 1000;
    std::string data;
    auto put16 = [&](unsigned v) { data += static_cast<char>(v & 0xFF), data += static_cast<char>((v >> 8) & 0xFF); };
    auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
    data += "RIFF";
    put32(36 + samples * 2);
    data += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    data += "data";
    put32(samples * 2);
    for (unsigned i = 0; i < samples; ++i) {
        double v = std::sin(2.0 * 3.14159265358979 * frequency * i / rate) * 12000.0;
        put16(static_cast<unsigned>(static_cast<int>(v)) & 0xFFFF);
    }
    return data;
}

// The players are looked up at each sound, so one installed meanwhile is used.
class SystemSoundPlayer : public ISoundPlayer {
public:
    bool PlayWave(const std::string& path) override {
        if (::access(path.c_str(), R_OK) != 0) return false;
        const std::string aplay = FindProgram("aplay");
        const std::string paplay = FindProgram("paplay");
        std::string program = !paplay.empty() ? paplay : aplay;
        if (program.empty()) return true;  // no audio here: silently done
        Stop();
        std::vector<std::string> args;
        if (program == aplay) args.push_back("-q");
        args.push_back(path);
        pid_t pid = Spawn(program, args);
        if (!pid) return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = pid;
        }
        std::thread([this, pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_current == pid) m_current = 0;
        }).detach();
        return true;
    }
    void Beep(unsigned frequency, unsigned durationMs) override {
        const std::string aplay = FindProgram("aplay");
        const std::string paplay = FindProgram("paplay");
        std::string program = !aplay.empty() ? aplay : paplay;
        const std::string path = ToneFilePath(frequency, durationMs);
        // Only a file in the private folder is played: nobody else can have put it there.
        if (program.empty() || frequency == 0 || path.empty() ||
            (::access(path.c_str(), R_OK) != 0 && !WriteFileAtomic(path, ToneWave(frequency, durationMs), nullptr, 0600))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
            return;
        }
        std::vector<std::string> args;
        if (program == aplay) args.push_back("-q");
        args.push_back(path);
        pid_t pid = Spawn(program, args);
        if (!pid) return;
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    void Stop() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_current) ::kill(m_current, SIGTERM);
        m_current = 0;
    }

private:
    std::mutex m_mutex;
    pid_t m_current = 0;
};

std::mutex g_playerMutex;
std::shared_ptr<ISoundPlayer> g_player;

}  // namespace

std::string ToneFilePath(unsigned frequency, unsigned durationMs) {
    const std::string folder = UserTempFolder();
    if (folder.empty()) return {};
    char name[64];
    std::snprintf(name, sizeof name, "/vxtone_%u_%u.wav", frequency, durationMs);
    return folder + name;
}

std::shared_ptr<ISoundPlayer> MakeSystemSoundPlayer() {
    static std::shared_ptr<ISoundPlayer> system = std::make_shared<SystemSoundPlayer>();
    return system;
}

std::shared_ptr<ISoundPlayer> GetSoundPlayer() {
    std::lock_guard<std::mutex> lock(g_playerMutex);
    if (!g_player) g_player = MakeSystemSoundPlayer();
    return g_player;
}

void SetSoundPlayer(std::shared_ptr<ISoundPlayer> player) {
    std::lock_guard<std::mutex> lock(g_playerMutex);
    g_player = std::move(player);
}

BOOL PlaySound(const std::string& file, DWORD flags) {
    auto player = GetSoundPlayer();
    if (file.empty() || (flags & SND_PURGE)) {
        player->Stop();
        return TRUE;
    }
    return player->PlayWave(file) ? TRUE : FALSE;
}

BOOL Beep(DWORD frequency, DWORD durationMs) {
    if (frequency < 37 || frequency > 32767) return FALSE;
    GetSoundPlayer()->Beep(frequency, durationMs);
    return TRUE;
}

void MessageBeep(UINT) { GetSoundPlayer()->Beep(0, 0); }

}  // namespace Platform
