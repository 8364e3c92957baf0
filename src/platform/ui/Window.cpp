// Window records, creation and destruction, classes, the default window procedure and
// the window operations (show, move, text, parent, z-order, enable, focus, capture,
// invalidation, layered alpha).
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/ShownText.h"
#include "platform/TextCodec.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestSeam.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

// The registries live as long as the process: windows may still be destroyed by
// objects that end after every function-local static.
std::map<std::string, ClassInfo>& Classes() {
    static auto* classes = new std::map<std::string, ClassInfo>;
    return *classes;
}
std::unordered_map<HWND, std::shared_ptr<WindowData>>& Windows() {
    static auto* windows = new std::unordered_map<HWND, std::shared_ptr<WindowData>>;
    return *windows;
}
std::unordered_map<const QObject*, WindowData*>& WidgetMap() {
    static auto* map = new std::unordered_map<const QObject*, WindowData*>;
    return *map;
}

HWND g_capture = 0;
QPointer<QWidget> g_adopt;

}  // namespace

void SetWidgetToAdopt(QWidget* w) { g_adopt = w; }
QWidget* TakeWidgetToAdopt() {
    QWidget* w = g_adopt;
    g_adopt = nullptr;
    return w;
}

void RegisterBuiltinClass(ClassInfo info) {
    std::string name = info.name;
    Classes()[name] = std::move(info);
}

const ClassInfo* FindClass(const std::string& name) {
    auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : &it->second;
}

WindowData* Data(HWND hwnd) {
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second.get();
}

std::shared_ptr<WindowData> Keep(HWND hwnd) {
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

WindowData* DataOfWidget(const QObject* w) {
    auto it = WidgetMap().find(w);
    return it == WidgetMap().end() ? nullptr : it->second;
}

WindowData* NearestWindow(const QObject* w) {
    for (const QObject* o = w; o; o = o->parent()) {
        if (WindowData* d = DataOfWidget(o)) return d;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() && !DataOfWidget(o)) return nullptr;
    }
    return nullptr;
}

QWidget* ClientWidget(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d ? d->client.data() : nullptr;
}

QWidget* ParentWidgetFor(HWND parent) { return ClientWidget(parent); }

void RegisterWidget(QWidget* w, WindowData* data) { WidgetMap()[w] = data; }
void UnregisterWidget(QWidget* w) { WidgetMap().erase(w); }

LRESULT CallProcOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Platform::SendMessage(hwnd, msg, wParam, lParam);
}

void ApplyFrameLayout(WindowData& d) {
    if (d.isNative() || !d.frame || !d.client) return;
    QRect area = d.frame->rect();
    if (auto* f = qobject_cast<QFrame*>(d.frame.data())) area = f->contentsRect();
    if (d.menuBar) {
        int h = d.menuBar->sizeHint().height();
        d.menuBar->setGeometry(area.x(), area.y(), area.width(), h);
        area.setTop(area.top() + h);
    }
    int vw = d.vscroll.shown && d.vscroll.bar ? d.vscroll.bar->sizeHint().width() : 0;
    int hh = d.hscroll.shown && d.hscroll.bar ? d.hscroll.bar->sizeHint().height() : 0;
    if (vw && d.vscroll.bar) d.vscroll.bar->setGeometry(area.right() + 1 - vw, area.y(), vw, area.height() - hh);
    if (hh && d.hscroll.bar) d.hscroll.bar->setGeometry(area.x(), area.bottom() + 1 - hh, area.width() - vw, hh);
    PlaceClient(d, QRect(area.x(), area.y(), std::max(0, area.width() - vw), std::max(0, area.height() - hh)));
}

void SetFrameGeometry(WindowData& d, const QRect& r) {
    QRect g = r;
    if (d.cls && d.cls->naturalHeight) g.setHeight(std::min(g.height(), d.frame->sizeHint().height()));
    if (d.frame->isWindow() && !d.isNative()) {
        // A size the program gives (not the one it has, read back) is what its layout
        // takes. On the screen the window is never larger than the work area shows: what its
        // layout takes more scrolls in it. (A hidden one is fitted as it is shown: laid out
        // at the size it asked for meanwhile.)
        if (g.size() != d.frame->size()) NoteLaidOutSize(d, g.size());
        if (d.frame->isVisible() && !(d.frame->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            g.setSize(g.size().boundedTo(LargestShown(d, g)));
        PlacedWhileAway(d, g);
    }
    d.frame->setGeometry(g);
}

void LayoutAndReport(WindowData& d) {
    if (!d.created || d.destroying || !d.frame) return;
    HWND hwnd = d.hwnd;
    ApplyFrameLayout(d);
    QSize size = d.client->size();
    QPoint pos = d.frame->isWindow() ? d.client->mapToGlobal(QPoint(0, 0)) : d.frame->pos();
    if (pos != d.reportedPos) {
        d.reportedPos = pos;
        Platform::SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
    }
    WindowData* again = Data(hwnd);
    if (!again || size == again->reportedSize) return;
    again->reportedSize = size;
    WPARAM kind = SIZE_RESTORED;
    if (again->frame->isWindow()) {
        if (again->frame->isMinimized()) kind = SIZE_MINIMIZED;
        else if (again->frame->isMaximized()) kind = SIZE_MAXIMIZED;
    }
    Platform::SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(size.width(), size.height()));
}

QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string FromQ(const QString& s) { return s.toStdString(); }
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

namespace {
}  // namespace

QColor TextColor(const QColor& own) {
    ITestSeam* seam = TestSeam();
    const COLORREF all = seam ? seam->TextColour() : CLR_INVALID;
    return all == CLR_INVALID ? own : ToQColor(all);
}

int TitleBarWidth(const QString& title) {
    // The title in a desktop's usual title face (the program's, bold, a little larger),
    // with room for the icon on the left and three buttons on the right.
    constexpr int kIconAndButtons = 140;
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(std::max(font.pixelSize(), 14));
    return QFontMetrics(font).horizontalAdvance(title) + kIconAndButtons;
}
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
QRect ToQRect(const RECT& rc) { return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top); }
RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QString StripMnemonic(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) out += QLatin1Char('&'), ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

void NotifyParentCommand(WindowData& d, UINT code) {
    HWND parent = d.parent ? d.parent : d.owner;
    if (parent) Platform::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(d.id), code), static_cast<LPARAM>(d.hwnd));
}

