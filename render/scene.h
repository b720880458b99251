// Scene rendering: the Earth background, the 3D playfield and the 2D overlay of one frame.
//
// renderFrame runs after the update step and before the frame loop's swap, and clears the frame
// itself. On the start menu it draws only the Earth and the overlay; in play it adds the lane
// field and every entity, each through its model or, without one, as a small translucent
// octahedron. Where and in what
// colour things are drawn is worked out by plain functions that tests call without a display.
#pragma once
#include "game/world.h"
#include "render/lane_field.h"

// The Earth picture fills this many window pixels, fixed whatever the window's size; a picture of
// exactly this size is shown texel for pixel.
constexpr int32_t EarthPictureWidth = 1024;
constexpr int32_t EarthPictureHeight = 512;
constexpr const char EarthPicture[] = "earth2.jpg";
// Loads EarthPicture into earthTexture (0 when missing).
void loadEarthPicture(World& w);
// The Earth for the start menu: where an earlier run kept the rows the menu shows of it (see
// keepNewPictures), the first frame needs nothing more, and the picture itself is left for later
// (loadEarthPictureLeftForLater: the game's second frame, or with the models); else it is loaded
// now.
void loadMenuEarth(World& w);
// Loads the picture if loadMenuEarth left it for later; says whether it did.
bool loadEarthPictureLeftForLater(World& w);

void renderFrame(World& w);
// Keeps for the next run (in w.keptPicturesDir) the pictures drawn so far that every run draws the
// same: the menu's first frame, its glowing items and the Earth's rows at their tint. From then on
// each such picture is kept as soon as it is drawn. Start-up calls it once its first frames are on
// screen.
// When it had pictures to keep, the kept pictures that are not this run's are removed.
void keepNewPictures(World& w);
// Has the renderer compile, all at once, the shading of everything a game draws. A software
// renderer compiles its shading anew for every combination of drawing state the first time it is
// drawn, 4 to 35 ms each, and in play that held up the frames in which the first invaders, shots
// or captions of a kind came, by 40 to 190 ms each (the tutorial's first invaders: 45 ms with the
// renderer's cache of compiled shaders full, 120 ms with it empty). Call it before a frame's own
// drawing, and only for a frame that clears its colour (any frame) and is followed by a frame of
// play before the depth buffer is used (play clears it): one of everything goes through the
// frame's own drawing into the window's bottom-left pixel. False, drawing nothing, until the
// models are loaded.
bool warmUpPlayDrawing(World& w);
void drawEntity(World& w, const Entity& entity);
// Every entity of the list, in its order, as one pass that shares what state it can; it leaves
// the state as it found it.
void drawEntities(World& w);

// The marker's face normals, unit length: the upper pyramid's five, then the lower's.
struct MarkerNormalSets {
    float upper[5][3];
    float lower[5][3];
};
const MarkerNormalSets& markerNormals();

// The colour of an entity drawn without a model, by what it is.
Rgba markerColour(const Entity& entity);
// The colour a powerup capsule's model is lit in: purple for the harvester, dark blue otherwise.
Rgba capsuleColour(const Entity& capsule);

// Where an entity is drawn in world units: the centre of its lane, on the ripple surface when it
// lies exactly on the lanes, and swaying gently if it is scenery.
Vec3 entityDrawPosition(const World& w, const Entity& entity);

// The ghost cannon's flicker and fades: invisible once the harvester has been over for a second,
// fading in over half a second after it is granted and out over the second after it ends.
struct GhostLook {
    bool visible = false;
    float grey = 0;
    float alpha = 0;
};
GhostLook ghostLook(const World& w);

// The grey the Earth picture is tinted with: brighter behind the menu than behind play.
float earthGrey(const World& w);
