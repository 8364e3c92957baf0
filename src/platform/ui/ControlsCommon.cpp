// The common controls: tree view, tab control, up-down, progress bar, trackbar,
// date-time picker and tooltips, plus the rich-edit text view and the HTML view.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFile>
#include <QHash>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QStyle>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <map>

#include "platform/ui/Controls.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TestSeam.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

// Makes Win32 common-control messages work on Qt widgets. For each control a Make function builds
// the widget and connects its signals, while a window procedure turns messages into widget calls
// and hands the rest to DefWindowProc; Add registers the pair under a class name. User actions
// travel the other way: a Qt signal finds its WindowData and notifies the parent. Several controls
// hold a quiet flag so that changes made by message are not reported as user actions, and look the
// window up again by handle after notifying, since the parent may have destroyed it. Tooltips
// instead share one process-wide tool list, searched by HandleToolTipEvent.
LRESULT CopyTextOut(const std::string& text, WPARAM size, LPARAM buffer);  // ControlsBasic.cpp
const char* TextArg(LPARAM l);

namespace {

// Finds the Qt widget behind a handle, or null when the handle has no window data or its widget is
// of another type. The procedures test the result first and fall back to DefWindowProc, so past
// that test both the widget and the data in out can be used.
template <class T>
T* WidgetOf(HWND h, WindowData** out = nullptr) {
    WindowData* d = Data(h);
    if (out) *out = d;
    return d ? dynamic_cast<T*>(d->client.data()) : nullptr;
}

// Qt signals can fire while a window is still being built or already being torn down. The signal
// handlers drop those here, so the parent hears only from a window that is fully created and not
// yet going away.
bool Alive(WindowData* d) { return d && d->created && !d->destroying; }

// ---- tree view ----

struct TreeState : ControlState {
    // Set while code here changes the tree itself: TreeSelectionChanged then records the new
    // current item without notifying the parent.
    bool quiet = false;
    // The selection as the parent knows it. It can lag behind the widget's own current item while
    // TVN_SELCHANGING is being answered, and it must not be left pointing at a deleted item.
    QTreeWidgetItem* current = nullptr;
};

// A tree handle is the item's own address, with no table between. It therefore stays good exactly
// as long as the item exists, and ItemOf cannot tell a stale handle from a live one.
QTreeWidgetItem* ItemOf(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM HandleOf(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }

// Fills just the fields that out.mask asks for and leaves the others as the caller had them; hItem
// is set in any case. The lParam lives in the item's Qt::UserRole data, where TVM_INSERTITEM and
// TVM_SETITEM put it.
void FillItem(QTreeWidgetItem* item, TVITEM& out) {
    out.hItem = HandleOf(item);
    if (out.mask & TVIF_TEXT) out.text = FromQ(item->text(0));
    if (out.mask & TVIF_PARAM) out.lParam = static_cast<LPARAM>(item->data(0, Qt::UserRole).toLongLong());
    if (out.mask & TVIF_STATE) {
        out.state = (item->isSelected() ? TVIS_SELECTED : 0) | (item->isExpanded() ? TVIS_EXPANDED : 0) |
                    (item->font(0).bold() ? TVIS_BOLD : 0);
    }
    if (out.mask & TVIF_CHILDREN) out.cChildren = item->childCount() > 0 ? 1 : 0;
}

// Counts all descendants, not the root itself: a root with two children, one of which has three of
// its own, gives 2 + 3 = 5.
int CountItems(QTreeWidgetItem* root) {
    int n = root->childCount();
    for (int i = 0; i < root->childCount(); ++i) n += CountItems(root->child(i));
    return n;
}

// Runs after Qt has already moved the current item, whereas Win32 lets the parent refuse first. So
// it asks with TVN_SELCHANGING, puts the old item back if refused, and only on consent records the
// new one and sends TVN_SELCHANGED.
void TreeSelectionChanged(QTreeWidget* tw, QTreeWidgetItem* now) {
    WindowData* d = DataOfWidget(tw);
    if (!Alive(d)) return;
    auto* st = static_cast<TreeState*>(d->control.get());
    QTreeWidgetItem* old = st->current;
    // Quiet changes, and a move back to the item already recorded, only bring the record up to
    // date. The second case also keeps a repeated signal from notifying twice.
    if (st->quiet || old == now) {
        st->current = now;
        return;
    }
    // The signal does not say what caused it, so a mouse button held at this moment counts as the
    // mouse and anything else as the keyboard. The property set by TVM_SELECTITEM overrides both.
    UINT action = QGuiApplication::mouseButtons() != Qt::NoButton ? TVC_BYMOUSE : TVC_BYKEYBOARD;
    if (tw->property("vxProgrammatic").toBool()) action = TVC_UNKNOWN;
    NMTREEVIEW nm;
    nm.action = action;
    nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
    if (old) FillItem(old, nm.itemOld);
    if (now) FillItem(now, nm.itemNew);
    // The handle is copied before the parent is called: its handler may destroy the window, after
    // which d must not be touched. Data(hwnd) then tells whether the window is still there.
    HWND hwnd = d->hwnd;
    if (NotifyParent(*d, &nm.hdr, TVN_SELCHANGING)) {
        if (WindowData* again = Data(hwnd)) {
            auto* s = static_cast<TreeState*>(again->control.get());
            // Without quiet, putting the old item back would itself raise the signal and ask the
            // parent a second time.
            s->quiet = true;
            tw->setCurrentItem(old);
            s->quiet = false;
        }
        return;
    }
    WindowData* again = Data(hwnd);
    if (!again) return;
    // Recorded before TVN_SELCHANGED goes out, so that a parent asking for TVGN_CARET in its
    // handler gets the new item. During TVN_SELCHANGING the same question still gives the old one.
    static_cast<TreeState*>(again->control.get())->current = now;
    NMTREEVIEW done = nm;
    NotifyParent(*again, &done.hdr, TVN_SELCHANGED);
}

// Answers the tree messages. Items are found through their handles, and structures come in through
// l as pointers, which are tested for null before use.
LRESULT TreeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* tw = WidgetOf<QTreeWidget>(h, &d);
    if (!tw) return DefWindowProc(h, m, w, l);
    auto* st = static_cast<TreeState*>(d->control.get());
    QTreeWidgetItem* root = tw->invisibleRootItem();
    switch (m) {
    case TVM_INSERTITEM: {
        auto* tvis = reinterpret_cast<TVINSERTSTRUCT*>(l);
        if (!tvis) return 0;
        // Qt keeps top-level items under an invisible root item. Mapping both a null parent and
        // TVI_ROOT to it lets one insertion path serve every level.
        QTreeWidgetItem* parent = (!tvis->hParent || tvis->hParent == TVI_ROOT) ? root : ItemOf(tvis->hParent);
        auto* item = new QTreeWidgetItem;
        item->setText(0, ToQ(tvis->item.text));
        item->setData(0, Qt::UserRole, QVariant(qlonglong(tvis->item.lParam)));
        if ((tvis->item.mask & TVIF_STATE) && (tvis->item.state & TVIS_BOLD)) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        }
        // Appending is the default. It also covers an hInsertAfter item that is not a child of
        // this parent, for which indexOfChild gives -1.
        int at = parent->childCount();
        HTREEITEM after = tvis->hInsertAfter;
        if (after == TVI_FIRST) {
            at = 0;
        } else if (after == TVI_SORT) {
            // Walks past every child that sorts before or equal to the new text, ignoring case, so
            // equal texts keep their order of insertion. With "Apple" and "cherry" present,
            // "Banana" stops at index 1. The siblings must already be in order for this to hold.
            at = 0;
            while (at < parent->childCount() && QString::compare(parent->child(at)->text(0), item->text(0), Qt::CaseInsensitive) <= 0) ++at;
        } else if (after && after != TVI_LAST) {
            int i = parent->indexOfChild(ItemOf(after));
            if (i >= 0) at = i + 1;
        }
        // Qt may make an item current as a side effect of the insertion; the parent should not see
        // that as a selection by the user.
        st->quiet = true;
        parent->insertChild(at, item);
        st->quiet = false;
        return reinterpret_cast<LRESULT>(HandleOf(item));
    }
    case TVM_DELETEITEM: {
        auto target = reinterpret_cast<HTREEITEM>(l);
        // Removing items can make Qt choose another current item. Under quiet that choice is
        // recorded in st->current but not announced.
        st->quiet = true;
        if (!target || target == TVI_ROOT) {
            tw->clear();
            st->current = nullptr;
        } else {
            QTreeWidgetItem* item = ItemOf(target);
            // Deleting an item deletes its whole subtree, so the recorded selection is dropped if
            // the item is the selection or one of its ancestors. This must come before the delete,
            // as the walk reads parent pointers that are gone afterwards.
            for (QTreeWidgetItem* c = st->current; c; c = c->parent()) {
                if (c == item) st->current = nullptr;
            }
            delete item;
        }
        st->quiet = false;
        return TRUE;
    }
    case TVM_EXPAND: {
        QTreeWidgetItem* item = ItemOf(reinterpret_cast<HTREEITEM>(l));
        if (!item) return FALSE;
        // The low four bits hold the action and higher bits carry option flags, hence the mask.
        // Toggle expands only a collapsed item, and any action other than expand or toggle
        // collapses.
        bool expand = (w & 0xF) == TVE_EXPAND || ((w & 0xF) == TVE_TOGGLE && !item->isExpanded());
        item->setExpanded(expand);
        return TRUE;
    }
    case TVM_GETNEXTITEM: {
        QTreeWidgetItem* item = ItemOf(reinterpret_cast<HTREEITEM>(l));
        QTreeWidgetItem* r = nullptr;
        switch (w) {
        case TVGN_ROOT: r = tw->topLevelItemCount() ? tw->topLevelItem(0) : nullptr; break;
        // Taken from the record, not from tw->currentItem(), because during TVN_SELCHANGING Qt's
        // own current item is already the new one.
        case TVGN_CARET: r = st->current; break;
        // With no item given, the children meant are those of the root, so the first top-level
        // item is returned.
        case TVGN_CHILD: r = item ? (item->childCount() ? item->child(0) : nullptr) : (tw->topLevelItemCount() ? tw->topLevelItem(0) : nullptr); break;
        case TVGN_PARENT: r = item ? item->parent() : nullptr; break;
        case TVGN_NEXT:
        case TVGN_PREVIOUS:
            if (item) {
                // parent() is null for a top-level item, so its siblings are looked up under the
                // invisible root. An index before the first or past the last sibling gives null.
                QTreeWidgetItem* p = item->parent() ? item->parent() : root;
                int i = p->indexOfChild(item) + (w == TVGN_NEXT ? 1 : -1);
                r = i >= 0 && i < p->childCount() ? p->child(i) : nullptr;
            }
            break;
        default: break;
        }
        return reinterpret_cast<LRESULT>(HandleOf(r));
    }
    case TVM_SELECTITEM: {
        QTreeWidgetItem* item = ItemOf(reinterpret_cast<HTREEITEM>(l));
        // Marks the change so that TreeSelectionChanged reports TVC_UNKNOWN rather than guessing
        // at mouse or keyboard. The parent is still notified, and may refuse, because quiet is not
        // set.
        tw->setProperty("vxProgrammatic", true);
        if (item) tw->setCurrentItem(item);
        else {
            tw->clearSelection();
            tw->setCurrentItem(nullptr);
        }
        // Setting the current item notifies the parent, which may destroy the window and with it
        // tw. The flag is cleared only if the handle still has its data.
        if (Data(h)) tw->setProperty("vxProgrammatic", false);
        return TRUE;
    }
    case TVM_GETITEM: {
        auto* item = reinterpret_cast<TVITEM*>(l);
        if (!item || !item->hItem) return FALSE;
        FillItem(ItemOf(item->hItem), *item);
        return TRUE;
    }
    case TVM_SETITEM: {
        auto* item = reinterpret_cast<TVITEM*>(l);
        if (!item || !item->hItem) return FALSE;
        QTreeWidgetItem* q = ItemOf(item->hItem);
        if (item->mask & TVIF_TEXT) q->setText(0, ToQ(item->text));
        if (item->mask & TVIF_PARAM) q->setData(0, Qt::UserRole, QVariant(qlonglong(item->lParam)));
        // Only the state bits named in stateMask are changed, so a caller can set bold without
        // touching the expansion, and the other way round.
        if ((item->mask & TVIF_STATE) && (item->stateMask & TVIS_BOLD)) {
            QFont f = q->font(0);
            f.setBold(item->state & TVIS_BOLD);
            q->setFont(0, f);
        }
        if ((item->mask & TVIF_STATE) && (item->stateMask & TVIS_EXPANDED)) q->setExpanded(item->state & TVIS_EXPANDED);
        return TRUE;
    }
    case TVM_GETCOUNT:
        return CountItems(root);
    case TVM_ENSUREVISIBLE: {
        QTreeWidgetItem* item = ItemOf(reinterpret_cast<HTREEITEM>(l));
        if (!item) return FALSE;
        // Qt can only scroll to an item that is laid out, so every ancestor is expanded first.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
        tw->scrollToItem(item);
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(l);
        if (!info) return 0;
        // The caller's point is relative to the whole control, while itemAt counts from the
        // viewport, which lies inside the frame. TVM_GETITEMRECT makes the opposite shift.
        QPoint p = tw->viewport()->mapFrom(tw, QPoint(info->pt.x, info->pt.y));
        QTreeWidgetItem* item = tw->itemAt(p);
        info->hItem = HandleOf(item);
        info->flags = item ? TVHT_ONITEM : TVHT_NOWHERE;
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc) return FALSE;
        // As in Win32, the caller puts the item's handle at the start of the rectangle. It has to
        // be read out here, before the result is written over it.
        QTreeWidgetItem* item = ItemOf(*reinterpret_cast<HTREEITEM*>(rc));
        if (!item) return FALSE;
        QRect r = tw->visualItemRect(item).translated(tw->viewport()->pos());
        *rc = FromQRect(r);
        return TRUE;
    }
    case WM_RBUTTONUP: {
        NMHDR hdr;
        // A nonzero answer from the parent means it has dealt with the click, for example with a
        // menu of its own, so default handling is left out.
        if (NotifyParent(*d, &hdr, NM_RCLICK)) return 0;
        return DefWindowProc(h, m, w, l);
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

// Builds the tree as one column without a header, with a frame only if the window style asks for a
// border. The state is stored in d.control, where TreeProc and TreeSelectionChanged cast it back
// to TreeState without a check.
QWidget* MakeTree(WindowData& d, QWidget* parent) {
    auto* tw = new QTreeWidget(parent);
    tw->setHeaderHidden(true);
    tw->setColumnCount(1);
    tw->setRootIsDecorated(d.style & (TVS_LINESATROOT | TVS_HASBUTTONS));
    tw->setFocusPolicy(Qt::StrongFocus);
    if (!(d.style & WS_BORDER) && !(d.exStyle & WS_EX_CLIENTEDGE)) tw->setFrameStyle(QFrame::NoFrame);
    QObject::connect(tw, &QTreeWidget::currentItemChanged, tw,
                     [tw](QTreeWidgetItem* now, QTreeWidgetItem*) { TreeSelectionChanged(tw, now); });
    auto notify = [tw](UINT code) {
        WindowData* wd = DataOfWidget(tw);
        if (!Alive(wd)) return;
        NMHDR hdr;
        NotifyParent(*wd, &hdr, code);
    };
    QObject::connect(tw, &QTreeWidget::itemClicked, tw, [notify](QTreeWidgetItem*, int) { notify(NM_CLICK); });
    QObject::connect(tw, &QTreeWidget::itemDoubleClicked, tw, [notify](QTreeWidgetItem*, int) { notify(NM_DBLCLK); });
    d.control = std::make_unique<TreeState>();
    return tw;
}

// ---- tab control ----

class VxTabWidget : public QWidget {
public:
    // A plain widget with the tab bar along its top edge; the space below stays free for the
    // pages. The bar is a child, so it is deleted with this widget.
    explicit VxTabWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
        bar->setDrawBase(true);
        bar->setExpanding(false);
        bar->setFocusPolicy(Qt::TabFocus);
    }
    QTabBar* bar;
    // True while code here moves the bar itself; TabChanged then only updates current.
    bool quiet = false;
    // The tab the parent has been told of, or -1 before there is one. TabChanged compares with it
    // to find real changes.
    int current = -1;

protected:
    void resizeEvent(QResizeEvent*) override {
        bar->setGeometry(0, 0, width(), bar->sizeHint().height());
    }
};

// Qt reports a tab change after making it, so the bar is set back to the old tab, the parent is
// asked with TCN_SELCHANGING, and only on consent is the new tab shown and TCN_SELCHANGE sent. A
// refusal needs no further work, as the old tab is already showing.
void TabChanged(VxTabWidget* t, int now) {
    WindowData* d = DataOfWidget(t);
    int old = t->current;
    if (!Alive(d) || t->quiet || now == old) {
        t->current = now;
        return;
    }
    HWND hwnd = d->hwnd;
    // The parent sees the old tab current while it decides.
    t->quiet = true;
    t->bar->setCurrentIndex(old);
    t->quiet = false;
    NMHDR hdr;
    if (NotifyParent(*d, &hdr, TCN_SELCHANGING)) return;
    // The parent may have destroyed the window in its handler, and t along with it, so nothing of
    // t is used until the handle proves good.
    if (!Data(hwnd)) return;
    t->quiet = true;
    t->bar->setCurrentIndex(now);
    t->quiet = false;
    t->current = now;
    if (WindowData* again = Data(hwnd)) {
        NMHDR done;
        NotifyParent(*again, &done, TCN_SELCHANGE);
    }
}

LRESULT TabProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* t = WidgetOf<VxTabWidget>(h, &d);
    if (!t) return DefWindowProc(h, m, w, l);
    QTabBar* bar = t->bar;
    // The index travels in the unsigned w; going through the signed pointer type turns an all-ones
    // value back into -1, which the range tests below then catch.
    int index = static_cast<int>(static_cast<std::intptr_t>(w));
    // Runs a change with notifications off, then takes over whichever tab the bar ended up on.
    // Reading it back matters because inserting or removing tabs can move the current index
    // without anyone selecting a tab.
    auto quietly = [t](auto fn) {
        t->quiet = true;
        fn();
        t->current = t->bar->currentIndex();
        t->quiet = false;
    };
    switch (m) {
    case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<TCITEM*>(l);
        if (!item) return -1;
        // An index that is negative or past the end appends: with three tabs, both -1 and 9 become
        // 3.
        int at = index < 0 || index > bar->count() ? bar->count() : index;
        quietly([&] {
            at = bar->insertTab(at, StripMnemonic(ToQ(item->text)));
            bar->setTabData(at, QVariant(qlonglong(item->lParam)));
        });
        // The bar's preferred height depends on its tabs, and resizeEvent does not run when a tab
        // is added, so the geometry is set again here.
        t->bar->setGeometry(0, 0, t->width(), bar->sizeHint().height());
        return at;
    }
    case TCM_DELETEITEM:
        if (index < 0 || index >= bar->count()) return FALSE;
        quietly([&] { bar->removeTab(index); });
        return TRUE;
    case TCM_DELETEALLITEMS:
        quietly([&] {
            while (bar->count()) bar->removeTab(0);
        });
        return TRUE;
    case TCM_GETITEMCOUNT:
        return bar->count();
    case TCM_GETCURSEL:
        return bar->currentIndex();
    case TCM_SETCURSEL: {
        // Read before the change, since the message answers with the tab that was selected until
        // now. The parent gets no notification for a selection made by message.
        int old = bar->currentIndex();
        if (index < 0 || index >= bar->count()) return -1;
        quietly([&] { bar->setCurrentIndex(index); });
        return old;
    }
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(l);
        if (!item || index < 0 || index >= bar->count()) return FALSE;
        if (item->mask & TCIF_TEXT) item->text = FromQ(bar->tabText(index));
        if (item->mask & TCIF_PARAM) item->lParam = static_cast<LPARAM>(bar->tabData(index).toLongLong());
        return TRUE;
    }
    case TCM_SETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(l);
        if (!item || index < 0 || index >= bar->count()) return FALSE;
        if (item->mask & TCIF_TEXT) bar->setTabText(index, StripMnemonic(ToQ(item->text)));
        if (item->mask & TCIF_PARAM) bar->setTabData(index, QVariant(qlonglong(item->lParam)));
        return TRUE;
    }
    case TCM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc || index < 0 || index >= bar->count()) return FALSE;
        *rc = FromQRect(bar->tabRect(index).translated(bar->pos()));
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(l);
        if (!info) return -1;
        return bar->tabAt(bar->mapFrom(t, QPoint(info->pt.x, info->pt.y)));
    }
    case TCM_ADJUSTRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc) return 0;
        // With a nonzero w a page area is grown to the control's size, otherwise the control's
        // size is shrunk to the page area. For a bar 28 high, top is 30: a rectangle 0, 0, 200,
        // 100 shrinks to 2, 30, 198, 98, and growing that gives the first one back.
        int top = bar->sizeHint().height() + 2;
        if (w) rc->top -= top, rc->left -= 2, rc->right += 2, rc->bottom += 2;
        else rc->top += top, rc->left += 2, rc->right -= 2, rc->bottom -= 2;
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeTab(WindowData&, QWidget* parent) {
    auto* t = new VxTabWidget(parent);
    QObject::connect(t->bar, &QTabBar::currentChanged, t, [t](int now) { TabChanged(t, now); });
    return t;
}

