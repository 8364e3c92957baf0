// Arbitrary bytes as a line of localorders.txt: what is read of it is text shown whole
// (valid UTF-8 without control bytes), and written again it reads back as the same order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ShownText.h"
#include "views/logic/LocalOrderKeeper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    // The file's lines hold no line break; empty ones are skipped.
    if (line.find('\n') != std::string::npos || line.empty() || line == "\r") return 0;
    const CKeptLocalOrder order = CKeptLocalOrder::FromLine(line);
    if (!Platform::IsShownAsIs(order.text, Platform::TextLayout::Marked)) __builtin_trap();
    const CKeptLocalOrder again = CKeptLocalOrder::FromLine(order.ToLine());
    if (again.damaged || again.text != order.text || again.mark != order.mark || again.goingOutDay != order.goingOutDay)
        __builtin_trap();
    return 0;
}
