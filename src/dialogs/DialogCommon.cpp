// Shared pieces of the account and information dialogs.
#include "dialogs/DialogCommon.h"

#include <boost/function.hpp>
#include <cstdio>

#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "log/Logger.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/PasswordInput.h"
#include "vxnodes/VxNodeFactory.h"

using namespace Platform;

namespace Dialogs {

namespace {
// Gives the dialogs free functions that show them, start user-function graph instances, ask for
// statements and convert dates, and a layout that moves controls as a dialog is resized. Graph
// calls go through NodeManager(), which reads this pointer each time. A statement query subscribes
// under the new instance's id and then calls its in-pin, so the answer comes back through the
// agent. CResizeLayout does nothing on a size message until Init has recorded the starting sizes.
// The pointer is borrowed: nothing here deletes it.
CVxNodeManager* g_NodeManager = nullptr;
}

void ShowCentred(HWND dialog) {
    CWindow window(dialog);
    // Read before ShowWindow, after which a dialog just opened could not be told from one that was
    // already showing.
    const bool opening = !window.IsWindowVisible();
    window.CenterWindow(GetWindow(dialog, GW_OWNER));
    window.ShowWindow(SW_SHOW);
    // Opened again, the dialog starts at its first control, not where the keyboard was
    // when it was last closed.
    if (opening) {
        if (HWND first = GetNextDlgTabItem(dialog, 0, FALSE)) SetFocus(first);
    }
}

// The positive code makes the message box choose the title "错误" when the message carries none of
// its own (CDialogMessageBox::ItemOf).
void PostInputError(Dispatcher::CDispatcherAgent& agent, const std::string& text) {
    agent.Post(Dispatcher::CTopic(Dispatcher::Item("GUI_MESSAGEBOX", "ShowMsg", 2)),
               VxDataType::CVxParam(VxDataType::CVxTypeMsg(text, 20000)));
}

CVxNodeManager& NodeManager() { return g_NodeManager ? *g_NodeManager : *CVxNodeFactory::GetInstance(); }

// Passing nullptr brings the process's factory back. A manager set here must outlive its use by
// the dialogs.
void SetNodeManager(CVxNodeManager* manager) { g_NodeManager = manager; }

long CallUserFunction(const std::string& pin, const VxDataType::CVxParam& param) {
    CVxNode* node = NodeManager().CreateAndCall("USER_FUNCTION", pin, param, Dispatcher::CTopic(), std::string(), nullptr);
    return node ? node->GetId() : 0;
}

// Id 0 is what CallUserFunction returns when it made no instance, so it counts as not living and
// is not looked up.
bool InstanceLives(long id) { return id != 0 && NodeManager().FindInstance(id) != nullptr; }

void UseStatementFont(Platform::HWND edit) {
    // One font for every statement view, for the life of the program.
    static const Platform::HFONT font = Platform::CreateFont(
        -12, 0, 0, 0, Platform::FW_NORMAL, 0, 0, 0, Platform::DEFAULT_CHARSET, 0, 0, 0,
        Platform::FIXED_PITCH | Platform::FF_MODERN, "新宋体");
    // WM_SETFONT does not hand the font over to the control, so all edits can share the one handle
    // and none may delete it.
    Platform::SendMessage(edit, Platform::WM_SETFONT, reinterpret_cast<Platform::WPARAM>(font), 0);
}

bool QueryStatement(Dispatcher::CDispatcherAgent& agent, const VxDataType::CVxTypeDate& date,
                    const std::function<void(const VxDataType::CVxTypeSettlementInfo&)>& handler,
                    const std::function<void(const VxDataType::CVxTypeMsg&)>& failed) {
    CVxNode* node = NodeManager().CreateInstance(0, "USER_FUNCTION", std::string(), nullptr);
    if (!node) return false;
    // The answer may come after this function has returned. The agent is held by pointer and must
    // still exist then; the two handlers are copied into the lambda.
    Dispatcher::CDispatcherAgent* asker = &agent;
    const auto answer = [asker, handler, failed](const VxDataType::CVxParam& param) {
        if (const auto* text = param.get<VxDataType::CVxTypeSettlementInfo>()) {
            handler(*text);
        } else if (const auto* failure = param.get<VxDataType::CVxTypeMsg>()) {
            if (failed) failed(*failure);
            else asker->Post(Dispatcher::CTopic(Dispatcher::Item("GUI_MESSAGEBOX", "ShowMsg", 2)), param);
        }
    };
    // Subscribed before the pin is called, so that an answer given during the call is not missed.
    // The TID item carries the instance's id, which keeps the answers of other queries apart.
    const long id = agent.Subscribe(
        Dispatcher::set_of(Dispatcher::Item("GUI_DialogQrySettlementInfo", "Show"),
                           Dispatcher::Item("TID", "", static_cast<int>(node->GetId()))),
        boost::function<void(const VxDataType::CVxParam&)>(answer), 1);
    CVxNodeInPin* pin = node->GetInPin("QrySettlementInfo");
    // Without the pin the question is never asked and no answer would use up the subscription, so
    // it is taken back here.
    if (!pin) {
        agent.Unsubscribe(id);
        return false;
    }
    pin->Call(Dispatcher::CTopic(), VxDataType::CVxParam(date));
    return true;
}

VxDataType::CVxTypeDate PickerDate(HWND picker, bool monthOnly) {
    SYSTEMTIME st;
    // Without a valid date the structure is not relied on but cleared, so that no uninitialised
    // fields are printed.
    if (CDateTimePickerCtrl(picker).GetSystemTime(&st) != GDT_VALID) st = SYSTEMTIME();
    char text[32];
    // 5 March 2024 gives "202403" for a month and "20240305" for a day. The date type is given at
    // most eight characters.
    if (monthOnly) std::snprintf(text, sizeof text, "%4d%02d", st.wYear, st.wMonth);
    else std::snprintf(text, sizeof text, "%4d%02d%02d", st.wYear, st.wMonth, st.wDay);
    return VxDataType::CVxTypeDate(std::string(text).substr(0, 8));
}

void ShowPickerDay(HWND picker, const VxDataType::CVxTypeDateTime& day) {
    const std::tm t = day.ToTm();
    SYSTEMTIME st{};
    // std::tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDay = static_cast<WORD>(t.tm_mday);
    CDateTimePickerCtrl(picker).SetSystemTime(GDT_VALID, &st);
}

VxDataType::CVxTypeDateTime TradingDay() {
    VxDataType::CVxTypeDateTime day;
    if (CVxCore::HasInstance()) day = CVxCore::GetInstance().GetTradingDay();
    else day.SetNow();
    // Both sources pass through the same trimming, so the result is at midnight and of the compact
    // date kind whether the core or the clock gave the day.
    day.SetTime(0, 0, 0);
    day.milliseconds = 0;
    day.kind = VxDataType::CVxTypeDateTime::KindCompactDate;
    return day;
}

void CResizeLayout::Init(HWND dialog, const std::vector<std::pair<int, unsigned>>& controls) {
    RECT client, window;
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &window);
    // The client size is the base for the shifts in OnSize; the window size, with its frame, is
    // what the minimum tracking size is measured in.
    m_Client = {client.right - client.left, client.bottom - client.top};
    m_Window = {window.right - window.left, window.bottom - window.top};
    m_Entries.clear();
    for (const auto& [id, flags] : controls) {
        HWND control = GetDlgItem(dialog, id);
        // An id the dialog does not have is left out, so OnSize only meets controls that existed
        // here.
        if (!control) continue;
        RECT rc;
        GetWindowRect(control, &rc);
        // GetWindowRect gives screen coordinates, but a child is placed in its parent's client
        // coordinates. The RECT is converted as two points, first left and top, then right and
        // bottom.
        ScreenToClient(dialog, reinterpret_cast<POINT*>(&rc));
        ScreenToClient(dialog, reinterpret_cast<POINT*>(&rc) + 1);
        m_Entries.push_back({id, flags, rc});
    }
}

