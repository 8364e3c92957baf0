// The XML file boundary: encoding conversion, nesting bound, parsing and printing.
#include "xmltie/XmlDocument.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "xmltie/XmlText.h"

namespace Utility {
namespace {

constexpr char kNulText[] = "文件中有空字符（NUL），文件已损坏";

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The parser's error as the trader reads it.
std::string ParseErrorText(int id) {
    switch (id) {
    case TiXmlBase::TIXML_ERROR_OPENING_FILE: return "无法打开文件";
    case TiXmlBase::TIXML_ERROR_PARSING_ELEMENT: return "元素写法有误";
    case TiXmlBase::TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME: return "元素名写法有误";
    case TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE: return "元素内容写法有误";
    case TiXmlBase::TIXML_ERROR_READING_ATTRIBUTES: return "属性写法有误";
    case TiXmlBase::TIXML_ERROR_PARSING_EMPTY: return "空元素写法有误";
    case TiXmlBase::TIXML_ERROR_READING_END_TAG: return "结束标记与开始标记不符";
    case TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN: return "无法识别的内容";
    case TiXmlBase::TIXML_ERROR_PARSING_COMMENT: return "注释写法有误";
    case TiXmlBase::TIXML_ERROR_PARSING_DECLARATION: return "XML 声明写法有误";
    case TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY: return "文件是空的";
    case TiXmlBase::TIXML_ERROR_EMBEDDED_NULL: return "文件中有空字符";
    case TiXmlBase::TIXML_ERROR_PARSING_CDATA: return "CDATA 段写法有误";
    default: return "XML 格式有误";
    }
}

std::string Place(int row, int col) { return "第 " + std::to_string(row) + " 行第 " + std::to_string(col) + " 列"; }

// The line and column just past the text's last character, counted as the parser counts
// (from 1, a character of several bytes as one).
std::pair<int, int> EndOf(const std::string& text) {
    int row = 1, col = 1;
    for (char c : text) {
        if (c == '\n') {
            ++row;
            col = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++col;
        }
    }
    return {row, col};
}

bool StartsWith(const std::string& s, std::size_t at, const char* prefix) { return s.compare(at, std::strlen(prefix), prefix) == 0; }

bool IsNameStart(unsigned char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Index just past `end` found from i, or npos.
std::size_t SkipPast(const std::string& s, std::size_t i, const char* end) {
    std::size_t at = s.find(end, i);
    return at == std::string::npos ? at : at + std::strlen(end);
}

// Upper bound of the element nesting that the parser would build before it stops: the
// scan follows the parser's rules for comments, CDATA, declarations and other markup
// (each ends where the parser ends it) and for quoted attribute values.
bool NestingWithin(const std::string& s, int limit) {
    int depth = 0;
    std::size_t i = 0;
    while ((i = s.find('<', i)) != std::string::npos) {
        if (StartsWith(s, i, "<!--")) {
            i = SkipPast(s, i + 4, "-->");
        } else if (StartsWith(s, i, "<![CDATA[")) {
            i = SkipPast(s, i + 9, "]]>");
        } else if (StartsWith(s, i, "</")) {
            --depth;
            i = SkipPast(s, i + 2, ">");
        } else if (i + 1 < s.size() && IsNameStart(static_cast<unsigned char>(s[i + 1]))) {
            // A start tag: find its end outside quoted values; "/>" closes it at once.
            std::size_t j = i + 1;
            bool selfClosing = false;
            bool afterEquals = false;
            for (; j < s.size(); ++j) {
                char c = s[j];
                if (c == '>') break;
                if ((c == '"' || c == '\'') && afterEquals) {
                    std::size_t close = s.find(c, j + 1);
                    if (close == std::string::npos) return true;  // the parser stops here
                    j = close;
                    afterEquals = false;
                    continue;
                }
                if (c == '=') afterEquals = true;
                else if (!IsSpace(c)) afterEquals = false;
                selfClosing = c == '/';
            }
            if (j >= s.size()) return true;
            if (!selfClosing && ++depth > limit) return false;
            i = j + 1;
        } else {
            // Declarations, processing instructions, DOCTYPE and stray '<' end at '>'.
            i = SkipPast(s, i + 1, ">");
        }
        if (i == std::string::npos) return true;
    }
    return true;
}

// The encoding named in a leading declaration, or empty.
std::string DeclaredEncoding(const std::string& s) {
    std::size_t start = s.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || !StartsWith(s, start, "<?xml")) return {};
    std::size_t end = s.find("?>", start);
    std::string decl = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t at = decl.find("encoding");
    if (at == std::string::npos) return {};
    std::size_t q = decl.find_first_of("\"'", at);
    if (q == std::string::npos) return {};
    std::size_t close = decl.find(decl[q], q + 1);
    if (close == std::string::npos) return {};
    return decl.substr(q + 1, close - q - 1);
}

// UTF-8 to GBK; a character GBK cannot hold becomes a character reference.
std::string EncodeGbk(const std::string& utf8) {
    std::string gbk = Platform::Utf8ToGbk(utf8);
    if (Platform::GbkToUtf8(gbk) == utf8) return gbk;
    std::string out;
    out.reserve(utf8.size() + 16);
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (i + n > utf8.size()) n = 1;
        std::string ch = utf8.substr(i, n);
        std::string enc = Platform::Utf8ToGbk(ch);
        if (n > 1 && Platform::GbkToUtf8(enc) != ch) {
            unsigned cp = c & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
            char ref[16];
            std::snprintf(ref, sizeof ref, "&#x%X;", cp);
            enc = ref;
        }
        out += enc;
        i += n;
    }
    return out;
}

// The length of the well-formed UTF-8 sequence at `i` (0 when the bytes there are none:
// no overlong forms, surrogates or code points above U+10FFFF).
std::size_t Utf8SequenceAt(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    bool ok = n != 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n >= 3) {
        const unsigned char d = static_cast<unsigned char>(s[i + 1]);
        ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0) && !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
    }
    return ok ? n : 0;
}

