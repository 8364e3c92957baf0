// The trading core as the order panels and dialogs reach it: none until one exists (a
// panel never creates the core by asking for it).
#pragma once

#include <string>

#include "core/VxCore.h"

namespace OrderPanel {

inline CVxCore* Core() { return CVxCore::HasInstance() ? &CVxCore::GetInstance() : nullptr; }

// The day's counters as the panels show them: the prefix, then "开仓N手", "撤单N笔" and
// "开仓N笔" for the limits that are set (the first two followed by `lineBreak`), then
// "(股指)" when the limits cover CFFEX only.
std::string CounterText(const std::string& prefix, const VxDataType::CVxTypeVolume& openVolume, int openCount,
                        int cancelCount, const std::string& lineBreak);

}  // namespace OrderPanel
