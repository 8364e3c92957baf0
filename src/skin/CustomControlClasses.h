// The window classes "VxCustomCtrl" and "VxInstrumentIDCtrl": placeholders in dialog
// templates that the input controls take over. The entry function registers them
// before any window is created.
#pragma once

namespace Skin {

void RegisterCustomControlClasses();

}  // namespace Skin
