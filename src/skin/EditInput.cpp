// Typing into edit fields on behalf of the soft keyboards, the dialog code of inputs that
// take every key but Tab, UTF-8 code points, and the strict number reading of typed prices.
#include "skin/EditInput.h"

#include <charconv>
#include <cmath>

#include "platform/ui/Controls.h"

namespace Skin {

using namespace Platform;

LRESULT AllKeysButTab(WPARAM virtualKey) {
    const bool tab = virtualKey == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
    return tab ? DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL : DLGC_WANTALLKEYS;
}

std::u32string ToCodePoints(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < utf8.size(); --extra, ++i) c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        out.push_back(c);
    }
    return out;
}

std::string ToUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string ToUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += ToUtf8(c);
    return out;
}

void RefuseTyping(HWND edit, const std::string& why) {
    MessageBeep(0);
    CEdit(edit).ShowBalloonTip("", why);
}

bool IsTypingRefused(HWND edit) { return !EditBalloonTipText(edit).empty(); }

void GetEditSelection(HWND edit, int& start, int& end) {
    start = end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

void TypeIntoEdit(HWND edit, char32_t ch) {
    if (ch == 8) {
        int start = 0, end = 0;
        GetEditSelection(edit, start, end);
        if (start == end) {
            if (start == 0) return;
            SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(start - 1), start);
        }
        SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
        return;
    }
    if (ch < 0x20) return;
    const std::string text = ToUtf8(ch);
    SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::optional<double> ParseTypedNumber(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c != ',') digits.push_back(c);
    }
    std::size_t first = digits.find_first_not_of(" \t");
    std::size_t last = digits.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const char* begin = digits.data() + first;
    const char* end = digits.data() + last + 1;
    if (*begin == '+') ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace Skin
