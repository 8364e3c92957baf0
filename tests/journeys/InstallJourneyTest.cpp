// The trader's own installed copy, as the README has it: "cmake --install build --prefix
// ~/.local" run by the trader's own (unprivileged) user installs exactly the programs and
// the shipped files, marked as an installed copy, with commands on the PATH and a desktop
// entry (valid by desktop-file-validate) that names the installed command; the installed
// program says its version. Run from its program folder, which its user may write, it
// saves an edited server list in the user folder and logs in with it; the next install
// (an update) leaves the trader's list and the program folder as they were. An install
// that stops on the way leaves the earlier one as it was; the uninstall keeps the
// trader's files unless asked. An install over a copy that kept the trader's files beside
// the programs moves them to the user folder first.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Desk.h"
#include "PortHold.h"
#include "ShippedPortsLock.h"
#include "TempDir.h"
#include "Trader.h"
#include "app/shell/DesktopIdentity.h"
#include "app/shell/VxManager.h"
#include "login/BrokerFile.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "settings/ProductName.h"

namespace {

using namespace Journey;
using namespace Platform;
namespace fs = std::filesystem;

// What a command printed (standard output and error) and its exit status.
struct Output {
    std::string text;
    int status = -1;
};

Output RunCommand(const std::string& command) {
    Output out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out.text += buffer;
    out.status = ::pclose(pipe);
    return out;
}

// Every file below the folder (links as files), as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory() || entry.is_symlink()) files.insert(entry.path().lexically_relative(folder).string());
    return files;
}

// The value of a key of the desktop entry's main group.
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return std::string();
}

std::string ReadText(const fs::path& path) {
    std::string text;
    Platform::ReadWholeFile(path.string(), text);
    return text;
}

// Whether something on this machine listens at the loopback port.
bool Listening(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return open;
}

// Opens a cell of an address list for editing with a double click and types over it.
void EditCell(Trader& trader, ListCtrl::CListImpl& list, const std::string& column, const std::string& text) {
    const RECT cell = Trader::CellRect(list, 0, column);
    trader.DoubleClickAt(list.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    HWND editor = GetFocus();
    ASSERT_TRUE(IsChild(list.m_hWnd, editor)) << "no editor in the cell " << column;
    trader.Press(VK_END);
    trader.Press(VK_HOME, MOD_SHIFT);
    trader.Type(text);
    trader.Press(VK_RETURN);
}

// The text with every run of white space (CMake folds long messages) as one space.
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space) line += c;
        else if (!line.empty() && line.back() != ' ') line += ' ';
    }
    return line;
}

// Every file below the folder (links as themselves) with its mode and bytes: two equal
// pictures mean nothing there was added, removed or rewritten.
std::map<std::string, std::string> Picture(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::ostringstream kept;
        kept << std::oct << static_cast<unsigned>(entry.symlink_status().permissions()) << " ";
        if (entry.is_symlink()) kept << "-> " << fs::read_symlink(entry.path()).string();
        else if (!entry.is_directory()) kept << ReadText(entry.path());
        files[entry.path().lexically_relative(folder).string()] = kept.str();
    }
    return files;
}

// The listing a trader would look at: mode, size and name a line.
std::string Listing(const fs::path& folder) {
    std::ostringstream out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const bool file = entry.is_regular_file() && !entry.is_symlink();
        out << std::oct << static_cast<unsigned>(entry.symlink_status().permissions()) << std::dec << " "
            << (file ? std::to_string(entry.file_size()) : entry.is_symlink() ? "link" : "folder") << " "
            << entry.path().lexically_relative(folder).string() << "\n";
    }
    return out.str();
}

