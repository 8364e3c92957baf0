// The test driver: window pictures and synthetic input sent through the application, so
// it takes the same way as input from a screen.
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QDateTimeEdit>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <memory>

#include "TestDesktop.h"
#include "UiSeam.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TextPages.h"
#include "platform/ui/UiPrivate.h"
#include "platform/ui/Window.h"

namespace Platform {
namespace Testing {

using namespace UiPrivate;

namespace {

// Finds the widget that gets input at a point. `local` goes in as client coordinates and comes
// back in the found widget's own: for a child at (10, 20), the point (15, 25) becomes (5, 5).
// Where no child lies, the client itself is given and the point stays as it was.
QWidget* TargetAt(WindowData* d, QPoint& local) {
    QWidget* client = d->client;
    QWidget* w = client->childAt(local);
    if (!w) return client;
    local = w->mapFrom(client, local);
    return w;
}

// Joins two ways of naming modifiers: key input passes MOD_ bits with `keys` 0, mouse input passes
// MK_ bits with `mods` 0. The MK_ bits tested here have none for Alt, so Alt comes only through
// `mods`.
Qt::KeyboardModifiers Modifiers(UINT mods, WPARAM keys) {
    Qt::KeyboardModifiers m;
    if ((mods & MOD_SHIFT) || (keys & MK_SHIFT)) m |= Qt::ShiftModifier;
    if ((mods & MOD_CONTROL) || (keys & MK_CONTROL)) m |= Qt::ControlModifier;
    if (mods & MOD_ALT) m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons Buttons(WPARAM keys) {
    Qt::MouseButtons b;
    if (keys & MK_LBUTTON) b |= Qt::LeftButton;
    if (keys & MK_RBUTTON) b |= Qt::RightButton;
    if (keys & MK_MBUTTON) b |= Qt::MiddleButton;
    return b;
}

// The text that goes with a key event, empty where the key writes nothing. Control or Alt
// suppresses it for all keys, so a shortcut never types its letter.
QString KeyText(UINT vk, UINT mods) {
    if (mods & (MOD_CONTROL | MOD_ALT)) return QString();
    bool shift = mods & MOD_SHIFT;
    // Letter key codes equal the ASCII capitals: 'A' is 65, and without Shift 65 + 32 = 97 gives
    // 'a'.
    if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift ? vk : vk + 32));
    // What a shifted digit writes depends on the keyboard layout, so with Shift it falls through
    // to the empty default.
    if (vk >= '0' && vk <= '9' && !shift) return QString(QChar(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return QString(QChar('0' + (vk - VK_NUMPAD0)));
    switch (vk) {
    case VK_SPACE: return QStringLiteral(" ");
    case VK_RETURN: return QStringLiteral("\r");
    // Shift+Tab writes nothing: SendKeyEvent turns it into Backtab, which only moves the focus.
    case VK_TAB: return shift ? QString() : QStringLiteral("\t");
    case VK_BACK: return QStringLiteral("\b");
    case VK_ESCAPE: return QStringLiteral("\x1b");
    case VK_DELETE: return QStringLiteral("\x7f");  // as the X desktop gives it
    case VK_DECIMAL: case VK_OEM_PERIOD: return QStringLiteral(".");
    case VK_SUBTRACT: case VK_OEM_MINUS: return QStringLiteral("-");
    case VK_ADD: return QStringLiteral("+");
    default: return QString();
    }
}

// Makes sure the focus is in the window or one of its children, then gives the widget that holds
// it. It may run the event loop and so program code. Null means the window or its client is gone.
QWidget* KeyTarget(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return nullptr;
    HWND focus = GetFocus();
    // A focus already on a child is left alone, so keys sent to a dialog reach the control that
    // has the focus in it.
    if (focus != hwnd && !IsChild(hwnd, focus)) {
        SetFocus(hwnd);
        ProcessPendingEvents();
    }
    QWidget* fw = QApplication::focusWidget();
    WindowData* fd = fw ? NearestWindow(fw) : nullptr;
    // The toolkit's focus widget counts only if it belongs to this window. Otherwise, as when the
    // focus could not be moved, the key goes straight to the client, or to the widget the client
    // names as its focus proxy.
    if (fd && (fd->hwnd == hwnd || IsChild(hwnd, fd->hwnd))) return fw;
    QWidget* c = d->client;
    return c->focusProxy() ? c->focusProxy() : c;
}

void SendKeyEvent(HWND hwnd, QEvent::Type type, UINT vk, UINT mods, const QString& text) {
    // A key goes up where the focus is now (going down may have moved it).
    QWidget* target = type == QEvent::KeyRelease && QApplication::focusWidget() && NearestWindow(QApplication::focusWidget())
                          ? QApplication::focusWidget()
                          : KeyTarget(hwnd);
    if (!target) return;
    int key = QtKeyFromVirtualKey(vk);
    Qt::KeyboardModifiers m = Modifiers(mods, 0);
    // The toolkit tells keys of the number pad from those of the main block only by this modifier;
    // the second range runs from multiply to divide and takes in add, subtract and decimal.
    if ((vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || (vk >= VK_MULTIPLY && vk <= VK_DIVIDE)) m |= Qt::KeypadModifier;
    // Qt names Shift+Tab as a key of its own, with Shift still set; a plain Tab with Shift would
    // not be taken as a step backwards.
    if (vk == VK_TAB && (mods & MOD_SHIFT)) key = Qt::Key_Backtab;
    QKeyEvent e(type, key, m, text);
    QApplication::sendEvent(target, &e);
}

}  // namespace

// Draws the client area afresh into a new bitmap, which the caller must free with DeleteObject.
// Null when the window has no client or is gone once the pending events have run.
HBITMAP CaptureWindow(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return nullptr;
    ProcessPendingEvents();
    // The controls in the colours their parents give now, as the screen repaints them
    // after a change (a control paints its background before it asks for its colours).
    std::vector<HWND> controls;
    // Handles are collected rather than widget pointers, because applying colours to one control
    // may change others; the loop below looks each handle up again and skips those that are gone.
    for (QWidget* w : d->client->findChildren<QWidget*>())
        if (WindowData* child = DataOfWidget(w); child && child->client == w && child->isNative()) controls.push_back(child->hwnd);
    for (HWND control : controls)
        if (WindowData* child = Data(control)) ApplyControlColours(*child);
    // The window is looked up again, since the steps above may have run code that destroyed it.
    d = Data(hwnd);
    if (!d) return nullptr;
    QImage picture = d->client->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A shaped window (SetWindowRgn) shows only its shape: the rest is transparent.
    const QRegion shape = d->frame ? d->frame->mask() : QRegion();
    if (!shape.isEmpty()) {
        // The mask is in frame coordinates and the picture in client coordinates. With the client
        // at (4, 24) in the frame, picture pixel (0, 0) is tested against the mask at (4, 24).
        const QPoint offset = d->client->mapTo(d->frame, QPoint(0, 0));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (!shape.contains(QPoint(x, y) + offset)) picture.setPixel(x, y, 0);
    }
    return BitmapFromImage(picture);
}

namespace {

// A widget drawn with every text (its own drawing, the controls' texts, also selected
// and disabled ones) in the marker colour; the palettes are put back afterwards.
QImage GrabTextMarked(QWidget* root, COLORREF marker, const std::function<QImage()>& grab) {
    // What is needed to put one widget back. The guarded pointer turns null if the widget dies
    // during the grab, and `own` tells a palette set on the widget from one it inherited.
    struct Kept {
        QPointer<QWidget> widget;
        QPalette palette;
        bool own;
    };
    std::vector<Kept> kept;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the root itself, so it is added, and first: a parent's palette
    // reaches its children, which are then marked in their turn.
    widgets.prepend(root);
    const QColor colour = ToQColor(marker);
    for (QWidget* w : widgets) {
        kept.push_back({w, w->palette(), w->testAttribute(Qt::WA_SetPalette)});
        QPalette marked = w->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText,
                                             QPalette::BrightText, QPalette::PlaceholderText, QPalette::ToolTipText,
                                             QPalette::Link, QPalette::LinkVisited})
                marked.setColor(group, role, colour);
        w->setPalette(marked);
    }
    // Palettes do not reach text that the program paints with its own colours; this shared setting
    // does. It must be on only during the grab, and CLR_INVALID turns it off again.
    UiSeam().textColour = marker;
    const QImage picture = grab();
    UiSeam().textColour = CLR_INVALID;
    // A widget without a palette of its own gets an empty one, which makes it inherit again.
    // Giving it the kept copy would pin the colours and cut it off from later changes in its
    // parent.
    for (const Kept& k : kept)
        if (k.widget) k.widget->setPalette(k.own ? k.palette : QPalette());
    return picture;
}

QImage GrabPopup(QWidget* popup) { return popup->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

}  // namespace

// A capture like CaptureWindow's with the texts in the marker colour, so that a caller can tell
// text pixels from the rest. The caller owns the bitmap.
HBITMAP CaptureWindowTextMarked(HWND hwnd, COLORREF marker) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return nullptr;
    ProcessPendingEvents();
    if (!(d = Data(hwnd))) return nullptr;
    HBITMAP picture = nullptr;
    // The result leaves through the captured `picture`: CaptureWindow runs while the marker is on,
    // which keeps shapes and control colours as in a plain capture. The empty image returned by
    // the lambda is not used.
    GrabTextMarked(d->client, marker, [&] {
        picture = CaptureWindow(hwnd);
        return QImage();
    });
    return picture;
}

// Draws the popup that is open now, such as a menu or a drop-down list, or gives null when there
// is none. Pending events run first, so that a popup just asked for has a chance to appear. The
// caller owns the bitmap.
HBITMAP CaptureOpenPopup() {
    ProcessPendingEvents();
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? BitmapFromImage(GrabPopup(popup)) : nullptr;
}

HBITMAP CaptureOpenPopupTextMarked(COLORREF marker) {
    ProcessPendingEvents();
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? BitmapFromImage(GrabTextMarked(popup, marker, [popup] { return GrabPopup(popup); })) : nullptr;
}

// Closes only the active popup, the one opened last. With none open it just runs the pending
// events.
void CloseOpenPopup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    ProcessPendingEvents();
}

// Keeps one capture, so many pixels can be read from the same moment. The object owns the bitmap
// and frees it at its end. The shape is asked for after the capture, whose event loop may have
// changed it; a failed capture leaves `shaped_` false.
WindowPicture::WindowPicture(HWND hwnd) : bitmap_(CaptureWindow(hwnd)), shaped_(false) {
    if (WindowData* d = bitmap_ ? Data(hwnd) : nullptr) shaped_ = d->frame && !d->frame->mask().isEmpty();
}

WindowPicture::~WindowPicture() {
    if (bitmap_) DeleteObject(bitmap_);
}

// Gives CLR_INVALID without a picture and for pixels that the window's shape cuts away. Alpha is
// looked at only for shaped windows; elsewhere a pixel with alpha 0 is still read as a colour.
COLORREF WindowPicture::Pixel(int x, int y) const {
    if (!bitmap_) return CLR_INVALID;
    const QImage* picture = ImageOfBitmap(bitmap_);
    return shaped_ && picture && picture->valid(x, y) && qAlpha(picture->pixel(x, y)) == 0 ? CLR_INVALID
                                                                                              : GetBitmapPixel(bitmap_, x, y);
}

// Captures the whole window for a single pixel; to read several points, keep one WindowPicture.
COLORREF GetWindowPixel(HWND hwnd, int x, int y) {
    return WindowPicture(hwnd).Pixel(x, y);
}

COLORREF GetShownPixel(HWND hwnd, int x, int y) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return CLR_INVALID;
    ProcessPendingEvents();
    d = Data(hwnd);
    // Checked after the events, which may have hidden, resized or destroyed the window. The far
    // edges are outside: in a client 100 wide, x = 99 is the last column.
    if (!d || !d->client || !d->client->isVisible() || !d->client->rect().contains(x, y)) return CLR_INVALID;
    // The screen's copy of the top-level window (its backing store off-screen, the X
    // server's picture on a display), not a fresh rendering.
    QWidget* top = d->client->window();
    QScreen* screen = top->screen();
    if (!screen) return CLR_INVALID;
    // The grab below is made from the top-level window, so the client point is first moved into
    // that window's coordinates.
    const QPoint at = d->client->mapTo(top, QPoint(x, y));
    const QImage shown = screen->grabWindow(top->winId(), at.x(), at.y(), 1, 1).toImage();
    if (shown.isNull()) return CLR_INVALID;
    const QRgb c = shown.pixel(0, 0);
    // The two colour formats order their bytes differently: a QRgb of 0xFF102030 (red 0x10, blue
    // 0x30) becomes the COLORREF 0x00302010.
    return RGB(static_cast<unsigned>(qRed(c)), static_cast<unsigned>(qGreen(c)), static_cast<unsigned>(qBlue(c)));
}

