// What a trader's machine lacks does not keep anything from the trader, or is told with
// what to do: with the temporary folder on a full disk the log-in's 交易通知 box and a
// report are shown all the same (the report says its files could not be written), and a
// desktop without a font for Chinese is told at start, naming the package to install.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Desk.h"
#include "FullDisk.h"
#include "Trader.h"
#include "app/shell/DesktopIdentity.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogReport.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;
namespace fs = std::filesystem;

TEST(Machine, TheTradingNoticesAndAReportAreShownWithTheTemporaryFolderOnAFullDisk) {
    Desk desk;
    const std::string temp = desk.Home() + "/full-tmp";
    fs::create_directories(temp);
    VxTest::FullDisk disk(temp);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    desk.SetTerminalEnvironment("TMPDIR", temp);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        // The simulated broker's trading notice of the day, at the log-in.
        HWND notice = trader.App().m_pDlgHTML->m_hWnd;
        EXPECT_TRUE(trader.WaitFor(
            [&] {
                return IsWindowVisible(notice) && Trader::Text(GetDlgItem(notice, 1224)).find("模拟交易通知") != std::string::npos;
            },
            30000))
            << "the 交易通知 box did not show the day's notice: " << Trader::Text(GetDlgItem(notice, 1224));
        EXPECT_EQ(Trader::Text(notice), "交易通知");
        trader.Picture(notice, "trading-notice-on-a-full-temporary-folder");
        trader.ClickButton(notice, "关闭");

        // Today's report: shown, saying that its files could not be written.
        trader.ChooseMenu({"系统", "交易报告", "交易及账户报告..."});
        HWND report = trader.App().m_pDlgReport->m_hWnd;
        EXPECT_TRUE(trader.WaitFor([&] { return IsWindowVisible(report); }, 5000)) << "no report dialog";
        trader.ClickButton(report, "生成报告");
        HWND page = GetDlgItem(report, 8001);
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(page).find("期末权益") != std::string::npos; }, 20000))
            << Trader::Text(page);
        EXPECT_NE(Trader::Text(page).find("报告文件无法写入临时文件夹"), std::string::npos) << Trader::Text(page);
        trader.Picture(report, "report-on-a-full-temporary-folder");
        trader.CloseMessages();
        trader.Quit();
    }));
}

// Only a font without Chinese: the start says so on standard error and in the log, with
// the package that scripts/install-deps.sh installs for it.
TEST(Machine, ADesktopWithoutAFontForChineseIsToldWhichPackageToInstall) {
    const std::string latin = "/usr/share/fonts/truetype/dejavu";
    if (!fs::is_directory(latin)) GTEST_SKIP() << "no " << latin << " to stand for a desktop's only fonts";
    std::string deps;
    ASSERT_TRUE(Platform::ReadWholeFile(VX_SOURCE_DIR "/scripts/install-deps.sh", deps));
    EXPECT_NE(deps.find(std::string(" ") + AppShell::kChineseFontPackage + " "), std::string::npos)
        << "install-deps.sh does not install the package the terminal names";

    // With the desktop's fonts, nothing is said.
    std::string log;
    {
        Desk fonts;
        EXPECT_TRUE(fonts.RunTerminal([](Trader& trader) {
            ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.LoginDialog()) != FALSE; }));
        }));
        Platform::ReadWholeFile(fonts.UserFile("vxclient.log"), log);  // none when nothing was logged
        EXPECT_EQ(log.find("没有能显示中文的字体"), std::string::npos) << log;
    }

    Desk desk;
    const std::string config = desk.Home() + "/fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" << latin
                          << "</dir><cachedir>" << desk.Home() << "/fontconfig-cache</cachedir></fontconfig>\n";
    desk.SetTerminalEnvironment("FONTCONFIG_FILE", config);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.LoginDialog()) != FALSE; }));
    }));
    ASSERT_TRUE(Platform::ReadWholeFile(desk.UserFile("vxclient.log"), log));
    EXPECT_NE(log.find(std::string("没有能显示中文的字体，界面上的中文都会显示为方框。请安装 ") + AppShell::kChineseFontPackage +
                       "：sudo apt-get install " + AppShell::kChineseFontPackage),
              std::string::npos)
        << log;
}

}  // namespace
