// Start-up and the frame loop's logic: options, assets, the fixed entities and the time step.
// The window itself and the loop around these live in the GLFW front end (app/main.cpp).
#pragma once
#include <cstdio>

#include "game/world.h"

// What the command line asks for: to play, or only to print something and end.
struct CommandLine {
    enum Action { Play, ShowHelp, ShowVersion, UnknownOption };
    Action action = Play;
    const char* unknownOption = nullptr;  // the first argument not understood, for the message
};

// "-windowed" and "-fullscreen", compared whole and case-sensitively (the later one wins), and
// "-h"/"--help" and "--version". Any other argument is an unknown option, wherever it stands.
CommandLine readOptions(World& w, int argc, const char* const* argv);
// For anything but Play: prints the help or the version on `out`, or names the unknown option
// with a hint on `err`, and returns the exit status (0, or 2 for an unknown option; 1 if the
// text could not be written).
int answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

// Mesa's software renderer starts one rasterizing thread per processor the game may run on, and
// the count sets how finely each frame is shared out, not how much there is to draw:
//   - On two processors that is too few to share them with the game's own thread and the X
//     server: a rasterizer that loses its processor holds up its whole half of the frame. There
//     the tutorial ran at 55 frames a second with two threads and at 60 with four, at the same
//     CPU a frame.
//   - On five or more, two have processors to themselves beside the game's thread and the X
//     server, and every thread more costs CPU in handing work over for no frame sooner: on 15
//     processors the tutorial took 163 to 166 % of a core with llvmpipe's own 15 threads, 135 to
//     147 % with four and 117 to 133 % with two, every frame on time with each.
//   - On three or four the count made no difference beyond the runs' scatter.
// A count the user set stands; only that renderer reads it. Call before any other thread runs
// (setenv may not race getenv) and before the window opens. The drawing benchmarks take the same.
void chooseRendererThreads();

// Seeds the generator, starts MIDI and gives the channels their instruments.
void startGame(World& w, uint32_t seed);
// The sound half of that: starts MIDI and gives the channels their instruments. It touches only
// the World's MIDI fields and needs no window, so the game runs it beside the window's opening.
void startSound(World& w);
// Decodes every picture loadAssets will load and readies each for its use (see decodePictureAhead):
// needs no OpenGL context.
void decodeStartupPictures();
// Lane layout, glow texture, font, models, the four fixed entities and the Earth picture.
void loadAssets(World& w);
// The same in two steps. The start menu draws no model, so the game loads what its first frame
// shows (everything but the model textures, the meshes, the models and the fixed entities made of
// them) and the rest once the first frames are on screen (see the frame loop for when).
void loadMenuAssets(World& w);
void loadPlayAssets(World& w);
void createFixedEntities(World& w);
// The step of the frame whose timer reads now: 1/60 s on the first frame. Also kept, with now, as
// the frame's place on the frame clock (the musical time of what the frame sends).
float nextFrameStep(World& w, double now);

// Frame pacing. The game does not rely on the swap interval alone: some drivers and virtual
// displays ignore it (Xvfb has no refresh at all), and the loop would then draw hundreds of
// frames a second. So each swap first waits for a deadline of our own.
struct FramePace {
    double period = 1.0 / 60;   // seconds between refreshes
    double deadline = -1;       // timer reading before which the next swap waits; none yet
};
// How long before the next refresh, in periods, the next frame may go to its swap once this
// swap has returned. A swap that waits for the display returns on a refresh, and the next one is
// then called half a period before the next refresh; that costs no latency (the frame was drawn
// before the wait) and leaves room for the display's clock to run a little slower than ours.
constexpr double SwapLead = 0.5;
// After a swap that returned at this timer reading, the next swap's deadline: one period after
// this one's, so that frames keep an even pace and never outrun the refresh, whatever the driver
// does with the swap interval; and at least (1 - SwapLead) periods after this swap returned, so
// that a swap which waited for the display, ran late or followed a wait for input starts a new
// beat from there instead of catching up in a burst. A display running faster than the refresh
// rate it reports gets our rate, repeating a frame now and then.
void paceNextSwap(FramePace& pace, double swapReturned);
