// The order panel's keyboard flow: moving through the focus order, Enter and Esc, the
// arrows on the inputs and buttons, the panel's own direction and offset keys, the
// label groups and the sorting of the focus order by position.
#include <algorithm>

#include "datatype/MultiKey.h"
#include "orderentry/OrderTopics.h"
#include "orderentry/ViewInsertOrderBase.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace VxDataType;
using namespace Platform;
using Dispatcher::CTopic;

namespace {

bool IsRadio(HWND window) { return window && (SendMessage(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

// The pressed key as a panel key: no modifiers, keypad digits as main digits.
CMultiKey PanelKey(int virtualKey) {
    if (virtualKey >= 96 && virtualKey <= 105) virtualKey -= 48;
    return CMultiKey(virtualKey, false, false, false);
}

bool IsIn(HWND container, HWND window) { return container && window && (window == container || IsChild(container, window)); }

}  // namespace

HWND CViewInsertOrderBase::FindGroupLeader(HWND window) const {
    while (IsRadio(window) && !(GetWindowStyle(window) & WS_GROUP)) {
        const HWND previous = GetWindow(window, GW_HWNDPREV);
        if (!previous) break;
        window = previous;
    }
    return window;
}

bool CViewInsertOrderBase::FocusStep(int start, int step) {
    const int n = static_cast<int>(m_FocusOrder.size());
    for (int k = 0; k + 1 < n; ++k) {
        const int index = (((n + start + k * step) % n) + n) % n;
        if (FocusControl(m_FocusOrder[static_cast<std::size_t>(index)])) return true;
    }
    return false;
}

bool CViewInsertOrderBase::MoveFocus(int step) {
    HWND window = GetFocus();
    for (HWND entry : m_FocusOrder) {
        if (IsIn(entry, window)) {
            window = entry;
            break;
        }
    }
    const HWND leader = FindGroupLeader(window);
    const auto it = std::find(m_FocusOrder.begin(), m_FocusOrder.end(), leader);
    if (it == m_FocusOrder.end()) return FocusStep(0, step);
    const int n = static_cast<int>(m_FocusOrder.size());
    const int i = static_cast<int>(it - m_FocusOrder.begin());
    FocusStep((n + i + step) % n, step);
    return true;
}

bool CViewInsertOrderBase::OnKey(int virtualKey) {
    const HWND focus = GetFocus();
    // Enter while a field shows why it refused a character only closes that tip (as Esc
    // does in any field): the trader sees what the field kept before an order goes out.
    if (virtualKey == VK_RETURN && focus && SendMessage(focus, EM_HIDEBALLOONTIP, 0, 0)) return true;
    const HWND focused = FindGroupLeader(focus);
    const HWND order = Control(IDC_ORDER), clear = Control(IDC_CLEAR), parked = Control(IDC_PARKED);
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (virtualKey) {
        case VK_TAB:
            MoveFocus(shift ? -1 : 1);
            return true;
        case VK_DOWN:
            MoveFocus(1);
            return true;
        case VK_UP:
            MoveFocus(-1);
            return true;
        case VK_RETURN:
            if ((order && focused == order) || ctrl ||
                (CConfig::GetInstance().m_PriceReturnMakeOrder && IsIn(m_PriceInput.m_hWnd, focus))) {
                OnOrderButton();
            } else if (clear && focused == clear) {
                StartMakeOrder(false);
            } else if (parked && focused == parked) {
                OnParkedButton();
            } else {
                MoveFocus(1);
            }
            return true;
        case VK_ESCAPE: {
            const HWND parent = GetParent(PanelWindow());
            const DWORD exStyle = parent ? GetWindowExStyle(parent) : 0;
            if (!(exStyle & WS_EX_TOOLWINDOW)) {
                StartMakeOrder(false);  // docked: Esc clears like 取消
            } else if (exStyle & WS_EX_TOPMOST) {
                ShowWindow(parent, SW_HIDE);
                ShowWindow(parent, SW_SHOWNA);
            } else {
                ShowWindow(parent, SW_MINIMIZE);
            }
            return true;
        }
        case VK_LEFT:
        case VK_RIGHT: {
            const int step = virtualKey == VK_LEFT ? -1 : 1;
            if (focus && focus == m_InstrumentInput.GetEditWindow()) {
                Agent().Send(CTopic(Dispatcher::Item(OrderTopics::kCurrentInstrument,
                                                     step < 0 ? "ChangeToPrevious" : "ChangeToNext", 0)));
                return true;
            }
            for (HWND input : {m_VolumeInput.m_hWnd, m_PriceInput.m_hWnd}) {
                if (input && focus != input && IsChild(input, focus)) {
                    SendMessage(input, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned short>(step)), 0);
                    return true;
                }
            }
            if (order && focused == order && parked && IsWindowEnabled(parked)) {
                FocusControl(parked);
                return true;
            }
            if (parked && focused == parked) {
                FocusControl(order);
                return true;
            }
            return false;
        }
        default:
            break;
    }
    const CVxStructOrderPanelFastKey& keys = CConfig::GetInstance().m_OrderPanelFastKey;
    const CMultiKey pressed = PanelKey(virtualKey);
    if (m_hDirection && focused == m_hDirection) {
        int direction = 0;
        if (keys.OrderPanelBuy == pressed) direction = CVxEnumDirection::Buy;
        else if (keys.OrderPanelSell == pressed) direction = CVxEnumDirection::Sell;
        if (!direction) return false;
        SetDirection(direction);
    } else if ((m_hOffset && focused == m_hOffset) || (m_hAutoOffset && focused == m_hAutoOffset)) {
        int offset = -1;
        if (keys.OrderPanelOpen == pressed) offset = CVxEnumOffsetFlag::Open;
        else if (keys.OrderPanelCloseToday == pressed) offset = CVxEnumOffsetFlag::CloseToday;
        else if (keys.OrderPanelClose == pressed) offset = CVxEnumOffsetFlag::Close;
        else if (keys.OrderPanelAuto == pressed) offset = CVxEnumOffsetFlag::Auto;
        if (offset < 0) return false;
        SetOffsetFlag(offset);
    } else {
        return false;
    }
    if (CConfig::GetInstance().m_13MoveNext) MoveFocus(1);
    return true;
}

void CViewInsertOrderBase::RegisterGroup(int id0, int id1, int id2) {
    const HWND first = Control(id0);
    if (!first) return;
    std::vector<HWND> group{first};
    if (HWND second = Control(id1)) group.push_back(second);
    if (id2 != 0) {
        if (HWND third = Control(id2)) group.push_back(third);
    }
    m_Groups[GetWindowText(first)] = std::move(group);
}

void CViewInsertOrderBase::SortFocusOrder(int edge) {
    if (m_FocusOrder.empty() || m_FocusOrder.size() > 100) return;
    std::vector<std::pair<HWND, long>> pairs;
    for (HWND window : m_FocusOrder) {
        RECT rc{};
        GetWindowRect(window, &rc);
        const long sides[4] = {rc.left, rc.top, rc.right, rc.bottom};
        pairs.emplace_back(window, sides[std::clamp(edge / 4, 0, 3)]);
    }
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
        for (std::size_t j = i + 1; j < pairs.size(); ++j) {
            if (pairs[j].second < pairs[i].second) std::swap(pairs[i], pairs[j]);
        }
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) m_FocusOrder[i] = pairs[i].first;
}

POINT CViewInsertOrderBase::ControlOrigin(HWND window) {
    RECT rc{};
    GetWindowRect(window, &rc);
    POINT origin{rc.left, rc.top};
    ScreenToClient(PanelWindow(), &origin);
    return origin;
}
