// The settings record: layered loading, every member through a file, migrations, broken
// and interrupted files, copy and compare, the proxy password.
#include "settings/Config.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "ConfigTestFixture.h"
#include "FullDisk.h"
#include "log/LoggerHandleFile.h"
#include "platform/TextCodec.h"
#include "settings/UserFolder.h"
#include "xmltie/TiXmlTie.h"

using namespace SettingsTest;
using VxTest::FullDisk;

namespace {

const std::string kFixtures = std::string(VX_SOURCE_DIR) + "/tests/settings/config_files/";

std::string TieImage(const std::shared_ptr<Utility::TiXmlTieBase>& tie) {
    Utility::TieList one;
    one.push_back(tie);
    std::string text;
    Utility::SaveTiesToString(one, "root", text);
    return text;
}

std::vector<std::string> TieNames(CConfig& c) {
    Utility::TieList ties;
    c.DeclareTies(ties);
    std::vector<std::string> names;
    for (const auto& t : ties) names.push_back(t->name);
    return names;
}

// A settings file with the given root attributes and elements.
std::string SettingsText(const std::string& rootAttributes, const std::string& body) {
    return Platform::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root" + rootAttributes + ">" + body +
                               "</root>\n");
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

using ConfigTest = ProgramFolder;

TEST_F(ConfigTest, FirstStartUsesTheShippedDefaultsAndWritesBothUserFiles) {
    CConfig c(true);
    EXPECT_EQ(c.Version, 250);
    EXPECT_EQ(c.AppID, "VxTerminal");
    EXPECT_EQ(c.m_CurrentCustomGroup, "主力合约");
    ASSERT_EQ(c.m_CustomInstruments.size(), 1u);
    EXPECT_FALSE(c.m_CustomInstruments.At("主力合约").Instruments.empty());
    EXPECT_TRUE(c.m_LocalConditionOrder);  // panel conditional orders work out of the box
    EXPECT_FALSE(c.m_bStopLossToServer);
    EXPECT_TRUE(c.m_bReportSummary);
    Skin::CSkinElement* dialog = nullptr;
    EXPECT_TRUE(c.m_SkinElement.FindChild("dialog", dialog));  // the standard skin
    EXPECT_FALSE(fs::exists(UserFile("config.xml")));
    EXPECT_TRUE(c.GetStartNotices().empty());

    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ModeOf(UserFile("config.xml")), 0600u);
    EXPECT_EQ(ModeOf(UserFile("skin.xml")), 0600u);
    CConfig again(true);
    EXPECT_TRUE(again.IsEqual(c));
    EXPECT_EQ(again.m_SkinElement.m_Children.size(), c.m_SkinElement.m_Children.size());
}

TEST_F(ConfigTest, UserFilesGoToTheDataFolderWhenTheProgramFolderIsReadOnly) {
    UseDataFolder();
    CConfig c(true);
    ASSERT_TRUE(c.Save());
    EXPECT_TRUE(fs::exists(data.path / "VxTerminal" / "config.xml"));
    EXPECT_TRUE(fs::exists(data.path / "VxTerminal" / "skin.xml"));
    EXPECT_FALSE(fs::exists(UserFile("config.xml")));
}

// A user folder that cannot be made is told at start, and a save at exit names it as the
// cause, not the file it could not write.
TEST_F(ConfigTest, AUserFolderThatCannotBeMadeIsToldAtStartAndNamedWhenSavingFails) {
    UseDataFolder();
    WriteBytes(data / "file", "");
    ScopedEnv xdgFile("XDG_DATA_HOME", data / "file");
    const std::string problem = "不能创建用户文件夹 " + data / "file/VxTerminal" + "（" + data / "file" + " 不是文件夹）";
    CConfig c(true);
    EXPECT_EQ(c.GetStartNotices(),
              std::vector<std::string>{"设置无法保存：" + problem +
                                       "。\n问题解决之前，对设置、界面布局和服务器列表的修改都不能保存；"
                                       "问题解决后，设置和界面布局会自动保存。"});
    std::vector<std::string> failures;
    EXPECT_FALSE(c.Save(&failures));
    EXPECT_EQ(failures, (std::vector<std::string>{"保存设置失败: " + problem, "保存配色方案失败: " + problem}));
}

