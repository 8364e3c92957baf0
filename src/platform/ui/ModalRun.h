// Modal runs of the program: a dialog run modally, a message box, a file or font dialog.
// While one goes on the trader is answering a question of the program; windows that the
// program raises by itself (notices) listen to when the first run begins and the last
// one ends, so that they never cover the question.
#pragma once

#include <functional>

namespace Platform {

class CModalRun {
public:
    // One run, from construction to destruction; runs nest.
    CModalRun();
    ~CModalRun();
    CModalRun(const CModalRun&) = delete;
    CModalRun& operator=(const CModalRun&) = delete;

    static bool IsRunning();
    // The listener hears true when the first run begins and false when the last ends;
    // the id removes it again.
    static int AddListener(std::function<void(bool running)> listener);
    static void RemoveListener(int id);
};

}  // namespace Platform
