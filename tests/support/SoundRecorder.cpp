// The recording sound player.
#include "SoundRecorder.h"

namespace Platform {

bool CSoundRecorder::PlayWave(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(Event{Event::Wave, path, 0, 0});
    return true;
}

void CSoundRecorder::Beep(unsigned frequency, unsigned durationMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(Event{Event::Tone, std::string(), frequency, durationMs});
}

void CSoundRecorder::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(Event{Event::Stop, std::string(), 0, 0});
}

std::vector<CSoundRecorder::Event> CSoundRecorder::Events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

void CSoundRecorder::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

}  // namespace Platform