TEST(Install, TheTradersOwnInstallKeepsTheTradersServerListAcrossAnUpdate) {
    Desk::Options options;
    options.installed = true;
    Desk desk(options);
    if (!desk.CanInstall()) return;
    const fs::path prefix = desk.Home() + "/.local";
    const fs::path program = desk.ProgramFolder();
    const Desk::CommandOutput install = desk.Install();
    ASSERT_EQ(install.status, 0) << install.text;
    // The commands are named with their path: the bin folder the install just made is not
    // on the PATH before the next login.
    EXPECT_NE(install.text.find("Start the simulated broker before logging in, with: " + (prefix / "bin/vxsimbroker").string() +
                                " --data " + desk.Home() + "/.local/share/vxsimbroker\n"),
              std::string::npos)
        << install.text;
    EXPECT_NE(install.text.find((prefix / "bin").string() + " is not on this shell's PATH"), std::string::npos)
        << install.text;
    // By the trader's own user, not root, who may write into the program folder.
    struct stat made {};
    ASSERT_EQ(::stat(program.c_str(), &made), 0);
    EXPECT_NE(made.st_uid, 0u) << "the install ran as root";
    EXPECT_EQ(desk.RunAsTrader("test -w '" + program.string() + "'").status, 0);

    // Exactly the programs, the shipped files (not the developers' notes beside them), the
    // mark of an installed copy, the commands, the entry and the icons (once: the program
    // folder's "icons" is a link to them).
    const fs::path resources = fs::path(VX_SOURCE_DIR) / "resources";
    std::set<std::string> shipped;
    for (const std::string& file : FilesBelow(resources)) {
        if (file == "CMakeLists.txt" || fs::path(file).extension() == ".md") continue;
        shipped.insert((file.rfind("icons/", 0) == 0 ? "share/" : "lib/vxterminal/") + file);
    }
    for (const char* program : {"vxterminal", "vxsimbroker", "ThostApi.so", "vxterminal.installed", "icons"})
        shipped.insert(std::string("lib/vxterminal/") + program);
    for (const char* command : {"vxterminal", "vxsimbroker"}) shipped.insert(std::string("bin/") + command);
    shipped.insert("share/applications/vxterminal.desktop");
    EXPECT_EQ(FilesBelow(prefix), shipped);
    EXPECT_EQ(fs::read_symlink(program / "icons"), "../../share/icons");
    EXPECT_EQ(::access((program / "brokers.xml").c_str(), R_OK), 0);

    // The desktop entry is valid and names the installed command and the shipped icon.
    const fs::path entryPath = prefix / "share/applications/vxterminal.desktop";
    const Output check = RunCommand("desktop-file-validate '" + entryPath.string() + "'");
    EXPECT_EQ(check.status, 0) << "desktop-file-validate (desktop-file-utils) accepts the entry\n" << check.text;
    EXPECT_EQ(check.text, "");
    const std::string entry = ReadText(entryPath);
    const std::string command = (prefix / "bin/vxterminal").string();
    EXPECT_EQ(EntryValue(entry, "Exec"), command);
    EXPECT_EQ(EntryValue(entry, "TryExec"), command);
    EXPECT_EQ(EntryValue(entry, "Name"), Utility::kProductName);
    EXPECT_EQ(EntryValue(entry, "Icon"), AppShell::kDesktopEntry);
    EXPECT_EQ(fs::read_symlink(command), "../lib/vxterminal/vxterminal");

    // The command on the PATH says what it is.
    const Desk::CommandOutput version = desk.RunAsTrader("'" + command + "' --version");
    EXPECT_EQ(version.status, 0) << version.text;
    EXPECT_EQ(version.text.rfind(std::string(Utility::kProductName) + " (vxterminal) 版本:", 0), 0u) << version.text;

    const auto installed = Picture(program);
    std::printf("the program folder as installed:\n%s", Listing(program).c_str());

    // The installed program, from a program folder its user may write: the trader points
    // the shipped server at the desk's broker through the server dialog, then logs in
    // with it.
    const std::string trade = std::to_string(desk.TradePort()), md = std::to_string(desk.MdPort());
    std::optional<VxTest::ShippedPortsLock> shippedPorts(std::in_place);
    const bool shippedPortFree = !Listening(41205);
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(login); }, 10000));
        if (shippedPortFree) {
            // Nobody serves the shipped server here: the trader is told how to start the
            // simulated broker, in one line, with the data folder that keeps its days.
            trader.TypeLogin("000001", "123456");
            ASSERT_TRUE(trader.WaitForMessage("vxsimbroker", 20000)) << trader.ShownMessage();
            EXPECT_EQ(trader.ShownMessage(), "提示: 本机的服务器没有运行：使用模拟柜台时，请先在终端中运行 " +
                                                 program.string() + "/vxsimbroker --data " + desk.Home() +
                                                 "/.local/share/vxsimbroker，再登录。");
            ASSERT_TRUE(trader.WaitForMessage("连接服务器超时！", 30000));
            trader.CloseMessages();
        }
        trader.WhenDialog([&](HWND dialog) {
            CDialogServerConfig* servers = trader.App().m_pDlgLogin->GetRunningServerDialog();
            ASSERT_TRUE(servers && servers->m_hWnd == dialog);
            CDialogServerConfig& config = *servers;
            EditCell(trader, config.GetTradingList(), "端口", trade);
            EditCell(trader, config.GetMarketDataList(), "端口", md);
            trader.ClickButton(dialog, "确定");
        });
        trader.ChooseInCombo(GetDlgItem(login, CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        ASSERT_EQ(trader.Boxes().size(), 1u);
        EXPECT_EQ(trader.Boxes().back().text, "服务器配置已发生改动，是否保存？");
        trader.LogIn("000001", "123456");
        // Run as another user (root's trader is "nobody"), the terminal says whose broker
        // it logs in to, and logs in only once the trader agreed.
        if (::geteuid() == 0) {
            ASSERT_EQ(trader.Boxes().size(), 2u);
            EXPECT_EQ(trader.Boxes().back().text.rfind("本机 127.0.0.1:" + trade + " 上的服务器是另一个用户（root）运行的", 0),
                      0u)
                << trader.Boxes().back().text;
        }
        trader.Quit();
    }));
    shippedPorts.reset();

    // The edited list is the trader's own, in the user folder; the program folder is as
    // installed although its user could write there.
    BrokerFile own;
    ASSERT_TRUE(ReadBrokerFile(desk.UserFile("brokers.xml"), own));
    ASSERT_EQ(own.brokers.size(), 1u);
    const BrokerConfig& broker = own.brokers.begin()->second;
    ASSERT_EQ(broker.Servers.size(), 1u);
    EXPECT_EQ(broker.Servers[0].Trading, std::vector<std::string>{"tcp://127.0.0.1:" + trade});
    EXPECT_EQ(broker.Servers[0].MarketData, std::vector<std::string>{"tcp://127.0.0.1:" + md});
    EXPECT_TRUE(fs::exists(desk.UserFile("config.xml")));
    EXPECT_EQ(Picture(program), installed) << "the run wrote into the installed copy";
    const std::string saved = ReadText(desk.UserFile("brokers.xml"));

    // The update: the same install again replaces nothing of the trader's. (An earlier
    // version installed the developers' notes too: the update does not keep them.)
    ASSERT_EQ(desk.RunAsTrader("cp '" VX_SOURCE_DIR "/resources/ui/dialogs/README.md' '" + (program / "ui/dialogs").string() +
                               "/'")
                  .status,
              0);
    const Desk::CommandOutput update = desk.Install();
    ASSERT_EQ(update.status, 0) << update.text;
    EXPECT_EQ(Picture(program), installed) << "the update changed the program folder";
    std::printf("the program folder after the update:\n%s", Listing(program).c_str());
    EXPECT_EQ(ReadText(desk.UserFile("brokers.xml")), saved) << "the update replaced the trader's server list";

    // The updated copy logs in with the trader's list.
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn("000001", "123456");
        trader.Quit();
    }));
}

