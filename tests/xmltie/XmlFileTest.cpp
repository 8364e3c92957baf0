// The file boundary: GBK on disk for GB2312 files, atomic saves, unreadable files,
// hostile nesting.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <codecvt>
#include <csignal>
#include <filesystem>
#include <locale>

#include "TestRecords.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "xmltie/XmlDocument.h"
#include "TempDir.h"

using VxTest::TempDir;

using namespace TieTest;
namespace fs = std::filesystem;

namespace {


std::string ReadBytes(const std::string& path) {
    std::string s;
    Platform::ReadWholeFile(path, s);
    return s;
}

void WriteBytes(const std::string& path, const std::string& bytes) { ASSERT_TRUE(Platform::WriteFileAtomic(path, bytes)); }

}  // namespace

TEST(XmlFile, GbkOnDiskUtf8InMemory) {
    TempDir dir;
    Record r;
    r.text = "报价表";
    r.names = {"合约列表", "emoji 😀 and ✓"};  // characters GBK cannot hold survive as references
    ASSERT_TRUE(Utility::SaveTiesToFile("GB2312", r.Ties(), dir.File("a.xml")));

    std::string bytes = ReadBytes(dir.File("a.xml"));
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root", 0), 0u) << bytes;
    EXPECT_NE(bytes.find(Platform::Utf8ToGbk("报价表")), std::string::npos);
    EXPECT_EQ(bytes.find("报价表"), std::string::npos);  // no UTF-8 on disk
    EXPECT_NE(bytes.find("&#x1F600;"), std::string::npos);

    Record back;
    ASSERT_TRUE(Utility::LoadTiesFromFile(dir.File("a.xml"), back.Ties()));
    EXPECT_EQ(back.text, "报价表");
    EXPECT_EQ(back.names, r.names);

    struct stat st {};
    ASSERT_EQ(::stat(dir.File("a.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The parser drops a text made only of blanks: such values must still come back from a
// save, in a text image and in a file alike. (A carriage return in such a value comes
// back from a file as a line feed, as every line end of a file does.)
TEST(XmlFile, ValuesMadeOfBlanksComeBackAfterASave) {
    TempDir dir;
    const std::string values[] = {"\v", "\v\v\v", " ", "  ", "\t", "\f\v", " \n\t ", "\v a"};
    for (const std::string& value : values) {
        Record r;
        r.text = value;
        r.names = {value, "", value};
        std::string image;
        Utility::SaveTiesToString(r.Ties(), "root", image);
        Record fromImage;
        ASSERT_TRUE(Utility::LoadTiesFromString(image, fromImage.Ties())) << image;
        EXPECT_EQ(fromImage.text, value) << image;
        EXPECT_EQ(fromImage.names, r.names) << image;

        ASSERT_TRUE(Utility::SaveTiesToFile("GB2312", r.Ties(), dir.File("blank.xml")));
        Record fromFile;
        ASSERT_TRUE(Utility::LoadTiesFromFile(dir.File("blank.xml"), fromFile.Ties()));
        EXPECT_EQ(fromFile.text, value) << ReadBytes(dir.File("blank.xml"));
        EXPECT_EQ(fromFile.names, r.names);
    }
}

TEST(XmlFile, ReadsFilesAsTheirDeclarationSays) {
    TempDir dir;
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<other><text>" + Platform::Utf8ToGbk("成交") + "</text></other>",
         "成交"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><text>成交</text></root>", "成交"},
        {"\xEF\xBB\xBF<root><text>成交</text></root>", "成交"},
        {"<root><text>a\r\nb</text></root>", "a\nb"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.File("in.xml"), c.bytes);
        Record r;
        ASSERT_TRUE(Utility::LoadTiesFromFile(dir.File("in.xml"), r.Ties())) << c.bytes;
        EXPECT_EQ(r.text, c.text) << c.bytes;
    }
}

// A file that cannot be read changes nothing, and why is told in the trader's words with
// the file and, where the fault has one, its line and column.
TEST(XmlFile, AFileThatCannotBeReadChangesNothing) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* content;  // null: no such file
        std::string told;     // after the path
    } cases[] = {
        {"broken.xml", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root><text>x</tex></root>",
         ": 第 2 行第 14 列: 结束标记与开始标记不符"},
        {"cut.xml", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root><text>x</text><count>1",
         ": 第 2 行第 29 列（文件在此结束）: 元素内容写法有误"},
        {"missing.xml", nullptr, ": 文件或文件夹不存在"},
        {"declaration.xml", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n", ": 没有根元素"},  // cut after its first line
        {"empty.xml", "", ": 文件是空的"},
        {"blank.xml", "\n  \n", ": 文件是空的"},
        {"text.xml", "\n  settings", ": 第 2 行第 3 列: 不是 XML 内容"},
        {"comment.xml", "<?xml version=\"1.0\" ?><!-- <root/> -->", ": 没有根元素"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        if (c.content) WriteBytes(path, c.content);
        Record r;
        r.text = "kept";
        r.count = 42;
        std::string error;
        EXPECT_FALSE(Utility::LoadTiesFromFile(path, r.Ties(), &error));
        EXPECT_EQ(error, (c.content ? "" : "无法打开 ") + path + c.told);
        EXPECT_EQ(r.text, "kept");
        EXPECT_EQ(r.count, 42);
        if (c.content) {
            EXPECT_EQ(ReadBytes(path), c.content);
        }
    }
    Record r;
    r.count = 42;
    std::string error;
    EXPECT_FALSE(Utility::LoadTiesFromString("<?xml version=\"1.0\" ?>", r.Ties(), &error));
    EXPECT_EQ(error, "没有根元素");
    EXPECT_EQ(r.count, 42);
}

TEST(XmlFile, AFailedSaveLeavesTheOldFile) {
    TempDir dir;
    Record r;
    r.text = "old";
    ASSERT_TRUE(Utility::SaveTiesToFile("GB2312", r.Ties(), dir.File("c.xml")));
    const std::string before = ReadBytes(dir.File("c.xml"));

    // A file-size limit makes the write fail part way, as a full disk would.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    r.text.assign(100000, 'x');
    std::string error;
    bool ok = Utility::SaveTiesToFile("GB2312", r.Ties(), dir.File("c.xml"), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(dir.File("c.xml")), before);
}

TEST(XmlFile, SaveIntoAMissingFolderFails) {
    TempDir dir;
    Record r;
    std::string error;
    EXPECT_FALSE(Utility::SaveTiesToFile("GB2312", r.Ties(), dir.File("no/such/folder.xml"), &error));
    EXPECT_FALSE(error.empty());
}

// The UTF-8 text as UTF-16 (little- or big-endian), with a byte-order mark or without.
std::string Utf16(const std::string& utf8, bool bigEndian, bool mark) {
    std::u16string units = std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>{}.from_bytes(utf8);
    if (mark) units.insert(units.begin(), u'\uFEFF');
    std::string bytes;
    for (char16_t u : units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A file's text as its bytes and declaration say: GB2312 declared, UTF-8 after a
// byte-order mark, GB2312 text behind a byte-order mark an editor put before it (the
// mark does not make GBK bytes UTF-8: read as declared, never as question marks), and
// UTF-16 either way round, with its mark or without (an editor's "Unicode").
TEST(XmlFile, TheTextIsReadInTheEncodingItIsIn) {
    const std::string gbkName = Platform::Utf8ToGbk("本机模拟"), mark = "\xEF\xBB\xBF";
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"GB2312 declared", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root name=\"" + gbkName + "\"/>"},
        {"UTF-8 after a mark, GB2312 declared", mark + "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root name=\"本机模拟\"/>"},
        {"UTF-8 after a mark", mark + "<?xml version=\"1.0\" ?>\n<root name=\"本机模拟\"/>"},
        {"GB2312 after a mark", mark + "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<root name=\"" + gbkName + "\"/>"},
        {"UTF-16LE with a mark", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n<root name=\"本机模拟\"/>", false, true)},
        {"UTF-16BE with a mark", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n<root name=\"本机模拟\"/>", true, true)},
        {"UTF-16LE without a mark", Utf16("<root name=\"本机模拟\"/>", false, false)},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        ASSERT_TRUE(Utility::ParseXmlBytes(c.bytes, doc)) << c.file;
        EXPECT_EQ(std::string(doc.RootElement()->Attribute("name")), "本机模拟") << c.file;
    }
}

// A file that is UTF-16 but not valid UTF-16 is refused, saying so and where.
TEST(XmlFile, BrokenUtf16IsToldAsSuch) {
    const std::string good = Utf16("<root name=\"本机模拟\"/>", false, true);
    const struct {
        const char* what;
        std::string bytes;
        std::string told;
    } cases[] = {
        {"cut in a unit", good.substr(0, good.size() - 1),
         "文件是 UTF-16 编码，但第 " + std::to_string(good.size() - 1) + " 字节起不是有效的 UTF-16"},
        {"a lone low surrogate", good.substr(0, 4) + std::string("\x00\xDC", 2) + good.substr(4), "第 5 字节起"},
        {"a high surrogate without its low one", good.substr(0, 4) + std::string("\x00\xD8", 2) + good.substr(4), "第 5 字节起"},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        std::string error;
        EXPECT_FALSE(Utility::ParseXmlBytes(c.bytes, doc, &error)) << c.what;
        EXPECT_NE(error.find(c.told), std::string::npos) << c.what << ": " << error;
    }
}

// A NUL (zeros a crash or a damaged disk left in a file) is named as what it is, with its
// line and byte, never as the open tag the parser finds cut there.
TEST(XmlFile, ANulIsNamedWithItsPlace) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root>\n<m_AutoLockTime>";
    const struct {
        const char* what;
        std::string bytes;
        std::string told;
    } cases[] = {
        {"in a value", head + std::string("7\0", 2) + "</m_AutoLockTime>\n</root>\n",
         "第 3 行（文件第 " + std::to_string(head.size() + 2) + " 字节）: 文件中有空字符（NUL），文件已损坏"},
        {"zeros for the file's end", head + "7</m_Auto" + std::string(12, '\0'),
         "第 3 行（文件第 " + std::to_string(head.size() + 10) + " 字节）: "},
        {"a NUL character in UTF-16", Utf16("<root>\n<a>x", false, true) + std::string(2, '\0') + Utf16("</a></root>", false, false),
         "第 2 行第 5 列: 文件中有空字符（NUL）"},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        std::string error;
        EXPECT_FALSE(Utility::ParseXmlBytes(c.bytes, doc, &error)) << c.what;
        EXPECT_EQ(error.rfind(c.told, 0), 0u) << c.what << ": " << error;
    }
}

