// A tiny node-editor plug-in for the shell's tests: its entry point keeps what it was
// given and how often it ran, which the test reads back through a second export. Built
// once more without the entry point (VX_WITHOUT_ENTRY), as a library that is no plug-in.
#include "app/shell/NodeEditPlugin.h"

#include <type_traits>

namespace {

int calls = 0;
const void* given[3] = {nullptr, nullptr, nullptr};

}  // namespace

extern "C" {

#ifndef VX_WITHOUT_ENTRY
__attribute__((visibility("default"))) void GetNodeEditPlugin(CVxNodeFactory* factory, Platform::CAppModule* module,
                                                              Dispatcher::CDispatcher* dispatcher) {
    static_assert(std::is_same_v<decltype(&GetNodeEditPlugin), NodeEditPluginEntry>);
    ++calls;
    given[0] = factory;
    given[1] = module;
    given[2] = dispatcher;
}
#endif

// How often the entry point ran; `arguments` receives its last three arguments.
__attribute__((visibility("default"))) int NodeEditTestPluginCalls(const void** arguments) {
    for (int i = 0; i < 3; ++i) arguments[i] = given[i];
    return calls;
}
}
