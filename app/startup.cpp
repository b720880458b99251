// Start-up in its fixed order and the frame step, free of any window library so tests can run it.
#include "app/startup.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/lanes.h"
#include "models/model_library.h"
#include "music/midi_out.h"
#include "render/lane_field.h"
#include "render/scene.h"
#include "render/text.h"
#include "render/textures.h"

namespace {

// `beatlanes --help`: the options, the controls and the environment, in one screen. The manual
// page says the same at length.
const char UsageText[] = R"(Usage: beatlanes [-windowed | -fullscreen]
       beatlanes --help | --version
A 3D arcade shooter locked to its own music.

Options:
  -windowed       play in a 1024x768 window
  -fullscreen     play full screen at 1024x768 (the default); the later option wins
  -h, --help      print this help and exit
  --version       print the version and exit

Controls:
  move            mouse sideways; Left/Right or A/D, one lane a press; gamepad stick or d-pad
  power shot      left button; Space or Z; right trigger or A
  weak shot       right button; X or Left Ctrl; left trigger or X
  menu            pointer and left button; Up/Down and Enter/Space
  pause           P, or leaving the window; Start
  slow, fast      S held, F held
  quit            Escape; Back

Environment:
  BEATLANES_SOUNDFONT       General MIDI SoundFont (.sf2, .sf3) to play with
  BEATLANES_AUDIO_DRIVER    pulseaudio, alsa, jack, sdl2, oss or file
  BEATLANES_AUDIO_FILE      WAV written by the file driver (beatlanes.wav)
  BEATLANES_RECORD_MIDI     also record the song to this MIDI file
  BEATLANES_VOLUME          loudness from 0 to 100 (100)
  BEATLANES_AUDIO_AHEAD_MS  how far ahead notes go to the synthesizer, 0 to 250 ms
  BEATLANES_FRAME_FILE      keep the song time of the frame on screen in this file

See beatlanes(6) for more.
)";

bool argumentIs(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

// The window choice goes straight into the World as it is met, so it stays changed even when a
// later argument turns out to be unknown. The scan starts at 1 because argv[0] is the program's
// name.
CommandLine readOptions(World& w, int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argumentIs(argument, "-windowed")) {
            w.fullscreen = false;
        } else if (argumentIs(argument, "-fullscreen")) {
            w.fullscreen = true;
        } else if (argumentIs(argument, "-h") || argumentIs(argument, "--help")) {
            // The first request to print wins: "--version --help" prints the version, since the
            // action is no longer Play when --help is reached.
            if (line.action == CommandLine::Play) line.action = CommandLine::ShowHelp;
        } else if (argumentIs(argument, "--version")) {
            if (line.action == CommandLine::Play) line.action = CommandLine::ShowVersion;
        } else {
            // Leaves at once and drops a help or version request met earlier, so "--help bogus"
            // ends with status 2. The result points into argv, which must outlive it.
            return {CommandLine::UnknownOption, argument};
        }
    }
    return line;
}

int answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    if (line.action == CommandLine::UnknownOption) {
        // Passing null for %s is undefined, so a CommandLine without a name prints an empty one.
        std::fprintf(err, "beatlanes: unknown option '%s'\nTry 'beatlanes --help' for more information.\n",
                     line.unknownOption ? line.unknownOption : "");
        return 2;
    }
    if (line.action == CommandLine::ShowHelp) std::fputs(UsageText, out);
    if (line.action == CommandLine::ShowVersion) std::fputs("beatlanes " BEATLANES_VERSION "\n", out);
    // A help text that could not be written (a full disk, a closed pipe) is a failure to report.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

void startGame(World& w, uint32_t seed) {
    seedRandom(w, seed);
    startSound(w);
}

void startSound(World& w) {
    startMidi(w);
    setupChannels(w);
}

void decodeStartupPictures() {
    decodePictureAhead(FontPicture, PictureUse::FontAlpha);
    // The names carry no extension: each is tried as .png, and as .jpg when that call returns
    // false.
    for (const char* name : ModelTextureNames) {
        if (!decodePictureAhead((std::string(name) + ".png").c_str(), PictureUse::Mipmapped))
            decodePictureAhead((std::string(name) + ".jpg").c_str(), PictureUse::Mipmapped);
    }
    decodePictureAhead(EarthPicture, PictureUse::Unscaled);
}

// The slot is a pointer to a World member, so one loop can store each entity in its own field.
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

// Run it after buildModels, as findModel looks each model up in the World by name. Each call adds
// four new entities and points the slots at them; the "base" row, for one, becomes an entity at
// (1, 0, 0) with radius 2.5, held in w.base.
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
    loadMenuAssets(w);
    loadPlayAssets(w);
}

void loadMenuAssets(World& w) {
    writeLaneLayout(w);
    buildLineGradientTexture(w);
    buildFont(w);
    loadMenuEarth(w);
}

void loadPlayAssets(World& w) {
    loadEarthPictureLeftForLater(w);
    loadModelTextures(w);
    buildModels(w);
    createFixedEntities(w);
}

float nextFrameStep(World& w, double now) {
    // A negative lastFrameTime means that no frame has run yet. The step is not capped: with the
    // last frame at 2.0 and now at 5.0 it is 3 seconds. The World keeps it as a double, while the
    // caller gets a float.
    const double step = w.lastFrameTime < 0.0 ? 1.0 / 60.0 : now - w.lastFrameTime;
    w.lastFrameTime = now;
    w.frameRealStep = step;
    return static_cast<float>(step);
}

void paceNextSwap(FramePace& pace, double swapReturned) {
    // With a period of 16.7 ms, a deadline of 100 and a swap back at 101, the next deadline is
    // max(116.7, 109.3) = 116.7, on the beat. Had the swap come back at 150, it would be
    // max(116.7, 158.3) = 158.3, a new beat. The initial deadline of -1 loses to the second term
    // for any timer reading from 0 up, so the first swap sets the beat.
    pace.deadline = std::max(pace.deadline + pace.period, swapReturned + pace.period * (1 - SwapLead));
}

void chooseRendererThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The affinity mask counts the processors this thread may run on, not those of the machine: a
    // game pinned to two of sixteen gets the setting for two. If the mask can't be read, the
    // renderer keeps its own default.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    const int processors = CPU_COUNT(&allowed);
    // One, three or four processors match neither test and leave the variable unset.
    if (processors == 2) setenv("LP_NUM_THREADS", "4", 1);
    if (processors >= 5) setenv("LP_NUM_THREADS", "2", 1);
}
