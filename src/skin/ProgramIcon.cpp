// Reading the program's icon pictures.
#include "skin/ProgramIcon.h"

#include <map>
#include <string>

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"
#include "settings/Folders.h"

namespace Skin {

namespace {

constexpr int kShippedSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

Platform::HICON ProgramIcon(int size) {
    int shipped = kShippedSizes[sizeof kShippedSizes / sizeof kShippedSizes[0] - 1];
    for (int s : kShippedSizes) {
        if (s >= size) {
            shipped = s;
            break;
        }
    }
    // The process's copies, never freed: the map itself outlives the program's static
    // objects, so windows still holding an icon at exit never hold a freed one.
    static auto& icons = *new std::map<int, Platform::HBITMAP>;
    auto it = icons.find(shipped);
    if (it != icons.end()) return it->second;
    const std::string side = std::to_string(shipped);
    Platform::HBITMAP icon =
        Platform::LoadBitmapFile(Utility::GetModulePath("icons/hicolor/" + side + "x" + side + "/apps/vxterminal.png"));
    if (icon) icons[shipped] = icon;
    return icon;
}

void SetProgramIcon(Platform::HWND window) {
    using namespace Platform;
    SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ProgramIcon(GetSystemMetrics(SM_CXICON))));
    SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ProgramIcon(GetSystemMetrics(SM_CXSMICON))));
}

}  // namespace Skin
