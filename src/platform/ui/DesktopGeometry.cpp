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

#include <cstdint>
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

namespace {

// A screen's part of the X server's pixels: its place is the one of its part of the
// program's units, its size that many units at its own scale.
QRect PixelsOf(const QScreen& screen) {
    const QRect units = screen.geometry();
    const qreal scale = screen.devicePixelRatio();
    return QRect(units.topLeft(), QSize(qRound(units.width() * scale), qRound(units.height() * scale)));
}

}  // namespace

// Each screen has the program's units of its own scale, counted from its corner (where
// the units and the X server's pixels meet): a point of the X server's pixels is in the
// units of the screen it lies on, one outside every screen in those of the window's
// screen, as the toolkit counts them.
QRect FromServerPixels(const QRect& pixels, const QScreen* fallback) {
    const QScreen* screen = fallback;
    for (const QScreen* s : QGuiApplication::screens())
        if (PixelsOf(*s).contains(pixels.center())) screen = s;
    if (!screen) return pixels;
    const qreal scale = screen->devicePixelRatio();
    const QPoint corner = screen->geometry().topLeft();
    return QRect(corner + (QPointF(pixels.topLeft() - corner) / scale).toPoint(),
                 QSize(qRound(pixels.width() / scale), qRound(pixels.height() / scale)));
}

QPoint ToServerPixels(const QRect& units, const QScreen* fallback) {
    const QScreen* screen = QGuiApplication::screenAt(units.center());
    if (!screen) screen = fallback;
    if (!screen) return units.topLeft();
    const QPoint corner = screen->geometry().topLeft();
    return corner + (QPointF(units.topLeft() - corner) * screen->devicePixelRatio()).toPoint();
}

bool ServerPixels(QWindow& w, QRect& pixels) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !w.handle()) return false;
    const xcb_window_t window = static_cast<xcb_window_t>(w.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t corner = xcb_translate_coordinates(connection, window, root, 0, 0);
    xcb_get_geometry_reply_t* sized = xcb_get_geometry_reply(connection, size, nullptr);
    xcb_translate_coordinates_reply_t* placed = xcb_translate_coordinates_reply(connection, corner, nullptr);
    const bool known = sized && placed;
    if (known) pixels = QRect(placed->dst_x, placed->dst_y, sized->width, sized->height);
    std::free(sized);
    std::free(placed);
    return known;
}

bool ServerGeometry(QWindow& w, QRect& r) {
    QRect pixels;
    if (!ServerPixels(w, pixels)) return false;
    r = FromServerPixels(pixels, w.screen());
    return true;
}

bool PlacedByFrameCorner(QWindow& w) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !w.handle()) return false;
    // WM_NORMAL_HINTS: the flags first, the gravity 18th, north-west where none is given.
    constexpr std::uint32_t kGravityGiven = 1u << 9;
    constexpr int kGravity = 17;
    xcb_get_property_reply_t* hints = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(w.winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                         0, kGravity + 1),
        nullptr);
    bool byFrame = true;
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints) >= (kGravity + 1) * 4) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(hints));
        byFrame = !(values[0] & kGravityGiven) || values[kGravity] != XCB_GRAVITY_STATIC;
    }
    std::free(hints);
    return byFrame;
}

}  // namespace UiPrivate
}  // namespace Platform
