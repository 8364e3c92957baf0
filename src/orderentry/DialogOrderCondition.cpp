// The conditional-order dialog: the choice of how the order waits, its condition, and
// the completion of the order record on OK.
#include "orderentry/DialogOrderCondition.h"

#include <chrono>

#include "orderentry/OrderPanelCore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace Platform;
using namespace VxDataType;

namespace {

// Fills a drop-down list with an enumeration's texts in code order (when its count
// differs) and selects the text of `code`.
void ShowChoice(HWND list, const CVxTextMap& texts, int code) {
    if (SendMessage(list, CB_GETCOUNT, 0, 0) != static_cast<LRESULT>(texts.size())) {
        SendMessage(list, CB_RESETCONTENT, 0, 0);
        for (const auto& entry : texts) CComboBox(list).AddString(entry.second);
    }
    CComboBox(list).SelectString(-1, CodeToText(texts, code));
}

// The code of the selected text (a text not in the table as its number).
int ReadChoice(HWND list, const CVxTextMap& texts) {
    CComboBox box(list);
    const int selected = box.GetCurSel();
    int code = 0;
    if (selected >= 0) TextToCode(texts, box.GetLBText(selected), code);
    return code;
}

}  // namespace

CDialogOrderCondition::CDialogOrderCondition(CVxStructOrder* order)
    : CSkinDialog("CDialogOrderCondition"), m_pOrder(order) {}

LRESULT CDialogOrderCondition::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    CVxStructOrder& order = *m_pOrder;
    // Centred on the owner.
    RECT area{}, own{};
    if (HWND owner = ::Platform::GetParent(m_hWnd)) ::Platform::GetWindowRect(owner, &area);
    else SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    ::Platform::GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    ::Platform::MoveWindow(m_hWnd, area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2,
               width, height, TRUE);
    m_Anchors.Init(m_hWnd, {{IDC_SUMMARY, CDialogResize::MoveY}, {1317, CDialogResize::MoveY},
                            {IDOK, CDialogResize::MoveY}, {IDCANCEL, CDialogResize::MoveY}});

    m_TriggerPrice.m_bNoMarketPrice = true;
    const CVxTypeInstrumentID instrument = order.InstrumentID;
    m_TriggerPrice.m_InstrumentSource = [instrument] { return instrument; };
    if (m_TriggerPrice.SubclassWindow(GetDlgItem(IDC_TRIGGER))) m_TriggerPrice.AttachToEdit();

    CVxCore* core = OrderPanel::Core();
    CVxStructQuote* quote = core ? core->GetQuote(order.InstrumentID) : nullptr;
    m_pQuote = quote;
    order.Quote = quote;
    if (quote) order.ConditionPrice = quote->LastPrice;
    if (!CConfig::GetInstance().m_LocalConditionOrder) {
        std::string text = ::Platform::GetWindowText(GetDlgItem(IDC_CONDITION));
        const std::string local = "条件(本地)，";
        if (text.compare(0, local.size(), local) == 0) text = "条件(服务器)，" + text.substr(local.size());
        ::Platform::SetWindowText(GetDlgItem(IDC_CONDITION), text);
    }
    ::Platform::GetWindowRect(m_hWnd, &m_rcWindow);
    ::Platform::CheckRadioButton(m_hWnd, IDC_PARKED, IDC_CONDITION, IDC_PARKED + m_nChoice);
    ShowChoice(GetDlgItem(IDC_SELECTOR), COptionEnumPriceSelector::GetTextMap(), order.ConditionPriceSource.code);
    ShowChoice(GetDlgItem(IDC_COMPARE), CVxEnumCompareType::GetTextMap(), order.ConditionCompare.code);
    m_TriggerPrice.SetPriceValue(order.ConditionPrice);
    OnChoiceChanged();
    SetDlgItemText(IDC_SUMMARY, "按" + order.GetPriceText() + "价格, " + order.Direction.ToString() + " " +
                                    order.InstrumentID.ToString() + " " + order.Offset.ToString() + " " +
                                    order.Volume.ToString() + "手");
    return TRUE;
}

LRESULT CDialogOrderCondition::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Anchors.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

