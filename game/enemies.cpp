// Enemies: the fly-in, the per-frame behaviour of every invader, bombs, and what a kill leaves.
//
// An enemy made by spawnEnemy first swings in from high above the far end of its lane, placed
// each frame by updateIncoming from a sum of three fading sine waves, and lands at y = fieldLength
// exactly on its beat. From then on it is an ordinary entity moved by its velocity: it descends,
// falls off the near end toward the Earth, lands (drum invaders, released spinners) or slides
// sideways (pair halves). Shooting and the hit rule live in game/shots.
#include "game/enemies.h"

#include <algorithm>
#include <cmath>

#include "game/particles.h"
#include "game/population.h"
#include "game/powerups.h"
#include "models/model_library.h"
#include "music/midi_channels.h"
#include "music/note_scheduler.h"
#include "render/lane_field.h"

namespace {

// Indexed by EnemyType. Drum invaders are made by the beat sequencer and wear the model of their
// drum; pair halves are made only by spawnChildren and keep their pair's speed. The drum keys
// leaving the lanes are a vibraslap for a fall and a Chinese cymbal for a missed capsule.
const EnemyInfo EnemyTypes[EnemyTypeCount] = {
    // model          radius  hit points  speed  marker (r, g, b, alpha)    leaves (key, velocity)
    {"arrow",         2.0f,   10,         20,    {1.0f, 0.0f, 0.0f, 0.5f},  58, 80},  // Spinner
    {nullptr,         2.0f,   25,         85,    {1.0f, 0.0f, 0.0f, 0.5f},  58, 80},  // DrumInvader
    {"concave_pair",  2.0f,   10,         20,    {1.0f, 0.0f, 0.0f, 0.5f},  58, 80},  // Pair
    {"concave",       2.0f,   10,         20,    {1.0f, 0.0f, 0.0f, 0.5f},  58, 80},  // PairHalf
    {"hemi",          2.0f,   1,          20,    {1.0f, 0.0f, 0.0f, 0.5f},  58, 80},  // Hemi
    {"pongball",      2.0f,   1,          55,    {1.0f, 0.0f, 0.0f, 0.5f},  52, 60},  // Capsule
    {"dualtop",       2.0f,   10,         20,    {1.0f, 0.0f, 0.0f, 0.5f},  58, 80},  // Dualtop
};

// A caught capsule rings a crash cymbal instead of its row's sound; a bomb leaves with a cowbell.
constexpr int32_t CaughtNote = 49;
constexpr int32_t CaughtVelocity = 90;
constexpr int32_t BombNote = 56;

struct Harmonic {
    float sideFrequency;    // radians per second of time to arrival
    float heightFrequency;  // radians per second of time to arrival
    float fadeLength;       // seconds over which the harmonic grows in after its start time
};

// The three swings of the fly-in: quick and narrow, middling, slow and wide.
const Harmonic Harmonics[3] = {
    // side    height   fade
    {4.0f,     7.83f,   0.5f},
    {1.0f,     0.93f,   1.0f},
    {0.055f,   0.075f,  2.0f},
};

constexpr float NearEnd = -3.0f;        // y past which an enemy leaves the lanes
constexpr float EarthDepth = -900.0f;   // z of the Earth's surface
constexpr float SpinnerRollRate = 9.0f; // radians per second, in every state

// Seconds between a spinner's bombs at height y: 1.25 s near y = 90, 0.125 s at y = 0.
float bombInterval(float y) { return (y + 10.0f) * 0.0125f; }

void removeSlot(IncomingTable& table, int32_t index) {
    const int32_t last = table.count - 1;
    if (index != last) table.slots[index] = std::move(table.slots[last]);
    table.slots[last].enemy.reset();
    table.count = last;
}

void arrive(World& w, IncomingTable& table, int32_t index) {
    IncomingSlot& slot = table.slots[index];
    Entity& e = *slot.enemy;
    const float lane = static_cast<float>(slot.lane);
    e.position = {lane, w.fieldLength, 0};
    e.velocity = {0, -enemyInfo(e.type).speed, 0};
    e.state = Descending;
    e.timer = 0.5f;
    // An enemy killed on its way in is already out of the list; letting go of the slot frees it.
    removeSlot(table, index);
    addRipple(w, lane, w.fieldLength, 0.5f);
}

void swingIn(IncomingSlot& slot, float t, float dt) {
    slot.approachY += dt * slot.approachYSpeed;
    const float m = std::min(1.0f, t * 4.0f / 3.0f);
    const float g = 1.0f - m;
    float x = static_cast<float>(slot.lane);
    float z = t * (slot.heightCurveA * t + slot.heightCurveB) + 15.0f * (1.0f - g * g);
    for (int i = 0; i < 3; ++i) {
        if (!(slot.startTimes[i] < t)) continue;
        const Harmonic& h = Harmonics[i];
        const float weight = std::min(1.0f, (t - slot.startTimes[i]) / h.fadeLength);
        x += weight * slot.sideAmplitudes[i] * std::sin(t * h.sideFrequency + slot.sidePhases[i]);
        z += weight * slot.heightAmplitudes[i] * std::sin(t * h.heightFrequency + slot.heightPhases[i]);
    }
    slot.enemy->position = {x, slot.approachY, z};
}

// Past the near end: a capsule is caught or lost, anything else starts its fall to the Earth.
void leaveNearEnd(World& w, Entity& e) {
    const EnemyInfo& info = enemyInfo(e.type);
    if (e.type == Capsule) {
        if (e.position.x == static_cast<float>(w.playerLane)) {
            grantPowerup(w, static_cast<PowerupKind>(e.powerup));
            burstDebris(w, e.position, 25, 50, 0.5f, 50, Spark);
            e.dead = true;
            queueNote(w, DrumChannel, CaughtNote, CaughtVelocity);
        } else {
            burstDebris(w, e.position, 5, 50, 0.5f, -50, Glint);
            e.dead = true;
            queueNote(w, DrumChannel, info.leaveNote, info.leaveVelocity);
        }
        return;
    }
    e.state = Falling;
    e.velocity.y = randomSigned(w) * 15.0f + 10.0f;
    e.velocity.x = randomSigned(w) * 10.0f;
    e.velocity.z = -20.0f;
    queueNote(w, DrumChannel, info.leaveNote, info.leaveVelocity);
}

void descend(World& w, Entity& e) {
    if (e.position.y < NearEnd) {
        leaveNearEnd(w, e);
    } else if (e.type == Spinner && e.timer < 0.0f && e.position.y < 0.75f * w.fieldLength) {
        dropBomb(w, e);
        e.timer = bombInterval(e.position.y);
    }
}

void fall(World& w, Entity& e, float dt) {
    e.velocity.z -= 40.0f * dt;
    e.velocity.y += 30.0f * dt;
    if (e.position.z < EarthDepth) {
        burstDebris(w, e.position, 150, 80, 2.5f, 80, Blast);
        e.dead = true;
        loseToImpact(w);
    }
}

void land(World& w, Entity& e) {
    if (e.position.z > 0.0f) return;
    e.position.z = 0;
    e.velocity.z = 0;
    // Kick and snare invaders shake the lane field; hi-hats land quietly.
    if (e.drumNote == 36 || e.drumNote == 38) addRipple(w, e.position.x, e.position.y, 2.0f);
    e.state = Descending;
    e.timer = e.position.y < 0.5f * w.fieldLength ? 0.0f : bombInterval(e.position.y);
}

void slide(Entity& e) {
    const bool arrived = e.velocity.x > 0.0f ? e.position.x >= e.targetX : e.position.x <= e.targetX;
    if (!arrived) return;
    e.position.x = e.targetX;
    e.angles = {};
    e.spin = {};
    e.velocity.x = 0;
    e.state = Descending;
}

}  // namespace

