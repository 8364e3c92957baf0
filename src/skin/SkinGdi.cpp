// Graphics objects made from skin items, cached by item and freed once the item is gone.
#include "skin/SkinGdi.h"

#include <memory>
#include <unordered_map>

#include "platform/TextCodec.h"
#include "settings/Folders.h"

namespace Skin {

using namespace Platform;

namespace {

// One object made from one item. The weak pointer tells whether the item still exists,
// so an item freed and another made at the same address are never confused.
struct CacheEntry {
    std::weak_ptr<const void> item;
    // Fonts, brushes, pens and bitmaps go here, while image lists need their own field because
    // they are freed by a different call. Both stay null when the object could not be made.
    HGDIOBJ object = nullptr;
    HIMAGELIST imageList = nullptr;
};

// One map serves every kind of item, keyed by the item's address. Returned references stay valid
// only until their entry is erased, so callers copy the handle out at once.
class GraphicsCache {
public:
    // The entry of the item, made with `make` when the item is new (or its address was
    // reused by another item).
    template <class Item, class Make>
    const CacheEntry& Get(const std::shared_ptr<const Item>& item, Make make) {
        const void* key = item.get();
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            // An expired weak pointer locks to null, which never equals the live item passed in.
            // An entry left by an earlier item at this address therefore fails the test, and its
            // handles are freed before the new entry takes the key.
            if (it->second.item.lock() == std::static_pointer_cast<const void>(item)) return it->second;
            Free(it->second);
            entries_.erase(it);
        }
        // Counts creations, not look-ups: the first sweep comes with the 64th new entry, the next
        // with the 128th. Objects of vanished items can linger in between. It runs before the
        // insertion, so no reference to the new entry exists yet.
        if (++inserts_ % kSweepInterval == 0) Sweep();
        CacheEntry entry;
        entry.item = std::static_pointer_cast<const void>(item);
        // The item is dereferenced here, so it must not be null. An entry whose handles stayed
        // null is stored too, which means a picture that failed to load is not tried again while
        // its item lives.
        make(*item, entry);
        return entries_.emplace(key, entry).first->second;
    }
    // Entries that hold no handle are left out, but those whose item is gone and that no sweep has
    // reached yet still count.
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& e : entries_) n += e.second.object || e.second.imageList;
        return n;
    }

private:
    static void Free(CacheEntry& e) {
        if (e.object) DeleteObject(e.object);
        if (e.imageList) ImageList_Destroy(e.imageList);
        e.object = nullptr;
        e.imageList = nullptr;
    }
    // Frees the objects of items that are gone.
    void Sweep() {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns and
        // advances by itself only past entries it keeps.
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.item.expired()) {
                Free(it->second);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Every so many new objects, those of vanished items are freed.
    static constexpr unsigned kSweepInterval = 64;

    std::unordered_map<const void*, CacheEntry> entries_;
    unsigned inserts_ = 0;
};

// Made on first use and never destroyed: skins may be looked up during static destruction.
GraphicsCache& Cache() {
    static GraphicsCache& cache = *new GraphicsCache;
    return cache;
}

// Returns a pointer into the table rather than a copy of the shared pointer, so it must not be
// kept across a change of the table.
template <class Item>
const std::shared_ptr<const Item>* FindShared(const CSkinElement::Table<CSkinElement::Shared<Item>>& table,
                                              const std::string& name) {
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

void MakeFont(const CSkinItemFont& font, CacheEntry& e) {
    LOGFONT lf = MakeLogFont(font);
    e.object = CreateFontIndirect(&lf);
}
void MakeBrush(const CSkinItemBrush& brush, CacheEntry& e) { e.object = CreateSolidBrush(brush.color); }
void MakePen(const CSkinItemPen& pen, CacheEntry& e) { e.object = CreatePen(pen.style, pen.width, pen.color); }
void MakeBitmap(const CSkinItemBitmap& bitmap, CacheEntry& e) {
    // With an empty path the object stays null and the look-up reports failure, just as for an
    // entry that does not exist.
    if (!bitmap.path.empty()) e.object = LoadBitmapFile(Utility::GetModulePath(bitmap.path));
}
void MakeImageList(const CSkinItemImageList& list, CacheEntry& e) {
    // An image list needs a file and at least one image; otherwise the entry keeps a null handle
    // and FindImageList returns false.
    if (list.path.empty() || list.count <= 0) return;
    // A mask of -1 means that no colour is transparent and becomes CLR_NONE; any other value is
    // taken as the colour itself.
    COLORREF mask = list.mask == -1 ? CLR_NONE : static_cast<COLORREF>(list.mask);
    e.imageList = ImageList_LoadFile(Utility::GetModulePath(list.path), list.count, mask);
}

template <class Out, class Lookup>
bool FindInElements(const CSkinElement* first, const CSkinElement* second, const CSkinElement* third, Out& out,
                    Lookup lookup) {
    // Order is priority. An element that has the name but whose object could not be made counts as
    // a miss, so the search goes on to the next one. Null elements are dropped here, which lets
    // the look-ups use the pointer without a test.
    for (const CSkinElement* e : {first, second, third}) {
        if (e && lookup(e, out)) return true;
    }
    return false;
}

}  // namespace