// The rectangle includes the title bar and borders of a top-level window. It is read after the
// pending events, so a move or resize still under way is counted; an empty rectangle means there
// is no window.
RECT WindowFrameRect(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame) return RECT{};
    ProcessPendingEvents();
    if (!(d = Data(hwnd))) return RECT{};
    return FromQRect(d->frame->frameGeometry());
}

// Prints by the same page painter as the program, with a PDF file as the paper. The margins of 15
// mm leave 180 by 267 mm of an upright A4 page (210 by 297), and 267 by 180 in landscape.
bool PrintTextToPdf(const std::string& text, const std::string& pdfPath, bool landscape) {
    EnsureApplication();
    QPdfWriter pdf(ToQ(pdfPath));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    return PaintTextPages(ToQ(text), &pdf);
}

bool SaveWindowImage(HWND hwnd, const std::string& pngPath) {
    HBITMAP bmp = CaptureWindow(hwnd);
    if (!bmp) return false;
    bool ok = SaveBitmapFile(bmp, pngPath);
    DeleteObject(bmp);
    return ok;
}

HBITMAP CaptureWindowIcon(HWND hwnd, int size) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !d->frame->isWindow()) return nullptr;
    const QIcon icon = d->frame->windowIcon();
    // A window without an icon of its own reports the application's icon. Comparing the cache keys
    // finds that case, and null then means that the window has none of its own.
    if (icon.isNull() || icon.cacheKey() == QApplication::windowIcon().cacheKey()) return nullptr;
    // `size` is an upper wish: the icon may give a smaller picture when it holds no image that
    // large.
    return BitmapFromImage(icon.pixmap(size, size).toImage());
}

