// Key combinations of the configurable shortcuts: a Windows virtual-key code with Ctrl,
// Alt and Shift, and its text form ("Ctrl + Shift + F1"), which the settings store.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datatype/VxEnumBase.h"

namespace VxDataType {

class CMultiKey {
public:
    enum : int { KeyShift = 16, KeyCtrl = 17, KeyAlt = 18 };

    int key = 0;  // virtual-key code; 0 is no key (an unset shortcut)
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    CMultiKey() = default;
    // From a key event: a modifier is not recorded when it is the key itself.
    CMultiKey(int keyCode, bool ctrlDown, bool altDown, bool shiftDown)
        : key(keyCode), ctrl(ctrlDown && keyCode != KeyCtrl), alt(altDown && keyCode != KeyAlt),
          shift(shiftDown && keyCode != KeyShift) {}

    // "Ctrl + ", "Alt + ", "Shift + " (in this order) and the key's name or number.
    std::string ToString() const;
    // The inverse of ToString; false (and the unset combination) when no key name is
    // recognised. Prefixes are recognised only in ToString's order; a longer unknown
    // rest is tried again from its eighth character ("Shift + Ctrl + A" reads as "A").
    bool FromString(std::string_view text);

    bool IsSet() const { return key != 0; }

    friend bool operator==(const CMultiKey& a, const CMultiKey& b) {
        return a.key == b.key && a.ctrl == b.ctrl && a.alt == b.alt && a.shift == b.shift;
    }
    friend bool operator!=(const CMultiKey& a, const CMultiKey& b) { return !(a == b); }
    // By key, then shift, alt and ctrl (false before true).
    friend bool operator<(const CMultiKey& a, const CMultiKey& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.shift != b.shift) return b.shift;
        if (a.alt != b.alt) return b.alt;
        return a.ctrl < b.ctrl;
    }
};

// The key-name table (virtual-key code to name), built once.
const CVxTextMap& KeyNameMap();
// Every (code, name) of the table in ascending code order.
std::vector<std::pair<int, std::string>> KeyNameList();

}  // namespace VxDataType
