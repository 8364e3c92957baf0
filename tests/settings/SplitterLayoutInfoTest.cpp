// The layout tree: its XML form, copies and the leaf choice for new panes.
#include "settings/SplitterLayoutInfo.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

#include "xmltie/XmlDocument.h"

namespace {

// Type is left at its default, which the first test shows to be 0. The tests hang the node under a
// parent's pSplitter1 or pSplitter2 and never delete it themselves.
CSplitterLayoutInfo* Leaf(std::vector<std::string> names, int tab = 0) {
    auto* n = new CSplitterLayoutInfo;
    n->PaneNames = std::move(names);
    n->CurrentTab = tab;
    return n;
}

// ToXml hands over an element the caller must free. The printed text also serves the tests below
// as the equality check for whole trees.
std::string Xml(const CSplitterLayoutInfo& node) {
    std::unique_ptr<TiXmlElement> e(node.ToXml("m_SplitterLayout"));
    return Utility::PrintXml(*e);
}

// The root element's name plays no part: "x", "root" and "m_SplitterLayout" are all read. The
// document ends with this call, so the returned node must not depend on it.
CSplitterLayoutInfo Read(const std::string& xml) {
    TiXmlDocument doc;
    EXPECT_TRUE(Utility::ParseXml(xml, doc));
    CSplitterLayoutInfo node;
    EXPECT_TRUE(node.FromXml(doc.RootElement()));
    return node;
}

// The example of the stored form: quotes and instruments left, order panel over
// positions and trades right.
CSplitterLayoutInfo Example() {
    CSplitterLayoutInfo root;
    root.Type = 1;
    // With Type 1 the position is the width of pSplitter1; with Type 2, as in the right half, it
    // is the height of the upper child.
    root.SplitterPos = 420;
    root.pSplitter1 = Leaf({"报价表", "合约列表"});
    auto* right = new CSplitterLayoutInfo;
    right->Type = 2;
    right->SplitterPos = 300;
    right->pSplitter1 = Leaf({"标准下单板"});
    // Tab 1 selects 成交记录; a value other than the default shows that CurrentTab is really written
    // and read.
    right->pSplitter2 = Leaf({"持仓", "成交记录"}, 1);
    root.pSplitter2 = right;
    return root;
}

}  // namespace

TEST(SplitterLayoutInfo, XmlFormElementByElement) {
    // A leaf without panes writes neither PaneNames nor CurrentTab.
    EXPECT_EQ(Xml(CSplitterLayoutInfo()), "<m_SplitterLayout Type=\"0\" />\n");
    const std::string xml = Xml(Example());
    EXPECT_EQ(xml,
              "<m_SplitterLayout Type=\"1\">\n"
              "    <SplitterPos>420</SplitterPos>\n"
              "    <pSplitter1 Type=\"0\">\n"
              "        <PaneNames>\n"
              "            <item>报价表</item>\n"
              "            <item>合约列表</item>\n"
              "        </PaneNames>\n"
              "        <CurrentTab>0</CurrentTab>\n"
              "    </pSplitter1>\n"
              "    <pSplitter2 Type=\"2\">\n"
              "        <SplitterPos>300</SplitterPos>\n"
              "        <pSplitter1 Type=\"0\">\n"
              "            <PaneNames>\n"
              "                <item>标准下单板</item>\n"
              "            </PaneNames>\n"
              "            <CurrentTab>0</CurrentTab>\n"
              "        </pSplitter1>\n"
              "        <pSplitter2 Type=\"0\">\n"
              "            <PaneNames>\n"
              "                <item>持仓</item>\n"
              "                <item>成交记录</item>\n"
              "            </PaneNames>\n"
              "            <CurrentTab>1</CurrentTab>\n"
              "        </pSplitter2>\n"
              "    </pSplitter2>\n"
              "</m_SplitterLayout>\n");
    EXPECT_EQ(Xml(Read(xml)), xml);
}

TEST(SplitterLayoutInfo, ReadingTakesDefaultsForWhatIsMissingOrMalformed) {
    // "abc" and the empty SplitterPos both become 0, the empty item is kept as an empty name, and
    // the XML comment and the unknown element are passed over.
    CSplitterLayoutInfo n = Read("<x Type='abc'><SplitterPos/><PaneNames><item>a</item><item/><!--c--></PaneNames>"
                                 "<pSplitter2 Type='2'><SplitterPos>-5</SplitterPos></pSplitter2><other/></x>");
    EXPECT_EQ(n.Type, 0);
    EXPECT_EQ(n.SplitterPos, 0);
    EXPECT_EQ(n.PaneNames, (std::vector<std::string>{"a", ""}));  // every element of "PaneNames"
    EXPECT_EQ(n.CurrentTab, 0);
    EXPECT_EQ(n.pSplitter1, nullptr);
    ASSERT_NE(n.pSplitter2, nullptr);
    EXPECT_EQ(n.pSplitter2->SplitterPos, -5);  // values stand as read

    // A missing first child must be left out of the XML, not written as an empty leaf, or reading
    // would create a node where there was a null pointer.
    CSplitterLayoutInfo onlySecond;
    onlySecond.Type = 1;
    onlySecond.pSplitter2 = Leaf({"x"});
    const std::string xml = Xml(onlySecond);
    EXPECT_EQ(xml.find("pSplitter1"), std::string::npos);
    EXPECT_EQ(Read(xml).pSplitter1, nullptr);
}