// Reads the title back from the X server rather than from the toolkit, so it shows what a window
// manager would see. Empty off X11, for a child window, or when the server gives no answer.
std::string DesktopTitle(HWND hwnd) {
    WindowData* d = Data(hwnd);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!d || !d->frame || !d->frame->isWindow() || !connection) return std::string();
    // Turns a name into the server's number for it, at the cost of one round trip. The 0 lets the
    // server create a name it does not know yet. Replies come from malloc, hence `std::free` as
    // the deleter.
    auto atom = [&](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_window_t window = static_cast<xcb_window_t>(d->frame->winId());
    // The length 4096 counts units of four bytes, so up to 16384 bytes of title are read. A
    // property of another type than UTF8_STRING gives an empty value.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 4096),
                               nullptr),
        &std::free);
    if (!reply) return std::string();
    // The value has no closing zero byte, so its length must be passed along.
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<std::string> EditContextMenuTexts(HWND edit) {
    std::vector<std::string> texts;
    WindowData* d = Data(edit);
    auto* line = d ? qobject_cast<QLineEdit*>(d->client.data()) : nullptr;
    if (!line) return texts;
    // The menu is built but never shown. It belongs to the caller of createStandardContextMenu, so
    // the pointer deletes it, and its actions must be read before that. The texts are taken as the
    // actions hold them, mnemonic marks included.
    std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts.push_back(FromQ(action->text()));
    }
    return texts;
}

