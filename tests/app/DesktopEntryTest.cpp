// The terminal on the desktop: the language of Qt's own dialogs, the program's icon in
// every size and the one product name in every shipped text that names the product.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "app/shell/DesktopIdentity.h"
#include "platform/ui/Application.h"
#include "platform/ui/Shell.h"
#include "settings/ConfigBase.h"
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

TEST(Desktop, QtsOwnDialogsAreChineseWhateverTheDesktopsLanguage) {
    struct Case {
        const char* configured;
        const char* desktop;
        const char* expected;
    };
    const Case cases[] = {
        {"", "zh_CN", "zh_CN"}, {"", "zh_TW", "zh_TW"}, {"", "en_US", "zh_CN"}, {"", "", "zh_CN"}, {"", "de_DE", "zh_CN"},
        {"zh_CN", "en_US", "zh_CN"}, {"zh_CN", "", "zh_CN"}, {"zh_TW", "zh_CN", "zh_TW"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppShell::QtTranslationLocale(c.configured, c.desktop), c.expected) << c.configured << "|" << c.desktop;
}

// On a desktop in English, Qt's own dialogs are in Chinese as the program's texts are, and
// a file dialog proposing a name opens in the user's documents folder, not in the folder
// the program was started from.
TEST(Desktop, AFileDialogOnAnEnglishDesktopIsChineseAndOpensInTheDocumentsFolder) {
    const VxTest::TempDir home;
    fs::create_directory(home.path / "Documents");
    const VxTest::ScopedEnv h("HOME", home.path.string()), config("XDG_CONFIG_HOME", home / ".config"),
        all("LC_ALL", ""), messages("LC_MESSAGES", ""), language("LANGUAGE", ""), lang("LANG", "en_US.UTF-8");
    ASSERT_TRUE(Platform::InitUiApplication());
    const CConfigBase constants(false);  // no language named: the desktop's decides
    AppShell::PrepareDesktop(constants);

    QString folder;
    QStringList buttons;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        folder = dialog->directory().absolutePath();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
        dialog->reject();
    });
    poll.start(50);
    Platform::CFileDialog save(Platform::FALSE, "csv", "委托.csv", Platform::OFN_OVERWRITEPROMPT, "CSV 文件 (*.csv)|*.csv|", 0);
    EXPECT_EQ(save.DoModal(), Platform::IDCANCEL);
    EXPECT_EQ(folder.toStdString(), (home.path / "Documents").string());
    EXPECT_TRUE(buttons.join("|").contains(QStringLiteral("取消"))) << buttons.join("|").toStdString();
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
