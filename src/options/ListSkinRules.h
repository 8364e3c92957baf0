// The rules by which the list fonts and colours page reads and writes the skin elements
// of the lists ("3101" the quote list, "listctrl" every other list, and the lists with
// elements of their own): which colour a colour item shows, how a chosen colour is
// written (header and selection colours that follow the text and background colours,
// rise and fall colours in the per-column children), and how a chosen font reaches
// every font of an element. No windows here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Gdi.h"
#include "skin/SkinElement.h"

namespace Option::ListSkin {

// A colour item's "no colour" value.
constexpr Skin::COLORREF kNoColour = 0xFF000000;

// The colour a colour item of the key shows for the element (null: none): "合约" the
// colour "Text" of the child "合约"; "TextUpdate"/"TextUpdate2" the colour of that name
// when every child element holding it agrees; any other key the element's own colour.
Skin::COLORREF ShownColour(const Skin::CSkinElement* element, const std::string& key);

// Writes a group's colours (key and colour, in the group's order; kNoColour is skipped).
void WriteColours(Skin::CSkinElement& element, const std::vector<std::pair<std::string, Skin::COLORREF>>& colours);

// A skin font with the values of a LOGFONT (the inverse of Skin::MakeLogFont).
Skin::CSkinItemFont FontFromLogFont(const Platform::LOGFONT& lf);

// Gives every font of the element the chosen font; an element without fonts gets it
// as "ListFont" when addListFont is set. Every font of the element's children gets it
// too, keeping the bold weight of a bold one.
void WriteFonts(Skin::CSkinElement& element, const Platform::LOGFONT& lf, bool addListFont);

// The point size shown on the font buttons (96 pixels per inch).
int PointSize(const Platform::LOGFONT& lf);

}  // namespace Option::ListSkin
