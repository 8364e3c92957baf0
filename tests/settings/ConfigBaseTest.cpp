// Constants file, update address and the error shown when the constants cannot be read.
#include "settings/ConfigBase.h"

#include "ConfigTestFixture.h"
#include "platform/TextCodec.h"

using namespace SettingsTest;


using ConfigBaseTest = ProgramFolder;

TEST_F(ConfigBaseTest, ReadsTheShippedConstantsAndTheUpdateAddress) {
    WriteBytes(program / "brokers.xml", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root UpgradeURL=\"http://update/\"/>");
    Reported reported;
    CConfigBase base(true);
    EXPECT_TRUE(reported.messages.empty());
    EXPECT_EQ(base.AppID, "VxTerminal");
    EXPECT_FALSE(base.DefVerFull.empty());
    EXPECT_EQ(base.QtLanguage, "") << "Qt's own dialogs follow the desktop";
    ASSERT_GE(base.ProductShortChinese.size(), 6u);
    EXPECT_EQ(base.ProductShortChinese[0].ProductName, "cu");
    EXPECT_EQ(base.ProductShortChinese[0].Alias, "铜");
    EXPECT_FALSE(base.ProductNameAlias.empty());
    EXPECT_EQ(base.UpgradeURL, "http://update/");
    EXPECT_EQ(base.GetUserFilePath("config.xml"), program / "config.xml");

    CConfigBase copy(false);  // a working copy reads nothing
    EXPECT_EQ(copy.AppID, "");
    EXPECT_TRUE(copy.ProductShortChinese.empty());
}

TEST_F(ConfigBaseTest, AnUnreadableConstantsFileIsReportedAndLeavesEverythingEmpty) {
    for (const std::string& content : {std::string("<root><AppID>x</AppID>"), std::string(),
                                       std::string("<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n")}) {
        if (content.empty()) fs::remove(program.path / "constant.xml");
        else WriteBytes(program / "constant.xml", content);
        Reported reported;
        UseDataFolder();
        CConfigBase base(true);
        ASSERT_EQ(reported.messages.size(), 1u);
        EXPECT_EQ(reported.messages[0].first, "读取系统配置文件失败");
        EXPECT_EQ(reported.messages[0].second, "错误");
        EXPECT_EQ(base.AppID, "");
        EXPECT_EQ(base.UpgradeURL, "");
        // Without an application id the user files go to a fixed folder of their own.
        EXPECT_EQ(base.GetUserFilePath("config.xml"),
                  data / (std::string(Utility::kFallbackAppFolder) + "/config.xml"));
    }
}

TEST_F(ConfigBaseTest, AMissingListIsNoError) {
    WriteBytes(program / "constant.xml",
               Platform::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GB2312\" ?><anything><AppID>App</AppID>"
                                   "<QtLanguage>zh_CN</QtLanguage><ProductShortChinese><x ProductName=\"m\" Alias=\"豆粕\"/><!-- c --></ProductShortChinese>"
                                   "</anything>"));
    Reported reported;
    CConfigBase base(true);
    EXPECT_TRUE(reported.messages.empty());
    EXPECT_EQ(base.AppID, "App");
    EXPECT_EQ(base.QtLanguage, "zh_CN");
    ASSERT_EQ(base.ProductShortChinese.size(), 1u);  // child names are not examined
    EXPECT_EQ(base.ProductShortChinese[0].Alias, "豆粕");
    EXPECT_TRUE(base.ProductNameAlias.empty());
}
