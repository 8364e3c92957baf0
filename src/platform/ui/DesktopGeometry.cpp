// What the X server says of a top-level window of the program: where it is and how large.
// A window manager may give a window another size or place than the program asked for (a
// tiling one keeps its tile; one keeps a maximised window's size) and may not say so: the
// toolkit then keeps the size asked for and the content is laid out at it, while the
// window on the screen has another. A window whose place or size the program asked for is
// given, once the window manager had the time to answer (the desktop state asks,
// DesktopState.cpp), the size and place the X server reported last, when the server still
// has them; so is a window the desktop shows. A screen that changes under the running
// program (its size, its monitors, the desktop's panels) has every shown window fit within
// the work area of a screen at once, through the desktop state. This file writes nothing
// of a window's desktop state itself.
#include <QApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

// The window given the size and place the toolkit heard of last from the X server, where
// the server has them still (a later change would come to the toolkit as an event). The
// toolkit's window passes them on to the widget as it does with the server's events,
// without asking the window manager for anything.
void TakeServerGeometry(WindowData& d) {
    QWidget* f = d.frame;
    QWindow* w = f ? f->windowHandle() : nullptr;
    QRect server;
    if (!w || !f->isVisible() || f->isMinimized() || !w->isExposed() || !ServerGeometry(*w, server)) return;
    const QRect heard = w->geometry(), asked = f->geometry();
    const HWND hwnd = d.hwnd;
    if (server.size() == heard.size() && asked.size() != heard.size()) {
        QResizeEvent resized(heard.size(), asked.size());
        QCoreApplication::sendEvent(w, &resized);
    }
    if (server.topLeft() == heard.topLeft() && asked.topLeft() != heard.topLeft()) {
        QMoveEvent moved(heard.topLeft(), asked.topLeft());
        QCoreApplication::sendEvent(w, &moved);
    }
    // Where the window manager left it, it fits within the work area still.
    if (WindowData* again = Data(hwnd); again && again->frame && again->frame->geometry() != asked) FitOnceBack(hwnd);
}

namespace {

// The trader's last input (GetLastInputTick) when the screens last changed.
DWORD g_inputAtScreenChange = 0;

// Every shown window fits within the work area of a screen, once the toolkit has taken in
// all of a change of the screens (a screen's size and its work area come one after the
// other). The window manager places maximised and minimised ones. It may rearrange the
// windows for the change too, after the program fitted them (openbox, a monitor removed):
// each fits once more when the window manager's move leaves it outside the work area.
void FitEveryWindowSoon() {
    static bool due = false;
    if (due) return;
    due = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        due = false;
        g_inputAtScreenChange = GetLastInputTick();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (WindowData* d = DataOfWidget(top); d && d->frame == top && d->created && !d->destroying && top->isVisible())
                ScreensChanged(*d);
    });
}

void WatchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, FitEveryWindowSoon);
    QObject::connect(screen, &QScreen::availableGeometryChanged, FitEveryWindowSoon);
}

}  // namespace

void WatchScreens() {
    for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, [](QScreen* screen) {
        WatchScreen(screen);
        FitEveryWindowSoon();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, FitEveryWindowSoon);
}

bool InputSinceScreenChange() { return GetLastInputTick() != g_inputAtScreenChange; }

bool ServerGeometry(QWindow& w, QRect& r) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !w.handle()) return false;
    const xcb_window_t window = static_cast<xcb_window_t>(w.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t corner = xcb_translate_coordinates(connection, window, root, 0, 0);
    xcb_get_geometry_reply_t* sized = xcb_get_geometry_reply(connection, size, nullptr);
    xcb_translate_coordinates_reply_t* placed = xcb_translate_coordinates_reply(connection, corner, nullptr);
    const bool known = sized && placed;
    if (known) {
        const qreal ratio = w.devicePixelRatio();
        r = QRect(qRound(placed->dst_x / ratio), qRound(placed->dst_y / ratio), qRound(sized->width / ratio),
                  qRound(sized->height / ratio));
    }
    std::free(sized);
    std::free(placed);
    return known;
}


}  // namespace UiPrivate
}  // namespace Platform
