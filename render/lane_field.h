// Ripples and the lane field: the wobbling, rippling surface of glowing lanes.
//
// Gameplay starts ripples (an enemy arriving in its lane, a drum invader landing) and the frame
// update ages them; the scene draws the field once per frame in play and lets entities lying on
// the lanes ride the same surface through rippleHeight. The surface maths are plain functions a
// test can call without an OpenGL context; the draw calls are thin wrappers around them.
#pragma once
#include <cstdint>

#include "game/world.h"

// A drawing colour, red, green, blue and alpha from 0 to 1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Starts a ripple at a lane position (lanes, fractional) and a distance along the lanes. With
// every slot taken it replaces the oldest, the lowest slot among equals.
void addRipple(World& w, float lane, float y, float strength);
// Ages every live ripple by dt and drops those older than five seconds.
void ageRipples(World& w, float dt);
// The field's height at a world point: the sum of the live ripples' rings.
float rippleHeight(const World& w, float x, float y);
// Where the field's point (x, y) is drawn: wobbled along the field by the song time and the beat
// pulse, lifted by the ripples at the undisplaced point.
Vec3 displacedVertex(const World& w, float x, float y);

// Writes the four glowing rows at the near end of every lane: green for the base's, blue for the
// player's.
void refreshLaneGlow(World& w);
// The lane lines' glow profile across their width, 16 texels, the same in all four channels.
void lineGradientValues(uint8_t values[16]);
void buildLineGradientTexture(World& w);

// The colour of lengthwise line `line` (0 to laneCount): the two edges of the cannon's lane light
// up by how close the pointer is to each.
Rgba laneLineColour(const World& w, int line);
// The last row a lane fill runs to (one past its last lit row, at most the last row), or -1 when
// no row is lit and nothing is drawn.
int laneFillLastRow(const float ramp[LaneGlowRows][4]);

// The whole field: fills, lengthwise lines and the two crosswise borders, inside the 3D pass.
void drawLaneField(World& w);
// The three kinds of strip drawLaneField is made of.
void drawLaneFill(const World& w, float x0, float y0, float x1, float y1,
                  const float ramp[LaneGlowRows][4]);
void drawLaneLine(const World& w, float x0, float y0, float x1, float y1, float s1, float tScale);
void drawBorderLine(const World& w, float x0, float y0, float x1, float y1, float s1, float tScale);
