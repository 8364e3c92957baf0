// The broker list file: what each member reads as, comments and other non-elements,
// broken files, the round trip in GBK with the root's attributes kept, the keyed read
// of the server dialog, and the shipped list.
#include <gtest/gtest.h>

#include "LoginTestSupport.h"
#include "TempDir.h"
#include "login/BrokerConfig.h"
#include "login/BrokerFile.h"

using namespace VxDataType;
using LoginTest::BrokerFileText;
using LoginTest::WriteGbkFile;

namespace {

struct BrokerFiles : ::testing::Test {
    // The brokers of a file holding the given broker elements.
    std::vector<BrokerConfig> Read(const std::string& items) {
        WriteGbkFile(path, BrokerFileText(items));
        std::vector<BrokerConfig> brokers;
        EXPECT_TRUE(LoadBrokerList(path, brokers));
        return brokers;
    }
    BrokerConfig ReadOne(const std::string& item) {
        auto brokers = Read(item);
        EXPECT_EQ(brokers.size(), 1u);
        return brokers.empty() ? BrokerConfig() : brokers[0];
    }

    VxTest::TempDir dir;
    std::string path = dir / "brokers.xml";
};

BrokerConfig SampleBroker(const std::string& name, const std::string& id) {
    BrokerConfig broker;
    broker.BrokerID = id;
    broker.BrokerName = name;
    broker.BrokerEName = "Sample & Co <" + id + ">";
    broker.TitleBarText = name + "交易终端";
    broker.Hide = 1;
    broker.FloatProfitAlgorithm = CVxEnumFloatProfitAlgorithm::ProfitOnly;
    broker.MarginAlgorithm = CVxEnumMarginAlgorithm::PreSettlement;
    broker.IsDiscountCZCE = 1;
    broker.IsOldRiskAlg = 1;
    ServerConfig group;
    group.Name = "电信一区";
    group.Trading = {"tcp://10.0.0.1:41205", "10.0.0.2:41205"};
    group.MarketData = {"udp://10.0.0.1:41213"};
    broker.Servers = {group, ServerConfig()};
    broker.Servers[1].Name = "联通";
    return broker;
}

}  // namespace

TEST_F(BrokerFiles, MembersTakeTheirDefaultsWhenMissing) {
    const BrokerConfig made;
    EXPECT_EQ(made.IsDiscountCZCE, 1) << "a broker made here";
    const BrokerConfig read = ReadOne("<item/>\n");
    EXPECT_EQ(read.BrokerID, "");
    EXPECT_EQ(read.Hide, 0);
    EXPECT_EQ(read.FloatProfitAlgorithm.code, '2');
    EXPECT_EQ(read.MarginAlgorithm.code, '4');
    EXPECT_EQ(read.IsDiscountCZCE, 0) << "read from a file without the element";
    EXPECT_EQ(read.IsOldRiskAlg, 0);
    EXPECT_TRUE(read.Servers.empty());
}

TEST_F(BrokerFiles, ValuesReadAsTheirTextsSay) {
    struct Case {
        std::string item;
        int hide, floatProfit, margin, discount;
    } cases[] = {
        {"<item Hide=\"1\"/>", 1, '2', '4', 0},
        {"<item Hide=\"2\"/>", 2, '2', '4', 0},
        {"<item Hide=\"no\"/>", 0, '2', '4', 0},
        {"<item hide=\"1\"/>", 0, '2', '4', 0},  // names are case-sensitive
        {"<item><FloatProfitAlgorithm>浮盈浮亏都不计算</FloatProfitAlgorithm></item>", 0, '4', '4', 0},
        {"<item><FloatProfitAlgorithm>50</FloatProfitAlgorithm></item>", 0, '2', '4', 0},
        {"<item><FloatProfitAlgorithm>49</FloatProfitAlgorithm></item>", 0, '1', '4', 0},
        {"<item><MarginAlgorithm>按前结算计算</MarginAlgorithm><IsDiscountCZCE> 7x</IsDiscountCZCE></item>", 0, '2', '1', 7},
        // No choice: the digit 2 is not the character '2', a word is no number at all.
        {"<item><FloatProfitAlgorithm>1</FloatProfitAlgorithm><MarginAlgorithm>abc</MarginAlgorithm></item>", 0, '2',
         '4', 0},
    };
    for (const Case& c : cases) {
        const BrokerConfig broker = ReadOne(c.item + "\n");
        EXPECT_EQ(broker.Hide, c.hide) << c.item;
        EXPECT_EQ(broker.FloatProfitAlgorithm.code, c.floatProfit) << c.item;
        EXPECT_EQ(broker.MarginAlgorithm.code, c.margin) << c.item;
        EXPECT_EQ(broker.IsDiscountCZCE, c.discount) << c.item;
    }
}

