// Key combinations: text, parse over every key name and modifier set, order.
#include "datatype/MultiKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "datatype/VxTypes.h"

using VxDataType::CMultiKey;

namespace {

// A combination as stored, without the constructor's rule for modifier keys.
CMultiKey Stored(int code, bool ctrl, bool alt, bool shift) {
    CMultiKey key;
    key.key = code;
    key.ctrl = ctrl;
    key.alt = alt;
    key.shift = shift;
    return key;
}

}  // namespace

TEST(MultiKey, EveryNameWithEveryModifierSetRoundTrips) {
    auto names = VxDataType::KeyNameList();
    EXPECT_EQ(names.size(), 2u + 12 + 10 + 26 + 31 + 15);
    for (const auto& [code, name] : names) {
        for (int mods = 0; mods < 8; ++mods) {
            CMultiKey key = Stored(code, mods & 1, mods & 2, mods & 4);
            std::string text = key.ToString();
            CMultiKey back;
            EXPECT_TRUE(back.FromString(text)) << text;
            EXPECT_EQ(back, key) << text;
        }
    }
}

TEST(MultiKey, Texts) {
    struct Case {
        CMultiKey key;
        const char* text;
    };
    const Case cases[] = {
        {CMultiKey(116, true, false, false), "Ctrl + F5"},
        {CMultiKey('1', true, false, true), "Ctrl + Shift + 1"},
        {CMultiKey(65, true, false, false), "Ctrl + A"},
        {CMultiKey(112, false, true, true), "Alt + Shift + F1"},
        {CMultiKey(97, false, false, false), "小键盘 1"},
        {CMultiKey(110, false, false, false), "小键盘 ."},
        {CMultiKey(32, false, false, false), "空格"},
        {CMultiKey(220, false, false, false), "\\"},
        {CMultiKey(), " "},
        {CMultiKey(18, false, true, false), "18"},  // Alt has no name
        {CMultiKey(300, true, true, true), "Ctrl + Alt + Shift + 300"},
    };
    for (const Case& c : cases) EXPECT_EQ(VxDataType::ToText(c.key), c.text);
}

TEST(MultiKey, ConstructorDropsTheModifierThatIsTheKey) {
    EXPECT_FALSE(CMultiKey(17, true, false, false).ctrl);
    EXPECT_EQ(CMultiKey(17, true, false, false).key, 17);
    EXPECT_TRUE(CMultiKey(17, true, true, true).alt);
    EXPECT_FALSE(CMultiKey(18, false, true, false).alt);
    EXPECT_FALSE(CMultiKey(16, false, false, true).shift);
    EXPECT_TRUE(CMultiKey(65, true, false, false).ctrl);
}

TEST(MultiKey, ParseQuirks) {
    struct Case {
        const char* text;
        bool ok;
        CMultiKey key;
    };
    const Case cases[] = {
        {"Shift + Ctrl + A", true, CMultiKey(65, false, false, false)},  // out of order: restarts at "A"
        {"Ctrl + ", false, CMultiKey()},
        {"ESC", true, CMultiKey(27, false, false, false)},
        {"65", false, CMultiKey()},  // not a name, shorter than 8
        {"Ctrl", true, CMultiKey(17, false, false, false)},
        {"Ctrl + Ctrl", true, Stored(17, true, false, false)},
        {"Alt + Ctrl + F2", true, CMultiKey(113, false, false, false)},  // the restart's flags win
        {"Ctrl + Alt + Shift + 小键盘 9", true, CMultiKey(105, true, true, true)},
        {"Ctrl + 回车", true, CMultiKey(13, true, false, false)},
        {"", false, CMultiKey()},
        {" ", true, CMultiKey()},
        {"ctrl + A", true, CMultiKey(65, false, false, false)},  // 8 characters: restarts at "A"
        {"ctrl+A", false, CMultiKey()},
        {"Ctrl + Unknown key", false, CMultiKey()},  // "Unknown key" → "key" → fails
        {"Ctrl + abcdefgF1", true, CMultiKey(112, false, false, false)},
    };
    for (const Case& c : cases) {
        CMultiKey key(88, true, true, true);
        EXPECT_EQ(VxDataType::FromText(c.text, key), c.ok) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
}

TEST(MultiKey, OrderAndEquality) {
    // By key, then shift, alt, ctrl.
    std::set<CMultiKey> keys = {CMultiKey(66, false, false, false), CMultiKey(65, false, false, true),
                                CMultiKey(65, true, true, false),   CMultiKey(65, false, true, false),
                                CMultiKey(65, true, false, false),  CMultiKey(65, false, false, false)};
    std::string order;
    for (const CMultiKey& k : keys) order += k.ToString() + "|";
    EXPECT_EQ(order, "A|Ctrl + A|Alt + A|Ctrl + Alt + A|Shift + A|B|");
    CMultiKey a(70, true, false, false), b(70, true, false, false);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}
