// The terminal when the desktop ends it (a logout, a shutdown: SIGTERM; the session
// gone: SIGHUP; Ctrl-C: SIGINT): nobody is asked, a message box or file dialog that is
// open is cancelled, and the main frame closes as after the exit question, so the
// shutdown saves the settings and the cache as a clean exit does. While the exit runs
// (the main frame gone, a box of the exit open) the box is cancelled and the exit goes on
// without asking (CVxManager::m_bSessionEnding). Before the application manager exists
// and after it is gone the signal ends the process as before.
#pragma once

namespace AppShell {

// Once per process, after the UI application exists.
void InstallDesktopSessionEnd();

}  // namespace AppShell