void CResizeLayout::OnSize(HWND dialog) {
    // A size message can come before Init; a recorded width of 0 means there is nothing to measure
    // against yet.
    if (m_Client.cx == 0) return;
    RECT client;
    GetClientRect(dialog, &client);
    // The shift is taken from the recorded size, not from the last one, so repeated resizing adds
    // up no drift. With a client width of 400 recorded and 460 now, dx is 60: a control from 10 to
    // 110 reaches 10 to 170 with GrowX and 70 to 170 with MoveX.
    const int dx = client.right - client.left - m_Client.cx;
    const int dy = client.bottom - client.top - m_Client.cy;
    for (const Entry& e : m_Entries) {
        RECT rc = e.rect;
        if (e.flags & MoveX) rc.left += dx, rc.right += dx;
        if (e.flags & MoveY) rc.top += dy, rc.bottom += dy;
        if (e.flags & GrowX) rc.right += dx;
        if (e.flags & GrowY) rc.bottom += dy;
        SetWindowPos(GetDlgItem(dialog, e.id), 0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CResizeLayout::OnGetMinMaxInfo(LPARAM lParam, int maxTrackWidth) const {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!info || m_Window.cx == 0) return;
    info->ptMinTrackSize = {m_Window.cx, m_Window.cy};
    // Only the width is limited; the largest height stays as the system filled it in.
    if (maxTrackWidth > 0) info->ptMaxTrackSize.x = maxTrackWidth;
}

void ClearPasswordInput(CControlPasswordInput& input) { input.Clear(); }

}  // namespace Dialogs
