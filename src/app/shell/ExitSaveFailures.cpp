// The messages of failed saves: while running, and at the exit.
#include "app/shell/ExitSaveFailures.h"

#include "platform/ui/Shell.h"

namespace AppShell {

std::string SaveFailureNotice(const std::vector<std::string>& failures) {
    std::string text = "设置没有保存:\n";
    for (const std::string& failure : failures) text += failure + "\n";
    text += "\n问题解决后（腾出磁盘空间，或改正用户文件夹的写权限），程序会自动保存，不再另行提示。";
    return text;
}

void ShowExitSaveFailures(const std::vector<std::string>& failures) {
    if (failures.empty()) return;
    std::string text = "退出时未能保存:\n";
    for (const std::string& failure : failures) text += failure + "\n";
    text += "\n本次运行中对设置和布局的修改在下次启动时不会出现。请检查磁盘空间和用户文件夹的写权限。";
    Platform::MessageBox(0, text, "保存失败", Platform::MB_ICONERROR);
}

}  // namespace AppShell
