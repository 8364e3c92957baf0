// Translation of native events into window messages: the application object's notify
// sees every event once, before the native widgets do, and delivers mouse, keyboard,
// focus, paint, size, close and activation to the window procedures. A window that
// passes a message to DefWindowProc lets the native widget go on with the event.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <list>
#include <set>
#include <map>

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FocusReturn.h"
#include "platform/ui/GdiPrivate.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

// ---- the native event under delivery ----

struct NativeContext {
    HWND hwnd;
    UINT msg;
    bool defaulted = false;
};
std::vector<NativeContext*> g_native;

struct NativeScope {
    NativeContext ctx;
    NativeScope(HWND h, UINT m) : ctx{h, m} { g_native.push_back(&ctx); }
    ~NativeScope() { g_native.pop_back(); }
};

// ---- hooks ----

struct Hook {
    int kind;
    HOOKPROC proc;
};
// Newest first; lives as long as the process (hooks may be removed at exit).
std::list<std::shared_ptr<Hook>>& g_hooks = *new std::list<std::shared_ptr<Hook>>;

LRESULT RunHooks(int kind, WPARAM w, LPARAM l) {
    for (auto& h : g_hooks) {
        if (h->kind == kind) {
            std::shared_ptr<Hook> keep = h;
            return keep->proc(HC_ACTION, w, l);
        }
    }
    return 0;
}

struct HotKey {
    HWND hwnd;
    int id;
    bool onDesktop;  // the desktop delivers it too (DesktopHotKey.cpp)
};
std::map<std::pair<UINT, UINT>, HotKey>& g_hotKeys = *new std::map<std::pair<UINT, UINT>, HotKey>;  // (modifiers, vk)

std::vector<HWND> g_modalDialogs;
// Key state as of the input being translated, as GetKeyState reports it.
Qt::KeyboardModifiers g_inputModifiers;
Qt::MouseButtons g_inputButtons;
std::set<UINT> g_keysDown;
HWND g_focus = 0;
DWORD g_lastInputTick = 0;
QPoint g_lastMessagePos;
QPointer<QWidget> g_cursorWidget;

bool TopLevelBlocked(HWND hwnd) {
    WindowData* d = Data(hwnd);
    while (d && d->parent) d = Data(d->parent);
    return d && d->topDisabled;
}