// ---- up-down ----

class VxUpDown : public QWidget {
public:
    // Two arrow buttons that share the space evenly. They repeat while held down and take no
    // focus, so the keyboard stays in the buddy field as its value is stepped.
    VxUpDown(QWidget* parent, bool horizontal) : QWidget(parent) {
        up = new QToolButton(this);
        down = new QToolButton(this);
        up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
        QBoxLayout* box = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        if (horizontal) {
            box->addWidget(down);
            box->addWidget(up);
        } else {
            box->addWidget(up);
            box->addWidget(down);
        }
    }
    QToolButton* up;
    QToolButton* down;
    // The range may run backwards, with lower greater than upper. Code that clamps must therefore
    // sort the two first, as SetUpDownPos and UpDownStep do.
    int lower = 0;
    int upper = 100;
    // The last position set. BuddyValue prefers the number in the buddy's text and falls back on
    // this one.
    int pos = 0;
    HWND buddy = 0;
};

// Reads the current value from the buddy under UDS_SETBUDDYINT, so a number typed there counts.
// Commas are dropped as group separators: "1,234" gives 1234. Text that is empty, too large, or
// followed by other characters, such as "12abc", gives the stored position instead.
int BuddyValue(VxUpDown* u, WindowData* d) {
    if (u->buddy && (d->style & UDS_SETBUDDYINT) && IsWindow(u->buddy)) {
        BOOL ok = FALSE;
        std::string t = GetWindowText(u->buddy);
        std::string digits;
        for (char c : t) {
            if (c != ',') digits += c;
        }
        try {
            std::size_t used = 0;
            int v = std::stoi(digits, &used);
            // stoi accepts a number followed by other text; comparing the count of characters used
            // with the length refuses such input.
            ok = used == digits.size();
            if (ok) return v;
        } catch (...) {
        }
    }
    return u->pos;
}

