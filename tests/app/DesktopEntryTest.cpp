// The terminal on the desktop: the language of Qt's own dialogs, the program's icon in
// every size and the one product name in every shipped text that names the product.
#include <gtest/gtest.h>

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

// The desktop entry (checked where it is installed, by the install journey) names this
// icon; the desktop picks the size it shows.
TEST(Desktop, TheProgramsIconComesInEverySizeTheDesktopAsksFor) {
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