// A press on a top-level window other than the active one activates it, as the desktop
// does for a click. Mostly the desktop already has; but when the program activated
// another window (a notice whose rest ended) after the desktop's move and before it heard
// of the press, the click wins over that activation and the keys typed next go where the
// trader clicked, not into the other window.
void ActivateForClick(HWND target) {
    const HWND top = GetAncestor(target, GA_ROOT);
    if (!top || top == GetActiveWindow() || (GetWindowLongPtr(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) return;
    SetActiveWindow(top);
}

// The window that blocks a top-level window: the innermost modal window among the shown
// windows it owns, the program's dialogs and the boxes run over them (a message box, a
// common dialog: windows of the toolkit without a handle of the program's); null when none.
QWidget* InnermostModalOver(QWidget* top) {
    if (WindowData* d = DataOfWidget(top)) {
        for (HWND owned : d->owned) {
            WindowData* o = Data(owned);
            if (o && o->frame && o->frame->isVisible() && o->frame->isModal()) {
                QWidget* inner = InnermostModalOver(o->frame);
                return inner ? inner : o->frame.data();
            }
        }
    }
    for (QObject* child : top->children()) {
        auto* box = qobject_cast<QWidget*>(child);
        if (!box || !box->isWindow() || !box->isVisible() || !box->isModal() || DataOfWidget(box)) continue;
        QWidget* inner = InnermostModalOver(box);
        return inner ? inner : box;
    }
    return nullptr;
}

// A window a modal window blocks was activated (the trader clicked it, and the toolkit
// activated it for the click): the modal window comes forward with the keyboard, as the
// desktop does for a click on a blocked window, once the activation under way is through.
void ForwardToBlockingDialog(HWND top) {
    WindowData* d = Data(top);
    const QPointer<QWidget> blocking = d && d->frame ? BlockingDialogFrame(d->frame) : nullptr;
    if (!blocking) return;
    QTimer::singleShot(0, QCoreApplication::instance(), [blocking] {
        if (blocking && blocking->isVisible() && QApplication::activeWindow() != blocking) ActivateBlockingWindow(*blocking);
    });
}

}  // namespace

QWidget* BlockingDialogFrame(QWidget* top) {
    WindowData* d = DataOfWidget(top);
    if (!d || d->frame != top || !TopLevelBlocked(d->hwnd)) return nullptr;
    return InnermostModalOver(top);
}

void ActivateBlockingWindow(QWidget& window) {
    if (WindowData* d = DataOfWidget(&window); d && d->frame == &window) {
        SetActiveWindow(d->hwnd);
        return;
    }
    window.raise();
    NoteActivation(window);
    window.activateWindow();
    AskDesktopToActivate(window);
}

namespace {

// Above zero while a window of the toolkit takes in a place or size the X server reported.
int g_placingFromServer = 0;

unsigned KeyStateFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    unsigned k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// Above zero while WM_SETFOCUS gives the keyboard back to the control that had it as
// the keyboard left its top-level window (FocusComesBack).
int g_focusComingBack = 0;
// The control that had the keyboard last while the toolkit has it in none (0 while one has it).
HWND g_focusBeforeNone = 0;

void SyncFocus() {
    QWidget* fw = QApplication::focusWidget();
    WindowData* d = fw ? NearestWindow(fw) : nullptr;
    HWND now = d && !d->destroying ? d->hwnd : 0;
    if (now == g_focus) return;
    HWND old = g_focus;
    g_focus = now;
    if (now) ShowFocusedControl(fw);
    // The keyboard leaving a top-level window: the control it leaves is noted on the
    // window. Coming into a window at the control noted there, it comes back.
    const HWND oldTop = old && Data(old) ? GetAncestor(old, GA_ROOT) : 0;
    const HWND nowTop = now ? GetAncestor(now, GA_ROOT) : 0;
    if (oldTop != nowTop) {
        if (WindowData* left = Data(oldTop)) left->focusLeft = old;
    }
    WindowData* into = oldTop != nowTop ? Data(nowTop) : nullptr;
    const bool back = into && into->focusLeft == now;
    if (into) into->focusLeft = 0;
    // The keyboard coming into a top-level window from another: the control it came from is
    // noted on it, also when the toolkit had the keyboard in none for a while between.
    const HWND from = old ? old : g_focusBeforeNone;
    const HWND fromTop = from && Data(from) ? GetAncestor(from, GA_ROOT) : 0;
    if (WindowData* entered = now && fromTop != nowTop ? Data(nowTop) : nullptr; entered && fromTop) entered->focusCameFrom = from;
    g_focusBeforeNone = now ? 0 : from;
    if (old && Data(old)) Platform::SendMessage(old, WM_KILLFOCUS, now, 0);
    if (!now || g_focus != now || !Data(now)) return;
    g_focusComingBack += back ? 1 : 0;
    Platform::SendMessage(now, WM_SETFOCUS, old, 0);
    g_focusComingBack -= back ? 1 : 0;
}

bool IsExtendedKey(UINT vk) {
    switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_APPS:
        return true;
    default:
        return false;
    }
}

class VxApplication : public QApplication {
public:
    VxApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* e) override;

private:
    bool OnMouse(QWidget* w, QMouseEvent* e);
    bool OnWheel(QWidget* w, QWheelEvent* e);
    bool OnKey(QWidget* w, QKeyEvent* e);
    bool OnPaint(WindowData& d, QWidget* w, QPaintEvent* e);
    void OnPlaced(QObject* receiver, bool byDesktop);
    bool OnClose(QObject* receiver, QEvent* e);
    void OnActivation(WindowData* d, bool active);
    void OnVisibility(QObject* receiver);
    void OnLeave(QObject* receiver);
    bool Base(QObject* r, QEvent* e) { return QApplication::notify(r, e); }
};

bool VxApplication::OnMouse(QWidget* w, QMouseEvent* e) {
    WindowData* d = NearestWindow(w);
    if (!d || !d->created || d->destroying) return Base(w, e);
    if (e->type() != QEvent::MouseMove) g_lastInputTick = GetTickCount();
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) NoteInputElsewhere(w, e->timestamp());
    HWND target = d->hwnd;
    if (HWND cap = GetCapture()) target = cap;
    // Scroll bars and the menu bar of a plain window are not its client area.
    if (d->client != w && !d->client->isAncestorOf(w)) return Base(w, e);
    WindowData* t = Data(target);
    if (!t || !t->client) return Base(w, e);
    if (TopLevelBlocked(target) || !t->client->isEnabled()) return true;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        ActivateForClick(target);
        if (!Data(target)) return true;
    }
    g_inputModifiers = e->modifiers();
    g_inputButtons = e->buttons();
    bool native = t->isNative() && target == d->hwnd;
    QPoint global = e->globalPosition().toPoint();
    QPoint local = t->client->mapFromGlobal(global);
    SetLastMessagePos(global);
    UINT msg = 0;
    Qt::MouseButton b = e->button();
    switch (e->type()) {
    case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
    case QEvent::MouseButtonPress:
        msg = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
        break;
    case QEvent::MouseButtonRelease:
        msg = b == Qt::RightButton ? WM_RBUTTONUP : b == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
        break;
    case QEvent::MouseButtonDblClick:
        if (!t->isNative() && !(t->cls->style & CS_DBLCLKS)) {
            msg = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
        } else {
            msg = b == Qt::RightButton ? WM_RBUTTONDBLCLK : b == Qt::MiddleButton ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        }
        break;
    default: return Base(w, e);
    }
    // Hit-testing of a press on a plain window: HTCAPTION drags a top-level window,
    // HTTRANSPARENT hands the press to the parent.
    if (!native && !GetCapture() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        LRESULT hit = HTCLIENT;
        SendNative(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<unsigned>(global.x()), static_cast<unsigned>(global.y())), &hit);
        WindowData* again = Data(target);
        if (!again) return true;
        if (hit == HTCAPTION && again->frame->isWindow() && b == Qt::LeftButton) {
            bool def = SendNative(target, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION),
                                  MAKELPARAM(static_cast<unsigned>(global.x()), static_cast<unsigned>(global.y())));
            if (def && Data(target) && again->frame->windowHandle()) again->frame->windowHandle()->startSystemMove();
            return true;
        }
        if (hit == HTTRANSPARENT && again->parent) {
            WindowData* p = Data(again->parent);
            if (p && p->client) {
                local = p->client->mapFromGlobal(global);
                target = again->parent;
                t = p;
            }
        }
    }
    MOUSEHOOKSTRUCT info;
    info.pt = POINT{global.x(), global.y()};
    info.hwnd = target;
    info.wHitTestCode = static_cast<UINT>(HTCLIENT);
    RunMouseHooks(msg, info);
    if (!Data(target)) return true;
    if (msg == WM_MOUSEMOVE) {
        g_cursorWidget = t->client;
        SendNative(target, WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, msg));
        if (!Data(target)) return true;
    }
    WPARAM keys = KeyStateFlags(e->buttons(), e->modifiers());
    MSG m{target, msg, keys, MAKELPARAM(static_cast<unsigned>(local.x()), static_cast<unsigned>(local.y())), nullptr};
    Delivery r = DeliverInput(m);
    if (native && r == Delivery::Defaulted) return Base(w, e);
    e->accept();
    return true;
}