LRESULT NotifyParent(WindowData& d, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = d.hwnd;
    hdr->idFrom = d.id;
    hdr->code = code;
    HWND parent = d.parent ? d.parent : d.owner;
    if (!parent) return 0;
    return Platform::SendMessage(parent, WM_NOTIFY, d.id, reinterpret_cast<LPARAM>(hdr));
}

}  // namespace UiPrivate

using namespace UiPrivate;

// A procedure installed before the next window's first message: CWindowImpl's object
// must see WM_CREATE.
thread_local WindowProc t_procForNextWindow;
void UiPrivate::SetProcForNextWindow(WindowProc proc) { t_procForNextWindow = std::move(proc); }

// ---- rectangles ------------------------------------------------------------------

BOOL SetRect(RECT* rc, int l, int t, int r, int b) {
    if (!rc) return FALSE;
    *rc = RECT{l, t, r, b};
    return TRUE;
}
BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
BOOL PtInRect(const RECT* rc, POINT pt) {
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
BOOL OffsetRect(RECT* rc, int dx, int dy) {
    if (!rc) return FALSE;
    rc->left += dx, rc->right += dx, rc->top += dy, rc->bottom += dy;
    return TRUE;
}
BOOL InflateRect(RECT* rc, int dx, int dy) {
    if (!rc) return FALSE;
    rc->left -= dx, rc->right += dx, rc->top -= dy, rc->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (IsRectEmpty(a)) { *out = *b; return !IsRectEmpty(b); }
    if (IsRectEmpty(b)) { *out = *a; return TRUE; }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL CopyRect(RECT* out, const RECT* in) {
    if (!out || !in) return FALSE;
    *out = *in;
    return TRUE;
}
void CRect::NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

// ---- classes -----------------------------------------------------------------------

bool RegisterClass(const WNDCLASS& wc) {
    if (wc.lpszClassName.empty()) return false;
    if (const ClassInfo* existing = FindClass(wc.lpszClassName)) {
        if (existing->makeWidget || existing->isDialog) return false;
    }
    ClassInfo info;
    info.name = wc.lpszClassName;
    info.style = wc.style;
    info.proc = wc.lpfnWndProc;
    info.cursor = wc.hCursor;
    info.background = wc.hbrBackground;
    RegisterBuiltinClass(std::move(info));
    return true;
}

HBRUSH SysColorClassBrush(int colorIndex) { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(colorIndex + 1)); }

// ---- creation ----------------------------------------------------------------------

namespace {

LRESULT CallCurrentProc(WindowData& d, HWND h, UINT m, WPARAM w, LPARAM l) {
    RunCallWndProcHooks(h, m, w, l);
    WindowProc p = d.proc ? d.proc : d.classProc;
    return p ? p(h, m, w, l) : DefWindowProc(h, m, w, l);
}

// The message core's DestroyWindow sends WM_DESTROY and then retires the handle; the
// rest of a window's end happens here: owned windows first, then its own WM_DESTROY,
// its children, WM_NCDESTROY, and the widgets.
// Takes a top-level window off its owner's list.
void ForgetOwner(const WindowData& d) {
    if (WindowData* owner = Data(d.owner)) {
        auto& list = owner->owned;
        list.erase(std::remove(list.begin(), list.end(), d.hwnd), list.end());
    }
}

LRESULT TearDown(HWND hwnd, WPARAM w, LPARAM l) {
    auto keep = Keep(hwnd);
    if (!keep) return 0;
    WindowData& d = *keep;
    d.destroying = true;
    const std::vector<HWND> owned = d.owned;
    for (HWND h : owned) Platform::DestroyWindow(h);
    if (g_capture && (g_capture == hwnd || IsChild(hwnd, g_capture))) ReleaseCapture();
    if (d.frame && d.ownsWidget) d.frame->hide();
    LRESULT result = CallCurrentProc(d, hwnd, WM_DESTROY, w, l);
    std::vector<HWND> children = d.children;
    for (HWND c : children) Platform::DestroyWindow(c);
    CallCurrentProc(d, hwnd, WM_NCDESTROY, 0, 0);
    if (d.parent) {
        if (WindowData* parentData = Data(d.parent)) {
            auto& list = parentData->children;
            list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        }
    }
    ForgetOwner(d);
    if (d.menu) DestroyMenu(d.menu);
    d.menu = nullptr;
    if (d.frame) UnregisterWidget(d.frame);
    if (d.client) UnregisterWidget(d.client);
    if (d.frame && d.ownsWidget) d.frame->deleteLater();
    Windows().erase(hwnd);
    return result;
}

// Activation is at once, as callers expect right after showing a window (the desktop
// confirms it later). The window comes on top, with what must stay above it. A window
// the desktop does not show yet gets the desktop's keyboard when it is shown (the toolkit
// asks for it then), unless the trader moved on to another window meanwhile
// (NoteActivation). A hidden window is not activated: the toolkit would keep the request
// until the window is shown again, however long after and however it is shown (the
// trading screen shown without the keyboard after the lock, the lock box over it closed
// while it was hidden).
void ActivateNow(WindowData& d) {
    const QPointer<QWidget> f = d.frame;
    const HWND hwnd = d.hwnd;
    RaiseOnDesktop(d);
    KeepStacking(hwnd);
    if (!Data(hwnd) || !f || !f->isVisible()) return;
    NoteActivatedByProgram(*Data(hwnd));
    NoteActivation(*f);
    f->activateWindow();
    AskDesktopToActivate(*f);
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    QApplication::setActiveWindow(f);
#endif
}

// Asks a top-level window for its size limits and applies them.
void ApplyMinMax(WindowData& d) {
    if (!d.frame || !d.frame->isWindow() || !d.created) return;
    MINMAXINFO mmi;
    mmi.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    mmi.ptMaxSize = mmi.ptMaxTrackSize;
    HWND hwnd = d.hwnd;
    Platform::SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    WindowData* again = Data(hwnd);
    if (!again || !again->frame) return;
    auto clamp = [](LONG v) { return std::max<LONG>(0, std::min<LONG>(v, QWIDGETSIZE_MAX)); };
    // A least size the work area cannot show is the client's, scrolled in the window.
    const QSize least(clamp(mmi.ptMinTrackSize.x), clamp(mmi.ptMinTrackSize.y));
    NoteLeastSize(*again, least);
    again->frame->setMinimumSize(again->isNative() ? least : least.boundedTo(LargestShown(*again, again->frame->geometry())));
    again->frame->setMaximumSize(std::max(clamp(mmi.ptMaxTrackSize.x), 1), std::max(clamp(mmi.ptMaxTrackSize.y), 1));
}

// The kind of top-level window the desktop is told of. A window with an owner is a
// dialog of its owner's (a tool window is one too): the desktop keeps it above the owner
// (X: WM_TRANSIENT_FOR), which it does for no ordinary window.
Qt::WindowType TopLevelType(const WindowData& d) {
    if (d.exStyle & WS_EX_TOOLWINDOW) return Qt::Tool;
    return d.owner ? Qt::Dialog : Qt::Window;
}

// Whether the window's next show activates it. The toolkit reads the attribute into the
// native window only when it makes one, so the native window is told too: on X11 it is
// then mapped with a user time of 0, which no window manager takes as a reason to give it
// the keyboard.
void ShowWithoutActivating(QWidget& f, bool on) {
    f.setAttribute(Qt::WA_ShowWithoutActivating, on);
    if (QWindow* window = f.windowHandle()) window->setProperty("_q_showWithoutActivating", on);
}

void ApplyTopLevelFlags(WindowData& d) {
    QWidget* f = d.frame;
    Qt::WindowFlags flags = TopLevelType(d);
    bool popup = (d.style & WS_POPUP) != 0;
    if (popup && (d.style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    if (d.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (d.exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
    if (d.style & WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
        if (d.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (d.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (d.style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
        flags |= Qt::CustomizeWindowHint;
    }
    f->setWindowFlags(flags);
    if (d.exStyle & WS_EX_NOACTIVATE) ShowWithoutActivating(*f, true);
}

// The toolkit takes a shown top-level window off the screen to change what it is (top-most
// or not, its owner): it is shown again at once, where and as the desktop state had it,
// without the keyboard.
void ChangeTopLevel(WindowData& d, const std::function<void()>& change) {
    QWidget* f = d.frame;
    const bool shown = f->isWindow() && f->isVisible();
    if (shown) HideTopLevel(d);
    change();
    if (!shown || !f->isWindow()) return;
    ShowWithoutActivating(*f, true);
    MapWithoutKeyboard(*f, true);
    NoteShownByProgram(*f);
    ShowTopLevel(d, SW_SHOWNA, false);
}

// An owned top-level window is kept above its owner by the desktop (and shown over it,
// not on its own in the task bar), as the platform's owned windows are.
void KeepAboveOwner(WindowData& d) {
    WindowData* owner = d.owner ? Data(d.owner) : nullptr;
    if (!owner || !owner->frame || !d.frame || !d.frame->isWindow()) return;
    d.frame->winId();
    owner->frame->window()->winId();
    if (QWindow* window = d.frame->windowHandle()) window->setTransientParent(owner->frame->window()->windowHandle());
}

// Makes frame and client widgets of a plain window.
void MakePlainWidgets(WindowData& d, QWidget* parentWidget, bool topLevel) {
    auto* frame = new QFrame(topLevel ? nullptr : parentWidget);
    if (topLevel && parentWidget) frame->setParent(parentWidget->window(), Qt::Window);
    if (d.style & WS_BORDER && !(topLevel && (d.style & WS_CAPTION) == WS_CAPTION)) frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    if (d.exStyle & WS_EX_CLIENTEDGE) frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else if (d.exStyle & WS_EX_STATICEDGE) frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* client = new QWidget(frame);
    client->setFocusPolicy(Qt::NoFocus);
    client->setMouseTracking(true);
    client->setAttribute(Qt::WA_NoSystemBackground, false);
    frame->setMouseTracking(true);
    // A transparent child (a drawing laid over a control) leaves the mouse to what is below.
    if (!topLevel && (d.exStyle & WS_EX_TRANSPARENT)) {
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        client->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    d.frame = frame;
    d.client = client;
}

}  // namespace

HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& text, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR id, void* createParam) {
    EnsureApplication();
    const ClassInfo* cls = FindClass(className);
    if (!cls) return 0;
    bool child = (style & WS_CHILD) != 0;
    if (child && !Data(parent)) return 0;
    if (parent == GetDesktopWindow()) parent = 0;

    auto d = std::make_shared<WindowData>();
    d->className = className;
    d->cls = cls;
    d->style = style;
    d->exStyle = exStyle;
    d->id = child ? id : 0;
    d->parent = child ? parent : 0;
    d->owner = child ? 0 : (parent ? GetAncestor(parent, GA_ROOT) : 0);
    d->classProc = cls->proc;
    d->text = text;
    d->cursor = cls->cursor;
    d->font = nullptr;

    QWidget* parentWidget = child ? ParentWidgetFor(parent) : (d->owner ? Data(d->owner)->frame.data() : nullptr);
    if (cls->makeWidget) {
        QWidget* adopt = g_adopt;
        QWidget* w = cls->makeWidget(*d, child ? parentWidget : nullptr);
        if (adopt && w == adopt) d->ownsWidget = false;
        if (!child && parentWidget) w->setParent(parentWidget->window(), Qt::Window);
        d->frame = w;
        d->client = w;
    } else {
        MakePlainWidgets(*d, parentWidget, !child);
    }
    if (!child) ApplyTopLevelFlags(*d);
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = 400, height = 300;
    SetFrameGeometry(*d, QRect(x, y, std::max(0, width), std::max(0, height)));
    if (style & WS_VSCROLL) UpdateWindowScrollBar(*d, SB_VERT);
    if (style & WS_HSCROLL) UpdateWindowScrollBar(*d, SB_HORZ);
    ApplyFrameLayout(*d);
    if (!child) d->frame->setWindowTitle(StripMnemonic(ToQ(text)));
    if (style & WS_DISABLED) {
        if (child) d->frame->setEnabled(false);
        else d->topDisabled = true;
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = createParam;
    cs.hwndParent = parent;
    cs.id = id;
    cs.x = x, cs.y = y, cs.cx = width, cs.cy = height;
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.name = text;
    cs.className = className;

    WindowData* dp = d.get();
    LRESULT createResult = 0;
    std::shared_ptr<WindowData> pending = d;
    WindowProc coreProc = [dp, &pending, &cs, &createResult](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE && !dp->hwnd) {
            dp->hwnd = h;
            Windows()[h] = std::move(pending);
            RegisterWidget(dp->frame, dp);
            if (dp->client != dp->frame) RegisterWidget(dp->client, dp);
            if (dp->parent) {
                if (WindowData* p = Data(dp->parent)) p->children.push_back(h);
            }
            if (WindowData* o = Data(dp->owner)) o->owned.push_back(h);
            l = reinterpret_cast<LPARAM>(&cs);
            RunCallWndProcHooks(h, m, w, l);
            WindowProc p = dp->proc ? dp->proc : dp->classProc;
            createResult = p ? p(h, m, w, l) : DefWindowProc(h, m, w, l);
            return createResult;
        }
        if (m == WM_DESTROY) return TearDown(h, w, l);
        RunCallWndProcHooks(h, m, w, l);
        WindowProc p = dp->proc ? dp->proc : dp->classProc;
        return p ? p(h, m, w, l) : DefWindowProc(h, m, w, l);
    };
    // A procedure installed by the creator (CWindowImpl) sees WM_CREATE already.
    d->proc = std::move(t_procForNextWindow);
    t_procForNextWindow = nullptr;
    HWND hwnd = Platform::CreateWindow(std::move(coreProc));
    if (!Data(hwnd)) return 0;
    if (createResult == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    dp->created = true;
    ApplyMinMax(*dp);
    if (!Data(hwnd)) return 0;
    LayoutAndReport(*dp);
    if (cls->afterCreate && Data(hwnd)) cls->afterCreate(*dp);
    if (Data(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return Data(hwnd) ? hwnd : 0;
}

LRESULT CallWindowProc(const WindowProc& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

WindowProc SetWindowProc(HWND hwnd, WindowProc proc) {
    WindowData* d = Data(hwnd);
    if (!d) return {};
    WindowProc old = d->proc ? d->proc : d->classProc;
    d->proc = std::move(proc);
    return old;
}

WindowProc GetWindowProc(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d) return {};
    return d->proc ? d->proc : d->classProc;
}

WindowProc GetClassWindowProc(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d ? d->classProc : WindowProc{};
}

std::string GetClassName(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d ? d->className : std::string();
}

// ---- default procedure ---------------------------------------------------------------

namespace {

void EraseWithBrush(HWND hwnd, HDC dc, HBRUSH brush) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    COLORREF color;
    if (BrushColor(brush, color)) {
        if (reinterpret_cast<std::uintptr_t>(brush) <= 64) FillRect(dc, &rc, GetSysColorBrush(static_cast<int>(reinterpret_cast<std::uintptr_t>(brush)) - 1));
        else FillRect(dc, &rc, brush);
    }
}

LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
    if (!buffer || size == 0) return 0;
    std::size_t n = Utf8PrefixLength(text, static_cast<std::size_t>(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
    reinterpret_cast<char*>(buffer)[n] = 0;
    return static_cast<LRESULT>(n);
}

// The icons of a window are kept on its frame; a top-level frame shows them in its title
// bar and task entry (the small and the big one in one icon).
LRESULT WindowIcon(WindowData& d, bool set, WPARAM which, LPARAM icon) {
    if (!d.frame) return 0;
    const char* key = which == ICON_BIG ? "vxIconBig" : "vxIconSmall";
    const LRESULT before = static_cast<LRESULT>(d.frame->property(key).toULongLong());
    if (!set) return before;
    d.frame->setProperty(key, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(icon)));
    if (d.frame->isWindow()) {
        QIcon shown;
        for (const char* k : {"vxIconSmall", "vxIconBig"}) {
            if (const QImage* image = ImageOfBitmap(reinterpret_cast<HBITMAP>(d.frame->property(k).toULongLong())))
                shown.addPixmap(QPixmap::fromImage(*image));
        }
        d.frame->setWindowIcon(shown);
    }
    return before;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool native = MarkDefaultForNativeEvent(hwnd, msg);
    WindowData* d = Data(hwnd);
    if (!d) return 0;
    switch (msg) {
    case WM_PAINT:
        if (!d->isNative() && d->paint && !d->paint->begun) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_ERASEBKGND:
        if (d->isNative() || !d->cls->background) return 0;
        EraseWithBrush(hwnd, reinterpret_cast<HDC>(wParam), d->cls->background);
        return 1;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT: {
        d->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (d->frame && d->frame->isWindow()) d->frame->setWindowTitle(StripMnemonic(ToQ(d->text)));
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(d->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(d->text.size());
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        if (d->client) {
            d->client->setFont(FontOf(d->font));
            if (lParam) d->client->update();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_SETICON:
    case WM_GETICON:
        return WindowIcon(*d, msg == WM_SETICON, wParam, lParam);
    case WM_CONTEXTMENU:
        if (d->parent) return Platform::SendMessage(d->parent, msg, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (!d->isNative() && d->parent) return Platform::SendMessage(d->parent, msg, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        if (d->parent && !native) {
            if (Platform::SendMessage(d->parent, msg, wParam, lParam)) return TRUE;
        }
        if (d->client && d->cursor) SetCursor(d->cursor);
        else if (d->client && !d->isNative()) d->client->unsetCursor();
        return FALSE;
    case WM_RBUTTONUP: {
        // The right button's release asks for the context menu, at the pointer.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        Platform::SendMessage(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)) {
            Platform::SendMessage(hwnd, WM_CONTEXTMENU, hwnd, -1);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCHITTEST: {
        // A point of the screen outside the window is nowhere on it.
        RECT window;
        GetWindowRect(hwnd, &window);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return PtInRect(&window, at) ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETREDRAW:
        if (d->frame) d->frame->setUpdatesEnabled(wParam != 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: Platform::SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_PRINTCLIENT:
        return 0;
    default:
        if (msg >= OCM__BASE + WM_CTLCOLORMSGBOX && msg <= OCM__BASE + WM_CTLCOLORSTATIC) {
            return DefWindowProc(hwnd, msg - OCM__BASE, wParam, lParam);
        }
        return 0;
    }
}

// ---- styles and ids --------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    WindowData* d = Data(hwnd);
    if (!d) return 0;
    switch (index) {
    case GWL_STYLE: {
        DWORD s = d->style & ~WS_VISIBLE;
        if (d->frame && !d->frame->isHidden()) s |= WS_VISIBLE;
        return static_cast<LONG_PTR>(s);
    }
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(d->exStyle);
    case GWL_ID: return static_cast<LONG_PTR>(d->id);
    case GWLP_USERDATA: return d->userData;
    case DWLP_MSGRESULT: return d->msgResult;
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    WindowData* d = Data(hwnd);
    if (!d) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        DWORD s = static_cast<DWORD>(value);
        DWORD changed = s ^ static_cast<DWORD>(old);
        d->style = s;
        if (changed & WS_VISIBLE) ShowWindow(hwnd, (s & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        if (changed & WS_DISABLED) EnableWindow(hwnd, (s & WS_DISABLED) ? FALSE : TRUE);
        if (changed & (WS_VSCROLL | WS_HSCROLL)) {
            ShowScrollBar(hwnd, SB_VERT, (s & WS_VSCROLL) != 0);
            ShowScrollBar(hwnd, SB_HORZ, (s & WS_HSCROLL) != 0);
        }
        Platform::SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
        break;
    }
    case GWL_EXSTYLE: {
        DWORD changed = static_cast<DWORD>(value) ^ d->exStyle;
        d->exStyle = static_cast<DWORD>(value);
        if ((changed & WS_EX_TOPMOST) && d->frame && d->frame->isWindow()) {
            SetWindowPos(hwnd, (d->exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        Platform::SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), 0);
        break;
    }
    case GWL_ID: d->id = static_cast<UINT_PTR>(value); break;
    case GWLP_USERDATA: d->userData = value; break;
    case DWLP_MSGRESULT: d->msgResult = value; break;
    default: return 0;
    }
    return old;
}

DWORD GetWindowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
DWORD GetWindowExStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE)); }
int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtr(hwnd, GWL_ID)); }
int SetDlgCtrlID(HWND hwnd, int id) { return static_cast<int>(SetWindowLongPtr(hwnd, GWL_ID, id)); }

// ---- visibility, enable, geometry -------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
    auto keep = Keep(hwnd);
    if (!keep || !keep->frame) return FALSE;
    WindowData& d = *keep;
    QWidget* f = d.frame;
    // The desktop brought the window back from minimised (SC_RESTORE's default handling):
    // only the windows it owns are left to bring back, and the desktop chose which window
    // has the keyboard.
    if (cmd == SW_RESTORE && d.desk.restoredByDesktop) {
        RestoredByDesktop(d);
        return TRUE;
    }
    // A top-level window whose owner was hidden and shown again is neither shown nor
    // hidden for Qt (owned windows are not shown with their owner): only whether it is on
    // the screen tells whether this shows it.
    bool wasVisible = f->isWindow() ? f->isVisible() : !f->isHidden();
    if (cmd == SW_HIDE) {
        ForgetHeldBack(hwnd);
        if (wasVisible) {
            Platform::SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if (d.frame && d.frame->isWindow()) HideTopLevel(d);
            if (d.frame) d.frame->hide();
        }
        d.style &= ~WS_VISIBLE;
        return wasVisible;
    }
    // A window raised while the screen is locked shows once it is unlocked.
    if (HoldBackWhileLocked(d)) return FALSE;
    if (!wasVisible) Platform::SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!d.frame) return wasVisible;
    if (!wasVisible) ApplyMinMax(d);
    if (!wasVisible) KeepAboveOwner(d);
    if (!wasVisible && f->isWindow() && (d.style & WS_CAPTION) == WS_CAPTION && !f->isMaximized()) {
        // Wide enough for its title: a narrow dialog's title bar would cut it to "错…".
        const int wanted = TitleBarWidth(f->windowTitle());
        if (!f->windowTitle().isEmpty() && f->width() < wanted) {
            RECT rc{};
            GetWindowRect(hwnd, &rc);  // where the window was placed, it stays
            SetWindowPos(hwnd, 0, 0, 0, wanted, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (!d.frame) return wasVisible;
    d.style |= WS_VISIBLE;
    // A window minimized is not activated: a window manager brings an iconic window it is
    // asked to activate back onto the screen.
    const bool minimizing = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
    bool noActivate = cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWNA || minimizing || (d.exStyle & WS_EX_NOACTIVATE);
    // The desktop maximised the window itself (SC_MAXIMIZE's default handling): it chose
    // which window has the keyboard. A window manager may maximise a window again as it maps
    // it (metacity, the trading screen shown again after the lock) while the program gives
    // the keyboard to another.
    const bool maximisedByDesktop = cmd == SW_SHOWMAXIMIZED && d.desk.maximiseAsked;
    if (f->isWindow()) {
        ShowWithoutActivating(*f, noActivate);
        if (!wasVisible) {
            MapWithoutKeyboard(*f, noActivate);
            if (!minimizing) MapInNormalState(*f);
            NoteShownByProgram(*f);
        }
        // Its state and place, as the one record of them gives them back.
        ShowTopLevel(d, cmd, wasVisible);
        // Shown, it comes on top (a desktop without a window manager would leave it
        // where it was in the stack, under the window it belongs to).
        if (!noActivate && !maximisedByDesktop) {
            ActivateNow(d);
        } else if (!wasVisible) {
            RaiseOnDesktop(d);
            KeepStacking(hwnd);
        }
    } else {
        f->show();
    }
    if (WindowData* again = Data(hwnd)) LayoutAndReport(*again);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d && d->frame && d->frame->isVisible();
}
BOOL IsIconic(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d && d->frame && d->frame->isWindow() && d->frame->isMinimized() && !d->desk.hiddenMinimised;
}
BOOL IsShownOnDesktop(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d && d->frame && d->frame->isWindow() && d->frame->isVisible() && !d->frame->isMinimized() &&
           ShownByTheDesktop(*d->frame);
}
BOOL IsZoomed(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d && d->frame && d->frame->isWindow() && d->frame->isMaximized();
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowData* d = Data(hwnd);
    if (!d) return FALSE;
    BOOL wasDisabled = (d->style & WS_DISABLED) ? TRUE : FALSE;
    if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
    if (enable) d->style &= ~WS_DISABLED;
    else d->style |= WS_DISABLED;
    if (d->frame && !d->frame->isWindow()) d->frame->setEnabled(enable != 0);
    else d->topDisabled = !enable;
    if (!enable && (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) && d->frame && !d->frame->isWindow()) {
        if (QWidget* fw = QApplication::focusWidget()) fw->clearFocus();
    }
    Platform::SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d && !(d->style & WS_DISABLED);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame) return FALSE;
    ApplyMinMax(*d);
    if (!d->frame) return FALSE;
    SetFrameGeometry(*d, QRect(x, y, std::max(0, w), std::max(0, h)));
    LayoutAndReport(*d);
    if (repaint) {
        if (WindowData* again = Data(hwnd)) again->frame->update();
    }
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame) return FALSE;
    QWidget* f = d->frame;
    if (!(flags & SWP_NOZORDER)) {
        if (f->isWindow() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
            bool top = after == HWND_TOPMOST;
            if (top) d->exStyle |= WS_EX_TOPMOST;
            else d->exStyle &= ~WS_EX_TOPMOST;
            bool visible = f->isVisible();
            // Flags set again unchanged would remap the window for nothing (and race the
            // X server's map of it).
            const bool wasTop = f->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (top != wasTop && (f->testAttribute(Qt::WA_WState_Created) || !visible))
                ChangeTopLevel(*d, [f, top] { f->setWindowFlag(Qt::WindowStaysOnTopHint, top); });
        } else if (after == HWND_TOP) {
            if (f->isWindow()) {
                RaiseOnDesktop(*d);
                KeepStacking(hwnd);
            } else {
                f->raise();
            }
            d = Data(hwnd);
            if (!d || !d->frame) return FALSE;
        } else if (after == HWND_BOTTOM) {
            f->lower();
        } else if (WindowData* a = Data(after)) {
            if (a->frame && a->frame->parentWidget() == f->parentWidget()) f->stackUnder(a->frame);
        }
        if (d->parent && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
            if (WindowData* p = Data(d->parent)) {
                auto& list = p->children;
                list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
                if (after == HWND_TOP) list.insert(list.begin(), hwnd);
                else if (after == HWND_BOTTOM) list.push_back(hwnd);
                else {
                    auto it = std::find(list.begin(), list.end(), after);
                    list.insert(it == list.end() ? list.end() : it + 1, hwnd);
                }
            }
        }
    }
    if (!(flags & SWP_NOSIZE)) ApplyMinMax(*d);
    if (!d->frame) return FALSE;
    QRect g = f->geometry();
    if (!(flags & SWP_NOMOVE)) g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE)) g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (g != f->geometry()) SetFrameGeometry(*d, g);
    if (flags & SWP_FRAMECHANGED) ApplyFrameLayout(*d);
    LayoutAndReport(*d);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rc) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !rc) return FALSE;
    QPoint tl = d->frame->isWindow() ? d->frame->geometry().topLeft() : d->frame->mapToGlobal(QPoint(0, 0));
    *rc = RECT{tl.x(), tl.y(), tl.x() + d->frame->width(), tl.y() + d->frame->height()};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client || !rc) return FALSE;
    *rc = RECT{0, 0, d->client->width(), d->client->height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client || !pt) return FALSE;
    QPoint g = d->client->mapToGlobal(QPoint(pt->x, pt->y));
    pt->x = g.x(), pt->y = g.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client || !pt) return FALSE;
    QPoint c = d->client->mapFromGlobal(QPoint(pt->x, pt->y));
    pt->x = c.x(), pt->y = c.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        if (from) ClientToScreen(from, &pts[i]);
        if (to) ScreenToClient(to, &pts[i]);
    }
    POINT a{0, 0};
    if (from) ClientToScreen(from, &a);
    if (to) ScreenToClient(to, &a);
    return MAKELPARAM(a.x, a.y);
}

RECT WindowRectIn(HWND window, HWND in) {
    RECT rc{};
    GetWindowRect(window, &rc);
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    MapWindowPoints(0, in, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND WindowFromPoint(POINT pt) {
    QWidget* w = QApplication::widgetAt(QPoint(pt.x, pt.y));
    WindowData* d = w ? NearestWindow(w) : nullptr;
    return d ? d->hwnd : 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    WindowData* d = Data(parent);
    if (!d) return 0;
    for (HWND c : d->children) {
        WindowData* cd = Data(c);
        if (cd && cd->frame && !cd->frame->isHidden() && cd->frame->geometry().contains(QPoint(pt.x, pt.y))) return c;
    }
    RECT rc;
    GetClientRect(parent, &rc);
    return PtInRect(&rc, pt) ? parent : 0;
}

// ---- text -----------------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, const std::string& text) {
    // A window shows its text whole: a NUL from a file or the wire would end the C string
    // the message carries, and control bytes would show as nothing.
    const std::string shown = ShownText(text);
    return Platform::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str())) ? TRUE : FALSE;
}

std::string GetWindowText(HWND hwnd) {
    // A short text (most are) is read with one message: it is whole when it left room for
    // the longest character (a longer text is cut at a character's end).
    char shortText[128];
    const LRESULT copied =
        Platform::SendMessage(hwnd, WM_GETTEXT, sizeof shortText, reinterpret_cast<LPARAM>(shortText));
    if (copied >= 0 && copied < static_cast<LRESULT>(sizeof shortText) - 4) {
        return std::string(shortText, static_cast<std::size_t>(copied));
    }
    LRESULT n = Platform::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return std::string();
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    LRESULT got = Platform::SendMessage(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<std::size_t>(std::max<LRESULT>(0, got)));
    return buf;
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(Platform::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemText(HWND dlg, int id, const std::string& text) { return SetWindowText(GetDlgItem(dlg, id), text); }
std::string GetDlgItemText(HWND dlg, int id) { return GetWindowText(GetDlgItem(dlg, id)); }
BOOL SetDlgItemInt(HWND dlg, int id, int value, BOOL isSigned) {
    std::string t = isSigned ? std::to_string(value) : std::to_string(static_cast<unsigned>(value));
    return SetDlgItemText(dlg, id, t);
}
int GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned) {
    std::string t = GetDlgItemText(dlg, id);
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool neg = false;
    if (isSigned && i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    long long v = 0;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v < (1LL << 33)) v = v * 10 + (t[i++] - '0'), ++digits;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool good = digits > 0 && i == t.size() && v <= (isSigned ? 0x7FFFFFFFLL + (neg ? 1 : 0) : 0xFFFFFFFFLL);
    if (ok) *ok = good ? TRUE : FALSE;
    if (!good) return 0;
    return static_cast<int>(neg ? -v : v);
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM w, LPARAM l) {
    return Platform::SendMessage(GetDlgItem(dlg, id), msg, w, l);
}

// ---- relations ---------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d) return 0;
    return d->parent ? d->parent : d->owner;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame) return 0;
    HWND old = GetParent(hwnd);
    // A top-level window is shown again only when it is on the screen (see ShowWindow).
    bool visible = d->frame->isWindow() ? d->frame->isVisible() : !d->frame->isHidden();
    if (d->parent) {
        if (WindowData* p = Data(d->parent)) {
            auto& list = p->children;
            list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        }
    }
    if (d->style & WS_CHILD) {
        WindowData* np = Data(newParent);
        if (np) {
            d->parent = newParent;
            np->children.insert(np->children.begin(), hwnd);
            d->frame->setParent(np->client);
        } else {
            d->parent = 0;
            d->frame->setParent(nullptr);
        }
    } else {
        ForgetOwner(*d);
        d->owner = newParent;
        WindowData* np = Data(newParent);
        if (np) np->owned.push_back(hwnd);
        const Qt::WindowFlags flags = (d->frame->windowFlags() & ~Qt::WindowType_Mask) | TopLevelType(*d);
        QWidget* f = d->frame;
        QWidget* ownerWidget = np && np->frame ? np->frame->window() : nullptr;
        ChangeTopLevel(*d, [f, ownerWidget, flags] { f->setParent(ownerWidget, flags); });
        return old;
    }
    if (visible) d->frame->show();
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    WindowData* d = Data(hwnd);
    if (!d) return 0;
    if (flags == GA_PARENT) return d->parent;
    HWND h = hwnd;
    while (WindowData* x = Data(h)) {
        if (!x->parent) break;
        h = x->parent;
    }
    if (flags == GA_ROOTOWNER) {
        while (WindowData* x = Data(h)) {
            if (!x->owner) break;
            h = x->owner;
        }
    }
    return h;
}

HWND GetWindow(HWND hwnd, UINT rel) {
    WindowData* d = Data(hwnd);
    if (!d) return 0;
    if (rel == GW_CHILD) return d->children.empty() ? 0 : d->children.front();
    if (rel == GW_OWNER) return d->owner;
    WindowData* p = Data(d->parent);
    if (!p) return 0;
    const auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return 0;
    switch (rel) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return it + 1 == list.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd, GW_CHILD); }

HWND GetDlgItem(HWND dlg, int id) {
    WindowData* d = Data(dlg);
    if (!d) return 0;
    for (HWND c : d->children) {
        WindowData* cd = Data(c);
        if (cd && static_cast<int>(cd->id) == id) return c;
    }
    return 0;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    if (!parent || !hwnd) return FALSE;
    WindowData* d = Data(hwnd);
    while (d && d->parent) {
        if (d->parent == parent) return TRUE;
        d = Data(d->parent);
    }
    return FALSE;
}

std::vector<HWND> GetChildWindows(HWND hwnd) {
    if (hwnd == GetDesktopWindow()) {
        // The desktop's children are the top-level windows, oldest first.
        std::vector<HWND> tops;
        for (const auto& [h, d] : Windows())
            if (d && !d->parent) tops.push_back(h);
        std::sort(tops.begin(), tops.end());
        return tops;
    }
    WindowData* d = Data(hwnd);
    return d ? d->children : std::vector<HWND>{};
}

std::vector<HWND> GetShownTopLevelWindows() { return NotedStacking(); }

HWND GetDesktopWindow() { return static_cast<HWND>(0xFFFF); }  // below every window handle

// ---- focus, activation, capture -----------------------------------------------------------

HWND GetFocus() {
    QWidget* w = QApplication::focusWidget();
    WindowData* d = w ? NearestWindow(w) : nullptr;
    return d ? d->hwnd : 0;
}

HWND SetFocus(HWND hwnd) {
    HWND old = GetFocus();
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return old;
    if (d->destroying) return old;
    QPointer<QWidget> target = d->client.data();
    if (QWidget* proxy = target->focusProxy()) target = proxy;
    QWidget* top = target->window();
    if (top && !top->isActiveWindow() && top->isVisible() && !top->isMinimized() &&
        !top->testAttribute(Qt::WA_ShowWithoutActivating)) {
        // Its top-level window becomes the active one, at once, as SetActiveWindow makes it.
        // A minimised one stays so: a window manager brings a window it is asked to
        // activate back onto the screen (xfwm4 does), and a focus set inside it while it
        // is away (the lock hiding its panes) is no reason to.
        if (WindowData* topData = DataOfWidget(top)) ActivateNow(*topData);
        if (!Data(hwnd) || !target) return old;
    }
    target->setFocus(Qt::OtherFocusReason);
    return old;
}

HWND GetActiveWindow() {
    QWidget* w = QApplication::activeWindow();
    WindowData* d = w ? NearestWindow(w) : nullptr;
    return d ? GetAncestor(d->hwnd, GA_ROOT) : 0;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    WindowData* d = Data(GetAncestor(hwnd, GA_ROOT));
    if (d && d->frame) ActivateNow(*d);
    return old;
}

void HideActivating(HWND hwnd, HWND next) {
    WindowData* d = Data(hwnd);
    WindowData* n = next && next != hwnd && IsWindowVisible(next) && IsWindowEnabled(next) ? Data(GetAncestor(next, GA_ROOT)) : nullptr;
    if (d && d->frame && d->frame->isWindow() && n && n->frame && n->hwnd != hwnd) HandKeyboardOver(*d->frame, *n->frame);
    ShowWindow(hwnd, SW_HIDE);
    if (!n || !IsWindowVisible(next)) return;
    SetActiveWindow(next);
    if ((n = Data(GetAncestor(next, GA_ROOT))) && n->frame) NoteKeyboardGivenBackOnGoing(*n->frame);
}

void SetActiveWindowOnceShown(HWND hwnd) {
    WindowData* d = Data(GetAncestor(hwnd, GA_ROOT));
    if (d && d->frame && !HoldActivationUntilAllShown(*d->frame)) ActivateNow(*d);
}

void BringForwardWithoutKeyboard(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !d->frame->isWindow() || !d->frame->isVisible()) return;
    NoteOnTop(*d);
    RaiseShownWithoutKeyboard(*d->frame);
}

BOOL SetForegroundWindow(HWND hwnd) {
    // A window a modal window blocks brings that window forward (the innermost, the one
    // to be answered first), whether it is on the screen itself or not (put away by the
    // lock): the keyboard goes where the trader can use it.
    WindowData* d = Data(GetAncestor(hwnd, GA_ROOT));
    if (QWidget* blocking = d && d->frame ? BlockingDialogFrame(d->frame) : nullptr) {
        ActivateBlockingWindow(*blocking);
        return TRUE;
    }
    SetActiveWindow(hwnd);
    return Data(hwnd) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
    HWND old = g_capture;
    if (old == hwnd) return old;
    g_capture = Data(hwnd) ? hwnd : 0;
    if (old) Platform::SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(g_capture));
    return old;
}

BOOL ReleaseCapture() {
    HWND old = g_capture;
    g_capture = 0;
    if (old) Platform::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    if (g_capture && !Data(g_capture)) g_capture = 0;
    return g_capture;
}

// ---- painting requests ---------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL /*erase*/) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return FALSE;
    const QRect area = rc ? ToQRect(*rc) : d->client->rect();
    if (ITestSeam* seam = TestSeam()) seam->Invalidated(hwnd, FromQRect(area));
    d->pendingUpdate += area;
    d->client->update(area);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* /*rc*/) { return Data(hwnd) ? TRUE : FALSE; }

BOOL UpdateWindow(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return FALSE;
    if (d->paint) return TRUE;  // painting now
    // Paints at once only what was invalidated, as a row update invalidates one row.
    if (d->client->isVisible() && !d->pendingUpdate.isEmpty()) {
        const QRegion area = d->pendingUpdate;
        d->pendingUpdate = QRegion();
        d->client->repaint(area);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN /*region*/, UINT flags) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return FALSE;
    if (flags & (RDW_INVALIDATE | RDW_ERASE)) InvalidateRect(hwnd, rc, TRUE);
    if (flags & RDW_FRAME && d->frame != d->client) d->frame->update();
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return TRUE;
}

BOOL SetOpaquePaint(HWND hwnd, BOOL opaque) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return FALSE;
    d->client->setAttribute(Qt::WA_OpaquePaintEvent, opaque != FALSE);
    return TRUE;
}

