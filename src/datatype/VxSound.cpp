// Beep patterns and the process-wide sound player.
#include "datatype/VxSound.h"

#include <atomic>

namespace VxDataType {

namespace {
std::atomic<ISoundPlayer*> g_player{nullptr};
}

void SetSoundPlayer(ISoundPlayer* player) { g_player.store(player); }

ISoundPlayer* GetSoundPlayer() { return g_player.load(); }

const std::vector<CVxBeep>& BeepPattern(int pattern) {
    static const std::vector<CVxBeep> patterns[] = {
        {},
        {{1500, 300, 200}, {1500, 300, 0}},
        {{1500, 800, 0}},
        {{1800, 200, 200}, {1800, 200, 200}, {1800, 200, 0}},
        {{1200, 1500, 0}},
        {{1500, 800, 200}, {1500, 200, 200}, {1500, 200, 0}},
    };
    constexpr int count = static_cast<int>(sizeof patterns / sizeof patterns[0]);
    return pattern > 0 && pattern < count ? patterns[pattern] : patterns[0];
}

void CVxTypeSound::Play(int pattern) const {
    ISoundPlayer* player = GetSoundPlayer();
    if (!player) return;
    if (*this == "1") {
        const std::vector<CVxBeep>& beeps = BeepPattern(pattern);
        if (!beeps.empty()) player->PlayBeeps(beeps);
    } else if (size() >= 2) {
        player->PlayWave(*this);
    }
}

}  // namespace VxDataType
