// Prompt-sound settings and the interface through which they are played: the text "1"
// picks a built-in beep pattern, a longer text is a wave file, anything else is silent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VxDataType {

// One beep of a pattern and the pause after it.
struct CVxBeep {
    int frequency;  // Hz
    int duration;   // ms
    int pauseAfter; // ms
};

// Plays sounds without making the caller wait. The user-interface layer installs one;
// without it nothing is heard.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Plays the beeps one after the other on a thread of its own.
    virtual void PlayBeeps(const std::vector<CVxBeep>& beeps) = 0;
    // Starts the wave file and returns at once; the outcome is not reported.
    virtual void PlayWave(const std::string& path) = 0;
};

// Installs the player (not owned; null removes it). Safe from any thread.
void SetSoundPlayer(ISoundPlayer* player);
ISoundPlayer* GetSoundPlayer();

// The beeps of pattern 1 to 5; empty for any other number.
const std::vector<CVxBeep>& BeepPattern(int pattern);

class CVxTypeSound : public std::string {
public:
    using std::string::string;
    CVxTypeSound() = default;
    CVxTypeSound(const std::string& text) : std::string(text) {}

    std::string ToString() const { return *this; }
    bool FromString(std::string_view text) {
        assign(text.data(), text.size());
        return true;
    }

    // "1" with a pattern of 1 or more: that beep pattern; two or more characters: the
    // wave file; otherwise nothing.
    void Play(int pattern) const;
};

}  // namespace VxDataType
