// The X server's repeats of a held key told from what the server sent, however late the
// toolkit hands each event on: a press is a repeat only where a release of the same key at
// the same time of the server's clock came right before it.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ui/KeyRepeats.h"

namespace {

using Platform::UiPrivate::KeyRepeats;

constexpr int kEnter = 36, kSpace = 65;

// Enter held: the press at 1000, then the server's repeats at 1660, 1700 and 1740. A
// loaded program read the first repeat's release alone (so the toolkit did not mark it),
// and then the rest of the hold before it handed the first repeat's press on: the press
// is still known for a repeat, and so is each later release and press.
TEST(KeyRepeats, RepeatsReadBeforeTheFirstIsHandedOnAreEachKnown) {
    KeyRepeats repeats;
    repeats.Pressed(kEnter, 1000);
    EXPECT_FALSE(repeats.PressRepeats(kEnter, 1000));
    repeats.Released(kEnter, 1660);
    EXPECT_FALSE(repeats.ReleaseRepeats(kEnter, 1660)) << "its press was not read yet";
    repeats.Pressed(kEnter, 1660);
    for (const std::uint32_t at : {1700u, 1740u}) {
        repeats.Released(kEnter, at);
        repeats.Pressed(kEnter, at);
    }
    repeats.Released(kEnter, 1790);  // let go
    EXPECT_TRUE(repeats.PressRepeats(kEnter, 1660));
    for (const std::uint32_t at : {1700u, 1740u}) {
        EXPECT_TRUE(repeats.ReleaseRepeats(kEnter, at)) << at;
        EXPECT_TRUE(repeats.PressRepeats(kEnter, at)) << at;
    }
    EXPECT_FALSE(repeats.ReleaseRepeats(kEnter, 1790));
    // The next press is the trader's.
    repeats.Pressed(kEnter, 2500);
    EXPECT_FALSE(repeats.PressRepeats(kEnter, 2500));
}

// Only a release and a press of one key at one time make a repeat: not a quick strike
// again, not another key pressed at the time of a release, not a press whose release
// came before another press of the key.
TEST(KeyRepeats, OnlyAReleaseAndAPressOfTheKeyAtOneTimeAreARepeat) {
    KeyRepeats repeats;
    repeats.Pressed(kEnter, 100);
    repeats.Released(kEnter, 110);
    repeats.Pressed(kEnter, 111);  // struck again a millisecond later
    repeats.Released(kSpace, 200);
    repeats.Pressed(kEnter, 200);  // another key's release at its time
    repeats.Released(kEnter, 300);
    repeats.Pressed(kSpace, 300);
    repeats.Pressed(kEnter, 300);  // another key between a release and its press
    EXPECT_FALSE(repeats.PressRepeats(kEnter, 100));
    EXPECT_FALSE(repeats.ReleaseRepeats(kEnter, 110));
    EXPECT_FALSE(repeats.PressRepeats(kEnter, 111));
    EXPECT_FALSE(repeats.PressRepeats(kEnter, 200));
    EXPECT_FALSE(repeats.PressRepeats(kSpace, 300));
    EXPECT_TRUE(repeats.PressRepeats(kEnter, 300));
}

// The server's clock wraps after 49 days: repeats on both sides of the wrap are told in
// order, and a repeat the toolkit never handed on (a window a box blocks) is forgotten
// once a later event of its key is handed on, not taken for a later press.
TEST(KeyRepeats, RepeatsAcrossTheWrapOfTheServersClockAndRepeatsNeverHandedOn) {
    KeyRepeats repeats;
    for (const std::uint32_t at : {0xFFFFFFE0u, 0x00000008u, 0x00000030u}) {
        repeats.Released(kEnter, at);
        repeats.Pressed(kEnter, at);
    }
    EXPECT_TRUE(repeats.PressRepeats(kEnter, 0x00000008u)) << "the repeat before the wrap was not forgotten";
    EXPECT_FALSE(repeats.PressRepeats(kEnter, 0xFFFFFFE0u)) << "a repeat passed over was kept";
    EXPECT_TRUE(repeats.PressRepeats(kEnter, 0x00000030u));
}

}  // namespace
