// Text made visible: control bytes as their pictures, bytes that are not UTF-8 as the
// replacement character, Chinese and other valid UTF-8 as it is; line breaks and tabs
// kept or marked as the layout says.
#include "platform/ShownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::ShownText;
using Platform::TextLayout;

TEST(ShownText, ControlBytesAndBytesThatAreNotUtf8BecomeVisible) {
    struct Case {
        std::string text;
        TextLayout layout;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"预埋单 m2705 买", TextLayout::Kept, "预埋单 m2705 买"},
        {std::string("a\0b", 3), TextLayout::Kept, "a␀b"},
        {"\x01\x1f\x7f", TextLayout::Kept, "␁␟␡"},
        {"one\ttwo\r\nthree", TextLayout::Kept, "one\ttwo\r\nthree"},
        {"one\ttwo\r\nthree", TextLayout::Marked, "one␉two␍␊three"},
        {"\xff\xfe", TextLayout::Kept, "��"},
        {"\xe4\xb9", TextLayout::Kept, "��"},              // a character cut short
        {"\xc0\xaf", TextLayout::Kept, "��"},              // an overlong "/"
        {"\xed\xa0\x80", TextLayout::Kept, "���"},         // a surrogate
        {"\xf0\x9f\x98\x80", TextLayout::Kept, "\xf0\x9f\x98\x80"},  // beyond the basic plane
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownText(c.text, c.layout), c.shown) << c.text;
        EXPECT_EQ(Platform::IsShownAsIs(c.text, c.layout), c.text == c.shown) << c.text;
    }
}

}  // namespace