namespace {

// The mouse event of a message at a point of the window, and the widget it goes to.
std::unique_ptr<QMouseEvent> MouseEvent(HWND hwnd, UINT msg, int x, int y, WPARAM keys, QWidget*& target) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return nullptr;
    QPoint local(x, y);
    // Must come before TargetAt, which overwrites `local` with the coordinates of the child it
    // finds.
    QPoint global = d->client->mapToGlobal(local);
    target = TargetAt(d, local);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (msg) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress, button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease, button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick, button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress, button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease, button = Qt::RightButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick, button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress, button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease, button = Qt::MiddleButton; break;
    // Other messages, such as WM_MOUSEMOVE, stay a move with no button of their own.
    default: break;
    }
    Qt::MouseButtons buttons = Buttons(keys);
    // Qt counts the button as held during its press and as no longer held during its release,
    // whatever `keys` says: WM_LBUTTONUP with MK_LBUTTON still set gives an event without the left
    // button.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
    return std::make_unique<QMouseEvent>(type, QPointF(local), QPointF(global), button, buttons, Modifiers(0, keys));
}

}  // namespace

// Delivered as the desktop delivers input (a spontaneous event), so a press also gives
// the focus to what it lands on.
static void Deliver(QWidget* target, QMouseEvent* event) {
    // The flag cannot be set through QEvent's public interface; this Qt Test helper class has
    // access to it.
    QSpontaneKeyEvent::setSpontaneous(event);
    // `notify` is called directly because `sendEvent` would clear the spontaneous flag again.
    QCoreApplication::instance()->notify(target, event);
}

// A press on a window of an inactive top-level window activates it first, as the desktop
// does (unless a modal dialog of the program blocks it, or the window takes no keyboard:
// WS_EX_NOACTIVATE). On X11 the desktop's keyboard comes to it too, at the moment of the
// press: another program (a second terminal) that took it earlier keeps nothing of it.
// The program hears of the press first, as it would of a real one, before the events
// that come after it: the loop run while the desktop moves the keyboard may show a window
// activated before the click, which must leave the keyboard where the click put it.
static void ActivateForPress(HWND hwnd, UINT msg) {
    // Moves and releases activate nothing, and of the double clicks only the left one does.
    if (msg != WM_LBUTTONDOWN && msg != WM_RBUTTONDOWN && msg != WM_MBUTTONDOWN && msg != WM_LBUTTONDBLCLK) return;
    const HWND top = GetAncestor(hwnd, GA_ROOT);
    if (!top || !IsWindowEnabled(top)) return;
    if (GetWindowLongPtr(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return;
    if (WindowData* d = Data(top)) NoteInputElsewhere(d->frame, 0);
    GiveDesktopKeyboard(top);
    // Asked only now, because the loop run while the keyboard moved may already have made the
    // window active.
    if (GetActiveWindow() != top) SetActiveWindow(top);
}

// Returns once the event has been handled. The event is built after the activation, so the hit
// test sees the window as it is then; a window destroyed meanwhile gets nothing.
void SendMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
    ActivateForPress(hwnd, msg);
    QWidget* target = nullptr;
    if (auto e = MouseEvent(hwnd, msg, x, y, keys, target)) Deliver(target, e.get());
}

void PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
    // The press activates its window before it is queued: the activation may run the loop
    // while it waits for the desktop, which must not handle the press before it.
    ActivateForPress(hwnd, msg);
    QWidget* target = nullptr;
    // Shared, because the queued function is copied and has to keep the event alive until the loop
    // runs it.
    std::shared_ptr<QMouseEvent> e = MouseEvent(hwnd, msg, x, y, keys, target);
    if (!e) return;
    // The widget is chosen now, not at delivery. If it is deleted while the event waits, the
    // guarded pointer turns null and the event is dropped.
    QPointer<QWidget> receiver(target);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [receiver, e] {
            if (receiver) Deliver(receiver, e.get());
        },
        Qt::QueuedConnection);
}

