// Reading, writing, copying and looking up skin elements.
#include "skin/SkinElement.h"

#include <tinyxml.h>

#include <cstdio>
#include <limits>

#include "platform/AtomicFile.h"
#include "xmltie/XmlDocument.h"
#include "xmltie/XmlText.h"

namespace Skin {

// Turns skin XML into typed tables keyed by name, and those tables back into XML. Read sorts each
// XML child by its "type" attribute into one table and calls itself for nested elements; Write
// walks the tables and builds a matching tree, so a new value type or attribute has to be added to
// both. LoadFile and SaveFile wrap the two for files, and the Find methods answer look-ups from
// the tables without touching XML. The root pointer here is shared by all look-ups by id and is
// not owned by this code.
CSkinElement* g_pSkinRoot = nullptr;

namespace {

// Attribute readers: a missing attribute gives the default.
std::string TextAttr(const TiXmlElement* e, const char* name, const std::string& def = std::string()) {
    // The std::string argument picks the TinyXML overload that returns a std::string pointer, null
    // when the attribute is missing.
    const std::string* v = e->Attribute(std::string(name));
    return v ? *v : def;
}

// A number beyond the range of T reads as 0, as a failed stream extraction does: it is
// never cut down to its low bits.
template <typename T>
T NumberAttr(const TiXmlElement* e, const char* name, T def) {
    const std::string* v = e->Attribute(std::string(name));
    if (!v) return def;
    long n = 0;
    Utility::XmlFromText(*v, n);
    // The value is parsed as long first so that it can be checked against T before the cast. Where
    // long has 64 bits, "3000000000" read as int gives 0 and not -1294967296.
    if (n < static_cast<long>(std::numeric_limits<T>::min()) || n > static_cast<long>(std::numeric_limits<T>::max()))
        return 0;
    return static_cast<T>(n);
}

std::uint16_t UShortAttr(const TiXmlElement* e, const char* name) {
    const std::string* v = e->Attribute(std::string(name));
    unsigned short n = 0;
    if (v) Utility::XmlFromText(*v, n);
    return n;
}

COLORREF ColorAttr(const TiXmlElement* e, const char* name) {
    const std::string* v = e->Attribute(std::string(name));
    return v ? CSkinColor::FromText(*v) : 0;
}

// The caller owns the new node until LinkEndChild hands it to a parent, which then deletes it.
TiXmlElement* NewValue(const std::string& name, const char* type) {
    auto* e = new TiXmlElement(name);
    e->SetAttribute("type", type);
    return e;
}

// Sets found in either case, so callers may pass it uninitialised; out is copied to only on a hit.
template <typename T>
void Find(const CSkinElement::Table<T>& table, const std::string& name, T& out, bool& found) {
    auto it = table.find(name);
    found = it != table.end();
    if (found) out = it->second;
}

// Hands out a raw pointer into the shared item. It stays valid only while this table, or a copy of
// the element that shares the item, still holds it.
template <typename T>
bool FindItem(const CSkinElement::Table<CSkinElement::Shared<T>>& table, const std::string& name, const T*& out) {
    auto it = table.find(name);
    if (it == table.end()) return false;
    out = it->second.get();
    return true;
}

}  // namespace

// Swaps red and blue, because the colour keeps red in the low byte while the text starts with red:
// 0x000080FF becomes "#FF8000". Bits above the low 24 are dropped, so the text always has six
// digits.
std::string CSkinColor::ToText(COLORREF color) {
    unsigned rgb = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", rgb);
    return buf;
}

COLORREF CSkinColor::FromText(const std::string& text) {
    if (text.size() != 7) return 0;
    unsigned rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        // A bad digit ends the loop but keeps the digits read so far, and these count from the low
        // end: "#12G000" leaves rgb at 0x12, which is blue 0x12 and not red.
        if (d < 0) break;
        rgb = rgb << 4 | static_cast<unsigned>(d);
    }
    // RGB masks each argument to its low byte, so the shifted values need no masking here.
    // "#FF8000" gives red FF, green 80 and blue 00, that is 0x000080FF.
    return RGB(rgb >> 16, rgb >> 8, rgb);
}

