// Combo box, list box, the scroll bar control and the scroll bars of windows with
// WS_VSCROLL / WS_HSCROLL.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/TextCodec.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

// Backs the Win32 combo box, list box and scroll bar classes with Qt widgets. RegisterListControls
// ties each class name to a factory, which builds the widget, and a window procedure, which turns
// messages into calls on it. User actions travel the other way: Qt signals and overrides become
// notifications or scroll messages sent through the window's WindowData. The two list controls
// raise a quiet flag while a message changes them, so that only user actions are reported. Scroll
// position, range and page live in a ScrollState, and the Qt bar is only a view of it that
// SetScrollInfo refreshes.
LRESULT CopyTextOut(const std::string& text, WPARAM size, LPARAM buffer);  // ControlsBasic.cpp
const char* TextArg(LPARAM l);

namespace {

// Case-insensitive comparison, as the list controls sort and search.
int CompareNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// Searches circularly, starting behind the item "after" and testing that item last. With 5 items
// and after = 3 the order is 4, 0, 1, 2, 3. A negative or too large "after" starts at item 0, and
// -1 means that nothing matched, which is also the value of CB_ERR and LB_ERR.
int FindInList(const QStringList& items, int after, const QString& s, bool exact) {
    int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    int start = (after < 0 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const QString& item = items[i];
        bool hit = exact ? CompareNoCase(item, s) == 0 : item.startsWith(s, Qt::CaseInsensitive);
        if (hit) return i;
    }
    return -1;
}

// ---- combo box ----

struct ComboState : ControlState {
    // True while ComboProc itself changes the widget; the activated handler in MakeCombo then
    // sends no CBN_SELCHANGE.
    bool quiet = false;
    // Longest text the user may type, measured with GbkLength rather than in QString characters; 0
    // means no limit.
    UINT limit = 0;
    // The last typed text that passed the limit, put back when a further edit exceeds it.
    QString lastGood;
};

// Adds the drop-down notifications that QComboBox has no signals for, and opens up the protected
// style option so that CB_GETCOMBOBOXINFO can report the geometry.
class VxComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        // Sent before the popup opens, so a parent that fills the list on CBN_DROPDOWN has its
        // items in place when it appears. CB_SHOWDROPDOWN comes through here as well.
        if (WindowData* d = DataOfWidget(this)) NotifyParentCommand(*d, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (WindowData* d = DataOfWidget(this)) NotifyParentCommand(*d, CBN_CLOSEUP);
    }
    // The edit field and the drop button, in the combo's client coordinates.
    void Rects(QRect& field, QRect& arrow) const {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    }
};

QStringList ComboItems(QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
}

