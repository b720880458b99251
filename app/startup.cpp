// Start-up in its fixed order and the frame step, free of any window library so tests can run it.
#include "app/startup.h"

#include <cstring>

#include "game/lanes.h"
#include "models/model_library.h"
#include "music/midi_out.h"
#include "render/lane_field.h"
#include "render/text.h"
#include "render/textures.h"

void readOptions(World& w, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-windowed") == 0) w.fullscreen = false;
        if (std::strcmp(argv[i], "-fullscreen") == 0) w.fullscreen = true;
    }
}

void startGame(World& w, uint32_t seed) {
    seedRandom(w, seed);
    startMidi(w);
    setupChannels(w);
}

struct FixedEntity {
    EntityRef World::*slot;
    const char* model;
    Vec3 position;
    float radius;
};

static const FixedEntity FixedEntities[] = {
    // slot               model     position           radius
    {&World::cursorMarker, "tube",   {-100, 0, 0},      1.0f},
    {&World::cannon,       "cannon", {-100, 0, 0},      1.0f},
    {&World::ghost,        "ghost",  {5, -8, 0},        1.0f},
    {&World::base,         "base",   {1, 0, 0},         2.5f},
};

void createFixedEntities(World& w) {
    for (const FixedEntity& fixed : FixedEntities) {
        EntityRef e = createEntity(Scenery, fixed.position.x, fixed.position.y, fixed.position.z);
        e->model = findModel(w, fixed.model);
        e->radius = fixed.radius;
        addEntity(w, e);
        w.*fixed.slot = e;
    }
}

void loadAssets(World& w) {
    writeLaneLayout(w);
    buildLineGradientTexture(w);
    buildFont(w);
    buildAllModels(w);
    createFixedEntities(w);
    w.earthTexture = loadTexture("earth2.jpg");
}

float nextFrameStep(World& w, double now) {
    const double step = w.lastFrameTime < 0.0 ? 1.0 / 60.0 : now - w.lastFrameTime;
    w.lastFrameTime = now;
    return static_cast<float>(step);
}