// Clamps the position into the range, whichever way round it runs, then writes it into the buddy
// as plain digits without separators. With a range of 100 to 0, a position of 120 becomes 100.
void SetUpDownPos(VxUpDown* u, WindowData* d, int pos) {
    int lo = std::min(u->lower, u->upper), hi = std::max(u->lower, u->upper);
    u->pos = std::min(std::max(pos, lo), hi);
    if (u->buddy && (d->style & UDS_SETBUDDYINT) && IsWindow(u->buddy)) SetWindowText(u->buddy, std::to_string(u->pos));
}

// Makes room for the arrows inside the buddy's own rectangle, at the side the alignment style
// names. A buddy at x 10 and 100 wide, with arrows 16 wide and aligned right, shrinks to 84 and
// the arrows go to x 94. With no alignment style nothing is moved.
void AttachBuddy(VxUpDown* u, WindowData* d) {
    WindowData* b = Data(u->buddy);
    if (!b || !(d->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !b->frame) return;
    QRect g = b->frame->geometry();
    // A control that has no width yet gets 16 pixels, so the arrows are not laid out with zero
    // width.
    int w = d->frame->width() > 0 ? d->frame->width() : 16;
    if (d->style & UDS_ALIGNRIGHT) {
        MoveWindow(u->buddy, g.x(), g.y(), g.width() - w, g.height(), TRUE);
        MoveWindow(d->hwnd, g.x() + g.width() - w, g.y(), w, g.height(), TRUE);
    } else {
        MoveWindow(u->buddy, g.x() + w, g.y(), g.width() - w, g.height(), TRUE);
        MoveWindow(d->hwnd, g.x(), g.y(), w, g.height(), TRUE);
    }
}

// One click on an arrow, direction being 1 for up and -1 for down. The parent is first offered the
// step in UDN_DELTAPOS and may refuse it or change iDelta; then the value is set and a scroll
// message sent.
void UpDownStep(VxUpDown* u, int direction) {
    WindowData* d = DataOfWidget(u);
    if (!Alive(d)) return;
    HWND hwnd = d->hwnd;
    int current = BuddyValue(u, d);
    // Up means towards upper. In a range from 100 down to 0, the up arrow therefore gives a delta
    // of -1.
    int delta = (u->upper >= u->lower ? 1 : -1) * direction;
    NMUPDOWN nm;
    nm.iPos = current;
    nm.iDelta = delta;
    if (NotifyParent(*d, &nm.hdr, UDN_DELTAPOS)) return;
    d = Data(hwnd);
    if (!d) return;
    int lo = std::min(u->lower, u->upper), hi = std::max(u->lower, u->upper);
    // Uses iDelta as the parent left it, so a handler can turn a step of 1 into 10. At 95 in a
    // range of 0 to 100 that makes 105, which becomes 100, or 0 with UDS_WRAP.
    int next = current + nm.iDelta;
    if (next < lo) next = (d->style & UDS_WRAP) ? hi : lo;
    if (next > hi) next = (d->style & UDS_WRAP) ? lo : hi;
    SetUpDownPos(u, d, next);
    UINT msg = (d->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (d->parent) {
        Platform::SendMessage(d->parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(u->pos & 0xFFFF)), static_cast<LPARAM>(hwnd));
        // The first message may have destroyed the control, so the handle is tested before d is
        // read again.
        if (Data(hwnd) && d->parent) Platform::SendMessage(d->parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<unsigned>(u->pos & 0xFFFF)), static_cast<LPARAM>(hwnd));
    }
}

