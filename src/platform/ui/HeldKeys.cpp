// A key held down is one press: the gate every key of the X server passes before any window
// hears of it. The server repeats a held key (after its delay, so many times a second) as
// a release and a press again; those repeats type and move in the window the key was
// pressed in (a held BackSpace empties a field), but never press, confirm, send or close
// anything: Enter, Space, Esc, a function key or a key with Ctrl or Alt acts on its press
// alone. A window that the press opened or brought forward (a confirmation the press
// asked for) hears nothing of that key, neither its repeats nor its release: it takes the
// next press of the trader, not the key that opened it.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <xcb/xcb.h>

#include <map>

#include "platform/ui/KeyRepeats.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

// The X server sends each repeat as a release and a press of the key at the same time of
// its clock. The toolkit tells such a press only by the press already waiting behind the
// release when it reads the release; where the press had not come yet, both went on as
// the trader's own. What the server sent is seen here first, whatever the toolkit makes of
// it: the toolkit reads a batch of the server's events before it hands any on, and a
// loaded program may read several repeats of a key before the first of them is handed on,
// so each repeat is kept by its time until it is.
class ServerRepeats : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7F;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (kind == XCB_KEY_PRESS)
            repeats.Pressed(key->detail, key->time);
        else
            repeats.Released(key->detail, key->time);
        return false;
    }
    KeyRepeats repeats;
};

KeyRepeats& Repeats() {
    static ServerRepeats* filter = [] {
        auto* made = new ServerRepeats;
        QCoreApplication::instance()->installNativeEventFilter(made);
        return made;
    }();
    return filter->repeats;
}

// Where a key's press went, while the key is down.
std::map<int, QPointer<QWidget>>& g_pressedIn = *new std::map<int, QPointer<QWidget>>;

int KeyOf(const QKeyEvent& e) { return e.nativeScanCode() ? static_cast<int>(e.nativeScanCode()) : -e.key(); }

// Keys whose repeats only type or move the caret or the keyboard's place, in the window
// the key was pressed in.
bool RepeatsToEdit(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up:
    case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = e.text();
    return !text.isEmpty() && text[0].isPrint() && !text[0].isSpace();
}

}  // namespace

bool HeldKeyStops(QObject* receiver, const QEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return false;
    // Keys the program sends itself are no hand's.
    if (!event.spontaneous() || !receiver->isWidgetType()) return false;
    const auto& e = static_cast<const QKeyEvent&>(event);
    QWidget* window = static_cast<QWidget*>(receiver)->window();
    const int key = KeyOf(e);
    // A key another program sends carries no time or no code of the server.
    const auto time = static_cast<std::uint32_t>(e.timestamp());
    const bool fromServer = e.nativeScanCode() != 0 && time != 0;
    KeyRepeats& repeats = Repeats();
    const auto pressed = g_pressedIn.find(key);
    if (e.type() == QEvent::KeyRelease) {
        // The release the server sends with each repeat: the key is still down.
        if (e.isAutoRepeat() || (fromServer && repeats.ReleaseRepeats(key, time))) return true;
        // The window the press went to keeps its record until the key's next press: this
        // release may yet turn out a repeat's.
        return pressed != g_pressedIn.end() && pressed->second != window;
    }
    const bool repeat = (fromServer && repeats.PressRepeats(key, time)) || e.isAutoRepeat();
    if (!repeat) {
        g_pressedIn[key] = window;
        return false;
    }
    // A repeat of a key held since before the program heard of it went elsewhere.
    const bool elsewhere = pressed == g_pressedIn.end() || pressed->second != window;
    return elsewhere || !RepeatsToEdit(e);
}

}  // namespace UiPrivate
}  // namespace Platform