// Handles the combo's messages on the live Qt widget. Without window data or a combo widget
// everything goes to DefWindowProc; past that check d->control is the ComboState stored by
// MakeCombo.
LRESULT ComboProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = Data(h);
    auto* c = d ? qobject_cast<QComboBox*>(d->client.data()) : nullptr;
    if (!c) return DefWindowProc(h, m, w, l);
    auto* st = static_cast<ComboState*>(d->control.get());
    auto quietly = [&](auto fn) {
        st->quiet = true;
        fn();
        st->quiet = false;
    };
    int n = c->count();
    // Many messages carry an item index in w. The signed cast turns an index passed as (WPARAM)-1
    // back into -1, which the range checks below rely on.
    int index = static_cast<int>(static_cast<std::intptr_t>(w));
    switch (m) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        QString s = ToQ(TextArg(l));
        int at = n;
        if (m == CB_INSERTSTRING) {
            // An index of -1, or one past the end, appends. Insertion by index ignores CBS_SORT.
            at = index < 0 || index > n ? n : index;
        } else if (d->style & CBS_SORT) {
            // Finds the sorted place by a linear scan. Equal items are passed over, so a new "b"
            // in "a", "B", "c" gets index 2, behind "B".
            at = 0;
            while (at < n && CompareNoCase(c->itemText(at), s) <= 0) ++at;
        }
        // Adding items selects nothing (the native combo picks the first one).
        int before = c->currentIndex();
        // Setting the index to -1 also empties the edit field, so whatever the user has typed is
        // saved here and written back after the insertion.
        QString editText = c->isEditable() ? c->currentText() : QString();
        quietly([&] {
            c->insertItem(at, s, QVariant(qlonglong(0)));
            if (before < 0) {
                c->setCurrentIndex(-1);
                if (c->isEditable()) c->setEditText(editText);
            }
        });
        return at;
    }
    case CB_DELETESTRING:
        if (index < 0 || index >= n) return CB_ERR;
        quietly([&] { c->removeItem(index); });
        return c->count();
    case CB_RESETCONTENT:
        quietly([&] { c->clear(); });
        return 0;
    case CB_GETCOUNT:
        return n;
    case CB_GETCURSEL:
        return c->currentIndex();
    case CB_SETCURSEL:
        if (index < -1 || index >= n) {
            quietly([&] { c->setCurrentIndex(-1); });
            return CB_ERR;
        }
        quietly([&] { c->setCurrentIndex(index); });
        return index < 0 ? CB_ERR : index;
    case CB_GETLBTEXT:
        if (index < 0 || index >= n || !l) return CB_ERR;
        // The message carries no buffer size, so the copy is given a practically unlimited one.
        // The caller must provide room for the length from CB_GETLBTEXTLEN plus the terminator.
        return CopyTextOut(FromQ(c->itemText(index)), 0x7FFFFFFF, l);
    case CB_GETLBTEXTLEN:
        if (index < 0 || index >= n) return CB_ERR;
        // Counts the converted string, not the QString, because one character may take several
        // bytes there. CB_GETLBTEXT copies the same conversion, so the two agree.
        return static_cast<LRESULT>(FromQ(c->itemText(index)).size());
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return FindInList(ComboItems(c), index, ToQ(TextArg(l)), m == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        // Matches by prefix, unlike WM_SETTEXT, which needs the whole text. If nothing matches,
        // the selection stays as it was.
        int found = FindInList(ComboItems(c), index, ToQ(TextArg(l)), false);
        if (found >= 0) quietly([&] { c->setCurrentIndex(found); });
        return found;
    }
    case CB_SETITEMDATA:
        if (index < 0 || index >= n) return CB_ERR;
        // Kept as a 64-bit integer so that a pointer stored by the program comes back whole from
        // CB_GETITEMDATA.
        c->setItemData(index, QVariant(qlonglong(l)));
        return 0;
    case CB_GETITEMDATA:
        if (index < 0 || index >= n) return CB_ERR;
        return static_cast<LRESULT>(c->itemData(index).toLongLong());
    case CB_SHOWDROPDOWN:
        if (w) c->showPopup();
        else c->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->view() && c->view()->isVisible();
    case CB_LIMITTEXT:
        st->limit = static_cast<UINT>(w);
        return TRUE;
    case CB_SETEDITSEL:
        if (QLineEdit* e = c->lineEdit()) {
            // Both ends are signed 16-bit halves of l. A start of -1 removes the selection and an
            // end of -1 means the end of the text: for start 0, end -1 and a text of 5 characters,
            // setSelection(0, 5) selects everything. Positions beyond the text are cut to its
            // length.
            int start = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(l)));
            int end = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(l)));
            int len = e->text().size();
            if (start < 0) e->deselect();
            else e->setSelection(std::min(start, len), (end < 0 ? len : std::min(end, len)) - std::min(start, len));
            return TRUE;
        }
        return CB_ERR;
    case CB_GETEDITSEL:
        if (QLineEdit* e = c->lineEdit()) {
            // Without a selection both ends are the caret position, so the caller reads an empty
            // range at the caret.
            int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            int end = e->hasSelectedText() ? e->selectionEnd() : start;
            if (w) *reinterpret_cast<int*>(w) = start;
            if (l) *reinterpret_cast<int*>(l) = end;
            // The packed result has only 16 bits for each end; the optional pointers receive the
            // full values.
            return MAKELRESULT(static_cast<unsigned>(start), static_cast<unsigned>(end));
        }
        return CB_ERR;
    case CB_SETITEMHEIGHT:
    case CB_SETDROPPEDWIDTH:
        return 0;
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(l);
        auto* vx = dynamic_cast<VxComboBox*>(c);
        if (!info || !vx) return FALSE;
        QRect field, arrow;
        vx->Rects(field, arrow);
        info->rcItem = FromQRect(field);
        info->rcButton = FromQRect(arrow);
        info->stateButton = c->view() && c->view()->isVisible() ? 0x8 : 0;  // pressed while dropped
        info->hwndCombo = h;
        // The combo's child is the Edit window that afterCreate wraps around the line edit. A
        // combo that is not editable has none.
        info->hwndItem = c->lineEdit() ? GetWindow(h, GW_CHILD) : 0;
        info->hwndList = 0;
        return TRUE;
    }
    case WM_COMMAND:
        // The edit child's focus changes are the combo's.
        if (HIWORD(w) == EN_SETFOCUS) NotifyParentCommand(*d, CBN_SETFOCUS);
        else if (HIWORD(w) == EN_KILLFOCUS) NotifyParentCommand(*d, CBN_KILLFOCUS);
        return 0;
    case WM_SETTEXT: {
        QString s = ToQ(TextArg(l));
        if (c->isEditable()) {
            quietly([&] { c->setEditText(s); });
            return TRUE;
        }
        // A combo without an edit field can only show one of its items, so setting its text
        // selects the item equal to it, ignoring case. If there is none, the selection is left
        // alone and CB_ERR is returned.
        int found = FindInList(ComboItems(c), -1, s, true);
        if (found < 0) return CB_ERR;
        quietly([&] { c->setCurrentIndex(found); });
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyTextOut(FromQ(c->currentText()), w, l);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FromQ(c->currentText()).size());
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        LRESULT r = DefWindowProc(h, m, w, l);
        // The window is looked up again instead of reusing d, since it may no longer exist once
        // the default focus handling has run.
        if (WindowData* again = Data(h)) NotifyParentCommand(*again, m == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return r;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

// Builds the widget and its ComboState. The signal handlers find the window through the widget
// each time and do nothing before creation is complete or once destruction has begun.
QWidget* MakeCombo(WindowData& d, QWidget* parent) {
    auto* c = new VxComboBox(parent);
    // The low two bits of the style hold the combo type as a number, not as separate flags:
    // CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. They must be compared as a whole,
    // because 3 contains the bits of both others.
    DWORD type = d.style & 0x3;
    c->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
    // Otherwise Qt would add the typed text to the items when the user presses Enter.
    c->setInsertPolicy(QComboBox::NoInsert);
    if (c->isEditable()) c->setCompleter(nullptr);  // typed text is not completed from the items
    c->setFocusPolicy(Qt::StrongFocus);
    c->setMaxVisibleItems(20);
    if (c->lineEdit()) {
        c->lineEdit()->setText(ToQ(d.text));
        QLineEdit* e = c->lineEdit();
        // textEdited fires for the user's edits only. The setText calls in the handler therefore
        // do not re-enter it, and text set by the program sends no CBN_EDITCHANGE.
        QObject::connect(e, &QLineEdit::textEdited, c, [c, e] {
            WindowData* wd = DataOfWidget(c);
            if (!wd || !wd->created || wd->destroying) return;
            auto* st = static_cast<ComboState*>(wd->control.get());
            QString t = e->text();
            if ((wd->style & CBS_UPPERCASE) && t != t.toUpper()) {
                // setText moves the caret to the end, so its place is remembered for typing in the
                // middle of the text.
                int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
                t = e->text();
            }
            // An edit that is too long is undone as a whole and not reported to the parent.
            if (st->limit > 0 && GbkLength(FromQ(t)) > st->limit) {
                e->setText(st->lastGood);
                return;
            }
            st->lastGood = t;
            // The parent may destroy the combo while it handles CBN_EDITUPDATE. The handle is
            // copied first, and the second notification is sent only if it still leads to a
            // window.
            HWND hwnd = wd->hwnd;
            NotifyParentCommand(*wd, CBN_EDITUPDATE);
            if (WindowData* again = Data(hwnd)) NotifyParentCommand(*again, CBN_EDITCHANGE);
        });
    }
    // activated is emitted when the user picks an item, even the one already selected, and not for
    // index changes made by code.
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [c](int) {
        WindowData* wd = DataOfWidget(c);
        if (!wd || !wd->created || wd->destroying || static_cast<ComboState*>(wd->control.get())->quiet) return;
        NotifyParentCommand(*wd, CBN_SELCHANGE);
    });
    d.control = std::make_unique<ComboState>();
    return c;
}

