// Faults of a trader's set-up, told on screen with their cause: a damaged settings file
// (kept as config.xml.bad, the defaults in its place), a server list with a typo (the
// file, the line and the fault, and whether to quit; never saved over, the shipped servers
// offered in place of the trader's own), a server list without a server (told, the
// shipped servers offered and saved back), and a home in which the user folder cannot be
// made (nothing will be saved, and why), at start and again at the end; settings kept
// while the terminal runs, so that a killed one loses none, also when the disk was full
// for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Desk.h"
#include "FullUserFolder.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "settings/Folders.h"
#include "views/ViewOrderAlive.h"

namespace {

using namespace Journey;
namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::string text;
    Platform::ReadWholeFile(path, text);
    return text;
}

::testing::AssertionResult Shown(const Desk& desk, const std::string& box) {
    for (const std::string& shown : desk.ShownBoxes())
        if (shown == box) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "not shown: " << box << "\nshown:";
    for (const std::string& shown : desk.ShownBoxes()) failure << "\n  " << shown;
    return failure;
}

// Each damaged file is told with the line and column of its fault.
TEST(Setup, ADamagedSettingsFileIsToldAtStartAndKeptAsBad) {
    Desk desk;
    const std::string config = desk.UserFile("config.xml"), skin = desk.UserFile("skin.xml");
    const std::string broken =
        "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root Version=\"250\">\n<m_AutoLockTime>9</m_AutoLockTime>\n"
        "<m_RunTimes>3</m_RunTime>\n</root>\n";
    const std::string brokenSkin = "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<root>\n  <child name=\"dialog>\n</root>\n";
    ASSERT_TRUE(Platform::WriteFileAtomic(config, broken));
    ASSERT_TRUE(Platform::WriteFileAtomic(skin, brokenSkin));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.Quit();
    }));
    EXPECT_TRUE(Shown(desk, "警告: 设置文件 " + config + " 内容有误（第 4 行第 14 列: 结束标记与开始标记不符），已改名保留为 " +
                                config + ".bad。\n本次启动使用默认设置：登录选项、界面布局、自选合约、下单及其他选项都恢复为默认值。"));
    EXPECT_TRUE(Shown(desk, "警告: 配色方案文件 " + skin + " 内容有误（第 3 行第 10 列: 元素写法有误），已改名保留为 " + skin +
                                ".bad。\n本次启动使用标准配色方案。"));
    EXPECT_EQ(ReadText(config + ".bad"), broken);
    EXPECT_EQ(ReadText(skin + ".bad"), brokenSkin);
    EXPECT_TRUE(fs::exists(config)) << "the defaults are saved at the end";
}

TEST(Setup, AServerListWithATypoNamesTheFileTheLineAndTheFault) {
    Desk desk;
    // The trader left out a quote on the list's third line.
    const std::string list = desk.ProgramFolder() + "/brokers.xml";
    std::string text = Platform::GbkToUtf8(ReadText(list));
    const std::size_t at = text.find("Hide=\"0\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "Hide=\"0");
    ASSERT_TRUE(Platform::WriteFileAtomic(list, Platform::Utf8ToGbk(text)));
    // The trader answers "确定": the terminal ends by itself.
    EXPECT_TRUE(desk.RunTerminal([](Trader&) {}));
    ASSERT_FALSE(desk.ShownBoxes().empty());
    EXPECT_EQ(desk.ShownBoxes().front().rfind("错误: 读取服务器配置失败:\n" + list + ": 第 3 行第 106 列: 属性写法有误\n\n该文件已改名保留为 " +
                                                  list + ".bad",
                                              0),
              0u)
        << desk.ShownBoxes().front();
}

// The entries of the login box's server choice.
std::vector<std::string> ServerChoice(Trader& trader) {
    Platform::CComboBox servers(Platform::GetDlgItem(trader.LoginDialog(), CDialogLogin::IDC_SERVER));
    std::vector<std::string> entries;
    for (int i = 0; i < servers.GetCount(); ++i) entries.push_back(servers.GetLBText(i));
    return entries;
}

