// The option pages' data exchange: check boxes, integers, radio groups, typed numbers,
// enumeration drop-downs and the close-order price controls.
#include "options/DataExchange.h"

#include <algorithm>
#include <string>
#include <utility>

#include "listctrl/columns/ColumnValue.h"
#include "skin/EditInput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace Option {

using namespace Platform;

namespace {

// Reads a signed decimal integer (blanks around it allowed); 0 when the text is none.
int ReadInt(HWND dlg, int id) { return GetDlgItemInt(dlg, id, nullptr, TRUE); }

// Asked through the dialog code, which a skinned (owner-drawn) button keeps.
bool IsRadioButton(HWND window) { return (SendMessage(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

template <class Number>
void ExchangeTypedText(HWND dlg, int id, Number& value, double& number, bool save) {
    HWND edit = GetDlgItem(dlg, id);
    if (!edit) return;
    if (!save) {
        SetWindowText(edit, value.ToString());
        return;
    }
    std::string text = GetWindowText(edit);
    if (text.size() > 31) text.resize(31);
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    if (trimmed == "-") return;  // still the "no value" text: nothing was typed
    double read = 0.0;
    number = VxDataType::Column::ParseNumber(text, read) ? read : 0.0;
}

void ExchangeEnumCombo(HWND dlg, int id, const VxDataType::CVxTextMap& texts, int& code, bool save) {
    CComboBox combo(GetDlgItem(dlg, id));
    if (!combo.m_hWnd) return;
    if (combo.GetCount() != static_cast<int>(texts.size())) {
        combo.ResetContent();
        SetWindowLongPtr(combo, GWL_STYLE, static_cast<LONG_PTR>(GetWindowStyle(combo) & ~static_cast<DWORD>(CBS_SORT)));
        for (const auto& entry : texts) combo.AddString(entry.second);
    }
    if (!save) {
        combo.SelectString(0, VxDataType::CodeToText(texts, code));
        return;
    }
    const int selected = combo.GetCurSel();
    VxDataType::TextToCode(texts, selected >= 0 ? combo.GetLBText(selected) : std::string(), code);
}

}  // namespace

void DDX_Bool(HWND dlg, int id, bool& value, bool save) {
    HWND button = GetDlgItem(dlg, id);
    if (!button) return;
    if (save) value = SendMessage(button, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
    else SendMessage(button, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DDX_Int(HWND dlg, int id, int& value, bool save) {
    if (!GetDlgItem(dlg, id)) return;
    if (save) value = ReadInt(dlg, id);
    else SetDlgItemInt(dlg, id, value, TRUE);
}

void DDX_Int(HWND dlg, int id, VxDataType::CVxTypePriceAdjustLevel& value, bool save) { DDX_Int(dlg, id, value.value, save); }

void DDX_Radio(HWND dlg, int firstId, int& value, bool save) {
    HWND first = GetDlgItem(dlg, firstId);
    if (!first) return;
    int index = 0;
    int checked = -1;
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (GetWindowStyle(w) & WS_GROUP)) break;
        if (!IsRadioButton(w)) continue;
        if (save) {
            if (SendMessage(w, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED)) checked = index;
        } else {
            SendMessage(w, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
    if (save) value = checked;
}

void DDX_TypedText(HWND dlg, int id, VxDataType::CVxTypeVolume& value, bool save) {
    ExchangeTypedText(dlg, id, value, value.value, save);
}

void DDX_TypedText(HWND dlg, int id, VxDataType::CVxTypeDouble& value, bool save) {
    ExchangeTypedText(dlg, id, value, value.value, save);
}

void DDX_Combo(HWND dlg, int id, VxDataType::CVxEnumUserAction& value, bool save) {
    ExchangeEnumCombo(dlg, id, VxDataType::CVxEnumUserAction::GetTextMap(), value.code, save);
}

void DDX_Combo(HWND dlg, int id, VxDataType::COptionEnumPositionPriceSelector& value, bool save) {
    ExchangeEnumCombo(dlg, id, VxDataType::COptionEnumPositionPriceSelector::GetTextMap(), value.code, save);
}

// ---- the close-order price ----------------------------------------------------------------

namespace {

using DescType = VxDataType::CVxDescriptorPrice::DescType;

int KindToIndex(int kind) { return kind == DescType::Opposite ? 1 : kind == DescType::Last ? 2 : 0; }
int IndexToKind(int index) { return index == 1 ? DescType::Opposite : index == 2 ? DescType::Last : DescType::Market; }

}  // namespace

void CClosePriceControls::Load(HWND dlg, const VxDataType::CVxDescriptorPrice& price) {
    CComboBox(GetDlgItem(dlg, m_Combo)).SetCurSel(KindToIndex(price.kind.code));
    // Known before the edit shows it: its change notice finds the loaded text.
    m_LoadedText = m_ShownText = std::to_string(price.adjustment.value);
    SetDlgItemText(dlg, m_Edit, m_LoadedText);
    m_LoadedText = m_ShownText = GetDlgItemText(dlg, m_Edit);
    UpdateVisibility(dlg);
}

void CClosePriceControls::OnAdjustmentChanged(HWND dlg) {
    const std::string text = GetDlgItemText(dlg, m_Edit);
    int lower = 0, upper = 0;
    CUpDownCtrl(GetDlgItem(dlg, m_UpDown)).GetRange32(lower, upper);
    if (lower > upper) std::swap(lower, upper);
    const int value = ReadInt(dlg, m_Edit);
    if (text == m_LoadedText || text.empty() || (value >= lower && value <= upper)) {
        m_ShownText = text;
        return;
    }
    SetDlgItemText(dlg, m_Edit, m_ShownText);
    Skin::RefuseTyping(GetDlgItem(dlg, m_Edit),
                 "调整价位的范围是 " + std::to_string(lower) + " 到 " + std::to_string(upper) + " 个价位");
}

void CClosePriceControls::Save(HWND dlg, VxDataType::CVxDescriptorPrice& price) {
    const int kind = IndexToKind(CComboBox(GetDlgItem(dlg, m_Combo)).GetCurSel());
    if (kind == DescType::Market) SetDlgItemInt(dlg, m_Edit, 0, TRUE);
    int adjustment = price.adjustment.value;
    const std::string text = GetDlgItemText(dlg, m_Edit);
    if (kind == DescType::Market) {
        adjustment = 0;
    } else if (text != m_LoadedText) {
        int lower = 0, upper = 0;
        CUpDownCtrl(GetDlgItem(dlg, m_UpDown)).GetRange32(lower, upper);
        adjustment = std::clamp(ReadInt(dlg, m_Edit), std::min(lower, upper), std::max(lower, upper));
    }
    if (kind == price.kind.code && adjustment == price.adjustment.value) return;
    price.kind = kind;
    price.adjustment = adjustment;
    price.fixed = false;
}

void CClosePriceControls::UpdateVisibility(HWND dlg) const {
    const int show = CComboBox(GetDlgItem(dlg, m_Combo)).GetCurSel() == 0 ? SW_HIDE : SW_SHOW;
    for (int id : {m_Edit, m_UpDown, 1318, 1319}) ShowWindow(GetDlgItem(dlg, id), show);
}

}  // namespace Option
