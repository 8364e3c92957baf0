// The terminal's names and language on the desktop.
#include "app/shell/DesktopIdentity.h"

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
}

}  // namespace AppShell
