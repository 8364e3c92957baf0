// Sound: asynchronous wave playback and speaker beeps through a replaceable player.
// The system player runs "aplay" or "paplay" when one is installed and stays silent
// otherwise (tests put a recorder in its place). Callable from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

namespace Platform {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing a wave file and returns at once; false when it cannot be played.
    virtual bool PlayWave(const std::string& path) = 0;
    // Sounds a tone and returns when it is over (beep patterns run on threads of their own).
    virtual void Beep(unsigned frequency, unsigned durationMs) = 0;
    // Stops what PlayWave started.
    virtual void Stop() = 0;
};

// The player in use (the system player until replaced).
std::shared_ptr<ISoundPlayer> GetSoundPlayer();
void SetSoundPlayer(std::shared_ptr<ISoundPlayer> player);
std::shared_ptr<ISoundPlayer> MakeSystemSoundPlayer();
// The wave file the system player writes (once) and plays for a tone: in this user's
// private temporary folder (UserTemp.h); empty when there is none, and then it is silent.
std::string ToneFilePath(unsigned frequency, unsigned durationMs);

constexpr DWORD SND_SYNC = 0x0;
constexpr DWORD SND_ASYNC = 0x1;
constexpr DWORD SND_NODEFAULT = 0x2;
constexpr DWORD SND_LOOP = 0x8;
constexpr DWORD SND_NOSTOP = 0x10;
constexpr DWORD SND_PURGE = 0x40;
constexpr DWORD SND_FILENAME = 0x20000;
// Plays a wave file (always asynchronously here); an empty name or SND_PURGE stops.
BOOL PlaySound(const std::string& file, DWORD flags);
BOOL Beep(DWORD frequency, DWORD durationMs);

}  // namespace Platform