const EnemyInfo& enemyInfo(int32_t type) {
    if (type < 0 || type >= EnemyTypeCount) return EnemyTypes[Spinner];
    return EnemyTypes[type];
}

EntityRef createEnemy(World& w, EnemyType type, Vec3 at, EnemyState state) {
    const EnemyInfo& info = enemyInfo(type);
    EntityRef e = createEntity(Enemy, at.x, at.y, at.z);
    e->type = type;
    e->state = state;
    e->radius = info.radius;
    e->hitPoints = info.hitPoints;
    if (info.model) e->model = findModel(w, info.model);
    return e;
}

EntityRef createDrumInvader(World& w, Vec3 at, int32_t drumNote) {
    EntityRef e = createEnemy(w, DrumInvader, at, Landing);
    e->model = findModel(w, drumInvaderModelName(drumNote));
    e->drumNote = drumNote;
    return e;
}

const char* drumInvaderModelName(int32_t drumNote) {
    switch (drumNote) {
        case 36: return "box";    // kick
        case 38: return "snare";
        default: return "box2";   // hi-hat
    }
}

IncomingSlot* spawnEnemy(World& w, int32_t lane, EnemyType type, int32_t offset) {
    IncomingTable& table = w.incoming;
    if (table.count >= IncomingCapacity) return nullptr;
    IncomingSlot& slot = table.slots[table.count++];
    slot = IncomingSlot{};

    // In the list at once: it is drawn and collides wherever the fly-in puts it.
    EntityRef e = createEnemy(w, type, {-500, 0, 0}, Approaching);
    addEntity(w, e);

    slot.enemy = e;
    slot.timeToArrival = static_cast<float>(offset + 32) * w.beatLength + w.beatPhase;
    slot.lane = lane;
    slot.approachY = w.fieldLength + 50.0f * slot.timeToArrival + entityRadius(*e) + 1.0f;
    if (type == Capsule) {
        e->spin.y = 1.0f;
        e->spin.z = 1.414f;
    }
    return &slot;
}

