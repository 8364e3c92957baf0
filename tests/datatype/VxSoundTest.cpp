// Prompt sounds reach the installed player as beep patterns or wave files.
#include "datatype/VxSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VxDataType;

namespace {

class RecordingPlayer : public ISoundPlayer {
public:
    void PlayBeeps(const std::vector<CVxBeep>& beeps) override { beepRuns.push_back(beeps); }
    void PlayWave(const std::string& path) override { waves.push_back(path); }
    std::vector<std::vector<CVxBeep>> beepRuns;
    std::vector<std::string> waves;
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { SetSoundPlayer(&player); }
    void TearDown() override { SetSoundPlayer(nullptr); }
    RecordingPlayer player;
};

}  // namespace

TEST_F(SoundTest, WhatEachSettingPlays) {
    CVxTypeSound("1").Play(0);
    CVxTypeSound("2").Play(1);
    CVxTypeSound("").Play(1);
    CVxTypeSound("1").Play(9);
    EXPECT_TRUE(player.beepRuns.empty());
    EXPECT_TRUE(player.waves.empty());

    CVxTypeSound("1").Play(3);
    ASSERT_EQ(player.beepRuns.size(), 1u);
    ASSERT_EQ(player.beepRuns[0].size(), 3u);
    EXPECT_EQ(player.beepRuns[0][0].frequency, 1800);
    EXPECT_EQ(player.beepRuns[0][0].duration, 200);
    EXPECT_EQ(player.beepRuns[0][0].pauseAfter, 200);
    EXPECT_EQ(player.beepRuns[0][2].pauseAfter, 0);

    CVxTypeSound("sounds/trade.wav").Play(0);
    CVxTypeSound("声").Play(1);
    ASSERT_EQ(player.waves.size(), 2u);
    EXPECT_EQ(player.waves[0], "sounds/trade.wav");
}

TEST(Sound, PatternsAndNoPlayer) {
    struct Case {
        int pattern;
        std::vector<int> sequence;  // frequency, duration, pause after; for each beep
    };
    const Case cases[] = {
        {1, {1500, 300, 200, 1500, 300, 0}},
        {2, {1500, 800, 0}},
        {3, {1800, 200, 200, 1800, 200, 200, 1800, 200, 0}},
        {4, {1200, 1500, 0}},
        {5, {1500, 800, 200, 1500, 200, 200, 1500, 200, 0}},
        {0, {}},
        {6, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (const CVxBeep& b : BeepPattern(c.pattern)) got.insert(got.end(), {b.frequency, b.duration, b.pauseAfter});
        EXPECT_EQ(got, c.sequence) << c.pattern;
    }
    SetSoundPlayer(nullptr);
    CVxTypeSound("1").Play(1);  // nothing installed: nothing happens
}
