// The skinned dialog: the base of every dialog, option page and docked pane. The mix-in
// CSkinDialogBase colours static texts, edit boxes and list boxes from the skin (the
// control's own element, then the dialog's, then the section of the control's kind),
// paints a background picture, replaces push buttons, check boxes and radio buttons by
// skinned buttons, routes Enter and Esc to OnOK and OnCancel (Esc in a list's cell editor
// ends that edit only), runs a modeless dialog
// modally, gives the focus back when hidden and passes settings broadcasts to its
// children. CSkinDialog<T, Base> joins it with the platform dialog class Base<T> and a
// dispatcher agent.
//
// A dialog class T derives from CSkinDialog<T> (or CSkinDialog<T, CAxDialogImpl>),
// declares `enum { IDD = <template id> };`, passes its agent name to the constructor and
// starts its message map with CHAIN_MSG_MAP(SkinDialog). Commands IDOK and IDCANCEL with
// notification code 0 reach the virtual OnOK and OnCancel (a result of 0 means handled);
// T overrides them and ends a modal run with EndModal:
//     LRESULT OnOK(WORD, WORD id, HWND) override { m_nModalResult = id; if (m_bModal) EndModal(); return 0; }
#pragma once

#include <map>
#include <memory>
#include <string>

#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "skin/MsgMapNames.h"
#include "skin/SettingsChangeFlags.h"
#include "skin/SkinMessages.h"

namespace Skin {

class CSkinBmpBtn;

class CSkinDialogBase : public Platform::CMessageFilter {
public:
    CSkinDialogBase();
    ~CSkinDialogBase() override;
    CSkinDialogBase(const CSkinDialogBase&) = delete;
    CSkinDialogBase& operator=(const CSkinDialogBase&) = delete;

    // Sees every message the thread's loop takes while the dialog exists: input aimed at
    // the owner's windows during a modal run is consumed; Enter and Esc go to OnOK and
    // OnCancel; the rest goes through the dialog navigation (which dispatches it).
    Platform::BOOL PreTranslateMessage(Platform::MSG* pMsg) override;

    // Colours a control (WM_CTLCOLORSTATIC/EDIT/LISTBOX) or the dialog (WM_CTLCOLORDLG)
    // from the skin; the brush to paint with, or null for the platform's default.
    virtual Platform::HBRUSH OnCtlColor(Platform::UINT message, Platform::HDC dc, Platform::HWND control, int dialogId);
    // Paints the skin's "bgimage" (over "bgbrush"); false when the skin has none.
    virtual bool PaintBackground(Platform::HDC dc, int dialogId, const Platform::RECT& rc);
    // Hooks of the key and mouse pre-translation; true consumes the message.
    virtual bool OnKeyDown(Platform::UINT virtualKey);
    virtual bool OnMouseMove(Platform::HWND target, Platform::UINT keys, int x, int y);
    // Sends WM_SETTINGS_APPLIED / WM_SAVE_SETTINGS with the flags to each direct child.
    virtual void BroadcastApplySettings(CSettingsChangeFlags* flags);
    virtual void BroadcastSaveSettings(CSettingsChangeFlags* flags);
    // Creates the dialog window from its template, as a child or owned popup of parent.
    virtual Platform::HWND Create(Platform::HWND parent) = 0;
    // Enter on control 1, Esc, and the commands IDOK/IDCANCEL with code 0; 0 = handled.
    virtual Platform::LRESULT OnOK(Platform::WORD code, Platform::WORD id, Platform::HWND control);
    virtual Platform::LRESULT OnCancel(Platform::WORD code, Platform::WORD id, Platform::HWND control);

    // Run on WM_INITDIALOG: skinned buttons over the dialog's buttons, message filter.
    void InitSkin(int dialogId, Platform::HWND firstChild);
    // A picture from the skin for an owner-drawn control; true when drawn.
    bool OnDrawItem(int controlId, const Platform::DRAWITEMSTRUCT* item);
    void OnShowWindow(bool shown);
    // The window gets the keyboard back when the dialog goes: the one that holds it when
    // the dialog is shown, or one that a dialog taking the keyboard later names.
    void KeepFocusToRestore(Platform::HWND window);
    // Gives the focus back to the window that had it before the dialog was shown, when the
    // focus left with the dialog.
    void RestoreFocus();
    // The window RestoreFocus gives the focus back to (0 when none).
    Platform::HWND FocusToRestore() const { return m_hFocusRestore; }
    // Runs the dialog modally over the top-level window of `ownerWindow` and returns the
    // modal result; 0 (the owner enabled again) when the dialog cannot be created.
    int DoModal(Platform::HWND ownerWindow);
    // Ends the modal run (posts the quit message that ends its loop).
    void EndModal();

    Platform::HWND GetDialogWindow() const { return m_hDialog; }

protected:
    // The skin's share of the dialog's message handling; true when handled (result set).
    bool ProcessSkinMessage(Platform::HWND hwnd, Platform::UINT message, Platform::WPARAM wParam,
                            Platform::LPARAM lParam, Platform::LRESULT& result, int dialogId);
    void SetDialogWindow(Platform::HWND hwnd) { m_hDialog = hwnd; }

    Platform::HWND m_hDialog = 0;
    Platform::HWND m_hFocusRestore = 0;
    std::map<Platform::HWND, std::unique_ptr<CSkinBmpBtn>> m_SkinButtons;
    Platform::CMessageLoop* m_pMessageLoop = nullptr;
    int m_nModalResult = 0;
    bool m_bModal = false;

private:
    void Broadcast(Platform::UINT message, CSettingsChangeFlags* flags);
    void OnDestroyDialog();

    bool m_bInModalLoop = false;
    bool m_bEnding = false;  // EndModal was called in this modal run
    Platform::CMessageLoop* m_pRunningLoop = nullptr;
};

template <class T, template <class, class> class TDialog = Platform::CDialogImpl>
class CSkinDialog : public TDialog<T, Platform::CWindow>, public CSkinDialogBase, public Dispatcher::CDispatcherAgent {
public:
    using SkinDialog = CSkinDialog;
    using DialogBase = TDialog<T, Platform::CWindow>;
    using CSkinDialogBase::DoModal;

    explicit CSkinDialog(const std::string& agentName) : Dispatcher::CDispatcherAgent(&this->m_hWnd, agentName) {}
    ~CSkinDialog() override {
        if (this->IsWindow()) this->DestroyWindow();
    }

    Platform::HWND Create(Platform::HWND parent) override {
        Platform::HWND hwnd = DialogBase::Create(parent);
        SetDialogWindow(hwnd);
        return hwnd;
    }

    Platform::BOOL ProcessWindowMessage(Platform::HWND hWnd, Platform::UINT uMsg, Platform::WPARAM wParam,
                                        Platform::LPARAM lParam, Platform::LRESULT& lResult,
                                        Platform::DWORD dwMsgMapID = 0) override {
        if (dwMsgMapID != 0) return FALSE;
        if (ProcessSkinMessage(hWnd, uMsg, wParam, lParam, lResult, T::IDD)) return TRUE;
        return this->ProcessAgentMessage(uMsg, wParam, lParam, lResult) ? TRUE : FALSE;
    }

protected:
    // The skinned modal run's flag, not the platform dialog's.
    using CSkinDialogBase::m_bModal;
};

}  // namespace Skin