LOGFONT MakeLogFont(const CSkinItemFont& font) {
    LOGFONT lf;
    lf.lfHeight = font.height;
    lf.lfWidth = font.width;
    lf.lfEscapement = font.escapement;
    lf.lfOrientation = font.orientation;
    lf.lfWeight = font.weight;
    lf.lfItalic = font.IsItalic() ? 1 : 0;
    lf.lfUnderline = font.IsUnderline() ? 1 : 0;
    lf.lfStrikeOut = 0;
    lf.lfCharSet = font.charSet;
    lf.lfOutPrecision = font.OutPrecision();
    lf.lfClipPrecision = font.ClipPrecision();
    lf.lfQuality = font.Quality();
    lf.lfPitchAndFamily = font.PitchAndFamily();
    // At most 31 bytes of the face name, counted as the face name's GBK form.
    std::size_t used = 0;
    // Grows the kept part by one whole UTF-8 character per round; the inner loop steps over
    // continuation bytes so that none is split. The limit applies to the GBK length: of a face
    // with 16 Chinese characters, each 3 bytes in UTF-8 and 2 in GBK, 15 are kept (30 GBK bytes,
    // used = 45), since the 16th would make 32.
    while (used < font.face.size()) {
        std::size_t next = used + 1;
        while (next < font.face.size() && (static_cast<unsigned char>(font.face[next]) & 0xC0) == 0x80) ++next;
        if (GbkLength(std::string_view(font.face).substr(0, next)) > LF_FACESIZE - 1) break;
        used = next;
    }
    lf.lfFaceName = font.face.substr(0, used);
    return lf;
}

// The first call for an item creates its font and later calls return the same handle. The result
// goes through a local so that out changes only on success. The brush, pen, bitmap and image list
// look-ups follow the same pattern.
bool FindFont(const CSkinElement* element, const std::string& name, HFONT& out) {
    const auto* item = element ? FindShared(element->m_Fonts, name) : nullptr;
    if (!item) return false;
    HGDIOBJ h = Cache().Get(*item, MakeFont).object;
    if (!h) return false;
    out = h;
    return true;
}

bool FindBrush(const CSkinElement* element, const std::string& name, HBRUSH& out) {
    const auto* item = element ? FindShared(element->m_Brushes, name) : nullptr;
    if (!item) return false;
    HGDIOBJ h = Cache().Get(*item, MakeBrush).object;
    if (!h) return false;
    out = h;
    return true;
}

bool FindPen(const CSkinElement* element, const std::string& name, HPEN& out) {
    const auto* item = element ? FindShared(element->m_Pens, name) : nullptr;
    if (!item) return false;
    HGDIOBJ h = Cache().Get(*item, MakePen).object;
    if (!h) return false;
    out = h;
    return true;
}

bool FindBitmap(const CSkinElement* element, const std::string& name, HBITMAP& out) {
    const auto* item = element ? FindShared(element->m_Bitmaps, name) : nullptr;
    if (!item) return false;
    HGDIOBJ h = Cache().Get(*item, MakeBitmap).object;
    if (!h) return false;
    out = h;
    return true;
}

bool FindImageList(const CSkinElement* element, const std::string& name, HIMAGELIST& out) {
    const auto* item = element ? FindShared(element->m_ImageLists, name) : nullptr;
    if (!item) return false;
    // Reads imageList instead of object, the field that MakeImageList fills.
    HIMAGELIST h = Cache().Get(*item, MakeImageList).imageList;
    if (!h) return false;
    out = h;
    return true;
}

// A colour is a plain value, so it comes straight from the element without passing through the
// cache.
bool FindColor(const CSkinElement* element, const std::string& name, COLORREF& out) {
    return element && element->FindColor(name, out);
}

bool FindBrushInElements(const CSkinElement* first, const std::string& name, HBRUSH& out, const CSkinElement* second,
                         const CSkinElement* third) {
    return FindInElements(first, second, third, out, [&name](const CSkinElement* e, HBRUSH& o) { return FindBrush(e, name, o); });
}

bool FindColorInElements(const CSkinElement* first, const std::string& name, COLORREF& out, const CSkinElement* second,
                         const CSkinElement* third) {
    // Calls the element directly, without the null test of Skin::FindColor, because FindInElements
    // has already skipped null elements.
    return FindInElements(first, second, third, out, [&name](const CSkinElement* e, COLORREF& o) { return e->FindColor(name, o); });
}

bool FindFontInElements(const CSkinElement* first, const std::string& name, HFONT& out, const CSkinElement* second,
                        const CSkinElement* third) {
    return FindInElements(first, second, third, out, [&name](const CSkinElement* e, HFONT& o) { return FindFont(e, name, o); });
}

bool FindBitmapInElements(const CSkinElement* first, const std::string& name, HBITMAP& out, const CSkinElement* second,
                          const CSkinElement* third) {
    return FindInElements(first, second, third, out, [&name](const CSkinElement* e, HBITMAP& o) { return FindBitmap(e, name, o); });
}

bool FindImageListInElements(const CSkinElement* first, const std::string& name, HIMAGELIST& out,
                             const CSkinElement* second, const CSkinElement* third) {
    return FindInElements(first, second, third, out,
                          [&name](const CSkinElement* e, HIMAGELIST& o) { return FindImageList(e, name, o); });
}

CSkinElement* FindSection(const std::string& name) {
    // Starts as null so that a missing root gives null; the result of FindChild is not looked at.
    CSkinElement* section = nullptr;
    if (g_pSkinRoot) g_pSkinRoot->FindChild(name, section);
    return section;
}

std::size_t SkinGraphicsCount() { return Cache().Count(); }

}  // namespace Skin