// An install that stops on the way (here: an icon it may not write) leaves the earlier
// install as it was and working, with nothing half made beside it; the next one goes
// through. The README's uninstall removes the programs, the commands, the entry and the
// icons and keeps the trader's files, unless asked to remove them too.
TEST(Install, AnInstallStoppedMidwayLeavesTheEarlierOneAndTheUninstallKeepsTheTradersFiles) {
    Desk desk(Desk::InstalledWithoutBroker());
    if (!desk.CanInstall()) return;
    const fs::path prefix = desk.Home() + "/.local";
    const fs::path program = desk.ProgramFolder();
    const Desk::CommandOutput first = desk.Install();
    ASSERT_EQ(first.status, 0) << first.text;
    const std::set<std::string> installed = FilesBelow(prefix);
    // The earlier version's own file, told apart from this version's.
    ASSERT_EQ(desk.RunAsTrader("echo 'an earlier version' >> '" + (program / "vxterminal.installed").string() + "'").status, 0);
    const auto earlier = Picture(program);

    // The earlier version's icon, in a folder the install may not write.
    const fs::path icons = prefix / "share/icons/hicolor/48x48/apps";
    ASSERT_EQ(desk.RunAsTrader("cd '" + icons.string() + "' && echo 'an earlier icon' > vxterminal.png && chmod a-w .").status,
              0);
    const Desk::CommandOutput stopped = desk.Install();
    EXPECT_NE(stopped.status, 0) << stopped.text;
    EXPECT_NE(OneLine(stopped.text).find("Cannot install " + (icons / "vxterminal.png").string() + ":"), std::string::npos)
        << "the file is not named\n" << stopped.text;
    EXPECT_NE(OneLine(stopped.text).find("before it replaced the program folder " + program.string() +
                                         ": an earlier install there is as it was."),
              std::string::npos)
        << stopped.text;
    EXPECT_TRUE(Picture(program) == earlier) << "the stopped install changed the earlier program folder";
    EXPECT_EQ(FilesBelow(prefix), installed) << "the stopped install left something beside the earlier one";
    const Desk::CommandOutput runs = desk.RunAsTrader("'" + (prefix / "bin/vxterminal").string() + "' --version");
    EXPECT_EQ(runs.status, 0) << runs.text;

    ASSERT_EQ(desk.RunAsTrader("chmod u+w '" + icons.string() + "'").status, 0);
    const Desk::CommandOutput again = desk.Install();
    ASSERT_EQ(again.status, 0) << again.text;
    EXPECT_EQ(ReadText(program / "vxterminal.installed"), ReadText(fs::path(VX_SOURCE_DIR) / "packaging/vxterminal.installed"));
    EXPECT_EQ(FilesBelow(prefix), installed);

    // An install killed between its two renames left the program folder aside as .old and
    // none in its place: the next install gives it its name back and goes through.
    ASSERT_EQ(desk.RunAsTrader("mv '" + program.string() + "' '" + program.string() + ".old'").status, 0);
    // Where the name cannot be given back (the folder holding it may not be written), the
    // install says so and installs nothing: the folder stays aside, to be named next time.
    const std::string lib = program.parent_path().string();
    ASSERT_EQ(desk.RunAsTrader("chmod a-w '" + lib + "'").status, 0);
    const Desk::CommandOutput held = desk.Install();
    ASSERT_EQ(desk.RunAsTrader("chmod u+w '" + lib + "'").status, 0);
    EXPECT_NE(held.status, 0) << held.text;
    EXPECT_NE(OneLine(held.text).find("Cannot give the program folder an earlier install left as " + program.string() +
                                      ".old its name " + program.string() + " back"),
              std::string::npos)
        << held.text;
    EXPECT_NE(OneLine(held.text).find("nothing was installed."), std::string::npos) << held.text;
    EXPECT_TRUE(fs::is_directory(program.string() + ".old") && !fs::exists(program)) << held.text;
    const Desk::CommandOutput mended = desk.Install();
    ASSERT_EQ(mended.status, 0) << mended.text;
    EXPECT_NE(OneLine(mended.text).find("Restored the program folder an earlier install left as " + program.string() + ".old"),
              std::string::npos)
        << mended.text;
    EXPECT_EQ(FilesBelow(prefix), installed) << mended.text;

    // The trader's files stay through the uninstall, named, unless asked to go: the
    // terminal's and the days of a broker run.sh --ports started.
    const std::string user = desk.Home() + "/.local/share/VxTerminal", days = desk.Home() + "/.local/share/vxsimbroker-41305-41313";
    ASSERT_EQ(desk.RunAsTrader("mkdir -p '" + user + "' '" + days + "' && echo settings > '" + user + "/config.xml' && echo day > '" +
                               days + "/day'")
                  .status,
              0);
    const std::string uninstall = "'" VX_SOURCE_DIR "/scripts/uninstall.sh' '" + prefix.string() + "'";
    const Desk::CommandOutput removed = desk.RunAsTrader(uninstall);
    EXPECT_EQ(removed.status, 0) << removed.text;
    EXPECT_EQ(FilesBelow(prefix), (std::set<std::string>{"share/VxTerminal/config.xml", "share/vxsimbroker-41305-41313/day"}))
        << removed.text;
    EXPECT_NE(OneLine(removed.text).find("Kept your files (the terminal's settings, server list and logs; the simulated broker's days): " +
                                         user + " " + days + "; --with-my-files removes them."),
              std::string::npos)
        << removed.text;
    ASSERT_EQ(desk.Install().status, 0);
    const Desk::CommandOutput all = desk.RunAsTrader(uninstall + " --with-my-files");
    EXPECT_EQ(all.status, 0) << all.text;
    EXPECT_NE(all.text.find("Removed: " + days + "\n"), std::string::npos) << all.text;
    EXPECT_EQ(::testing::PrintToString(FilesBelow(prefix)), "{}") << all.text;
}

