// What the order-panel layouts share: placing label groups along a row or a column in the
// order of the settings, a control moved to a new top-left corner, a label sized to the
// text it shows, and a popped-out panel kept large enough for what it shows.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

namespace OrderPanel {

// Moves a control (its size kept) so that its top-left corner is at (x, y) in its
// parent's client coordinates.
void MoveControlTo(Platform::HWND control, int x, int y);

// Makes a label as tall as its text takes at its width in the font it paints in (`least`
// at the least), its top and width kept; its new bottom.
int FitHeightToText(Platform::HWND label, int least = 0);

// A panel shown in a window of its own (popped out) whose content grew past its client
// area: that window grows by what is missing. A docked panel's pane keeps its size.
void ShowWholeContent(Platform::HWND panel);

// For each item name that has a group (an item named twice is placed twice), calls
// `place` with the group and the position of its slot (start, start + pitch, ...) and
// returns the position of the next slot. Empty groups take no slot.
int PlaceGroups(const std::vector<std::string>& itemNames,
                const std::map<std::string, std::vector<Platform::HWND>>& groups, int start, int pitch,
                const std::function<void(const std::vector<Platform::HWND>&, int)>& place);

}  // namespace OrderPanel