// The press may destroy the window, as a close button does; the release then finds no window and
// does nothing.
void Click(HWND hwnd, int x, int y) {
    SendMouse(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SendMouse(hwnd, WM_LBUTTONUP, x, y, 0);
}

void ClickCenter(HWND hwnd) {
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) return;
    // A client rectangle starts at (0, 0), so right and bottom are its width and height: 101 by 40
    // is clicked at (50, 20).
    Click(hwnd, rc.right / 2, rc.bottom / 2);
}

// Finds the first piece of text whose link equals `href` exactly and gives a point on it for
// Click. The point holds for the present scroll position; nothing is scrolled into view. `point`
// may be null to ask only whether the link exists.
bool FindHtmlLink(HWND view, const std::string& href, POINT* point) {
    WindowData* d = Data(view);
    auto* browser = d ? qobject_cast<QTextBrowser*>(d->client) : nullptr;
    if (!browser) return false;
    const QString wanted = ToQ(href);
    QTextDocument* doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != wanted) continue;
            QTextCursor cursor(doc);
            cursor.setPosition(fragment.position());
            const QRect first = browser->cursorRect(cursor);
            cursor.setPosition(fragment.position() + fragment.length());
            const QRect last = browser->cursorRect(cursor);
            // Halfway between the cursor places before and after the link text: with left edges 40
            // and 100, x is 70.
            const QPoint middle((first.left() + last.left()) / 2, first.center().y());
            // Cursor rectangles are relative to the viewport, while Click wants coordinates of the
            // whole browser, which include its frame.
            const QPoint client = browser->viewport()->mapTo(browser, middle);
            if (point) *point = POINT{client.x(), client.y()};
            return true;
        }
    }
    return false;
}

void SendWheel(HWND hwnd, int delta, int x, int y) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return;
    QPoint local(x, y);
    QPoint global = d->client->mapToGlobal(local);
    QWidget* target = TargetAt(d, local);
    // `delta` is passed on unchanged, since Windows and Qt both count 120 for a wheel notch,
    // positive away from the user.
    QWheelEvent e(QPointF(local), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void SendKeyDown(HWND hwnd, UINT vk, UINT mods) { SendKeyEvent(hwnd, QEvent::KeyPress, vk, mods, KeyText(vk, mods)); }
void SendKeyUp(HWND hwnd, UINT vk, UINT mods) { SendKeyEvent(hwnd, QEvent::KeyRelease, vk, mods, KeyText(vk, mods)); }

void PressKey(HWND hwnd, UINT vk, UINT mods) {
    SendKeyDown(hwnd, vk, mods);
    SendKeyUp(hwnd, vk, mods);
}

// Returns at once and sends the keys later from a timer, which also ticks inside a menu's own
// loop. It can therefore be called before a step that blocks until the menu closes. `done` gets
// true after the last key, or false when no menu came in time.
void PressKeysInPopupMenus(const std::vector<std::pair<UINT, UINT>>& keys, std::function<void(bool)> done,
                           int timeoutMs) {
    EnsureApplication();
    if (keys.empty()) {
        done(true);
        return;
    }
    auto* timer = new QTimer(qApp);
    // The counters are shared because the function object holds its captures as constants and must
    // keep the counts from tick to tick.
    auto next = std::make_shared<std::size_t>(0);
    auto waited = std::make_shared<int>(0);
    constexpr int kTick = 50;
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* menu = QApplication::activePopupWidget();
        // Counts the time without a menu in ticks: with `timeoutMs` 1000, the twentieth tick in a
        // row without one gives up. Another kind of popup, such as a combo's list, counts as no
        // menu.
        if (!qobject_cast<QMenu*>(menu)) {
            *waited += kTick;
            if (*waited < timeoutMs) return;
            timer->deleteLater();
            timer->stop();
            done(false);
            return;
        }
        *waited = 0;
        // One key for each tick, which leaves the loop time to open a submenu before the next key.
        const auto [vk, mods] = keys[*next];
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            Qt::KeyboardModifiers m = Modifiers(mods, 0);
            QKeyEvent e(type, QtKeyFromVirtualKey(vk), m, KeyText(vk, mods));
            // The popup is asked for again before each event, since the press may open a submenu
            // or close the menu; with none left, the release is dropped.
            if (QWidget* open = QApplication::activePopupWidget()) QApplication::sendEvent(open, &e);
        }
        if (++*next < keys.size()) return;
        // Stopped before `done`, which may run a loop of its own in which the timer must not tick
        // again.
        timer->stop();
        timer->deleteLater();
        done(true);
    });
    timer->start(kTick);
}