bool IsWellFormedUtf8(const std::string& s) {
    for (std::size_t i = 0, n; i < s.size(); i += n)
        if ((n = Utf8SequenceAt(s, i)) == 0) return false;
    return true;
}

// Replaces every byte that does not belong to a well-formed UTF-8 sequence with '?': the
// parser trusts lead bytes and would step past the end of a truncated sequence.
void SanitizeUtf8(std::string& s) {
    for (std::size_t i = 0, n; i < s.size(); i += n) {
        if ((n = Utf8SequenceAt(s, i)) != 0) continue;
        s[i] = '?';
        n = 1;
    }
}

// The printer puts a CDATA section on a line of its own. A blank value's section goes
// back between its element's tags, where a value's text stands: "<a><![CDATA[ ]]></a>".
std::string InlineBlankSections(const std::string& printed) {
    static const std::string open = "<![CDATA[", close = "]]>";
    std::string out;
    out.reserve(printed.size());
    std::size_t from = 0;
    for (std::size_t at; (at = printed.find(open, from)) != std::string::npos;) {
        const std::size_t end = printed.find(close, at + open.size());
        if (end == std::string::npos) break;
        const std::size_t after = end + close.size();
        const std::size_t lineStart = printed.rfind('\n', at);
        const std::size_t nextTag = printed.find_first_not_of(' ', after + 1);
        const bool alone = lineStart != std::string::npos && lineStart > 0 && printed[lineStart - 1] == '>' &&
                           printed.find_first_not_of(' ', lineStart + 1) == at && after < printed.size() &&
                           printed[after] == '\n' && nextTag != std::string::npos &&
                           printed.compare(nextTag, 2, "</") == 0;
        if (alone && lineStart >= from && IsBlankText(printed.substr(at + open.size(), end - at - open.size()))) {
            out.append(printed, from, lineStart - from);
            out.append(printed, at, after - at);
            from = nextTag;
        } else {
            out.append(printed, from, after - from);
            from = after;
        }
    }
    out.append(printed, from, std::string::npos);
    return out;
}

void KeepWhiteSpace() {
    // Texts are kept exactly as written (leading and trailing blanks included); blank
    // text between elements is still dropped by the parser.
    static const bool once = (TiXmlBase::SetCondenseWhiteSpace(false), true);
    (void)once;
}

// A file in UTF-16 (an editor's "Unicode"), told by its byte-order mark or, without one,
// by the '<' it starts with: 1 little-endian, 2 big-endian, 0 none.
int Utf16Order(const std::string& data) {
    if (StartsWith(data, 0, "\xFF\xFE") || (data.size() >= 2 && data[0] == '<' && data[1] == '\0')) return 1;
    if (StartsWith(data, 0, "\xFE\xFF") || (data.size() >= 2 && data[0] == '\0' && data[1] == '<')) return 2;
    return 0;
}

