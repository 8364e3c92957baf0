// The installed application shell, or the harmless default.
#include "orderentry/OrderEntryShell.h"

namespace OrderEntry {

namespace {

IOrderEntryShell*& Installed() {
    static IOrderEntryShell* shell = nullptr;
    return shell;
}

}  // namespace

void SetShell(IOrderEntryShell* shell) { Installed() = shell; }

IOrderEntryShell& Shell() {
    static IOrderEntryShell none;
    return Installed() ? *Installed() : none;
}

}  // namespace OrderEntry
