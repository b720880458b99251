// The one record of all game state, the entity list and the shared random generator.
//
// Every unit works on the single World through free functions. Fields are grouped by the unit that
// owns them; each group says which unit writes it. Start values are the ones a fresh run begins
// with, and nothing here is reset during a run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"          // Key and GamepadState, as the input units sample them
#include "models/model_tables.h"  // Model and the model library's registries
#include "music/instrument_slot.h"
#include "render/kept_pictures.h"  // KeptPicture

struct MidiSynth;      // music/midi_backend.h
struct MidiRecording;  // music/midi_recording.h

// ---------------------------------------------------------------------------------------------
// Entities
// ---------------------------------------------------------------------------------------------

enum EntityKind : int32_t {
    Scenery = 0,  // aiming tube, cannon, ghost, base: never collide, never die
    Enemy   = 1,  // every invader and the powerup capsule
    Shot    = 3,  // bolts fired up a lane
    Debris  = 4,  // particles and bombs
};

// Everything else about an enemy type (model, size, toughness, speed, colour, sound) is its row in
// game/enemies.
enum EnemyType : int32_t {
    Spinner     = 0,
    DrumInvader = 1,
    Pair        = 2,
    PairHalf    = 3,
    Hemi        = 4,
    Capsule     = 5,
    Dualtop     = 6,
    EnemyTypeCount = 7,
};

// Who fired a shot; everything else about it (speed, power, size) is its row in game/shots.
enum ShotType : int32_t {
    PowerShot = 0,  // the cannon's, on the left button; costs humans
    WeakShot  = 1,  // the cannon's, on the right button; free
    GhostEcho = 2,  // the ghost cannon's repeat of a power shot
    BaseShot  = 3,  // the base's, with every bass note
    ShotTypeCount = 4,
};

enum EnemyState : int32_t {
    Approaching = 0,  // held by an incoming slot, placed by the fly-in
    Descending  = 1,  // moving down its lane by its velocity
    Falling     = 2,  // past the near end, dropping toward the Earth
    Landing     = 3,  // dropping in height onto the lane plane
    Sliding     = 4,  // moving sideways to targetX
};

enum DebrisType : int32_t {
    Glint    = 0,
    Bomb     = 1,
    Blast    = 2,
    Spark    = 3,
    Fragment = 4,
};

