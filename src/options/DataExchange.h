// The data exchange of the option pages: each operation moves one value between a
// control of a page and a variable, load (save = false: control <- value) or save
// (save = true: value <- control). No operation reports an error: unreadable input
// becomes a fixed value (0, -1 for a radio group without a checked button, false for a
// check box that is not plainly checked, the code read from the text for an
// enumeration). A missing control leaves the value alone.
#pragma once

#include "datatype/VxDescriptors.h"
#include "datatype/VxEnums.h"
#include "datatype/VxTypes.h"
#include "platform/ui/WinTypes.h"

namespace Option {

// Check box: checked exactly when the value is true; saves true only for "checked".
void DDX_Bool(Platform::HWND dlg, int id, bool& value, bool save);
// Signed decimal integer in an edit box; text that is no integer saves 0.
void DDX_Int(Platform::HWND dlg, int id, int& value, bool save);
void DDX_Int(Platform::HWND dlg, int id, VxDataType::CVxTypePriceAdjustLevel& value, bool save);
// Radio group from firstId up to the next window that starts a group, counting radio
// buttons only: the value is the index of the checked button (the last when several,
// -1 when none); a value outside the group checks none.
void DDX_Radio(Platform::HWND dlg, int firstId, int& value, bool save);
// A typed number as text. Load shows the value's text ("-" when it has no value).
// Save reads at most 31 characters as a decimal number, grouping commas dropped; the
// text "-" keeps the value as it is (so an unset value survives a visit), anything else
// unreadable saves 0. Only the number changes, not its decimals or grouping.
void DDX_TypedText(Platform::HWND dlg, int id, VxDataType::CVxTypeVolume& value, bool save);
void DDX_TypedText(Platform::HWND dlg, int id, VxDataType::CVxTypeDouble& value, bool save);
// An enumeration in a drop-down list filled with its display texts in code order
// (refilled, unsorted, whenever its item count differs). Load selects the first item
// beginning with the value's text; save takes the code of the text shown, or the text
// read as an integer (0 when none).
void DDX_Combo(Platform::HWND dlg, int id, VxDataType::CVxEnumUserAction& value, bool save);
void DDX_Combo(Platform::HWND dlg, int id, VxDataType::COptionEnumPositionPriceSelector& value, bool save);

// A close-order price chosen by a drop-down ("市价", "买卖价", "最新价") and a tick
// adjustment edit with its up-down control, as the general order page and the
// automatic stop-loss page show it. The adjustment is shown as stored and clamped to
// the up-down's range only when the user changed its text.
class CClosePriceControls {
public:
    CClosePriceControls(int comboId, int adjustEditId, int upDownId) : m_Combo(comboId), m_Edit(adjustEditId), m_UpDown(upDownId) {}
    // Selects the kind's entry (对手价 1, 最新价 2, anything else 0) and shows the adjustment.
    void Load(Platform::HWND dlg, const VxDataType::CVxDescriptorPrice& price);
    // Writes the choice back: kind, and the adjustment (0 with "市价"). A descriptor whose
    // kind and adjustment did not change is left exactly as it was.
    void Save(Platform::HWND dlg, VxDataType::CVxDescriptorPrice& price);
    // Shows the adjustment controls (the edit, the up-down and the statics 1318, 1319)
    // unless "市价" is chosen.
    void UpdateVisibility(Platform::HWND dlg) const;
    // The adjustment's text changed (EN_CHANGE): a number typed beyond the up-down
    // control's range is refused where it is typed (the text before it stays, a tip names
    // the range), so that what the field shows is what Save keeps. The loaded text stands
    // as it is, even beyond the range.
    void OnAdjustmentChanged(Platform::HWND dlg);

private:
    int m_Combo, m_Edit, m_UpDown;
    std::string m_LoadedText;  // the edit's text as loaded
    std::string m_ShownText;   // the edit's last text within the range (or as loaded)
};

}  // namespace Option
