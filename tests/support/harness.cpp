// The headless harness: start-up without a window, frame stepping and the MIDI recording.
#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/game_flow.h"
#include "app/startup.h"
#include "game/lanes.h"
#include "models/model_library.h"
#include "music/midi_out.h"

// The world is built first because w refers to it, which works as world is declared before w. The
// tap captures this, so the harness must stay at one address while the world can send; copying is
// deleted. The tap goes in before either start-up path, so messages sent during start-up are
// recorded too, with frame 0.
Harness::Harness(const HarnessOptions& options)
    : world(std::make_unique<World>()), w(*world), frameStep(options.frameStep) {
    // The scripted platform is shared by every Harness, so making a second one also wipes the
    // pointer, buttons, keys and timer of the first.
    scriptedPlatform() = ScriptedPlatform();
    scriptedPlatform().width = options.width;
    scriptedPlatform().height = options.height;
    w.fullscreen = options.fullscreen;
    seedRandom(w, options.seed);
    setMidiTap(w, TimedMidiTap([this](uint32_t message, double playTime) { record(message, playTime); }));
    if (options.fullStartup) {
        loadAssets(w);
    } else {
        writeLaneLayout(w);
        if (options.withModels) buildAllModels(w);
        createFixedEntities(w);
    }
}

// Called through the tap whenever the game sends a message. The frame counter moves on only after
// updateFrame, so messages from the first step carry frame 0.
void Harness::record(uint32_t message, double playTime) {
    MidiEvent event;
    event.frame = frame;
    event.playTime = playTime;
    event.lead = audioLead(w);
    event.songTime = w.songTime;
    event.beat = w.beatIndex;
    event.message = message;
    midi.push_back(event);

    // For example 0x642493 is a note on for channel 3, key 36, velocity 100; the same message with
    // velocity 0 takes the note-off branch.
    if (event.isNoteOn()) {
        PlayedNote note;
        note.channel = event.channel();
        note.key = event.data1();
        note.velocity = event.data2();
        note.beat = event.beat;
        note.onFrame = event.frame;
        note.onTime = event.songTime;
        note.onPlayTime = playTime;
        note.onLead = event.lead;
        played.push_back(note);
    } else if (event.isNoteOff()) {
        // The off ends the latest sounding note of that channel and key.
        for (auto it = played.rbegin(); it != played.rend(); ++it) {
            // Notes already ended are skipped, so when a key is struck twice before any off, the
            // first off ends the second note and the next off ends the first. An off that finds no
            // sounding note stays in midi only.
            if (it->channel == event.channel() && it->key == event.data1() && !it->ended()) {
                it->offFrame = event.frame;
                it->offTime = event.songTime;
                it->offPlayTime = playTime;
                break;
            }
        }
    }
}

// ---- input ----

void Harness::pointAt(int x, int y) {
    platform().pointerX = x;
    platform().pointerY = y;
}

// With height 768, item 1 has its band middle at 192 + 1.5 * 320 / 3 = 352, which is the windowed
// y; fullscreen gives (352 - 192) / 2 = 80.
void Harness::pointAtMenuItem(int item) {
    const int height = platform().height;
    // Middle of the item's band, measured from the top of the window as the menu spreads it.
    const double bandMiddle = height / 4 + (item + 0.5) * height * 0.4166666666666667 / 3.0;
    const double y = w.fullscreen ? (bandMiddle - height / 4) / 2.0 : bandMiddle;
    pointAt(platform().width / 4, static_cast<int>(std::lround(y)));
}

void Harness::pointAtLane(int lane) {
    const int width = platform().width;
    // Adding 0.5 aims at the lane's middle. With first lane 4, 8 lanes and width 1024, lane 6 maps
    // to 2.5 * 128 = 320 fullscreen, and to (320 + 128) / 1.25 = 358.4, rounded to 358, in a
    // window.
    const double mapped = (lane - w.firstPlayerLane + 0.5) * width / w.playerLaneCount;
    // In a window the game stretches the central band over the lanes; undo that stretch here.
    const double x = w.fullscreen ? mapped : (mapped + 0.125 * width) / 1.25;
    pointAt(static_cast<int>(std::lround(x)), platform().height / 2);
}