// ---- list box ----

struct ListState : ControlState {
    // Needed because itemSelectionChanged also fires for changes made by code. ListProc raises it
    // around its own changes so that LBN_SELCHANGE stands for the user's.
    bool quiet = false;
};

QStringList ListItems(QListWidget* lw) {
    QStringList items;
    for (int i = 0; i < lw->count(); ++i) items << lw->item(i)->text();
    return items;
}

// The list box counterpart of ComboProc, with the same signed index and the same fallback to
// DefWindowProc when the widget is missing.
LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = Data(h);
    auto* lw = d ? qobject_cast<QListWidget*>(d->client.data()) : nullptr;
    if (!lw) return DefWindowProc(h, m, w, l);
    auto* st = static_cast<ListState*>(d->control.get());
    auto quietly = [&](auto fn) {
        st->quiet = true;
        fn();
        st->quiet = false;
    };
    bool multi = (d->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    int n = lw->count();
    int index = static_cast<int>(static_cast<std::intptr_t>(w));
    switch (m) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        QString s = ToQ(TextArg(l));
        int at = n;
        if (m == LB_INSERTSTRING) {
            at = index < 0 || index > n ? n : index;
        } else if (d->style & LBS_SORT) {
            // As in the combo, a new item goes behind those that compare equal.
            at = 0;
            while (at < n && CompareNoCase(lw->item(at)->text(), s) <= 0) ++at;
        }
        auto* item = new QListWidgetItem(s);
        // Qt::UserRole holds the program's item data, which reads as 0 until LB_SETITEMDATA sets
        // it.
        item->setData(Qt::UserRole, QVariant(qlonglong(0)));
        quietly([&] { lw->insertItem(at, item); });
        return at;
    }
    case LB_DELETESTRING:
        if (index < 0 || index >= n) return LB_ERR;
        // takeItem hands the item's ownership back to the caller, so it has to be deleted here.
        // The count returned below is read after the removal.
        quietly([&] { delete lw->takeItem(index); });
        return lw->count();
    case LB_RESETCONTENT:
        quietly([&] { lw->clear(); });
        return 0;
    case LB_GETCOUNT:
        return n;
    case LB_GETCURSEL:
        // With multiple selection this is the row with the focus, whether selected or not. With
        // single selection it is the selected row, or LB_ERR if there is none.
        if (multi) return lw->currentRow();
        return lw->selectedItems().isEmpty() ? LB_ERR : lw->row(lw->selectedItems().front());
    case LB_SETCURSEL:
        if (multi) return LB_ERR;
        quietly([&] {
            // Any index out of range, -1 included, clears the selection; the message then returns
            // LB_ERR even though the clearing was done.
            if (index < 0 || index >= n) {
                lw->clearSelection();
                lw->setCurrentRow(-1);
            } else {
                lw->setCurrentRow(index);
                lw->scrollToItem(lw->item(index));
            }
        });
        return index < 0 || index >= n ? LB_ERR : index;
    case LB_GETSEL:
        if (index < 0 || index >= n) return LB_ERR;
        return lw->item(index)->isSelected() ? 1 : 0;
    case LB_SETSEL: {
        // Here l carries the index and w the new state, the reverse of most list messages. An
        // index of -1 applies the state to all items.
        int i = static_cast<int>(l);
        quietly([&] {
            if (i < 0) {
                for (int k = 0; k < n; ++k) lw->item(k)->setSelected(w != 0);
            } else if (i < n) {
                lw->item(i)->setSelected(w != 0);
            }
        });
        return i >= n ? LB_ERR : 0;
    }
    case LB_GETSELCOUNT:
        return static_cast<LRESULT>(lw->selectedItems().size());
    case LB_GETSELITEMS: {
        auto* out = reinterpret_cast<int*>(l);
        int count = 0;
        // In this message w is the capacity of the buffer, so "index" limits the number of
        // results. With rows 1, 4 and 6 selected and a capacity of 2, the buffer receives 1 and 4
        // and the result is 2.
        for (int k = 0; k < n && count < index; ++k) {
            if (lw->item(k)->isSelected()) {
                if (out) out[count] = k;
                ++count;
            }
        }
        return count;
    }
    case LB_GETTEXT:
        if (index < 0 || index >= n || !l) return LB_ERR;
        return CopyTextOut(FromQ(lw->item(index)->text()), 0x7FFFFFFF, l);
    case LB_GETTEXTLEN:
        if (index < 0 || index >= n) return LB_ERR;
        return static_cast<LRESULT>(FromQ(lw->item(index)->text()).size());
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return FindInList(ListItems(lw), index, ToQ(TextArg(l)), m == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int found = FindInList(ListItems(lw), index, ToQ(TextArg(l)), false);
        if (found >= 0) quietly([&] { lw->setCurrentRow(found); });
        return found;
    }
    case LB_SETITEMDATA:
        if (index < 0 || index >= n) return LB_ERR;
        lw->item(index)->setData(Qt::UserRole, QVariant(qlonglong(l)));
        return 0;
    case LB_GETITEMDATA:
        if (index < 0 || index >= n) return LB_ERR;
        return static_cast<LRESULT>(lw->item(index)->data(Qt::UserRole).toLongLong());
    case LB_SETTOPINDEX:
        if (index < 0 || index >= n) return LB_ERR;
        lw->scrollToItem(lw->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_GETTOPINDEX: {
        // Takes the item found just inside the top left corner of the viewport; an empty list
        // gives 0.
        QListWidgetItem* top = lw->itemAt(2, 2);
        return top ? lw->row(top) : 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        LRESULT r = DefWindowProc(h, m, w, l);
        WindowData* again = Data(h);
        // A list box reports to its parent only if it was created with LBS_NOTIFY, which the
        // signal handlers in MakeList check too.
        if (again && (again->style & LBS_NOTIFY)) NotifyParentCommand(*again, m == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return r;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeList(WindowData& d, QWidget* parent) {
    auto* lw = new QListWidget(parent);
    // Extended selection wins if both styles are set.
    if (d.style & LBS_EXTENDEDSEL) lw->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (d.style & LBS_MULTIPLESEL) lw->setSelectionMode(QAbstractItemView::MultiSelection);
    else lw->setSelectionMode(QAbstractItemView::SingleSelection);
    // QListWidget draws a frame by default; it stays only when the window style asks for a border
    // or a client edge.
    if (!(d.style & WS_BORDER) && !(d.exStyle & WS_EX_CLIENTEDGE)) lw->setFrameStyle(QFrame::NoFrame);
    lw->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(lw, &QListWidget::itemSelectionChanged, lw, [lw] {
        WindowData* wd = DataOfWidget(lw);
        if (!wd || !wd->created || wd->destroying || static_cast<ListState*>(wd->control.get())->quiet) return;
        if (wd->style & LBS_NOTIFY) NotifyParentCommand(*wd, LBN_SELCHANGE);
    });
    // Needs no check of the quiet flag, since a double click comes from the user and not from a
    // message handled in ListProc.
    QObject::connect(lw, &QListWidget::itemDoubleClicked, lw, [lw](QListWidgetItem*) {
        WindowData* wd = DataOfWidget(lw);
        if (!wd || !wd->created || wd->destroying) return;
        if (wd->style & LBS_NOTIFY) NotifyParentCommand(*wd, LBN_DBLCLK);
    });
    d.control = std::make_unique<ListState>();
    return lw;
}

// ---- scroll bars ----

// A scroll bar that reports its actions as WM_VSCROLL / WM_HSCROLL and moves only
// when told (or while its thumb is dragged).
class VxScrollBar : public QScrollBar {
public:
    // kind is SB_CTL for a scroll bar that is a window of its own, or SB_HORZ / SB_VERT for one on
    // the frame of another window. It decides where the state is found and who gets the messages.
    VxScrollBar(Qt::Orientation o, QWidget* parent, int kind) : QScrollBar(o, parent), m_kind(kind) {
        setFocusPolicy(Qt::NoFocus);
        // Qt emits actionTriggered before it takes over the new value, which is what lets OnAction
        // put the slider back.
        QObject::connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Both values are read before the base class handles the release, because that ends the
        // drag.
        bool dragging = isSliderDown();
        int pos = sliderPosition();
        QScrollBar::mouseReleaseEvent(e);
        if (dragging) Send(SB_THUMBPOSITION, pos);
        Send(SB_ENDSCROLL, 0);
        // If the program did not accept the dragged position, the thumb returns to the stored one.
        Resync();
    }
    // Ignoring the event passes it on to the parent widget, so the wheel never moves the bar by
    // itself.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }

private:
    WindowData* Owner() { return m_kind == SB_CTL ? DataOfWidget(this) : DataOfWidget(parentWidget()); }
    ScrollState* State(WindowData* d) {
        if (!d) return nullptr;
        // A scroll bar control keeps its state in vscroll even when it is horizontal; ScrollOf
        // makes the same choice.
        return m_kind == SB_HORZ ? &d->hscroll : &d->vscroll;
    }
    void Resync() {
        ScrollState* st = State(Owner());
        if (st && sliderPosition() != st->info.nPos && !isSliderDown()) setValue(st->info.nPos);
    }
    // Translates a Qt slider action into a scroll code. For line, page and end actions the slider
    // is held at the stored position, and the program moves it by calling SetScrollInfo or
    // SetScrollPos. Only a drag lets the thumb run ahead of nPos.
    void OnAction(int action) {
        WindowData* d = Owner();
        ScrollState* st = State(d);
        if (!st) return;
        int code = -1;
        switch (action) {
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderToMinimum: code = SB_TOP; break;
        case SliderToMaximum: code = SB_BOTTOM; break;
        case SliderMove: code = SB_THUMBTRACK; break;
        default: return;
        }
        if (code == SB_THUMBTRACK) {
            // While this is set, ApplyScrollInfo leaves the slider alone, so a program that
            // updates the position during a drag does not pull the thumb from under the mouse.
            st->tracking = true;
            // Holds the full position for GetScrollInfo with SIF_TRACKPOS, since the message
            // itself has room for 16 bits only.
            st->info.nTrackPos = sliderPosition();
            Send(code, sliderPosition());
            return;
        }
        setSliderPosition(st->info.nPos);
        Send(code, 0);
    }
    void Send(int code, int pos) {
        WindowData* d = Owner();
        if (!d || !d->created || d->destroying) return;
        // Tracking ends before the message goes out, so a position set by its handler already
        // moves the slider.
        if (code == SB_ENDSCROLL || code == SB_THUMBPOSITION) {
            if (ScrollState* st = State(d)) st->tracking = false;
        }
        UINT msg = (m_kind == SB_HORZ || (m_kind == SB_CTL && orientation() == Qt::Horizontal)) ? WM_HSCROLL : WM_VSCROLL;
        // The position is cut to its low 16 bits: 70000 arrives as 4464.
        WPARAM w = MAKEWPARAM(static_cast<unsigned>(code), static_cast<unsigned>(pos & 0xFFFF));
        // A control reports to its parent and names itself in lParam; a window's own bar reports
        // to that window with lParam 0.
        if (m_kind == SB_CTL) {
            if (d->parent) Platform::SendMessage(d->parent, msg, w, static_cast<LPARAM>(d->hwnd));
        } else {
            Platform::SendMessage(d->hwnd, msg, w, 0);
        }
    }
    int m_kind;
};

// Copies the stored state to the Qt bar. Win32 counts the page as part of the range while Qt's
// maximum is the last position, so range 0 to 100 with page 10 gives a Qt maximum of 91. Signals
// are blocked so that the program's own changes do not come back as user actions.
void ApplyScrollInfo(ScrollState& st, QScrollBar* bar) {
    if (!bar) return;
    const SCROLLINFO& si = st.info;
    int page = static_cast<int>(si.nPage);
    int maxPos = std::max(si.nMin, si.nMax - std::max(page, 1) + 1);
    bar->blockSignals(true);
    bar->setRange(si.nMin, maxPos);
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(1);
    if (!st.tracking) bar->setValue(std::min(std::max(si.nPos, si.nMin), maxPos));
    bar->blockSignals(false);
}

// Maps the SBM_ messages onto the public scroll functions with SB_CTL, so messages and direct
// calls share one state.
LRESULT ScrollBarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case SBM_SETSCROLLINFO: return SetScrollInfo(h, SB_CTL, reinterpret_cast<const SCROLLINFO*>(l), static_cast<BOOL>(w));
    case SBM_GETSCROLLINFO: return GetScrollInfo(h, SB_CTL, reinterpret_cast<SCROLLINFO*>(l));
    case SBM_SETPOS: return SetScrollPos(h, SB_CTL, static_cast<int>(w), static_cast<BOOL>(l));
    case SBM_GETPOS: return GetScrollPos(h, SB_CTL);
    case SBM_SETRANGE: return SetScrollRange(h, SB_CTL, static_cast<int>(w), static_cast<int>(l), FALSE);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeScrollBar(WindowData& d, QWidget* parent) {
    auto* bar = new VxScrollBar((d.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent, SB_CTL);
    d.vscroll.bar = bar;
    d.vscroll.shown = true;
    // A new control starts with the range 0 to 100, before the program sets its own.
    d.vscroll.info.nMax = 100;
    ApplyScrollInfo(d.vscroll, bar);
    return bar;
}

}  // namespace

// Finds the state behind a window and bar code. SB_CTL is valid only for the ScrollBar class, and
// the other two only for windows that are not native controls; anything else gives null. "out"
// receives the window data even when the result is null.
ScrollState* ScrollOf(HWND hwnd, int bar, WindowData** out) {
    WindowData* d = Data(hwnd);
    if (out) *out = d;
    if (!d) return nullptr;
    if (bar == SB_CTL) return d->className == "ScrollBar" ? &d->vscroll : nullptr;
    if (d->isNative()) return nullptr;
    return bar == SB_HORZ ? &d->hscroll : bar == SB_VERT ? &d->vscroll : nullptr;
}

void UpdateWindowScrollBar(WindowData& d, int bar) {
    if (d.isNative()) return;
    ScrollState& st = bar == SB_HORZ ? d.hscroll : d.vscroll;
    DWORD flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    bool want = (d.style & flag) != 0;
    // The bar is created the first time it is wanted and afterwards only shown or hidden. It is a
    // child of the frame, through which VxScrollBar finds its window.
    if (want && !st.bar) {
        st.bar = new VxScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, d.frame, bar);
        ApplyScrollInfo(st, st.bar);
    }
    st.shown = want;
    if (st.bar) st.bar->setVisible(want);
}

void RegisterListControls() {
    ClassInfo combo;
    combo.name = "ComboBox";
    combo.proc = ComboProc;
    combo.makeWidget = MakeCombo;
    combo.naturalHeight = true;
    combo.afterCreate = [](WindowData& d) {
        auto* c = qobject_cast<QComboBox*>(d.client.data());
        if (!c || !c->lineEdit()) return;
        QRect g = c->lineEdit()->geometry();
        // The Edit window created next takes over the combo's existing line edit instead of making
        // a widget. The setting must be cleared straight afterwards, or it would still be in force
        // for the next window created.
        SetWidgetToAdopt(c->lineEdit());
        CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, g.x(), g.y(), g.width(), g.height(), d.hwnd, 1001);
        SetWidgetToAdopt(nullptr);
    };
    RegisterBuiltinClass(std::move(combo));
    ClassInfo list;
    list.name = "ListBox";
    list.proc = ListProc;
    list.makeWidget = MakeList;
    list.style = CS_DBLCLKS;
    RegisterBuiltinClass(std::move(list));
    ClassInfo sb;
    sb.name = "ScrollBar";
    sb.proc = ScrollBarProc;
    sb.makeWidget = MakeScrollBar;
    RegisterBuiltinClass(std::move(sb));
}

}  // namespace UiPrivate

