// Skin element tree: reading every value type, writing it back in the file's order,
// deep copies, look-ups and the skin file.
#include "skin/SkinElement.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "xmltie/XmlDocument.h"
#include "TempDir.h"

using VxTest::TempDir;

using namespace Skin;
namespace fs = std::filesystem;

namespace {


// Parses the text and reads its root element into a new skin element. The document is destroyed on
// return, so every check on the result also relies on the element owning what it read instead of
// pointing into the XML.
CSkinElement ReadText(const std::string& xml) {
    TiXmlDocument doc;
    EXPECT_TRUE(Utility::ParseXml(xml, doc));
    CSkinElement e;
    e.Read(doc.RootElement());
    return e;
}

// Write hands back a newly made XML element that the caller owns, hence the unique_ptr. The tag
// name is fixed here, so two trees compare equal as text whatever root tag each was read from.
std::string WriteText(const CSkinElement& e) {
    std::unique_ptr<TiXmlElement> x(e.Write("root"));
    return Utility::PrintXml(*x);
}

// Usable entries mixed with ones the reader has to pass over. Several tests share this text and
// count what it leaves behind, so another int, string or named child here changes the expected
// sizes as well as the written order.
const char kSkin[] =
    "<anything type='element'>"
    "<bg type='color' color='#00FF00'/>"
    "<bg type='brush' color='#102030'/>"
    "<margin type='int' value=' -12px'/>"
    "<margin type='int' value='7'/>"  // the later one wins
    "<origin type='point' x='3'/>"
    "<title type='string' value='报价 表'/>"
    "<line type='pen' color='#FF0000' style='2' width='1'/>"
    "<logo type='bitmap' path='skin/logo.bmp'/>"
    "<nopath type='bitmap'/>"
    "<icons type='imagelist' path='skin/icons.bmp' count='4' mask='#FF00FF'/>"
    "<zero type='imagelist' path='skin/icons.bmp' count='0'/>"
    "<plain type='imagelist' path='skin/icons.bmp' count='2'/>"
    "<textfont type='font' height='-12' face='宋体'/>"
    "<bold type='font' height='14' face='Arial' weight='700' italic='257' ext='0'/>"
    "<odd type='unknown' value='1'/>"
    "<notype value='1'/>"
    "<!-- a comment -->"
    "<child type='element' name='7100'><bg type='color' color='#0000FF'/></child>"
    "<child type='element'><bg type='color' color='#0000FF'/></child>"
    "</anything>";

}  // namespace

TEST(SkinColor, TextForms) {
    // The text must be exactly seven characters long: six, or eight with a trailing blank, give 0.
    // The first character is skipped whatever it is, so X0000FF is blue. Hex digits count up to
    // the first bad one: #12G456 yields 0x12, which lands in the lowest byte, blue.
    const std::pair<const char*, COLORREF> cases[] = {
        {"#00FF00", RGB(0, 255, 0)}, {"#102030", RGB(0x10, 0x20, 0x30)}, {"00FF00", 0},
        {"#GGGGGG", 0},              {"X0000FF", RGB(0, 0, 255)},        {"#12G456", RGB(0, 0, 0x12)},
        {"", 0},                     {"#00FF00 ", 0},
    };
    for (const auto& [text, color] : cases) EXPECT_EQ(CSkinColor::FromText(text), color) << text;
    // COLORREF keeps red in its low byte while the text puts red first, so RGB(0x10, 0x20, 0x30)
    // is the number 0x302010 but the text #102030. Three different bytes would expose a swap. 171
    // is AB, in capitals.
    EXPECT_EQ(CSkinColor::ToText(RGB(0x10, 0x20, 0x30)), "#102030");
    EXPECT_EQ(CSkinColor::ToText(RGB(255, 0, 171)), "#FF00AB");
}

