// The terminal's names and language on the desktop.
#include "app/shell/DesktopIdentity.h"

#include <cstdio>

#include "log/Logger.h"
#include "platform/ui/Shell.h"
#include "settings/ConfigBase.h"

namespace AppShell {

std::string QtTranslationLocale(const std::string& configured, const std::string& desktopLanguage) {
    if (!configured.empty()) return configured;
    return desktopLanguage.rfind("zh", 0) == 0 ? desktopLanguage : std::string(kChineseLocale);
}

void PrepareDesktop(const CConfigBase& config) {
    Platform::SetApplicationIdentity(kDesktopEntry);
    const std::string locale = QtTranslationLocale(config.QtLanguage, Platform::DesktopLanguage());
    if (!Platform::LoadQtTranslations(locale)) {
        VxLog::CLogger::GetInstance()->Log(VxLog::LevelWarning, "Qt 的 " + locale + " 翻译无法读取, Qt 自带的对话框将显示英文",
                                           "SYSTEM", std::string());
    }
    if (!Platform::HasChineseFont()) {
        // Said in English too: where no font writes Chinese, the shell may not show it either.
        const std::string package = kChineseFontPackage;
        const std::string text = "没有能显示中文的字体，界面上的中文都会显示为方框。请安装 " + package +
                                 "：sudo apt-get install " + package + " (no font for Chinese is installed: every "
                                 "Chinese text shows as boxes; install " + package + ")";
        std::fprintf(stderr, "vxterminal: %s\n", text.c_str());
        VxLog::CLogger::GetInstance()->Log(VxLog::LevelWarning, text, "SYSTEM", std::string());
    }
}

}  // namespace AppShell
