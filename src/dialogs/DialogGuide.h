// The first-run guide: the guide's pages shown one after the other, forward along the
// script's paths and back through the history, and at the end the collected flags
// applied to the settings. A page's choices are its check boxes and radio buttons named
// "A" (CGuidePage); the HTML view shows no forms, so each is shown as a mark that is a
// link, and a click on it ticks as the input would: a check box on its own, a radio
// button as the one choice of the page's either-or group. A page opens with the choices
// it ticks itself, and going back shows a page with the choices it was left with.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/data/GuidePage.h"
#include "dialogs/data/GuideScript.h"
#include "skin/SkinDialog.h"

class CDialogGuide : public Skin::CSkinDialog<CDialogGuide, Platform::CAxDialogImpl> {
public:
    enum { IDD = 279 };

    struct CGuidePageState {
        std::string page;
        std::set<std::string> ticked;     // items ticked on the page when it was left
        std::set<std::string> collected;  // flags collected on the way to the page
        bool finish = false;              // a last page: no "next"
    };

    CDialogGuide();

    BEGIN_MSG_MAP(CDialogGuide)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        NOTIFY_HANDLER(1224, Platform::HVN_LINKCLICKED, OnLinkClicked)
        COMMAND_HANDLER(1245, 0, OnBack)
        COMMAND_HANDLER(1246, 0, OnNext)
        COMMAND_HANDLER(1247, 0, OnFinishClicked)
    END_MSG_MAP()

    // What the application does after the flags changed the settings (apply them to
    // every window with all change flags set).
    static void SetApplySettings(std::function<void()> apply);

    // Reads the script and starts anew from its first page; shown with the keyboard, or
    // without it (over a trading screen just shown, whose keyboard it leaves there).
    void Start(bool withKeyboard = true);
    // A click on the shown page's choice of that number (its place on the page).
    void ClickChoice(std::size_t choice);

    // Cancel, Esc, close box: hide; the guide counts as done, nothing is applied.
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;
    // Enter outside the buttons does nothing.
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override { return 0; }

    const CGuidePageState& Current() const { return m_Current; }
    const std::set<std::string>& PageTicks() const { return m_PageTicks; }
    const CGuidePage& Page() const { return m_Page; }
    const std::vector<CGuidePageState>& History() const { return m_History; }

    Platform::LRESULT OnBack(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnNext(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnFinishClicked(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLinkClicked(int, Platform::NMHDR* header, Platform::BOOL&);
    // Shows the current page: ticked as it was left when restoring, else as it ticks itself.
    void Navigate(bool restore);
    void Render();
    void ApplyFlags();
    // The guide is done with (finished or closed): it does not open by itself again.
    void Finished();

    CGuideScript m_Script;
    std::vector<CGuidePageState> m_History;
    CGuidePageState m_Current;
    std::set<std::string> m_PageTicks;  // the items ticked on the shown page
    CGuidePage m_Page;
};
