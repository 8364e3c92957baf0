// Registration of the placeholder classes of dialog templates: plain windows with the
// default procedure, redrawn on resizing, taking double clicks, on the window colour.
#include "skin/CustomControlClasses.h"

#include "platform/ui/Window.h"

namespace Skin {

void RegisterCustomControlClasses() {
    using namespace Platform;
    for (const char* name : {"VxCustomCtrl", "VxInstrumentIDCtrl"}) {
        WNDCLASS wc;
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.hbrBackground = SysColorClassBrush(COLOR_WINDOW);
        wc.lpszClassName = name;
        RegisterClass(wc);
    }
}

}  // namespace Skin