CSkinElement& CSkinElement::operator=(const CSkinElement& other) {
    // Without this check, assigning an element to itself would replace its children by copies and
    // invalidate pointers obtained from FindChild.
    if (this != &other) CopyFrom(other);
    return *this;
}

// Items are shared by copying their pointers, which is sound because they are const; a changed
// item must be put in as a new object.
void CSkinElement::CopyFrom(const CSkinElement& other) {
    m_Ints = other.m_Ints;
    m_Colors = other.m_Colors;
    m_Points = other.m_Points;
    m_Strings = other.m_Strings;
    m_Pens = other.m_Pens;
    m_Brushes = other.m_Brushes;
    m_Bitmaps = other.m_Bitmaps;
    m_ImageLists = other.m_ImageLists;
    m_Fonts = other.m_Fonts;
    // Children are copied, not shared: an edited copy must not change its original.
    Table<std::shared_ptr<CSkinElement>> children;
    // The copy constructor calls CopyFrom again, so the whole subtree is duplicated. The new table
    // is built aside and the old children die only when this method returns, so other may itself
    // be a descendant of this element.
    for (const auto& [name, child] : other.m_Children) children.emplace(name, std::make_shared<CSkinElement>(*child));
    m_Children.swap(children);
}

// Releases this element's hold on its items and children, so pointers borrowed from it earlier
// must not be used afterwards.
void CSkinElement::Clear() { *this = CSkinElement(); }

void CSkinElement::Read(const TiXmlElement* element) {
    Clear();
    if (!element) return;
    for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const std::string* typeAttr = c->Attribute(std::string("type"));
        // A child without a type is skipped, and one with an unknown type falls through all the
        // branches below without effect.
        if (!typeAttr) continue;
        const std::string& type = *typeAttr;
        // The tag name is the key for everything but nested elements. Each type has its own table,
        // so an int and a colour may share a name; within one type the last duplicate wins.
        const std::string& name = c->ValueStr();
        if (type == "color") {
            m_Colors[name] = ColorAttr(c, "color");
        } else if (type == "int") {
            m_Ints[name] = NumberAttr<int>(c, "value", 0);
        } else if (type == "point") {
            m_Points[name] = CSkinPoint{NumberAttr<int>(c, "x", 0), NumberAttr<int>(c, "y", 0)};
        } else if (type == "string") {
            m_Strings[name] = TextAttr(c, "value");
        } else if (type == "pen") {
            m_Pens[name] = std::make_shared<const CSkinItemPen>(
                CSkinItemPen{ColorAttr(c, "color"), NumberAttr<int>(c, "style", 0), NumberAttr<int>(c, "width", 0)});
        } else if (type == "brush") {
            m_Brushes[name] = std::make_shared<const CSkinItemBrush>(CSkinItemBrush{ColorAttr(c, "color")});
        } else if (type == "bitmap") {
            // A bitmap needs a picture file; its image is made by the UI layer.
            std::string path = TextAttr(c, "path");
            if (path.empty()) continue;
            m_Bitmaps[name] = std::make_shared<const CSkinItemBitmap>(CSkinItemBitmap{path});
        } else if (type == "imagelist") {
            CSkinItemImageList list;
            list.path = TextAttr(c, "path");
            list.count = NumberAttr<int>(c, "count", 0);
            // The mask stays -1 when the attribute is missing, which keeps "no mask" apart from a
            // black mask, whose value is 0.
            if (c->Attribute(std::string("mask"))) list.mask = ColorAttr(c, "mask");
            // Without a picture or a positive count no image list can be made.
            if (list.path.empty() || list.count <= 0) continue;
            m_ImageLists[name] = std::make_shared<const CSkinItemImageList>(list);
        } else if (type == "font") {
            CSkinItemFont font;
            font.height = NumberAttr<int>(c, "height", 0);
            font.face = TextAttr(c, "face");
            font.width = NumberAttr<int>(c, "width", 0);
            font.escapement = NumberAttr<int>(c, "escapement", 0);
            font.orientation = NumberAttr<int>(c, "orientation", 0);
            font.weight = NumberAttr<int>(c, "weight", 400);
            font.italic = UShortAttr(c, "italic");
            font.ext = NumberAttr<std::uint32_t>(c, "ext", CSkinItemFont::kDefaultExt);
            // A face name starting with a non-ASCII lead byte is a Chinese face.
            if (!font.face.empty() && static_cast<unsigned char>(font.face[0]) > 160) font.charSet = 134;
            m_Fonts[name] = std::make_shared<const CSkinItemFont>(font);
        } else if (type == "element") {
            auto child = std::make_shared<CSkinElement>();
            child->Read(c);
            // Nested elements are keyed by their "name" attribute, not by their tag; one without a
            // name is parsed and then dropped.
            if (const std::string* childName = c->Attribute(std::string("name"))) m_Children[*childName] = child;
        }
    }
}