TEST_F(ConfigTest, TheShippedDefaultsHoldEveryMemberInDeclarationOrder) {
    CConfig c(false);
    const std::vector<std::string> names = TieNames(c);
    ASSERT_EQ(names.front(), "Version");
    EXPECT_EQ(names[1], "m_RunTimes");
    EXPECT_EQ(names[names.size() - 2], "m_ChatServerHost");
    EXPECT_EQ(names.back(), "m_HelpNicks");
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_SkinElement"), 0);

    const std::string text = Platform::GbkToUtf8(ReadBytes(program / "config/default.xml"));
    EXPECT_NE(text.find("<root Version=\"250\">"), std::string::npos);
    std::size_t last = 0;
    for (std::size_t i = 1; i < names.size(); ++i) {
        std::size_t at = text.find("\n    <" + names[i]);
        ASSERT_NE(at, std::string::npos) << names[i] << " is missing from config/default.xml";
        EXPECT_GT(at, last) << names[i];
        last = at;
    }
    // It is in the form the record writes, so it loads without surprises.
    CConfig loaded(false);
    ASSERT_TRUE(loaded.LoadFile(program / "config/default.xml"));
    ASSERT_TRUE(loaded.SaveFile(program / "resaved.xml"));
    EXPECT_EQ(ReadBytes(program / "resaved.xml"), ReadBytes(program / "config/default.xml"));
}

TEST_F(ConfigTest, EveryDeclaredMemberRoundTripsThroughAFile) {
    CConfig filled(false);
    std::string error;
    ASSERT_TRUE(filled.LoadFile(kFixtures + "every_member.xml", &error)) << error;

    // The fixture changes every declared member: each tie reads something.
    CConfig fresh(false);
    Utility::TieList loadedTies, freshTies;
    filled.DeclareTies(loadedTies);
    fresh.DeclareTies(freshTies);
    ASSERT_EQ(loadedTies.size(), freshTies.size());
    for (auto a = loadedTies.begin(), b = freshTies.begin(); a != loadedTies.end(); ++a, ++b)
        EXPECT_NE(TieImage(*a), TieImage(*b)) << (*a)->name << " was not read from the fixture";

    ASSERT_TRUE(filled.SaveFile(program / "out.xml"));
    CConfig back(false);
    ASSERT_TRUE(back.LoadFile(program / "out.xml"));
    EXPECT_TRUE(back.IsEqual(filled));
    EXPECT_EQ(back.m_ProxyPassword, "p@ss:/word");
    EXPECT_EQ(back.m_SplitterLayout.pSplitter2->PaneNames[1], "成交记录");
    EXPECT_EQ(ReadBytes(program / "out.xml"), ReadBytes(kFixtures + "every_member.xml"));
}

TEST_F(ConfigTest, AMissingMemberKeepsTheShippedDefault) {
    WriteBytes(UserFile("config.xml"), SettingsText(" Version=\"250\"", "<m_AutoLockTime>9</m_AutoLockTime>"));
    CConfig c(true);
    EXPECT_EQ(c.m_AutoLockTime, 9);
    EXPECT_EQ(c.m_CurrentCustomGroup, "主力合约");
    EXPECT_EQ(c.m_DefaultVolumes.size(), 8u);
}

