// Menus kept as item lists of our own, shown through QMenu and QMenuBar when needed.
#include "platform/ui/Menu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <optional>
#include <set>

#include "platform/ui/Application.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TestSeam.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

struct MenuData;
// One entry of a menu. An entry made with MF_POPUP gets `sub` and leaves `id` at 0; other entries
// get `id` and no `sub`. The flags are the caller's MF_ bits without MF_BYPOSITION, which says how
// to find an entry and is no state of it.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    MenuData* sub = nullptr;
};
// What an HMENU points to. The order of `items` is the order shown, and an index into it is the
// position that MF_BYPOSITION calls use.
struct MenuData {
    bool bar = false;
    std::vector<MenuItem> items;
};

// The registry of live menus that M checks handles against. It is on the heap and not deleted, so
// a CMenu destroyed during static destruction at exit can still call DestroyMenu.
std::set<MenuData*>& AllMenus() {
    static auto* menus = new std::set<MenuData*>;  // lives as long as the process
    return *menus;
}

// Turns a handle into its menu, or null when the handle is null or not registered. The pointer is
// looked up before anything reads through it, so a handle to a destroyed menu yields null while
// its address is not in use by a new one.
MenuData* M(HMENU h) {
    auto* m = reinterpret_cast<MenuData*>(h);
    return m && AllMenus().count(m) ? m : nullptr;
}
HMENU H(MenuData* m) { return reinterpret_cast<HMENU>(m); }

// Finds an item by command id (depth first, into submenus) or by position.
MenuItem* FindItem(MenuData* m, UINT item, UINT flags, MenuData** owner = nullptr, std::size_t* index = nullptr) {
    if (!m) return nullptr;
    // By position the search stays in this menu and does not enter submenus.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        if (index) *index = item;
        return &m->items[item];
    }
    // By command the first match in depth-first order wins: with items 10, a submenu holding 20,
    // then another 20, a search for 20 answers the one in the submenu, with `owner` the submenu
    // and `index` 0. Submenu entries and separators do not match by id, so they can be reached by
    // position alone. The pointer returned goes into the vector and does not outlast an insertion
    // or removal there.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = m;
            if (index) *index = i;
            return &it;
        }
        if (it.sub) {
            if (MenuItem* found = FindItem(it.sub, item, flags, owner, index)) return found;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrSub, const std::string& text) {
    MenuItem it;
    it.flags = flags & ~MF_BYPOSITION;
    it.text = text;
    // With MF_POPUP the number is a menu handle, checked by M; an unknown handle leaves `sub`
    // null.
    if (flags & MF_POPUP) it.sub = M(reinterpret_cast<HMENU>(idOrSub));
    else it.id = idOrSub;
    return it;
}

void Fill(QMenu* q, MenuData* m, HWND owner, UINT_PTR* chosen);

// Makes Qt actions from the item list. With `chosen` set, a triggered command is written there for
// the modal caller; without it, the command is posted to the owner as WM_COMMAND, as the menu bar
// needs. Separators are left out on a menu bar.
void FillActions(QWidget* target, MenuData* m, HWND owner, UINT_PTR* chosen) {
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) {
            if (auto* q = qobject_cast<QMenu*>(target)) q->addSeparator();
            continue;
        }
        QString text = ToQ(it.text);
        if (it.sub) {
            auto* sub = new QMenu(text, target);
            MenuData* subData = it.sub;
            // A submenu is filled when it is about to show, after the owner has handled
            // WM_INITMENUPOPUP, so what the handler changes in its items appears at this opening.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subData, owner, chosen, m] {
                sub->clear();
                int pos = 0;
                // The position sent with the message is looked up now, since items may have come
                // or gone in the parent after the submenu was made.
                for (std::size_t i = 0; i < m->items.size(); ++i) {
                    if (m->items[i].sub == subData) pos = static_cast<int>(i);
                }
                if (owner) Platform::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(H(subData)), pos);
                // The owner's handler may have destroyed the submenu, so its handle is checked
                // again before its items are read.
                if (M(H(subData))) Fill(sub, subData, owner, chosen);
            });
            sub->addAction(QString());  // a placeholder so the submenu arrow shows
            if (auto* q = qobject_cast<QMenu*>(target)) q->addMenu(sub);
            else if (auto* b = qobject_cast<QMenuBar*>(target)) b->addMenu(sub);
            sub->menuAction()->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        auto* a = new QAction(text, target);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        // The action is a copy of the item: choosing it does not change MF_CHECKED in the list,
        // which is left to CheckMenuItem and its like.
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (it.flags & MF_DEFAULT) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        // The id is copied for the handler, which may run after the item list has changed.
        UINT_PTR id = it.id;
        QObject::connect(a, &QAction::triggered, a, [id, chosen, owner] {
            if (chosen) *chosen = id;
            else if (owner) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), 0), 0);
        });
        target->addAction(a);
    }
}

