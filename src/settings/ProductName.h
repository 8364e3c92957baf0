// The product's name as the user sees it. The title bar, the tray tip, the exit question,
// the lock screen, the About box and the desktop entry all show this one text.
#pragma once

namespace Utility {

inline constexpr char kProductName[] = "澜岳交易终端";

}  // namespace Utility