// Values come out grouped by type and sorted by name within each group, so the order of a file
// that was read is not kept. Children are written recursively.
TiXmlElement* CSkinElement::Write(const std::string& tagName) const {
    auto* e = new TiXmlElement(tagName);
    e->SetAttribute("type", "element");
    for (const auto& [name, v] : m_Ints) {
        TiXmlElement* c = NewValue(name, "int");
        c->SetAttribute("value", v);
        e->LinkEndChild(c);
    }
    for (const auto& [name, p] : m_Points) {
        TiXmlElement* c = NewValue(name, "point");
        c->SetAttribute("x", p.x);
        c->SetAttribute("y", p.y);
        e->LinkEndChild(c);
    }
    for (const auto& [name, s] : m_Strings) {
        TiXmlElement* c = NewValue(name, "string");
        c->SetAttribute(std::string("value"), s);
        e->LinkEndChild(c);
    }
    for (const auto& [name, color] : m_Colors) {
        TiXmlElement* c = NewValue(name, "color");
        c->SetAttribute(std::string("color"), CSkinColor::ToText(color));
        e->LinkEndChild(c);
    }
    for (const auto& [name, pen] : m_Pens) {
        TiXmlElement* c = NewValue(name, "pen");
        c->SetAttribute(std::string("color"), CSkinColor::ToText(pen->color));
        c->SetAttribute("style", pen->style);
        c->SetAttribute("width", pen->width);
        e->LinkEndChild(c);
    }
    for (const auto& [name, brush] : m_Brushes) {
        TiXmlElement* c = NewValue(name, "brush");
        c->SetAttribute(std::string("color"), CSkinColor::ToText(brush->color));
        e->LinkEndChild(c);
    }
    for (const auto& [name, bitmap] : m_Bitmaps) {
        TiXmlElement* c = NewValue(name, "bitmap");
        c->SetAttribute(std::string("path"), bitmap->path);
        e->LinkEndChild(c);
    }
    for (const auto& [name, list] : m_ImageLists) {
        TiXmlElement* c = NewValue(name, "imagelist");
        c->SetAttribute(std::string("path"), list->path);
        c->SetAttribute("count", list->count);
        if (list->mask != -1) c->SetAttribute(std::string("mask"), CSkinColor::ToText(static_cast<COLORREF>(list->mask)));
        e->LinkEndChild(c);
    }
    for (const auto& [name, font] : m_Fonts) {
        TiXmlElement* c = NewValue(name, "font");
        c->SetAttribute("height", font->height);
        c->SetAttribute(std::string("face"), font->face);
        // From here on a font attribute is left out when it equals the default that Read fills in.
        // Changing a default means changing it in both places, or files written earlier will read
        // differently.
        if (font->width != 0) c->SetAttribute("width", font->width);
        if (font->escapement != 0) c->SetAttribute("escapement", font->escapement);
        if (font->orientation != 0) c->SetAttribute("orientation", font->orientation);
        if (font->weight != 400) c->SetAttribute("weight", font->weight);
        if (font->italic != 0) c->SetAttribute("italic", font->italic);
        if (font->ext != CSkinItemFont::kDefaultExt) c->SetAttribute(std::string("ext"), std::to_string(static_cast<std::int32_t>(font->ext)));
        e->LinkEndChild(c);
    }
    for (const auto& [name, child] : m_Children) {
        // The tag "child" is only a placeholder, since Read takes the key from the name attribute
        // set next.
        TiXmlElement* c = child->Write("child");
        c->SetAttribute(std::string("name"), name);
        e->LinkEndChild(c);
    }
    return e;
}