TEST(SplitterLayoutInfo, DeepTreesAreRefused) {
    // Depth counts the root: 2 gives a root holding one pSplitter1. So kMaxDepth levels are still
    // read and one more is refused.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += i ? "<pSplitter1 Type='1'>" : "<root Type='1'>";
        for (int i = depth - 1; i >= 0; --i) s += i ? "</pSplitter1>" : "</root>";
        return s;
    };
    TiXmlDocument doc;
    ASSERT_TRUE(Utility::ParseXml(nested(CSplitterLayoutInfo::kMaxDepth), doc));
    CSplitterLayoutInfo n;
    EXPECT_TRUE(n.FromXml(doc.RootElement()));
    ASSERT_TRUE(Utility::ParseXml(nested(CSplitterLayoutInfo::kMaxDepth + 1), doc));
    // Starts from a filled tree, so that a refused read which had already cleared or replaced part
    // of it would show.
    CSplitterLayoutInfo kept = Example();
    EXPECT_FALSE(kept.FromXml(doc.RootElement()));
    EXPECT_EQ(Xml(kept), Xml(Example()));  // unchanged
}

TEST(SplitterLayoutInfo, CopiesAreDeep) {
    CSplitterLayoutInfo a = Example();
    CSplitterLayoutInfo b(a);
    // If the copy shared its children with a, the leaf in a would now hold three names instead of
    // two.
    b.pSplitter2->pSplitter2->PaneNames.push_back("委托");
    EXPECT_EQ(a.pSplitter2->pSplitter2->PaneNames.size(), 2u);
    // Here b already owns a tree, changed just above; assignment has to replace all of it, the
    // added name included.
    b = a;
    EXPECT_EQ(Xml(b), Xml(a));
    // Self-assignment: freeing the old children before copying them would lose the tree.
    CSplitterLayoutInfo& same = b;
    b = same;
    EXPECT_EQ(Xml(b), Xml(a));
    // The caller owns the clone; cloning null gives null.
    std::unique_ptr<CSplitterLayoutInfo> clone(CSplitterLayoutInfo::Clone(&a));
    EXPECT_EQ(Xml(*clone), Xml(a));
    EXPECT_EQ(CSplitterLayoutInfo::Clone(nullptr), nullptr);
}

TEST(SplitterLayoutInfo, SizesAndTheBestLeaf) {
    CSplitterLayoutInfo root = Example();
    // The right half gets 1000 - 420 = 580 of the width, and its lower leaf 800 - 300 = 500 of the
    // height. A leaf combines the flags of its panes, here into 0x12.
    root.ComputeSizes({{"持仓", CSplitterLayoutInfo::PaneFlagHideTitle}, {"成交记录", 0x10}}, 1000, 800);
    EXPECT_EQ(root.pSplitter1->Width, 420);
    EXPECT_EQ(root.pSplitter2->Width, 580);
    EXPECT_EQ(root.pSplitter2->pSplitter1->Height, 300);
    EXPECT_EQ(root.pSplitter2->pSplitter2->Height, 500);
    EXPECT_EQ(root.pSplitter2->pSplitter2->PaneFlags, 0x12);

    // Width 300 with two tabs against width 150 with one tab, minimum width 100.
    CSplitterLayoutInfo pair;
    pair.Type = 1;
    pair.SplitterPos = 300;
    pair.pSplitter1 = Leaf({"a", "b"});
    pair.pSplitter2 = Leaf({"c"});
    pair.ComputeSizes({}, 450, 100);
    // The higher score wins: 0 for the narrower leaf beats -200 for the one with two tabs. The
    // returned pointer refers to a node inside the tree, so it must not be freed.
    auto [leaf, score] = pair.FindBestLeaf(100, 0);
    EXPECT_EQ(leaf, pair.pSplitter2);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(pair.pSplitter1->FindBestLeaf(100, 0).second, -200);

    pair.pSplitter1->PaneNames = {"x"};
    // Half of 450 gives both leaves 225, with one pane each, so neither scores better. Sizes must
    // be computed again after such a change before leaves are compared.
    pair.SplitterPos = 225;
    pair.ComputeSizes({}, 450, 100);
    EXPECT_EQ(pair.FindBestLeaf(0, 0).first, pair.pSplitter2);  // a tie goes to the right or bottom

    // A split without children holds no leaf to offer, so callers must expect null.
    CSplitterLayoutInfo empty;
    empty.Type = 2;
    EXPECT_EQ(empty.FindBestLeaf(0, 0).first, nullptr);

    std::vector<std::string> names;
    // Names come back only if both the tree and the map have them: 无 is in no leaf, and 合约列表 is
    // not in the map. The numbers do not set the order, since 持仓 has 1 and still comes second.
    root.CollectNames(std::map<std::string, int>{{"持仓", 1}, {"报价表", 2}, {"无", 3}}, names);
    EXPECT_EQ(names, (std::vector<std::string>{"报价表", "持仓"}));
}
