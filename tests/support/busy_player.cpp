// The busy player: scripted input on the headless game, offline rendering after every frame.
#include "support/busy_player.h"

#include <algorithm>
#include <cmath>

#include "app/game_flow.h"
#include "app/platform_scripted.h"
#include "app/startup.h"
#include "game/lanes.h"
#include "music/midi_backend.h"
#include "music/midi_out.h"

namespace {

constexpr int Rate = 44100;
constexpr int FramesPerSecond = 60;

// The half puts the pointer in the middle of the lane and makes the arithmetic floating point.
// With first lane 2, 8 lanes and a 1024 wide window, lane 5 gives 3.5 * 1024 / 8 = 448.
int pointerXForLane(const World& w, int lane) {
    return static_cast<int>((lane - w.firstPlayerLane + 0.5) * w.windowWidth / w.playerLaneCount);
}

// The lane to stand in: a capsule's first, else the invader nearest the cannon.
int laneToGuard(const World& w) {
    int best = -1;
    float nearest = 1e9f;
    for (const EntityRef& e : w.entities) {
        if (e->kind != Enemy || e->state == Falling) continue;
        const int lane = static_cast<int>(std::lround(e->position.x));
        if (lane < w.firstPlayerLane || lane >= w.playerLaneEnd) continue;
        // Smaller y counts as nearer, so -1 puts a capsule ahead of any invader at y above -1. The
        // strict comparison below keeps the earliest of several capsules.
        const float distance = e->type == Capsule ? -1.0f : e->position.y;
        if (distance < nearest) {
            nearest = distance;
            best = lane;
        }
    }
    // With nothing to guard in the player's lanes, the cannon's current lane is kept.
    return best >= 0 ? best : w.playerLane;
}

void render(BusyPlay& play, int frames, bool keep, float* peak) {
    // Without a synthesizer nothing is appended and the peak stays as it was.
    if (!play.world->midiSynth) return;
    std::vector<float> l(frames), r(frames);
    renderSynth(*play.world->midiSynth, l.data(), r.data(), frames);
    // The peak accumulates over calls, so the caller sets its starting value.
    if (peak)
        for (int i = 0; i < frames; ++i) *peak = std::max({*peak, std::fabs(l[i]), std::fabs(r[i])});
    if (keep) {
        play.left.insert(play.left.end(), l.begin(), l.end());
        play.right.insert(play.right.end(), r.begin(), r.end());
    }
}

}  // namespace

BusyPlay startBusyPlay(uint32_t seed) {
    BusyPlay play;
    play.world = std::make_unique<World>();
    World& w = *play.world;
    // The scripted platform is shared, so input left by an earlier run is cleared before this one
    // starts.
    scriptedPlatform() = ScriptedPlatform{};
    seedRandom(w, seed);
    startMidiOffline(w);
    setupChannels(w);
    play.synthesizer = w.midiSynth != nullptr;
    writeLaneLayout(w);
    createFixedEntities(w);
    const int kills[] = {41, 45, 47, 48, 50};
    int* counter = &play.kills;
    // Status is the low byte, then key, then velocity: 0x5a2d9a is status 0x9a, key 45, velocity
    // 90, and counts as a kill.
    setMidiTap(w, [counter, kills](uint32_t message) {
        const bool drumOn = (message & 0xff) == 0x9a && ((message >> 16) & 0xff) == 90;
        if (drumOn && std::count(std::begin(kills), std::end(kills), int((message >> 8) & 0xff))) ++*counter;
    });
    // "Play" on the menu: the pointer on it, pressed, let go.
    ScriptedPlatform& input = scriptedPlatform();
    input.pointerX = 256;
    input.pointerY = 80;
    input.left = true;
    updateFrame(w, 1.0f / FramesPerSecond);
    input.left = false;
    updateFrame(w, 1.0f / FramesPerSecond);
    return play;
}

// The left button is still down on return, and a further call carries on from the same world.
void playBusily(BusyPlay& play, double seconds, bool keepSound, float* peak) {
    World& w = *play.world;
    ScriptedPlatform& input = scriptedPlatform();
    const long frames = static_cast<long>(seconds * FramesPerSecond);
    // 44100 / 60 is exactly 735, so sound and frames don't drift apart.
    const int samplesPerFrame = Rate / FramesPerSecond;
    for (long f = 0; f < frames; ++f) {
        input.pointerX = pointerXForLane(w, laneToGuard(w));
        input.left = true;
        input.right = w.beatIndex % 3 == 0;
        input.timer += 1.0 / FramesPerSecond;
        updateFrame(w, 1.0f / FramesPerSecond);
        if (w.powerupTimer[TimeSlow] > 0) play.slowTimeSeconds += 1.0 / FramesPerSecond;
        render(play, samplesPerFrame, keepSound, peak);
    }
}
