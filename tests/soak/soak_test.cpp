// Soak: hours of song time in each mode, driven through the headless harness by a seeded random
// player who sweeps the pointer about and holds and taps both buttons, mostly with F held so that
// every frame advances the game by the longest step. Every frame the tables are checked against
// their bounds, every entity's position must be finite, and the population count must read back
// as the population, grouped while it is positive and as a plain signed number once it is not.
//
// In CI each mode runs BEATLANES_SOAK_SECONDS of song time (20 minutes when unset). The long soak
// is the same test with the variable set, for instance to three hours (10800 s):
//     BEATLANES_SOAK_SECONDS=10800 build-test/tests/beatlanes_tests --gtest_filter='Soak.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "music/game_sounds.h"
#include "music/midi_channels.h"
#include "render/hud.h"
#include "support/harness.h"

namespace {

constexpr double DefaultSongSeconds = 20 * 60;

// Bounds well above what the soak observes (see the figures it prints), and far below what a leak
// would reach in hours of play.
constexpr size_t EntityBound = 4000;
constexpr int SoundingBound = 128;

double songSecondsToRun() {
    const char* text = std::getenv("BEATLANES_SOAK_SECONDS");
    const double seconds = text && *text ? std::atof(text) : DefaultSongSeconds;
    return seconds > 0 ? seconds : DefaultSongSeconds;
}

// A field of exactly `width` characters at `at`: a right-aligned whole number (spaces, an optional
// minus, digits), or only digits when zeroPadded.
bool isNumberField(const std::string& text, size_t at, size_t width, bool zeroPadded) {
    if (at + width > text.size()) return false;
    size_t i = at;
    const size_t end = at + width;
    if (!zeroPadded) {
        while (i < end && text[i] == ' ') ++i;
        if (i < end && text[i] == '-') ++i;
    }
    if (i == end) return false;
    for (; i < end; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Three groups of a missing "   " or a written "ddd,", the first written one right-aligned and
// the later ones zero-padded, then the units in three columns.
bool isGroupedLayout(const std::string& text) {
    size_t at = 0;
    bool started = false;
    for (int group = 0; group < 3; ++group) {
        if (!started && text.compare(at, 3, "   ") == 0) {
            at += 3;
            continue;
        }
        if (!isNumberField(text, at, 3, started) || at + 3 >= text.size() || text[at + 3] != ',') return false;
        at += 4;
        started = true;
    }
    return text.size() == at + 3 && isNumberField(text, at, 3, started);
}

// Nine spaces, then the signed whole number in at least three columns.
bool isPlainLayout(const std::string& text) {
    return text.size() >= 12 && text.compare(0, 9, "         ") == 0 &&
           isNumberField(text, 9, text.size() - 9, false);
}

// The population as the player reads it: grouped while it is positive, plain once it is not, and
// in either case the population's whole number when read back. Returns what is wrong, or nothing.
std::string populationTextProblem(double population) {
    const std::string text = formatGrouped(population);
    const bool layoutOk = population >= 0 ? isGroupedLayout(text) : isPlainLayout(text);
    if (!layoutOk) return "\"" + text + "\" is not laid out as a count";
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != ',') digits += c;
    const long long shown = std::stoll(digits);
    const long long actual = static_cast<long long>(population >= 0 ? std::floor(population) : std::trunc(population));
    if (shown != actual) return "\"" + text + "\" reads as " + std::to_string(shown) + ", not " + std::to_string(actual);
    return "";
}

// A restless player: the pointer wanders and now and then jumps, each button is held for a
// random while (a tap, a few beats or half a minute) and then left for another, and F is held
// except for short stretches at a normal frame rate.
struct RandomPlayer {
    std::mt19937 random;
    int pointerX = 512, pointerY = 384;
    long leftFramesLeft = 0, rightFramesLeft = 0, speedFramesLeft = 0;
    bool fast = true;

    explicit RandomPlayer(uint32_t seed) : random(seed) {}

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    long holdFrames() {
        switch (uniform(0, 3)) {
            case 0: return 1;
            case 1: return uniform(2, 12);
            case 2: return uniform(12, 80);
            default: return uniform(80, 240);
        }
    }

    void driveButton(Harness& h, MouseButton button, long& framesLeft) {
        if (--framesLeft > 0) return;
        framesLeft = holdFrames();
        if (uniform(0, 1)) h.press(button); else h.release(button);
    }

    void nextFrame(Harness& h) {
        // The game writes the pointer back where it clamps it; start from what it kept.
        pointerX = h.platform().pointerX;
        pointerY = h.platform().pointerY;
        if (uniform(0, 60) == 0) {
            pointerX = uniform(-400, 1424);
        } else {
            pointerX += uniform(-40, 40);
        }
        pointerY += uniform(-20, 20);
        h.pointAt(pointerX, pointerY);
        driveButton(h, MouseButton::Left, leftFramesLeft);
        driveButton(h, MouseButton::Right, rightFramesLeft);
        if (--speedFramesLeft <= 0) {
            fast = uniform(0, 24) != 0;
            speedFramesLeft = fast ? uniform(200, 2000) : uniform(10, 120);
            h.frameStep = 1.0f / 60.0f;
        }
        h.setKey(Key::F, fast);
    }
};

struct Observed {
    long frames = 0;
    size_t entities = 0;
    int incoming = 0;
    int sounding = 0;
    int queued = 0;
    double lowestPopulation = 1e300;
    std::set<int> percussionKeys;   // every key sent to the drum channel
};

// What is wrong with the world this frame, or nothing.
std::string worldProblem(const World& w) {
    if (w.entities.size() > EntityBound) return std::to_string(w.entities.size()) + " entities";
    if (w.incoming.count < 0 || w.incoming.count > IncomingCapacity)
        return std::to_string(w.incoming.count) + " enemies flying in";
    if (w.soundingCount < 0 || w.soundingCount > SoundingBound) return std::to_string(w.soundingCount) + " notes sounding";
    if (w.queuedCount < 0 || w.queuedCount > QueuedCapacity) return std::to_string(w.queuedCount) + " notes queued";
    for (const EntityRef& e : w.entities) {
        const Vec3& p = e->position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "an entity of kind " + std::to_string(e->kind) + " type " + std::to_string(e->type) +
                   " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
    for (int i = 0; i < w.incoming.count; ++i)
        if (!w.incoming.slots[i].enemy) return "an empty fly-in slot in use";
    return populationTextProblem(w.population);
}

void observe(const World& w, Observed& seen) {
    seen.entities = std::max(seen.entities, w.entities.size());
    seen.incoming = std::max(seen.incoming, w.incoming.count);
    seen.sounding = std::max(seen.sounding, w.soundingCount);
    seen.queued = std::max(seen.queued, w.queuedCount);
    seen.lowestPopulation = std::min(seen.lowestPopulation, w.population);
}

void notePercussionKeys(const std::vector<MidiEvent>& midi, Observed& seen) {
    for (const MidiEvent& e : midi)
        if (e.isNoteOn() && e.channel() == DrumChannel) seen.percussionKeys.insert(e.data1());
}

void soak(int menuItem, bool fullscreen, uint32_t seed, const char* name) {
    HarnessOptions options;
    options.fullscreen = fullscreen;
    options.seed = seed;
    options.withModels = true;
    Harness h(options);
    h.selectMenuItem(menuItem);
    ASSERT_FALSE(h.w.inMenu);
    ASSERT_EQ(h.w.tutorialMode, menuItem == MenuTutorial);

    const double songSeconds = songSecondsToRun();
    RandomPlayer player(seed);
    Observed seen;
    double lastSongTime = h.w.songTime;
    while (h.w.songTime < songSeconds) {
        player.nextFrame(h);
        h.step();
        ++seen.frames;
        ASSERT_GE(h.w.songTime, lastSongTime) << "the song went backward";
        lastSongTime = h.w.songTime;
        const std::string problem = worldProblem(h.w);
        ASSERT_EQ(problem, "") << name << ": at " << h.w.songTime << " s of song (frame " << seen.frames << ")";
        observe(h.w, seen);
        // The harness keeps every message; the soak only needs the world and the drum keys.
        if (h.midi.size() > 100000) {
            notePercussionKeys(h.midi, seen);
            h.clearMidi();
        }
    }
    notePercussionKeys(h.midi, seen);
    // The SoundFont made for the game holds only these keys of the drum kit (tools/make_soundfont).
    for (int key : seen.percussionKeys)
        EXPECT_NE(std::find(std::begin(PercussionKeys), std::end(PercussionKeys), key), std::end(PercussionKeys))
            << name << ": percussion key " << key << " is not among the keys the game's SoundFont keeps";

    // With the buttons let go, a few seconds later only the song's own notes still sound.
    h.release(MouseButton::Left);
    h.release(MouseButton::Right);
    h.setKey(Key::F, true);
    h.step(40);
    EXPECT_LT(h.w.soundingCount, 32) << "notes keep sounding after the player stopped";

    std::printf("%s: %.0f s of song in %ld frames; at most %zu entities, %d flying in, %d notes sounding, "
                "%d queued; population down to %.0f\n",
                name, h.w.songTime, seen.frames, seen.entities, seen.incoming, seen.sounding, seen.queued,
                seen.lowestPopulation);
    ::testing::Test::RecordProperty("max_entities", static_cast<int>(seen.entities));
    ::testing::Test::RecordProperty("max_flying_in", seen.incoming);
    ::testing::Test::RecordProperty("max_sounding", seen.sounding);
}

TEST(Soak, PopulationTextReadsBackAcrossZero) {
    const double values[] = {1e10, 9999999999.0, 1000000000.0, 999999999.0, 1000000.0, 999.0, 123.0, 0.5, 0.0,
                             -0.5, -1.0, -999.0, -1000.0, -5e9, -2e10};
    for (double value : values) EXPECT_EQ(populationTextProblem(value), "") << value;
    // And the check itself tells a malformed count from a good one.
    const char* const malformed[] = {"10,000,000,000", " 10,000,000,00", "  1,  2,000,000", "        -5000",
                                     "            12a", "   -5,000,000,000"};
    for (const char* text : malformed) EXPECT_FALSE(isGroupedLayout(text) || isPlainLayout(text)) << text;
}

TEST(Soak, PlayFullScreen) { soak(MenuPlay, true, 20240601, "Play"); }
TEST(Soak, TutorialWindowed) { soak(MenuTutorial, false, 20240602, "Tutorial"); }

}  // namespace
