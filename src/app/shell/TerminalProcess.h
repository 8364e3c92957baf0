// What the terminal's process sets up before its application manager runs: no core dump
// of it (passwords are typed into it), errors while
// the settings load shown in a message box, the desktop's browser for web addresses, the
// one-time-password prompt, the window classes the dialog templates name, the templates
// themselves (read whole, so an uninstall meanwhile leaves every dialog whole), the end of
// the desktop session (a signal closes the terminal as its exit does), and the program's
// names and language on the desktop (the settings load here). The program
// calls it once after the UI application exists; so does anything that runs the whole
// terminal in a process of its own.
#pragma once

#include <string>

void PrepareTerminalProcess();

// Opens a web address in the desktop's browser through a private page that forwards to
// it: the address may carry a login key, which then never stands on a command line or in
// a message of the desktop's opener. The page lives in the user's private temporary
// folder (mode 0600). False when the page cannot be written or nothing opened it.
bool OpenUrlThroughPrivatePage(const std::string& url);