TEST_F(ConfigTest, Migrations) {
    // What an older version left in the data folder.
    const std::string appData = (data.path / "VxTerminal").string();
    WriteBytes(appData + "/config.xml",
               SettingsText("", "<m_ChatServerHost>from-data-folder</m_ChatServerHost><m_RunTimes>7</m_RunTimes>"));
    const std::string userSkin = "<root type='element'><mine type='int' value='1'/></root>";
    const std::string pane = "<m_PaneConfig><item PaneName=\"竖条下单板\" IsVisible=\"1\"/></m_PaneConfig>";
    const std::string userBody = "<m_AutoLockTime>9</m_AutoLockTime><m_FixPane>1</m_FixPane>"
                                 "<m_bGuideFinished>1</m_bGuideFinished>";
    struct Case {
        std::string attributes, extra;
        bool dataFolderRead, reset;
    } cases[] = {
        {" Version=\"240\"", "", true, true},
        {" Version=\"241\"", pane, false, true},
        {" Version=\"241\"", "", true, false},
        {" Version=\"242\"", "", true, false},
        {" Version=\"243\"", "", false, false},
        {"", "", true, true},  // no version in config.xml, but default.xml says 250: see below
    };
    for (const Case& c : cases) {
        WriteBytes(UserFile("config.xml"), SettingsText(c.attributes, userBody + c.extra));
        WriteBytes(UserFile("skin.xml"), userSkin);
        CConfig config(true);
        const bool noVersion = c.attributes.empty();
        SCOPED_TRACE(c.attributes + c.extra);
        EXPECT_EQ(config.Version, 250);
        if (noVersion) {  // the version of default.xml stands: nothing migrates
            EXPECT_EQ(config.m_ChatServerHost, "");
            EXPECT_EQ(config.m_AutoLockTime, 9);
            continue;
        }
        EXPECT_EQ(config.m_ChatServerHost, c.dataFolderRead ? "from-data-folder" : "");
        EXPECT_EQ(config.m_RunTimes, c.dataFolderRead ? 7 : 0);  // general group survives a reset
        EXPECT_EQ(config.m_AutoLockTime, c.reset ? 0 : 9);     // order group from default.xml
        EXPECT_EQ(config.m_FixPane, !c.reset);                 // layout group from default.xml
        EXPECT_EQ(config.m_bGuideFinished, c.reset ? 0 : 1);
        int mine = 0;
        EXPECT_EQ(config.m_SkinElement.FindInt("mine", mine), !c.reset);  // the standard skin after a reset
    }
}

TEST_F(ConfigTest, Version248RebuildsThePerProductSettings) {
    const std::string useless = "<m_ProductConfig><item><InstrumentID>cu</InstrumentID><DefaultVolume>1</DefaultVolume>"
                                "</item><item><InstrumentID>rb</InstrumentID><DefaultVolume>1</DefaultVolume></item>"
                                "</m_ProductConfig>";
    WriteBytes(UserFile("config.xml"), SettingsText(" Version=\"248\"", useless));
    CConfig c(true);
    ASSERT_EQ(c.m_ProductConfig.size(), 6u);  // the first six short names of the constants
    EXPECT_EQ(c.m_ProductConfig[0].InstrumentID, VxDataType::CVxTypeInstrumentID("cu"));
    EXPECT_EQ(c.m_ProductConfig[0].DefaultVolume.ToString(), "1");
    EXPECT_EQ(c.m_ProductConfig[5].InstrumentID, VxDataType::CVxTypeInstrumentID(c.ProductShortChinese[5].ProductName));

    const std::string useful = "<m_ProductConfig><item><InstrumentID>cu</InstrumentID><DefaultVolume>1</DefaultVolume>"
                               "</item><item><InstrumentID>IF2612</InstrumentID><DefaultVolume>1</DefaultVolume></item>"
                               "<item><InstrumentID>m</InstrumentID><DefaultVolume>2</DefaultVolume></item>"
                               "<item><InstrumentID>y</InstrumentID><DefaultVolume>1</DefaultVolume>"
                               "<ShortCode>DY</ShortCode></item></m_ProductConfig>";
    WriteBytes(UserFile("config.xml"), SettingsText(" Version=\"248\"", useful));
    CConfig kept(true);
    ASSERT_EQ(kept.m_ProductConfig.size(), 3u);
    EXPECT_EQ(kept.m_ProductConfig[0].InstrumentID, VxDataType::CVxTypeInstrumentID("IF2612"));
}