// The trader's own server list has a typo: it is set aside as brokers.xml.bad, said so,
// and the shipped server offered. The trader goes on (取消), opens the server dialog and
// presses 确定: nothing is asked, the file set aside stays as it was, and the next start
// offers the shipped server without a word, and logs in.
TEST(Setup, AServerListWithATypoIsSetAsideAndTheShippedServerOffered) {
    Desk desk;
    // The program folder is made as an installed copy's: the trader's files are kept apart.
    ASSERT_TRUE(Platform::WriteFileAtomic(desk.ProgramFolder() + "/" + Utility::kInstalledMarker, "installed\n"));
    const std::string folder = desk.Home() + "/.local/share/VxTerminal", own = folder + "/brokers.xml";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    std::string text = Platform::GbkToUtf8(ReadText(desk.ProgramFolder() + "/brokers.xml"));
    const std::size_t at = text.find("Hide=\"0\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "Hide=\"0");
    const std::string typo = Platform::Utf8ToGbk(text);
    ASSERT_TRUE(Platform::WriteFileAtomic(own, typo, nullptr, 0600));
    const std::string told = "错误: 读取服务器配置失败:\n" + own + ": 第 3 行第 106 列: 属性写法有误\n\n该文件已改名保留为 " + own +
                             ".bad；现在列出随程序提供的服务器 (" + desk.ProgramFolder() + "/brokers.xml)。\n\n是否退出程序？";
    const std::vector<std::string> offered{"模拟期货-本机模拟", "代理及服务器配置..."};
    // The trader goes on: 取消 where the terminal asks whether to quit.
    desk.AnswerStartBoxes([](const Box& box) { return box.text.find("是否退出程序") != std::string::npos ? Platform::IDCANCEL : Platform::IDOK; });

    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(trader.LoginDialog()) != Platform::FALSE; }));
        EXPECT_EQ(ServerChoice(trader), offered);
        trader.WhenDialog([&](HWND dialog) {
            Platform::CComboBox brokers(Platform::GetDlgItem(dialog, CDialogServerConfig::IDC_BROKER));
            EXPECT_EQ(brokers.GetCount(), 1) << "the shipped broker is shown";
            trader.ClickButton(dialog, "确定");
        });
        const std::size_t boxes = trader.Boxes().size();
        trader.ChooseInCombo(Platform::GetDlgItem(trader.LoginDialog(), CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        EXPECT_EQ(trader.Boxes().size(), boxes) << "asked to save a list nobody changed: " << trader.Boxes().back().text;
        EXPECT_EQ(ServerChoice(trader), offered);
        trader.ClickButton(trader.LoginDialog(), "退出");
    }));
    EXPECT_EQ(ReadText(own + ".bad"), typo) << "the trader's list was not kept";
    EXPECT_TRUE(Shown(desk, told));

    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(trader.LoginDialog()) != Platform::FALSE; }));
        EXPECT_EQ(ServerChoice(trader), offered);
        trader.LogIn();
        trader.Quit();
    }));
    EXPECT_EQ(ReadText(own + ".bad"), typo);
    EXPECT_EQ(std::count(desk.ShownBoxes().begin(), desk.ShownBoxes().end(), told), 1) << "told once, at the start that set it aside";
}

