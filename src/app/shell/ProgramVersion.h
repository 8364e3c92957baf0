// The program's version as the About box and "vxterminal --version" give it: the version
// number, the internal build text and the full version named in constant.xml.
#pragma once

#include <string>

namespace AppShell {

inline constexpr char kVersionNumber[] = "2.5.4";
inline constexpr char kBuildText[] = "254";

// "版本:2.5.4, 内部版本254_<full version>".
inline std::string VersionLine(const std::string& versionFull) {
    return std::string("版本:") + kVersionNumber + ", 内部版本" + kBuildText + "_" + versionFull;
}

}  // namespace AppShell
