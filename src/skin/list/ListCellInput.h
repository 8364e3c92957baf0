// The price and volume inputs as the skinned list drives them over a format-9 cell.
// An input is a window of its own, a child of the list; it reports the end of an edit
// to the list with WM_EDIT_KEY_END (Tab, Enter or Esc typed) and WM_EDIT_DONE (its edit
// lost the focus).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "datatype/VxTypes.h"
#include "platform/ui/WinTypes.h"

namespace Skin {

class CListCellInput {
public:
    virtual ~CListCellInput() = default;
    // Makes the input's window over rc (list client coordinates), destroying a previous
    // one first; `instrument` answers the instrument of the edited row. 0 on failure.
    virtual Platform::HWND Create(Platform::HWND list, const Platform::RECT& rc,
                                  std::function<VxDataType::CVxTypeInstrumentID()> instrument) = 0;
    virtual Platform::HWND GetWindow() const = 0;
    // Shows a value (1e50: none) with the given decimals.
    virtual void SetValue(double value, int decimals) = 0;
    // The value as the cell's text.
    virtual std::string GetValueText() = 0;
};

// The in-list inputs built on the price and volume input controls; null while those
// controls are not part of the program.
std::unique_ptr<CListCellInput> MakeListPriceInput();
std::unique_ptr<CListCellInput> MakeListVolumeInput();

}  // namespace Skin