void TypeText(HWND hwnd, const std::string& utf8) {
    QString text = ToQ(utf8);
    for (QChar c : text) {
        // Asked anew for each character, because typing one may move the focus, as in fields that
        // jump on when full.
        QWidget* target = KeyTarget(hwnd);
        if (!target) return;
        int key = 0;
        Qt::KeyboardModifiers m;
        // Printable ASCII gets a key code, the capital for letters: 'a' is key 65, and 'A' is key
        // 65 with Shift. Other characters, such as 'é', go with key 0 and are carried by their
        // text alone.
        if (c.unicode() < 0x80 && c.isPrint()) {
            key = c.toUpper().unicode();
            if (c.isUpper()) m |= Qt::ShiftModifier;
        }
        QKeyEvent down(QEvent::KeyPress, key, m, QString(c));
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, m, QString(c));
        QWidget* now = QApplication::focusWidget();
        QApplication::sendEvent(now && NearestWindow(now) ? now : target, &up);
    }
}

// Picks an item as a user would, through the open list, so the program gets its usual notices.
// True means that the item was clicked; what the program made of it is not checked.
bool ChooseComboItem(HWND combo, const std::string& utf8Text) {
    WindowData* d = Data(combo);
    auto* c = d ? qobject_cast<QComboBox*>(d->client.data()) : nullptr;
    if (!c) return false;
    const int index = c->findText(ToQ(utf8Text), Qt::MatchExactly);
    if (index < 0) return false;
    if (!c->view()->isVisible()) {
        // The drop-down button at the combo's right end.
        RECT rc;
        GetClientRect(combo, &rc);
        // Six pixels in from the right edge lies on the button: in a combo 120 wide, x is 114.
        Click(combo, rc.right - 6, rc.bottom / 2);
        ProcessPendingEvents();
    }
    QAbstractItemView* view = c->view();
    if (!view->isVisible()) return false;
    // A person's next click comes later than a double click would: the list takes a
    // release that soon after it opened for the end of the click that opened it.
    RunModalLoopUntil([] { return false; }, QApplication::doubleClickInterval() + 50);
    const QModelIndex item = view->model()->index(index, c->modelColumn(), view->rootIndex());
    // Must come before the item's rectangle is read, since that changes with scrolling and an item
    // out of view could not be clicked.
    view->scrollTo(item);
    QWidget* viewport = view->viewport();
    // The middle of the item's row as the list shows it (an item may be wider than a
    // narrow list).
    const QPoint at(viewport->width() / 2, view->visualRect(item).center().y());
    // The pointer moves onto the item first, so that the list marks it before the click, as it
    // does under a real mouse.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    ProcessPendingEvents();
    return true;
}

namespace {

// A left click at a point of a widget, as a person gives it.
void ClickWidget(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // Goes through `sendEvent`, so unlike Deliver it is not a spontaneous event and does not move
    // the focus.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    ProcessPendingEvents();
}

// The open calendar of a date field, opened with a click on its drop-down button.
QCalendarWidget* OpenCalendar(HWND picker) {
    WindowData* d = Data(picker);
    QDateTimeEdit* edit = d && d->client ? d->client->findChild<QDateTimeEdit*>() : nullptr;
    if (!edit || !edit->calendarPopup()) return nullptr;
    QCalendarWidget* calendar = edit->calendarWidget();
    if (!calendar->isVisible()) {
        RECT rc;
        GetClientRect(picker, &rc);
        Click(picker, rc.right - 6, rc.bottom / 2);
        ProcessPendingEvents();
    }
    return calendar->isVisible() ? calendar : nullptr;
}

// Found by the object name that Qt gives this inner part of its calendar; null if there is none by
// that name.
QTableView* DayTable(QCalendarWidget* calendar) {
    return calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
}

QToolButton* NavigationButton(QCalendarWidget* calendar, const char* name) {
    return calendar->findChild<QToolButton*>(QLatin1String(name));
}

}  // namespace

// Gives the month, the year and then the day names in column order, and leaves the calendar open.
std::vector<std::string> CalendarTexts(HWND picker) {
    std::vector<std::string> texts;
    QCalendarWidget* calendar = OpenCalendar(picker);
    QTableView* table = calendar ? DayTable(calendar) : nullptr;
    if (!table) return texts;
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"})
        if (QToolButton* button = NavigationButton(calendar, name)) texts.push_back(FromQ(button->text()));
    // The first row holds the names of the days of the week.
    const QAbstractItemModel* model = table->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (table->isColumnHidden(column)) continue;
        const QString name = model->index(0, column).data(Qt::DisplayRole).toString();
        if (!name.isEmpty()) texts.push_back(FromQ(name));
    }
    return texts;
}

