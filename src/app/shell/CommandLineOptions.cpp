// The terminal's "--help" and "--version".
#include "app/shell/CommandLineOptions.h"

#include <cstdio>
#include <string>

#include "app/shell/ProgramVersion.h"
#include "settings/Folders.h"
#include "settings/ProductName.h"
#include "xmltie/TiXmlTie.h"

namespace AppShell {

namespace {

// The full version named in the program folder's constant.xml (empty when unreadable).
std::string VersionFull() {
    std::string full;
    Utility::TieList constants;
    Utility::AddTie(constants, "DefVerFull", full, std::string());
    Utility::LoadTiesFromFile(Utility::GetModulePath("constant.xml"), constants);
    return full;
}

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--version") {
            std::printf("%s (vxterminal) %s\n", Utility::kProductName, VersionLine(VersionFull()).c_str());
            return 0;
        }
        if (option == "--help") {
            std::printf("用法: vxterminal [选项]\n"
                        "启动%s: 先在登录框中选择服务器并登录。\n\n"
                        "  --help               显示本说明并退出\n"
                        "  --version            显示版本并退出\n"
                        "  -NodeEdit=<库文件>   加载节点编辑插件\n",
                        Utility::kProductName);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace AppShell