// The install cannot remove the program folder it replaced: a folder in it that the
// installing user may not write (root's, where the trader is another user), holding a
// file. The install ends well with the new program folder in place (the file kept in it),
// and names what stays and what to do; the next install passes over what stays and goes
// through. The uninstall removes what it can, names what it could not, and warns of the
// install's broker running.
TEST(Install, AFolderTheInstallCannotRemoveIsNamedAndBlocksNoLaterInstall) {
    Desk desk(Desk::InstalledWithoutBroker());
    if (!desk.CanInstall()) return;
    const fs::path prefix = desk.Home() + "/.local";
    const fs::path program = desk.ProgramFolder();
    const fs::path old = program.string() + ".old";
    ASSERT_EQ(desk.Install().status, 0);
    const fs::path locked = program / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "held") << "held\n";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_NE(desk.RunAsTrader("rm -rf '" + locked.string() + "'").status, 0) << "the trader may remove it";

    const std::string told = "The install is done, but the program folder it replaced (or one an earlier install "
                             "left) could not be removed: " +
                             old.string() + ". This user may not remove what these folders in it hold: " +
                             (old / "locked").string() + " (owner ";
    for (const char* round : {"the install that replaces it", "the next install"}) {
        SCOPED_TRACE(round);
        const Desk::CommandOutput install = desk.Install();
        EXPECT_EQ(install.status, 0) << install.text;
        EXPECT_NE(OneLine(install.text).find(told), std::string::npos) << install.text;
        EXPECT_NE(OneLine(install.text).find("sudo rm -rf " + old.string() + ")"), std::string::npos) << install.text;
        EXPECT_EQ(install.text.find("Call Stack"), std::string::npos) << "the warning ends in CMake's own lines\n"
                                                                       << install.text;
        EXPECT_EQ(ReadText(program / "locked/held"), "held\n") << "the earlier program folder's file was not kept";
        EXPECT_TRUE(fs::exists(old / "locked/held"));
        for (const char* gone : {".new", ".old-2"})
            EXPECT_FALSE(fs::exists(program.string() + gone)) << gone << " was left\n" << install.text;
        const Desk::CommandOutput runs = desk.RunAsTrader("'" + (prefix / "bin/vxterminal").string() + "' --version");
        EXPECT_EQ(runs.status, 0) << runs.text;
    }

    // The uninstall, with the install's broker running (on ports held for it).
    VxTest::PortHold trade, md;
    Desk::TraderProcess started = desk.StartAsTrader("exec '" + (prefix / "bin/vxsimbroker").string() + "' --trade-port " +
                                                     std::to_string(trade.Port()) + " --md-port " + std::to_string(md.Port()));
    const pid_t broker = started.Pid();
    ASSERT_GT(broker, 0);
    for (int tries = 0; tries < 400 && !Listening(trade.Port()); ++tries) ::usleep(50 * 1000);
    const Desk::CommandOutput removed = desk.RunAsTrader("'" VX_SOURCE_DIR "/scripts/uninstall.sh' '" + prefix.string() + "'");
    ::kill(broker, SIGTERM);
    EXPECT_EQ(removed.status, 1) << removed.text;
    EXPECT_NE(removed.text.find("uninstall.sh: warning: vxsimbroker (pid " + std::to_string(broker) + ","),
              std::string::npos)
        << removed.text;
    EXPECT_NE(removed.text.find("uninstall.sh: could not remove, this user may not:\n  " + old.string() + "\n    (in " +
                                (old / "locked").string() + ", owned by "),
              std::string::npos)
        << removed.text;
    EXPECT_EQ(FilesBelow(prefix), std::set<std::string>{"lib/vxterminal.old/locked/held"}) << removed.text;
    EXPECT_TRUE(started.EndsWithin(10000)) << "the broker did not end";
}

