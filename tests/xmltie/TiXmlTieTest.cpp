// Ties of every kind: element and attribute forms, defaults for missing nodes, containers,
// maps, text images and copies.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "TestRecords.h"
#include "xmltie/XmlDocument.h"

using namespace TieTest;
using Utility::TieList;

namespace {

// Loads a record (starting from its constructor values) from XML text.
Record LoadRecord(const std::string& xml) {
    Record r;
    std::string error;
    EXPECT_TRUE(Utility::LoadTiesFromString(xml, r.Ties(), &error)) << error;
    return r;
}

std::string Image(Record& r) {
    std::string text;
    Utility::SaveTiesToString(r.Ties(), "root", text);
    return text;
}

}  // namespace

TEST(XmlText, PlainValuesReadTheLeadingNumber) {
    struct Case {
        const char* text;
        int asInt;
        bool asBool;
        unsigned short asUShort;
    } cases[] = {
        {"1", 1, true, 1},          {"  42x", 42, false, 42},       {"true", 0, false, 0},
        {"2", 2, false, 2},         {"", 0, false, 0},               {"-7", -7, false, 0},
        {"+3", 3, false, 3},        {"99999999999", 0, false, 0},    {"65536", 65536, false, 0},
        {"1.9", 1, true, 1},        {"- 1", 0, false, 0},            {"\t\n1", 1, true, 1},
    };
    for (const auto& c : cases) {
        int i = -1;
        bool b = true;
        unsigned short u = 9;
        Utility::XmlFromText(c.text, i);
        Utility::XmlFromText(c.text, b);
        Utility::XmlFromText(c.text, u);
        EXPECT_EQ(i, c.asInt) << c.text;
        EXPECT_EQ(b, c.asBool) << c.text;
        EXPECT_EQ(u, c.asUShort) << c.text;
    }
    EXPECT_EQ(Utility::XmlTextToInt(nullptr), 0);
    EXPECT_FALSE(Utility::XmlTextToBool(nullptr));
    EXPECT_EQ(Utility::XmlTextToString(nullptr), "");
}

