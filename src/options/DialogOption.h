// The options dialog: a tree of page captions on the left and one option page at a
// time on the right. The pages edit a working copy of the settings; OK puts what they
// changed into the live settings, has the application apply them with the change flags
// and saves them. Shown on a "/"-separated path of tree captions (ShowPage); a page asks
// for another page with WM_OPTION_GOTO_PAGE (0x574F, lParam the UTF-8 path).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "options/OptionPage.h"
#include "options/SettingsSession.h"
#include "platform/ui/Controls.h"

// A list name ("ListCtrl持仓明细") without its first "ListCtrl": the list's caption.
std::string ListCtrlNameToCaption(const std::string& listName);

class CDialogOption : public Skin::CSkinDialog<CDialogOption> {
public:
    enum { IDD = 252 };

    // What the application shell does around the dialog; unset functions are skipped.
    struct CHooks {
        // Before the working copy is made: the windows store their state (list columns
        // and the like) into the live settings. The dialog passes skin, list columns and
        // custom instruments set, layout and centring clear.
        std::function<void(CSettingsChangeFlags*)> saveSettings;
        // After OK: the live settings are applied to the windows with the change flags.
        std::function<void(CSettingsChangeFlags*)> applySettings;
        // After OK, when the layout changed: the main frame stores its size, maximised
        // state and split layout into the live settings.
        std::function<void()> saveFrameLayout;
    };

    // `live` is the record OK writes into and saves (the process's settings by default).
    explicit CDialogOption(CConfig& live = CConfig::GetInstance());
    ~CDialogOption() override;

    void SetHooks(CHooks hooks) { m_Hooks = std::move(hooks); }

    // Stores the path and shows the dialog on it. While the dialog is visible only the
    // stored path changes; it is selected at the next showing.
    void ShowPage(const std::string& path);
    // Selects the page of a path now; false (nothing changed) when it does not resolve.
    bool SelectPath(const std::string& path);

    Option::CVxOptionPageBase* GetCurrentPage() const { return m_pCurrentPage; }
    CConfig& GetWorkingConfig() { return *m_pWorking; }
    const std::string& GetStoredPath() const { return m_PagePath; }
    Platform::CTreeViewCtrl& GetTree() { return m_Tree; }

    BEGIN_MSG_MAP(CDialogOption)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SHOWWINDOW, OnShowWindow)
        NOTIFY_HANDLER(1152, Platform::TVN_SELCHANGED, OnSelChanged)
        MESSAGE_HANDLER(Platform::WM_MOUSEMOVE, OnDialogMouseMove)
        MESSAGE_HANDLER(Platform::WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(Option::WM_OPTION_GOTO_PAGE, OnGotoPage)
    END_MSG_MAP()

    // Enter presses the button that has the keyboard (确定 applies the settings); elsewhere
    // it does nothing.
    bool OnKeyDown(Platform::UINT virtualKey) override;
    // Saves the page shown, puts the changes into the live settings, hides, applies, saves.
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    // Hides; what was not applied is discarded at the next showing.
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnShowWindow(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnSelChanged(int, Platform::NMHDR*, BOOL&);
    Platform::LRESULT OnDialogMouseMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnMouseWheel(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnGotoPage(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);

    void BuildTree();
    // Appends a node (with its page, which the dialog then owns) under parent.
    Platform::HTREEITEM AddNode(const std::string& caption, Platform::HTREEITEM parent,
                                std::unique_ptr<Option::CVxOptionPageBase> page);
    void ShowPageObject(Option::CVxOptionPageBase* page);
    // The page of a tree node, or null for a node without one.
    Option::CVxOptionPageBase* PageOf(Platform::HTREEITEM item);

    CConfig& m_Live;
    Platform::CTreeViewCtrl m_Tree;
    Platform::HTREEITEM m_hTableNode = nullptr;
    std::vector<std::unique_ptr<Option::CVxOptionPageBase>> m_Pages;
    Option::CVxOptionPageBase* m_pCurrentPage = nullptr;
    std::unique_ptr<CConfig> m_pWorking;
    Option::CSettingsSession m_Session;
    std::string m_PagePath;
    CHooks m_Hooks;
};
