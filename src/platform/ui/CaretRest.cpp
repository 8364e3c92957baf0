// The caret's rest: an application event filter sees each key, click and wheel turn on its
// way to the program's windows; a timer started by each ends the blinking when it runs out.
#include "platform/ui/CaretRest.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>
#include <QTimer>

namespace Platform {

namespace {

class CCaretRest : public QObject {
public:
    CCaretRest() : blink_(QGuiApplication::styleHints()->cursorFlashTime()) {
        rest_.setSingleShot(true);
        QObject::connect(&rest_, &QTimer::timeout, [] { QGuiApplication::styleHints()->setCursorFlashTime(0); });
    }

    void Restart(int milliseconds) {
        rest_.setInterval(milliseconds);
        Wake();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            Wake();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Wake() {
        QStyleHints* hints = QGuiApplication::styleHints();
        if (hints->cursorFlashTime() != blink_) hints->setCursorFlashTime(blink_);
        rest_.start();
    }

    const int blink_;  // the desktop's blinking, given back at each input
    QTimer rest_;
};

CCaretRest* g_rest = nullptr;

}  // namespace

void RestCaretWhenIdle(int milliseconds) {
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    if (!g_rest) {
        g_rest = new CCaretRest;
        g_rest->setParent(app);
        app->installEventFilter(g_rest);
    }
    g_rest->Restart(milliseconds);
}

}  // namespace Platform
