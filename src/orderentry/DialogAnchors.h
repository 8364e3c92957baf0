// Keeps controls of a resizable dialog anchored to its right and bottom edges: each
// control recorded moves or grows by how much the client area changed since Record.
#pragma once

#include <vector>

#include "platform/ui/WinTypes.h"

class CDialogAnchors {
public:
    enum : int { MoveX = 1, MoveY = 2, GrowX = 4, GrowY = 8 };

    // Takes the client size and the controls' rectangles as they are now.
    void Record(Platform::HWND dialog, const std::vector<std::pair<int, int>>& controlsAndFlags);
    // Places the controls for the client size the dialog has now.
    void OnSize(Platform::HWND dialog) const;

private:
    struct Anchor {
        int id;
        int flags;
        Platform::RECT rect;  // in client coordinates when recorded
    };
    std::vector<Anchor> m_Anchors;
    int m_Width = 0;
    int m_Height = 0;
};