void updateIncoming(World& w, float dt) {
    IncomingTable& table = w.incoming;
    // An arrival moves the last slot into this index, which is then handled in this same pass.
    int32_t i = 0;
    while (i < table.count) {
        IncomingSlot& slot = table.slots[i];
        slot.timeToArrival -= dt;
        const float t = slot.timeToArrival;
        if (t < 0.0f) {
            arrive(w, table, i);
        } else {
            swingIn(slot, t, dt);
            ++i;
        }
    }
}

void updateEnemy(World& w, Entity& e, float dt) {
    if (e.type == Spinner) e.angles.z += SpinnerRollRate * dt;
    e.timer -= dt;
    switch (e.state) {
        case Descending: descend(w, e); break;
        case Falling: fall(w, e, dt); break;
        case Landing: land(w, e); break;
        case Sliding: slide(e); break;
        default: break;  // Approaching: the fly-in places it
    }
}

void dropBomb(World& w, Entity& spinner) {
    EntityRef bomb = createEntity(Debris, spinner.position.x, spinner.position.y, spinner.position.z);
    bomb->type = Bomb;
    const float x = randomSigned(w) * 3.0f;
    const float y = randomSigned(w) * 20.0f + 30.0f;
    bomb->velocity = {x * 3.0f, y * 3.0f, -50.0f * 3.0f};
    bomb->lifetime = 5.0f;
    addEntity(w, bomb);
    // Louder the nearer the spinner is to the player.
    const int32_t velocity = static_cast<int32_t>((1.0f - spinner.position.y / w.fieldLength) * 60.0f + 20.0f);
    queueNote(w, DrumChannel, BombNote, velocity);
}

void spawnChildren(World& w, Entity& enemy) {
    if (enemy.kind != Enemy) return;
    const Vec3 at = enemy.position;
    if (enemy.type == Dualtop) {
        EntityRef spinner = createEnemy(w, Spinner, {at.x, at.y, at.z + 3.5f}, Landing);
        spinner->velocity = {enemy.velocity.x, enemy.velocity.y, -20.0f};
        spinner->angles = enemy.angles;
        spinner->spin = enemy.spin;
        addEntity(w, spinner);
    } else if (enemy.type == Pair) {
        // Each half slides one lane outward, turning back to face the player as it goes.
        const float sides[2] = {-1.0f, 1.0f};  // left half first
        for (float side : sides) {
            EntityRef half = createEnemy(w, PairHalf, {at.x + 0.15f * side, at.y, at.z}, Sliding);
            half->velocity = enemy.velocity;
            half->velocity.x = 4.0f * side;
            half->targetX = at.x + side;
            half->angles.y = -side * 1.570796f;
            half->spin.y = -half->angles.y * 4.2f;
            addEntity(w, half);
        }
    }
}