TEST(SkinElement, ReadsEveryTypeAndSkipsWhatItCannotUse) {
    CSkinElement e = ReadText(kSkin);
    COLORREF color = 1;
    ASSERT_TRUE(e.FindColor("bg", color));
    EXPECT_EQ(color, RGB(0, 255, 0));
    const CSkinItemBrush* brush = nullptr;
    ASSERT_TRUE(e.FindBrush("bg", brush));  // a brush and a colour may share a name
    EXPECT_EQ(brush->color, RGB(0x10, 0x20, 0x30));
    int margin = 0;
    ASSERT_TRUE(e.FindInt("margin", margin));
    EXPECT_EQ(margin, 7);
    CSkinPoint origin;
    ASSERT_TRUE(e.FindPoint("origin", origin));
    // The entry has no y, and a missing coordinate reads as 0.
    EXPECT_EQ(origin, (CSkinPoint{3, 0}));
    std::string title;
    ASSERT_TRUE(e.FindString("title", title));
    EXPECT_EQ(title, "报价 表");
    const CSkinItemPen* pen = nullptr;
    ASSERT_TRUE(e.FindPen("line", pen));
    EXPECT_EQ(pen->color, RGB(255, 0, 0));
    EXPECT_EQ(pen->style, 2);
    const CSkinItemBitmap* bitmap = nullptr;
    ASSERT_TRUE(e.FindBitmap("logo", bitmap));
    EXPECT_EQ(bitmap->path, "skin/logo.bmp");
    // An entry lacking what its type needs is not stored at all: a bitmap without a path here, an
    // image list with a count of 0 below.
    EXPECT_FALSE(e.FindBitmap("nopath", bitmap));
    const CSkinItemImageList* list = nullptr;
    ASSERT_TRUE(e.FindImageList("icons", list));
    EXPECT_EQ(list->count, 4);
    EXPECT_EQ(list->mask, RGB(255, 0, 255));
    EXPECT_FALSE(e.FindImageList("zero", list));
    ASSERT_TRUE(e.FindImageList("plain", list));
    // -1 stands for "no mask given". It can't be 0, because that is the colour black.
    EXPECT_EQ(list->mask, -1);

    const CSkinItemFont* font = nullptr;
    ASSERT_TRUE(e.FindFont("textfont", font));
    EXPECT_EQ(font->height, -12);
    // This entry gives just a height and a face, so the weight and the four values after it are
    // defaults.
    EXPECT_EQ(font->weight, 400);
    EXPECT_EQ(font->OutPrecision(), 3);
    EXPECT_EQ(font->ClipPrecision(), 2);
    EXPECT_EQ(font->Quality(), 1);
    EXPECT_EQ(font->PitchAndFamily(), 0x22);
    EXPECT_EQ(font->charSet, 134);  // Chinese face
    ASSERT_TRUE(e.FindFont("bold", font));
    // Neither font entry names a character set, so it follows from the face: 134 for 宋体, 0 for
    // Arial.
    EXPECT_EQ(font->charSet, 0);
    // One number carries both flags: 257 is 0x101, with italic in the low byte and underline in
    // the next.
    EXPECT_TRUE(font->IsItalic());
    EXPECT_TRUE(font->IsUnderline());
    // An explicit 0 is kept and not replaced by a default.
    EXPECT_EQ(font->ext, 0u);

    EXPECT_EQ(e.m_Ints.size(), 1u);  // "odd" and "notype" are skipped
    EXPECT_EQ(e.m_Strings.size(), 1u);
    ASSERT_EQ(e.m_Children.size(), 1u);  // the child without a name is dropped
    CSkinElement* child = nullptr;
    // Children are keyed by their name attribute, not by their tag. This one has its own bg, blue
    // where the parent's is green.
    ASSERT_TRUE(e.FindChild("7100", child));
    ASSERT_TRUE(child->FindColor("bg", color));
    EXPECT_EQ(color, RGB(0, 0, 255));
}