// A broker and a terminal started before an update run the earlier version, from a
// program folder the update removed: the update names both, as still running the earlier
// version until they are restarted (the terminal's program cannot be read by its user:
// its command line names it), and so does the uninstall; --with-my-files keeps the folders
// they use while they run (they would write them again), saying so, and removes them once
// they have ended.
TEST(Install, TheUpdateAndTheUninstallNameTheBrokerAndTheTerminalThatRunTheEarlierVersionAndKeepTheirFolders) {
    Desk desk(Desk::InstalledWithoutBroker());
    if (!desk.CanInstall()) return;
    const fs::path prefix = desk.Home() + "/.local";
    const std::string days = desk.Home() + "/.local/share/vxsimbroker", files = desk.Home() + "/.local/share/VxTerminal";
    ASSERT_EQ(desk.Install().status, 0);
    VxTest::PortHold trade, md;
    Desk::TraderProcess started = desk.StartAsTrader("exec '" + (prefix / "bin/vxsimbroker").string() + "' --data '" + days +
                                                     "' --trade-port " + std::to_string(trade.Port()) + " --md-port " +
                                                     std::to_string(md.Port()));
    Desk::TraderProcess opened = desk.StartAsTrader("exec '" + (prefix / "bin/vxterminal").string() + "'", {"DISPLAY=" + desk.Display()});
    const pid_t broker = started.Pid(), terminal = opened.Pid();
    ASSERT_GT(broker, 0);
    ASSERT_GT(terminal, 0);
    for (int tries = 0; tries < 400 && !Listening(trade.Port()); ++tries) ::usleep(50 * 1000);
    ASSERT_TRUE(Listening(trade.Port())) << "the installed broker did not start";
    for (int tries = 0; tries < 400 && !fs::exists(files + "/vxterminal.lock"); ++tries) ::usleep(50 * 1000);
    ASSERT_TRUE(fs::exists(files + "/vxterminal.lock")) << "the installed terminal did not start";
    const std::string pid = "vxsimbroker (pid " + std::to_string(broker), terminalPid = "vxterminal (pid " + std::to_string(terminal);

    const Desk::CommandOutput update = desk.Install();
    EXPECT_EQ(update.status, 0) << update.text;
    const std::size_t named = update.text.find("These still run the earlier version until they are restarted: ");
    ASSERT_NE(named, std::string::npos) << update.text;
    const std::string line = update.text.substr(named, update.text.find('\n', named) - named);
    for (const std::string& process : {pid, terminalPid})
        EXPECT_NE(line.find(process + ")"), std::string::npos) << process << " not named: " << line;

    const std::string uninstall = "'" VX_SOURCE_DIR "/scripts/uninstall.sh' '" + prefix.string() + "' --with-my-files";
    const Desk::CommandOutput running = desk.RunAsTrader(uninstall);
    EXPECT_EQ(running.status, 1) << running.text;
    for (const std::string& process : {pid, terminalPid})
        EXPECT_NE(running.text.find("uninstall.sh: warning: " + process + ", user "), std::string::npos) << running.text;
    EXPECT_NE(running.text.find(", the earlier version, which an update replaced) is running from this install"),
              std::string::npos)
        << running.text;
    EXPECT_NE(running.text.find("uninstall.sh: kept " + days + ": in use by " + pid + ")"), std::string::npos)
        << running.text;
    EXPECT_NE(running.text.find("uninstall.sh: kept " + files + ": in use by " + terminalPid + ")"), std::string::npos)
        << running.text;
    EXPECT_EQ(running.text.find("Removed: " + days), std::string::npos) << running.text;
    EXPECT_TRUE(fs::exists(days + "/vxsimbroker.lock")) << "the running broker's folder was removed";
    EXPECT_TRUE(fs::exists(files + "/vxterminal.lock")) << "the running terminal's folder was removed";

    for (const pid_t process : {broker, terminal}) ::kill(process, SIGTERM);
    ASSERT_TRUE(started.EndsWithin(10000)) << "the broker did not end";
    ASSERT_TRUE(opened.EndsWithin(10000)) << "the terminal did not end";
    const Desk::CommandOutput ended = desk.RunAsTrader(uninstall);
    EXPECT_EQ(ended.status, 0) << ended.text;
    for (const std::string& folder : {days, files}) EXPECT_NE(ended.text.find("Removed: " + folder), std::string::npos) << ended.text;
    EXPECT_EQ(::testing::PrintToString(FilesBelow(prefix)), "{}") << ended.text;
}