// A second unreadable settings file is kept beside the first one's copy, never over it.
TEST_F(ConfigTest, EachBrokenSettingsFileIsKeptAsBadAndTheDefaultsAreUsed) {
    const std::string broken[] = {
        SettingsText(" Version=\"250\"", "<m_AutoLockTime>9</m_AutoLockTime><unclosed>"),
        Platform::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n"),  // cut after its first line
    };
    const std::string keptAs[] = {".bad", ".bad-2"};
    for (int i = 0; i < 2; ++i) {
        const std::string& content = broken[i];
        SCOPED_TRACE(content);
        LogCapture log;
        WriteBytes(UserFile("config.xml"), content);
        WriteBytes(UserFile("skin.xml"), "<root type='element'><a type='int'");
        CConfig c(true);
        const std::string config = UserFile("config.xml") + keptAs[i], skin = UserFile("skin.xml") + keptAs[i];
        EXPECT_EQ(c.m_AutoLockTime, 0);
        EXPECT_EQ(ReadBytes(config), content);
        EXPECT_FALSE(fs::exists(UserFile("config.xml")));
        EXPECT_TRUE(fs::exists(skin));
        Skin::CSkinElement* dialog = nullptr;
        EXPECT_TRUE(c.m_SkinElement.FindChild("dialog", dialog));
        EXPECT_TRUE(log.Contains(config));
        EXPECT_TRUE(log.Contains(skin));
        // The trader is told at start which file, kept where, and what was reset.
        const std::vector<std::string>& notices = c.GetStartNotices();
        ASSERT_EQ(notices.size(), 2u);
        EXPECT_EQ(notices[0].rfind("设置文件 " + UserFile("config.xml") + " 内容有误（", 0), 0u) << notices[0];
        EXPECT_NE(notices[0].find("），已改名保留为 " + config +
                                  "。\n本次启动使用默认设置：登录选项、界面布局、自选合约、下单及其他选项都恢复为默认值。"),
                  std::string::npos)
            << notices[0];
        EXPECT_EQ(notices[1], "配色方案文件 " + UserFile("skin.xml") + " 内容有误（第 1 行第 25 列: 元素写法有误），已改名保留为 " +
                                  skin + "。\n本次启动使用标准配色方案。");

        ASSERT_TRUE(c.Save());
        EXPECT_EQ(ReadBytes(config), content);  // never overwritten
    }
    EXPECT_EQ(ReadBytes(UserFile("config.xml.bad")), broken[0]) << "the second damaged file replaced the first one's copy";
}