LRESULT CDialogOrderCondition::OnChoiceClicked(WORD code, WORD, HWND, BOOL& handled) {
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    OnChoiceChanged();
    return 0;
}

void CDialogOrderCondition::ReadChoices() {
    int index = 0;
    DDX_Radio(m_hWnd, IDC_PARKED, index, TRUE);
    m_nChoice = index < 0 ? 0 : index;
    m_pOrder->ConditionPriceSource = ReadChoice(GetDlgItem(IDC_SELECTOR), COptionEnumPriceSelector::GetTextMap());
    m_pOrder->ConditionCompare = ReadChoice(GetDlgItem(IDC_COMPARE), CVxEnumCompareType::GetTextMap());
}

void CDialogOrderCondition::OnChoiceChanged() {
    ReadChoices();
    const bool condition = m_nChoice == 2;
    for (int id : {IDC_SELECTOR, IDC_COMPARE, IDC_TRIGGER, IDC_WHEN, IDC_THEN})
        ::Platform::ShowWindow(GetDlgItem(id), condition ? SW_SHOW : SW_HIDE);
    RECT now{};
    ::Platform::GetWindowRect(m_hWnd, &now);
    const int height = m_rcWindow.bottom - m_rcWindow.top - (condition ? 0 : 32);
    ::Platform::MoveWindow(m_hWnd, now.left, now.top, m_rcWindow.right - m_rcWindow.left, height, TRUE);
}

LRESULT CDialogOrderCondition::OnOK(WORD, WORD, HWND) {
    CVxStructOrder& order = *m_pOrder;
    ReadChoices();
    order.ConditionPrice = m_TriggerPrice.GetPrice();
    order.ParkedStatus = CVxEnumParkedStatus::NotSent;
    if (CVxCore* core = OrderPanel::Core()) order.UniqueID = core->NewGroupOrderID();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    order.InsertTime = CVxTypeDateTime(ms / 1000, static_cast<int>(ms % 1000), CVxTypeDateTime::KindTime);
    const bool local = CConfig::GetInstance().m_LocalConditionOrder;
    switch (m_nChoice) {
        case 0: order.OrderKind = CVxEnumOrderKind::Parked; break;
        case 1: order.OrderKind = CVxEnumOrderKind::ParkedOther; break;
        default:
            order.OrderKind = local ? CVxEnumOrderKind::LocalCondition : CVxEnumOrderKind::ServerCondition;
            if (!local) order.ParkedStatus = CVxEnumParkedStatus::UnknownState;
            break;
    }
    // Without a usable trigger price the condition could never be tested: no such order.
    if (m_nChoice == 2 && !order.ConditionPrice.IsValid()) {
        MessageBox(m_hWnd, "请输入有效的触发价格", "错误", MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (m_nChoice == 2 && order.IsConditionMet()) {
        MessageBox(m_hWnd, "当前行情已满足您设置的条件, 请重新设置", "错误", MB_OK | MB_ICONWARNING);
        return 0;
    }
    m_nModalResult = IDOK;
    if (m_bModal) EndModal();
    return 0;
}

bool CDialogOrderCondition::OnKeyDown(UINT virtualKey) {
    const HWND focus = ::Platform::GetFocus();
    if (!focus || !m_TriggerPrice.IsWindow() || !::Platform::IsChild(m_TriggerPrice, focus)) return false;
    if (virtualKey == VK_TAB) {
        const bool back = ::Platform::GetKeyState(VK_SHIFT) < 0;
        if (HWND next = GetNextDlgTabItem(m_hWnd, m_TriggerPrice, back)) ::Platform::SetFocus(next);
        return true;
    }
    if (virtualKey == VK_RETURN) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return true;
    }
    return false;
}

LRESULT CDialogOrderCondition::OnCancel(WORD, WORD, HWND) {
    ReadChoices();
    if (m_nChoice == 2 && MessageBox(m_hWnd, "条件单还未设置：关闭后不会有这笔条件单。\n确定放弃吗？", "提示",
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return 0;
    }
    m_nModalResult = IDCANCEL;
    if (m_bModal) EndModal();
    return 0;
}