// A terminal started from the installed program folder by a relative path ("./vxterminal",
// whose program its user cannot read): the update names it as running the earlier version,
// the uninstall warns of it and keeps the user folder and the private temporary folder it
// uses, and removes them once it has ended.
TEST(Install, ATerminalStartedByARelativePathIsNamedAndItsFoldersAreKept) {
    Desk desk(Desk::InstalledWithoutBroker());
    if (!desk.CanInstall()) return;
    const fs::path prefix = desk.Home() + "/.local";
    const std::string files = desk.Home() + "/.local/share/VxTerminal";
    ASSERT_EQ(desk.Install().status, 0);
    Desk::TraderProcess opened =
        desk.StartAsTrader("cd '" + desk.ProgramFolder() + "' && exec ./vxterminal", {"DISPLAY=" + desk.Display()});
    const pid_t terminal = opened.Pid();
    ASSERT_GT(terminal, 0);
    for (int tries = 0; tries < 400 && !fs::exists(files + "/vxterminal.lock"); ++tries) ::usleep(50 * 1000);
    ASSERT_TRUE(fs::exists(files + "/vxterminal.lock")) << "the terminal did not start";
    const std::string named = "vxterminal (pid " + std::to_string(terminal);

    const Desk::CommandOutput update = desk.Install();
    EXPECT_EQ(update.status, 0) << update.text;
    EXPECT_NE(update.text.find("These still run the earlier version until they are restarted: "), std::string::npos)
        << update.text;
    EXPECT_NE(update.text.find(named + ")"), std::string::npos) << update.text;

    const std::string uninstall = "'" VX_SOURCE_DIR "/scripts/uninstall.sh' '" + prefix.string() + "' --with-my-files";
    const Desk::CommandOutput running = desk.RunAsTrader(uninstall);
    EXPECT_EQ(running.status, 1) << running.text;
    EXPECT_NE(running.text.find("uninstall.sh: warning: " + named + ", user "), std::string::npos) << running.text;
    const std::string temp = desk.RunAsTrader("printf %s \"$TMPDIR/vxterminal-$(id -u)\"").text;
    for (const std::string& folder : {files, temp}) {
        EXPECT_NE(running.text.find("uninstall.sh: kept " + folder + ": in use by " + named + ")"), std::string::npos)
            << running.text;
        EXPECT_TRUE(fs::exists(folder)) << folder << " was removed while the terminal runs";
    }

    ::kill(terminal, SIGTERM);
    ASSERT_TRUE(opened.EndsWithin(10000)) << "the terminal did not end";
    const Desk::CommandOutput after = desk.RunAsTrader(uninstall);
    EXPECT_EQ(after.status, 0) << after.text;
    for (const std::string& folder : {files, temp}) EXPECT_FALSE(fs::exists(folder)) << after.text;
}

