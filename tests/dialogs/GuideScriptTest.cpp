// The guide script and its flags: reading the script, collecting the flags of ticked
// choices, choosing the next page, and applying settings and skin flag files in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs/data/GuideScript.h"
#include "settings/Config.h"
#include "settings/Folders.h"

namespace {

// Gives each test an empty module folder of its own with a config subfolder, so that scripts and
// flag files are looked up there.
class GuideFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at once apart. The trailing slash matters,
        // as paths are built by plain concatenation.
        folder = ::testing::TempDir() + "vxguide_" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder + "config");
        Utility::SetModuleFolder(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder + "config/" + name) << text; }

    std::string folder;
};

// The path to "expert" needs both x and y and stands before the unconditional one to "basic".
// "fast" appears under two pages with different flags, so a lookup has to match page and item.
const char kScript[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<guide startpage="start">
  <pagepath>
    <!-- a comment is no path -->
    <item from="start" to="expert"><with><item>x</item><item>y</item></with></item>
    <item from="start" to="basic"/>
    <item from="basic" to="end" finish="1"/>
    <item from="expert" to="end" finish="true"/>
  </pagepath>
  <flagset>
    <item page="start" item="fast"><set><item>x</item><item>y</item><item>x</item></set></item>
    <item page="start" item="sound"><set><item>y</item></set></item>
    <item page="other" item="fast"><set><item>z</item></set></item>
  </flagset>
</guide>)";

}  // namespace

TEST_F(GuideFolder, PathsFollowTheCollectedFlags) {
    Write("GuideScript.xml", kScript);
    CGuideScript script;
    ASSERT_TRUE(script.Load(Utility::GetModulePath("config/GuideScript.xml")));
    EXPECT_EQ(script.startPage, "start");
    ASSERT_EQ(script.paths.size(), 4u);
    EXPECT_TRUE(script.paths[2].finish);
    EXPECT_FALSE(script.paths[3].finish);  // "true" is not the number 1
    ASSERT_EQ(script.flagsets.size(), 3u);

    std::set<std::string> collected;
    std::set<std::string> ticked{"sound"};
    // Collecting moves the ticks into flags: "sound" adds y, and ticked is emptied for the next
    // page.
    script.CollectFlags("start", ticked, collected);
    EXPECT_TRUE(ticked.empty());
    EXPECT_EQ(collected, (std::set<std::string>{"y"}));
    ASSERT_NE(script.NextPath("start", collected), nullptr);
    // With y alone the "expert" path lacks x, so the unconditional path is taken.
    EXPECT_EQ(script.NextPath("start", collected)->to, "basic");

    ticked = {"fast", "unknown"};
    // The y from the first call stays in collected, and "unknown" matches no flagset item and adds
    // nothing.
    script.CollectFlags("start", ticked, collected);
    EXPECT_EQ(collected, (std::set<std::string>{"x", "y"}));  // a flag listed twice counts once
    // Both paths from "start" fit now; the one listed first is expected.
    EXPECT_EQ(script.NextPath("start", collected)->to, "expert");
    EXPECT_EQ(script.NextPath("end", collected), nullptr);
    EXPECT_EQ(script.NextPath("", collected), nullptr);

    // An unreadable script leaves the one read before.
    Write("GuideScript.xml", "<guide startpage=");
    EXPECT_FALSE(script.Load(Utility::GetModulePath("config/GuideScript.xml")));
    EXPECT_EQ(script.startPage, "start");
}

TEST_F(GuideFolder, FlagFilesApplyInNameOrder) {
    Write("F_a.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?><root><m_bPromptTrade>1</m_bPromptTrade>"
                     "<m_AutoLockTime>60</m_AutoLockTime></root>");
    Write("F_b.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?><root><m_AutoLockTime>120</m_AutoLockTime></root>");
    Write("F_broken.xml", "<root><m_bPromptOrder>");
    Write("skin_dark.xml", "<?xml version=\"1.0\"?><root type=\"element\"><dark type=\"int\" value=\"1\"/></root>");
    Write("SKIN_Blue.xml", "<?xml version=\"1.0\"?><root type=\"element\"><blue type=\"int\" value=\"2\"/></root>");

    EXPECT_TRUE(IsSkinFlag("SKIN_Blue"));
    EXPECT_FALSE(IsSkinFlag("skin"));
    // An ordinary flag gets the F_ prefix, while a skin flag is already the file's base name.
    EXPECT_EQ(GuideFlagFile("a"), folder + "config/F_a.xml");
    EXPECT_EQ(GuideFlagFile("skin_dark"), folder + "config/skin_dark.xml");

    CConfig config(false);
    config.m_bPromptOrder = true;
    config.m_bPromptTrade = false;
    // "b" is passed before "a" to show that the order given doesn't matter.
    const int applied =
        ApplyGuideFlags({"b", "a", "broken", "missing", "skin_dark", "SKIN_Blue", "../F_a", "skin_none"}, config);
    // a, b, skin_dark and SKIN_Blue count; the malformed file and the three names without a file
    // do not.
    EXPECT_EQ(applied, 4);
    // F_b.xml has no m_bPromptTrade, so the value from F_a.xml survives it.
    EXPECT_TRUE(config.m_bPromptTrade);
    EXPECT_EQ(config.m_AutoLockTime, 120);  // b after a
    EXPECT_TRUE(config.m_bPromptOrder);     // no file holds it
    int value = 0;
    // Upper case sorts before lower case, so skin_dark comes last, and its element replaces the
    // blue one instead of merging with it.
    EXPECT_TRUE(config.m_SkinElement.FindInt("dark", value));  // skin_dark after SKIN_Blue
    EXPECT_FALSE(config.m_SkinElement.FindInt("blue", value));
}