TEST(TiXmlTie, MissingNodesGiveDefaultsAndEmptyElementsGiveEmptyValues) {
    Record r = LoadRecord("<doc port='8080'><count></count><text></text><level/><numbers/></doc>");
    EXPECT_EQ(r.version, 0);    // missing attribute: default
    EXPECT_EQ(r.port, 8080);
    EXPECT_EQ(r.count, 0);      // present but empty: 0, not the default 5
    EXPECT_EQ(r.text, "");      // present but empty
    EXPECT_EQ(r.level.ticks, 0);
    EXPECT_TRUE(r.numbers.empty());  // present container: emptied
    EXPECT_FALSE(r.flag);

    Record changed;
    changed.count = 99;
    changed.numbers = {9};
    Utility::LoadTiesFromString("<root/>", changed.Ties());
    // The defaults declared by the record replace the current values when missing.
    EXPECT_EQ(changed.count, 5);
    EXPECT_EQ(changed.numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(changed.text, "default");
}

TEST(TiXmlTie, RoundTripKeepsEveryValueAndTheDeclarationOrder) {
    Record r;
    r.version = 250;
    r.flag = true;
    r.count = -3;
    r.big = 1234567890123L;
    r.port = 65535;
    r.text = "  报价表 <&> \"引号\"\n第二行 ";
    r.level.ticks = 4;
    r.single = Entry{"单个", 12, Level{1}};
    r.names = {"b", "", "a", "b"};
    r.numbers = {};
    r.tags = {"z", "y"};
    r.entries = {Entry{"e1", 1, Level{}}, Entry{"e1", 2, Level{}}};
    r.keyed.Set(Entry{"k2", 2, Level{}});
    r.keyed.Set(Entry{"k1", 1, Level{}});
    r.columns["ListCtrl持仓"] = {Entry{"合约", 80, Level{}}};
    r.columns["a"] = {};

    std::string image = Image(r);
    Record back = LoadRecord(image);
    EXPECT_EQ(Image(back), image);
    EXPECT_EQ(back.text, r.text);
    EXPECT_EQ(back.big, r.big);
    EXPECT_EQ(back.names, r.names);
    EXPECT_EQ(back.tags, r.tags);
    EXPECT_EQ(back.entries, r.entries);
    EXPECT_EQ(back.keyed.size(), 2u);
    EXPECT_EQ(back.columns, r.columns);
    EXPECT_TRUE(back.numbers.empty());

    // Elements appear in declaration order; attributes sit in the root's start tag.
    const char* order[] = {"<flag>", "<count>", "<big>", "<text>", "<level>", "<single", "<names>",
                           "<numbers", "<tags>", "<entries>", "<keyed>", "<columns>"};
    std::size_t last = 0;
    for (const char* tag : order) {
        std::size_t at = image.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        EXPECT_GT(at, last) << tag;
        last = at;
    }
    EXPECT_EQ(image.find("<root Version=\"250\" port=\"65535\">"), 0u) << image;
}

TEST(TiXmlTie, ContainersReadEveryChildElementAndSkipOtherNodes) {
    Record r = LoadRecord(
        "<root>"
        "<names><a>1</a><!-- note --><b>2</b>text<item/></names>"
        "<tags><item>x</item><item>x</item><item>a</item></tags>"
        "<keyed><item Name='k' Width='1'/><!-- c --><item Name='k' Width='2'/><item Name='j'/></keyed>"
        "<entries><item/><!-- comment --></entries>"
        "</root>");
    EXPECT_EQ(r.names, (std::vector<std::string>{"1", "2", ""}));  // child names are not compared
    EXPECT_EQ(r.tags, (std::set<std::string>{"a", "x"}));
    ASSERT_EQ(r.keyed.size(), 2u);
    EXPECT_EQ(r.keyed.At("k").width, 2);  // a later entry with the same key wins
    EXPECT_EQ(r.keyed.At("j").width, 7);  // missing attribute: the entry's default
    EXPECT_EQ(r.keyed.At("j").level.ticks, 3);
    ASSERT_EQ(r.entries.size(), 1u);      // the comment makes no entry
}

TEST(TiXmlTie, MapsKeepTheFirstEntryOfAKeyAndFallBackToTheElementName) {
    Record r = LoadRecord(
        "<root><columns>"
        "<sequence _key='L'><item Name='first'/></sequence>"
        "<sequence _key='L'><item Name='second'/></sequence>"
        "<!-- skipped -->"
        "<Other><item Name='x' Width='5'/><item Name='y'/></Other>"
        "</columns></root>");
    ASSERT_EQ(r.columns.size(), 2u);
    ASSERT_EQ(r.columns["L"].size(), 1u);
    EXPECT_EQ(r.columns["L"][0].name, "first");
    ASSERT_EQ(r.columns["Other"].size(), 2u);
    EXPECT_EQ(r.columns["Other"][0].width, 5);
}

TEST(TiXmlTie, NestedTieListsRawElementsCopiesAndRemoval) {
    int a = 1, b = 2;
    TieList inner;
    Utility::AddTie(inner, "a", a, 10);
    Utility::AddAttributeTie(inner, "b", b, 20);
    TiXmlElement raw("unused");
    TieList outer;
    Utility::AddTie(outer, "group", inner);
    Utility::AddTie(outer, "raw", raw);

    std::string text;
    raw = TiXmlElement("anything");
    raw.SetAttribute("k", "v");
    Utility::SaveTiesToString(outer, "root", text);
    EXPECT_NE(text.find("<group b=\"2\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<raw k=\"v\" />"), std::string::npos) << text;

    a = b = 0;
    ASSERT_TRUE(Utility::LoadTiesFromString(text, outer));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(raw.ValueStr(), "raw");

    ASSERT_TRUE(Utility::LoadTiesFromString("<root/>", outer));
    EXPECT_EQ(a, 10);  // a missing group gives each nested tie its default
    EXPECT_EQ(b, 20);
    EXPECT_EQ(raw.ValueStr(), "raw");
    EXPECT_EQ(raw.FirstAttribute(), nullptr);

    EXPECT_TRUE(Utility::RemoveTie(outer, "raw"));
    EXPECT_FALSE(Utility::RemoveTie(outer, "raw"));
    EXPECT_EQ(outer.size(), 1u);

    Record from, to;
    from.text = "copied";
    from.keyed.Set(Entry{"k", 1, Level{}});
    Utility::CopyTies(from.Ties(), to.Ties());
    EXPECT_EQ(Image(to), Image(from));
    EXPECT_FALSE(Utility::SaveTies(from.Ties(), nullptr));
}

TEST(TiXmlTie, StoredFormsAndFreeBindings) {
    Record r;
    r.amount = "1234.5";
    r.pairs = {Pair{1, "a"}};
    std::string image = Image(r);
    EXPECT_NE(image.find("<amount>1234.5</amount>"), std::string::npos) << image;  // not the display text
    EXPECT_NE(image.find("<item first=\"1\" second=\"a\" />"), std::string::npos) << image;
    Record back = LoadRecord("<root><amount>9</amount><pairs><item first='2'/></pairs></root>");
    EXPECT_EQ(back.amount, "9");
    ASSERT_EQ(back.pairs.size(), 1u);
    EXPECT_EQ(back.pairs[0].first, 2);
    EXPECT_EQ(back.pairs[0].second, "none");
}

TEST(TiXmlTie, TextThatDoesNotParseChangesNothing) {
    Record r;
    r.text = "kept";
    std::string error;
    EXPECT_FALSE(Utility::LoadTiesFromString("<root><text>x</root>", r.Ties(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(r.text, "kept");
    EXPECT_FALSE(Utility::LoadTiesFromString("", r.Ties()));
    EXPECT_EQ(r.text, "kept");
}