// The install keeps no install_manifest.txt in the build folder, also when its user may
// write there (the build folder may be another user's).
TEST(Install, TheInstallKeepsNoManifestInTheBuildFolder) {
    const fs::path manifest = VX_BINARY_DIR "/install_manifest.txt";
    std::error_code absent;
    const auto before = fs::last_write_time(manifest, absent);  // kept by an earlier version
    VxTest::TempDir prefix;
    const Output install = RunCommand("cmake --install '" VX_BINARY_DIR "' --prefix '" + prefix.path.string() + "'");
    ASSERT_EQ(install.status, 0) << install.text;
    if (absent) {
        EXPECT_FALSE(fs::exists(manifest)) << "the install wrote " << manifest;
    } else {
        EXPECT_EQ(fs::last_write_time(manifest), before) << "the install wrote " << manifest;
    }
}

// A copy installed before its program folder was marked kept the trader's files beside the
// programs, the server dialog's list over the shipped one: the next install moves them to
// the user folder before copying, and a file the user folder holds already stops it before
// anything is copied.
TEST(Install, AnInstallOverACopyThatKeptTheTradersFilesBesideItMovesThemToTheUserFolder) {
    Desk desk(Desk::InstalledWithoutBroker());
    if (!desk.CanInstall()) return;
    const fs::path program = desk.ProgramFolder();
    const std::string user = desk.Home() + "/.local/share/VxTerminal";
    ASSERT_EQ(desk.RunAsTrader("mkdir -p '" + program.string() + "/icons/hicolor' && cd '" + program.string() +
                               "' && echo '<root/>' > brokers.xml && echo settings > config.xml && echo mine > mine.vxcfg")
                  .status,
              0);
    ASSERT_EQ(desk.RunAsTrader("mkdir -p '" + user + "' && echo theirs > '" + user + "/mine.vxcfg'").status, 0);
    const Desk::CommandOutput refused = desk.Install();
    EXPECT_NE(refused.status, 0) << refused.text;
    EXPECT_NE(OneLine(refused.text).find("The trader's mine.vxcfg is both in " + program.string() +
                                         " (kept there by an earlier copy) and in " + user + "; nothing was installed."),
              std::string::npos)
        << refused.text;
    EXPECT_FALSE(fs::exists(program / "vxterminal")) << "nothing is copied";
    EXPECT_EQ(ReadText(program / "brokers.xml"), "<root/>\n");

    fs::remove(user + "/mine.vxcfg");
    const Desk::CommandOutput install = desk.Install();
    ASSERT_EQ(install.status, 0) << install.text;
    for (const auto& [name, text] : {std::make_pair("brokers.xml", "<root/>\n"), std::make_pair("config.xml", "settings\n"),
                                     std::make_pair("mine.vxcfg", "mine\n")}) {
        EXPECT_EQ(ReadText(user + "/" + name), text) << name;
        EXPECT_EQ(fs::status(user + "/" + name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
        EXPECT_NE(install.text.find(std::string("Moved the trader's ") + name), std::string::npos) << install.text;
    }
    EXPECT_EQ(ReadText(program / "brokers.xml"), ReadText(fs::path(VX_SOURCE_DIR) / "resources/brokers.xml"));
    EXPECT_FALSE(fs::exists(program / "config.xml"));
    EXPECT_TRUE(fs::is_symlink(program / "icons"));
    EXPECT_TRUE(fs::exists(program / "vxterminal.installed"));
}

}  // namespace
