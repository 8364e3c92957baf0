// The static, button and edit controls over their Qt widgets, and the registration of
// every built-in control class.
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolTip>
#include <string.h>

#include <algorithm>
#include <cstring>

#include "platform/TextCodec.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

void RegisterListControls();    // ControlsList.cpp
void RegisterCommonControls();  // ControlsCommon.cpp

// Copies at most size - 1 bytes of the text and a terminating zero, so a size of 8 leaves room for
// 7 bytes. The zero-size test must come first, because size - 1 would otherwise wrap to a huge
// number. The return value does not count the zero.
LRESULT CopyTextOut(const std::string& text, WPARAM size, LPARAM buffer) {
    if (!buffer || size == 0) return 0;
    std::size_t n = Utf8PrefixLength(text, static_cast<std::size_t>(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
    reinterpret_cast<char*>(buffer)[n] = 0;
    return static_cast<LRESULT>(n);
}

// The text argument of a message as a zero-terminated string; a null pointer reads as empty, so
// the callers can convert the result without a test.
const char* TextArg(LPARAM l) { return l ? reinterpret_cast<const char*>(l) : ""; }

// Sends WM_DRAWITEM for an owner-drawn control being painted.
void OwnerDraw(WindowData& d, UINT ctlType, UINT state) {
    HWND hwnd = d.hwnd;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ctlType;
    dis.CtlID = static_cast<UINT>(d.id);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    GetClientRect(hwnd, &dis.rcItem);
    // The parent does the drawing, so the message has to be sent while the DC is valid, between
    // BeginPaint and EndPaint. EndPaint uses the copied handle and does not read d after the
    // parent's handler has run.
    if (d.parent) Platform::SendMessage(d.parent, WM_DRAWITEM, d.id, reinterpret_cast<LPARAM>(&dis));
    EndPaint(hwnd, &ps);
}

// Mouse messages of a static without SS_NOTIFY go to its parent, as if the static
// were not there.
bool ForwardMouseToParent(WindowData& d, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    // The wheel lies inside the range of mouse messages but is left to the caller. When this
    // returns false, result is untouched.
    if (msg < WM_MOUSEFIRST || msg > WM_MOUSELAST || msg == WM_MOUSEWHEEL || !d.parent) return false;
    POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    // The parent expects its own client coordinates: a click at (3, 4) in a static placed at (10,
    // 20) arrives as (13, 24).
    MapWindowPoints(d.hwnd, d.parent, &p, 1);
    result = Platform::SendMessage(d.parent, msg, w, MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
    return true;
}

namespace {

// StaticProc casts the window's control state to this type without a check, so MakeStatic has to
// create one for every static.
struct StaticState : ControlState {
    // The handle last given by STM_SETIMAGE, kept to be handed back. The label shows a pixmap
    // converted from it at that moment, so later drawing into the bitmap appears only after the
    // message is sent again.
    HBITMAP image = nullptr;
};

// ---- static ----

LRESULT StaticProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = Data(h);
    auto* label = d ? qobject_cast<QLabel*>(d->client.data()) : nullptr;
    // Below this line both d and label are known to be non-null, and the cases use them without
    // further tests.
    if (!label) return DefWindowProc(h, m, w, l);
    DWORD type = d->style & SS_TYPEMASK;
    switch (m) {
    case WM_SETTEXT: {
        QString t = ToQ(TextArg(l));
        // With SS_NOPREFIX an "&" is ordinary text and stays visible. Only the label gets the
        // stripped text; DefWindowProc receives the message with the text as sent.
        label->setText((d->style & SS_NOPREFIX) ? t : StripMnemonic(t));
        return DefWindowProc(h, m, w, l);
    }
    case STM_SETIMAGE: {
        auto* st = static_cast<StaticState*>(d->control.get());
        HBITMAP old = st->image;
        st->image = reinterpret_cast<HBITMAP>(l);
        QImage* img = ImageOfBitmap(st->image);
        label->setPixmap(img ? QPixmap::fromImage(*img) : QPixmap());
        // The previous handle goes back to the sender; nothing here deletes it.
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(static_cast<StaticState*>(d->control.get())->image);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
        if (type == SS_OWNERDRAW) {
            OwnerDraw(*d, ODT_STATIC, IsWindowEnabled(h) ? 0 : ODS_DISABLED);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (d->style & SS_NOTIFY) {
            NotifyParentCommand(*d, m == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            return 0;
        }
        // Without SS_NOTIFY a click is treated like the other mouse messages and goes to the
        // parent through the default case.
        [[fallthrough]];
    default: {
        LRESULT r = 0;
        if (!(d->style & SS_NOTIFY) && ForwardMouseToParent(*d, m, w, l, r)) return r;
        return DefWindowProc(h, m, w, l);
    }
    }
}

QWidget* MakeStatic(WindowData& d, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Keeps Qt from detecting markup, so a text with tags in it is shown literally.
    label->setTextFormat(Qt::PlainText);
    DWORD type = d.style & SS_TYPEMASK;
    Qt::Alignment a = Qt::AlignLeft;
    if (type == SS_CENTER) a = Qt::AlignHCenter;
    else if (type == SS_RIGHT) a = Qt::AlignRight;
    a |= (d.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(a);
    // Only the three plain text types wrap. StaticTextHeight and StaticTextExtent read this flag
    // back to choose how they measure.
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    if (type == SS_ETCHEDHORZ) label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    else if (type == SS_ETCHEDVERT) label->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    else if (type == SS_ETCHEDFRAME) label->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Each setFrameStyle replaces the one before, so the order sets the precedence: WS_BORDER wins
    // over the sunken styles, and those win over the etched types.
    if ((d.style & SS_SUNKEN) || (d.exStyle & WS_EX_STATICEDGE)) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (d.style & WS_BORDER) label->setFrameStyle(QFrame::Box | QFrame::Plain);
    QString t = ToQ(d.text);
    // Bitmap and icon statics never show their window text as a label.
    if (type != SS_BITMAP && type != SS_ICON) label->setText((d.style & SS_NOPREFIX) ? t : StripMnemonic(t));
    d.control = std::make_unique<StaticState>();
    return label;
}

// ---- button ----

class VxCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    // False for BS_CHECKBOX and BS_3STATE, where a click only notifies and the program sets the
    // mark itself with BM_SETCHECK.
    bool autoCheck = true;

protected:
    // Qt calls this for a click before it emits clicked. Leaving the state alone does not stop the
    // signal, so BN_CLICKED still reaches the parent.
    void nextCheckState() override {
        if (autoCheck) QCheckBox::nextCheckState();
    }
    // The whole window is the button, not only its box and text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class VxRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
    bool autoCheck = true;

protected:
    void nextCheckState() override {
        // Clicking a checked radio button leaves it checked. The other buttons of the group are
        // cleared later, by UncheckGroup from the clicked handler.
        if (autoCheck && !isChecked()) setChecked(true);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Null for a group box as well, since QGroupBox is not a QAbstractButton; ButtonProc tests for it
// before each use.
QAbstractButton* ButtonOf(WindowData* d) { return d ? qobject_cast<QAbstractButton*>(d->client.data()) : nullptr; }

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroup(HWND button) {
    HWND parent = GetParent(button);
    std::vector<HWND> kids = GetChildWindows(parent);
    auto it = std::find(kids.begin(), kids.end(), button);
    if (it == kids.end()) return;
    // A group runs from the nearest WS_GROUP child at or before the button up to the next one.
    // With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, then visits
    // A and B and stops at D. With no WS_GROUP before it, the group starts at the first child.
    auto first = it;
    while (first != kids.begin() && !(GetWindowStyle(*first) & WS_GROUP)) --first;
    for (auto i = first; i != kids.end(); ++i) {
        // The first child usually carries WS_GROUP itself, so it must not end the loop.
        if (i != first && (GetWindowStyle(*i) & WS_GROUP)) break;
        if (*i == button) continue;
        if (GetClassName(*i) == "Button" && (GetWindowStyle(*i) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            // BM_SETCHECK changes the state without a clicked signal, so the buttons cleared here
            // send no BN_CLICKED of their own.
            Platform::SendMessage(*i, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// The button's text, its "&" letter underlined. The letter is answered by the dialog
// holding the keyboard (Alt and the letter, as its dialog navigation does), not by a
// shortcut of the whole window, which two panes' buttons of one letter would share.
void SetButtonText(QAbstractButton* b, const QString& text) {
    b->setText(text);
    // Must follow setText, which installs a shortcut for the "&" letter each time it is called.
    b->setShortcut(QKeySequence());
}

// At most one of b and group is set, following the widget MakeButton built. The type is read from
// the style on every message, so it follows BM_SETSTYLE while the widget stays the kind it was.
LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = Data(h);
    QAbstractButton* b = ButtonOf(d);
    auto* group = d ? qobject_cast<QGroupBox*>(d->client.data()) : nullptr;
    DWORD type = d ? d->style & BS_TYPEMASK : 0;
    switch (m) {
    case WM_SETTEXT:
        if (b) SetButtonText(b, ToQ(TextArg(l)));
        if (group) group->setTitle(StripMnemonic(ToQ(TextArg(l))));
        return DefWindowProc(h, m, w, l);
    case BM_GETCHECK: {
        auto* cb = qobject_cast<QCheckBox*>(b);
        if (cb && cb->isTristate() && cb->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
        // Push buttons that cannot be checked answer BST_UNCHECKED, and so does a group box, where
        // b is null.
        return b && b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    case BM_SETCHECK:
        if (b && b->isCheckable()) {
            // Only a QCheckBox can show the third state. On a radio button or a push-like check
            // box BST_INDETERMINATE is not BST_CHECKED, so it unchecks.
            if (auto* cb = qobject_cast<QCheckBox*>(b); cb && w == BST_INDETERMINATE) cb->setCheckState(Qt::PartiallyChecked);
            else b->setChecked(w == BST_CHECKED);
        }
        return 0;
    case BM_GETSTATE: {
        // The check state forms the base of the answer; the pressed and focus bits are added to
        // it, so a checked button with the focus gives BST_CHECKED | BST_FOCUS.
        LRESULT s = Platform::SendMessage(h, BM_GETCHECK, 0, 0);
        if (b && b->isDown()) s |= BST_PUSHED;
        if (GetFocus() == h) s |= BST_FOCUS;
        return s;
    }
    case BM_SETSTATE:
        if (b) b->setDown(w != 0);
        return 0;
    case BM_SETSTYLE:
        // Replaces the low 16 bits, which hold the button styles, and keeps the window styles
        // above them: 0x50010000 with w = 1 becomes 0x50010001. The widget's own autoCheck and
        // tristate settings do not change.
        if (d) d->style = (d->style & 0xFFFF0000u) | static_cast<DWORD>(w & 0xFFFF);
        if (b && l) b->update();
        return 0;
    case BM_CLICK:
        // click() emits clicked like a mouse click, so the group is unchecked and the parent
        // notified on the same path.
        if (b && IsWindowEnabled(h)) b->click();
        return 0;
    case BM_SETIMAGE: {
        QImage* img = ImageOfBitmap(reinterpret_cast<HBITMAP>(l));
        if (b) {
            b->setIcon(img ? QIcon(QPixmap::fromImage(*img)) : QIcon());
            // Without this Qt would fit the icon to its default icon size instead of showing the
            // bitmap at its own.
            if (img) b->setIconSize(img->size());
        }
        return 0;
    }
    case WM_GETDLGCODE:
        // The dialog's keyboard handling learns from these codes which button is the default one
        // and which are radio buttons. An owner-drawn button answers as an ordinary push button.
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_PAINT:
        if (d && type == BS_OWNERDRAW) {
            UINT state = 0;
            if (b && b->isDown()) state |= ODS_SELECTED;
            if (GetFocus() == h) state |= ODS_FOCUS;
            if (!IsWindowEnabled(h)) state |= ODS_DISABLED;
            OwnerDraw(*d, ODT_BUTTON, state);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    default:
        // A group box takes no clicks for itself: mouse messages over it go to the parent in the
        // parent's coordinates, and the rest get the default handling.
        if (d && type == BS_GROUPBOX) {
            LRESULT r = 0;
            if (ForwardMouseToParent(*d, m, w, l, r)) return r;
        }
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeButton(WindowData& d, QWidget* parent) {
    DWORD type = d.style & BS_TYPEMASK;
    QString text = ToQ(d.text);
    QAbstractButton* b = nullptr;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        // A push-like check box is a checkable QPushButton, so BM_GETCHECK and BM_SETCHECK work on
        // it through isCheckable, with two states only.
        if (d.style & BS_PUSHLIKE) {
            auto* p = new QPushButton(text, parent);
            p->setCheckable(true);
            b = p;
        } else {
            auto* c = new VxCheckBox(text, parent);
            c->autoCheck = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
            c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            b = c;
        }
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* r = new VxRadioButton(text, parent);
        // Qt would make all the radio buttons of one parent exclusive. Here the groups follow
        // WS_GROUP, so several may share a parent, and UncheckGroup does the clearing.
        r->setAutoExclusive(false);
        r->autoCheck = type == BS_AUTORADIOBUTTON;
        b = r;
        break;
    }
    case BS_GROUPBOX: {
        auto* g = new QGroupBox(StripMnemonic(text), parent);
        // Returns before the shared setup below, which needs a QAbstractButton; a group box
        // therefore sends no BN_CLICKED.
        return g;
    }
    default: {
        auto* p = new QPushButton(text, parent);
        // Qt's own choice of a default button is turned off; which button is the default is told
        // by the style, through WM_GETDLGCODE.
        p->setAutoDefault(false);
        p->setDefault(false);
        b = p;
        break;
    }
    }
    // The constructors have set this text already; setting it again here drops the shortcut they
    // made from its "&" letter.
    SetButtonText(b, text);
    b->setFocusPolicy(Qt::StrongFocus);
    // With b as the context object the connection ends with the button, so the captured pointer is
    // not used after its destruction.
    QObject::connect(b, &QAbstractButton::clicked, b, [b] {
        WindowData* wd = DataOfWidget(b);
        if (!wd || !wd->created || wd->destroying) return;
        HWND hwnd = wd->hwnd;
        // The other buttons are cleared before the parent hears of the click, so its handler finds
        // the group settled. Clearing sends messages that may destroy this window, hence the
        // second lookup by handle below.
        if ((wd->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) UncheckGroup(hwnd);
        if (WindowData* again = Data(hwnd)) NotifyParentCommand(*again, BN_CLICKED);
    });
    return b;
}

// ---- edit ----

struct EditState : ControlState {
    UINT limit = 0;  // GBK bytes, 0: no limit of ours
    // The last text EditChanged accepted, and what the field returns to when a change is refused.
    // Texts set by the program are recorded here too.
    QString lastGood;
    bool quiet = false;         // our own corrections: no notification
    bool programmatic = false;  // WM_SETTEXT: notified, but not limited
    QPointer<QLabel> tip;       // the balloon tip under the field (EM_SHOWBALLOONTIP)
};

// The cast is unchecked: call this only for a window of the edit class, since other classes keep a
// different state in control.
EditState* EditStateOf(WindowData* d) { return d ? static_cast<EditState*>(d->control.get()) : nullptr; }

// ---- the balloon tip: why the field refused what was typed ----
// While it shows, the field takes no more characters (each is refused with a beep), so
// that what is typed after a refused character never joins the text as another number:
// Backspace, Delete, a caret key, a click, a new text or leaving the field close it.

void ShowTip(QWidget* field, EditState& st, const QString& title, const QString& text) {
    if (!st.tip) {
        st.tip = new QLabel(field, Qt::ToolTip);  // goes with the field
        // The tip must not take the focus: WM_KILLFOCUS hides it, and the field would stop
        // receiving keys.
        st.tip->setAttribute(Qt::WA_ShowWithoutActivating);
        st.tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        st.tip->setTextFormat(Qt::PlainText);
        st.tip->setFrameStyle(QFrame::Box | QFrame::Plain);
        st.tip->setMargin(4);
        st.tip->setAutoFillBackground(true);
        st.tip->setPalette(QToolTip::palette());
    }
    // Title and text are joined in one label, on separate lines; EditBalloonTipText returns this
    // joined string.
    st.tip->setText(title.isEmpty() ? text : title + QLatin1Char('\n') + text);
    st.tip->adjustSize();
    // The tip is a top-level window and needs screen coordinates: this point is just under the
    // field's lower left corner.
    st.tip->move(field->mapToGlobal(QPoint(0, field->height())));
    st.tip->show();
    st.tip->raise();
}

// True only if a visible tip was closed. CloseRefusalTip and EM_HIDEBALLOONTIP pass this answer
// on, so a caller can tell whether there was anything to close.
bool HideTip(EditState* st) {
    if (!st || !st->tip || !st->tip->isVisible()) return false;
    st->tip->hide();
    return true;
}

bool IsTipShown(const EditState* st) { return st && st->tip && st->tip->isVisible(); }

}  // namespace

bool CloseRefusalTip(HWND hwnd) {
    WindowData* d = Data(hwnd);
    // The class test has to come before EditStateOf, whose cast is valid for edit controls only.
    return d && IsEditClass(d->className) && HideTip(EditStateOf(d));
}

namespace {

// A digits-only field refusing a character, as the desktop's own does.
void RefuseNonDigit(QWidget* field, EditState& st) {
    MessageBeep(0);
    ShowTip(field, st, QStringLiteral("不能接受的字符"), QStringLiteral("只能在此处输入数字。"));
}

QString EditText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return QString();
}

// Native text uses "\n"; the program's text uses "\r\n" in multi-line fields.
std::string EditTextUtf8(QWidget* w) {
    QString t = EditText(w);
    // Only the multi-line widget needs this. "a", a line break and "b" are three characters in the
    // widget and four bytes here, and WM_GETTEXTLENGTH counts the four.
    if (qobject_cast<QPlainTextEdit*>(w)) t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQ(t);
}

// Changing the text emits textChanged and so enters EditChanged before this returns. Callers set
// quiet or programmatic first to say how that change is to be taken.
void SetEditText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        p->setPlainText(t);
    }
}

void EditChanged(QWidget* w) {
    WindowData* d = DataOfWidget(w);
    EditState* st = EditStateOf(d);
    // Nothing is reported while the window is being created or destroyed. The quiet test also ends
    // the recursion when one of the corrections below changes the text again.
    if (!d || !st || !d->created || d->destroying || st->quiet) return;
    QString text = EditText(w);
    if (!st->programmatic) {
        if (d->style & ES_UPPERCASE && text != text.toUpper()) {
            auto* e = qobject_cast<QLineEdit*>(w);
            // Setting the text moves the cursor to the end; it is put back so that typing in the
            // middle of a word can go on there.
            int pos = e ? e->cursorPosition() : 0;
            st->quiet = true;
            SetEditText(w, text.toUpper());
            st->quiet = false;
            if (e) e->setCursorPosition(pos);
            text = text.toUpper();
        }
        // The limit counts GBK bytes, two for a Chinese character: a limit of 4 accepts "ab中" but
        // not "abc中". A change that goes over is undone as a whole, not cut to fit, and the parent
        // gets EN_MAXTEXT in place of EN_CHANGE.
        if (st->limit > 0 && GbkLength(FromQ(text)) > st->limit) {
            st->quiet = true;
            SetEditText(w, st->lastGood);
            st->quiet = false;
            NotifyParentCommand(*d, EN_MAXTEXT);
            return;
        }
        // Pasted text too: a digits-only field never holds anything else.
        if ((d->style & ES_NUMBER) && std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isDigit(); })) {
            // The whole change is taken back: pasting "12a" into an empty field leaves it empty,
            // not holding "12".
            st->quiet = true;
            SetEditText(w, st->lastGood);
            st->quiet = false;
            RefuseNonDigit(w, *st);
            return;
        }
    }
    // Recorded before the notification, because the parent's handler may set another text and come
    // through here again; storing afterwards would overwrite that newer text with this one.
    st->lastGood = text;
    NotifyParentCommand(*d, EN_CHANGE);
}

// Where a single-line field draws a character: the field's cursor rectangle with the
// cursor put there for the moment (quietly; the selection comes back as it was). The
// cursor rectangle reaches 5 pixels left of the caret. The field places its text (the
// alignment's scroll) when it paints, so it paints into a scratch image first.
LRESULT CharPosition(QLineEdit& line, int index) {
    // An index below zero means the first character, and one past the end means the position after
    // the last.
    index = std::max(0, std::min(index, static_cast<int>(line.text().size())));
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    line.render(&scratch, QPoint(), QRegion(0, 0, 1, 1), QWidget::DrawWindowBackground);
    const QSignalBlocker quiet(&line);
    const int cursor = line.cursorPosition();
    const int start = line.selectionStart();
    const int length = static_cast<int>(line.selectedText().size());
    line.setCursorPosition(index);
    const QRect rect = line.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A cursor at the start of the selection means it was made backwards, and a negative length
    // restores it that way. With characters 1 to 4 selected from the right, start is 1 and length
    // 3, so setSelection(4, -3) leaves the cursor at 1 again.
    if (length > 0 && cursor == start) line.setSelection(start + length, -length);
    else if (length > 0) line.setSelection(start, length);
    else line.setCursorPosition(cursor);
    // Adding 5 undoes the cursor rectangle's offset: a rectangle at x = 7 means a character at 12.
    // The x goes in the low word and the y in the high word.
    return MAKELRESULT(static_cast<unsigned>(rect.x() + 5), static_cast<unsigned>(std::max(0, rect.y())));
}

LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = Data(h);
    EditState* st = EditStateOf(d);
    QWidget* widget = d ? d->client.data() : nullptr;
    auto* line = qobject_cast<QLineEdit*>(widget);
    auto* multi = qobject_cast<QPlainTextEdit*>(widget);
    // Past this line there is a state and exactly one of line and multi is set, so "not line"
    // means multi in the cases below.
    if (!st || (!line && !multi)) return DefWindowProc(h, m, w, l);
    switch (m) {
    case WM_SETTEXT:
        HideTip(st);
        // Makes EditChanged skip the limit, upper-case and digit rules for this text but still
        // send EN_CHANGE. The parent's handler may destroy the window, so the state is looked up
        // again before the flag is cleared.
        st->programmatic = true;
        SetEditText(widget, ToQ(TextArg(l)));
        if (WindowData* again = Data(h)) {
            EditStateOf(again)->programmatic = false;
            if (line) line->setModified(false);
        }
        return TRUE;
    case WM_GETTEXT:
        return CopyTextOut(EditTextUtf8(widget), w, l);
    case WM_GETTEXTLENGTH:
        // Bytes of UTF-8 without the terminating zero; a buffer for WM_GETTEXT needs one more.
        return static_cast<LRESULT>(EditTextUtf8(widget).size());
    // Positions count the widget's own characters, a line break being one. Without a selection
    // both ends are the cursor position.
    case EM_GETSEL: {
        int start = 0, end = 0;
        if (line) {
            start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            end = line->hasSelectedText() ? line->selectionEnd() : start;
        } else {
            QTextCursor c = multi->textCursor();
            start = c.selectionStart();
            end = c.selectionEnd();
        }
        if (w) *reinterpret_cast<int*>(w) = start;
        if (l) *reinterpret_cast<int*>(l) = end;
        // Each half holds only 16 bits, so a start of 70000 would come back as 4464 here. The two
        // pointers, either of which may be null, carry the full values.
        return MAKELRESULT(static_cast<unsigned>(start), static_cast<unsigned>(end));
    }
    case EM_SETSEL: {
        int len = EditText(widget).size();
        int start = static_cast<int>(static_cast<std::intptr_t>(w));
        int end = static_cast<int>(l);
        // A negative start removes the selection and leaves the text alone.
        if (start < 0) {
            if (line) line->deselect();
            else {
                QTextCursor c = multi->textCursor();
                c.clearSelection();
                multi->setTextCursor(c);
            }
            return 0;
        }
        // An end of -1 or beyond the text means the end of the text, so (0, -1) on "hello" selects
        // 0 to 5.
        if (end < 0 || end > len) end = len;
        start = std::min(start, len);
        if (line) {
            // QLineEdit takes a length where the message gives an end: (1, 3) becomes start 1,
            // length 2.
            line->setSelection(start, end - start);
        } else {
            QTextCursor c = multi->textCursor();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            multi->setTextCursor(c);
        }
        return 0;
    }
    // Replaces the selection, or inserts at the cursor if there is none. Since programmatic is not
    // set, the limit, upper-case and digit rules apply as they do to typed text.
    case EM_REPLACESEL:
        if (line) line->insert(ToQ(TextArg(l)));
        else multi->insertPlainText(ToQ(TextArg(l)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return 0;
    case EM_LIMITTEXT:
        // Text already in the field is not checked now; the limit takes effect at the next change.
        st->limit = static_cast<UINT>(w);
        return 0;
    case EM_GETLIMITTEXT:
        // With no limit set, 30000 is only the number reported; EditChanged does not enforce it.
        return st->limit ? st->limit : 30000;
    case EM_POSFROMCHAR:
        return line ? CharPosition(*line, static_cast<int>(w)) : -1;
    case EM_SETREADONLY:
        if (line) line->setReadOnly(w != 0);
        else multi->setReadOnly(w != 0);
        // The style is kept in step with the widget, so code that reads the style sees the current
        // state.
        if (w) d->style |= ES_READONLY;
        else d->style &= ~ES_READONLY;
        return TRUE;
    case EM_GETMODIFY:
        return line ? line->isModified() : multi->document()->isModified();
    case EM_SETMODIFY:
        if (line) line->setModified(w != 0);
        else multi->document()->setModified(w != 0);
        return 0;
    case EM_GETLINECOUNT:
        // Counts paragraphs: a long line wrapped over several rows is still one.
        return line ? 1 : multi->document()->blockCount();
    case EM_SETPASSWORDCHAR:
        if (line) line->setEchoMode(w ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case EM_SETMARGINS:
        if (line) {
            QMargins mg = line->textMargins();
            // The low word is the left margin and the high word the right one, so 0x00080004 means
            // 4 and 8. A side whose flag is not set keeps its margin.
            if (w & EC_LEFTMARGIN) mg.setLeft(LOWORD(static_cast<std::uintptr_t>(l)));
            if (w & EC_RIGHTMARGIN) mg.setRight(HIWORD(static_cast<std::uintptr_t>(l)));
            line->setTextMargins(mg);
        }
        return 0;
    case EM_UNDO:
        if (line) line->undo();
        else multi->undo();
        return TRUE;
    case EM_SCROLLCARET:
        if (multi) multi->ensureCursorVisible();
        return TRUE;
    case EM_LINESCROLL:
        // The scroll bar of a QPlainTextEdit counts in lines, so l is added directly: positive
        // scrolls down, and setValue stops at either end. The horizontal amount in w is not used.
        if (multi) multi->verticalScrollBar()->setValue(multi->verticalScrollBar()->value() + static_cast<int>(l));
        return TRUE;
    case WM_CUT:
        if (line) line->cut();
        else multi->cut();
        return 0;
    case WM_COPY:
        if (line) line->copy();
        else multi->copy();
        return 0;
    case WM_PASTE:
        if (line) line->paste();
        else multi->paste();
        return 0;
    case WM_CLEAR:
        if (line) line->del();
        else multi->textCursor().removeSelectedText();
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (multi ? DLGC_WANTALLKEYS : 0);
    case WM_CHAR:
        // Tested before the digit rule, so even a digit is refused while the tip shows: typing
        // "1a2" in a digits-only field leaves "1", not "12". Codes below 0x20 pass, which lets
        // Backspace through.
        if (w >= 0x20 && IsTipShown(st)) {
            MessageBeep(0);
            return 0;
        }
        // Stops a typed character before it reaches the widget; the digit test in EditChanged
        // catches text that comes in other ways, such as pasting.
        if ((d->style & ES_NUMBER) && w >= 0x20 && !(w >= '0' && w <= '9')) {
            RefuseNonDigit(widget, *st);
            return 0;
        }
        if (w == VK_BACK) HideTip(st);
        return DefWindowProc(h, m, w, l);
    case WM_KEYDOWN:
        // These keys close the tip and still do their usual work in the field.
        if (w == VK_BACK || w == VK_DELETE || w == VK_LEFT || w == VK_RIGHT || w == VK_HOME || w == VK_END) HideTip(st);
        return DefWindowProc(h, m, w, l);
    case WM_LBUTTONDOWN:
        HideTip(st);
        return DefWindowProc(h, m, w, l);
    case EM_SHOWBALLOONTIP: {
        const auto* tip = reinterpret_cast<const EDITBALLOONTIP*>(l);
        if (!tip) return FALSE;
        ShowTip(widget, *st, ToQ(tip->pszTitle ? tip->pszTitle : ""), ToQ(tip->pszText ? tip->pszText : ""));
        return TRUE;
    }
    case EM_HIDEBALLOONTIP:
        return HideTip(st) ? TRUE : FALSE;
    case WM_SETFOCUS: {
        LRESULT r = DefWindowProc(h, m, w, l);
        // The default handling runs first and may end with the window gone, so the window is
        // looked up again before the parent is notified.
        if (WindowData* again = Data(h)) NotifyParentCommand(*again, EN_SETFOCUS);
        return r;
    }
    case WM_KILLFOCUS: {
        HideTip(st);
        LRESULT r = DefWindowProc(h, m, w, l);
        if (WindowData* again = Data(h)) NotifyParentCommand(*again, EN_KILLFOCUS);
        return r;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeEdit(WindowData& d, QWidget* parent) {
    auto st = std::make_unique<EditState>();
    if (auto* adopted = qobject_cast<QLineEdit*>(TakeWidgetToAdopt())) {
        // The edit field of a combo box: it keeps its look, and reports as an edit child.
        QObject::connect(adopted, &QLineEdit::textChanged, adopted, [adopted] { EditChanged(adopted); });
        // The adopted field already has its text, so the text to return to is read from the field
        // and not from d.text.
        st->lastGood = adopted->text();
        d.control = std::move(st);
        return adopted;
    }
    QWidget* w = nullptr;
    bool frame = (d.style & WS_BORDER) || (d.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    if (d.style & ES_MULTILINE) {
        auto* p = new QPlainTextEdit(parent);
        QString t = ToQ(d.text);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        p->setPlainText(t);
        p->setReadOnly(d.style & ES_READONLY);
        p->setLineWrapMode((d.style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        p->setVerticalScrollBarPolicy((d.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        p->setHorizontalScrollBarPolicy((d.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!frame) p->setFrameStyle(QFrame::NoFrame);
        // Tab moves on to the next control unless the field asked for ES_WANTRETURN; then it types
        // a tab.
        p->setTabChangesFocus(!(d.style & ES_WANTRETURN));
        // Connected after the initial text is set, so filling the new field does not pass through
        // EditChanged.
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [p] { EditChanged(p); });
        w = p;
    } else {
        auto* e = new QLineEdit(ToQ(d.text), parent);
        Qt::Alignment a = Qt::AlignVCenter | Qt::AlignLeft;
        if (d.style & ES_CENTER) a = Qt::AlignVCenter | Qt::AlignHCenter;
        else if (d.style & ES_RIGHT) a = Qt::AlignVCenter | Qt::AlignRight;
        e->setAlignment(a);
        if (d.style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
        e->setReadOnly(d.style & ES_READONLY);
        e->setFrame(frame);
        // This cap counts characters and is separate from the limit of EM_LIMITTEXT, which counts
        // GBK bytes.
        e->setMaxLength(32767);
        QObject::connect(e, &QLineEdit::textChanged, e, [e] { EditChanged(e); });
        w = e;
    }
    // May still contain "\r\n" for a multi-line field; SetEditText converts it if the text is ever
    // restored.
    st->lastGood = ToQ(d.text);
    w->setFocusPolicy(Qt::StrongFocus);
    d.control = std::move(st);
    return w;
}

}  // namespace

void RegisterControlClasses() {
    // Each class pairs a window procedure with the function that builds its widget. The two must
    // match, since the procedures cast the widget and control state to what that function created.
    auto add = [](const char* name, WindowProc proc, std::function<QWidget*(WindowData&, QWidget*)> make, UINT style = 0) {
        ClassInfo c;
        c.name = name;
        c.proc = std::move(proc);
        c.makeWidget = std::move(make);
        c.style = style;
        RegisterBuiltinClass(std::move(c));
    };
    add("Static", StaticProc, MakeStatic);
    add("Button", ButtonProc, MakeButton, CS_DBLCLKS);
    add("Edit", EditProc, MakeEdit, CS_DBLCLKS);
    RegisterListControls();
    RegisterCommonControls();
}

}  // namespace UiPrivate

void CEdit::GetSel(int& start, int& end) const {
    // Asks for both ends through the pointers, which are not cut to 16 bits as the message's
    // return value is.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

BOOL CEdit::ShowBalloonTip(const std::string& title, const std::string& text) {
    EDITBALLOONTIP tip;
    // The pointers need to last only for the call: SendMessage returns after ShowTip has put the
    // text into its own label.
    tip.pszTitle = title.c_str();
    tip.pszText = text.c_str();
    return static_cast<BOOL>(SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)));
}

namespace {

// The label of a static control, in the font it paints in (the one its parent selects as
// it colours it); null for another control.
QLabel* PaintedLabel(HWND control) {
    UiPrivate::WindowData* d = UiPrivate::Data(control);
    auto* label = d ? qobject_cast<QLabel*>(d->client.data()) : nullptr;
    if (label) UiPrivate::ApplyControlColours(*d);
    return label;
}

}  // namespace

// For a wrapping label the height depends on its present width, so size the control before asking.
// A control that is not a static gives 0.
int StaticTextHeight(HWND control) {
    QLabel* label = PaintedLabel(control);
    if (!label) return 0;
    if (!label->wordWrap()) return label->sizeHint().height();
    return label->heightForWidth(label->width());
}

// The width sets where the lines wrap and counts only for a wrapping label; a width of 0 or less
// measures the text unwrapped. The result includes the frame and margins, so it can serve as the
// control's size.
SIZE StaticTextExtent(HWND control, int width) {
    QLabel* label = PaintedLabel(control);
    if (!label || label->text().isEmpty()) return SIZE{0, 0};
    // The frame and the margins around the text, as the label keeps them.
    const int extraWidth = label->width() - label->contentsRect().width() + 2 * label->margin();
    // For example, a label 100 wide with a contents rectangle of 98 and no margin has 2 extra, so
    // a requested width of 60 leaves 58 for the text; the 2 are added back to the result.
    const int extraHeight = label->height() - label->contentsRect().height() + 2 * label->margin();
    const bool wrap = label->wordWrap() && width > 0;
    // About a million pixels, large enough to act as no bound on the height, or on the width when
    // the text does not wrap.
    constexpr int kUnbounded = 1 << 20;
    const QRect text = label->fontMetrics().boundingRect(
        QRect(0, 0, wrap ? std::max(width - extraWidth, 1) : kUnbounded, kUnbounded),
        static_cast<int>(label->alignment()) | (wrap ? Qt::TextWordWrap : 0), label->text());
    return SIZE{text.width() + extraWidth, text.height() + extraHeight};
}

// The title and text as shown, joined by a line break when there is a title; empty when no tip is
// visible.
std::string EditBalloonTipText(HWND edit) {
    const UiPrivate::EditState* st = UiPrivate::EditStateOf(UiPrivate::Data(edit));
    return UiPrivate::IsTipShown(st) ? UiPrivate::FromQ(st->tip->text()) : std::string();
}

namespace {

// Null for a multi-line field, so the two functions below work on single-line fields only.
QLineEdit* SecretLine(HWND edit) {
    UiPrivate::WindowData* d = UiPrivate::Data(edit);
    return d ? qobject_cast<QLineEdit*>(d->client.data()) : nullptr;
}

}  // namespace

// Encodes the field's text as UTF-8 straight into out, without building a converted string of the
// whole. Returns the bytes written, not counting the zero. Size 0 writes nothing, and a window
// without a single-line field gives an empty string.
std::size_t CopyEditSecret(HWND edit, char* out, std::size_t size) {
    if (size == 0) return 0;
    std::size_t n = 0;
    if (QLineEdit* line = SecretLine(edit)) {
        // The field's own buffer, shared, read one character at a time.
        const QString text = line->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text.at(i).unicode();
            // Two surrogate units make one character: D83D DE00 becomes U+1F600 and is written as
            // F0 9F 98 80. The extra increment skips the second unit.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
                ++i;
            }
            char bytes[4];
            std::size_t length = 0;
            if (c < 0x80) {
                bytes[length++] = static_cast<char>(c);
            } else if (c < 0x800) {
                bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
                bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                // For example "中", U+4E2D, gives E4 B8 AD.
                bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
                bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                bytes[length++] = static_cast<char>(0xF0 | (c >> 18));
                bytes[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
            }
            // Keeps one byte for the zero and never splits a character: with size 6 a second
            // three-byte character does not fit after the first, and the result is 3 bytes.
            // Copying ends there, even if a later character were shorter.
            if (n + length >= size) break;
            std::memcpy(out + n, bytes, length);
            n += length;
            ::explicit_bzero(bytes, sizeof bytes);
        }
    }
    // The test in the loop keeps n below size, so this write stays inside the buffer.
    out[n] = '\0';
    return n;
}

// The characters are reached through constData() because data() on a shared string would first
// make a separate copy, and the zeros would go into that copy instead of the field's buffer.
void WipeEditSecret(HWND edit) {
    QLineEdit* line = SecretLine(edit);
    if (!line) return;
    {
        // Shares the field's buffer (and the copy kept of the last good text): overwritten
        // in place, before the field lets it go.
        const QString text = line->text();
        ::explicit_bzero(const_cast<QChar*>(text.constData()), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    // The field still holds as many zero characters as it had text, so it is given an empty one.
    Platform::SetWindowText(edit, std::string());
}

}  // namespace Platform
