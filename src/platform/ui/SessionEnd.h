// The desktop ending the program: SIGTERM (a logout, a shutdown), SIGHUP (the session
// or the terminal that started the program gone) and SIGINT (Ctrl-C in that terminal)
// reach a handler on the GUI thread, as the end of a session reaches a program's
// windows, instead of ending the process at once. The dialogs of the desktop's own
// (message boxes; file, colour and font dialogs) run loops of their own and belong to a
// window of the program: they can be cancelled before that window goes.
#pragma once

#include <functional>

namespace Platform {

// Sets the handler, on the GUI thread once the application object exists; from then on
// the three signals wait for the GUI thread's loop. The handler gets the signal's number;
// false means the program has nothing to end, and the signal then ends the process as it
// would have without a handler.
void SetSessionEndHandler(std::function<bool(int signal)> handler);

// Cancels every open dialog of the desktop's own (as their Esc or close box would) and
// runs `work` on the GUI thread once none is open any more.
void CancelNativeDialogsThen(std::function<void()> work);

}  // namespace Platform
