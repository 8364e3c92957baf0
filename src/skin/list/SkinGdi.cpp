// Fonts, bitmaps and pens made from skin items, cached per owner.
#include "skin/list/SkinGdi.h"

#include "settings/Folders.h"

namespace Skin {

using namespace Platform;

LOGFONT MakeLogFont(const CSkinItemFont& font) {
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
    return lf;
}

template <class Item, class Make>
HGDIOBJ CSkinGdiCache::Get(const std::shared_ptr<const Item>& item, Make make) {
    if (!item) return nullptr;
    auto it = m_objects.find(item.get());
    if (it != m_objects.end()) return it->second.handle;
    DropUnused();
    Entry entry{item, make(*item)};
    m_objects.emplace(item.get(), entry);
    return entry.handle;
}

HFONT CSkinGdiCache::Font(const std::shared_ptr<const CSkinItemFont>& item) {
    return Get(item, [](const CSkinItemFont& f) {
        LOGFONT lf = MakeLogFont(f);
        return CreateFontIndirect(&lf);
    });
}

HBITMAP CSkinGdiCache::Bitmap(const std::shared_ptr<const CSkinItemBitmap>& item) {
    return Get(item, [](const CSkinItemBitmap& b) { return LoadBitmapFile(Utility::GetModulePath(b.path)); });
}

HPEN CSkinGdiCache::Pen(const std::shared_ptr<const CSkinItemPen>& item) {
    return Get(item, [](const CSkinItemPen& p) { return CreatePen(p.style, p.width, p.color); });
}

void CSkinGdiCache::Clear() {
    for (auto& entry : m_objects) {
        if (entry.second.handle) DeleteObject(entry.second.handle);
    }
    m_objects.clear();
}

void CSkinGdiCache::DropUnused() {
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it->second.item.use_count() == 1) {
            if (it->second.handle) DeleteObject(it->second.handle);
            it = m_objects.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

template <class T>
std::shared_ptr<const T> FindIn(const CSkinElement::Table<CSkinElement::Shared<T>>& table, const std::string& name) {
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

}  // namespace

std::shared_ptr<const CSkinItemFont> FindFontItem(const CSkinElement* element, const std::string& name) {
    return element ? FindIn(element->m_Fonts, name) : nullptr;
}

std::shared_ptr<const CSkinItemBitmap> FindBitmapItem(const CSkinElement* element, const std::string& name) {
    return element ? FindIn(element->m_Bitmaps, name) : nullptr;
}

std::shared_ptr<const CSkinItemPen> FindPenItem(const CSkinElement* element, const std::string& name) {
    return element ? FindIn(element->m_Pens, name) : nullptr;
}

}  // namespace Skin