// The installed copy's own server list reads but lists no server ("<root />", as an
// earlier version wrote it into traders' folders): the terminal says so, in a box that
// asks nothing, and offers the shipped server, with which the trader logs in by keys
// alone. The server dialog's 确定 saves the shipped server back: the next start offers
// it without a word.
TEST(Setup, AServerListWithoutAServerOffersTheShippedOneWhichLogsInByKeys) {
    Desk desk;
    ASSERT_TRUE(Platform::WriteFileAtomic(desk.ProgramFolder() + "/" + Utility::kInstalledMarker, "installed\n"));
    const std::string folder = desk.Home() + "/.local/share/VxTerminal", own = folder + "/brokers.xml";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(Platform::WriteFileAtomic(own, "<root />\n", nullptr, 0600));
    const std::vector<std::string> offered{"模拟期货-本机模拟", "代理及服务器配置..."};

    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(login) != Platform::FALSE; }));
        EXPECT_EQ(ServerChoice(trader), offered);
        ASSERT_EQ(Platform::GetFocus(), Platform::GetDlgItem(login, CDialogLogin::IDC_USER));
        trader.Type("000001");
        trader.Press(Platform::VK_RETURN);
        trader.Type("123456");
        trader.Press(Platform::VK_RETURN);
        trader.ReachTheTradingScreen();
        trader.Quit();
    }));
    EXPECT_TRUE(Shown(desk, "提示: 服务器配置中没有服务器:\n" + own + "\n\n现在列出随程序提供的服务器 (" +
                                desk.ProgramFolder() + "/brokers.xml)。要保留它们，请在“代理及服务器配置...”中点“确定”保存。"));
    EXPECT_EQ(ReadText(own), "<root />\n") << "the list was written without the trader's word";

    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(trader.LoginDialog()) != Platform::FALSE; }));
        trader.WhenDialog([&](HWND dialog) { trader.ClickButton(dialog, "确定"); });
        trader.ChooseInCombo(Platform::GetDlgItem(trader.LoginDialog(), CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        ASSERT_FALSE(trader.Boxes().empty());
        EXPECT_EQ(trader.Boxes().back().text,
                  "服务器配置文件中没有服务器:\n" + own + "\n\n保存后登录时列出这里的服务器。\n是否保存？");
        EXPECT_EQ(ServerChoice(trader), offered);
        trader.ClickButton(trader.LoginDialog(), "退出");
    }));
    const std::size_t told = desk.ShownBoxes().size();
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(trader.LoginDialog()) != Platform::FALSE; }));
        EXPECT_EQ(ServerChoice(trader), offered);
        trader.LogIn();
        trader.Quit();
    }));
    EXPECT_EQ(ReadText(own), ReadText(desk.ProgramFolder() + "/brokers.xml")) << "not the shipped list saved back";
    EXPECT_EQ(std::count_if(desk.ShownBoxes().begin() + static_cast<std::ptrdiff_t>(told), desk.ShownBoxes().end(),
                            [](const std::string& box) { return box.find("没有服务器") != std::string::npos; }),
              0)
        << "told again after the list was saved back";
}

// Settings made since the first start outlive a terminal killed (kill -9, a crash, the
// power lost): they are written within seconds of the change, not only at the end.
TEST(Setup, SettingsMadeSinceTheFirstStartOutliveAKilledTerminal) {
    Desk desk;
    const std::string config = desk.UserFile("config.xml");
    ASSERT_FALSE(fs::exists(config)) << "not a first start";
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn("000002", "123456");  // the login box keeps the user code ("保存账号")
        EXPECT_TRUE(trader.WaitFor([&] { return ReadText(config).find(">000002<") != std::string::npos; }, 10000))
            << "the settings were not written while the terminal ran";
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(trader.LoginDialog()) != Platform::FALSE; }));
        EXPECT_EQ(Platform::GetDlgItemText(trader.LoginDialog(), CDialogLogin::IDC_USER), "000002");
        trader.ClickButton(trader.LoginDialog(), "退出");
    }));
}

