// The count of modal runs and their listeners (GUI thread only).
#include "platform/ui/ModalRun.h"

#include <map>

namespace Platform {

namespace {

int g_runs = 0;
int g_nextListener = 0;

std::map<int, std::function<void(bool)>>& Listeners() {
    static std::map<int, std::function<void(bool)>> listeners;
    return listeners;
}

void Tell(bool running) {
    // A listener may add or remove listeners: the ones present now are told.
    const std::map<int, std::function<void(bool)>> listeners = Listeners();
    for (const auto& [id, listener] : listeners)
        if (Listeners().count(id)) listener(running);
}

}  // namespace

CModalRun::CModalRun() {
    if (g_runs++ == 0) Tell(true);
}

CModalRun::~CModalRun() {
    if (--g_runs == 0) Tell(false);
}

bool CModalRun::IsRunning() { return g_runs > 0; }

int CModalRun::AddListener(std::function<void(bool running)> listener) {
    Listeners()[++g_nextListener] = std::move(listener);
    return g_nextListener;
}

void CModalRun::RemoveListener(int id) { Listeners().erase(id); }

}  // namespace Platform
