// The graphics side of the skin: fonts, brushes, pens, bitmaps and image lists made from
// the values of the skin element tree, and the look-ups that hand them out. Each object
// is made once, the first time its item is asked for, and lives as long as the item
// (a skin that is replaced or edited drops its items; their objects are freed at the
// next look-up that finds them gone). Handles are borrowed: nobody deletes them.
// GUI thread only.
#pragma once

#include <string>

#include "platform/ui/Gdi.h"
#include "skin/SkinElement.h"

namespace Skin {

// The LOGFONT of a skin font: height, width, escapement, orientation, weight, italic
// and underline, the precision, quality and pitch bytes of "ext", the face (at most 31
// bytes, cut on a character boundary) and the character set (134 for a Chinese face).
Platform::LOGFONT MakeLogFont(const CSkinItemFont& font);

// Look-ups in one element by exact name. False (out untouched) when the element is null,
// has no such entry, or its object cannot be made (a picture file that cannot be read).
bool FindFont(const CSkinElement* element, const std::string& name, Platform::HFONT& out);
bool FindBrush(const CSkinElement* element, const std::string& name, Platform::HBRUSH& out);
bool FindPen(const CSkinElement* element, const std::string& name, Platform::HPEN& out);
bool FindBitmap(const CSkinElement* element, const std::string& name, Platform::HBITMAP& out);
bool FindImageList(const CSkinElement* element, const std::string& name, Platform::HIMAGELIST& out);
bool FindColor(const CSkinElement* element, const std::string& name, Platform::COLORREF& out);

// The same rule over up to three elements, first hit wins, null elements skipped: the
// control's own element, the dialog's element, the section of the control's kind.
bool FindBrushInElements(const CSkinElement* first, const std::string& name, Platform::HBRUSH& out,
                         const CSkinElement* second = nullptr, const CSkinElement* third = nullptr);
bool FindColorInElements(const CSkinElement* first, const std::string& name, Platform::COLORREF& out,
                         const CSkinElement* second = nullptr, const CSkinElement* third = nullptr);
bool FindFontInElements(const CSkinElement* first, const std::string& name, Platform::HFONT& out,
                        const CSkinElement* second = nullptr, const CSkinElement* third = nullptr);
bool FindBitmapInElements(const CSkinElement* first, const std::string& name, Platform::HBITMAP& out,
                          const CSkinElement* second = nullptr, const CSkinElement* third = nullptr);
bool FindImageListInElements(const CSkinElement* first, const std::string& name, Platform::HIMAGELIST& out,
                             const CSkinElement* second = nullptr, const CSkinElement* third = nullptr);

// A child of the skin root by name; null without a root or child.
CSkinElement* FindSection(const std::string& name);

// Number of graphics objects made from skin items and not freed yet (for tests).
std::size_t SkinGraphicsCount();

}  // namespace Skin
