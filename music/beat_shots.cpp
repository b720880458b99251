// Shots on the beat: the player's clicks are requests that leave the cannon only on beats.
//
// The beat sequencer calls these steps at fixed places of its frame: the button step latches new
// presses, the pair step samples the ghost's lanes on even beats, the shots on the beat fire what
// is held or latched, and late fire serves presses made early in a beat at once. Every shot is
// also a note of the lane's scale, so playing the game plays a melody over the song. While the
// soul harvester runs, the ghost cannon repeats each power shot three beats later.
#include "music/beat_shots.h"

#include "game/particles.h"
#include "game/population.h"
#include "game/shots.h"
#include "music/midi_channels.h"
#include "music/note_scheduler.h"
#include "music/song_tables.h"

namespace {

bool isEvenBeat(const World& w) { return (w.beatIndex & 1) == 0; }

float soulHarvesterTime(const World& w) { return w.powerupTimer[SoulHarvester]; }

void firePowerShotOnThisBeat(World& w, int32_t lane) {
    firePowerShot(w, lane);
    w.powerShotInPair = 1;
    w.shotThisBeat = true;
}

void fireWeakShotOnThisBeat(World& w, int32_t lane) {
    fireWeakShot(w, lane, w.beatIndex);
    w.shotThisBeat = true;
}

}  // namespace

ShotButtons shotButtonStep(World& w) {
    // The buttons as updateFrame sampled them: the mouse's, or keys and pad controls acting as them.
    const ShotButtons now{w.leftButtonDown, w.rightButtonDown};
    if (now.left && !w.shotLeftWasDown) w.powerLatch = true;
    if (now.right && !w.shotRightWasDown) w.weakLatch = true;
    w.shotLeftWasDown = now.left;
    w.shotRightWasDown = now.right;
    return now;
}

void shotPairStep(World& w) {
    if (!isEvenBeat(w)) return;
    w.ghostLaneFrom = w.ghostLaneTo;
    w.ghostLaneTo = w.playerLane;
    w.powerShotInLastPair = w.powerShotInPair;
    w.powerShotInPair = 0;
}

void shotsOnBeat(World& w, int32_t lane, const ShotButtons& buttons) {
    if (isEvenBeat(w) && (buttons.left || w.powerLatch))
        firePowerShotOnThisBeat(w, lane);
    else if (w.weakLatch || (buttons.right && !buttons.left))
        fireWeakShotOnThisBeat(w, lane);
    else
        w.shotThisBeat = false;

    // The ghost repeats the power shot of the pair before last from the lane it was fired in.
    if (!isEvenBeat(w) && soulHarvesterTime(w) > 0.0f && w.powerShotInLastPair != 0)
        fireGhostEcho(w, w.ghostLaneFrom - w.firstPlayerLane);
}

void lateFire(World& w, int32_t lane) {
    // Only in the first half of a beat; a later press waits for the next beat that allows it.
    if (!(w.beatPhase > 0.5f * w.beatLength)) return;
    if (isEvenBeat(w) && w.powerLatch) {
        if (w.shotThisBeat) {
            // One shot a beat: the press is dropped, and a latched right press with it.
            w.powerLatch = false;
            w.weakLatch = false;
        } else {
            firePowerShotOnThisBeat(w, lane);
        }
    } else if (w.weakLatch) {
        if (w.shotThisBeat)
            w.weakLatch = false;
        else
            fireWeakShotOnThisBeat(w, lane);
    }
}

void glideGhost(World& w) {
    if (!w.ghost) return;
    float x = static_cast<float>(w.ghostLaneFrom);
    if (!isEvenBeat(w)) {
        // The same ease in and out over the beat as the base's glide.
        const float t = (w.beatLength - w.beatPhase) / w.beatLength;
        const float u = 3.0f * t * t - 2.0f * t * t * t;
        x += u * static_cast<float>(w.ghostLaneTo - w.ghostLaneFrom);
    }
    w.ghost->position.x = x;
}

void firePowerShot(World& w, int32_t lane) {
    w.powerLatch = false;
    w.weakLatch = false;
    // The note is shortened while the ghost runs, so that its echo three beats later stands clear.
    const float length = (soulHarvesterTime(w) > 0.0f ? 1.85f : 2.0f) * w.beatLength;
    playNote(w, PowerShotChannel, ScaleRootNote + BaseScale[lane], 70, length);
    fireShot(w, *w.cannon, PowerShot, w.playerLane);
    spendShotHumans(w);
    const Vec3& c = w.cannon->position;
    const float sparkLife = soulHarvesterTime(w) >= w.beatLength ? 0.4f : 1.0f;
    sprayDebris(w, {c.x, c.y - 2.0f, c.z}, 20, {0, -10, 0}, sparkLife, 2.0f, Spark);
}

void fireWeakShot(World& w, int32_t lane, int32_t beat) {
    w.weakLatch = false;
    int32_t bass = 0, harmony = 0;
    lookupArrangement(w, beat, bass, harmony);
    const float length = 1.3f * w.beatLength;
    playNote(w, WeakShotChannel, ScaleRootNote + HarmonyScales[harmony][lane], 60, length);
    playNote(w, WeakShotChannel, ScaleRootNote + BaseScale[lane], 60, length);
    fireShot(w, *w.cannon, WeakShot, w.playerLane);
}

void fireGhostEcho(World& w, int32_t lane) {
    playNote(w, GhostEchoChannel, ScaleRootNote + BaseScale[lane], 65, 1.85f * w.beatLength);
    fireShot(w, *w.ghost, GhostEcho, w.firstPlayerLane + lane);
    spendShotHumans(w);
}