enum PowerupKind : int32_t {
    TimeSlow      = 0,
    SoulHarvester = 1,
    PowerupKindCount = 2,
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Entity {
    int32_t kind = Scenery;       // EntityKind
    int32_t type = 0;             // EnemyType for an Enemy, ShotType for a Shot, DebrisType for Debris
    int32_t powerup = 0;          // PowerupKind a capsule carries
    Vec3 position;                // x in lanes, y along the lanes, z height
    Vec3 velocity;                // per second; x in lanes per second
    Vec3 angles;                  // pitch (about x), yaw (about y), roll (about z), radians
    Vec3 spin;                    // angle rates, radians per second
    bool dead = false;            // finished; swept out at the end of the frame
    int32_t hitPoints = 100;      // an enemy's remaining hit points, the damage a shot deals
    float radius = 0;             // collision size of scenery and enemies
    const Model* model = nullptr; // what is drawn; none draws a marker
    float lifetime = 0;           // seconds left for a shot or debris (a bomb's fuse)
    float timer = 0;              // an enemy's behaviour countdown, seconds
    float targetX = 0;            // lane a sliding enemy moves to
    int32_t state = 0;            // EnemyState
    int32_t drumNote = 0;         // drum note that launched a drum invader
};

// An entity is held by the entity list and, while it flies in, by its incoming slot as well; it is
// freed when the last holder lets go.
using EntityRef = std::shared_ptr<Entity>;

// ---------------------------------------------------------------------------------------------
// Tables owned by single units but stored in the World
// ---------------------------------------------------------------------------------------------

constexpr int InstrumentSlotCapacity = 32;  // InstrumentSlot: music/instrument_slot.h

// music/midi_out: how far ahead of its musical time the synthesizer plays a message. The lead
// follows the frame times of the last few seconds, kept here as a ring.
constexpr int FrameHistoryCapacity = 1024;

struct AudioLead {
    float seconds = 0.030f;           // the lead L now in use
    float aim = 0.030f;               // where L is heading, a beat's millisecond at a time
    bool fixed = false;               // set by BEATLANES_AUDIO_AHEAD_MS; never follows the frames
    int32_t beatSeen = -1;            // beatIndex when L last moved (it moves 1 ms a beat)
    double lowSince = -1.0;           // timer reading since which the frames need far less than
                                      // the aim; negative while they do not
    double playSince = -1.0;          // timer reading at the first frame of play; negative on the menu
    double frameEnds[FrameHistoryCapacity] = {};   // timer reading at the end of each frame, s
    float frameSteps[FrameHistoryCapacity] = {};   // real length of each frame, s
    int32_t frameCount = 0;           // frames in the ring
    int32_t frameNext = 0;            // where the next frame goes
};

// music/midi_out: the latest playing time given to each channel and key, so that a message never
// plays before one sent earlier for the same note (a note off before its own note on)
struct NoteOrder {
    double latest[16][128] = {};      // playing time, s of the frame clock
    double program[16] = {};          // playing time of each channel's program change
    double anyLatest = -1.0e9;        // the latest playing time of all; after it nothing waits
    bool notePlayed = false;          // a note on has been sent: the song has begun
};

// music/note_scheduler: notes now sounding, ended by the scheduler after their length
struct SoundingNote {
    int32_t channel = 0;
    int32_t note = 0;
    float remaining = 0;  // seconds
    float startLag = 0;   // game seconds its note on was due before the end of its frame's step
};

// music/note_scheduler: notes held back to the next beat
struct QueuedNote {
    int32_t channel = 0;
    int32_t note = 0;
    int32_t velocity = 0;
};

// game/enemies: one enemy swinging in toward the far end of its lane
struct IncomingSlot {
    EntityRef enemy;
    float timeToArrival = 0;             // seconds
    int32_t lane = 0;
    float startTimes[3] = {0, 1, 2};     // seconds, per harmonic
    float sideAmplitudes[3] = {1, 3, 9}; // lanes
    float sidePhases[3] = {0, 0, 0};     // radians
    float heightAmplitudes[3] = {3, 12, 48};
    float heightPhases[3] = {0, 0, 0};   // radians
    float heightCurveA = 0;
    float heightCurveB = 0.5f;
    float approachY = 0;
    float approachYSpeed = -50;          // per second
};

constexpr int IncomingCapacity = 300;

struct IncomingTable {
    IncomingSlot slots[IncomingCapacity];
    int32_t count = 0;
};

// game/shots: the collision walk's lanes. Shots and enemies are filed apart by the lane they
// stand nearest (entities far off the lanes share the two end buckets), so a moving enemy only
// looks at the shots of its own lane and a moving shot at the enemies; filled when an entity walk
// begins and kept up as entities move, appear or slide during it.
constexpr int CollisionBuckets = 96;
constexpr int CollisionFirstLane = -32;  // lane of bucket 0

struct CollisionIndex {
    std::vector<uint32_t> enemies[CollisionBuckets];  // list indexes per lane, ascending
    std::vector<uint32_t> shots[CollisionBuckets];    // list indexes per lane, ascending
    std::vector<int16_t> bucketOf;   // per list index: its bucket, or -1 when it never collides
    size_t filed = 0;                // list entries looked at so far
    long lastMoved = -1;             // list index of the walk's previous move; -1 before the first
    bool walking = false;            // an entity walk is under way and the lanes are current
};

// render/lane_field: a ring of waves spreading over the field
struct Ripple {
    float x = 0;         // world units across the lanes
    float y = 0;         // world units along the lanes
    float age = 0;       // seconds
    float strength = 0;  // amplitude factor
};

// render/text: where one character sits in the font strip, s across and t down the picture
struct Glyph {
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

constexpr int GlyphTableSize = 256;  // one entry per 8-bit character code

// render/text: the texels of a glyph's cell that are not clear, measured from the loaded strip
struct GlyphInk {
    int32_t left = 0, top = 0;      // first column and row, texels of the strip's top level
    int32_t right = 0, bottom = 0;  // one past the last; right <= left for a cell with no ink
};

// render/text: a glowing text that stays put (a menu item), drawn once into a texture of
// premultiplied colour and coverage and then shown as one quad
struct GlowPicture {
    std::string text;               // the picture's key: text, scale, top-left corner and alpha
    float scale = 0, x = 0, y = 0, alpha = 0;
    int32_t left = 0, bottom = 0;   // window pixel under its bottom-left texel
    int32_t width = 0, height = 0;  // pixels
    uint32_t texture = 0;
    int32_t band = 0;               // a moving glow's: which band of the coverage picture holds it
    bool unkept = false;            // drawn in this run and not yet kept for the next (kept_pictures)
};

constexpr int GlowPictureCapacity = 8;     // the menu needs six (three items at two sizes), the pause two
constexpr int PreparedGlowCapacity = 16;   // moving glows prepared for one frame
constexpr int CoverageBands = 3;           // moving glows that overlap on screen, at the most

// app/input_devices: every control as it stood at one frame
struct ControlSample {
    bool keys[KeyCount] = {};
    bool mouseLeft = false;
    bool mouseRight = false;
    bool padConnected = false;
    GamepadState pad;                // neutral while no pad is connected
};

// app/input_devices: a direction held down, stepping once at once and then repeating
struct StepRepeat {
    float held = -1;                 // seconds held; negative while let go
    int32_t steps = 0;               // steps made in this hold
};

enum StepDirection : int32_t { StepLeft, StepRight, StepUp, StepDown, StepDirectionCount };

constexpr int SoundingCapacity = 1024;
constexpr int QueuedCapacity = 32;
constexpr int RippleCapacity = 7;
constexpr int LaneGlowLanes = 160;
constexpr int LaneGlowRows = 32;

// ---------------------------------------------------------------------------------------------
// The World
// ---------------------------------------------------------------------------------------------

struct World {
    // ---- start-up and frame loop (app/startup) ----
    bool fullscreen = true;            // window is (to be) full screen; chooses the pointer mapping
    double lastFrameTime = -1.0;       // timer reading at the previous frame, s; negative before the first
    double frameRealStep = 0;          // real time from the frame before to this one, s (1/60 at first)

