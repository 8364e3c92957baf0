// The X server's repeats of a held key, told from the key's release and press at one time.
#include "platform/ui/KeyRepeats.h"

namespace Platform {
namespace UiPrivate {
namespace {

// The repeats kept of a key whose events the toolkit never hands on (a window a box
// blocks): at 25 a second, ten seconds of a hold.
constexpr std::size_t kRepeatsKept = 256;

// The server's clock counts milliseconds in 32 bits and wraps after 49 days.
bool ServerTimeBefore(std::uint32_t time, std::uint32_t mark) { return static_cast<std::int32_t>(time - mark) < 0; }

}  // namespace

void KeyRepeats::Released(int code, std::uint32_t time) { m_lastRelease[code] = time; }

void KeyRepeats::Pressed(int code, std::uint32_t time) {
    const auto release = m_lastRelease.find(code);
    if (release == m_lastRelease.end()) return;
    const bool repeat = release->second == time;
    m_lastRelease.erase(release);
    if (!repeat) return;
    std::deque<std::uint32_t>& times = m_repeats[code];
    times.push_back(time);
    if (times.size() > kRepeatsKept) times.pop_front();
}

void KeyRepeats::ForgetBefore(std::deque<std::uint32_t>& times, std::uint32_t time) {
    while (!times.empty() && ServerTimeBefore(times.front(), time)) times.pop_front();
}

bool KeyRepeats::PressRepeats(int code, std::uint32_t time) {
    const auto found = m_repeats.find(code);
    if (found == m_repeats.end()) return false;
    ForgetBefore(found->second, time);
    if (found->second.empty() || found->second.front() != time) return false;
    found->second.pop_front();
    return true;
}

bool KeyRepeats::ReleaseRepeats(int code, std::uint32_t time) {
    const auto found = m_repeats.find(code);
    if (found == m_repeats.end()) return false;
    ForgetBefore(found->second, time);
    return !found->second.empty() && found->second.front() == time;
}

}  // namespace UiPrivate
}  // namespace Platform