TEST(XmlFile, BytesThatAreNotUtf8ReadAsQuestionMarks) {
    TiXmlDocument doc;
    ASSERT_TRUE(Utility::ParseXml("<root a='\xC3'><t>x\xFF\xE4\xB8y</t></root>", doc));
    EXPECT_EQ(std::string(doc.RootElement()->Attribute("a")), "?");
    EXPECT_EQ(std::string(doc.RootElement()->FirstChildElement()->GetText()), "x???y");  // each stray byte on its own
    // A truncated sequence at the very end (inside a tag name) does not read past the text.
    EXPECT_FALSE(Utility::ParseXml("<root><a\xF0", doc));
    Utility::ParseXml("<\xDE", doc);  // whatever the parser makes of it, it stays inside the text
}

TEST(XmlFile, NestingIsBounded) {
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    TiXmlDocument doc;
    EXPECT_TRUE(Utility::ParseXml(nested(Utility::kMaxXmlDepth, "<a>", "</a>"), doc));
    std::string error;
    EXPECT_FALSE(Utility::ParseXml(nested(Utility::kMaxXmlDepth + 1, "<a>", "</a>"), doc, &error));
    EXPECT_NE(error.find("元素嵌套超过"), std::string::npos) << error;
    // Markup that could hide start tags from a careless count.
    for (const char* open : {"<a b=\"/>\">", "<a b='>'>", "<a>/>", "<a><?x?>", "<a><!x>"}) {
        EXPECT_FALSE(Utility::ParseXml(nested(100000, std::string(open), "</a>"), doc)) << open;
    }
    // Self-closing tags, comments and CDATA do not nest.
    std::string flat = "<r>";
    for (int i = 0; i < 1000; ++i) flat += "<a/><!-- <b> --><![CDATA[<c>]]>";
    flat += "</r>";
    EXPECT_TRUE(Utility::ParseXml(flat, doc));
}
