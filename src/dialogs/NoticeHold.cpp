// Notice windows: shown without the keyboard, taking it only at the login box, closed by
// Esc from the windows beneath them, kept back while a modal run goes on (but those to be
// seen at once).
#include "dialogs/NoticeHold.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dispatcher/Dispatcher.h"
#include "platform/ui/FocusReturn.h"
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

// The windows besides the notices' own owner whose Esc closes the newest notice.
std::vector<HWND>& EscWindows() {
    static std::vector<HWND> windows;
    return windows;
}

int g_nInstances = 0;
HHOOK g_hKeyHook = nullptr;

void Forget(CNoticeHold* notice) {
    auto& wanted = Wanted();
    wanted.erase(std::remove(wanted.begin(), wanted.end(), notice), wanted.end());
}

}  // namespace

CNoticeHold::CNoticeHold(Skin::CSkinDialogBase& dialog)
    : m_Dialog(dialog), m_nListener(CModalRun::AddListener([this](bool running) { OnModalRun(running); })) {
    if (g_nInstances++ == 0) {
        g_hKeyHook = SetWindowsHookEx(WH_KEYBOARD, [](int code, WPARAM key, LPARAM data) -> LRESULT {
            const bool down = (static_cast<std::uint32_t>(data) & 0x80000000u) == 0;
            if (code == HC_ACTION && down && (key == VK_ESCAPE || key == VK_RETURN) && CloseNewestOnKey(key)) return 1;
            return CallNextHookEx(g_hKeyHook, code, key, data);
        });
    }
}

CNoticeHold::~CNoticeHold() {
    CModalRun::RemoveListener(m_nListener);
    Forget(this);
    if (--g_nInstances == 0) {
        UnhookWindowsHookEx(g_hKeyHook);
        g_hKeyHook = nullptr;
    }
}

HWND CNoticeHold::Window() const { return m_Dialog.GetDialogWindow(); }

void CNoticeHold::CloseWithEscFrom(HWND window) { EscWindows().push_back(window); }

void CNoticeHold::Show(bool answer, bool atOnce) {
    m_bWanted = true;
    m_bAtOnce = m_bAtOnce || atOnce;
    m_bTakeKeyboard = true;
    Forget(this);
    Wanted().push_back(this);
    const HWND window = Window();
    if (!IsWindow(window)) return;
    const HWND owner = GetWindow(window, GW_OWNER);
    // The trader is in the window the notice answers (a modal run's own dialog too).
    const bool answering = answer && owner && GetActiveWindow() == owner;
    if (CModalRun::IsRunning() && !answering && !m_bAtOnce) return;
    if (!answering) {
        // The newest notice in front of the older ones, also where the window manager put
        // it beneath them (i3) or it was up already with an older message.
        ShowWindow(window, SW_SHOWNA);
        BringForwardWithoutKeyboard(window);
        TakeKeyboardAtLogin();
        return;
    }
    // Closed, it gives the keyboard back where it is in that window now (taken before the
    // window shows, which moves it).
    const HWND focus = GetFocus();
    const HWND back = focus && GetAncestor(focus, GA_ROOT) == owner ? focus : owner;
    m_bAnswering = true;
    ShowWindow(window, SW_SHOW);
    TakeKeyboard(back);
}

void CNoticeHold::Hide() {
    m_bWanted = false;
    m_bAtOnce = false;
    Forget(this);
    const HWND window = Window();
    if (!IsWindow(window)) return;
    const HWND activeBefore = GetActiveWindow();
    const bool active = activeBefore == window;
    const HWND owner = GetWindow(window, GW_OWNER);
    // Where the keyboard goes back to is chosen now, as the notice goes: when the notice
    // has it, to the control it came from (the dialog the notice answered, the field the
    // trader clicked away from), or the notice's owner when that is gone or out of reach
    // (the login box the notice took it from at the log-in); else the window that has it
    // keeps it (the window manager may be giving the notice the keyboard for the very click
    // that closes it, which the program hears of only later). Where the keyboard was as the
    // notice opened is no guide: a notice of the log-in opens while another has it.
    HWND restore = !active ? 0 : m_bAnswering ? m_Dialog.FocusToRestore() : KeyboardCameFrom(window);
    if (restore && (!IsWindowVisible(restore) || !IsWindowEnabled(GetAncestor(restore, GA_ROOT)))) restore = 0;
    const HWND back = !active ? activeBefore : restore ? GetAncestor(restore, GA_ROOT) : owner;
    m_Dialog.KeepFocusToRestore(restore);
    m_bAnswering = false;
    // The keyboard goes back at once, as the notice goes: the desktop is asked for that
    // window, which the toolkit may already take for the active one (a window manager left
    // to itself gives the keyboard to a window of its own choice: xfwm4 the trading screen
    // beneath the dialog a box answered, awesome a window of its own, herbstluftwm the next
    // notice), and the field in it gets it. A window a modal run disabled takes no
    // keyboard: the run's question keeps it.
    HideActivating(window, back);
    if (active) m_Dialog.RestoreFocus();
}

