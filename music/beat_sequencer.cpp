// Beat sequencer: the frame's beat step, the beat work in its fixed order (flush, spawner, capsule,
// ghost samples, drum step, bass, shots), drum invader launches and the base glide.
#include "music/beat_sequencer.h"

#include <cmath>

#include "game/enemies.h"
#include "game/shots.h"
#include "game/wave_spawner.h"
#include "music/beat_shots.h"
#include "music/midi_channels.h"
#include "music/note_scheduler.h"
#include "music/song_tables.h"

const DrumStep DrumSteps[DrumStepCount] = {
    // note  pulse  phrase     step
    {  36,    8,     0 },   //  0  kick
    {   0,    0,     0 },   //  1
    {  42,    3,     1 },   //  2  hi-hat
    {  42,    2,     4 },   //  3  hi-hat
    {  38,    8,     3 },   //  4  snare
    {   0,    0,     0 },   //  5
    {  42,    3,     1 },   //  6  hi-hat
    {  36,    5,     4 },   //  7  kick
    {   0,    0,     0 },   //  8
    {  36,    5,     1 },   //  9  kick
    {  42,    3,     3 },   // 10  hi-hat
    {  42,    2,     4 },   // 11  hi-hat
    {  38,    8,     0 },   // 12  snare
    {   0,    0,     0 },   // 13
    {  42,    3,     2 },   // 14  hi-hat
    {  38,    5,     4 },   // 15  snare
};

