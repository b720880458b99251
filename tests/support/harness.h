// The headless harness: the whole game without a window, driven frame by frame like a demo replay.
//
// A Harness owns a World (on the heap: it holds large tables) and starts it the way the game does,
// minus the window: the random generator seeded, the lane layout and the four fixed entities.
// With `withModels` the model library is built first (it needs no OpenGL context), so entities
// carry their models. With `fullStartup` it runs the real loadAssets instead, which also makes
// textures and the font and so needs an OpenGL context (use it from *_gltest.cpp). Nothing starts
// a synthesizer.
//
// Time moves only inside step(), the run...() calls and holdOverLane(): each advances whole frames
// of `frameStep` seconds through updateFrame, with the scripted platform's pointer, buttons and keys
// (scriptedPlatform(), reset when a Harness is made); the scripted timer moves on with the frames.
// Every MIDI message the game sends is recorded with the frame, the song time and the beat index
// at the moment it left and the time it plays, and each note on is paired with the note off that
// ends it, so a test can ask for notes by channel, key and beat.
//
// A scenario reads like a player's session:
//
//     Harness h;
//     h.startPlay();                                  // pointer onto "Play", press, release
//     h.holdOverLane(MouseButton::Left, 6, 40);       // hold the left button over lane 6, 40 beats
//     for (const PlayedNote& n : h.notes(3)) ...      // what the power shots played on channel 3
//     EXPECT_EQ(h.notesAtBeat(16, 10).size(), 1u);    // the first kick
//
// Lanes are playfield lane numbers: 0-3 are the base's green lanes, 4-11 the player's blue lanes.
// Channels are 0-based as the game sends them (the drums are on channel 10).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/platform.h"
#include "app/platform_scripted.h"
#include "game/world.h"

constexpr int Any = -1;  // matches every channel, key or beat in the queries below

// The menu's items in their order on screen, as a player picks them (the game's own item table is
// MenuItems in render/menu.h).
enum MenuChoice : int { MenuTutorial = 0, MenuPlay = 1, MenuExit = 2 };

struct MidiEvent {
    int frame = 0;         // how many frames had been stepped before the one that sent it
    double songTime = 0;   // World::songTime when it was sent
    int32_t beat = 0;      // World::beatIndex when it was sent
    uint32_t message = 0;  // packed short message, status byte lowest
    double playTime = 0;   // when the synthesizer plays it, frame clock seconds (the timer)
    float lead = 0;        // the lead L when it was sent, seconds

    int status() const { return static_cast<int>(message & 0xf0); }
    int channel() const { return static_cast<int>(message & 0x0f); }
    int data1() const { return static_cast<int>((message >> 8) & 0xff); }
    int data2() const { return static_cast<int>((message >> 16) & 0xff); }
    bool isNoteOn() const { return status() == 0x90 && data2() > 0; }
    bool isNoteOff() const { return status() == 0x80 || (status() == 0x90 && data2() == 0); }
    bool isProgramChange() const { return status() == 0xc0; }
};

// One note from its note on to the note off that ended it.
struct PlayedNote {
    int channel = 0;
    int key = 0;
    int velocity = 0;
    int32_t beat = 0;      // beat index at the note on
    int onFrame = 0;
    double onTime = 0;     // song time at the note on
    int offFrame = -1;     // -1 while it still sounds
    double offTime = -1;   // song time at the note off; negative while it still sounds
    double onPlayTime = 0;   // when its note on and note off play, frame clock seconds
    double offPlayTime = -1;
    float onLead = 0;        // the lead L when its note on was sent, seconds

    bool ended() const { return offFrame >= 0; }
    double length() const { return offTime - onTime; }  // the asked length, up to one frame more
};

struct HarnessOptions {
    bool fullscreen = true;           // chooses the menu and play pointer mappings
    int width = 1024, height = 768;   // window size the platform reports
    float frameStep = 1.0f / 60.0f;   // dt handed to updateFrame every frame
    uint32_t seed = 1;                // random generator seed
    bool withModels = false;          // build the model library, so entities get their models
    bool fullStartup = false;         // real loadAssets (needs an OpenGL context)
};

struct Harness {
    explicit Harness(const HarnessOptions& options = HarnessOptions());
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    std::unique_ptr<World> world;
    World& w;                          // *world
    float frameStep;                   // may be changed between steps
    int frame = 0;                     // frames stepped so far
    std::vector<MidiEvent> midi;       // every message sent, in order
    std::vector<PlayedNote> played;    // every note on, in order, with its note off once it came

    // ---- input (kept until changed) ----
    ScriptedPlatform& platform() const { return scriptedPlatform(); }
    void pointAt(int x, int y);
    // Pointer so that the menu selects that item in the current window mode.
    void pointAtMenuItem(int item);
    // Pointer so that in play the cannon stands in the middle of that lane (4-11).
    void pointAtLane(int lane);
    void press(MouseButton button);
    void release(MouseButton button);
    void setKey(Key key, bool down);
    // Key down for one frame, up for the next.
    void tapKey(Key key);
    // The scripted pad, connected; change its state through platform().pad.
    GamepadState& plugInPad() {
        platform().padConnected = true;
        return platform().pad;
    }

    // ---- time ----
    void step(int frames = 1);
    // Steps until n more beats have come; returns right after the frame the last one fell in.
    void runBeats(int n);
    // Steps until beatIndex has reached beat (does nothing if it already has).
    void runToBeat(int32_t beat);
    // Steps until songTime has reached t.
    void runToSongTime(double t);

    // ---- the player ----
    // On the menu: pointer onto the item, press the left button for a frame, release it. The
    // releasing frame starts the game; the next step() is the first frame of play (beat 0).
    void selectMenuItem(int item);
    void startPlay() { selectMenuItem(MenuPlay); }
    void startTutorial() { selectMenuItem(MenuTutorial); }
    // Pointer onto the lane, button down for that many beats, button up (seen on the next frame).
    void holdOverLane(MouseButton button, int lane, int beats);

    // ---- what was heard ----
    std::vector<PlayedNote> notes(int channel = Any, int key = Any) const;
    std::vector<PlayedNote> notesAtBeat(int32_t beat, int channel = Any, int key = Any) const;
    // Notes whose note on came in beats first..last, both included.
    std::vector<PlayedNote> notesInBeats(int32_t first, int32_t last, int channel = Any, int key = Any) const;
    std::vector<MidiEvent> programChanges() const;
    void clearMidi();

    // ---- what is on the field ----
    std::vector<EntityRef> entitiesOf(EntityKind kind, int type = Any) const;

private:
    void record(uint32_t message, double playTime);
    // Steps until done() holds; fails the test after maxFrames frames.
    template <typename Done>
    void stepUntil(Done done, long maxFrames, const char* what);
    long framesFor(double seconds) const;
};
