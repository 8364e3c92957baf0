// Fonts and brushes made from skin values, cached by value for the process's life.
#include "app/docking/SkinGdi.h"

#include <map>
#include <tuple>

#include "platform/ui/Gdi.h"
#include "skin/SkinElement.h"

namespace DockSplitTab {

using namespace Platform;

namespace {

using FontKey = std::tuple<int, std::string, int, int, int, int, unsigned, std::uint32_t, unsigned>;

// The caches outlive static destruction, as the UI layer's own registries do.
std::map<FontKey, HFONT>& Fonts() {
    static auto* fonts = new std::map<FontKey, HFONT>;
    return *fonts;
}

std::map<COLORREF, HBRUSH>& Brushes() {
    static auto* brushes = new std::map<COLORREF, HBRUSH>;
    return *brushes;
}

}  // namespace

// Each distinct set of key values gets one handle, so equal skin fonts share it, and a changed
// value makes a new font while the old one stays usable. A value that comes to affect the LOGFONT
// must join the key too, or different fonts would get the first one's handle.
HFONT SkinFont(const Skin::CSkinItemFont& font) {
    const FontKey key{font.height, font.face,   font.width,  font.escapement, font.orientation,
                      font.weight, font.italic, font.ext,    font.charSet};
    auto it = Fonts().find(key);
    if (it != Fonts().end()) return it->second;
    LOGFONT lf;
    lf.lfHeight = font.height;
    lf.lfWidth = font.width;
    lf.lfEscapement = font.escapement;
    lf.lfOrientation = font.orientation;
    lf.lfWeight = font.weight;
    lf.lfItalic = font.IsItalic() ? 1 : 0;
    lf.lfUnderline = font.IsUnderline() ? 1 : 0;
    lf.lfCharSet = font.charSet;
    lf.lfOutPrecision = font.OutPrecision();
    lf.lfClipPrecision = font.ClipPrecision();
    lf.lfQuality = font.Quality();
    lf.lfPitchAndFamily = font.PitchAndFamily();
    lf.lfFaceName = font.face;
    HFONT handle = CreateFontIndirect(&lf);
    // The stock font stands in when creation fails, and it is cached like any other, so a failing
    // key is not tried again.
    if (!handle) handle = GetStockObject(DEFAULT_GUI_FONT);
    Fonts().emplace(key, handle);
    return handle;
}

// The handle is shared by later calls with the same colour, so a caller must not delete it.
HBRUSH SkinBrush(COLORREF color) {
    auto it = Brushes().find(color);
    if (it != Brushes().end()) return it->second;
    HBRUSH brush = CreateSolidBrush(color);
    Brushes().emplace(color, brush);
    return brush;
}

const Skin::CSkinElement* FindSkinSection(const std::string& name) {
    Skin::CSkinElement* child = nullptr;
    if (!Skin::g_pSkinRoot || !Skin::g_pSkinRoot->FindChild(name, child)) return nullptr;
    return child;
}

// True means that the element has the item; out may still be the stock font if SkinFont could not
// create the described one.
bool FindSkinFont(const Skin::CSkinElement& element, const std::string& key, HFONT& out) {
    const Skin::CSkinItemFont* font = nullptr;
    if (!element.FindFont(key, font) || !font) return false;
    out = SkinFont(*font);
    return true;
}

bool FindSkinBrush(const Skin::CSkinElement& element, const std::string& key, HBRUSH& out) {
    const Skin::CSkinItemBrush* brush = nullptr;
    // Both the result and the pointer are tested, because the item is dereferenced on the next
    // line.
    if (!element.FindBrush(key, brush) || !brush) return false;
    out = SkinBrush(brush->color);
    return true;
}

}  // namespace DockSplitTab
