// Notice windows: shown without the keyboard, taking it once typing rests, closed by Esc
// from the windows beneath them, kept back while a modal run goes on.
#include "dialogs/NoticeHold.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Window.h"
#include "skin/SkinDialog.h"

using namespace Platform;

namespace {

// The notices wanted on the screen, the newest last.
std::vector<CNoticeHold*>& Wanted() {
    static std::vector<CNoticeHold*> wanted;
    return wanted;
}

int g_nInstances = 0;
HHOOK g_hKeyHook = nullptr;

void Forget(CNoticeHold* notice) {
    auto& wanted = Wanted();
    wanted.erase(std::remove(wanted.begin(), wanted.end(), notice), wanted.end());
}

}  // namespace

CNoticeHold::CNoticeHold(Skin::CSkinDialogBase& dialog, Dispatcher::CDispatcherAgent& agent)
    : m_Dialog(dialog), m_Agent(agent), m_nListener(CModalRun::AddListener([this](bool running) { OnModalRun(running); })) {
    if (g_nInstances++ == 0) {
        g_hKeyHook = SetWindowsHookEx(WH_KEYBOARD, [](int code, WPARAM key, LPARAM data) -> LRESULT {
            const bool down = (static_cast<std::uint32_t>(data) & 0x80000000u) == 0;
            if (code == HC_ACTION && down && key == VK_ESCAPE && CloseNewestOnEsc()) return 1;
            return CallNextHookEx(g_hKeyHook, code, key, data);
        });
    }
}

CNoticeHold::~CNoticeHold() {
    CModalRun::RemoveListener(m_nListener);
    StopWaiting();
    Forget(this);
    if (--g_nInstances == 0) {
        UnhookWindowsHookEx(g_hKeyHook);
        g_hKeyHook = nullptr;
    }
}

HWND CNoticeHold::Window() const { return m_Dialog.GetDialogWindow(); }

void CNoticeHold::Show() {
    m_bWanted = true;
    m_bTakeKeyboard = true;
    Forget(this);
    Wanted().push_back(this);
    if (CModalRun::IsRunning() || !IsWindow(Window())) return;
    ShowWindow(Window(), SW_SHOWNA);
    StopWaiting();
    TakeKeyboardWhenQuiet();
}

void CNoticeHold::Hide() {
    m_bWanted = false;
    Forget(this);
    StopWaiting();
    if (IsWindow(Window())) ShowWindow(Window(), SW_HIDE);
}

void CNoticeHold::OnModalRun(bool running) {
    if (!m_bWanted || !IsWindow(Window())) return;
    StopWaiting();
    ShowWindow(Window(), running ? SW_HIDE : SW_SHOWNA);
    if (!running) TakeKeyboardWhenQuiet();
}

void CNoticeHold::TakeKeyboardWhenQuiet() {
    m_WaitTimer = 0;
    const HWND window = Window();
    if (!m_bTakeKeyboard || !m_bWanted || CModalRun::IsRunning() || !IsWindowVisible(window)) return;
    // The keyboard stays where it is when it is in another program or in a notice, and
    // a newer notice takes it rather than this one.
    const HWND active = GetActiveWindow();
    const bool newest = !Wanted().empty() && Wanted().back() == this;
    const bool inNotice =
        std::any_of(Wanted().begin(), Wanted().end(), [active](const CNoticeHold* n) { return n->Window() == active; });
    if (!active || inNotice || !newest) {
        m_bTakeKeyboard = false;
        return;
    }
    const HWND screen = GetWindow(window, GW_OWNER);
    const DWORD rested = GetTickCount() - GetLastInputTick();
    if (screen && IsWindowVisible(screen) && rested < kQuietMs) {
        m_WaitTimer = m_Agent.SetTimer([this] { TakeKeyboardWhenQuiet(); }, (kQuietMs - rested) / 1000.0);
        return;
    }
    // Closed, it gives the keyboard back: to the field it came from, or at least to the
    // window (the login box while its inputs wait for the login).
    const HWND focus = GetFocus();
    m_Dialog.KeepFocusToRestore(focus ? focus : active);
    m_bTakeKeyboard = false;
    SetActiveWindow(window);
    const HWND button = GetDlgItem(window, IDOK);
    SetFocus(button ? button : window);
}

void CNoticeHold::StopWaiting() {
    if (m_WaitTimer) m_Agent.KillTimer(m_WaitTimer);
    m_WaitTimer = 0;
}

bool CNoticeHold::CloseNewestOnEsc() {
    if (CModalRun::IsRunning() || (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000) ||
        (GetKeyState(VK_SHIFT) & 0x8000))
        return false;
    const HWND focus = GetFocus();
    const HWND root = focus ? GetAncestor(focus, GA_ROOT) : 0;
    // A dialog of the program's (it has an owner) keeps its own Esc, and so does a notice.
    if (!root || GetWindow(root, GW_OWNER)) return false;
    for (auto it = Wanted().rbegin(); it != Wanted().rend(); ++it) {
        const HWND notice = (*it)->Window();
        if (!IsWindowVisible(notice)) continue;
        SendMessage(notice, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return true;
    }
    return false;
}
