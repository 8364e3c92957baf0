// Shared pieces of the application shell's tests: the UI set-up, stand-in pane views,
// a parent window that records notifications, and scripted input that runs inside the
// nested loops of drags (one step per timer tick).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/docking/CustomTabItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"
#include "skin/SkinElement.h"

namespace AppTest {

using namespace Platform;

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitUiApplication()); }
    void TearDown() override { Testing::Pump(); }
};

// A skin root for one test: sections of brushes and colours, restored afterwards.
class CScopedSkin {
public:
    CScopedSkin() : m_saved(Skin::g_pSkinRoot) { Skin::g_pSkinRoot = &m_root; }
    ~CScopedSkin() { Skin::g_pSkinRoot = m_saved; }
    CScopedSkin(const CScopedSkin&) = delete;
    CScopedSkin& operator=(const CScopedSkin&) = delete;

    Skin::CSkinElement& Section(const std::string& name) {
        auto& child = m_root.m_Children[name];
        if (!child) child = std::make_shared<Skin::CSkinElement>();
        return *child;
    }
    void Brush(const std::string& section, const std::string& key, COLORREF color) {
        Section(section).m_Brushes[key] = std::make_shared<const Skin::CSkinItemBrush>(Skin::CSkinItemBrush{color});
    }
    void Color(const std::string& section, const std::string& key, COLORREF color) { Section(section).m_Colors[key] = color; }

private:
    Skin::CSkinElement m_root;
    Skin::CSkinElement* m_saved;
};

// A pane view: a plain child window filled with its colour, with a minimum size.
class CStandInView : public CWindowImpl<CStandInView> {
public:
    DECLARE_WND_CLASS("VxTestStandInView")

    CStandInView(COLORREF color = RGB(200, 200, 200), SIZE minimum = SIZE{0, 0}) : m_color(color), m_min(minimum) {}

    HWND CreateIn(HWND parent) {
        return Create(parent, CRect(0, 0, 50, 50), std::string(), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    }

    BEGIN_MSG_MAP(CStandInView)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(WM_CONTEXTMENU, OnContextMenu)
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        CPaintDC dc(m_hWnd);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, m_color);
        return 0;
    }
    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM l, BOOL&) {
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize = POINT{m_min.cx, m_min.cy};
        if (m_max.cx != 0) info->ptMaxTrackSize.x = m_max.cx;
        if (m_max.cy != 0) info->ptMaxTrackSize.y = m_max.cy;
        return 0;
    }
    LRESULT OnContextMenu(UINT, WPARAM, LPARAM, BOOL&) {
        ++contextMenus;
        return 0;
    }

    COLORREF m_color;
    SIZE m_min;
    SIZE m_max{0, 0};  // 0: none of its own
    int contextMenus = 0;
};

// A top-level window standing in for the main frame; records WM_NOTIFY codes and can
// veto selection changes and deletions.
class CHostWindow : public CWindowImpl<CHostWindow> {
public:
    DECLARE_WND_CLASS("VxTestHostWindow")

    struct Note {
        UINT code;
        int a;
        int b;
    };

    HWND CreateShown(int width, int height) {
        HWND h = Create(0, CRect(100, 100, 100 + width, 100 + height), "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
        Testing::Pump();
        return h;
    }

    BEGIN_MSG_MAP(CHostWindow)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    LRESULT OnNotify(UINT, WPARAM, LPARAM l, BOOL& handled) {
        using namespace DockSplitTab;
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        const UINT code = hdr->code;
        if (code == TCN_SELCHANGE || code == TCN_SELCHANGING || code == TAB_ITEMSSWAPPED) {
            auto* nm = reinterpret_cast<TabItemPairNotify*>(l);
            notes.push_back(Note{code, nm->iItem1, nm->iItem2});
        } else if (code == TAB_ITEMINSERTED || code == TAB_ITEMDELETING || code == TAB_BUTTONCLICKED ||
                   code == NM_CLICK || code == NM_DBLCLK || code == NM_RCLICK) {
            auto* nm = reinterpret_cast<TabItemNotify*>(l);
            notes.push_back(Note{code, nm->iItem, -1});
        } else {
            handled = FALSE;
            return 0;
        }
        if (code == TCN_SELCHANGING && vetoSelChanging) return 1;
        if (code == TAB_ITEMDELETING && vetoDeleting) return 1;
        return 0;
    }

    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const Note& n : notes) out.push_back(n.code);
        return out;
    }

    std::vector<Note> notes;
    bool vetoSelChanging = false;
    bool vetoDeleting = false;
};

// Input fed while a drag runs its own loop: each step runs on a timer tick of a hidden
// helper window, so a step may block in a nested loop that later steps drive.
class CScriptedInput : public CWindowImpl<CScriptedInput> {
public:
    DECLARE_WND_CLASS("VxTestScriptedInput")

    ~CScriptedInput() override {
        if (IsWindow()) DestroyWindow();
    }

    BEGIN_MSG_MAP(CScriptedInput)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    // Runs the steps and returns once all of them ran (false on a time-out).
    bool Run(std::vector<std::function<void()>> steps, int timeoutMs = 10000) {
        if (!IsWindow()) Create(0, CRect(0, 0, 1, 1), std::string(), WS_POPUP);
        m_steps.assign(steps.begin(), steps.end());
        m_running = 0;
        SetTimer(1, 5);
        return Testing::PumpUntil([this] { return m_steps.empty() && m_running == 0; }, timeoutMs);
    }

    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
        if (m_steps.empty()) {
            KillTimer(1);
            return 0;
        }
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        ++m_running;
        step();  // may block in a nested loop that later ticks drive
        --m_running;
        return 0;
    }

private:
    std::deque<std::function<void()>> m_steps;
    int m_running = 0;
};

// The screen point of a client point of a window, as a client point of another window.
inline POINT MapPoint(HWND from, POINT pt, HWND to) {
    ClientToScreen(from, &pt);
    ScreenToClient(to, &pt);
    return pt;
}

}  // namespace AppTest