// The saved configurations are their files in the user folder: they stay listed when the
// settings file that named them is set aside or gone, beside the names it holds. Files
// kept aside, folders and names the saving dialog refuses are not listed.
TEST_F(ConfigTest, SavedConfigurationsAreListedFromTheFolder) {
    for (const char* name : {"日内.vxcfg", "夜盘.vxcfg", "a b.vxcfg", "坏.vxcfg.bad", ".vxcfg"}) WriteBytes(UserFile(name), "<root/>");
    fs::create_directory(UserFile("目录.vxcfg"));
    const struct {
        const char* what;
        std::string settings;  // empty: no config.xml
        std::set<std::string> listed;
    } cases[] = {
        {"the settings file set aside", SettingsText(" Version=\"250\"", "<m_SavedConfigs><item>旧</item>"), {"夜盘", "日内"}},
        {"no settings file", "", {"夜盘", "日内"}},
        {"the settings file naming some", SettingsText(" Version=\"250\"", "<m_SavedConfigs><item>旧</item><item>日内</item></m_SavedConfigs>"),
         {"夜盘", "日内", "旧"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(UserFile("config.xml"));
        fs::remove(UserFile("config.xml.bad"));
        if (!c.settings.empty()) WriteBytes(UserFile("config.xml"), c.settings);
        EXPECT_EQ(CConfig(true).m_SavedConfigs, c.listed);
    }
}

// One rule for each file the trader keeps, whatever the file: one that reads but does not
// parse is set aside as .bad and named so; one that cannot be read (a loop of links, which
// root cannot read either, as mode 000 for others) stays where it is, is named as
// unreadable, and nothing is written over it; once it can be read it is kept as it is for
// the next start, and the trader is told.
TEST_F(ConfigTest, AFileThatDoesNotParseIsSetAsideAndOneThatCannotBeReadIsWaitedFor) {
    struct Case {
        const char* name;
        bool skin;
    } cases[] = {{"config.xml", false}, {"skin.xml", true}};
    const std::string kind[] = {"设置文件 ", "配色方案文件 "};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = UserFile(c.name), other = UserFile(c.skin ? "config.xml" : "skin.xml");
        fs::remove(other);
        fs::remove(path);
        fs::create_symlink(path, path);
        {
            CConfig config(true);
            const std::vector<std::string>& notices = config.GetStartNotices();
            ASSERT_EQ(notices.size(), 1u);
            const std::string& told = notices[0];
            EXPECT_EQ(told.rfind(kind[c.skin] + path + " 无法读取（", 0), 0u) << told;
            EXPECT_NE(told.find("该文件保持原样：能读取以前，本次运行不会写入它；能读取以后，下次启动时使用。"), std::string::npos) << told;
            EXPECT_EQ(told.find("内容有误"), std::string::npos) << told;
            EXPECT_FALSE(fs::exists(path + ".bad")) << "an unreadable file was set aside";
            EXPECT_FALSE(config.Save());
            EXPECT_TRUE(fs::is_symlink(path)) << "written over while it could not be read";
            EXPECT_TRUE(config.Files().TakeUntoldFailures().empty()) << "told again at the first save";

            // Mended while the terminal runs: kept as found, for the next start.
            fs::remove(path);
            WriteBytes(path, "<root/>");
            EXPECT_TRUE(config.Files().WriteAgain());
            config.NoteChange();
            config.Save();
            EXPECT_EQ(ReadBytes(path), "<root/>") << "written over once it could be read";
            const std::vector<std::string> found = config.Files().TakeNotices();
            ASSERT_EQ(found.size(), 1u);
            EXPECT_NE(found[0].find(std::string(c.name) + " 启动时无法读取，现在可以读取了。"), std::string::npos) << found[0];
        }
        fs::remove(path);
        WriteBytes(path, "<root><unclosed></root>");
        CConfig config(true);
        ASSERT_EQ(config.GetStartNotices().size(), 1u);
        EXPECT_EQ(config.GetStartNotices()[0].rfind(kind[c.skin] + path + " 内容有误（第 1 行", 0), 0u)
            << config.GetStartNotices()[0];
        EXPECT_EQ(ReadBytes(path + ".bad"), "<root><unclosed></root>");
        fs::remove(path + ".bad");
    }
}

// While the terminal runs its settings are written as they change: only a file whose
// settings changed since it was last read or written, and each change once. A change is
// looked for only once one was noted: an idle terminal compares nothing.
TEST_F(ConfigTest, SaveChangedWritesEachChangeOnce) {
    const std::string config = UserFile("config.xml"), skin = UserFile("skin.xml");
    CConfig c(true);
    c.NoteChange();
    ASSERT_TRUE(c.SaveChanged());
    EXPECT_FALSE(fs::exists(config)) << "nothing changed, yet the settings were written";
    EXPECT_FALSE(fs::exists(skin));

    c.m_AutoLockTime = 7;
    ASSERT_TRUE(c.SaveChanged());
    EXPECT_FALSE(fs::exists(config)) << "a change nobody noted was looked for";
    c.NoteChange();
    ASSERT_TRUE(c.SaveChanged());
    EXPECT_EQ(CConfig(true).m_AutoLockTime, 7);
    EXPECT_FALSE(fs::exists(skin)) << "the colours did not change";
    fs::remove(config);
    c.NoteChange();
    ASSERT_TRUE(c.SaveChanged());
    EXPECT_FALSE(fs::exists(config)) << "a change written already was written again";

    ASSERT_TRUE(c.LoadSkinFile(VX_SOURCE_DIR "/resources/config/skin_dark.xml"));
    c.NoteChange();
    ASSERT_TRUE(c.SaveChanged());
    EXPECT_TRUE(fs::exists(skin));
    EXPECT_FALSE(fs::exists(config));
}

// A save that fails on a full disk is kept by the user folder's door and made again at
// every WriteAgain (the settings timer's tick), whether or not anything changed
// meanwhile, until it lands; the trader is told once what could not be saved and why, not
// at every retry, and again only when saving fails anew after it landed. The log has each
// failure once.
TEST_F(ConfigTest, ASaveThatFailedIsMadeAgainUntilItLandsAndToldOnce) {
    UseDataFolder();
    const fs::path folder = data.path / "VxTerminal";
    fs::create_directories(folder);
    FullDisk disk(folder.string());
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    disk.MakeRoom();
    LogCapture log;
    CConfig c(true);
    Utility::CUserFolder& files = c.Files();
    ASSERT_TRUE(c.GetStartNotices().empty());
    ASSERT_TRUE(c.Save());

    disk.Fill();
    c.m_AutoLockTime = 7;
    c.NoteChange();
    EXPECT_FALSE(c.SaveChanged());
    const std::vector<std::string> told{"保存设置失败: 无法写入 " + (folder / "config.xml").string() + ": 磁盘已满"};
    EXPECT_EQ(files.TakeUntoldFailures(), told);
    EXPECT_FALSE(files.WriteAgain()) << "not made again";
    EXPECT_FALSE(c.SaveChanged());
    EXPECT_TRUE(files.TakeUntoldFailures().empty()) << "told again at a retry";
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), told[0]), 1) << "logged at every retry";

    disk.MakeRoom();
    EXPECT_TRUE(files.WriteAgain());
    EXPECT_TRUE(c.SaveChanged());
    EXPECT_EQ(CConfig(true).m_AutoLockTime, 7) << "the change was lost";
    EXPECT_TRUE(files.TakeUntoldFailures().empty());

    disk.Fill();
    c.m_AutoLockTime = 9;
    c.NoteChange();
    EXPECT_FALSE(c.SaveChanged());
    EXPECT_EQ(files.TakeUntoldFailures(), told) << "a new failure after a save landed was not told";
    disk.MakeRoom();
    EXPECT_TRUE(files.WriteAgain());
}

