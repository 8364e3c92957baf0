// A sound player that records every request instead of sounding it, put in place of the
// system player (SetSoundPlayer) by tests that check what the program sounds.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Sound.h"

namespace Platform {

class CSoundRecorder : public ISoundPlayer {
public:
    struct Event {
        enum Kind { Wave, Tone, Stop } kind;
        std::string path;
        unsigned frequency = 0;
        unsigned durationMs = 0;
    };
    bool PlayWave(const std::string& path) override;
    void Beep(unsigned frequency, unsigned durationMs) override;
    void Stop() override;
    std::vector<Event> Events() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

}  // namespace Platform