bool VxApplication::OnWheel(QWidget* w, QWheelEvent* e) {
    WindowData* d = NearestWindow(w);
    if (!d || !d->created || d->destroying) return Base(w, e);
    g_lastInputTick = GetTickCount();
    if (TopLevelBlocked(d->hwnd) || !d->client->isEnabled()) return true;
    QPoint global = e->globalPosition().toPoint();
    SetLastMessagePos(global);
    int delta = e->angleDelta().y();
    UINT msg = WM_MOUSEWHEEL;
    if (delta == 0 && e->angleDelta().x() != 0) {
        delta = e->angleDelta().x();
        msg = WM_MOUSEHWHEEL;
    }
    WPARAM keys = KeyStateFlags(e->buttons(), e->modifiers());
    MSG m{d->hwnd, msg, MAKEWPARAM(static_cast<unsigned>(keys), static_cast<unsigned>(static_cast<std::uint16_t>(delta))),
          MAKELPARAM(static_cast<unsigned>(global.x()), static_cast<unsigned>(global.y())), nullptr};
    bool native = d->isNative();
    Delivery r = DeliverInput(m);
    if (native && r == Delivery::Defaulted) return Base(w, e);
    e->accept();
    return true;
}

bool VxApplication::OnKey(QWidget* w, QKeyEvent* e) {
    WindowData* d = NearestWindow(w);
    if (!d || !d->created || d->destroying) return Base(w, e);
    g_lastInputTick = GetTickCount();
    if (e->type() == QEvent::KeyPress) NoteInputElsewhere(w, e->timestamp());
    HWND hwnd = d->hwnd;
    if (TopLevelBlocked(hwnd) || !d->client->isEnabled()) return true;
    bool down = e->type() == QEvent::KeyPress;
    UINT vk = VirtualKeyFromQt(e->key(), e->nativeVirtualKey(), (e->modifiers() & Qt::KeypadModifier) != 0);
    g_inputModifiers = e->modifiers();
    if (vk && down) g_keysDown.insert(vk);
    else if (vk) g_keysDown.erase(vk);
    if (vk == 0) {
        // A character without a key of its own (composed text): WM_CHAR only.
        if (!down || e->text().isEmpty()) return Base(w, e);
        bool wanted = true;
        for (QChar c : e->text()) {
            if (!Data(hwnd)) return true;
            MSG cm{hwnd, WM_CHAR, static_cast<WPARAM>(c.unicode()), 1, nullptr};
            if (DeliverInput(cm) != Delivery::Defaulted) wanted = false;
        }
        return wanted && Data(hwnd) && d->isNative() ? Base(w, e) : true;
    }
    bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    // Keystroke data: 32 bits, sign-extended, so a key going up reads negative.
    std::uint32_t flags = 1;
    if (IsExtendedKey(vk)) flags |= KF_EXTENDED_BIT;
    if (alt) flags |= KF_ALTDOWN_BIT;
    if (!down) flags |= KF_REPEAT_BIT | 0x80000000u;
    else if (e->isAutoRepeat()) flags |= KF_REPEAT_BIT;
    LPARAM data = static_cast<LPARAM>(static_cast<std::int32_t>(flags));
    // Esc first closes the tip of a field that refused a character, before anything else
    // (a notice, the window's own Esc) takes it.
    if (down && vk == VK_ESCAPE && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        CloseRefusalTip(hwnd))
        return true;
    if (RunKeyboardHooks(vk, data)) return true;
    if (down) {
        unsigned mods = 0;
        if (e->modifiers() & Qt::AltModifier) mods |= MOD_ALT;
        if (e->modifiers() & Qt::ControlModifier) mods |= MOD_CONTROL;
        if (e->modifiers() & Qt::ShiftModifier) mods |= MOD_SHIFT;
        if (HandleHotKey(vk, mods)) return true;
    }
    if (!Data(hwnd)) return true;
    bool sys = alt || vk == VK_MENU || vk == VK_F10;  // F10 is a system key too
    UINT msgId = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    MSG m{hwnd, msgId, vk, data, nullptr};
    Delivery r = DeliverInput(m);
    if (!down) {
        if (r == Delivery::Defaulted && Data(hwnd)) return Base(w, e);
        return true;
    }
    if (r == Delivery::Consumed || !Data(hwnd)) return true;
    // Characters, as the message loop's translation makes them from the key. The desktop
    // gives Delete the text DEL (0x7F); it makes no character, or a field that takes every
    // character typed would hold an unseen DEL.
    bool charsDefault = true;
    QString text = vk == VK_DELETE ? QString() : e->text();
    if (!alt) {
        for (QChar c : text) {
            if (!Data(hwnd)) return true;
            MSG cm{hwnd, WM_CHAR, static_cast<WPARAM>(c.unicode()), data, nullptr};
            if (DeliverInput(cm) != Delivery::Defaulted) charsDefault = false;
        }
    }
    if (!Data(hwnd) || !d->isNative()) return true;
    if (r == Delivery::Defaulted && charsDefault) return Base(w, e);
    if (r == Delivery::Defaulted) {
        QKeyEvent noText(e->type(), e->key(), e->modifiers(), QString(), e->isAutoRepeat());
        Base(w, &noText);
    } else if (charsDefault && !text.isEmpty() && text[0].isPrint()) {
        QKeyEvent textOnly(e->type(), Qt::Key_unknown, Qt::NoModifier, text, e->isAutoRepeat());
        Base(w, &textOnly);
    }
    return true;
}

