// Shots, bombs and collisions.
//
// Every shot flies straight up one lane. Collisions are found while entities move: the mover's
// path along its lane is swept against every other entity in list order, and a shot meeting an
// enemy deals its power as damage. During the frame's entity walk a lane index stands in for the
// whole list, visiting the same entities in the same order. Bombs are debris, so they never
// collide; they explode where they are when their fuse runs out.
#include "game/shots.h"

#include <algorithm>
#include <cmath>

#include "game/enemies.h"
#include "game/particles.h"
#include "game/population.h"
#include "music/note_scheduler.h"

namespace {

// Indexed by ShotType. What each source fires; the beat sequencer and its shot steps decide when.
const ShotInfo ShotTypes[ShotTypeCount] = {
    // speed   power   radius   turn
    {100,      10,     1.0f,    +1},  // PowerShot: kills every 10-point enemy and a hemi at once
    {50,       2.5f,   0.7f,    -1},  // WeakShot: 2 hit points; five to kill a 10-point enemy
    {100,      11,     1.0f,    +1},  // GhostEcho
    {100,      50,     1.3f,    +1},  // BaseShot: kills a drum invader at once
};

bool isCapsule(const Entity& e) { return e.kind == Enemy && e.type == Capsule; }

// Scenery, debris and capsules go where their velocity takes them and touch nothing.
bool neverCollides(const Entity& e) { return e.kind == Scenery || e.kind == Debris || isCapsule(e); }

void killEnemy(World& w, Entity& enemy) {
    spawnChildren(w, enemy);
    burstDebris(w, enemy.position, 30, 15, 0.75f, -10, Fragment);
    playHitSound(w, enemy);
    enemy.dead = true;
}

}  // namespace

const ShotInfo& shotInfo(int32_t type) {
    if (type < 0 || type >= ShotTypeCount) return ShotTypes[PowerShot];
    return ShotTypes[type];
}

void fireShot(World& w, const Entity& source, ShotType type, int32_t lane) {
    const ShotInfo& info = shotInfo(type);
    const float speed = info.speed;
    EntityRef shot = createEntity(Shot, static_cast<float>(lane), source.position.y, source.position.z);
    shot->type = type;
    shot->hitPoints = static_cast<int32_t>(info.power);

    // The source's own axis up the lane; the cannon, ghost and base never turn, so it is +y.
    float m[3][3];
    orientationMatrix(source, m);
    const Vec3 d{m[0][1], m[1][1], m[2][1]};
    shot->velocity = {d.x * speed + source.velocity.x, d.y * speed + source.velocity.y,
                      d.z * speed + source.velocity.z};

    // Start just clear of the source so the bolt does not appear inside it.
    const float clearance = entityRadius(*shot) * 1.15f + entityRadius(source) * 0.5f;
    shot->position.x += d.x * clearance;
    shot->position.y += d.y * clearance;
    shot->position.z += d.z * clearance;

    // Stronger shots turn faster; weak ones turn the other way.
    shot->spin.y = info.turn * (random01(w) * 3.0f + info.power / 3.0f + 4.0f);

    shot->lifetime = 4.0f;
    addEntity(w, shot);
}

// ---- the collision walk ----
//
// The rule is a walk over the whole list in list order, testing the mover against every entity
// that can collide. Only entities in the mover's own lane can pass the lane test, and only an
// enemy meeting a shot has any effect, so during updateEntities' walk the candidates come from
// the collision index instead: for a moving enemy the shots of its lane bucket (two at a lane
// edge), for a moving shot the enemies, merged in ascending list order. That visits every entity
// the full walk would have hit, in the same order, at its position of the moment. Outside such a
// walk (a direct call), the full walk is used.

