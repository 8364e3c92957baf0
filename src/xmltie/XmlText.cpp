// Element and text helpers for the XML binding layer.
#include "xmltie/XmlText.h"

#include <tinyxml.h>

#include <climits>

namespace Utility {
namespace {

// Converts plain values to and from text, and builds, walks and reads TinyXML trees for callers
// that see the node types only as forward declarations. Reading a bool, int, long or unsigned
// short goes through ReadInteger to LeadingInteger, and a refused text becomes 0. Text nodes are
// made by NewText, which picks CDATA for blank text. Nodes come from new and pass to their parent
// through LinkEndChild, which takes ownership. No state is kept between calls.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading decimal integer of the text, as a stream extraction reads it: blanks
// skipped, an optional sign, then digits. False when there is none or it leaves
// [lo, hi].
bool LeadingInteger(const std::string& text, long long lo, long long hi, long long& out) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // At most one sign is taken: " -12px" gives -12 with the tail ignored, while "+-5" stops at
    // the digit test below.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    unsigned long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        if (magnitude > static_cast<unsigned long long>(LLONG_MAX)) return false;
    }
    long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// A text node of the text; a blank text in a CDATA section, which the parser keeps as it
// stands (a plain text node of blanks it drops, character references decoded or not).
TiXmlText* NewText(const std::string& text) {
    auto* node = new TiXmlText(text);
    // An empty text does not count as blank, so it stays a plain text node.
    node->SetCDATA(IsBlankText(text));
    return node;
}

// A refused text and a written "0" give the same result, so callers cannot tell them apart. The
// bounds must fit T, because the cast happens after the range test and does no check of its own.
template <typename T>
T ReadInteger(const std::string& text, long long lo, long long hi) {
    long long v = 0;
    return LeadingInteger(text, lo, hi, v) ? static_cast<T>(v) : T(0);
}

}  // namespace

bool IsBlankText(const std::string& text) {
    for (char c : text)
        if (!IsBlank(c)) return false;
    return !text.empty();
}

std::string XmlToText(bool value) { return value ? "1" : "0"; }
std::string XmlToText(int value) { return std::to_string(value); }
std::string XmlToText(long value) { return std::to_string(value); }
std::string XmlToText(unsigned short value) { return std::to_string(value); }

// Goes through int so that only 1 is true: "1x" reads true, "2" and "true" read false.
void XmlFromText(const std::string& text, bool& value) { value = ReadInteger<int>(text, INT_MIN, INT_MAX) == 1; }
void XmlFromText(const std::string& text, int& value) { value = ReadInteger<int>(text, INT_MIN, INT_MAX); }
void XmlFromText(const std::string& text, long& value) { value = ReadInteger<long>(text, LONG_MIN, LONG_MAX); }
void XmlFromText(const std::string& text, unsigned short& value) {
    // The bounds refuse a value before the cast could wrap it: "70000" reads as 0, not 4464, and
    // "-1" as 0, not 65535.
    value = ReadInteger<unsigned short>(text, 0, USHRT_MAX);
}

std::string XmlTextToString(const char* text) { return text ? std::string(text) : std::string(); }

int XmlTextToInt(const char* text) {
    int v = 0;
    if (text) XmlFromText(std::string(text), v);
    return v;
}

bool XmlTextToBool(const char* text) {
    bool v = false;
    if (text) XmlFromText(std::string(text), v);
    return v;
}

TiXmlElement* NewTextElement(const std::string& name, const std::string& text) {
    auto* element = new TiXmlElement(name);
    // The text child is linked even when the text is empty, so the element always has a first
    // child.
    element->LinkEndChild(NewText(text));
    return element;
}

TiXmlElement* NewIntElement(const std::string& name, int value) { return NewTextElement(name, XmlToText(value)); }
TiXmlElement* NewBoolElement(const std::string& name, bool value) { return NewTextElement(name, XmlToText(value)); }

std::string GetElementText(const TiXmlNode* node) {
    const TiXmlNode* child = node ? node->FirstChild() : nullptr;
    // The child's kind is not checked: when an element comes first, its tag name is returned.
    return child ? child->ValueStr() : std::string();
}

const TiXmlElement* FindChildElement(const TiXmlNode* parent, const std::string& name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

const TiXmlElement* FirstChildElement(const TiXmlNode* parent) { return parent ? parent->FirstChildElement() : nullptr; }

const TiXmlElement* NextSiblingElement(const TiXmlElement* element) {
    return element ? element->NextSiblingElement() : nullptr;
}

const std::string& ElementName(const TiXmlElement* element) { return element->ValueStr(); }

TiXmlElement* AppendElement(TiXmlNode* parent, const std::string& name) {
    if (!parent) return nullptr;
    // The parent is tested before anything is allocated, so a null parent leaves no orphan
    // element.
    return static_cast<TiXmlElement*>(parent->LinkEndChild(new TiXmlElement(name)));
}

TiXmlElement* AppendTextElement(TiXmlNode* parent, const std::string& name, const std::string& text) {
    if (!parent) return nullptr;
    return static_cast<TiXmlElement*>(parent->LinkEndChild(NewTextElement(name, text)));
}

void AppendText(TiXmlNode* parent, const std::string& text) {
    if (parent) parent->LinkEndChild(NewText(text));
}

const TiXmlNode* AsNode(const TiXmlElement* element) { return element; }
TiXmlNode* AsNode(TiXmlElement* element) { return element; }

TiXmlNode* LinkChild(TiXmlNode* parent, TiXmlElement* child) {
    if (!parent) {
        // Ownership of the child passes to this function on every path, so the caller must not
        // delete it afterwards.
        delete child;
        return nullptr;
    }
    return child ? parent->LinkEndChild(child) : nullptr;
}

bool GetAttribute(const TiXmlNode* node, const std::string& name, std::string& out) {
    const TiXmlElement* element = node ? node->ToElement() : nullptr;
    const std::string* value = element ? element->Attribute(name) : nullptr;
    if (!value) return false;
    out = *value;
    return true;
}

void SetAttribute(TiXmlNode* node, const std::string& name, const std::string& text) {
    // An attribute that already has this name gets the new text; a null node or one that is no
    // element is left alone.
    if (TiXmlElement* element = node ? node->ToElement() : nullptr) element->SetAttribute(name, text);
}

}  // namespace Utility
