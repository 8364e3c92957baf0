// The creators of every pane and dialog of the terminal, in the order of the window
// list, with the panes' display names, descriptions and layout flags; and what the
// manager asks of particular panes (the options dialog's pages, the parked orders, the
// positions shown). This file is the one place that knows the pane and dialog classes.
#pragma once

#include <string>

class CVxManager;

struct CPaneCreators {
    // Panes (registered with the split layout), the event log, then the dialogs.
    static void CreateAll(CVxManager& manager);
    // Hooks between the panes and the shell, once the windows and services exist; and
    // their removal before the panes are deleted.
    static void ConnectServices(CVxManager& manager);
    static void DisconnectServices(CVxManager& manager);

    static void ShowOptionsPage(CVxManager& manager, const std::string& page);
    static bool HasUnsentLocalOrders(const CVxManager& manager);
    static void DeleteUnsentLocalOrders(CVxManager& manager);
    static int ShownPositionRows(const CVxManager& manager);
};
