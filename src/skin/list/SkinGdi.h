// Graphics objects made from skin items for one owner: fonts, bitmaps and pens are made
// on first use and kept until the owner clears the cache or goes. Each entry holds its
// item, so an item's address is never reused while its handle is cached.
#pragma once

#include <map>
#include <memory>

#include "platform/ui/Gdi.h"
#include "skin/SkinElement.h"

namespace Skin {

Platform::LOGFONT MakeLogFont(const CSkinItemFont& font);

class CSkinGdiCache {
public:
    CSkinGdiCache() = default;
    ~CSkinGdiCache() { Clear(); }
    CSkinGdiCache(const CSkinGdiCache&) = delete;
    CSkinGdiCache& operator=(const CSkinGdiCache&) = delete;

    // Null for a null item or one that cannot be made (an unreadable picture).
    Platform::HFONT Font(const std::shared_ptr<const CSkinItemFont>& item);
    Platform::HBITMAP Bitmap(const std::shared_ptr<const CSkinItemBitmap>& item);
    Platform::HPEN Pen(const std::shared_ptr<const CSkinItemPen>& item);
    // Deletes every handle.
    void Clear();
    // Deletes the handles of items that nobody but the cache holds any more.
    void DropUnused();

private:
    struct Entry {
        std::shared_ptr<const void> item;
        Platform::HGDIOBJ handle = nullptr;
    };
    template <class Item, class Make>
    Platform::HGDIOBJ Get(const std::shared_ptr<const Item>& item, Make make);

    std::map<const void*, Entry> m_objects;
};

// Table look-ups that keep the item's shared pointer (null when absent or no element).
std::shared_ptr<const CSkinItemFont> FindFontItem(const CSkinElement* element, const std::string& name);
std::shared_ptr<const CSkinItemBitmap> FindBitmapItem(const CSkinElement* element, const std::string& name);
std::shared_ptr<const CSkinItemPen> FindPenItem(const CSkinElement* element, const std::string& name);

}  // namespace Skin