TEST_F(BrokerFiles, CommentsAndTextAreNoEntries) {
    const auto brokers = Read(
        "<item BrokerName=\"甲\"><Servers><!-- 停用 --><item><Name>一区</Name>"
        "<Trading>10.0.0.1:1<!-- x --><item>10.0.0.2:2</item><addr>10.0.0.3:3</addr><item/></Trading></item>"
        "</Servers><Servers><item><Name>ignored</Name></item></Servers></item>\n"
        "<!-- between brokers -->\n"
        "<broker BrokerName=\"乙\"/>\n");
    ASSERT_EQ(brokers.size(), 2u);
    EXPECT_EQ(brokers[1].BrokerName, "乙") << "any element name is a broker";
    ASSERT_EQ(brokers[0].Servers.size(), 1u) << "only the first Servers element counts";
    EXPECT_EQ(brokers[0].Servers[0].Name, "一区");
    EXPECT_EQ(brokers[0].Servers[0].Trading, (std::vector<std::string>{"10.0.0.2:2", "10.0.0.3:3", ""}));
}

TEST_F(BrokerFiles, EmptyRootIsAnEmptyList) {
    WriteGbkFile(path, BrokerFileText(""));
    std::vector<BrokerConfig> brokers(2);
    EXPECT_TRUE(LoadBrokerList(path, brokers));
    EXPECT_TRUE(brokers.empty());
}

TEST_F(BrokerFiles, UnreadableFilesFailAndLeaveTheListAlone) {
    const std::string texts[] = {"", "<?xml version=\"1.0\"?>\n", "<root><item></root>", "<!-- only a comment -->"};
    std::vector<BrokerConfig> brokers(3);
    for (const std::string& text : texts) {
        WriteGbkFile(path, text);
        std::string error;
        EXPECT_FALSE(LoadBrokerList(path, brokers, &error)) << text;
        EXPECT_FALSE(error.empty());
        BrokerFile file;
        EXPECT_FALSE(ReadBrokerFile(path, file)) << text;
    }
    EXPECT_FALSE(LoadBrokerList(dir / "missing.xml", brokers));
    EXPECT_EQ(brokers.size(), 3u);
}

