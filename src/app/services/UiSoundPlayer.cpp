// The prompt-sound player over the UI layer's Sound.h.
#include "app/services/UiSoundPlayer.h"

#include <chrono>
#include <thread>
#include <vector>

#include "datatype/VxSound.h"
#include "platform/ui/Sound.h"

namespace AppShell {

namespace {

class CUiSoundPlayer : public VxDataType::ISoundPlayer {
public:
    void PlayBeeps(const std::vector<VxDataType::CVxBeep>& beeps) override {
        // The player is taken now, so a pattern keeps its player even if it is replaced.
        std::thread([beeps, player = Platform::GetSoundPlayer()] {
            if (!player) return;
            for (const VxDataType::CVxBeep& beep : beeps) {
                player->Beep(static_cast<unsigned>(beep.frequency), static_cast<unsigned>(beep.duration));
                if (beep.pauseAfter > 0) std::this_thread::sleep_for(std::chrono::milliseconds(beep.pauseAfter));
            }
        }).detach();
    }
    void PlayWave(const std::string& path) override {
        Platform::PlaySound(path, Platform::SND_FILENAME | Platform::SND_ASYNC);
    }
};

}  // namespace

void InstallUiSoundPlayer() {
    static CUiSoundPlayer player;
    VxDataType::SetSoundPlayer(&player);
}

}  // namespace AppShell
