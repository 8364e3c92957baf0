// Graphics objects made from the values of the skin tree (fonts and brushes), shared
// by the docking windows. The skin tree holds values only; the handles made here are
// kept for the process's life, one per distinct value, so a skin may be edited or
// replaced while painting goes on.
#pragma once

#include <string>

#include "platform/ui/WinTypes.h"

namespace Skin {
class CSkinElement;
struct CSkinItemFont;
}  // namespace Skin

namespace DockSplitTab {

Platform::HFONT SkinFont(const Skin::CSkinItemFont& font);
Platform::HBRUSH SkinBrush(Platform::COLORREF color);

// The named child of the global skin root; null without a root or child.
const Skin::CSkinElement* FindSkinSection(const std::string& name);
// Looks a font or brush up in a skin element and makes its handle; false (out
// untouched) when the element lacks the key.
bool FindSkinFont(const Skin::CSkinElement& element, const std::string& key, Platform::HFONT& out);
bool FindSkinBrush(const Skin::CSkinElement& element, const std::string& key, Platform::HBRUSH& out);

}  // namespace DockSplitTab