    // ---- game flow and input (app/game_flow) ----
    bool inMenu = true;                // the start menu is showing
    bool tutorialMode = false;         // the running game is the tutorial
    float rawFrameDt = 0;              // this frame's step after the time keys, before the clamp, s
    int32_t windowWidth = 0;           // window size read this frame, pixels
    int32_t windowHeight = 0;
    int32_t mouseX = 0;                // pointer, window pixels, y down; in play the mapped x
    int32_t mouseY = 0;
    int32_t menuPointerX = 0;          // where the menu pointer is drawn, y from the bottom
    int32_t menuPointerY = 0;
    int32_t menuSelection = 0;         // 0 "Tutorial", 1 "Play", 2 "Exit", else nothing
    bool leftButtonWasDown = false;    // left button at the previous menu frame
    bool exitRequested = false;        // "Exit" was chosen; the frame loop ends the program
    bool paused = false;               // play holds: nothing moves or sounds until it goes on
    int32_t pausedPointerX = 0;        // the pointer when play paused, put back when it goes on
    int32_t pausedPointerY = 0;
    bool resumeArmed[3] = {};          // left button, right button, Space pressed while paused

    // ---- keyboard and game pad (app/input_devices) ----
    ControlSample controls;            // every key, mouse button and the pad, this frame
    ControlSample controlsBefore;      // the same at the previous frame, for presses and releases
    bool leftButtonDown = false;       // the left mouse button, or a key or pad control acting as it
    bool rightButtonDown = false;      // the same for the right button
    StepRepeat stepRepeat[StepDirectionCount];  // arrow keys and d-pad, per direction
    float stickCarry = 0;              // pointer pixels the stick has moved, not yet written

    // ---- entity list (game/world) ----
    std::vector<EntityRef> entities;   // all live entities, in insertion order
    EntityRef cursorMarker;            // the aiming tube
    EntityRef cannon;                  // the player's cannon
    EntityRef ghost;                   // the ghost cannon
    EntityRef base;                    // the "Automatic Defense Base"
    uint32_t randomState = 0;          // linear congruential generator state

    // ---- lanes and the player's cannon (game/lanes) ----
    int32_t laneCount = 12;            // lanes drawn
    float laneWidth = 25.0f / 6.0f;    // drawing units per lane
    int32_t firstPlayerLane = 4;       // lanes below this are the base's green lanes
    int32_t playerLaneEnd = 12;        // one past the last lane the cannon takes
    int32_t playerLaneCount = 8;       // lanes the pointer sweeps across
    float fieldLength = 120.0f;        // y of the far end of the lanes
    int32_t playerLane = 0;            // the cannon's lane
    float cursorFraction = 0;          // where the pointer lies inside the cannon's lane, 0..1