TEST(SkinElement, IntegersOutsideTheirRangeReadAsZero) {
    struct Case {
        const char* text;
        int value;
    };
    // Digits are read up to the first other character, so 12abc gives 12. A number that does not
    // fit an int gives 0 instead of wrapping: 4294967297 is 2^32 + 1 and -4294967295 is 1 - 2^32,
    // and both would wrap to 1.
    const Case cases[] = {
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},          {"4294967297", 0},  // not its low 32 bits (1)
        {"-4294967295", 0},         {"99999999999999999999999", 0},
        {"12abc", 12},              {"abc", 0},
    };
    for (const Case& c : cases) {
        // The same text goes through an int, a point and a font height, so all three must keep the
        // same range rule.
        CSkinElement e = ReadText(std::string("<r><n type='int' value='") + c.text + "'/><p type='point' x='" + c.text +
                                  "' y='1'/><f type='font' height='" + c.text + "' face='Arial'/></r>");
        // No case expects -1, so a look-up that returned true without writing its result would
        // fail.
        int n = -1;
        ASSERT_TRUE(e.FindInt("n", n)) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
        CSkinPoint point;
        ASSERT_TRUE(e.FindPoint("p", point));
        EXPECT_EQ(point.x, c.value) << c.text;
        const CSkinItemFont* font = nullptr;
        ASSERT_TRUE(e.FindFont("f", font));
        EXPECT_EQ(font->height, c.value) << c.text;
    }
    // The font's packed 32-bit value takes the whole unsigned range.
    const CSkinItemFont* font = nullptr;
    // 4278256131 is 0xFF010203, too big for a signed int, yet it must survive. 4294967296 is 2^32,
    // the first value past the unsigned range, and reads as 0.
    CSkinElement e = ReadText("<r><f type='font' height='1' face='Arial' ext='4278256131'/>"
                              "<g type='font' height='1' face='Arial' ext='4294967296'/></r>");
    ASSERT_TRUE(e.FindFont("f", font));
    EXPECT_EQ(font->ext, 0xFF010203u);
    ASSERT_TRUE(e.FindFont("g", font));
    EXPECT_EQ(font->ext, 0u);
}

TEST(SkinElement, LookUpsLeaveTheOutArgumentWhenMissing) {
    CSkinElement e = ReadText(kSkin);
    int n = 42;
    EXPECT_FALSE(e.FindInt("nothing", n));
    EXPECT_EQ(n, 42);
    const CSkinItemFont* font = nullptr;
    // bg exists as a colour and as a brush, but each type has its own table, so no font is found.
    EXPECT_FALSE(e.FindFont("bg", font));
    EXPECT_EQ(font, nullptr);

    CSkinElement dialog = ReadText("<r><margin type='int' value='1'/></r>");
    // Null elements are skipped and the first hit wins: dialog's 1 is taken before the 7 in e.
    EXPECT_TRUE(FindIntInElements(nullptr, "margin", n, &dialog, &e));
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(FindIntInElements(nullptr, "none", n));

    EXPECT_EQ(CSkinElement::FindChildById(7100), nullptr);  // no root yet
    // The root is a plain global pointer to a local element. It has to be cleared before e goes
    // out of scope, or later look-ups would follow a dangling pointer.
    g_pSkinRoot = &e;
    EXPECT_NE(CSkinElement::FindChildById(7100), nullptr);
    EXPECT_EQ(CSkinElement::FindChildById(-7100), nullptr);
    g_pSkinRoot = nullptr;
}