bool VxApplication::OnPaint(WindowData& d, QWidget* w, QPaintEvent* e) {
    HWND hwnd = d.hwnd;
    auto keep = Keep(hwnd);
    if (d.isNative()) ApplyControlColours(d);  // the parent colours the control first
    d.pendingUpdate -= e->region();
    PaintContext pc;
    pc.region = e->region();
    pc.rect = e->rect();
    d.paint = &pc;
    bool defaulted = SendNative(hwnd, WM_PAINT, 0, 0);
    if (WindowData* again = Data(hwnd)) {
        if (pc.dc) {
            FreeDc(pc.dc);
            pc.dc = nullptr;
        }
        again->paint = nullptr;
        if (again->isNative() && defaulted) return Base(w, e);
    }
    return true;
}

// The record of the window whose frame (the widget placed in its parent, or its top-level
// window) receives the event, while the window lives; null otherwise.
WindowData* LiveFrame(QObject* receiver) {
    WindowData* d = DataOfWidget(receiver);
    return d && d->frame == receiver && d->created && !d->destroying ? d : nullptr;
}

// A window moved or resized: by the desktop (the toolkit heard of it from the X server),
// or as the program asked, which the window manager may not grant.
void VxApplication::OnPlaced(QObject* receiver, bool byDesktop) {
    WindowData* d = LiveFrame(receiver);
    if (!d) return;
    if (d->frame->isWindow() && !byDesktop && d->frame->isVisible()) ExpectServerGeometry(*d);
    if (d->frame->isWindow()) OnPlacedByDesktop(*d, byDesktop);
    if ((d = LiveFrame(receiver))) LayoutAndReport(*d);
}