BOOL NotifyVisibility(HWND hwnd, BOOL notify) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame) return FALSE;
    d->notifyVisibility = notify != FALSE;
    d->toldVisible = d->frame->isVisible();
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF /*key*/, BYTE alpha, DWORD flags) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !d->frame->isWindow()) return FALSE;
    if (flags & LWA_ALPHA) d->frame->setWindowOpacity(alpha / 255.0);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !d->frame->isWindow()) return FALSE;
    if (key) *key = 0;
    if (alpha) *alpha = static_cast<BYTE>(std::lround(d->frame->windowOpacity() * 255.0));
    if (flags) *flags = LWA_ALPHA;
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    if (!tme) return FALSE;
    WindowData* d = Data(tme->hwndTrack);
    if (!d) return FALSE;
    d->trackLeave = (tme->dwFlags & TME_LEAVE) && !(tme->dwFlags & TME_CANCEL);
    return TRUE;
}

// ---- CWindow -------------------------------------------------------------------------------

HWND CWindow::Create(const std::string& className, HWND parent, const RECT& rc, const std::string& text, DWORD style,
                     DWORD exStyle, UINT_PTR id, void* param) {
    m_hWnd = CreateWindowEx(exStyle, className, text, style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                            parent, id, param);
    return m_hWnd;
}

