// The skinned dialog's mix-in: control colours and background from the skin, skinned
// buttons, key routing, the modal run, focus restoring and the settings broadcasts.
#include "skin/SkinDialog.h"

#include <algorithm>
#include <vector>

#include "platform/ui/ModalRun.h"
#include "skin/SkinBmpBtn.h"
#include "skin/SkinGdi.h"

namespace Skin {

using namespace Platform;

namespace {

bool IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// Direct children in child order.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// Whether the keyboard is in an edit that a control of the dialog holds open (a list's
// cell editor): Esc ends that edit, not the dialog.
bool InControlsEdit(HWND dialog, HWND focus) {
    for (HWND w = GetParent(focus); w && w != dialog; w = GetParent(w))
        if (SendMessage(w, WM_EDIT_TAKES_ESCAPE, 0, 0)) return true;
    return false;
}

bool IsSkinnedButtonKind(DWORD type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

CSkinDialogBase::CSkinDialogBase() : m_pMessageLoop(AppModule().GetMessageLoop()) {}

CSkinDialogBase::~CSkinDialogBase() {
    // The window is gone by now; its filter must not outlive the object.
    if (m_pMessageLoop) m_pMessageLoop->RemoveMessageFilter(this);
    if (m_pRunningLoop) m_pRunningLoop->RemoveMessageFilter(this);
    m_SkinButtons.clear();
}

bool CSkinDialogBase::ProcessSkinMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                         int dialogId) {
    switch (message) {
    case WM_DESTROY:
        OnDestroyDialog();
        return false;
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (!PaintBackground(reinterpret_cast<HDC>(wParam), dialogId, rc)) return false;
        result = 1;
        return true;
    }
    case WM_SHOWWINDOW:
        OnShowWindow(wParam != 0);
        return false;
    case WM_DRAWITEM:
        if (!OnDrawItem(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return false;
        result = TRUE;
        return true;
    case WM_INITDIALOG:
        m_hDialog = hwnd;
        InitSkin(dialogId, GetWindow(hwnd, GW_CHILD));
        result = 1;
        return false;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
        result = reinterpret_cast<LRESULT>(
            OnCtlColor(message, reinterpret_cast<HDC>(wParam), static_cast<HWND>(lParam), dialogId));
        return true;
    case WM_RESTORE_FOCUS:
        RestoreFocus();
        result = 0;
        return true;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if (HIWORD(wParam) != 0 || (id != IDOK && id != IDCANCEL)) return false;
        HWND control = static_cast<HWND>(lParam);
        if ((id == IDOK ? OnOK(0, id, control) : OnCancel(0, id, control)) != 0) return false;
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

void CSkinDialogBase::OnDestroyDialog() {
    if (m_pMessageLoop) m_pMessageLoop->RemoveMessageFilter(this);
    RestoreFocus();
    // A dialog destroyed during its modal run ends the run instead of leaving it waiting.
    if (m_bInModalLoop) EndModal();
}

void CSkinDialogBase::InitSkin(int /*dialogId*/, HWND firstChild) {
    m_nModalResult = 0;
    m_bModal = false;
    // Buttons of an earlier window of this dialog are gone with it.
    for (auto it = m_SkinButtons.begin(); it != m_SkinButtons.end();) {
        it = IsWindow(it->first) ? std::next(it) : m_SkinButtons.erase(it);
    }
    for (HWND child = firstChild; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetClassName(child) != "Button" || !IsSkinnedButtonKind(GetWindowStyle(child) & BS_TYPEMASK)) continue;
        auto button = std::make_unique<CSkinBmpBtn>("button", GetDlgCtrlID(child), "imagelist");
        if (button->SubclassWindow(child)) m_SkinButtons[child] = std::move(button);
    }
    if (m_pMessageLoop) {
        m_pMessageLoop->RemoveMessageFilter(this);
        m_pMessageLoop->AddMessageFilter(this);
    }
}

BOOL CSkinDialogBase::PreTranslateMessage(MSG* pMsg) {
    // Only keys and the mouse are translated; anything else is dispatched the same way
    // by the loop (no window look-ups for the stream of posted deliveries).
    if (!pMsg || !IsInputMessage(pMsg->message)) return FALSE;
    HWND dlg = m_hDialog;
    if (!IsWindow(dlg)) return FALSE;
    if (pMsg->hwnd != dlg && !IsChild(dlg, pMsg->hwnd)) {
        // While the modal loop runs, the owner's windows get no input.
        if (m_bModal && m_bInModalLoop && IsInputMessage(pMsg->message)) {
            HWND owner = GetParent(dlg);
            if (owner && IsChild(owner, pMsg->hwnd)) return TRUE;
        }
        return FALSE;
    }
    if (pMsg->message == WM_KEYDOWN) {
        const UINT vk = static_cast<UINT>(pMsg->wParam);
        if (OnKeyDown(vk)) return TRUE;
        LRESULT handled = 1;
        bool called = false;
        if (vk == VK_RETURN) {
            const int id = GetDlgCtrlID(pMsg->hwnd);
            if (id == IDOK) {
                handled = OnOK(0, IDOK, 0);
                called = true;
            } else if (id == IDCANCEL) {
                handled = OnCancel(0, IDCANCEL, 0);
                called = true;
            }
        } else if (vk == VK_ESCAPE && !InControlsEdit(dlg, pMsg->hwnd)) {
            handled = OnCancel(0, IDCANCEL, 0);
            called = true;
        }
        if (called && handled == 0) {
            // The keyboard goes back only when the dialog is gone: one that stays (a
            // refused OK, a cancel the trader took back) keeps it.
            if (!IsWindow(dlg) || !IsWindowVisible(dlg) || m_bEnding) RestoreFocus();
            return TRUE;
        }
    } else if (pMsg->message == WM_MOUSEMOVE) {
        if (OnMouseMove(pMsg->hwnd, static_cast<UINT>(pMsg->wParam & 0xFFFF), GET_X_LPARAM(pMsg->lParam),
                        GET_Y_LPARAM(pMsg->lParam))) {
            return TRUE;
        }
    }
    if (!IsWindow(dlg)) return TRUE;  // the dialog went away in a handler above
    return IsDialogMessage(dlg, pMsg);
}

HBRUSH CSkinDialogBase::OnCtlColor(UINT message, HDC dc, HWND control, int dialogId) {
    if (!g_pSkinRoot) return nullptr;
    const CSkinElement* own = message == WM_CTLCOLORDLG ? nullptr : CSkinElement::FindChildById(GetDlgCtrlID(control));
    const CSkinElement* dialog = CSkinElement::FindChildById(dialogId);
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF color = 0;
    int mode = 0;
    switch (message) {
    case WM_CTLCOLORSTATIC: {
        const CSkinElement* kind = FindSection("static");
        if (FindFontInElements(own, "textfont", font, dialog, kind)) SelectObject(dc, font);
        if (FindColorInElements(own, "textcolor", color, dialog, kind)) SetTextColor(dc, color);
        if (FindColorInElements(own, "bgcolor", color, dialog, kind)) SetBkColor(dc, color);
        if (FindIntInElements(own, "bkmode", mode, dialog, kind)) {
            SetBkMode(dc, mode);
            if (mode == TRANSPARENT) return GetStockObject(NULL_BRUSH);
        }
        FindBrushInElements(own, "bgbrush", brush, dialog, kind);
        return brush;
    }
    case WM_CTLCOLOREDIT: {
        const CSkinElement* kind = FindSection("edit");
        const bool focused = GetFocus() == control;
        if (FindFontInElements(own, "edittextfont", font, dialog, kind) &&
            reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)) != font) {
            SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        if ((focused && FindIntInElements(own, "focuseditbkmode", mode, dialog, kind)) ||
            FindIntInElements(own, "editbkmode", mode, dialog, kind)) {
            SetBkMode(dc, mode);
        }
        if (focused && FindFontInElements(own, "focusedittextfont", font, dialog, kind)) SelectObject(dc, font);
        if ((focused && FindColorInElements(own, "focusedittextcolor", color, dialog, kind)) ||
            FindColorInElements(own, "edittextcolor", color, dialog, kind)) {
            SetTextColor(dc, color);
        }
        if ((focused && FindColorInElements(own, "focuseditbgcolor", color, dialog, kind)) ||
            FindColorInElements(own, "editbgcolor", color, dialog, kind)) {
            SetBkColor(dc, color);
        }
        if (!(focused && FindBrushInElements(own, "focuseditbgbrush", brush, dialog, kind))) {
            FindBrushInElements(own, "editbgbrush", brush, dialog, kind);
        }
        return brush;
    }
    case WM_CTLCOLORLISTBOX: {
        const CSkinElement* kind = FindSection("list");
        if (FindIntInElements(own, "listbkmode", mode, dialog, kind)) SetBkMode(dc, mode);
        if (FindFontInElements(own, "listtextfont", font, dialog, kind)) SelectObject(dc, font);
        if (FindColorInElements(own, "listtextcolor", color, dialog, kind)) SetTextColor(dc, color);
        if (FindColorInElements(own, "listbgcolor", color, dialog, kind)) SetBkColor(dc, color);
        FindBrushInElements(own, "listbgbrush", brush, dialog, kind);
        return brush;
    }
    case WM_CTLCOLORDLG:
        FindBrushInElements(dialog, "bgbrush", brush, FindSection("dialog"));
        return brush;
    default:
        return nullptr;
    }
}

bool CSkinDialogBase::PaintBackground(HDC dc, int dialogId, const RECT& rc) {
    if (!g_pSkinRoot) return false;
    const CSkinElement* dialog = CSkinElement::FindChildById(dialogId);
    const CSkinElement* section = FindSection("dialog");
    HBITMAP picture = nullptr;
    if (!FindBitmapInElements(dialog, "bgimage", picture, section)) return false;
    HBRUSH brush = nullptr;
    if (FindBrushInElements(dialog, "bgbrush", brush, section)) FillRect(dc, &rc, brush);
    SIZE size;
    GetBitmapSize(picture, &size);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    BitBlt(dc, 0, 0, std::min<int>(rc.right - rc.left, size.cx), std::min<int>(rc.bottom - rc.top, size.cy), source, 0, 0,
           SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    return true;
}

bool CSkinDialogBase::OnKeyDown(UINT) { return false; }

bool CSkinDialogBase::OnMouseMove(HWND, UINT, int, int) { return false; }

void CSkinDialogBase::Broadcast(UINT message, CSettingsChangeFlags* flags) {
    for (HWND child : Children(m_hDialog)) {
        if (IsWindow(child)) SendMessage(child, message, reinterpret_cast<WPARAM>(flags), 0);
    }
}

void CSkinDialogBase::BroadcastApplySettings(CSettingsChangeFlags* flags) { Broadcast(WM_SETTINGS_APPLIED, flags); }

void CSkinDialogBase::BroadcastSaveSettings(CSettingsChangeFlags* flags) { Broadcast(WM_SAVE_SETTINGS, flags); }

LRESULT CSkinDialogBase::OnOK(WORD, WORD, HWND) { return 1; }

LRESULT CSkinDialogBase::OnCancel(WORD, WORD, HWND) { return 1; }

bool CSkinDialogBase::OnDrawItem(int controlId, const DRAWITEMSTRUCT* item) {
    if (!g_pSkinRoot || !item) return false;
    HIMAGELIST images = nullptr;
    if (!FindImageList(CSkinElement::FindChildById(controlId), "bgimage", images)) return false;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    SetWindowPos(item->hwndItem, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    ImageList_Draw(images, 0, item->hDC, 0, 0, ILD_NORMAL);
    return true;
}

void CSkinDialogBase::OnShowWindow(bool shown) {
    if (shown) KeepFocusToRestore(GetFocus());
    else PostMessage(m_hDialog, WM_RESTORE_FOCUS, 0, 0);
}

void CSkinDialogBase::KeepFocusToRestore(HWND window) {
    if (window != m_hDialog && !IsChild(m_hDialog, window)) m_hFocusRestore = window;
}

void CSkinDialogBase::RestoreFocus() {
    if (!m_hFocusRestore || !IsWindow(m_hFocusRestore) || !IsWindowVisible(m_hFocusRestore)) return;
    if (!GetDlgItem(m_hDialog, IDCANCEL) && !GetDlgItem(m_hDialog, IDOK)) return;
    // A window that another modal run disabled takes no keyboard: the question that
    // disabled it holds it (a notice put away as a message box opens would otherwise ask
    // the desktop to activate the trading screen under the box, and keys typed meanwhile
    // would be lost). This dialog's own run gives the keyboard back as it ends.
    if (CModalRun::IsRunning() && !m_bInModalLoop && !IsWindowEnabled(GetAncestor(m_hFocusRestore, GA_ROOT))) {
        m_hFocusRestore = 0;
        return;
    }
    // Only a keyboard that left with the dialog is given back: one that is elsewhere (the
    // dialog never had it, or the trader moved on meanwhile) stays where it is.
    const HWND focus = GetFocus();
    if (!focus || focus == m_hDialog || IsChild(m_hDialog, focus)) SetFocus(m_hFocusRestore);
    m_hFocusRestore = 0;
}

int CSkinDialogBase::DoModal(HWND ownerWindow) {
    HWND owner = ownerWindow;
    while (HWND parent = owner ? GetParent(owner) : 0) owner = parent;
    bool disabled = false;
    if (owner && owner != GetDesktopWindow() && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = true;
    }
    // A window left from an earlier run would be orphaned by a second one.
    if (IsWindow(m_hDialog)) DestroyWindow(m_hDialog);
    HWND dlg = Create(owner);
    if (!dlg) {
        if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
        return 0;
    }
    ReleaseCapture();
    const CModalRun run;
    MakeModalOnDesktop(dlg);
    ShowWindow(dlg, SW_SHOW);
    NotifyModalDialogShown(dlg);
    m_bModal = true;
    // Without a loop registered for the thread, the run has a loop of its own.
    CMessageLoop ownLoop;
    CMessageLoop* loop = m_pMessageLoop;
    if (!loop) {
        loop = &ownLoop;
        ownLoop.AddMessageFilter(this);
    }
    m_pRunningLoop = loop;
    m_bEnding = false;
    m_bInModalLoop = true;
    loop->Run();
    m_bInModalLoop = false;
    m_pRunningLoop = nullptr;
    if (IsWindow(dlg)) {
        SetWindowPos(dlg, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return m_nModalResult;
}

void CSkinDialogBase::EndModal() {
    // The quit ends this dialog's run, once: a second one, or one when the run is over (the
    // dialog hidden after its run still took a key), would end the loop outside it, the
    // program's own.
    if (!m_bInModalLoop || m_bEnding) return;
    m_bEnding = true;
    PostQuitMessage(0);
}

}  // namespace Skin