using namespace UiPrivate;

// All changes to position, range and page end up here. Only the fields named in fMask are merged,
// then the position is clamped and the bar refreshed; the result is the position after clamping.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
    WindowData* d = nullptr;
    ScrollState* st = ScrollOf(hwnd, bar, &d);
    if (!st || !si) return 0;
    SCROLLINFO& cur = st->info;
    if (si->fMask & SIF_RANGE) cur.nMin = si->nMin, cur.nMax = si->nMax;
    if (si->fMask & SIF_PAGE) cur.nPage = si->nPage;
    if (si->fMask & SIF_POS) cur.nPos = si->nPos;
    int page = static_cast<int>(cur.nPage);
    // The last position that still shows a full page: range 0 to 100 with page 10 gives 91. This
    // must agree with the maximum in ApplyScrollInfo.
    int maxPos = std::max(cur.nMin, cur.nMax - std::max(page - 1, 0));
    cur.nPos = std::min(std::max(cur.nPos, cur.nMin), maxPos);
    if (bar != SB_CTL) {
        // A window's bar is needed only if the range exceeds the page: 0 to 99 with page 100 fits
        // and hides it. With SIF_DISABLENOSCROLL it stays visible but disabled.
        bool scrollable = page > 0 ? cur.nMax - cur.nMin + 1 > page : cur.nMax > cur.nMin;
        bool show = scrollable || (si->fMask & SIF_DISABLENOSCROLL);
        DWORD flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        bool was = (d->style & flag) != 0;
        if (show) d->style |= flag;
        else d->style &= ~flag;
        UpdateWindowScrollBar(*d, bar);
        if (st->bar) st->bar->setEnabled(scrollable);
        // Layout runs only when the bar appears or disappears, as only that changes the client
        // area. The state is then fetched again, and a window that is gone by now ends the call
        // with 0.
        if (was != show) LayoutAndReport(*d);
        st = ScrollOf(hwnd, bar);
        if (!st) return 0;
    }
    ApplyScrollInfo(*st, st->bar);
    if (redraw && st->bar) st->bar->update();
    return st->info.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
    ScrollState* st = ScrollOf(hwnd, bar);
    if (!st || !si) return FALSE;
    if (si->fMask & SIF_RANGE) si->nMin = st->info.nMin, si->nMax = st->info.nMax;
    if (si->fMask & SIF_PAGE) si->nPage = st->info.nPage;
    if (si->fMask & SIF_POS) si->nPos = st->info.nPos;
    // Outside a drag the track position is simply the current position.
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = st->tracking ? st->info.nTrackPos : st->info.nPos;
    return TRUE;
}