namespace {

constexpr int32_t DrumVelocity = 90;
constexpr float DrumLength = 0.25f;      // seconds
constexpr int32_t BassVelocity = 70;
constexpr float BassLengthBeats = 1.25f;
constexpr float InvaderFlightBeats = 16.0f;  // launch to landing: the step comes round again
constexpr float InvaderDropHeight = 100.0f;
constexpr float TutorialCapsuleStart = 480.0f;  // seconds of song before the tutorial has any
constexpr float CapsuleChance = 0.125f;      // per beat, once allowed
constexpr float CapsuleGap = 20.0f;          // seconds at least between random capsules

int32_t positiveMod(int32_t value, int32_t modulus) {
    const int32_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

int32_t bassIndexAt(const World& w, int32_t beat) {
    int32_t bass = 0, harmony = 0;
    lookupArrangement(w, beat, bass, harmony);
    return bass;
}

void relaxPulse(World& w, float dt) {
    const float h = std::pow(0.5f, 10.0f * dt);  // halves the distance to 1 every 0.1 s
    w.beatPulse = w.beatPulse * h + (1.0f - h);
}

// The invader starts 16 beats' travel beyond the far end and 100 up, so that it touches the lane
// plane at the far end exactly when its step comes round again.
void launchDrumInvader(World& w, int32_t bass, int32_t drumNote) {
    const float flight = InvaderFlightBeats * w.beatLength;
    const float speed = enemyInfo(DrumInvader).speed;  // along the lane
    EntityRef e = createDrumInvader(w, {static_cast<float>(bass - 1), speed * flight + w.fieldLength,
                                        InvaderDropHeight}, drumNote);
    e->velocity = {0.0f, -speed, -InvaderDropHeight / flight};
    addEntity(w, e);
}

// The cursor walks over the song's rests: the next invader always carries a sounding bass note.
void advanceArrangementCursor(World& w) {
    do {
        w.arrangementCursor += 1;
    } while (bassIndexAt(w, w.arrangementCursor) == 0);
}

void playDrumStep(World& w) {
    const int32_t s = positiveMod(w.beatIndex, DrumStepCount);
    const DrumStep& step = DrumSteps[s];
    if (step.pulse == 0) return;

    // The invader launched on this step 16 beats ago lands now, alive or not.
    const int32_t landed = w.stepInvader[s];
    if (landed != 0) {
        playNote(w, DrumChannel, step.note, DrumVelocity, DrumLength);
        w.beatPulse = static_cast<float>(step.pulse);
        w.landedCount[landed] += 1;
    }
    w.stepInvader[s] = 0;

    if (static_cast<float>(step.phrase * DrumStepCount) * w.beatLength < w.songTime) {
        const int32_t bass = bassIndexAt(w, w.arrangementCursor);
        w.stepInvader[s] = bass;
        launchDrumInvader(w, bass, step.note);
    }
    advanceArrangementCursor(w);
}

// A due bass note sounds only if one of its invaders has landed; the base fires with it.
void playBass(World& w) {
    const int32_t bass = bassIndexAt(w, w.beatIndex);
    if (BassNotes[bass] == 0 || w.landedCount[bass] == 0) return;
    w.landedCount[bass] -= 1;
    const float length = BassLengthBeats * w.beatLength;
    // Both bass channels, the doubling first: the order the song has always been played in.
    playNote(w, BassDoubleChannel, BassNotes[bass], BassVelocity, length);
    playNote(w, BassChannel, BassNotes[bass], BassVelocity, length);
    if (w.base) fireShot(w, *w.base, BaseShot, bass - 1);
}

void playBeat(World& w, int32_t lane, const ShotButtons& buttons) {
    flushQueuedNotes(w);
    runSpawner(w, w.beatIndex);
    rollRandomCapsule(w);
    if (w.beatIndex % 2 == 0) shotPairStep(w);
    playDrumStep(w);
    playBass(w);
    shotsOnBeat(w, lane, buttons);
}

}  // namespace

bool rollRandomCapsule(World& w) {
    // Evaluated in this order, so the generator is drawn only once the first two hold.
    const bool allowed = !w.tutorialMode || w.songTime >= TutorialCapsuleStart;
    if (!allowed || !(w.powerupTimer[TimeSlow] < w.capsuleThreshold)) return false;
    if (!(random01(w) < CapsuleChance) || !(w.capsuleClock > CapsuleGap)) return false;

    const int32_t r = randomInt(w);
    // The capsule keeps spawnEnemy's default powerup, slow time.
    spawnEnemy(w, w.firstPlayerLane + r % 8, Capsule, -4);
    w.capsuleClock = 0.0f;
    w.capsuleThreshold = -50.0f - 30.0f * random01(w);
    return true;
}

void glideBase(World& w) {
    const float t = (w.beatLength - w.beatPhase) / w.beatLength;  // part of the beat played
    const float u = 3.0f * t * t - 2.0f * t * t * t;
    // Over a rest the base keeps to the last sounding note (the song has at most two rests in a
    // row), and before a rest it holds still instead of heading for lane -1.
    int32_t cur = bassIndexAt(w, w.beatIndex);
    for (int32_t earlier = w.beatIndex; cur == 0;) cur = bassIndexAt(w, --earlier);
    int32_t next = bassIndexAt(w, w.beatIndex + 1);
    if (next == 0) next = cur;
    if (w.base) w.base->position = {(1.0f - u) * cur + u * next - 1.0f, -3.0f, 0.0f};
}

void beatStep(World& w, float dt) {
    dt = limitBeatStep(w, dt);
    w.noteStep = dt;
    w.noteLag = 0.0f;
    // Where in the step this frame's beat falls, if one does (see advanceBeatPhase).
    const float beatLag = dt > w.beatPhase ? dt - w.beatPhase : -1.0f;
    updateNotes(w, dt, beatLag);
    updateIncoming(w, dt);
    w.capsuleClock += dt;
    const ShotButtons buttons = shotButtonStep(w);
    advanceSongTime(w, dt);
    const int32_t lane = w.playerLane - w.firstPlayerLane;  // before any beat work of this frame
    relaxPulse(w, dt);
    const float phaseBefore = w.beatPhase;
    if (advanceBeatPhase(w, dt)) {
        // What the beat plays is due when the beat fell: this much before the end of the step.
        w.noteLag = dt - phaseBefore;
        playBeat(w, lane, buttons);
        w.noteLag = 0.0f;
        updateNotes(w, 0.0f);  // the notes due after the beat that it did not start again
    } else {
        lateFire(w, lane);
    }
    glideBase(w);
    glideGhost(w);
}
