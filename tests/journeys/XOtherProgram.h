// Another program on the test's X desktop, beside the terminal: a plain window of a client
// of its own that the trader types into (it notes the keys it gets), and a panel that
// takes a strip of the screen's edge from the windows (as a dock or a task bar added to the
// desktop does), so that the work area the window manager leaves shrinks.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace Journey {

class XOtherProgram {
public:
    XOtherProgram();  // the display of $DISPLAY
    ~XOtherProgram();
    XOtherProgram(const XOtherProgram&) = delete;
    XOtherProgram& operator=(const XOtherProgram&) = delete;

    // A window that takes the keyboard, mapped at a point of the screen.
    xcb_window_t OpenWindow(int x, int y, int width, int height);
    // A dock that keeps the screen's right and bottom strips from the other windows,
    // leaving them the screen's top left `width` by `height` pixels (less whatever the
    // window manager keeps there itself).
    xcb_window_t OpenPanelLeaving(int width, int height);
    // The characters of the keys the window got since it was opened (Return as '\n').
    std::string Typed();

private:
    xcb_atom_t Atom(const char* name);
    void Sync();

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::string typed_;
};

}  // namespace Journey
