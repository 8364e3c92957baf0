// What the terminal answers without starting: "--help" and "--version" print to standard
// output and end the program. Every other piece of the command line goes to the
// application manager ("-NodeEdit=<library>" names a node-editor plug-in).
#pragma once

#include <optional>

namespace AppShell {

// The exit code when the command line asked for help or the version (printed here);
// nothing when the program is to start.
std::optional<int> AnswerInformationOptions(int argc, char** argv);

}  // namespace AppShell