void Fill(QMenu* q, MenuData* m, HWND owner, UINT_PTR* chosen) { FillActions(q, m, owner, chosen); }

// Frees a menu with its submenus. It leaves the registry before its submenus are visited, so a
// menu met a second time on the way down is no longer registered and is passed over.
void FreeMenu(MenuData* m) {
    if (!m || !AllMenus().count(m)) return;
    AllMenus().erase(m);
    for (MenuItem& it : m->items) FreeMenu(it.sub);
    delete m;
}

// Brings the Qt bar in line with the window's menu. A null or destroyed menu takes the bar away;
// otherwise the same QMenuBar is emptied and filled again.
void RebuildBar(WindowData& d) {
    MenuData* m = M(d.menu);
    if (!m) {
        if (d.menuBar) d.menuBar->deleteLater();
        d.menuBar = nullptr;
        return;
    }
    if (!d.menuBar) d.menuBar = new QMenuBar(d.frame);
    d.menuBar->clear();
    HWND owner = d.hwnd;
    // Top-level items of a bar: submenus show as menus, plain items as commands.
    FillActions(d.menuBar, m, owner, nullptr);
    d.menuBar->show();
}

}  // namespace
}  // namespace UiPrivate

using namespace UiPrivate;

HMENU CreateMenu() {
    auto* m = new MenuData;
    m->bar = true;
    AllMenus().insert(m);
    return H(m);
}

HMENU CreatePopupMenu() {
    auto* m = new MenuData;
    AllMenus().insert(m);
    return H(m);
}

BOOL DestroyMenu(HMENU menu) {
    MenuData* m = M(menu);
    if (!m) return FALSE;
    FreeMenu(m);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return M(menu) != nullptr; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSub, const std::string& text) {
    MenuData* m = M(menu);
    if (!m) return FALSE;
    m->items.push_back(MakeItem(flags, idOrSub, text));
    return TRUE;
}

// Inserts before the item found. By command that item may sit in a submenu, and the new one then
// goes into that submenu. Position -1 appends, and so does a position past the end, while an
// unknown command id fails.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, const std::string& text) {
    MenuData* m = M(menu);
    if (!m) return FALSE;
    MenuData* owner = m;
    std::size_t index = m->items.size();
    if (position != static_cast<UINT>(-1)) {
        if (!FindItem(m, position, flags & MF_BYPOSITION, &owner, &index)) {
            if (!(flags & MF_BYPOSITION)) return FALSE;
            index = m->items.size();
        }
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags, idOrSub, text));
    return TRUE;
}

// Replaces the whole item, check mark and enabled state included, so the caller passes every flag
// that is to stay. The former submenu is read before the overwrite and freed, unless the new item
// holds the same one.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, const std::string& text) {
    MenuItem* it = FindItem(M(menu), position, flags & MF_BYPOSITION);
    if (!it) return FALSE;
    MenuData* oldSub = it->sub;
    *it = MakeItem(flags, idOrSub, text);
    if (oldSub && oldSub != it->sub) FreeMenu(oldSub);
    return TRUE;
}