// A disk that is full at start is told as a folder that cannot be written is, and a save
// failing for it later is not told a second time.
TEST_F(ConfigTest, AFullDiskAtStartIsToldAsAnUnwritableFolderIs) {
    UseDataFolder();
    const fs::path folder = data.path / "VxTerminal";
    fs::create_directories(folder);
    FullDisk disk(folder.string());
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    CConfig c(true);
    const std::string problem = "不能写入用户文件夹 " + folder.string() + "（" + folder.string() + " 所在的磁盘已满）";
    EXPECT_EQ(c.GetStartNotices(),
              std::vector<std::string>{"设置无法保存：" + problem +
                                       "。\n问题解决之前，对设置、界面布局和服务器列表的修改都不能保存；"
                                       "问题解决后，设置和界面布局会自动保存。"});
    c.m_AutoLockTime = 7;
    c.NoteChange();
    EXPECT_FALSE(c.SaveChanged());
    EXPECT_TRUE(c.Files().TakeUntoldFailures().empty()) << "told again";
    std::vector<std::string> failures;
    EXPECT_FALSE(c.Save(&failures));
    EXPECT_EQ(failures, (std::vector<std::string>{"保存设置失败: 无法写入 " + (folder / "config.xml").string() + ": 磁盘已满",
                                                  "保存配色方案失败: 无法写入 " + (folder / "skin.xml").string() + ": 磁盘已满"}));
    disk.MakeRoom();
    EXPECT_TRUE(c.Files().WriteAgain());
    EXPECT_EQ(CConfig(true).m_AutoLockTime, 7);
}

