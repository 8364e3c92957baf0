// Key names and the text form of key combinations.
#include "datatype/MultiKey.h"

#include "datatype/VxConvert.h"

namespace VxDataType {

namespace {

constexpr std::string_view kCtrl = "Ctrl + ";
constexpr std::string_view kAlt = "Alt + ";
constexpr std::string_view kShift = "Shift + ";

CVxTextMap BuildKeyNames() {
    CVxTextMap map = MakeTextMap({{0, " "}, {27, "ESC"}});
    for (int i = 1; i <= 12; ++i) map[111 + i] = "F" + IntToText(i);
    for (int c = '0'; c <= '9'; ++c) map[c] = std::string(1, static_cast<char>(c));
    for (int c = 'A'; c <= 'Z'; ++c) map[c] = std::string(1, static_cast<char>(c));
    for (const CVxTextRow& row : {CVxTextRow{32, "空格"}, {8, "后退"}, {17, "Ctrl"}, {16, "Shift"}, {9, "Tab"},
                                  {187, "="}, {192, "~"}, {219, "["}, {221, "]"}, {186, ";"}, {222, "'"},
                                  {188, "<"}, {189, "-"}, {190, ">"}, {191, "/"}, {220, "\\"}, {13, "回车"},
                                  {45, "Insert"}, {46, "Delete"}, {36, "Home"}, {35, "End"}, {33, "PageUp"},
                                  {34, "PageDown"}, {37, "←"}, {38, "↑"}, {39, "→"}, {40, "↓"},
                                  {145, "ScrollLock"}, {19, "Pause"}, {20, "CapLock"}, {144, "NumLock"}})
        map[row.code] = row.text;
    for (int i = 0; i <= 9; ++i) map[96 + i] = "小键盘 " + IntToText(i);
    for (const CVxTextRow& row : {CVxTextRow{106, "小键盘 *"}, {107, "小键盘 +"}, {109, "小键盘 -"},
                                  {111, "小键盘 /"}, {110, "小键盘 ."}})
        map[row.code] = row.text;
    return map;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

}  // namespace

const CVxTextMap& KeyNameMap() {
    static const CVxTextMap map = BuildKeyNames();
    return map;
}

std::vector<std::pair<int, std::string>> KeyNameList() {
    const CVxTextMap& map = KeyNameMap();
    return std::vector<std::pair<int, std::string>>(map.begin(), map.end());
}

std::string CMultiKey::ToString() const {
    std::string text;
    if (ctrl) text += kCtrl;
    if (alt) text += kAlt;
    if (shift) text += kShift;
    text += CodeToText(KeyNameMap(), key);
    return text;
}

bool CMultiKey::FromString(std::string_view text) {
    const CVxTextMap& names = KeyNameMap();
    for (;;) {
        ctrl = TakePrefix(text, kCtrl);
        alt = TakePrefix(text, kAlt);
        shift = TakePrefix(text, kShift);
        for (const auto& [code, name] : names) {
            if (name == text) {
                key = code;
                return true;
            }
        }
        if (text.size() < 8) {
            *this = CMultiKey();
            return false;
        }
        text.remove_prefix(7);
    }
}

}  // namespace VxDataType
