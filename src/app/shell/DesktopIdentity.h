// The terminal on a Linux desktop: the names the desktop knows it by and the language of
// Qt's own dialogs and controls (Chinese, as the program's own texts).
#pragma once

#include <string>

class CConfigBase;

namespace AppShell {

// The name of the program's desktop entry (vxterminal.desktop) and of its icon.
inline constexpr char kDesktopEntry[] = "vxterminal";

// The locale of the program's own texts, for Qt's dialogs on a desktop in another language.
inline constexpr char kChineseLocale[] = "zh_CN";

// The locale whose translations Qt's own dialogs and controls use: the one the constants
// name, else the desktop's language when it is Chinese, else kChineseLocale: they are in
// Chinese as the rest of the program is, whatever the desktop's language.
std::string QtTranslationLocale(const std::string& configured, const std::string& desktopLanguage);
// The package of the font scripts/install-deps.sh installs for the program's Chinese texts.
inline constexpr char kChineseFontPackage[] = "fonts-wqy-microhei";

// Tells the desktop the desktop entry, and loads Qt's translations
// for QtTranslationLocale (a missing translation is logged and leaves Qt's English). A
// desktop without a font for Chinese is told on standard error and in the log, with the
// package to install.
void PrepareDesktop(const CConfigBase& config);

}  // namespace AppShell