bool ChooseCalendarDay(HWND picker, int year, int month, int day) {
    QCalendarWidget* calendar = OpenCalendar(picker);
    QTableView* table = calendar ? DayTable(calendar) : nullptr;
    if (!table || !QDate(year, month, day).isValid()) return false;
    // Months get one running number, so years need no case of their own: December 2024 is 24300
    // and January 2025 is 24301.
    const int wanted = year * 12 + month;
    // At most 1200 steps, a hundred years, so the loop also ends when the calendar refuses to go
    // further; the check after it catches that case.
    for (int steps = 0; steps < 1200; ++steps) {
        const int shown = calendar->yearShown() * 12 + calendar->monthShown();
        if (shown == wanted) break;
        QToolButton* arrow = NavigationButton(calendar, shown < wanted ? "qt_calendar_nextmonth" : "qt_calendar_prevmonth");
        if (!arrow) return false;
        ClickWidget(arrow, arrow->rect().center());
    }
    if (calendar->yearShown() * 12 + calendar->monthShown() != wanted) return false;
    // The rows below the names hold six weeks: days of the month before in the first
    // week and of the month after in the last two are passed over.
    const QAbstractItemModel* model = table->model();
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            if (cell.data(Qt::DisplayRole).toString() != QString::number(day)) continue;
            // The same number can stand twice in the grid. A 30 in row 1 belongs to the month
            // before and a 3 in row 6 to the month after; from row 5 on, the month's own days are
            // above 21 and foreign ones at most 14.
            if ((row == 1 && day > 7) || (row >= 5 && day < 15)) continue;
            ClickWidget(table->viewport(), table->visualRect(cell).center());
            return true;
        }
    }
    return false;
}

bool SaveCalendarImage(HWND picker, const std::string& pngPath) {
    QCalendarWidget* calendar = OpenCalendar(picker);
    // The calendar's window is drawn, not just the calendar, so the popup's border is in the
    // picture. The calendar stays open.
    return calendar && calendar->window()->grab().save(ToQ(pngPath), "PNG");
}

// Works the bar through the toolkit's slider actions instead of aiming at its arrows. False for a
// missing or hidden bar and for a code not handled here; `pos` counts only for SB_THUMBTRACK.
bool ScrollBarAction(HWND hwnd, int bar, int code, int pos) {
    ScrollState* st = ScrollOf(hwnd, bar);
    QScrollBar* sb = st ? st->bar.data() : nullptr;
    if (!sb || !sb->isVisible()) return false;
    QPoint inside(sb->width() / 2, sb->height() / 2);
    auto release = [&] {
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(inside), QPointF(sb->mapToGlobal(inside)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sb, &up);
    };
    if (code == SB_THUMBTRACK) {
        // The slider must be down before it moves, so that the move is reported as a drag; letting
        // it go afterwards reports the end of the drag.
        sb->setSliderDown(true);
        sb->setSliderPosition(pos);  // moves as a drag does (SliderMove)
        release();
        sb->setSliderDown(false);
        return true;
    }
    QAbstractSlider::SliderAction action;
    switch (code) {
    // The codes for left and right have the same values as those for up and down, so these cases
    // serve horizontal bars too.
    case SB_LINEUP: action = QAbstractSlider::SliderSingleStepSub; break;
    case SB_LINEDOWN: action = QAbstractSlider::SliderSingleStepAdd; break;
    case SB_PAGEUP: action = QAbstractSlider::SliderPageStepSub; break;
    case SB_PAGEDOWN: action = QAbstractSlider::SliderPageStepAdd; break;
    case SB_TOP: action = QAbstractSlider::SliderToMinimum; break;
    case SB_BOTTOM: action = QAbstractSlider::SliderToMaximum; break;
    default: return false;
    }
    sb->triggerAction(action);
    release();
    return true;
}

std::string HoverForToolTip(HWND hwnd, int x, int y) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client) return std::string();
    // Cleared first, so an empty result means that this hover brought no text, not that an older
    // one was left over.
    UiSeam().lastToolTip.clear();
    QPoint local(x, y);
    QPoint global = d->client->mapToGlobal(local);
    QWidget* target = TargetAt(d, local);
    QHelpEvent e(QEvent::ToolTip, local, global);
    QApplication::sendEvent(target, &e);
    return UiSeam().lastToolTip;
}

void MinimizeFromTitleBar(HWND hwnd) {
    WindowData* d = Data(hwnd);
    // The minimized flag is added to the state, so a maximized window is still known as maximized
    // while it is minimized.
    if (d && d->frame && d->frame->isWindow()) d->frame->setWindowState(d->frame->windowState() | Qt::WindowMinimized);
}

