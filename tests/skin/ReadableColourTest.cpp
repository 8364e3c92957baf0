// Signal colours on the schemes' backgrounds: kept as they are where they read, otherwise
// darkened on a light background and lightened on a dark one until they stand out at
// 4.5:1, their hue kept.
#include <gtest/gtest.h>

#include "TextContrast.h"
#include "skin/ReadableColour.h"

namespace {

using Platform::COLORREF;
using Platform::RGB;

TEST(ReadableColour, SignalColoursStandOutOnEveryBackground) {
    struct Case {
        COLORREF colour, background;
        bool unchanged;
    };
    const Case cases[] = {
        {RGB(0, 255, 0), RGB(0x28, 0x2B, 0x30), true},     // online green on the dark scheme
        {RGB(0, 255, 0), RGB(0xF0, 0xF0, 0xF0), false},    // ... on the light one
        {RGB(136, 136, 255), RGB(0xF0, 0xF0, 0xF0), false},  // a clock's light blue
        {RGB(204, 0, 0), RGB(0x28, 0x2B, 0x30), false},    // a warning's red on the dark scheme
        {RGB(204, 0, 0), RGB(255, 255, 255), true},
        {RGB(0, 0, 0), RGB(0, 0, 0), false},               // nothing to keep: white
    };
    for (const Case& c : cases) {
        const COLORREF shown = Skin::ReadableOn(c.colour, c.background);
        EXPECT_GE(VxTest::ContrastRatio(shown, c.background), 4.5) << std::hex << c.colour << " on " << c.background;
        EXPECT_EQ(shown == c.colour, c.unchanged) << std::hex << c.colour << " on " << c.background;
        // The strongest channel stays the strongest (a green stays green).
        if (c.colour != RGB(0, 0, 0) && !c.unchanged) {
            auto strongest = [](COLORREF x) {
                const unsigned r = Platform::GetRValue(x), g = Platform::GetGValue(x), b = Platform::GetBValue(x);
                return r >= g && r >= b ? 'r' : g >= b ? 'g' : 'b';
            };
            EXPECT_EQ(strongest(shown), strongest(c.colour)) << std::hex << c.colour;
        }
    }
}

}  // namespace