// Goes through SetScrollInfo, so the position is clamped and the bar updated, but returns the
// position from before the call.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    ScrollState* st = ScrollOf(hwnd, bar);
    if (!st) return 0;
    int old = st->info.nPos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollState* st = ScrollOf(hwnd, bar);
    return st ? st->info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    return SetScrollInfo(hwnd, bar, &si, redraw) >= 0 && ScrollOf(hwnd, bar) ? TRUE : FALSE;
}

// Sets the style bits directly. The next SetScrollInfo works them out again from range and page,
// so the choice holds only until then.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    WindowData* d = Data(hwnd);
    if (!d || d->isNative()) return FALSE;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != b && bar != SB_BOTH) continue;
        DWORD flag = b == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        if (show) d->style |= flag;
        else d->style &= ~flag;
        UpdateWindowScrollBar(*d, b);
    }
    // Done once after the loop, so SB_BOTH causes a single layout.
    LayoutAndReport(*d);
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int, int, const RECT*, const RECT*) {
    // The window repaints what moved; its painting reads the scroll position.
    return InvalidateRect(hwnd, nullptr, TRUE);
}

std::string CComboBox::GetLBText(int i) const {
    LRESULT n = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
    if (n < 0) return std::string();
    // One byte more than the length leaves room for the terminator that the copy writes; the
    // resize below drops it again.
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

std::string CListBox::GetText(int i) const {
    LRESULT n = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i));
    if (n < 0) return std::string();
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

std::vector<int> CListBox::GetSelItems() const {
    // Sized for the case that every item is selected, then cut to the number of rows actually
    // written.
    std::vector<int> items(static_cast<std::size_t>(std::max(0, GetCount())));
    LRESULT n = SendMessage(LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
    items.resize(static_cast<std::size_t>(std::max<LRESULT>(0, n)));
    return items;
}

}  // namespace Platform