bool VxApplication::OnClose(QObject* receiver, QEvent* e) {
    WindowData* d = DataOfWidget(receiver);
    if (!d || d->frame != receiver || d->destroying) return Base(receiver, e);
    e->ignore();
    if (d->created) Platform::SendMessage(d->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

void VxApplication::OnActivation(WindowData* d, bool active) {
    if (!d) return;
    const HWND hwnd = d->hwnd;
    if (active) NoteActivated(*d);
    Platform::SendMessage(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    if (active) ForwardToBlockingDialog(hwnd);
}

// Sent to the frame whenever it or an ancestor is shown or hidden.
void VxApplication::OnVisibility(QObject* receiver) {
    WindowData* d = LiveFrame(receiver);
    if (!d || !d->notifyVisibility || d->frame->isVisible() == d->toldVisible) return;
    d->toldVisible = d->frame->isVisible();
    Platform::SendMessage(d->hwnd, WM_VISIBILITYCHANGED, d->toldVisible ? TRUE : FALSE, 0);
}

void VxApplication::OnLeave(QObject* receiver) {
    WindowData* d = DataOfWidget(receiver);
    if (!d || d->client != receiver || !d->trackLeave || !d->created) return;
    d->trackLeave = false;
    Platform::SendMessage(d->hwnd, WM_MOUSELEAVE, 0, 0);
}

bool VxApplication::notify(QObject* receiver, QEvent* e) {
    // Locked, input acts on nothing but the unlock, whatever window it was sent to.
    if (InputLockStops(receiver, *e)) return true;
    auto* widget = receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
    auto* window = receiver->isWindowType() ? static_cast<QWindow*>(receiver) : nullptr;
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return widget ? OnMouse(widget, static_cast<QMouseEvent*>(e)) : Base(receiver, e);
    case QEvent::Wheel:
        return widget ? OnWheel(widget, static_cast<QWheelEvent*>(e)) : Base(receiver, e);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (HeldKeyStops(receiver, *e)) {
            // A key kept from the window is still the trader's input, and a release kept
            // from it still ends the key's press.
            g_lastInputTick = GetTickCount();
            const auto* key = static_cast<QKeyEvent*>(e);
            if (e->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                g_keysDown.erase(VirtualKeyFromQt(key->key(), key->nativeVirtualKey(), (key->modifiers() & Qt::KeypadModifier) != 0));
            return true;
        }
        return widget ? OnKey(widget, static_cast<QKeyEvent*>(e)) : Base(receiver, e);
    case QEvent::ToolTip:
        return (widget && HandleToolTipEvent(widget, static_cast<QHelpEvent*>(e)->globalPos())) || Base(receiver, e);
    case QEvent::ContextMenu:
        // Windows get WM_CONTEXTMENU from the default handling of the right button's release.
        return NearestWindow(receiver) || Base(receiver, e);
    case QEvent::Paint: {
        WindowData* d = DataOfWidget(receiver);
        if (d && d->client == receiver && d->created && !d->destroying) return OnPaint(*d, widget, static_cast<QPaintEvent*>(e));
        return Base(receiver, e);
    }
    case QEvent::Close:
        return OnClose(receiver, e);
    case QEvent::Leave:
        OnLeave(receiver);
        return Base(receiver, e);
    case QEvent::Move:
    case QEvent::Resize:
        // The toolkit's window hears of its place and size from the X server alone: what
        // its widget hears meanwhile is the desktop's doing.
        if (window) {
            ++g_placingFromServer;
            const bool r = Base(receiver, e);
            --g_placingFromServer;
            return r;
        }
        break;
    case QEvent::WindowStateChange:
        if (WindowData* d = LiveFrame(receiver))
            return OnDesktopStateChange(*d, *static_cast<QWindowStateChangeEvent*>(e), [&] { return Base(receiver, e); });
        return Base(receiver, e);
    default:
        break;
    }
    // What the toolkit does first, and the window hears of after.
    WindowData* activated = e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate ? LiveFrame(receiver) : nullptr;
    const bool r = Base(receiver, e);
    switch (e->type()) {
    case QEvent::Expose:
        if (window) {
            OnShownByDesktop(window);
            ActivateOnceShown(window);
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (NearestWindow(receiver) || g_focus) SyncFocus();
        break;
    case QEvent::Resize:
    case QEvent::Move: OnPlaced(receiver, e->spontaneous() || g_placingFromServer > 0); break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (activated && LiveFrame(receiver) == activated) OnActivation(activated, e->type() == QEvent::WindowActivate);
        break;
    case QEvent::Show:
    case QEvent::Hide: OnVisibility(receiver); break;
    default: break;
    }
    return r;
}

}  // namespace

QApplication* MakeApplication(int& argc, char** argv) {
    // An application object made elsewhere would not translate events: refused.
    if (QCoreApplication::instance()) return dynamic_cast<VxApplication*>(QCoreApplication::instance());
    auto* application = new VxApplication(argc, argv);
    KeepSentKeysToTheirWindow();
    return application;
}

bool MarkDefaultForNativeEvent(HWND hwnd, UINT msg) {
    if (g_native.empty()) return false;
    NativeContext* c = g_native.back();
    if (c->hwnd != hwnd || c->msg != msg) return false;
    c->defaulted = true;
    return true;
}

bool IsDeliveringNativeEvent(HWND hwnd, UINT msg) {
    return !g_native.empty() && g_native.back()->hwnd == hwnd && g_native.back()->msg == msg;
}

Delivery DeliverInput(MSG& msg) {
    NativeScope scope(msg.hwnd, msg.message);
    bool consumed = false;
    const std::function<bool(MSG&)>* filter = CurrentLoopFilter();
    CMessageLoop* loop = CurrentMessageLoop();
    if (filter && (*filter)(msg)) {
        consumed = true;
    } else if (loop && loop->PreTranslateMessage(&msg)) {
        consumed = true;
    } else if (HWND dlg = InnermostModalDialog(); dlg && (msg.hwnd == dlg || IsChild(dlg, msg.hwnd)) &&
                                                  IsDialogMessage(dlg, &msg)) {
        consumed = true;
    } else {
        DispatchMessage(msg);
    }
    if (scope.ctx.defaulted) return Delivery::Defaulted;
    return consumed ? Delivery::Consumed : Delivery::Handled;
}

bool SendNative(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    NativeScope scope(hwnd, msg);
    LRESULT r = Platform::SendMessage(hwnd, msg, wParam, lParam);
    if (result) *result = r;
    return scope.ctx.defaulted;
}

// ---- hooks and hot keys ----

bool RunKeyboardHooks(WPARAM vk, LPARAM keyData) { return RunHooks(WH_KEYBOARD, vk, keyData) != 0; }

void RunMouseHooks(UINT msg, const MOUSEHOOKSTRUCT& info) {
    MOUSEHOOKSTRUCT copy = info;
    RunHooks(WH_MOUSE, msg, reinterpret_cast<LPARAM>(&copy));
}

void RunCallWndProcHooks(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_hooks.empty()) return;
    CWPSTRUCT cwp;
    cwp.hwnd = hwnd;
    cwp.message = msg;
    cwp.wParam = wParam;
    cwp.lParam = lParam;
    RunHooks(WH_CALLWNDPROC, 0, reinterpret_cast<LPARAM>(&cwp));
}

bool HandleHotKey(UINT vk, unsigned modifiers) {
    auto it = g_hotKeys.find({modifiers, vk});
    if (it == g_hotKeys.end() || !IsWindow(it->second.hwnd)) return false;
    if (!InputLockLetsThrough(it->second.hwnd)) return true;  // taken, and dropped
    PostMessage(it->second.hwnd, WM_HOTKEY, static_cast<WPARAM>(it->second.id), MAKELPARAM(modifiers, vk));
    return true;
}

void PushModalDialog(HWND dlg) { g_modalDialogs.push_back(dlg); }
void PopModalDialog(HWND dlg) {
    auto it = std::find(g_modalDialogs.rbegin(), g_modalDialogs.rend(), dlg);
    if (it != g_modalDialogs.rend()) g_modalDialogs.erase(std::next(it).base());
}
HWND InnermostModalDialog() { return g_modalDialogs.empty() ? 0 : g_modalDialogs.back(); }

void SetLastMessagePos(QPoint global) { g_lastMessagePos = global; }

unsigned MouseKeyState() {
    return KeyStateFlags(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
}

// ---- key codes ----

UINT VirtualKeyFromQt(int key, quint32, bool keypad) {
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma: case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus: case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period: case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash: case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash: case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    // Shifted digits of the US layout.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

int QtKeyFromVirtualKey(UINT vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    static const std::pair<UINT, int> table[] = {
        {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},         {VK_RETURN, Qt::Key_Return},
        {VK_SHIFT, Qt::Key_Shift},    {VK_CONTROL, Qt::Key_Control}, {VK_MENU, Qt::Key_Alt},
        {VK_ESCAPE, Qt::Key_Escape},  {VK_SPACE, Qt::Key_Space},     {VK_PRIOR, Qt::Key_PageUp},
        {VK_NEXT, Qt::Key_PageDown},  {VK_END, Qt::Key_End},         {VK_HOME, Qt::Key_Home},
        {VK_LEFT, Qt::Key_Left},      {VK_UP, Qt::Key_Up},           {VK_RIGHT, Qt::Key_Right},
        {VK_DOWN, Qt::Key_Down},      {VK_INSERT, Qt::Key_Insert},   {VK_DELETE, Qt::Key_Delete},
        {VK_APPS, Qt::Key_Menu},      {VK_MULTIPLY, Qt::Key_Asterisk}, {VK_ADD, Qt::Key_Plus},
        {VK_SUBTRACT, Qt::Key_Minus}, {VK_DECIMAL, Qt::Key_Period},  {VK_DIVIDE, Qt::Key_Slash},
        {VK_OEM_1, Qt::Key_Semicolon}, {VK_OEM_PLUS, Qt::Key_Equal}, {VK_OEM_COMMA, Qt::Key_Comma},
        {VK_OEM_MINUS, Qt::Key_Minus}, {VK_OEM_PERIOD, Qt::Key_Period}, {VK_OEM_2, Qt::Key_Slash},
        {VK_OEM_3, Qt::Key_QuoteLeft}, {VK_OEM_4, Qt::Key_BracketLeft}, {VK_OEM_5, Qt::Key_Backslash},
        {VK_OEM_6, Qt::Key_BracketRight}, {VK_OEM_7, Qt::Key_Apostrophe},
    };
    for (const auto& [v, k] : table) {
        if (v == vk) return k;
    }
    return 0;
}

// ---- painting contexts and control colours ----

bool IsEditClass(const std::string& className) {
    return className == "Edit" || className == "RichEdit20W" || className == "RichEdit20A" || className == "RICHEDIT50W";
}

void ApplyControlColours(WindowData& d) {
    UINT ctl = WM_CTLCOLORSTATIC;
    const std::string& c = d.className;
    if (c == "Edit" && ((d.style & ES_READONLY) || !IsWindowEnabled(d.hwnd))) ctl = WM_CTLCOLORSTATIC;
    else if (IsEditClass(c) || c == "ComboBox") ctl = WM_CTLCOLOREDIT;
    else if (c == "ListBox" || c == "SysTreeView32") ctl = WM_CTLCOLORLISTBOX;
    else if (c == "Button" && ((d.style & BS_TYPEMASK) == BS_PUSHBUTTON || (d.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)) ctl = WM_CTLCOLORBTN;
    else if (c == "ScrollBar") ctl = WM_CTLCOLORSCROLLBAR;
    ApplyCtlColor(d, ctl);
}

void ApplyCtlColor(WindowData& d, UINT ctlMsg) {
    HWND parent = d.parent;
    QWidget* w = d.client;
    if (!parent || !w) return;
    DcData attrs;
    attrs.st.font = d.font;
    attrs.st.bkMode = OPAQUE;
    attrs.st.bk = GetSysColor(COLOR_WINDOW);
    attrs.st.text = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF text0 = attrs.st.text, bk0 = attrs.st.bk;
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        Platform::SendMessage(parent, ctlMsg, reinterpret_cast<WPARAM>(DcHandle(&attrs)), static_cast<LPARAM>(d.hwnd)));
    if (!Data(d.hwnd)) return;
    QPalette pal = w->palette();
    QPalette before = pal;
    bool changed = attrs.st.text != text0 || brush || attrs.st.bk != bk0;
    if (!changed && !w->property("vxColoured").toBool()) return;
    QColor text = TextColor(ToQColor(attrs.st.text));
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    COLORREF bc;
    if (brush && BrushColor(brush, bc)) {
        QColor bg = ToQColor(bc);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
            pal.setColor(role, bg);
        if (!w->autoFillBackground()) w->setAutoFillBackground(true);
    } else if (brush || attrs.st.bkMode == TRANSPARENT) {
        if (w->autoFillBackground()) w->setAutoFillBackground(false);
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Window, Qt::transparent);
    } else if (attrs.st.text != text0 && attrs.st.bk != bk0) {
        // A text colour and a background colour but no brush: the fields the control fills
        // itself (a read-only edit or a date coloured as a static) take that background, so
        // that a light text is never left on the plain white.
        if (w->autoFillBackground()) w->setAutoFillBackground(false);
        const QColor bg = ToQColor(attrs.st.bk);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
            pal.setColor(role, bg);
    } else {
        // No brush: the plain background, also where an earlier skin gave one.
        if (w->autoFillBackground()) w->setAutoFillBackground(false);
        const QPalette plain = QApplication::palette(w);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
            pal.setColor(role, plain.color(role));
    }
    w->setProperty("vxColoured", true);
    if (pal != before) {
        w->setPalette(pal);
        // Asked while painting: the background was filled before the parent gave its colours,
        // so the control paints once more in them.
        QMetaObject::invokeMethod(w, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    }
    // A font the parent selects while colouring reaches static texts and buttons; an edit
    // draws in the font it was given (WM_SETFONT), so a read-only edit coloured as a static
    // (a statement in its fixed-width face) keeps its face.
    if (attrs.st.font && attrs.st.font != d.font && !IsEditClass(d.className)) {
        QFont f = FontOf(attrs.st.font);
        if (f != w->font()) w->setFont(f);
    }
}

}  // namespace UiPrivate

using namespace UiPrivate;

bool FocusComesBack() { return g_focusComingBack > 0; }

HWND KeyboardCameFrom(HWND top) {
    const WindowData* d = Data(top);
    return d && Data(d->focusCameFrom) ? d->focusCameFrom : 0;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowData* d = Data(hwnd);
    if (!d || !ps) return nullptr;
    if (d->paint && !d->paint->begun) {
        PaintContext& pc = *d->paint;
        pc.begun = true;
        pc.dc = MakePaintDc(d->client, pc.rect, d->font);
        ps->hdc = pc.dc;
        ps->rcPaint = FromQRect(pc.rect);
        ps->fErase = Platform::SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(pc.dc), 0) ? FALSE : TRUE;
        return pc.dc;
    }
    // Outside a paint: a context that measures only.
    ps->hdc = MakePainterDc(nullptr, d->font);
    GetClientRect(hwnd, &ps->rcPaint);
    ps->fErase = FALSE;
    return ps->hdc;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL /*erase*/) {
    WindowData* d = Data(hwnd);
    auto* r = static_cast<RegionObj*>(Obj(region));
    if (!d || !r || r->kind != kRegionKind) return RGN_ERROR;
    r->region = d->paint ? d->paint->region : d->pendingUpdate;
    if (r->region.isEmpty()) return NULLREGION;
    return r->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<RECT> GetUpdateParts(HWND hwnd, std::size_t maxParts) {
    CRgn update;
    update.CreateRectRgn(0, 0, 0, 0);
    std::vector<RECT> parts;
    if (GetUpdateRgn(hwnd, update, FALSE) == RGN_ERROR) return parts;
    parts = GetRegionRects(update);
    if (parts.size() > maxParts) parts.assign(1, FromQRect(static_cast<RegionObj*>(Obj(update))->region.boundingRect()));
    return parts;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    WindowData* d = Data(hwnd);
    if (d && d->paint && d->paint->dc == ps->hdc) {
        FreeDc(d->paint->dc);
        d->paint->dc = nullptr;
        return TRUE;
    }
    FreeDc(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    EnsureApplication();
    WindowData* d = Data(hwnd);
    return MakePainterDc(nullptr, d ? d->font : nullptr);
}

int ReleaseDC(HWND, HDC dc) {
    FreeDc(dc);
    return 1;
}

// ---- hooks ----

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc) {
    if (!proc || (idHook != WH_KEYBOARD && idHook != WH_MOUSE && idHook != WH_CALLWNDPROC)) return nullptr;
    auto hook = std::make_shared<Hook>(Hook{idHook, std::move(proc)});
    g_hooks.push_front(hook);
    return reinterpret_cast<HHOOK>(hook.get());
}

BOOL UnhookWindowsHookEx(HHOOK h) {
    for (auto it = g_hooks.begin(); it != g_hooks.end(); ++it) {
        if (reinterpret_cast<HHOOK>(it->get()) == h) {
            g_hooks.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK h, int code, WPARAM w, LPARAM l) {
    auto it = g_hooks.begin();
    for (; it != g_hooks.end(); ++it) {
        if (reinterpret_cast<HHOOK>(it->get()) == h) break;
    }
    if (it == g_hooks.end()) return 0;
    int kind = (*it)->kind;
    for (++it; it != g_hooks.end(); ++it) {
        if ((*it)->kind == kind) {
            std::shared_ptr<Hook> keep = *it;
            return keep->proc(code, w, l);
        }
    }
    return 0;
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    auto key = std::make_pair(modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT), vk);
    auto it = g_hotKeys.find(key);
    if (it != g_hotKeys.end() && IsWindow(it->second.hwnd)) return FALSE;
    if (it != g_hotKeys.end()) UnregisterHotKey(it->second.hwnd, it->second.id);  // its window is gone
    UnregisterHotKey(hwnd, id);
    // Anywhere on the desktop when it allows; within the program in any case.
    g_hotKeys[key] = HotKey{hwnd, id, GrabDesktopHotKey(key.first, vk)};
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
    for (auto it = g_hotKeys.begin(); it != g_hotKeys.end(); ++it) {
        if (it->second.hwnd == hwnd && it->second.id == id) {
            if (it->second.onDesktop) UngrabDesktopHotKey(it->first.first, it->first.second);
            g_hotKeys.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL IsHotKeyOnDesktop(HWND hwnd, int id) {
    for (const auto& [key, hotKey] : g_hotKeys) {
        if (hotKey.hwnd == hwnd && hotKey.id == id) return hotKey.onDesktop;
    }
    return FALSE;
}

// ---- cursor, keys, metrics ----

HCURSOR LoadCursor(int id) {
    static auto* cursors = new std::map<int, QCursor*>;  // shared cursors live as long as the process
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (id) {
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_WAIT: shape = Qt::WaitCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_SIZENWSE: shape = Qt::SizeFDiagCursor; break;
    case IDC_SIZENESW: shape = Qt::SizeBDiagCursor; break;
    case IDC_SIZEWE: shape = Qt::SizeHorCursor; break;
    case IDC_SIZENS: shape = Qt::SizeVerCursor; break;
    case IDC_SIZEALL: shape = Qt::SizeAllCursor; break;
    case IDC_NO: shape = Qt::ForbiddenCursor; break;
    case IDC_HAND: shape = Qt::PointingHandCursor; break;
    default: id = IDC_ARROW; break;
    }
    QCursor*& c = (*cursors)[id];
    if (!c) c = new QCursor(shape);
    return reinterpret_cast<HCURSOR>(c);
}

HCURSOR LoadCursorFromFile(const std::string& path, int hotX, int hotY) {
    QPixmap pm;
    if (!pm.load(ToQ(path))) return nullptr;
    return reinterpret_cast<HCURSOR>(new QCursor(pm, hotX, hotY));
}

HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    QWidget* w = g_cursorWidget;
    if (HWND cap = GetCapture()) w = ClientWidget(cap);
    if (w) {
        if (cursor) w->setCursor(*reinterpret_cast<QCursor*>(cursor));
        else w->setCursor(Qt::BlankCursor);
    }
    return old;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    QPoint p = QCursor::pos();
    pt->x = p.x();
    pt->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    return TRUE;
}

short GetKeyState(int vk) {
    Qt::KeyboardModifiers mods = g_inputModifiers;
    Qt::MouseButtons buttons = g_inputButtons;
    bool down = g_keysDown.count(static_cast<UINT>(vk)) != 0;
    switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int vk) {
    // The desktop's state now, or the state of the input being translated.
    Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    default: break;
    }
    return down ? static_cast<short>(0x8000) : GetKeyState(vk);
}

DWORD GetMessagePos() {
    return static_cast<DWORD>(MAKELPARAM(static_cast<unsigned>(g_lastMessagePos.x()), static_cast<unsigned>(g_lastMessagePos.y())));
}

DWORD GetLastInputTick() { return g_lastInputTick; }

DWORD GetTickCount() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<DWORD>(timer.elapsed());
}

int GetSystemMetrics(int index) {
    QScreen* s = QGuiApplication::primaryScreen();
    QStyle* st = QApplication::style();
    switch (index) {
    case SM_CXSCREEN: return s ? s->geometry().width() : 1024;
    case SM_CYSCREEN: return s ? s->geometry().height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return st ? st->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_SWAPBUTTON: return 0;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return QApplication::startDragDistance();
    case SM_CYVTHUMB: case SM_CXHTHUMB: return st ? st->pixelMetric(QStyle::PM_ScrollBarSliderMin) : 16;
    default: return 0;
    }
}

UINT GetDoubleClickTime() { return static_cast<UINT>(QApplication::doubleClickInterval()); }

}  // namespace Platform
