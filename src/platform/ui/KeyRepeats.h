// Which of a key's presses and releases the X server sent as repeats, told from what the
// server sent and in its order alone: the server repeats a held key as a release and a
// press of the same key code at the same time of its clock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

namespace Platform {
namespace UiPrivate {

class KeyRepeats {
public:
    // What the server sent, in the order it sent it (its clock in milliseconds).
    void Released(int code, std::uint32_t time);
    void Pressed(int code, std::uint32_t time);

    // Whether the press of the key at this time was a repeat. The toolkit hands the key's
    // events on in the server's order, so what the server sent of the key before it has
    // been handed on or dropped, and is forgotten.
    bool PressRepeats(int code, std::uint32_t time);
    // Whether the release at this time was a repeat's: the press at its time came after.
    bool ReleaseRepeats(int code, std::uint32_t time);

private:
    void ForgetBefore(std::deque<std::uint32_t>& times, std::uint32_t time);

    std::map<int, std::uint32_t> m_lastRelease;  // a release not yet followed by a press of its key
    std::map<int, std::deque<std::uint32_t>> m_repeats;  // times of the repeats not yet handed on
};

}  // namespace UiPrivate
}  // namespace Platform