namespace {

bool canBeHit(const Entity& e) { return !neverCollides(e); }

int bucketFor(float x) {
    const float lane = std::floor(x + 0.5f) - static_cast<float>(CollisionFirstLane);
    if (!(lane > 0.0f)) return 0;  // also catches a NaN
    if (lane >= static_cast<float>(CollisionBuckets - 1)) return CollisionBuckets - 1;
    return static_cast<int>(lane);
}

std::vector<uint32_t>* bucketsOf(CollisionIndex& index, const Entity& e) {
    return e.kind == Shot ? index.shots : index.enemies;
}

void fileEntry(CollisionIndex& index, const World& w, size_t i) {
    const Entity& e = *w.entities[i];
    int16_t bucket = -1;
    if (canBeHit(e) && !e.dead) {
        bucket = static_cast<int16_t>(bucketFor(e.position.x));
        bucketsOf(index, e)[bucket].push_back(static_cast<uint32_t>(i));
    }
    index.bucketOf.push_back(bucket);
}

// Files entities appended since the last look; their indexes are the highest, so each bucket
// stays in ascending order.
void fileNewEntries(CollisionIndex& index, const World& w) {
    while (index.filed < w.entities.size()) fileEntry(index, w, index.filed++);
}

void rebuildIndex(CollisionIndex& index, const World& w) {
    for (auto& bucket : index.enemies) bucket.clear();
    for (auto& bucket : index.shots) bucket.clear();
    index.bucketOf.clear();
    index.filed = 0;
    fileNewEntries(index, w);
}

// Moves list entry i to the bucket of its present x, if that changed.
void refile(CollisionIndex& index, const World& w, size_t i) {
    const int16_t from = index.bucketOf[i];
    if (from < 0) return;
    const Entity& e = *w.entities[i];
    const int16_t to = static_cast<int16_t>(bucketFor(e.position.x));
    if (to == from) return;
    const uint32_t entry = static_cast<uint32_t>(i);
    std::vector<uint32_t>* buckets = bucketsOf(index, e);
    auto& old = buckets[from];
    old.erase(std::lower_bound(old.begin(), old.end(), entry));
    auto& now = buckets[to];
    now.insert(std::lower_bound(now.begin(), now.end(), entry), entry);
    index.bucketOf[i] = to;
}

// Brings the lanes up to date for the walk's move of list entry i: entities appended since the
// last move are filed, and the previous mover, whose step is over, goes to the lane it stands in
// now (its own behaviour may have moved it again after its move, as a sliding half snapping onto
// its lane does; nothing else moves during the walk). False when the lanes cannot stand in for
// the list: no walk is under way, or the move names no index or not this entity's. Such a move
// ends the walk, since the lanes would not know where its entity went.
bool readyLanes(World& w, const Entity& a, long i) {
    CollisionIndex& index = w.collisionIndex;
    const bool named = i >= 0 && static_cast<size_t>(i) < w.entities.size() && w.entities[i].get() == &a;
    if (!index.walking || !named) {
        index.walking = false;
        return false;
    }
    fileNewEntries(index, w);
    if (index.lastMoved >= 0) refile(index, w, static_cast<size_t>(index.lastMoved));
    index.lastMoved = i;
    return true;
}

// Tests b and resolves a hit; true when a is finished.
bool meet(World& w, Entity& a, const Vec3& target, Entity& b) {
    if (b.dead || neverCollides(b) || &b == &a) return false;
    if (a.kind == Shot && b.kind == Shot) return false;
    if (!testCollision(a, target, b)) return false;
    resolveHit(w, a, b);
    return a.dead;
}

// Every entity in list order. Hits may append children and debris, which this walk then
// reaches too; nothing leaves the list during a frame, so a plain pointer stays valid.
bool walkWholeList(World& w, Entity& a, const Vec3& target) {
    for (size_t i = 0; i < w.entities.size(); ++i)
        if (meet(w, a, target, *w.entities[i])) return true;
    return false;
}

// What the mover can hit in its lane, merged from at most two buckets in ascending list order:
// shots for an enemy, enemies for a shot.
bool walkLane(World& w, Entity& a, const Vec3& target) {
    CollisionIndex& index = w.collisionIndex;
    std::vector<uint32_t>* buckets = a.kind == Shot ? index.enemies : index.shots;
    // Wider than the lane test's 0.1, so that rounding cannot leave a candidate out.
    const int low = bucketFor(a.position.x - 0.25f);
    const int high = bucketFor(a.position.x + 0.25f);
    const auto& first = buckets[low];
    const auto& second = buckets[high];
    size_t i = 0, j = 0;
    for (;;) {
        uint32_t next;
        const bool moreFirst = i < first.size();
        const bool moreSecond = high != low && j < second.size();
        if (!moreFirst && !moreSecond) return false;
        if (moreFirst && (!moreSecond || first[i] < second[j]))
            next = first[i++];
        else
            next = second[j++];
        if (next >= w.entities.size()) continue;  // never in a walk; keeps a misuse harmless
        if (meet(w, a, target, *w.entities[next])) return true;
        fileNewEntries(index, w);  // children of a kill join their lanes at once
    }
}

}  // namespace

void beginCollisionWalk(World& w) {
    CollisionIndex& index = w.collisionIndex;
    rebuildIndex(index, w);
    index.lastMoved = -1;
    index.walking = true;
}

void endCollisionWalk(World& w) { w.collisionIndex.walking = false; }

void moveWithCollisions(World& w, Entity& a, const Vec3& target, long walkIndex) {
    const bool inLanes = readyLanes(w, a, walkIndex);
    // A spent shot or a killed enemy is finished: it neither moves on nor hits anything again.
    if (a.dead) return;
    if (neverCollides(a)) {
        a.position = target;
        return;
    }
    const bool stopped = inLanes ? walkLane(w, a, target) : walkWholeList(w, a, target);
    if (!stopped) a.position = target;  // the walk's next move files it in its new lane
}

bool testCollision(const Entity& a, const Vec3& p, const Entity& b) {
    // Sideways this is a lane test, not a distance test; it comes first as the cheapest reject.
    if (!(std::fabs(a.position.x - b.position.x) < 0.1f)) return false;
    if (!(std::fabs(p.x - b.position.x) < 0.25f)) return false;
    const float r = entityRadius(a) + entityRadius(b);
    if (!(std::fabs(p.z - b.position.z) <= r)) return false;
    // The whole stretch swept this frame, so a fast shot cannot pass an enemy between frames.
    const float low = std::min(a.position.y, p.y) - r;
    const float high = std::max(a.position.y, p.y) + r;
    return low <= b.position.y && b.position.y <= high;
}

void resolveHit(World& w, Entity& a, Entity& b) {
    Entity& first = a.kind <= b.kind ? a : b;
    Entity& second = a.kind <= b.kind ? b : a;
    if (first.kind != Enemy || second.kind != Shot) return;
    Entity& enemy = first;
    Entity& shot = second;

    enemy.hitPoints -= shot.hitPoints;
    if (enemy.hitPoints < 1)
        killEnemy(w, enemy);
    else
        burstDebris(w, shot.position, 10, 10, 0.5f, 0, Fragment);
    shot.dead = true;
}

void explodeBomb(World& w, Entity& bomb) {
    burstDebris(w, bomb.position, 40, 90, 1.1f, 60, Blast);
    loseToBomb(w);
    bomb.dead = true;
}
