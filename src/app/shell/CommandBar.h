// The command bar: the band at the top of the main window that carries the menu (one
// caption per popup, opened by a click or by the keyboard: Alt with the caption's access
// key, F10 for the first) and, at its right end, one tab per custom
// instrument group (a click makes that group current). It keeps the saved-configuration
// submenu and adds menu items at run time ("GUI_MAINFRAME"/"AddMenuItem"); such an item
// posts a topic of the caller's choosing when chosen.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/docking/DotNetButtonTabCtrl.h"
#include "app/shell/ConfigSnapshots.h"
#include "dispatcher/Topic.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"
#include "skin/MsgMapNames.h"
#include "skin/SettingsChangeFlags.h"

class CMainFrame;

// Command ids of run-time items; 35001..35020 are never given out.
constexpr int kFirstRuntimeCommand = 35001;
constexpr int kLastRuntimeCommand = 35400;

class CVxCommandBarCtrl : public Platform::CWindowImpl<CVxCommandBarCtrl> {
public:
    DECLARE_WND_CLASS_EX("VxCommandBar", ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW, ::Platform::COLOR_BTNFACE)

    explicit CVxCommandBarCtrl(CMainFrame& frame);
    ~CVxCommandBarCtrl() override;

    // Creates the bar over the frame's top edge with the menu (owned from then on).
    Platform::HWND CreateBar(Platform::HWND frame, Platform::HMENU menu);
    int GetHeight() const { return kHeight; }
    Platform::HMENU GetMenu() const { return m_hMenu; }
    Platform::HMENU GetSavedConfigMenu() const { return m_hSavedConfigMenu; }
    DockSplitTab::CDotNetButtonTabCtrl& GetGroupTabs() { return m_GroupTabs; }
    int GetTabStripWidth() const { return m_nTabStripWidth; }

    // The settings' part of the bar: the depth check mark (layout) and the group tabs
    // (custom instruments); null flags: both.
    void ApplySettings(const CSettingsChangeFlags* flags);
    // Selects the group tab of that exact name as a click would; false when none.
    bool SelectGroupTab(const std::string& name);
    // The check mark of "显示多档行情" follows the pane setting "多档行情".
    void UpdateDepthCheck();
    void RebuildSavedConfigMenu();
    // Adds "a/b/c" to the menu posting the topic when chosen; false when refused (ids
    // used up).
    bool AddMenuItem(const std::string& path, const Dispatcher::CTopic& topic);
    // Commands 35001..35501: a run-time item's topic, or a saved configuration.
    void OnMenuItemCommand(int id);
    // Opens the popup of the caption at index (as a click does; by the keyboard with its
    // first item marked); Left and Right on it move to the neighbouring popups.
    void OpenPopup(int index, bool byKeys = false);
    // The caption whose access key (the letter after "&") is the key; -1 when none.
    int FindAccessKey(Platform::UINT vk) const;
    // The caption rectangles, in client coordinates.
    const std::vector<Platform::RECT>& GetCaptionRects() const { return m_Captions; }

    ConfigSnapshots::CSnapshotCommands& Snapshots() { return m_Snapshots; }

    BEGIN_MSG_MAP(CVxCommandBarCtrl)
        MESSAGE_HANDLER(::Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(::Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(::Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(::Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(::Platform::WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(::Platform::WM_NOTIFY, OnNotify)
        MESSAGE_HANDLER(::Platform::WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    static constexpr int kHeight = 26;

    Platform::LRESULT OnCreate(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseLeave(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnNotify(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnDestroy(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    void OnGroupTabChanged();
    void RebuildGroupTabs();
    void PlaceGroupTabs();
    // The caption rectangles from the captions' widths.
    void MeasureCaptions(Platform::CDC& dc);
    void MeasureCaptions();
    Platform::HMENU OptionsMenu() const;

    CMainFrame& m_Frame;
    Platform::HMENU m_hMenu = nullptr;
    Platform::HMENU m_hSavedConfigMenu = nullptr;
    std::map<unsigned, Dispatcher::CTopic> m_RuntimeTopics;
    DockSplitTab::CDotNetButtonTabCtrl m_GroupTabs;
    int m_nTabStripWidth = 8;
    std::vector<Platform::RECT> m_Captions;
    int m_nHot = -1;
    Platform::CFont m_Font;
    ConfigSnapshots::CSnapshotCommands m_Snapshots;
};
