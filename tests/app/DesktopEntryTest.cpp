// The terminal on the desktop: the language of Qt's own dialogs, the desktop entry
// (valid by desktop-file-validate, with the product's name and the shipped icon) and the
// one product name in every shipped text that names the product.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/shell/DesktopIdentity.h"
#include "platform/TextCodec.h"
#include "settings/ProductName.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of a key of the desktop entry's main group.
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::string();
}

TEST(Desktop, QtsOwnDialogsFollowTheConstantsElseAChineseDesktop) {
    struct Case {
        const char* configured;
        const char* desktop;
        const char* expected;
    };
    const Case cases[] = {
        {"", "zh_CN", "zh_CN"}, {"", "zh_TW", "zh_TW"}, {"", "en_US", ""},    {"", "", ""},
        {"zh_CN", "en_US", "zh_CN"}, {"zh_CN", "", "zh_CN"}, {"zh_TW", "zh_CN", "zh_TW"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppShell::QtTranslationLocale(c.configured, c.desktop), c.expected) << c.configured << "|" << c.desktop;
}

TEST(Desktop, TheDesktopEntryIsValidAndNamesTheProductAndItsIcon) {
    const std::string path = VX_DESKTOP_ENTRY;
    ASSERT_TRUE(fs::exists(path)) << path;
    // desktop-file-validate (desktop-file-utils) prints nothing for a valid entry.
    FILE* check = popen(("desktop-file-validate '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(check, nullptr);
    std::string report;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, check)) report += buffer;
    const int status = pclose(check);
    EXPECT_EQ(status, 0) << "desktop-file-validate is installed (desktop-file-utils) and accepts the entry\n" << report;
    EXPECT_EQ(report, "");

    const std::string entry = ReadText(path);
    EXPECT_EQ(EntryValue(entry, "Name"), Utility::kProductName);
    EXPECT_EQ(EntryValue(entry, "Icon"), AppShell::kDesktopEntry);
    EXPECT_EQ(fs::path(EntryValue(entry, "Exec")).filename(), "vxterminal");
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        EXPECT_TRUE(fs::exists(fs::path(VX_SOURCE_DIR) / "resources/icons/hicolor" / (side + "x" + side) / "apps" /
                               (std::string(AppShell::kDesktopEntry) + ".png")))
            << size;
    }
}

// The lock screen, the About box and the shipped broker's title bar name the product as
// the title bar, the exit question and the desktop entry do.
TEST(Desktop, ShippedTextsNameTheProductTheOneWay) {
    const fs::path resources = fs::path(VX_SOURCE_DIR) / "resources";
    const std::string name = Utility::kProductName;
    const std::string lock = ReadText(resources / "ui/dialogs/8200.xml");
    EXPECT_NE(lock.find("text=\"" + name + "已被锁定"), std::string::npos);
    const std::string about = ReadText(resources / "ui/dialogs/9000.xml");
    EXPECT_NE(about.find("caption=\"关于 " + name + "\""), std::string::npos);
    EXPECT_NE(about.find("text=\"" + name + "\""), std::string::npos);
    const std::string brokers = Platform::GbkToUtf8(ReadText(resources / "brokers.xml"));
    EXPECT_NE(brokers.find("TitleBarText=\"" + name + " - "), std::string::npos);
    for (const std::string* text : {&lock, &about, &brokers}) EXPECT_EQ(text->find("VxTerminal"), std::string::npos);
}

}  // namespace