// A damaged shipped default.xml is logged and shown; what was logged while the settings
// loaded reaches the log file once it starts.
TEST_F(ConfigTest, ADamagedShippedDefaultFileIsToldAndTheStartUpWarningsReachTheLogFile) {
    WriteBytes(program / "config/default.xml", Platform::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root><m_"));
    WriteBytes(UserFile("config.xml"), "<root><unclosed>");
    Reported reported;
    CConfig c(true);
    ASSERT_EQ(reported.messages.size(), 1u);
    EXPECT_EQ(reported.messages[0].first, "读取默认设置文件 config/default.xml 失败, 部分设置使用程序内置的值");
    EXPECT_EQ(reported.messages[0].second, "错误");

    TempDir logs;
    VxLog::StartFileLog((logs / "vxclient.log"), VxLog::CLogger::GetInstance());
    const std::string log = ReadBytes(logs / "vxclient.log");
    EXPECT_NE(log.find("默认设置文件无法读取"), std::string::npos) << log;
    EXPECT_NE(log.find("config/default.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("已改名保留为 " + UserFile("config.xml.bad")), std::string::npos) << log;
}

TEST_F(ConfigTest, AnInterruptedSaveLeavesThePreviousFile) {
    LogCapture log;
    CConfig c(true);
    ASSERT_TRUE(c.Save());
    const std::string before = ReadBytes(UserFile("config.xml"));

    c.m_ChatServerHost.assign(200000, 'x');
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 65536;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = c.Save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(UserFile("config.xml")), before);
    EXPECT_TRUE(log.Contains("保存设置失败"));
}

TEST_F(ConfigTest, CopyAndCompare) {
    CConfig live(true);
    ASSERT_TRUE(live.LoadFile(kFixtures + "every_member.xml"));
    CConfig copy(false);
    EXPECT_FALSE(copy.IsEqual(live));
    copy.CopyFrom(live);
    EXPECT_TRUE(copy.IsEqual(live));
    EXPECT_EQ(copy.m_ProxyPassword, live.m_ProxyPassword);
    EXPECT_TRUE(copy.m_SkinElement.m_Children.empty());  // the skin and the constants do not travel
    EXPECT_EQ(copy.AppID, "");

    copy.m_FixPane = !copy.m_FixPane;
    EXPECT_FALSE(copy.IsEqual(live));
    EXPECT_FALSE(copy.IsEqual(live, &CConfig::DeclareLayoutTies));
    EXPECT_TRUE(copy.IsEqual(live, &CConfig::DeclareOrderTies));
    copy.CopyFrom(live, &CConfig::DeclareLayoutTies);
    EXPECT_TRUE(copy.IsEqual(live));

    // The skin group travels only when asked for (named snapshots).
    copy.CopyFrom(live, &CConfig::DeclareSkinTies);
    EXPECT_TRUE(copy.IsEqual(live, &CConfig::DeclareSkinTies));
    EXPECT_FALSE(copy.m_SkinElement.m_Children.empty());
}

TEST_F(ConfigTest, TheProxyPasswordIsStoredOnlyObfuscated) {
    CConfig c(true);
    c.m_ProxyPassword = "secret密码";
    ASSERT_TRUE(c.Save());
    const std::string bytes = Platform::GbkToUtf8(ReadBytes(UserFile("config.xml")));
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    EXPECT_NE(bytes.find("<m_ProxyPassword>vxobf1:"), std::string::npos);
    EXPECT_EQ(CConfig(true).m_ProxyPassword, "secret密码");

    // A plain value written by an older version is read, and stored obfuscated next time.
    WriteBytes(UserFile("config.xml"), SettingsText(" Version=\"250\"", "<m_ProxyPassword>old</m_ProxyPassword>"));
    CConfig old(true);
    EXPECT_EQ(old.m_ProxyPassword, "old");
    ASSERT_TRUE(old.Save());
    EXPECT_EQ(Platform::GbkToUtf8(ReadBytes(UserFile("config.xml"))).find(">old<"), std::string::npos);
}
