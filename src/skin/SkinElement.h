// The skin element tree: one node holds ten name-keyed tables (integers, colours, points,
// strings, pens, brushes, bitmaps, image lists, fonts and child elements) read from and
// written to the skin file. This part keeps the values only; the UI layer makes fonts,
// brushes, pens and images from the items. Items are immutable and shared between
// copies; child elements are copied deeply, so editing a copy never changes the original.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TiXmlElement;

namespace Skin {

// A colour with red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16; }

// Text form of colours: "#RRGGBB".
struct CSkinColor {
    static std::string ToText(COLORREF color);
    // Only a text of exactly 7 characters is read: the first is skipped, the leading
    // hexadecimal digits of the other six give the colour; anything else reads as black.
    static COLORREF FromText(const std::string& text);
};

struct CSkinPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CSkinPoint& o) const { return x == o.x && y == o.y; }
};

struct CSkinItemPen {
    COLORREF color = 0;
    int style = 0;  // 0 solid
    int width = 0;
};

struct CSkinItemBrush {
    COLORREF color = 0;
};

struct CSkinItemBitmap {
    std::string path;  // relative to the program folder
};

struct CSkinItemImageList {
    std::string path;  // relative to the program folder
    int count = 0;     // number of images side by side in the picture
    std::int64_t mask = -1;  // transparent colour, or -1 for none
};

// The values of a font, as the skin file gives them.
struct CSkinItemFont {
    static constexpr std::uint32_t kDefaultExt = 0x22010203;
    int height = 0;
    std::string face;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    std::uint16_t italic = 0;        // low byte italic, high byte underline
    std::uint32_t ext = kDefaultExt;  // out-precision, clip-precision, quality, pitch-and-family
    std::uint8_t charSet = 0;         // 134 (GB2312) for a Chinese face name

    bool IsItalic() const { return (italic & 0xFF) != 0; }
    bool IsUnderline() const { return (italic >> 8) != 0; }
    std::uint8_t OutPrecision() const { return ext & 0xFF; }
    std::uint8_t ClipPrecision() const { return (ext >> 8) & 0xFF; }
    std::uint8_t Quality() const { return (ext >> 16) & 0xFF; }
    std::uint8_t PitchAndFamily() const { return (ext >> 24) & 0xFF; }
};

class CSkinElement {
public:
    template <typename T>
    using Table = std::map<std::string, T>;
    template <typename T>
    using Shared = std::shared_ptr<const T>;

    CSkinElement() = default;
    CSkinElement(const CSkinElement& other) { CopyFrom(other); }
    CSkinElement& operator=(const CSkinElement& other);
    CSkinElement(CSkinElement&&) noexcept = default;
    CSkinElement& operator=(CSkinElement&&) noexcept = default;

    void Clear();
    // Clears, then reads the children of the XML element (absent: stays empty).
    void Read(const TiXmlElement* element);
    // A new element tree under the tag name; the caller links or deletes it.
    TiXmlElement* Write(const std::string& tagName) const;
    // Reads a file's root element into this element; false (unchanged) when the file
    // cannot be read or parsed, and why in `error` (the file, and the line and column of
    // a fault).
    bool ReadFile(const std::string& path, std::string* error = nullptr);
    // Like ReadFile, but fills a fresh element and replaces this one only on success.
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    // The bytes of a document with the encoding's declaration and the root "root".
    std::string FileBytes(const std::string& encoding) const;
    // Writes FileBytes to a file, atomically.
    bool SaveFile(const std::string& encoding, const std::string& path, std::string* error = nullptr) const;

    // Look-ups by exact name; the out argument is left alone when nothing is found.
    // Item and child pointers are borrowed from this element.
    bool FindInt(const std::string& name, int& out) const;
    bool FindColor(const std::string& name, COLORREF& out) const;
    bool FindPoint(const std::string& name, CSkinPoint& out) const;
    bool FindString(const std::string& name, std::string& out) const;
    bool FindPen(const std::string& name, const CSkinItemPen*& out) const;
    bool FindBrush(const std::string& name, const CSkinItemBrush*& out) const;
    bool FindBitmap(const std::string& name, const CSkinItemBitmap*& out) const;
    bool FindImageList(const std::string& name, const CSkinItemImageList*& out) const;
    bool FindFont(const std::string& name, const CSkinItemFont*& out) const;
    bool FindChild(const std::string& name, CSkinElement*& out) const;

    // The child of the skin root named by the decimal id; null without a root or child.
    static CSkinElement* FindChildById(int id);

    Table<int> m_Ints;
    Table<COLORREF> m_Colors;
    Table<CSkinPoint> m_Points;
    Table<std::string> m_Strings;
    Table<Shared<CSkinItemPen>> m_Pens;
    Table<Shared<CSkinItemBrush>> m_Brushes;
    Table<Shared<CSkinItemBitmap>> m_Bitmaps;
    Table<Shared<CSkinItemImageList>> m_ImageLists;
    Table<Shared<CSkinItemFont>> m_Fonts;
    Table<std::shared_ptr<CSkinElement>> m_Children;

private:
    void CopyFrom(const CSkinElement& other);
};

// The process's skin (the settings record's element), set once at start-up.
extern CSkinElement* g_pSkinRoot;

// Looks an integer up in up to three elements, in order, skipping null ones.
bool FindIntInElements(const CSkinElement* first, const std::string& name, int& out,
                       const CSkinElement* second = nullptr, const CSkinElement* third = nullptr);

// The binding layer's hooks for a skin element held in a record.
void ReadXmlElement(const TiXmlElement* element, CSkinElement& skin);
TiXmlElement* WriteXmlElement(const std::string& name, const CSkinElement& skin);

}  // namespace Skin
