// A trader's own installed copy: "cmake --install" to a staging prefix installs exactly the
// programs and the shipped files, with commands on the PATH and a desktop entry (valid by
// desktop-file-validate) that names the installed command; the installed program says its
// version; and run from its read-only program folder it saves an edited server list in the
// user folder and logs in with it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Desk.h"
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

TEST(Install, AStagedInstallHoldsTheShippedFilesAndRunsReadOnlyWithTheTradersOwnServerList) {
    const VxTest::TempDir stage;
    const fs::path prefix = stage.path / "usr";
    const Output install = RunCommand("cmake --install '" VX_BINARY_DIR "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(install.status, 0) << install.text;

    // Exactly the programs, the shipped files, the commands, the entry and the icons.
    const fs::path resources = fs::path(VX_SOURCE_DIR) / "resources";
    std::set<std::string> shipped;
    for (const std::string& file : FilesBelow(resources)) {
        if (file == "CMakeLists.txt") continue;
        shipped.insert("lib/vxterminal/" + file);
        if (file.rfind("icons/hicolor/", 0) == 0) shipped.insert("share/" + file);
    }
    for (const char* program : {"vxterminal", "vxsimbroker", "ThostApi.so"}) shipped.insert(std::string("lib/vxterminal/") + program);
    for (const char* command : {"vxterminal", "vxsimbroker"}) shipped.insert(std::string("bin/") + command);
    shipped.insert("share/applications/vxterminal.desktop");
    EXPECT_EQ(FilesBelow(prefix), shipped);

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
    const Output version = RunCommand("'" + command + "' --version");
    EXPECT_EQ(version.status, 0) << version.text;
    EXPECT_EQ(version.text.rfind(std::string(Utility::kProductName) + " (vxterminal) 版本:", 0), 0u) << version.text;

    // The installed program from its read-only folder: the trader points the shipped
    // server at the desk's broker through the server dialog, then logs in with it.
    Desk::Options options;
    options.installedProgram = (prefix / "lib/vxterminal").string();
    Desk desk(options);
    const std::string trade = std::to_string(desk.TradePort()), md = std::to_string(desk.MdPort());
    const bool shippedPortFree = !Listening(41205);
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(login); }, 10000));
        if (shippedPortFree) {
            // Nobody serves the shipped server here: the trader is told how to start the
            // simulated broker, in one line.
            trader.TypeLogin("000001", "123456");
            ASSERT_TRUE(trader.WaitForMessage("vxsimbroker", 20000)) << trader.ShownMessage();
            EXPECT_EQ(trader.ShownMessage(), "提示: 本机的服务器没有运行：使用模拟柜台时，请先在终端中运行 " +
                                                 options.installedProgram + "/vxsimbroker，再登录。");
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
        trader.Quit();
    }));

    // The edited list is the trader's own, in the user folder; the installed one is as shipped.
    EXPECT_EQ(ReadText(prefix / "lib/vxterminal/brokers.xml"), ReadText(resources / "brokers.xml"));
    BrokerFile own;
    ASSERT_TRUE(ReadBrokerFile(desk.UserFile("brokers.xml"), own));
    ASSERT_EQ(own.brokers.size(), 1u);
    const BrokerConfig& broker = own.brokers.begin()->second;
    ASSERT_EQ(broker.Servers.size(), 1u);
    EXPECT_EQ(broker.Servers[0].Trading, std::vector<std::string>{"tcp://127.0.0.1:" + trade});
    EXPECT_EQ(broker.Servers[0].MarketData, std::vector<std::string>{"tcp://127.0.0.1:" + md});
    EXPECT_TRUE(fs::exists(desk.UserFile("config.xml")));
    EXPECT_EQ(FilesBelow(prefix), shipped) << "the run wrote nothing into the installed copy";
}

}  // namespace
