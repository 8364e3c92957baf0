// What a node-editor plug-in is to the terminal: a shared library named on the command
// line ("-NodeEdit=<library>", the library passed to dlopen as written) that exports,
// with C linkage, the entry point below. The terminal calls it once, right after the
// library is loaded at start-up, with the node factory, the application module and the
// dispatcher; what the plug-in does with them is its own business. A loaded plug-in
// stays loaded for the life of the process.
#pragma once

class CVxNodeFactory;
namespace Platform {
class CAppModule;
}
namespace Dispatcher {
class CDispatcher;
}

extern "C" {
using NodeEditPluginEntry = void (*)(CVxNodeFactory* factory, Platform::CAppModule* module,
                                     Dispatcher::CDispatcher* dispatcher);
}

// The entry point's exported name.
constexpr const char* kNodeEditPluginEntry = "GetNodeEditPlugin";