    // ---- MIDI output (music/midi_out) ----
    std::function<void(uint32_t, double)> midiTap;  // sees every message and its playing time (tests)
    InstrumentSlot instrumentSlots[InstrumentSlotCapacity];  // filled in order, never freed
    int32_t instrumentSlotCount = 0;
    std::shared_ptr<MidiSynth> midiSynth;          // the synthesizer; none: every send is silent
    std::shared_ptr<MidiRecording> midiRecording;  // the song being written to a MIDI file, if asked
    double midiStartTime = -1.0;       // timer reading at startMidi, s: the recording's zero
    float noteStep = 0;                // game time this frame's step moved the music on, s (0 off play)
    float noteLag = 0;                 // game s before the end of that step that what is sent now is due
    AudioLead audioLead;
    NoteOrder noteOrder;

    // ---- note scheduler and beat clock (music/note_scheduler) ----
    float beatLength = 0.2f;           // seconds a beat; never changes
    int32_t beatIndex = -1;            // the current beat; the first beat of play is 0
    float beatPhase = 0;               // seconds left to the next beat
    double songTime = 0;               // seconds of play
    SoundingNote sounding[SoundingCapacity];
    int32_t soundingCount = 0;
    QueuedNote queued[QueuedCapacity];
    int32_t queuedCount = 0;
    int32_t hitFillIndex = 0;          // next note of the tom fill, 0..9

    // ---- beat sequencer (music/beat_sequencer) ----
    int32_t stepInvader[16] = {};      // per drum step: bass index of its invader in flight, 0 none
    int32_t landedCount[5] = {};       // per bass index: landed invaders whose note is unplayed
    int32_t arrangementCursor = 17;    // beat whose bass index the next invader carries
    float beatPulse = 1.0f;            // drum hit pulse, relaxes toward 1
    float capsuleClock = 0;            // seconds since the last random capsule
    float capsuleThreshold = -60.0f;   // slow-time timer must be below this for a random capsule

    // ---- shots on the beat (music/beat_shots) ----
    bool powerLatch = false;           // a left press waits for its beat
    bool weakLatch = false;            // a right press waits for its beat
    bool shotLeftWasDown = false;      // left button at the previous beat step
    bool shotRightWasDown = false;     // right button at the previous beat step
    bool shotThisBeat = false;         // a shot already left on the current beat
    int32_t ghostLaneTo = 0;           // playerLane at the last even beat
    int32_t ghostLaneFrom = 0;         // playerLane at the even beat before that
    int32_t powerShotInPair = 0;       // a power shot left in the current pair of beats
    int32_t powerShotInLastPair = 0;   // the same for the previous pair

    // ---- enemies (game/enemies) ----
    IncomingTable incoming;            // enemies flying in

    // ---- shots and collisions (game/shots) ----
    CollisionIndex collisionIndex;     // the lanes of the collision walk; rebuilt every walk

    // ---- wave spawner (game/wave_spawner) ----
    int32_t waveMode = 0;              // WaveMode of the next wave
    int32_t nextWaveBeat = 0;          // beat at which the next wave is laid out

    // ---- population (game/population) ----
    double population = 1.0e10;        // the Earth's population; only falls

    // ---- powerups (game/powerups) ----
    float powerupTimer[PowerupKindCount] = {-9.0f, -9.0f};  // effect seconds left; negative once over
    float powerupAge[PowerupKindCount] = {9.0f, 9.0f};      // seconds since last granted

    // ---- ripples and lane field (render/lane_field) ----
    Ripple ripples[RippleCapacity];
    int32_t rippleCount = 0;
    float laneGlow[LaneGlowLanes][LaneGlowRows][4] = {};  // RGBA per lane row, row 0 at the cannon
    uint32_t lineGradientTexture = 0;