LRESULT UpDownProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* u = WidgetOf<VxUpDown>(h, &d);
    if (!u) return DefWindowProc(h, m, w, l);
    switch (m) {
    case UDM_SETRANGE:
        // The high word holds the lower bound and the low word the upper, each a signed 16-bit
        // number. Without the int16 cast, -5 would arrive as 65531.
        u->lower = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(l)));
        u->upper = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(l)));
        return 0;
    case UDM_SETRANGE32:
        u->lower = static_cast<int>(static_cast<std::intptr_t>(w));
        u->upper = static_cast<int>(l);
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT(static_cast<unsigned>(u->upper), static_cast<unsigned>(u->lower));
    case UDM_GETRANGE32:
        if (w) *reinterpret_cast<int*>(w) = u->lower;
        if (l) *reinterpret_cast<int*>(l) = u->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = BuddyValue(u, d);
        // UDM_SETPOS carries just a signed 16-bit word, while UDM_SETPOS32 uses the full value.
        SetUpDownPos(u, d, m == UDM_SETPOS ? static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(l))) : static_cast<int>(l));
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32:
        return BuddyValue(u, d);
    case UDM_SETBUDDY: {
        // The previous buddy is the message's answer, so it is saved before being replaced.
        // AttachBuddy comes after the assignment because it reads u->buddy.
        HWND old = u->buddy;
        u->buddy = static_cast<HWND>(w);
        AttachBuddy(u, d);
        return static_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return static_cast<LRESULT>(u->buddy);
    default:
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeUpDown(WindowData& d, QWidget* parent) {
    auto* u = new VxUpDown(parent, d.style & UDS_HORZ);
    QObject::connect(u->up, &QToolButton::clicked, u, [u] { UpDownStep(u, 1); });
    QObject::connect(u->down, &QToolButton::clicked, u, [u] { UpDownStep(u, -1); });
    // With UDS_AUTOBUDDY the buddy is the last child the parent has when the widget is made, so
    // the field must be created before its arrows.
    if ((d.style & UDS_AUTOBUDDY) && d.parent) {
        if (WindowData* p = Data(d.parent); p && !p->children.empty()) u->buddy = p->children.back();
    }
    return u;
}

// ---- progress bar ----

struct ProgressState : ControlState {
    // The amount PBM_STEPIT adds; PBM_SETSTEP replaces it and returns the one before.
    int step = 10;
};

LRESULT ProgressProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* p = WidgetOf<QProgressBar>(h, &d);
    if (!p) return DefWindowProc(h, m, w, l);
    auto* st = static_cast<ProgressState*>(d->control.get());
    // QProgressBar keeps a value below its minimum after a reset, meaning no progress shown. It is
    // reported as the minimum, so that callers do not get -1 for a range starting at 0.
    int old = p->value() < p->minimum() ? p->minimum() : p->value();
    switch (m) {
    case PBM_SETRANGE: {
        int oldRange = MAKELRESULT(static_cast<unsigned>(p->minimum()), static_cast<unsigned>(p->maximum()));
        p->setRange(LOWORD(static_cast<std::uintptr_t>(l)), HIWORD(static_cast<std::uintptr_t>(l)));
        return oldRange;
    }
    case PBM_SETRANGE32:
        p->setRange(static_cast<int>(static_cast<std::intptr_t>(w)), static_cast<int>(l));
        return 0;
    case PBM_SETPOS:
        // Clamped first, because QProgressBar ignores a value outside its range instead of moving
        // to the nearest end.
        p->setValue(std::min(std::max(static_cast<int>(static_cast<std::intptr_t>(w)), p->minimum()), p->maximum()));
        return old;
    case PBM_DELTAPOS:
        p->setValue(std::min(std::max(old + static_cast<int>(static_cast<std::intptr_t>(w)), p->minimum()), p->maximum()));
        return old;
    case PBM_SETSTEP: {
        int prev = st->step;
        st->step = static_cast<int>(static_cast<std::intptr_t>(w));
        return prev;
    }
    case PBM_STEPIT: {
        int next = old + st->step;
        // A step past the end starts again from the minimum with what is left over: in a range of
        // 0 to 100, 95 plus a step of 10 makes 105 and the bar shows 5. Exactly 100 stays at 100.
        if (next > p->maximum()) next = p->minimum() + (next - p->maximum());
        p->setValue(next);
        return old;
    }
    case PBM_GETPOS:
        return old;
    case PBM_SETBARCOLOR: {
        QPalette pal = p->palette();
        pal.setColor(QPalette::Highlight, ToQColor(static_cast<COLORREF>(l)));
        p->setPalette(pal);
        return 0;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeProgress(WindowData& d, QWidget* parent) {
    auto* p = new QProgressBar(parent);
    p->setTextVisible(false);
    p->setRange(0, 100);
    p->setValue(0);
    p->setOrientation((d.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    d.control = std::make_unique<ProgressState>();
    return p;
}

// ---- trackbar ----

struct TrackState : ControlState {
    // Set while TrackProc changes the slider, so that valueChanged sends the parent no scroll
    // message for it.
    bool quiet = false;
    // The slider action Qt reported last. valueChanged does not say what moved the slider, so
    // actionTriggered, which Qt emits just before it, leaves the cause here.
    int lastAction = 0;
};

// Tells the parent in the Win32 way, with a horizontal or vertical scroll message carrying the
// code and position. The position has only 16 bits: 70000 arrives as 4464, so a parent with a
// wider range must ask for it with TBM_GETPOS.
void TrackNotify(QSlider* s, int code) {
    WindowData* d = DataOfWidget(s);
    if (!Alive(d) || !d->parent) return;
    UINT msg = s->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    Platform::SendMessage(d->parent, msg, MAKEWPARAM(static_cast<unsigned>(code), static_cast<unsigned>(s->value() & 0xFFFF)),
                          static_cast<LPARAM>(d->hwnd));
}

LRESULT TrackProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* s = WidgetOf<QSlider>(h, &d);
    if (!s) return DefWindowProc(h, m, w, l);
    auto* st = static_cast<TrackState*>(d->control.get());
    auto quietly = [st](auto fn) {
        st->quiet = true;
        fn();
        st->quiet = false;
    };
    switch (m) {
    case TBM_GETPOS: return s->value();
    case TBM_GETRANGEMIN: return s->minimum();
    case TBM_GETRANGEMAX: return s->maximum();
    case TBM_SETPOS: quietly([&] { s->setValue(static_cast<int>(l)); }); return 0;
    case TBM_SETRANGE:
        // Changing the range can also push the value to a new limit, which raises valueChanged;
        // that is why the range messages run quietly too.
        quietly([&] { s->setRange(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(l))), static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(l)))); });
        return 0;
    case TBM_SETRANGEMIN: quietly([&] { s->setMinimum(static_cast<int>(l)); }); return 0;
    case TBM_SETRANGEMAX: quietly([&] { s->setMaximum(static_cast<int>(l)); }); return 0;
    case TBM_SETTICFREQ: s->setTickInterval(static_cast<int>(w)); return 0;
    case TBM_SETPAGESIZE: {
        int old = s->pageStep();
        s->setPageStep(static_cast<int>(l));
        return old;
    }
    case TBM_SETLINESIZE: {
        int old = s->singleStep();
        s->setSingleStep(static_cast<int>(l));
        return old;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeTrack(WindowData& d, QWidget* parent) {
    auto* s = new QSlider((d.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setTickPosition((d.style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    s->setFocusPolicy(Qt::StrongFocus);
    auto st = std::make_unique<TrackState>();
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [s](int action) {
        WindowData* wd = DataOfWidget(s);
        if (Alive(wd)) static_cast<TrackState*>(wd->control.get())->lastAction = action;
    });
    QObject::connect(s, &QAbstractSlider::valueChanged, s, [s](int) {
        WindowData* wd = DataOfWidget(s);
        if (!Alive(wd)) return;
        auto* ts = static_cast<TrackState*>(wd->control.get());
        if (ts->quiet) return;
        // Dragging is the default case. Keys and clicks on the groove come as step, page or end
        // actions and get their own codes below.
        int code = TB_THUMBTRACK;
        switch (ts->lastAction) {
        case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
        default: break;
        }
        TrackNotify(s, code);
        // A key or page step is complete at once, so the end message follows directly. While the
        // thumb is held down it waits for sliderReleased.
        if (code != TB_THUMBTRACK || !s->isSliderDown()) TrackNotify(s, TB_ENDTRACK);
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, s, [s] {
        TrackNotify(s, TB_THUMBPOSITION);
        TrackNotify(s, TB_ENDTRACK);
    });
    d.control = std::move(st);
    return s;
}

// ---- date-time picker ----

// The picker: an optional check box (DTS_SHOWNONE: unchecked means no date) beside the
// date and time field.
class VxDatePicker : public QWidget {
public:
    // The box starts checked, so the picker begins with a date: the present moment. It takes no
    // focus, and the focus proxy sends the keyboard straight to the date field.
    VxDatePicker(QWidget* parent, bool showNone) : QWidget(parent) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        if (showNone) {
            check = new QCheckBox(this);
            check->setChecked(true);
            check->setFocusPolicy(Qt::NoFocus);
            box->addWidget(check);
        }
        edit = new QDateTimeEdit(QDateTime::currentDateTime(), this);
        box->addWidget(edit, 1);
        setFocusProxy(edit);
    }
    // Null unless the picker was made with DTS_SHOWNONE; without the box a date is always chosen.
    QCheckBox* check = nullptr;
    QDateTimeEdit* edit;
    DateTyping* typing = nullptr;  // date fields: a whole date typed
    // Set while DateProc changes the field or the box, to keep DateChanged from notifying the
    // parent.
    bool quiet = false;
    bool None() const { return check && !check->isChecked(); }
};

// Reports the calendar popup opening and closing.
class PopupWatcher : public QObject {
public:
    // The picker is the watcher's QObject parent, so it owns the watcher and the pointer kept here
    // cannot outlive it.
    explicit PopupWatcher(VxDatePicker* picker) : QObject(picker), m_picker(picker) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            WindowData* wd = DataOfWidget(m_picker);
            if (wd && wd->created && !wd->destroying) {
                NMHDR hdr;
                NotifyParent(*wd, &hdr, e->type() == QEvent::Show ? DTN_DROPDOWN : DTN_CLOSEUP);
            }
        }
        // Returning false lets the popup receive its own events; the watcher only listens.
        return false;
    }

private:
    VxDatePicker* m_picker;
};

QDateTime FromSystemTime(const SYSTEMTIME& st) {
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

SYSTEMTIME ToSystemTime(const QDateTime& t) {
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(t.date().year());
    st.wMonth = static_cast<WORD>(t.date().month());
    st.wDay = static_cast<WORD>(t.date().day());
    // Qt numbers the days from Monday 1 to Sunday 7, SYSTEMTIME from Sunday 0 to Saturday 6. The
    // remainder turns 7 into 0 and leaves the others alone.
    st.wDayOfWeek = static_cast<WORD>(t.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(t.time().hour());
    st.wMinute = static_cast<WORD>(t.time().minute());
    st.wSecond = static_cast<WORD>(t.time().second());
    st.wMilliseconds = static_cast<WORD>(t.time().msec());
    return st;
}

// Called when the field changes or the box is ticked, with the same answer for both: the field is
// enabled only while a date is chosen, and the parent is told GDT_NONE or GDT_VALID. The date is
// filled in even with GDT_NONE, so the parent must look at dwFlags first.
void DateChanged(VxDatePicker* p) {
    WindowData* wd = DataOfWidget(p);
    if (!Alive(wd) || p->quiet) return;
    p->edit->setEnabled(!p->None());
    NMDATETIMECHANGE nm;
    nm.dwFlags = static_cast<DWORD>(p->None() ? GDT_NONE : GDT_VALID);
    nm.st = ToSystemTime(p->edit->dateTime());
    NotifyParent(*wd, &nm.hdr, DTN_DATETIMECHANGE);
}

LRESULT DateProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* p = WidgetOf<VxDatePicker>(h, &d);
    if (!p) return DefWindowProc(h, m, w, l);
    QDateTimeEdit* e = p->edit;
    auto quietly = [p](auto fn) {
        p->quiet = true;
        fn();
        p->quiet = false;
    };
    // The shown text: the date in its display format, empty while no date is chosen.
    auto shown = [p, e] { return p->check && !p->check->isChecked() ? std::string() : FromQ(e->text()); };
    switch (m) {
    case WM_GETTEXT:
        return CopyTextOut(shown(), w, l);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(shown().size());
    case DTM_GETSYSTEMTIME:
        if (p->typing) p->typing->Finish();  // the date being typed is the one read
        if (p->None()) return GDT_NONE;
        if (l) *reinterpret_cast<SYSTEMTIME*>(l) = ToSystemTime(e->dateTime());
        return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        if (p->typing) p->typing->Drop();  // the date set replaces one being typed
        if (w == static_cast<WPARAM>(GDT_NONE)) {
            // A picker without the check box has no way to show "no date", so the request is
            // refused.
            if (!p->check) return FALSE;
            quietly([&] { p->check->setChecked(false); });
            // DateChanged normally switches the field on and off, but it returns early under
            // quiet, so it is done by hand here and again after a date is set.
            e->setEnabled(false);
            return TRUE;
        }
        if (!l) return FALSE;
        QDateTime t = FromSystemTime(*reinterpret_cast<const SYSTEMTIME*>(l));
        // Refuses dates that do not exist, such as 30 February, and leaves the date shown before.
        if (!t.isValid()) return FALSE;
        // Setting the date and ticking the box would raise two signals; under quiet the parent
        // hears of neither.
        quietly([&] {
            e->setDateTime(t);
            if (p->check) p->check->setChecked(true);
        });
        e->setEnabled(true);
        return TRUE;
    }
    case DTM_SETFORMAT: {
        QString f = ToQ(TextArg(l));
        // Win32 writes the morning and afternoon mark as "tt", Qt as "AP". An empty format goes
        // back to the locale's own time or short date format.
        f.replace(QStringLiteral("tt"), QStringLiteral("AP"));
        e->setDisplayFormat(f.isEmpty() ? ToQ(GetLocaleInfo((d->style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT ? LOCALE_STIMEFORMAT
                                                                                                     : LOCALE_SSHORTDATE))
                                        : f);
        return TRUE;
    }
    case DTM_SETMCFONT:
        if (e->calendarPopup() && e->calendarWidget()) e->calendarWidget()->setFont(FontOf(reinterpret_cast<HFONT>(w)));
        return 0;
    case WM_SETFONT:
        e->setFont(FontOf(reinterpret_cast<HFONT>(w)));
        return DefWindowProc(h, m, w, l);
    default:
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeDate(WindowData& d, QWidget* parent) {
    auto* p = new VxDatePicker(parent, d.style & DTS_SHOWNONE);
    QDateTimeEdit* e = p->edit;
    // In Win32 DTS_TIMEFORMAT is made of more than one bit and shares one with DTS_UPDOWN. Only a
    // comparison with the whole value tells a time field from a date field with arrows.
    bool timeOnly = (d.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    e->setDisplayFormat(ToQ(GetLocaleInfo(timeOnly ? LOCALE_STIMEFORMAT : LOCALE_SSHORTDATE)));
    e->setCalendarPopup(!timeOnly && !(d.style & DTS_UPDOWN));
    e->setFocusPolicy(Qt::StrongFocus);
    if (!timeOnly) p->typing = new DateTyping(e);
    // Only a field with a popup has a calendar to set up. The watcher goes on the calendar's
    // window, since that is what is shown and hidden when the popup opens and closes.
    if (e->calendarPopup() && e->calendarWidget()) {
        // The calendar speaks Chinese, and its weeks begin on Monday as the exchanges' do.
        QCalendarWidget* calendar = e->calendarWidget();
        calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->window()->installEventFilter(new PopupWatcher(p));
    }
    QObject::connect(e, &QDateTimeEdit::dateTimeChanged, p, [p](const QDateTime&) { DateChanged(p); });
    if (p->check) QObject::connect(p->check, &QCheckBox::toggled, p, [p](bool) { DateChanged(p); });
    return p;
}

// ---- tooltips ----

struct Tool {
    // The tooltip control this tool was added to. All tooltips share one list, so lookups must
    // compare this handle as well as the tool itself.
    HWND tooltip;
    TOOLINFO info;
};
// The list is allocated once and never freed, so it can still be used by windows that go away
// while static objects are being destroyed.
std::vector<Tool>& Tools() {
    static auto* tools = new std::vector<Tool>;  // lives as long as the process
    return *tools;
}

struct TipState : ControlState {
    // Cleared and set by TTM_ACTIVATE. HandleToolTipEvent passes over the tools of an inactive
    // tooltip as if they did not exist.
    bool active = true;
    int maxWidth = -1;
};

// A tool is known by its window and id together; its text and rectangle play no part, so they can
// be updated in place.
bool SameTool(const TOOLINFO& a, const TOOLINFO& b) { return a.hwnd == b.hwnd && a.uId == b.uId; }

// Keeps the tool list up to date. Showing a tip is not done here but in HandleToolTipEvent, which
// works from the list when Qt asks for one.
LRESULT TipProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = Data(h);
    if (!d || !d->control) return DefWindowProc(h, m, w, l);
    auto* st = static_cast<TipState*>(d->control.get());
    auto* ti = reinterpret_cast<TOOLINFO*>(l);
    auto& tools = Tools();
    switch (m) {
    case TTM_ADDTOOL:
        if (!ti) return FALSE;
        // Stores a copy of the caller's structure. Adding the same tool twice gives two entries;
        // updates and deletion reach both, and HandleToolTipEvent uses the first that is hit.
        tools.push_back(Tool{h, *ti});
        return TRUE;
    case TTM_DELTOOL:
        if (ti) {
            tools.erase(std::remove_if(tools.begin(), tools.end(), [&](const Tool& t) { return t.tooltip == h && SameTool(t.info, *ti); }), tools.end());
        }
        return 0;
    case TTM_UPDATETIPTEXT:
    case TTM_NEWTOOLRECT:
        if (ti) {
            for (Tool& t : tools) {
                if (t.tooltip != h || !SameTool(t.info, *ti)) continue;
                if (m == TTM_UPDATETIPTEXT) {
                    t.info.text = ti->text;
                    t.info.textCallback = ti->textCallback;
                } else {
                    t.info.rect = ti->rect;
                }
            }
        }
        return 0;
    case TTM_ACTIVATE:
        st->active = w != 0;
        if (!st->active) QToolTip::hideText();
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int old = st->maxWidth;
        st->maxWidth = static_cast<int>(l);
        return old;
    }
    case TTM_POP:
        QToolTip::hideText();
        return 0;
    case TTM_RELAYEVENT:
    case TTM_SETDELAYTIME:
        return 0;
    case WM_DESTROY:
        // Takes out all tools of the dying tooltip, so the shared list keeps no entries under its
        // handle.
        tools.erase(std::remove_if(tools.begin(), tools.end(), [h](const Tool& t) { return t.tooltip == h; }), tools.end());
        return DefWindowProc(h, m, w, l);
    default:
        return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeTip(WindowData& d, QWidget*) {
    // Made without a parent and never shown from here: it only gives the tooltip a window and a
    // place for its state, while QToolTip draws the tips.
    auto* w = new QWidget;
    d.control = std::make_unique<TipState>();
    return w;
}

// ---- rich edit ----

LRESULT RichProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* e = WidgetOf<QTextEdit>(h, &d);
    if (!e) return DefWindowProc(h, m, w, l);
    // The document separates lines with a single newline; callers expect the Windows pair, so each
    // is widened on the way out. Text coming in is narrowed again in WM_SETTEXT and EM_REPLACESEL.
    auto text = [e] {
        QString t = e->toPlainText();
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return FromQ(t);
    };
    switch (m) {
    case WM_SETTEXT: {
        QString t = ToQ(TextArg(l));
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        e->setPlainText(t);
        return TRUE;
    }
    case WM_GETTEXT: return CopyTextOut(text(), w, l);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text().size());
    case EM_SETSEL: {
        QTextCursor c = e->textCursor();
        // Qt counts the closing paragraph mark as a character, so an empty document has a count of
        // 1. Taking one off gives the last position a cursor can stand at.
        int len = e->document()->characterCount() - 1;
        int start = static_cast<int>(static_cast<std::intptr_t>(w));
        int end = static_cast<int>(l);
        // A negative start removes the selection; a negative or too large end means the end of the
        // text. So 0 and -1 select everything. Positions count a line break as one character.
        if (start < 0) {
            c.clearSelection();
        } else {
            if (end < 0 || end > len) end = len;
            c.setPosition(std::min(start, len));
            c.setPosition(end, QTextCursor::KeepAnchor);
        }
        e->setTextCursor(c);
        return 0;
    }
    case EM_REPLACESEL: {
        QString t = ToQ(TextArg(l));
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        e->textCursor().insertText(t);
        return 0;
    }
    case EM_SETREADONLY: e->setReadOnly(w != 0); return TRUE;
    case EM_GETLINECOUNT: return e->document()->blockCount();
    case EM_SCROLLCARET: e->ensureCursorVisible(); return TRUE;
    // The scroll bar counts pixels, so the lines are multiplied by the font's height: 3 lines of
    // 15 pixels move it by 45. QScrollBar itself stops at either end.
    case EM_LINESCROLL: e->verticalScrollBar()->setValue(e->verticalScrollBar()->value() + static_cast<int>(l) * e->fontMetrics().height()); return TRUE;
    case EM_EXLIMITTEXT:
    case EM_LIMITTEXT: return 0;
    case EM_SETBKGNDCOLOR: {
        QPalette pal = e->palette();
        // A nonzero w asks for the system's window colour, and the colour in l is then ignored.
        pal.setColor(QPalette::Base, w ? ToQColor(GetSysColor(COLOR_WINDOW)) : ToQColor(static_cast<COLORREF>(l)));
        e->setPalette(pal);
        return 0;
    }
    case EM_SETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMAT*>(l);
        if (!cf) return FALSE;
        // Holds just the properties named in dwMask. Merging it into the text leaves the others as
        // they are, so a change of colour does not lose bold.
        QTextCharFormat f;
        if (cf->dwMask & CFM_COLOR) f.setForeground(ToQColor(cf->crTextColor));
        if (cf->dwMask & CFM_BOLD) f.setFontWeight((cf->dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
        if (cf->dwMask & CFM_ITALIC) f.setFontItalic(cf->dwEffects & CFE_ITALIC);
        if (cf->dwMask & CFM_UNDERLINE) f.setFontUnderline(cf->dwEffects & CFE_UNDERLINE);
        // The height comes in twentieths of a point, so 200 makes 10 points. The floor of one
        // point keeps a zero or negative height from reaching Qt, which needs a size above zero.
        if (cf->dwMask & CFM_SIZE) f.setFontPointSize(std::max(1.0, cf->yHeight / 20.0));
        if (cf->dwMask & CFM_FACE) f.setFontFamilies({ToQ(cf->faceName)});
        QTextCursor c = e->textCursor();
        if (w & SCF_ALL) {
            // textCursor() returns a copy, so selecting the whole document here does not disturb
            // the selection the user sees.
            c.select(QTextCursor::Document);
            c.mergeCharFormat(f);
        } else if (c.hasSelection()) {
            c.mergeCharFormat(f);
        } else {
            // With nothing selected, the format applies to text typed or inserted at the cursor
            // next.
            e->mergeCurrentCharFormat(f);
        }
        return TRUE;
    }
    // A read-only view does not claim all keys, which leaves Enter and the like to the dialog.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (e->isReadOnly() ? 0 : DLGC_WANTALLKEYS);
    default: return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeRich(WindowData& d, QWidget* parent) {
    auto* e = new QTextEdit(parent);
    e->setAcceptRichText(false);
    QString t = ToQ(d.text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    e->setPlainText(t);
    e->setReadOnly(d.style & ES_READONLY);
    e->setVerticalScrollBarPolicy((d.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(d.style & WS_BORDER) && !(d.exStyle & WS_EX_CLIENTEDGE)) e->setFrameStyle(QFrame::NoFrame);
    // Connected only after the first text is set, so creating the control sends no EN_CHANGE.
    // Later changes do, including those made with WM_SETTEXT.
    QObject::connect(e, &QTextEdit::textChanged, e, [e] {
        WindowData* wd = DataOfWidget(e);
        if (Alive(wd)) NotifyParentCommand(*wd, EN_CHANGE);
    });
    return e;
}

// ---- HTML view ----

void DocumentComplete(QTextBrowser* b, const std::string& url) {
    WindowData* wd = DataOfWidget(b);
    if (!Alive(wd)) return;
    NMHTMLVIEW nm;
    nm.url = url;
    NotifyParent(*wd, &nm.hdr, HVN_DOCUMENTCOMPLETE);
}

// The view's text as it reads: the pictures of check boxes and radio buttons as the
// marks "□", "■", "○" and "●".
std::string HtmlText(QTextBrowser* b) {
    QString text;
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next()) {
        if (block != b->document()->begin()) text += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) {
                text += fragment.text();
                continue;
            }
            const QString name = format.toImageFormat().name();
            // The mark is read from the picture's name: "control:checkbox-checked" gives the
            // filled square and "control:checkbox" the empty one. Pictures with other names add
            // nothing to the text.
            const bool on = name.endsWith(QStringLiteral("-checked"));
            if (name.startsWith(QStringLiteral("control:radio"))) text += on ? QStringLiteral("●") : QStringLiteral("○");
            else if (name.startsWith(QStringLiteral("control:checkbox"))) text += on ? QStringLiteral("■") : QStringLiteral("□");
        }
    }
    return FromQ(text);
}

// A link of the page: where its text begins and ends, and where it leads.
struct HtmlLink {
    int begin = 0, end = 0;
    QString href;
};

// The page's links in reading order.
std::vector<HtmlLink> HtmlLinks(QTextBrowser* b) {
    std::vector<HtmlLink> links;
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // HtmlLink entries never have an empty href, a rule HVM_SETHTML relies on when it
            // takes an empty one to mean no link.
            if (!format.isAnchor() || format.anchorHref().isEmpty()) continue;
            const int begin = fragment.position(), end = begin + fragment.length();
            // Qt splits a link into several fragments where its format changes, as with a bold
            // word inside. Fragments that touch and lead to the same place are joined, so that Tab
            // stops once. Across paragraphs the positions do not touch, so those parts remain
            // separate links.
            if (!links.empty() && links.back().end == begin && links.back().href == format.anchorHref()) links.back().end = end;
            else links.push_back({begin, end, format.anchorHref()});
        }
    }
    return links;
}

// The link that has the keyboard: the one the view's selection covers; -1 for none.
int KeyboardLink(QTextBrowser* b, const std::vector<HtmlLink>& links) {
    const QTextCursor cursor = b->textCursor();
    for (std::size_t i = 0; i < links.size(); ++i) {
        // Both ends must match exactly. A selection made with the mouse that covers part of a
        // link, or more than it, does not give that link the keyboard.
        if (cursor.selectionStart() == links[i].begin && cursor.selectionEnd() == links[i].end) return static_cast<int>(i);
    }
    return -1;
}

// The link Tab (or Shift+Tab) goes to from the keyboard's link; -1 when Tab leaves the view.
int NextLink(QTextBrowser* b, const std::vector<HtmlLink>& links, bool back) {
    const int at = KeyboardLink(b, links), n = static_cast<int>(links.size());
    // With three links and none selected, Tab goes to 0 and Shift+Tab to 2. From link 2 Tab gives
    // 3, which is out of range and becomes -1.
    const int next = at < 0 ? (back ? n - 1 : 0) : at + (back ? -1 : 1);
    return next >= 0 && next < n ? next : -1;
}

// Gives the keyboard to a link (selected, as the view shows the link it is on) or, with
// -1, to none.
void SelectLink(QTextBrowser* b, const std::vector<HtmlLink>& links, int index) {
    QTextCursor cursor = b->textCursor();
    if (index < 0) {
        cursor.clearSelection();
    } else {
        cursor.setPosition(links[static_cast<std::size_t>(index)].begin);
        cursor.setPosition(links[static_cast<std::size_t>(index)].end, QTextCursor::KeepAnchor);
    }
    b->setTextCursor(cursor);
    if (index >= 0) b->ensureCursorVisible();
    b->viewport()->update();  // the frame round the keyboard's link moves
}

// Where a link is drawn, in the view's viewport: from the cursor's place at its start to
// the one at its end, the height of the line.
QRect LinkArea(QTextBrowser* b, const HtmlLink& link) {
    // Works with a cursor of its own on the document, so measuring does not move the view's
    // selection.
    QTextCursor cursor(b->document());
    cursor.setPosition(link.begin);
    const QRect start = b->cursorRect(cursor);
    cursor.setPosition(link.end);
    return start.united(b->cursorRect(cursor));
}

// A link clicked or pressed: the parent is asked first; a page of the view's folder is
// shown in the view, anything else opened by the desktop.
void FollowLink(QTextBrowser* b, const QUrl& url) {
    WindowData* wd = DataOfWidget(b);
    if (!Alive(wd)) return;
    NMHTMLVIEW nm;
    nm.url = FromQ(url.toString());
    HWND hwnd = wd->hwnd;
    // A nonzero answer means the parent has handled the link. The handle is tested as well, since
    // the parent may have closed the window in its handler, and then b is gone too.
    if (NotifyParent(*wd, &nm.hdr, HVN_LINKCLICKED) || !Data(hwnd)) return;
    if (url.isLocalFile() || url.isRelative()) {
        // Relative links are resolved against the page shown. A local target is opened only if the
        // file exists; otherwise nothing happens, and it is not passed to the desktop.
        QUrl resolved = b->source().resolved(url);
        if (resolved.isLocalFile() && QFile::exists(resolved.toLocalFile())) {
            b->setSource(resolved);
            DocumentComplete(b, FromQ(resolved.toString()));
        }
        return;
    }
    ShellExecute(hwnd, "open", FromQ(url.toString()), std::string(), std::string(), SW_SHOWNORMAL);
}

// The HTML view: it draws the pictures "control:..." as the desktop's style draws a check
// box or a radio button, in the view's own colours, shows the pictures it was given from
// memory under their names, and frames the link the keyboard is on while the view has the
// keyboard, in the page's text colour (a link that is a picture shows no selection of its
// own).
class HtmlBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Stores the picture under its name; empty bytes take it away again.
    void SetPicture(const QString& name, const QByteArray& bytes) {
        if (bytes.isEmpty()) pictures_.remove(name);
        else pictures_[name] = bytes;
        // A page shown already takes the new picture in place of one it has read.
        document()->addResource(QTextDocument::ImageResource, QUrl(name), bytes.isEmpty() ? QVariant() : QVariant(bytes));
        viewport()->update();
    }

    // The document calls this for each resource it needs. It looks first among the pictures given
    // by SetPicture, then draws the "control" ones, and leaves everything else to QTextBrowser.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::ImageResource) {
            // The document asks for a name as resolved against the page's base.
            for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it) {
                const QUrl given(it.key());
                // Depending on how the page was loaded, the name may arrive as given, resolved
                // against the document's base, or resolved against the source, so all three forms
                // are compared.
                if (name == given || document()->baseUrl().resolved(given) == name || source().resolved(given) == name)
                    return it.value();
            }
        }
        if (type != QTextDocument::ImageResource || name.scheme() != QStringLiteral("control"))
            return QTextBrowser::loadResource(type, name);
        const QString what = name.path();
        const bool radio = what.startsWith(QStringLiteral("radio"));
        QStyleOptionButton option;
        option.initFrom(this);
        // Replaces the state initFrom copied from the view, so the mark is drawn enabled and does
        // not pick up the view's focus or hover look. The palette from initFrom is kept.
        option.state = QStyle::State_Enabled | (what.endsWith(QStringLiteral("-checked")) ? QStyle::State_On : QStyle::State_Off);
        const int w = style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option, this);
        const int h = style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &option, this);
        option.rect = QRect(0, 0, w, h);
        QPixmap picture(w, h);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option, &painter, this);
        return picture;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QTextBrowser::paintEvent(e);
        if (!hasFocus()) return;
        // The links are gathered afresh at each paint and not stored, so the frame cannot fall out
        // of step with a page that has been replaced.
        const std::vector<HtmlLink> links = HtmlLinks(this);
        const int at = KeyboardLink(this, links);
        if (at < 0) return;
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Text), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(LinkArea(this, links[static_cast<std::size_t>(at)]).adjusted(-2, -1, 1, 0));
    }
    void focusInEvent(QFocusEvent* e) override {
        QTextBrowser::focusInEvent(e);
        // The frame is drawn only while the view has focus, so gaining or losing it needs a
        // repaint of the viewport.
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QTextBrowser::focusOutEvent(e);
        viewport()->update();
    }

