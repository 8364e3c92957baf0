// Element and text helpers for the XML binding layer, and the text forms of the plain
// values (bool, int, long, unsigned short, std::string). Callers need no TinyXML header.
#pragma once

#include <string>

class TiXmlNode;
class TiXmlElement;

namespace Utility {

// Text forms of the plain values. Reading takes the leading number of the text (leading
// blanks skipped); text that does not start with a number, or overflows, reads as 0.
// A bool reads true only from the number 1.
std::string XmlToText(bool value);
std::string XmlToText(int value);
std::string XmlToText(long value);
std::string XmlToText(unsigned short value);
inline const std::string& XmlToText(const std::string& value) { return value; }
void XmlFromText(const std::string& text, bool& value);
void XmlFromText(const std::string& text, int& value);
void XmlFromText(const std::string& text, long& value);
void XmlFromText(const std::string& text, unsigned short& value);
inline void XmlFromText(const std::string& text, std::string& value) { value = text; }

// Whether a non-empty text is made only of blanks (space, tab, line ends, vertical tab,
// form feed): the parser drops such a text, so it is written as a CDATA section.
bool IsBlankText(const std::string& text);

// A null text reads as empty, 0 and false.
std::string XmlTextToString(const char* text);
int XmlTextToInt(const char* text);
bool XmlTextToBool(const char* text);

// New elements, owned by the caller until linked into a document.
TiXmlElement* NewTextElement(const std::string& name, const std::string& text);
TiXmlElement* NewIntElement(const std::string& name, int value);
TiXmlElement* NewBoolElement(const std::string& name, bool value);

// The value of the node's first child (normally its text); empty when it has none.
std::string GetElementText(const TiXmlNode* node);

// Navigation and building used by the ties; every function accepts a null node.
const TiXmlElement* FindChildElement(const TiXmlNode* parent, const std::string& name);
const TiXmlElement* FirstChildElement(const TiXmlNode* parent);
const TiXmlElement* NextSiblingElement(const TiXmlElement* element);
const std::string& ElementName(const TiXmlElement* element);
// Appends a new element (with one text child when `text` is given) as the last child.
TiXmlElement* AppendElement(TiXmlNode* parent, const std::string& name);
TiXmlElement* AppendTextElement(TiXmlNode* parent, const std::string& name, const std::string& text);
// Appends a text child.
void AppendText(TiXmlNode* parent, const std::string& text);
// The element as a node (the types are incomplete where this header is used).
const TiXmlNode* AsNode(const TiXmlElement* element);
TiXmlNode* AsNode(TiXmlElement* element);
// Links an element made elsewhere as the last child; deletes it when parent is null.
TiXmlNode* LinkChild(TiXmlNode* parent, TiXmlElement* child);
// Attributes of an element; false (and `out` untouched) when the node is no element or
// has no such attribute.
bool GetAttribute(const TiXmlNode* node, const std::string& name, std::string& out);
void SetAttribute(TiXmlNode* node, const std::string& name, const std::string& text);

}  // namespace Utility