bool CSkinElement::ReadFile(const std::string& path, std::string* error) {
    TiXmlDocument doc;
    if (!Utility::ReadXmlFile(path, doc, error)) return false;
    // Read clears the element first, so it must come after the failure check for a failed read to
    // leave the old values in place. The tag and type of the root are not looked at.
    Read(doc.RootElement());
    return true;
}

bool CSkinElement::LoadFile(const std::string& path, std::string* error) {
    CSkinElement fresh;
    if (!fresh.ReadFile(path, error)) return false;
    *this = std::move(fresh);
    return true;
}

std::string CSkinElement::FileBytes(const std::string& encoding) const {
    TiXmlDocument doc;
    // The declaration must be linked before the root to come first in the output. The document
    // owns both nodes and frees them on return.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", encoding, ""));
    doc.LinkEndChild(Write("root"));
    return Utility::XmlFileBytes(doc);
}

bool CSkinElement::SaveFile(const std::string& encoding, const std::string& path, std::string* error) const {
    return Platform::WriteFileAtomic(path, FileBytes(encoding), error, 0600);
}

bool CSkinElement::FindInt(const std::string& name, int& out) const {
    bool found;
    Find(m_Ints, name, out, found);
    return found;
}
bool CSkinElement::FindColor(const std::string& name, COLORREF& out) const {
    bool found;
    Find(m_Colors, name, out, found);
    return found;
}
bool CSkinElement::FindPoint(const std::string& name, CSkinPoint& out) const {
    bool found;
    Find(m_Points, name, out, found);
    return found;
}
bool CSkinElement::FindString(const std::string& name, std::string& out) const {
    bool found;
    Find(m_Strings, name, out, found);
    return found;
}
bool CSkinElement::FindPen(const std::string& name, const CSkinItemPen*& out) const { return FindItem(m_Pens, name, out); }
bool CSkinElement::FindBrush(const std::string& name, const CSkinItemBrush*& out) const {
    return FindItem(m_Brushes, name, out);
}
bool CSkinElement::FindBitmap(const std::string& name, const CSkinItemBitmap*& out) const {
    return FindItem(m_Bitmaps, name, out);
}
bool CSkinElement::FindImageList(const std::string& name, const CSkinItemImageList*& out) const {
    return FindItem(m_ImageLists, name, out);
}
bool CSkinElement::FindFont(const std::string& name, const CSkinItemFont*& out) const { return FindItem(m_Fonts, name, out); }

// Although the method is const, the child it hands out can be changed, and such changes show in
// this tree.
bool CSkinElement::FindChild(const std::string& name, CSkinElement*& out) const {
    auto it = m_Children.find(name);
    if (it == m_Children.end()) return false;
    out = it->second.get();
    return true;
}

CSkinElement* CSkinElement::FindChildById(int id) {
    CSkinElement* child = nullptr;
    // Id 1001 is looked up as "1001" among the root's direct children only. The result can be
    // ignored because a miss leaves child null.
    if (g_pSkinRoot) g_pSkinRoot->FindChild(std::to_string(id), child);
    return child;
}

bool FindIntInElements(const CSkinElement* first, const std::string& name, int& out, const CSkinElement* second,
                       const CSkinElement* third) {
    // The first element that has the name wins, even when its value is 0: with a null first, 5 in
    // the second and 9 in the third, out becomes 5.
    for (const CSkinElement* e : {first, second, third})
        if (e && e->FindInt(name, out)) return true;
    return false;
}

// Replaces whatever the record held before; a null XML element leaves the skin empty.
void ReadXmlElement(const TiXmlElement* element, CSkinElement& skin) { skin.Read(element); }

TiXmlElement* WriteXmlElement(const std::string& name, const CSkinElement& skin) { return skin.Write(name); }

}  // namespace Skin