private:
    QHash<QString, QByteArray> pictures_;
};

LRESULT HtmlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowData* d = nullptr;
    auto* b = WidgetOf<HtmlBrowser>(h, &d);
    if (!b) return DefWindowProc(h, m, w, l);
    switch (m) {
    case HVM_SETPICTURE: {
        const auto* bytes = reinterpret_cast<const std::string*>(l);
        // w carries the picture's name and l points to a std::string used as raw bytes; the length
        // is passed on, so zero bytes inside the picture are kept.
        b->SetPicture(ToQ(TextArg(static_cast<LPARAM>(w))), QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
        return TRUE;
    }
    case WM_SETTEXT:
    case HVM_SETHTML: {
        // The page written again (a choice ticked) keeps the keyboard on the same link.
        const std::vector<HtmlLink> before = HtmlLinks(b);
        // Remembered only if this view has the focus; otherwise rewriting the page would select a
        // link nobody had moved to.
        const int at = GetFocus() == h ? KeyboardLink(b, before) : -1;
        const QString href = at >= 0 ? before[static_cast<std::size_t>(at)].href : QString();
        b->setHtml(ToQ(TextArg(l)));
        if (!href.isEmpty()) {
            const std::vector<HtmlLink> links = HtmlLinks(b);
            for (std::size_t i = 0; i < links.size(); ++i) {
                // The link is found again by its address, because its position may have changed.
                // If several links lead to the same place, the first one gets the keyboard.
                if (links[i].href == href) {
                    SelectLink(b, links, static_cast<int>(i));
                    break;
                }
            }
        }
        DocumentComplete(b, std::string());
        return TRUE;
    }
    // The keyboard walks the page's links: Tab and Shift+Tab from link to link, and on out
    // of the view after the last; Enter or Space follows the link it is on.
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS;
        const std::vector<HtmlLink> links = HtmlLinks(b);
        // Claims Tab only while there is another link to go to. After the last one the dialog gets
        // the key and moves the focus to the next control. Enter is likewise claimed only when a
        // link has the keyboard, so it can otherwise reach the default button.
        if (w == VK_TAB && NextLink(b, links, GetKeyState(VK_SHIFT) < 0) >= 0) code |= DLGC_WANTTAB;
        if (w == VK_RETURN && KeyboardLink(b, links) >= 0) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS: {
        DefWindowProc(h, m, w, l);
        const std::vector<HtmlLink> links = HtmlLinks(b);
        // Coming in by Tab starts at the first link, by Shift+Tab at the last. A link that is
        // still selected from before keeps the keyboard.
        if (Data(h) && KeyboardLink(b, links) < 0 && !links.empty()) {
            SelectLink(b, links, GetKeyState(VK_SHIFT) < 0 ? static_cast<int>(links.size()) - 1 : 0);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        const std::vector<HtmlLink> links = HtmlLinks(b);
        if (w == VK_TAB) {
            SelectLink(b, links, NextLink(b, links, GetKeyState(VK_SHIFT) < 0));
            return 0;
        }
        const int at = KeyboardLink(b, links);
        if ((w == VK_RETURN || w == VK_SPACE) && at >= 0) {
            FollowLink(b, QUrl(links[static_cast<std::size_t>(at)].href));
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    }
    case HVM_APPENDHTML: {
        QTextCursor c = b->textCursor();
        // The cursor is moved to the end first, so the new HTML is added after the page and does
        // not replace what is selected.
        c.movePosition(QTextCursor::End);
        c.insertHtml(ToQ(TextArg(l)));
        b->setTextCursor(c);
        b->ensureCursorVisible();
        return TRUE;
    }
    case HVM_NAVIGATE: {
        QString target = ToQ(TextArg(l));
        // Only text containing "://" is read as an address. A path such as C:\page.htm would
        // otherwise be parsed as an address with the scheme "c".
        QUrl url = target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
        if (!url.isLocalFile() || !QFile::exists(url.toLocalFile())) return FALSE;
        // The same file again is read again: it may have been rewritten since.
        if (b->source() == url) b->reload();
        else b->setSource(url);
        DocumentComplete(b, FromQ(url.toString()));
        return TRUE;
    }
    case WM_GETTEXT: return CopyTextOut(HtmlText(b), w, l);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(HtmlText(b).size());
    default: return DefWindowProc(h, m, w, l);
    }
}

QWidget* MakeHtml(WindowData& d, QWidget* parent) {
    auto* b = new HtmlBrowser(parent);
    // Stops QTextBrowser from following links by itself. It then only emits anchorClicked, and
    // FollowLink asks the parent before anything opens.
    b->setOpenLinks(false);
    b->setOpenExternalLinks(false);
    if (!(d.style & WS_BORDER) && !(d.exStyle & WS_EX_CLIENTEDGE)) b->setFrameStyle(QFrame::NoFrame);
    if (!d.text.empty()) b->setHtml(ToQ(d.text));
    QObject::connect(b, &QTextBrowser::anchorClicked, b, [b](const QUrl& url) { FollowLink(b, url); });
    return b;
}

// Registers one control class: the make function builds the widget when a window of the class is
// created, and the procedure receives its messages. The two must agree on the widget type and on
// the state type left in d.control.
void Add(const char* name, WindowProc proc, std::function<QWidget*(WindowData&, QWidget*)> make, UINT style = 0) {
    ClassInfo c;
    c.name = name;
    c.proc = std::move(proc);
    c.makeWidget = std::move(make);
    c.style = style;
    RegisterBuiltinClass(std::move(c));
}

}  // namespace

// Answers Qt's request for a tip at a screen position. It returns true when a tool of the window
// was hit or the window has active tools at all, and false when this window has nothing to do with
// tooltips, which leaves the event to others.
bool HandleToolTipEvent(QWidget* w, const QPoint& global) {
    WindowData* d = NearestWindow(w);
    if (!d || Tools().empty()) return false;
    bool hasTools = false;
    HWND hwnd = d->hwnd;
    POINT local{global.x(), global.y()};
    // Tool rectangles are in client coordinates, so the point is converted before it is compared
    // with them.
    ScreenToClient(hwnd, &local);
    for (Tool& t : Tools()) {
        WindowData* tip = Data(t.tooltip);
        if (!tip || !tip->control || !static_cast<TipState*>(tip->control.get())->active) continue;
        // With TTF_IDISHWND the id is itself a window handle and the tool covers that whole
        // window. Otherwise the tool belongs to info.hwnd and covers only its rectangle.
        bool mine = (t.info.uFlags & TTF_IDISHWND) ? static_cast<HWND>(t.info.uId) == hwnd : t.info.hwnd == hwnd;
        hasTools = hasTools || mine;
        bool hit = mine && ((t.info.uFlags & TTF_IDISHWND) || PtInRect(&t.info.rect, local));
        if (!hit) continue;
        std::string text = t.info.text;
        if (t.info.textCallback) {
            NMTTDISPINFO nm;
            nm.hdr.hwndFrom = t.tooltip;
            nm.hdr.idFrom = t.info.uId;
            nm.hdr.code = TTN_GETDISPINFO;
            nm.lParam = t.info.lParam;
            // The text is asked for at the moment of showing, from the tool's own window or, if it
            // names none, from the tooltip's parent. The answer comes back in nm.text, so the
            // message must be sent and not posted.
            HWND holder = t.info.hwnd ? t.info.hwnd : GetParent(t.tooltip);
            Platform::SendMessage(holder, WM_NOTIFY, t.info.uId, reinterpret_cast<LPARAM>(&nm));
            text = nm.text;
        }
        // An empty text means the tool wants no tip now. The event still counts as handled, and a
        // later tool at the same point is not tried.
        if (text.empty()) {
            QToolTip::hideText();
            return true;
        }
        QRect area;
        if (!(t.info.uFlags & TTF_IDISHWND)) area = ToQRect(t.info.rect);
        // Given the tool's rectangle, Qt hides the tip once the mouse leaves it. For a tool that
        // is a whole window the area stays empty.
        QToolTip::showText(global, ToQ(text), d->client, area);
        if (ITestSeam* seam = TestSeam()) seam->ToolTipShown(text);
        return true;
    }
    if (hasTools) QToolTip::hideText();  // off every tool of the window
    return hasTools;
}

void RegisterCommonControls() {
    Add("SysTreeView32", TreeProc, MakeTree, CS_DBLCLKS);
    Add("SysTabControl32", TabProc, MakeTab);
    Add("msctls_updown32", UpDownProc, MakeUpDown);
    Add("msctls_progress32", ProgressProc, MakeProgress);
    Add("msctls_trackbar32", TrackProc, MakeTrack);
    Add("SysDateTimePick32", DateProc, MakeDate);
    Add("tooltips_class32", TipProc, MakeTip);
    // The three class names share one procedure and one make function, so code written for any of
    // them gets the same control.
    for (const char* name : {"RichEdit20W", "RichEdit20A", "RICHEDIT50W"}) Add(name, RichProc, MakeRich, CS_DBLCLKS);
    Add("VxHtmlView", HtmlProc, MakeHtml);
}

}  // namespace UiPrivate