void MaximizeFromTitleBar(HWND hwnd) {
    WindowData* d = Data(hwnd);
    // Replaces the whole state, so a minimized window also comes back up.
    if (d && d->frame && d->frame->isWindow()) d->frame->setWindowState(Qt::WindowMaximized);
}

void RestoreFromTitleBar(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (d && d->frame && d->frame->isWindow()) d->frame->setWindowState(Qt::WindowNoState);
}

std::vector<HWND> DesktopStackingOrder() {
    std::vector<HWND> order;
    // Off X11 there is no server to ask, so the order that the platform layer has noted is used.
    if (!DesktopStack(order)) order = NotedStacking();
    return order;
}

bool ShownByDesktop(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d && d->frame && d->frame->isVisible() && ShownByTheDesktop(*d->frame);
}

bool WhollyShown(HWND hwnd) {
    WindowData* d = Data(hwnd);
    // The match must be exact: a frame of 100 rows with 99 visible gives false.
    return d && d->frame && d->frame->isVisible() && d->frame->visibleRegion() == QRegion(d->frame->rect());
}

HWND DesktopKeyboardWindow() { return DesktopKeyboard(); }

// Runs the loop until the X server and the program agree on which window has the keyboard, for at
// most about two seconds. It ends at once when the keyboard is with no window of the program. The
// caller is not told if the time ran out.
void SettleDesktopKeyboard() {
    QElapsedTimer waited;
    waited.start();
    for (HWND desktop = DesktopKeyboard(); desktop && desktop != GetActiveWindow() && waited.elapsed() < 2000;
         desktop = DesktopKeyboard())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

HWND DesktopOwner(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->frame || !d->frame->isWindow()) return 0;
    // On X11 the window the X server has as its WM_TRANSIENT_FOR, elsewhere the toolkit's
    // transient parent.
    WId owner = 0;
    if (xcb_connection_t* connection = X11Connection()) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, static_cast<xcb_window_t>(d->frame->winId()),
                                                    XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr),
            &std::free);
        // The property holds one window number of 32 bits; a window without an owner has no such
        // property, the length is then 0 and `owner` stays 0.
        if (reply && xcb_get_property_value_length(reply.get()) == 4)
            owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    } else if (const QWindow* window = d->frame->windowHandle(); window && window->transientParent()) {
        owner = window->transientParent()->winId();
    }
    // Turns the desktop's window number back into a handle. `internalWinId` is used because
    // `winId` would create a native window for widgets that have none. An owner outside the
    // program gives 0.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (owner && top->internalWinId() == owner)
            if (WindowData* t = DataOfWidget(top)) return t->hwnd;
    return 0;
}

bool NativePoint(HWND hwnd, POINT client, unsigned long& nativeWindow, POINT& native) {
    WindowData* d = Data(hwnd);
    if (!d || !d->client || !X11Connection()) return false;
    QWidget* top = d->client->window();
    const QWindow* window = top->windowHandle();
    if (!window || !top->internalWinId()) return false;
    // The toolkit counts in scaled units, the X server in pixels: at a ratio of 1.5 the point
    // (101, 20) becomes (151.5, 30), rounded to (152, 30).
    const QPointF inTop = QPointF(d->client->mapTo(top, QPoint(client.x, client.y))) * window->devicePixelRatio();
    nativeWindow = static_cast<unsigned long>(top->internalWinId());
    native = POINT{static_cast<LONG>(std::lround(inTop.x())), static_cast<LONG>(std::lround(inTop.y()))};
    return true;
}

unsigned long NativeWindow(HWND top) {
    WindowData* d = Data(top);
    return d && d->frame && d->frame->isWindow() && X11Connection() ? static_cast<unsigned long>(d->frame->internalWinId())
                                                                    : 0;
}

void RecordInvalidations(HWND hwnd) {
    // Indexing alone does the work: it makes an empty list for the window, or keeps the one
    // already there with its rectangles.
    if (IsWindow(hwnd)) UiSeam().invalidations[hwnd];
}

std::vector<RECT> TakeInvalidatedRects(HWND hwnd) {
    std::vector<RECT> rects;
    auto& recorded = UiSeam().invalidations;
    // The swap empties the list but leaves its entry in the map, so the next call gives only what
    // was added since. A window without an entry gives an empty result.
    if (auto it = recorded.find(hwnd); it != recorded.end()) rects.swap(it->second);
    return rects;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) { return RunModalLoopUntil(done, timeoutMs); }

void Pump() { ProcessPendingEvents(); }

void PumpAndForgetQuit() {
    ProcessPendingEvents();
    // Comes after the events, since handling them may ask the program to quit; left pending, that
    // request would reach the next loop.
    DiscardPendingQuit();
}

}  // namespace Testing
}  // namespace Platform
