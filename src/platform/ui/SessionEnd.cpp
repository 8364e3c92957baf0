// The end of the session as signals: a pipe written by the signal handler (the one thing
// a handler may safely do) and read on the GUI thread; and the cancelling of the
// desktop's own dialogs.
#include "platform/ui/SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <memory>
#include <vector>

namespace Platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};
std::function<bool(int)> g_handler;

void OnSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe holds signals enough already.
    const ssize_t written = ::write(g_pipe[1], &number, 1);
    (void)written;
    errno = saved;
}

void Deliver() {
    unsigned char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1) {
        const int signal = number;
        if (g_handler && g_handler(signal)) continue;
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

// Dialogs cancelled for a piece of work that waits until they are gone.
struct Waiting {
    std::function<void()> work;
    std::vector<QPointer<QDialog>> cancelled;
    int rounds = 0;
};

constexpr int kLookEveryMs = 50;
constexpr int kMostRounds = 40;  // a dialog kept hidden for later stops the wait after 2 s

// A cancelled dialog's loop ends once control is back where the dialog was started: the
// work waits until the dialog is gone (a dialog the program keeps for later only hides).
void LookAgain(const std::shared_ptr<Waiting>& waiting) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        dialog->reject();
        waiting->cancelled.emplace_back(dialog);
    }
    bool left = false;
    for (const QPointer<QDialog>& dialog : waiting->cancelled) left = left || !dialog.isNull();
    if (!left || ++waiting->rounds > kMostRounds) {
        waiting->work();
        return;
    }
    QTimer::singleShot(kLookEveryMs, QCoreApplication::instance(), [waiting] { LookAgain(waiting); });
}

}  // namespace

void SetSessionEndHandler(std::function<bool(int)> handler) {
    g_handler = std::move(handler);
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { Deliver(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

void CancelNativeDialogsThen(std::function<void()> work) {
    auto waiting = std::make_shared<Waiting>();
    waiting->work = std::move(work);
    LookAgain(waiting);
}

}  // namespace Platform
