// The in-list price and volume inputs. The input controls are not yet part of the
// program: until they are, lists make no input and format-9 cells open no editor
// (owners and tests may give their own inputs with SetCellInputs).
#include "skin/list/ListCellInput.h"

namespace Skin {

std::unique_ptr<CListCellInput> MakeListPriceInput() { return nullptr; }
std::unique_ptr<CListCellInput> MakeListVolumeInput() { return nullptr; }

}  // namespace Skin
