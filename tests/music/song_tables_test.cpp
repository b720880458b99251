// The arrangement beat by beat in both modes, the song's rests, and the pitches of the scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "music/song_tables.h"

namespace {

struct Beat {
    int32_t b;
    bool tutorial;
    int32_t bass, harmony;
};

TEST(Arrangement, EverySectionInBothModes) {
    const Beat cases[] = {
        //  beat  tutorial  bass harmony
        {    -9, false, 2, 2},  // before the first beat: remainders stay non-negative
        {    -1, false, 2, 2},
        {     0, false, 2, 2},  // A
        {     1, false, 2, 2},
        {     2, false, 0, 2},
        {    33, false, 1, 2},  // B
        {   100, false, 3, 2},  // the first eight of C
        {   127, false, 2, 2},
        {   128, false, 1, 2},  // C with CH
        {   230, false, 0, 2},
        {   246, false, 0, 2},
        {   250, false, 4, 4},
        {   256, false, 1, 1},  // D
        {   258, false, 0, 1},
        {   270, false, 0, 2},
        {   288, false, 1, 1},  // E, EH once per beat
        {   300, false, 2, 2},
        {   306, false, 3, 3},
        {   319, false, 0, 2},
        {   320, false, 1, 2},  // C
        {   384, false, 2, 2},  // F
        {   395, false, 0, 3},
        {   432, false, 4, 4},  // G
        {   441, false, 4, 4},
        {   448, false, 1, 2},  // C
        {   575, false, 2, 4},
        {   576, false, 1, 1},  // the cycle: first half of E, harmony stays 1
        {   600, false, 2, 1},
        {   608, false, 1, 1},  // E over 32 beats, EH once per four
        {   630, false, 1, 1},
        {   640, false, 1, 2},  // C
        {   700, false, 3, 4},
        {   768, false, 2, 2},  // F
        {   800, false, 2, 2},
        {   816, false, 4, 4},  // G
        {   830, false, 3, 4},
        {   832, false, 1, 2},  // C
        {   900, false, 3, 2},
        {   959, false, 2, 4},
        {   960, false, 1, 1},  // the cycle's second pass
        {  1000, false, 2, 1},
        {100000, false, 1, 2},
        {     0, true,  2, 2},  // the opening is the same in the tutorial
        {   100, true,  3, 2},
        {   127, true,  2, 2},
        {   128, true,  1, 2},  // C held for 384 beats
        {   300, true,  3, 2},
        {   383, true,  2, 4},
        {   384, true,  1, 2},
        {   511, true,  2, 4},
        {   512, true,  1, 1},  // D
        {   520, true,  2, 2},
        {   544, true,  1, 1},  // E
        {   562, true,  3, 3},
        {   576, true,  1, 2},  // C
        {   640, true,  2, 2},  // F
        {   660, true,  1, 1},
        {   688, true,  4, 4},  // G
        {   698, true,  4, 4},
        {   704, true,  1, 2},  // C
        {   831, true,  2, 4},
        {   832, true,  1, 1},  // the cycle
        {   848, true,  1, 1},
        {   880, true,  2, 1},
        {   900, true,  3, 2},
        {  1024, true,  2, 2},
        {  1088, true,  1, 2},
        {  1100, true,  3, 2},
        {  1216, true,  1, 1},  // its second pass
        {  1400, true,  4, 4},
    };
    for (const Beat& c : cases) {
        auto w = std::make_unique<World>();
        w->tutorialMode = c.tutorial;
        int32_t bass = -1, harmony = -1;
        lookupArrangement(*w, c.b, bass, harmony);
        EXPECT_EQ(bass, c.bass) << "beat " << c.b << (c.tutorial ? " tutorial" : " play");
        EXPECT_EQ(harmony, c.harmony) << "beat " << c.b << (c.tutorial ? " tutorial" : " play");
    }
}

// The beat sequencer searches back from a rest for the last bass note; that search ends within
// two steps only if no more than two rests ever follow each other.
TEST(Arrangement, NeverMoreThanTwoRestsInARowAndIndexesInRange) {
    for (bool tutorial : {false, true}) {
        auto w = std::make_unique<World>();
        w->tutorialMode = tutorial;
        int restsInARow = 0, longest = 0;
        for (int32_t b = 0; b < 10000; ++b) {
            int32_t bass = -1, harmony = -1;
            lookupArrangement(*w, b, bass, harmony);
            ASSERT_GE(bass, 0);
            ASSERT_LT(bass, BassNoteCount);
            ASSERT_GE(harmony, 1) << "beat " << b;
            ASSERT_LT(harmony, HarmonyCount);
            restsInARow = bass == 0 ? restsInARow + 1 : 0;
            longest = std::max(longest, restsInARow);
        }
        EXPECT_LE(longest, 2) << (tutorial ? "tutorial" : "play");
    }
}

std::set<int> pitchClasses(const int32_t* offsets) {
    std::set<int> classes;
    for (int lane = 0; lane < ScaleLength; ++lane) classes.insert((ScaleRootNote + offsets[lane]) % 12);
    return classes;
}

// Each harmony keeps to its chord's pitches, so a weak shot's two notes always agree with the bass.
TEST(Scales, HarmoniesHoldOnlyTheirChordsPitches) {
    enum { C = 0, Cs = 1, D = 2, Ds = 3, E = 4, F = 5, Fs = 6, G = 7, Gs = 8, A = 9, As = 10, B = 11 };
    EXPECT_EQ(pitchClasses(HarmonyScales[1]), (std::set<int>{B, Cs, E, Gs}));
    EXPECT_EQ(pitchClasses(HarmonyScales[2]), (std::set<int>{A, Cs, Ds, E, Fs}));
    EXPECT_EQ(pitchClasses(HarmonyScales[3]), (std::set<int>{A, Cs, E, Fs}));
    EXPECT_EQ(pitchClasses(HarmonyScales[4]), (std::set<int>{B, Cs, Ds, Fs, Gs}));
    // The power shot's scale climbs through F# G# A B C# D# E from F#3 to D#5.
    EXPECT_EQ(pitchClasses(BaseScale), (std::set<int>{Fs, Gs, A, B, Cs, Ds, E}));
    for (int lane = 1; lane < ScaleLength; ++lane) EXPECT_GT(BaseScale[lane], BaseScale[lane - 1]);
    EXPECT_EQ(ScaleRootNote + BaseScale[ScaleLength - 1], 75);
    EXPECT_EQ((std::vector<int32_t>(BassNotes, BassNotes + BassNoteCount)),
              (std::vector<int32_t>{0, 28, 30, 33, 35}));
}

}  // namespace