void CNoticeHold::OnModalRun(bool running) {
    if (!m_bWanted || !IsWindow(Window()) || (running && m_bAtOnce)) return;
    ShowWindow(Window(), running ? SW_HIDE : SW_SHOWNA);
    if (!running) TakeKeyboardAtLogin();
}

void CNoticeHold::TakeKeyboardAtLogin() {
    const HWND window = Window();
    if (!m_bTakeKeyboard || !m_bWanted || CModalRun::IsRunning() || !IsWindowVisible(window)) return;
    m_bTakeKeyboard = false;
    // Over the trading screen a notice never takes the keyboard: the trader may be typing.
    const HWND screen = GetWindow(window, GW_OWNER);
    if (screen && IsWindowVisible(screen)) return;
    // The keyboard stays where it is when it is in another program or in a notice, and
    // a newer notice takes it rather than this one.
    const HWND active = GetActiveWindow();
    const bool newest = !Wanted().empty() && Wanted().back() == this;
    const bool inNotice =
        std::any_of(Wanted().begin(), Wanted().end(), [active](const CNoticeHold* n) { return n->Window() == active; });
    if (!active || inNotice || !newest) return;
    // Closed, it gives the keyboard back: to the field it came from, or at least to the
    // window (the login box while its inputs wait for the login).
    const HWND focus = GetFocus();
    TakeKeyboard(focus ? focus : active);
}

void CNoticeHold::TakeKeyboard(HWND back) {
    m_bTakeKeyboard = false;
    const HWND window = Window();
    m_Dialog.KeepFocusToRestore(back);
    SetActiveWindow(window);
    const HWND button = GetDlgItem(window, IDOK);
    SetFocus(button ? button : window);
}

bool CNoticeHold::CloseNewestOnKey(WPARAM key) {
    if (CModalRun::IsRunning() || (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000) ||
        (GetKeyState(VK_SHIFT) & 0x8000))
        return false;
    const HWND focus = GetFocus();
    const HWND root = focus ? GetAncestor(focus, GA_ROOT) : 0;
    if (!root) return false;
    for (auto it = Wanted().rbegin(); it != Wanted().rend(); ++it) {
        const HWND notice = (*it)->Window();
        if (!IsShownOnDesktop(notice)) continue;  // the trader cannot see it
        if (key == VK_RETURN) {
            // Only the answer to the dialog the key was typed into: anywhere else Enter is
            // the window's own (an order panel's).
            if (!(*it)->m_bAnswering || GetWindow(notice, GW_OWNER) != root) return false;
        } else {
            // Only beneath the notices (the window a notice belongs to, and the one that
            // window belongs to): any other window (a dialog, the statement, a notice) keeps
            // its own Esc.
            const auto& others = EscWindows();
            bool beneath = std::find(others.begin(), others.end(), root) != others.end();
            for (HWND owner = GetWindow(notice, GW_OWNER); owner && !beneath; owner = GetWindow(owner, GW_OWNER))
                beneath = owner == root;
            if (!beneath) return false;
        }
        SendMessage(notice, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return true;
    }
    return false;
}

HWND CNoticeHold::RaisedBy(const Dispatcher::CTopic& topic, HWND screen, HWND notice) {
    const std::string name = topic.GetAgentName();
    if (name.empty() || !screen) return 0;
    HWND raiser = 0;
    for (HWND agent : Dispatcher::CDispatcher::GetInstance()->AgentWindows(name)) {
        const HWND top = GetAncestor(agent, GA_ROOT);
        if (!top || top == notice || top == screen || !IsWindowVisible(top) || GetAncestor(top, GA_ROOTOWNER) != screen)
            continue;
        if (raiser && raiser != top) return 0;  // agents of one name in two dialogs: not known which
        raiser = top;
    }
    return raiser;
}
