// The scheme files the display pages offer to choose from (config/skinfiles.xml: colour
// schemes naming skin files; config/listskin.xml: list colour schemes holding skin
// elements). Every child element of the root is one scheme, named by its attribute
// "_key" or else by its tag; the first of two schemes with one name counts. A file that
// is missing or does not parse gives no schemes. No UI here.
#pragma once

#include <map>
#include <string>

#include "skin/SkinElement.h"

namespace Option {

// Scheme name to the scheme element's text (a skin file name under config/).
bool ReadSkinFileSchemes(const std::string& path, std::map<std::string, std::string>& schemes);
// Scheme name to the scheme element read as a skin element (its children are resources
// and child elements, as in a skin file). The map is emptied first when the file parses.
bool ReadListSkinSchemes(const std::string& path, std::map<std::string, Skin::CSkinElement>& schemes);

}  // namespace Option