// A setting changed while the user folder's disk is full: the trader is told once, in the
// message box, what was not saved and why; once there is room it is saved by itself, so
// a terminal killed then keeps it. A disk full at start is told as a folder that cannot
// be written is.
TEST(Setup, ASettingChangedOnAFullDiskIsSavedOnceThereIsRoomAndOutlivesAKill) {
    Desk desk;
    // The user folder is the data folder of an installed copy, on a disk of its own.
    FullUserFolder user(desk);
    if (!user.Mounted()) GTEST_SKIP() << user.Why();
    VxTest::FullDisk& disk = user.Disk();
    const std::string& folder = user.Folder();
    const std::string config = folder + "/config.xml";
    const std::string full = "不能写入用户文件夹 " + folder + "（" + folder + " 所在的磁盘已满）";
    auto cancelButtonShown = [](Trader& trader) {
        trader.ShowPane("未成交单");
        return Platform::IsWindowVisible(Platform::GetDlgItem(trader.App().m_pViewOrderAlive->m_hWnd, 3502)) != Platform::FALSE;
    };

    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(cancelButtonShown(trader));
        trader.AskDesk("FillDisk");
        HWND options = trader.OpenOptions({"撤单及改单", "常规"});
        HWND hide = Trader::FindChildByText(options, "隐藏撤单按钮");
        ASSERT_NE(hide, 0) << "the page did not show";
        trader.Click(hide);
        trader.ClickButton(options, "确定");
        EXPECT_TRUE(trader.WaitForMessage("没有保存", 10000)) << "the failed save was not told";
        const std::string head = "保存失败: 以下内容没有保存:\n";
        const std::string configLine = "保存设置失败: 无法写入 " + config + ": 磁盘已满\n";
        const std::string skinLine = "保存配色方案失败: 无法写入 " + folder + "/skin.xml: 磁盘已满\n";
        const std::string end = "\n问题解决后（腾出磁盘空间，或改正上面所说的文件或文件夹的权限），程序会自动保存，不再另行提示。";
        trader.Wait(5000);  // the save is made again meanwhile, and fails again
        // What the windows keep in the colour scheme (the lists' fonts) is saved with the
        // first change as well: in the same box, or in one box of its own. The two files
        // are told in the order their failed writes came back, which on a loaded machine
        // (the sanitizers) need not be the order of the changes, since the windows give the
        // scheme at a moment of their own; a second box can stack behind the first. Each
        // file is told once: every box shown is read, and they hold exactly the two files.
        const std::vector<std::string> boxes = trader.ReadMessages();
        for (int i = 0; i < 4 && !trader.ShownMessage().empty(); ++i) trader.CloseMessages();
        if (boxes.size() == 1) {
            EXPECT_TRUE(boxes[0] == head + configLine + skinLine + end || boxes[0] == head + skinLine + configLine + end)
                << boxes[0];
        } else {
            EXPECT_EQ(std::multiset<std::string>(boxes.begin(), boxes.end()),
                      (std::multiset<std::string>{head + configLine + end, head + skinLine + end}))
                << "a file told twice, or not at all";
        }
        EXPECT_EQ(ReadText(config).find("<m_bHideCancelButton>1<"), std::string::npos);
        trader.AskDesk("MakeRoom");
        EXPECT_TRUE(trader.WaitFor([&] { return ReadText(config).find("<m_bHideCancelButton>1<") != std::string::npos; }, 10000))
            << "not saved once there was room";
        trader.AskDesk(kKillTerminal);
    }));

    disk.Fill();
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        EXPECT_FALSE(cancelButtonShown(trader)) << "the setting was lost";
        EXPECT_EQ(trader.ShownMessage(), "");
        trader.AskDesk("MakeRoom");
        trader.Quit();
    }));
    EXPECT_TRUE(Shown(desk, "警告: 设置无法保存：" + full +
                                "。\n问题解决之前，对设置、界面布局和服务器列表的修改都不能保存；问题解决后，设置和界面布局会自动保存。"));
    EXPECT_EQ(std::count_if(desk.ShownBoxes().begin(), desk.ShownBoxes().end(),
                            [](const std::string& box) { return box.find("保存失败") != std::string::npos; }),
              0)
        << "the end could not save";
}

TEST(Setup, AHomeWithoutRoomForTheUserFolderIsToldAtStartAndAtTheEnd) {
    Desk desk(Desk::InstalledWithoutBroker());
    if (!desk.CanInstall()) return;
    const Desk::CommandOutput install = desk.Install();
    ASSERT_EQ(install.status, 0) << install.text;
    // The trader's data folder may not be written by the trader.
    const std::string share = desk.Home() + "/.local/share";
    ASSERT_EQ(desk.RunAsTrader("chmod a-w '" + share + "'").status, 0);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        ASSERT_TRUE(trader.WaitFor([&] { return Platform::IsWindowVisible(trader.LoginDialog()) != Platform::FALSE; }));
        // The exit's box is answered 取消: there is still no room.
        trader.AnswerBoxes([](const Box& box) { return box.caption == "保存失败" ? Platform::IDCANCEL : Platform::IDOK; });
    }));
    const std::string cause = "不能创建用户文件夹 " + share + "/VxTerminal（在 " + share + " 中没有写入权限）";
    EXPECT_TRUE(Shown(desk, "警告: 设置无法保存：" + cause +
                                "。\n问题解决之前，对设置、界面布局和服务器列表的修改都不能保存；问题解决后，设置和界面布局会自动保存。"));
    ASSERT_FALSE(desk.ShownBoxes().empty());
    const std::string end = desk.ShownBoxes().back();
    EXPECT_EQ(end.rfind("保存失败: 退出时以下内容没有保存，磁盘上仍是之前保存的内容:\n", 0), 0u) << end;
    for (const char* unsaved : {"设置（config.xml）", "配色方案（skin.xml）", "合约及费率缓存（datas.xml）"})
        EXPECT_NE(end.find("\n" + std::string(unsaved) + "：本次运行中的修改都没有保存（" + cause + "）\n"), std::string::npos)
            << unsaved << " in " << end;
}

}  // namespace