namespace {
// Shared by RemoveMenu and DeleteMenu. The submenu is read before the erase, which makes `it`
// invalid. When it is not destroyed, the submenu stays registered and its handle works on, and the
// caller has to destroy it or attach it again.
BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroySub) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    MenuItem* it = FindItem(M(menu), position, flags & MF_BYPOSITION, &owner, &index);
    if (!it) return FALSE;
    MenuData* sub = it->sub;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (destroySub) FreeMenu(sub);
    return TRUE;
}
}  // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(M(menu), item, flags & MF_BYPOSITION);
    if (!it) return static_cast<DWORD>(-1);
    DWORD old = it->flags & MF_CHECKED;
    // MF_UNCHECKED is 0, so flags without MF_CHECKED clear the mark.
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Marks one item of a range and clears the others in it, in this menu's own items and not in
// submenus. With ids 10 to 12 and `check` 11, item 11 gets the mark and 10 and 12 lose theirs;
// items outside the range keep theirs. FALSE means no item fell in the range.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    MenuData* m = M(menu);
    if (!m) return FALSE;
    bool any = false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : static_cast<UINT>(it.id);
        if (key < first || key > last || (it.flags & MF_SEPARATOR)) continue;
        any = true;
        if (key == check) it.flags |= MF_CHECKED | MF_RADIOCHECK;
        else it.flags &= ~MF_CHECKED;
    }
    return any ? TRUE : FALSE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(M(menu), item, flags & MF_BYPOSITION);
    if (!it) return -1;
    BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    // Both disabling bits are replaced together and the rest is kept: a checked, grayed item (0x9)
    // given MF_ENABLED (0) becomes 0x8, and the call returns the old 0x1.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    MenuData* m = M(menu);
    if (!m) return FALSE;
    // The old default goes first, so -1 just clears it, and an item not found leaves this menu
    // without one.
    for (MenuItem& it : m->items) it.flags &= ~MF_DEFAULT;
    if (item == static_cast<UINT>(-1)) return TRUE;
    MenuItem* it = FindItem(m, item, byPosition ? MF_BYPOSITION : 0);
    if (!it) return FALSE;
    it->flags |= MF_DEFAULT;
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    MenuData* m = M(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuData* m = M(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    // Submenus answer -1, but a separator answers 0, and so does an item whose id is 0.
    if (it.sub) return static_cast<UINT>(-1);
    if (it.flags & MF_SEPARATOR) return 0;
    return static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuData* m = M(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    return H(m->items[static_cast<std::size_t>(position)].sub);
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(M(menu), item, flags & MF_BYPOSITION);
    return it ? it->text : std::string();
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(M(menu), item, flags & MF_BYPOSITION);
    if (!it) return static_cast<UINT>(-1);
    UINT s = it->flags & ~(MF_POPUP | MF_BYPOSITION);
    // A submenu's item count goes above the low byte: an enabled submenu of 3 items gives 0x10 | 3
    // << 8 = 0x310.
    if (it->sub) s |= MF_POPUP | (static_cast<UINT>(it->sub->items.size()) << 8);
    return s;
}

namespace {

// The command the test seam chooses in place of the menu, when there is a seam and it chooses.
std::optional<UINT> SeamChoice(HMENU menu, HWND owner) {
    ITestSeam* seam = TestSeam();
    return seam ? seam->ChooseMenuCommand(menu, owner) : std::nullopt;
}

// Left and Right on a menu bar's popup: the popup closes and the step is kept.
class MenuBarKeys : public QObject {
public:
    MenuBarKeys(QMenu* menu, int* step) : menu_(menu), step_(step) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != menu_ || e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        const QAction* active = menu_->activeAction();
        // Right on an enabled item with a submenu is left to QMenu, which opens it; on other items
        // it means the next menu of the bar.
        if (key == Qt::Key_Left || (key == Qt::Key_Right && !(active && active->menu() && active->isEnabled()))) {
            *step_ = key == Qt::Key_Left ? -1 : 1;
            menu_->close();
            return true;
        }
        return false;
    }

private:
    QMenu* menu_;
    int* step_;
};

// Shows the menu at the point as the flags align it and runs it; the command chosen. A
// menu opened by the keyboard has its first item marked, so Enter chooses it at once.
// The mark is set before the menu shows: keys typed ahead (Alt+F, Down, Enter in quick
// succession) already wait in the queue, and a Down taken before the mark would only
// mark the first item, so Enter would choose the item above the one meant.
UINT_PTR RunMenu(MenuData* m, UINT flags, int x, int y, HWND owner, int* step, bool byKeys = false) {
    UINT_PTR chosen = 0;
    QMenu q;
    // The menu is filled before its size is asked, as the alignment below needs the real width and
    // height.
    Fill(&q, m, owner, &chosen);
    MenuBarKeys keys(&q, step);
    if (step) q.installEventFilter(&keys);
    if (byKeys) {
        for (QAction* action : q.actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                q.setActiveAction(action);
                break;
            }
        }
    }
    QSize size = q.sizeHint();
    int left = x, top = y;
    // `x` is the edge or middle the flags name: for x = 500 and a width of 120, right alignment
    // starts at 380 and centring at 440.
    if (flags & TPM_RIGHTALIGN) left = x - size.width();
    else if ((flags & TPM_CENTERALIGN) == TPM_CENTERALIGN) left = x - size.width() / 2;
    if (flags & TPM_BOTTOMALIGN) top = y - size.height();
    else if (flags & TPM_VCENTERALIGN) top = y - size.height() / 2;
    RequestDrain();
    q.exec(QPoint(left, top));
    return chosen;
}

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    MenuData* m = M(menu);
    if (!m || !InputLockLetsThrough(owner)) return FALSE;  // the screen is locked: no menu opens
    EnsureApplication();
    if (owner) Platform::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // The handler of the message may have destroyed the menu.
    if (!M(menu)) return FALSE;
    // An answer from the seam, 0 included, takes the place of showing the menu; 0 then counts as
    // dismissed.
    const std::optional<UINT> answered = SeamChoice(menu, owner);
    const UINT_PTR chosen = answered ? *answered : RunMenu(m, flags, x, y, owner, nullptr);
    // With TPM_RETURNCMD the command goes back to the caller and nothing is posted, so it is not
    // carried out twice.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && owner && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}

// Returns the command without posting it. A result of 0 with `step` at 0 means dismissed or not
// opened; with -1 or 1 the bar is to move to the neighbour.
UINT TrackMenuBarPopup(HMENU menu, int x, int y, HWND owner, int* step, bool byKeys) {
    *step = 0;
    MenuData* m = M(menu);
    if (!m || !InputLockLetsThrough(owner)) return 0;
    EnsureApplication();
    if (owner) Platform::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    if (!(m = M(menu))) return 0;
    if (const std::optional<UINT> answered = SeamChoice(menu, owner)) return *answered;
    return static_cast<UINT>(RunMenu(m, TPM_LEFTALIGN | TPM_TOPALIGN, x, y, owner, step, byKeys));
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    WindowData* d = Data(hwnd);
    if (!d || d->isNative() || !d->frame || !d->frame->isWindow()) return FALSE;
    // The window owns its menu, so the old one is destroyed here; setting the same menu again must
    // not destroy it.
    if (d->menu && d->menu != menu) DestroyMenu(d->menu);
    d->menu = menu;
    RebuildBar(*d);
    // The layout comes after the rebuild, so that it works with the bar as it now is.
    LayoutAndReport(*d);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d ? d->menu : nullptr;
}

// Needed after changes to the bar's top-level items, since AppendMenu and the others touch the
// item lists alone. Changes inside a submenu show without it, as submenus are filled when they
// open.
BOOL DrawMenuBar(HWND hwnd) {
    WindowData* d = Data(hwnd);
    if (!d || !d->menu) return FALSE;
    RebuildBar(*d);
    return TRUE;
}

}  // namespace Platform