TEST(SkinElement, WritesTablesInFileOrderAndDefaultsOnlyWhenSet) {
    CSkinElement e = ReadText(kSkin);
    const std::string text = WriteText(e);
    // Entries come out grouped by type, ints first and children last, and sorted by name within a
    // type: bold precedes textfont although it was read after it. The pieces ending in "/>" show
    // that unset optional attributes are not written.
    const char* order[] = {"<margin type=\"int\" value=\"7\"", "<origin type=\"point\" x=\"3\" y=\"0\"",
                           "<title type=\"string\"", "<bg type=\"color\" color=\"#00FF00\"",
                           "<line type=\"pen\" color=\"#FF0000\" style=\"2\" width=\"1\"",
                           "<bg type=\"brush\"", "<logo type=\"bitmap\" path=\"skin/logo.bmp\"",
                           "<icons type=\"imagelist\" path=\"skin/icons.bmp\" count=\"4\" mask=\"#FF00FF\"",
                           "<plain type=\"imagelist\" path=\"skin/icons.bmp\" count=\"2\" />",
                           "<bold type=\"font\" height=\"14\" face=\"Arial\" weight=\"700\" italic=\"257\" ext=\"0\"",
                           "<textfont type=\"font\" height=\"-12\" face=\"宋体\" />",
                           "<child type=\"element\" name=\"7100\">"};
    std::size_t last = 0;
    for (const char* piece : order) {
        std::size_t at = text.find(piece);
        ASSERT_NE(at, std::string::npos) << piece << "\n" << text;
        EXPECT_GT(at, last) << piece;
        last = at;
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("<root type=\"element\">", 0), 0u);
    EXPECT_EQ(WriteText(ReadText(text)), text);  // reading the written tree gives it back
}

TEST(SkinElement, CopiesShareItemsButNotChildren) {
    CSkinElement live = ReadText(kSkin);
    CSkinElement copy;
    copy = live;
    const CSkinItemFont *a = nullptr, *b = nullptr;
    live.FindFont("bold", a);
    copy.FindFont("bold", b);
    // Sharing is harmless because the items are const: an edit puts a new item in the table.
    // Children can be edited in place, so they need real copies.
    EXPECT_EQ(a, b);  // immutable items are shared

    CSkinElement* child = nullptr;
    ASSERT_TRUE(copy.FindChild("7100", child));
    child->m_Colors["bg"] = RGB(1, 2, 3);  // editing the working copy...
    copy.m_Ints["margin"] = 99;
    COLORREF color = 0;
    live.FindChild("7100", child);
    child->FindColor("bg", color);
    EXPECT_EQ(color, RGB(0, 0, 255));  // ...leaves the live skin alone
    EXPECT_EQ(live.m_Ints["margin"], 7);

    // An assignment that emptied its tables before copying would lose the 99 here.
    CSkinElement& same = copy;
    copy = same;  // self-assignment changes nothing
    EXPECT_EQ(copy.m_Ints["margin"], 99);
    CSkinElement constructed(live);
    EXPECT_EQ(WriteText(constructed), WriteText(live));
}

TEST(SkinElement, FilesAreGbkAndAFailedReadKeepsTheSkin) {
    TempDir dir;
    CSkinElement skin = ReadText(kSkin);
    ASSERT_TRUE(skin.SaveFile("GB2312", dir / "skin.xml"));
    std::string bytes;
    Platform::ReadWholeFile(dir / "skin.xml", bytes);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GB2312\" ?>", 0), 0u);
    // Text in memory is UTF-8, so the face name must be converted before it can be found in the
    // file's bytes.
    EXPECT_NE(bytes.find(Platform::Utf8ToGbk("宋体")), std::string::npos);

    CSkinElement back;
    ASSERT_TRUE(back.LoadFile(dir / "skin.xml"));
    EXPECT_EQ(WriteText(back), WriteText(skin));

    // The root is never closed, but a usable int comes before the break. A loader that filled the
    // element while parsing would leave that int behind and fail the last comparison.
    Platform::WriteFileAtomic(dir / "broken.xml", "<root type='element'><a type='int' value='1'/>");
    EXPECT_FALSE(back.LoadFile(dir / "broken.xml"));
    EXPECT_FALSE(back.ReadFile(dir / "missing.xml"));
    EXPECT_EQ(WriteText(back), WriteText(skin));
}