// The UTF-16 text as UTF-8, its byte-order mark left out; false, with the offset of the
// first unit that is not UTF-16, when it is none.
bool Utf16ToUtf8(const std::string& data, bool bigEndian, std::string& out, std::size_t& badAt) {
    const auto unit = [&](std::size_t at) {
        const unsigned char a = static_cast<unsigned char>(data[at]), b = static_cast<unsigned char>(data[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    out.clear();
    std::size_t at = unit(0) == 0xFEFF ? 2 : 0;
    for (; at + 1 < data.size(); at += 2) {
        unsigned code = static_cast<unsigned>(unit(at));
        if (code >= 0xDC00 && code <= 0xDFFF) break;
        if (code >= 0xD800 && code <= 0xDBFF) {
            const unsigned low = at + 3 < data.size() ? static_cast<unsigned>(unit(at + 2)) : 0;
            if (low < 0xDC00 || low > 0xDFFF) break;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    badAt = at;
    return at == data.size();
}

}  // namespace

bool IsGbkEncoding(const std::string& encoding) {
    std::string e;
    for (char c : encoding) e += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return e == "GB2312" || e == "GBK" || e == "GB18030";
}

bool ParseXml(const std::string& text, TiXmlDocument& doc, std::string* error) {
    KeepWhiteSpace();
    doc.Clear();
    doc.ClearError();
    std::string checked = text;
    SanitizeUtf8(checked);
    // The parser reads up to a NUL and would tell what it found cut there (a tag left
    // open): the NUL itself is the fault.
    if (const std::size_t nul = checked.find('\0'); nul != std::string::npos) {
        const auto [row, col] = EndOf(checked.substr(0, nul));
        return Fail(error, Place(row, col) + ": " + kNulText);
    }
    if (!NestingWithin(checked, kMaxXmlDepth))
        return Fail(error, "元素嵌套超过 " + std::to_string(kMaxXmlDepth) + " 层");
    doc.Parse(checked.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        // A fault is told with its line and column. The parser places none where the text
        // ended inside the markup (a file cut short): that is its end. It finds no
        // document in an empty file, told as such, and in text without markup, told at
        // its first character.
        std::string where, what = ParseErrorText(doc.ErrorId());
        const std::size_t text = checked.find_first_not_of(" \t\r\n");
        if (doc.ErrorRow() > 0) {
            where = Place(doc.ErrorRow(), doc.ErrorCol());
        } else if (doc.ErrorId() != TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
            const auto [row, col] = EndOf(checked);
            where = Place(row, col) + "（文件在此结束）";
        } else if (text != std::string::npos) {
            const auto [row, col] = EndOf(checked.substr(0, text));
            where = Place(row, col);
            what = "不是 XML 内容";
        }
        const std::string reason = (where.empty() ? where : where + ": ") + what;
        doc.Clear();
        return Fail(error, reason);
    }
    // A file cut short after its declaration parses, but it is no document.
    if (!doc.RootElement()) return Fail(error, "没有根元素");
    return true;
}

bool ReadXmlFile(const std::string& path, TiXmlDocument& doc, std::string* error) {
    std::string data;
    if (!Platform::ReadWholeFile(path, data, error)) return false;
    std::string reason;
    if (!ParseXmlBytes(std::move(data), doc, &reason)) return Fail(error, path + ": " + reason);
    return true;
}

bool ParseXmlBytes(std::string data, TiXmlDocument& doc, std::string* error) {
    const int order = Utf16Order(data);
    // A NUL in a file of bytes (zeros where a crash or a damaged disk left them) is named
    // by its line and byte: no column can be counted in what may not be text there.
    if (const std::size_t nul = order ? std::string::npos : data.find('\0'); nul != std::string::npos) {
        const auto row = std::count(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(nul), '\n') + 1;
        return Fail(error, "第 " + std::to_string(row) + " 行（文件第 " + std::to_string(nul + 1) + " 字节）: " + kNulText);
    }
    // UTF-16 is XML too (an editor saved the file as "Unicode"): read as UTF-8 from here on,
    // whatever its declaration says.
    if (order) {
        std::string text;
        std::size_t badAt = 0;
        if (!Utf16ToUtf8(data, order == 2, text, badAt))
            return Fail(error, "文件是 UTF-16 编码，但第 " + std::to_string(badAt + 1) + " 字节起不是有效的 UTF-16（文件须为 GBK、UTF-8 或 UTF-16 编码）");
        data = std::move(text);
        const std::string declared = DeclaredEncoding(data);
        const std::size_t at = declared.empty() ? std::string::npos : data.find(declared, data.find("encoding"));
        if (at != std::string::npos) data.replace(at, declared.size(), "UTF-8");
    }
    // A byte-order mark says UTF-8, unless what follows it is not UTF-8 and the file
    // declares GBK (an editor put the mark before GB2312 text): read as declared then.
    const bool marked = StartsWith(data, 0, "\xEF\xBB\xBF");
    if (marked) data.erase(0, 3);
    if (IsGbkEncoding(DeclaredEncoding(data)) && (!marked || !IsWellFormedUtf8(data))) data = Platform::GbkToUtf8(data);
    // Line ends as the library reads them from files: CR LF and lone CR become LF.
    std::string text;
    text.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\r') text += data[i];
        else if (i + 1 >= data.size() || data[i + 1] != '\n') text += '\n';
    }
    return ParseXml(text, doc, error);
}

std::string PrintXml(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return InlineBlankSections(printer.Str());
}

std::string XmlFileBytes(const TiXmlDocument& doc) {
    std::string text = PrintXml(doc);
    const TiXmlNode* first = doc.FirstChild();
    const TiXmlDeclaration* decl = first ? first->ToDeclaration() : nullptr;
    if (decl && IsGbkEncoding(decl->Encoding())) text = EncodeGbk(text);
    return text;
}


}  // namespace Utility
