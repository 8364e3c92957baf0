// The controls of a resizable dialog or pane that follow its size: growing with it
// (width, height) or keeping their distance to its right or bottom edge, measured from
// the places they had when recorded (usually the ones the dialog template gave them).
#pragma once

#include <utility>
#include <vector>

#include "platform/ui/WinTypes.h"

namespace Platform {

class CDialogResize {
public:
    enum : unsigned { GrowX = 1, GrowY = 2, MoveX = 4, MoveY = 8, GrowXY = GrowX | GrowY };

    // Records the window's client size and the controls' places as they are now. Ids
    // with no control are left out.
    void Init(HWND window, const std::vector<std::pair<int, unsigned>>& controls);
    // Places the controls for the window's client size now (WM_SIZE). A control never
    // gets a negative width or height, however small the window becomes.
    void Apply(HWND window) const;

private:
    struct Entry {
        int id;
        unsigned flags;
        RECT rect;  // in the window's client coordinates when recorded
    };
    std::vector<Entry> m_Entries;
    SIZE m_Client{0, 0};
};

}  // namespace Platform