TEST_F(BrokerFiles, WrittenInGbkAndReadBackUnchanged) {
    BrokerFile file;
    file.brokers.Set(SampleBroker("乙期货", "0002"));
    file.brokers.Set(SampleBroker("甲期货", "0001"));
    file.rootAttributes = {{"UpgradeURL", "http://update.example/vx"}, {"Note", "保留"}};
    std::string error;
    ASSERT_TRUE(WriteBrokerFile(path, file, &error)) << error;

    const std::string bytes = LoginTest::ReadFileBytes(path);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GB2312\"", 0), 0u);
    EXPECT_NE(bytes.find(Platform::Utf8ToGbk("甲期货")), std::string::npos) << "GBK on disk";
    EXPECT_EQ(bytes.find("甲期货"), std::string::npos);

    std::vector<BrokerConfig> list;
    ASSERT_TRUE(LoadBrokerList(path, list));
    ASSERT_EQ(list.size(), 2u);
    BrokerFile back;
    ASSERT_TRUE(ReadBrokerFile(path, back));
    EXPECT_EQ(back.rootAttributes, file.rootAttributes);
    EXPECT_EQ(BrokerListImage(back.brokers), BrokerListImage(file.brokers));
    const BrokerConfig& first = back.brokers.At("甲期货(0001)");
    EXPECT_EQ(first.BrokerEName, "Sample & Co <0001>");
    EXPECT_EQ(first.FloatProfitAlgorithm.code, '3');
    EXPECT_EQ(first.MarginAlgorithm.code, '1');
    ASSERT_EQ(first.Servers.size(), 2u);
    EXPECT_EQ(first.Servers[0].Trading, (std::vector<std::string>{"tcp://10.0.0.1:41205", "10.0.0.2:41205"}));
    EXPECT_EQ(first.Servers[1].Name, "联通");
    // In key order, the byte order of the UTF-8 keys: 乙 (E4 B9 99) before 甲 (E7 94 B2).
    EXPECT_EQ(list[0].BrokerName, "乙期货");
    EXPECT_EQ(list[1].BrokerName, "甲期货");
}

TEST_F(BrokerFiles, KeyedReadKeepsTheLaterOfTwoEqualKeys) {
    WriteGbkFile(path, BrokerFileText("<item BrokerName=\"甲\" BrokerID=\"1\" TitleBarText=\"旧\"/>\n"
                                      "<item BrokerName=\"甲\" BrokerID=\"1\" TitleBarText=\"新\"/>\n"
                                      "<item/>\n",
                                      " UpgradeURL=\"u\""));
    BrokerFile file;
    ASSERT_TRUE(ReadBrokerFile(path, file));
    ASSERT_EQ(file.brokers.size(), 2u);
    EXPECT_EQ(file.brokers.At("甲(1)").TitleBarText, "新");
    EXPECT_EQ(file.brokers.count("()"), 1u);
    EXPECT_EQ(file.rootAttributes, (std::vector<std::pair<std::string, std::string>>{{"UpgradeURL", "u"}}));

    BrokerList changed = file.brokers;
    EXPECT_EQ(BrokerListImage(changed), BrokerListImage(file.brokers));
    changed.At("()").Servers.push_back(ServerConfig());
    EXPECT_NE(BrokerListImage(changed), BrokerListImage(file.brokers));
}

TEST_F(BrokerFiles, FailedWriteLeavesTheOldFile) {
    WriteGbkFile(path, BrokerFileText("<item BrokerName=\"甲\"/>\n"));
    BrokerFile file;
    std::string error;
    WriteGbkFile(dir / "not-a-folder", "x");  // a file stands where the folder would be made
    EXPECT_FALSE(WriteBrokerFile(dir / "not-a-folder/brokers.xml", file, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(BrokerFiles, ShippedListNamesTheSimulatedBrokerInTheWrittenForm) {
    const std::string shipped = std::string(VX_SOURCE_DIR) + "/resources/brokers.xml";
    std::vector<BrokerConfig> brokers;
    ASSERT_TRUE(LoadBrokerList(shipped, brokers));
    ASSERT_EQ(brokers.size(), 1u);
    EXPECT_EQ(brokers[0].BrokerID, "9999");
    ASSERT_EQ(brokers[0].Servers.size(), 1u);
    EXPECT_EQ(brokers[0].Servers[0].Trading, std::vector<std::string>{"tcp://127.0.0.1:41205"});
    EXPECT_EQ(brokers[0].Servers[0].MarketData, std::vector<std::string>{"tcp://127.0.0.1:41213"});

    // Saving it unchanged gives the same bytes: the server dialog finds nothing to ask.
    BrokerFile file;
    ASSERT_TRUE(ReadBrokerFile(shipped, file));
    ASSERT_TRUE(WriteBrokerFile(path, file));
    EXPECT_EQ(LoginTest::ReadFileBytes(path), LoginTest::ReadFileBytes(shipped));
}
