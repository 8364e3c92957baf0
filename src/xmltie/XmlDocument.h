// The XML file boundary: reading and writing whole documents. In memory every text is
// UTF-8; a file whose declaration names GB2312, GBK or GB18030 is GBK on disk and is
// converted as a whole when read and written. Parsing refuses documents nested deeper
// than a fixed bound, so hostile input cannot exhaust the stack of the recursive parser.
#pragma once

#include <string>

class TiXmlDocument;
class TiXmlNode;

namespace Utility {

// Deepest element nesting a document may have.
constexpr int kMaxXmlDepth = 256;

// Parses UTF-8 text into doc (which is cleared first); bytes that are not well-formed
// UTF-8 read as '?'. False with a reason when the text does not parse, has no root
// element (a file cut after its declaration) or nests too deep.
bool ParseXml(const std::string& text, TiXmlDocument& doc, std::string* error = nullptr);

// Parses the bytes of a file: a UTF-8 byte-order mark is dropped, a document whose
// declaration names a GBK-family encoding is converted from GBK, line ends become "\n".
bool ParseXmlBytes(std::string bytes, TiXmlDocument& doc, std::string* error = nullptr);

// Reads and parses a file as ParseXmlBytes does.
bool ReadXmlFile(const std::string& path, TiXmlDocument& doc, std::string* error = nullptr);

// Prints a node in the library's default layout (four spaces of indent, "\n" line ends).
std::string PrintXml(const TiXmlNode& node);

// The bytes of the document as a file holds them: printed, in GBK when its declaration
// names a GBK-family encoding (characters GBK cannot hold as character references, so
// nothing is lost).
std::string XmlFileBytes(const TiXmlDocument& doc);

// True when the encoding name (case-insensitive) is GB2312, GBK or GB18030.
bool IsGbkEncoding(const std::string& encoding);

}  // namespace Utility