    // ---- textures and font (render/textures, render/text) ----
    Glyph glyphTable[GlyphTableSize];  // font strip cell per character code; all zero for codes without one
    uint32_t fontTexture = 0;          // the font strip, 0 when missing
    GlyphInk glyphInk[GlyphTableSize]; // per character code, where its cell has ink
    int32_t fontTexelsWide = 0;        // the strip's top level, texels; 0 until the ink is measured
    int32_t fontTexelsHigh = 0;
    // Sees every text drawn, after formatting: its scale, top-left corner and whether it is the
    // outline pass (tests, and anyone who wants to know what the overlay says).
    std::function<void(const char* text, float scale, float x, float y, bool outline)> textTap;
    GlowPicture glowPictures[GlowPictureCapacity];  // made as they are first drawn, kept for the run
    int32_t glowPictureCount = 0;
    // Where pictures drawn the same in every run are kept for the next (render/kept_pictures); ""
    // keeps none. Until start-up is over, pictures drawn are only marked, and kept afterwards
    // (keepNewPictures), so that the first frames do not wait for them to be read back and written.
    std::string keptPicturesDir;
    bool keepPicturesAsDrawn = false;
    // The menu drawn at rest, as its first frame is: no item picked out and no pointer. Both follow
    // the mouse, which is anywhere at start-up; at rest every start draws the same first frame and
    // can show it as kept whole (render/first_frame). The pointer and the pick come in the next.
    bool menuAtRest = false;
    KeptPicture firstFrameUnkept;  // the first frame as drawn, waiting to be kept (keepNewPictures)
    // Glowing text that moves (the tutorial's captions, the powerup banners) is drawn through a
    // coverage picture of bands as large as the window and a margin: made once, cleared where used.
    uint32_t glowCoverageTexture = 0;
    uint32_t glowCoverageFramebuffer = 0;
    int32_t glowCoverageWidth = 0;      // the window size it was made for; 0 before it is made
    int32_t glowCoverageHeight = 0;
    bool glowCoverageUnavailable = false;  // the driver lacks what it needs: glows draw directly
    GlowPicture preparedGlows[PreparedGlowCapacity];  // this frame's, their coverage drawn ahead
    int32_t preparedGlowCount = 0;

    // ---- models (models/model_library) ----
    TextureRegistry modelTextures;     // model textures that loaded, in registration order
    LatheMeshTable latheMeshes;        // the twelve turned meshes in table order, built at start-up
    std::shared_ptr<Mesh> sphereMesh;  // the pongball's dimpled ball
    ModelRegistry models;              // every named model, in registration order

    // ---- scene (render/scene) ----
    uint32_t earthTexture = 0;         // the Earth picture, 0 when missing
    bool earthPictureLater = false;    // not loaded yet: the menu's rows of it were kept (loadMenuEarth)
    // The Earth's rows on screen as last shown, tinted, ready to be copied into a frame: a texture
    // and the framebuffer around it (0 until made, or where they cannot be), and what they show.
    uint32_t earthShownTexture = 0;
    uint32_t earthShownFramebuffer = 0;
    uint32_t earthShownFrom = 0;       // the earthTexture drawn into them
    float earthShownGrey = -1.0f;      // the tint they were drawn with
    bool earthShownUnkept = false;     // drawn in this run and not yet kept for the next
    bool earthShownIntoWindow = true;  // made in the window and copied, not in the texture

    // ---- HUD (render/hud) ----
    float hudSlowTimerSeen = -9.0f;    // slow-time timer at the previous HUD frame, s (for the cue note)
};

// ---------------------------------------------------------------------------------------------
// Entity list
// ---------------------------------------------------------------------------------------------

// A new entity with the default fields; not yet in the list.
EntityRef createEntity(EntityKind kind, float x, float y, float z);
// Appends to the entity list; every creator calls it once for its entity.
void addEntity(World& w, const EntityRef& entity);
// Steps every entity once; those appended during the walk are stepped in the same frame.
void updateEntities(World& w, float dt);
// The list index updateEntities' walk names for each entity it steps; any other step names none.
constexpr long NoWalkIndex = -1;
void updateEntity(World& w, Entity& entity, float dt, long walkIndex = NoWalkIndex);
// Removes dead entities, moving the last entry into each freed place.
void sweepDeadEntities(World& w);
float entityRadius(const Entity& entity);
// R_z(roll) * R_x(pitch) * R_y(yaw), row-major.
void orientationMatrix(const Entity& entity, float m[3][3]);

// ---------------------------------------------------------------------------------------------
// Random numbers: one 15-bit generator shared by all gameplay
// ---------------------------------------------------------------------------------------------

void seedRandom(World& w, uint32_t seed);
int32_t randomInt(World& w);        // 0..32767
float random01(World& w);           // [0, 1)
float randomSigned(World& w);       // [-1, 1)
Vec3 randomVector(World& w, float sx, float sy, float sz);
