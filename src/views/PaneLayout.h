// The controls of a resizable pane that follow its size: growing with it (width,
// height) or keeping their distance to its right or bottom edge, measured from the
// places the dialog template gave them.
#pragma once

#include <utility>
#include <vector>

#include "platform/ui/WinTypes.h"

class CPaneLayout {
public:
    enum : unsigned { GrowX = 1, GrowY = 2, MoveX = 4, MoveY = 8, GrowXY = GrowX | GrowY };

    // Records the pane's client size and the controls' places as they are now.
    void Init(Platform::HWND pane, const std::vector<std::pair<int, unsigned>>& controls);
    // Places the controls for the pane's client size now (WM_SIZE).
    void Apply(Platform::HWND pane) const;

private:
    struct Entry {
        int id;
        unsigned flags;
        Platform::RECT rect;
    };
    std::vector<Entry> m_Entries;
    Platform::SIZE m_Client{0, 0};
};