BOOL CWindow::DestroyWindow() {
    if (!Platform::DestroyWindow(m_hWnd)) return FALSE;
    m_hWnd = 0;
    return TRUE;
}

void CWindow::SendMessageToDescendants(UINT msg, WPARAM w, LPARAM l, BOOL deep) const {
    for (HWND c : GetChildWindows(m_hWnd)) {
        Platform::SendMessage(c, msg, w, l);
        if (deep) CWindow(c).SendMessageToDescendants(msg, w, l, deep);
    }
}

BOOL CWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD s = GetStyle();
    DWORD n = (s & ~remove) | add;
    if (n == s) return FALSE;
    SetWindowLongPtr(GWL_STYLE, static_cast<LONG_PTR>(n));
    if (swpFlags) SetWindowPos(0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWindow::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD s = GetExStyle();
    DWORD n = (s & ~remove) | add;
    if (n == s) return FALSE;
    SetWindowLongPtr(GWL_EXSTYLE, static_cast<LONG_PTR>(n));
    if (swpFlags) SetWindowPos(0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWindow::ResizeClient(int width, int height, BOOL repaint) {
    RECT wr, cr;
    if (!GetWindowRect(&wr) || !GetClientRect(&cr)) return FALSE;
    int w = width + (wr.right - wr.left) - cr.right;
    int h = height + (wr.bottom - wr.top) - cr.bottom;
    return SetWindowPos(0, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL CWindow::CenterWindow(HWND center) {
    RECT me;
    if (!GetWindowRect(&me)) return FALSE;
    // Over the window, or, where it is off the screen (hidden, minimised), in the work area
    // of the screen it is on.
    RECT area;
    if (center && Platform::IsWindow(center) && Platform::IsWindowVisible(center) && !Platform::IsIconic(center)) {
        Platform::GetWindowRect(center, &area);
    } else if (center && Platform::IsWindow(center) && Platform::GetWindowRect(center, &area)) {
        area = FromQRect(WorkAreaAt(ToQRect(area)));
    } else {
        QScreen* s = QGuiApplication::primaryScreen();
        area = s ? FromQRect(s->availableGeometry()) : RECT{0, 0, 1024, 768};
    }
    int w = me.right - me.left, h = me.bottom - me.top;
    int x = area.left + ((area.right - area.left) - w) / 2;
    int y = area.top + ((area.bottom - area.top) - h) / 2;
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        Platform::ScreenToClient(GetParent(), &p);
        x = p.x, y = p.y;
    }
    return SetWindowPos(0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWindow::ClientToScreen(RECT* rc) const {
    return Platform::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(rc)) &&
           Platform::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(rc) + 1);
}

BOOL CWindow::ScreenToClient(RECT* rc) const {
    return Platform::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(rc)) &&
           Platform::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(rc) + 1);
}

}  // namespace Platform