using namespace UiPrivate;

// Packs the arguments into the structure form of InsertItem. The mask names text and data only, so
// the item starts without bold.
HTREEITEM CTreeViewCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after, LPARAM data) {
    TVINSERTSTRUCT tvis;
    tvis.hParent = parent;
    tvis.hInsertAfter = after;
    tvis.item.mask = TVIF_TEXT | TVIF_PARAM;
    tvis.item.text = text;
    tvis.item.lParam = data;
    return InsertItem(&tvis);
}

// Asks for the text alone, so the other fields of the structure are not filled in.
std::string CTreeViewCtrl::GetItemText(HTREEITEM item) const {
    TVITEM tv;
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    GetItem(&tv);
    return tv.text;
}

BOOL CTreeViewCtrl::SetItemText(HTREEITEM item, const std::string& text) {
    TVITEM tv;
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.text = text;
    return SetItem(&tv);
}

LPARAM CTreeViewCtrl::GetItemData(HTREEITEM item) const {
    TVITEM tv;
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    GetItem(&tv);
    return tv.lParam;
}

// Names only the data in the mask, so the item's text and state are left as they are.
BOOL CTreeViewCtrl::SetItemData(HTREEITEM item, LPARAM data) {
    TVITEM tv;
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    tv.lParam = data;
    return SetItem(&tv);
}

int CTabCtrl::InsertItem(int i, const std::string& text, LPARAM data) {
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.text = text;
    item.lParam = data;
    return InsertItem(i, &item);
}

void CRichEditCtrl::AppendText(const std::string& text) {
    // Both ends lie far past any text, so EM_SETSEL pulls them back to its end and leaves a bare
    // cursor there. ReplaceSel then adds the text instead of replacing a selection, and the last
    // step scrolls it into view. The order matters, and the user's earlier selection is lost.
    SetSel(0x7FFFFFFF, 0x7FFFFFFF);
    ReplaceSel(text);
    SendMessage(EM_SCROLLCARET);
}

}  // namespace Platform