void Harness::press(MouseButton button) {
    (button == MouseButton::Left ? platform().left : platform().right) = true;
}

void Harness::release(MouseButton button) {
    (button == MouseButton::Left ? platform().left : platform().right) = false;
}

void Harness::setKey(Key key, bool down) { platform().key(key) = down; }

void Harness::tapKey(Key key) {
    setKey(key, true);
    step();
    setKey(key, false);
    step();
}

// ---- time ----

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The frame clock moves with the frames, as the game's timer does.
        platform().timer += frameStep;
        nextFrameStep(w, platform().timer);
        updateFrame(w, frameStep);
        ++frame;
    }
}

// A frame budget of four times the expected count plus 100: 2 s at a step of 0.25 s gives 132. The
// 0.001 floor keeps a zero frameStep from dividing by zero.
long Harness::framesFor(double seconds) const {
    const double step = std::max(static_cast<double>(frameStep), 0.001);
    return 100 + static_cast<long>(4.0 * seconds / step);
}

// The condition is tested before each step, so one that already holds steps no frame and a
// negative budget does no harm. Running out records a non-fatal failure, so the calling test
// carries on from there.
template <typename Done>
void Harness::stepUntil(Done done, long maxFrames, const char* what) {
    for (long i = 0; !done(); ++i) {
        if (i == maxFrames) {
            ADD_FAILURE() << what << " did not happen within " << maxFrames << " frames (in menu: " << w.inMenu
                          << ", beat " << w.beatIndex << ")";
            return;
        }
        step();
    }
}

void Harness::runBeats(int n) {
    const int32_t target = w.beatIndex + n;
    stepUntil([&] { return w.beatIndex >= target; }, framesFor(n * w.beatLength), "the beats");
}

void Harness::runToBeat(int32_t beat) {
    const int32_t ahead = std::max(beat - w.beatIndex, 0);
    stepUntil([&] { return w.beatIndex >= beat; }, framesFor(ahead * w.beatLength), "the beat");
}

void Harness::runToSongTime(double t) {
    stepUntil([&] { return w.songTime >= t; }, framesFor(t - w.songTime), "the song time");
}

// ---- the player ----

void Harness::selectMenuItem(int item) {
    pointAtMenuItem(item);
    press(MouseButton::Left);
    // Without a frame between press and release, updateFrame would never see the button down.
    step();
    release(MouseButton::Left);
    step();
}

void Harness::holdOverLane(MouseButton button, int lane, int beats) {
    pointAtLane(lane);
    press(button);
    runBeats(beats);
    release(button);
}

// ---- what was heard ----

static bool matches(const PlayedNote& note, int channel, int key) {
    return (channel == Any || note.channel == channel) && (key == Any || note.key == key);
}

// Returns copies, so a note still sounding here keeps offFrame -1 even after its off arrives;
// query again after stepping.
std::vector<PlayedNote> Harness::notes(int channel, int key) const {
    std::vector<PlayedNote> found;
    for (const PlayedNote& note : played)
        if (matches(note, channel, key)) found.push_back(note);
    return found;
}

std::vector<PlayedNote> Harness::notesAtBeat(int32_t beat, int channel, int key) const {
    return notesInBeats(beat, beat, channel, key);
}

std::vector<PlayedNote> Harness::notesInBeats(int32_t first, int32_t last, int channel, int key) const {
    std::vector<PlayedNote> found;
    for (const PlayedNote& note : played)
        if (note.beat >= first && note.beat <= last && matches(note, channel, key)) found.push_back(note);
    return found;
}

std::vector<MidiEvent> Harness::programChanges() const {
    std::vector<MidiEvent> found;
    for (const MidiEvent& event : midi)
        if (event.isProgramChange()) found.push_back(event);
    return found;
}

// The frame count runs on. A note sounding at this moment is forgotten, so its later off is
// recorded in midi without a partner in played.
void Harness::clearMidi() {
    midi.clear();
    played.clear();
}

// ---- what is on the field ----

std::vector<EntityRef> Harness::entitiesOf(EntityKind kind, int type) const {
    std::vector<EntityRef> found;
    for (const EntityRef& e : w.entities)
        if (e->kind == kind && (type == Any || e->type == type)) found.push_back(e);
    return found;
}
