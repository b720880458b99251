// Scene rendering: the frame's three passes (background, 3D playfield, 2D overlay) with the fixed
// camera, fog, light and material, and the drawing of one entity through its model or as a marker.
#include "render/scene.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/platform.h"
#include "game/enemies.h"
#include "models/model_drawing.h"
#include "models/transforms.h"
#include "render/first_frame.h"
#include "render/hud.h"
#include "render/kept_pictures.h"
#include "render/menu.h"
#include "render/text.h"
#include "render/textures.h"

namespace {

// The fixed view: the aspect is the game window's, whatever the real window's size.
constexpr double FieldOfView = 74.0;  // degrees, vertical
constexpr double Aspect = 1.33;
constexpr double NearPlane = 0.25;
constexpr double FarPlane = 20000.0;
constexpr float CameraTilt = 25.0f;   // degrees down
constexpr float CameraBack = -20.0f;  // behind the near end
constexpr float CameraDown = -22.0f;  // the field lies this far below the eye

constexpr float FogDensity = 0.0001f;
const float FogColour[4] = {0.0f, 0.0f, 1.0f, 0.0f};
const float LightDirection[4] = {1.0f, -0.5f, 0.5f, 0.0f};  // world axes, directional
const float LightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float NoEmission[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const float CapsuleEmission[4] = {0.25f, 0.25f, 1.0f, 0.0f};
constexpr float Shininess = 8.0f;

// The Earth picture's fixed place in window pixels, whatever the window's size: its top rows
// fill the bottom of the window, the rest lies below it.
constexpr float EarthX = 0.0f, EarthY = -220.0f;
constexpr float EarthWidth = EarthPictureWidth, EarthHeight = EarthPictureHeight;
constexpr int32_t EarthRowsShown = static_cast<int32_t>(EarthY + EarthHeight);

struct MarkerColourRow {
    int32_t kind;
    int32_t type;  // ShotType or DebrisType; -1 for any
    Rgba colour;
};

constexpr int32_t Any = -1;

// Markers stand in for entities without a model: shots and debris, and anything whose model is
// missing. The first matching row wins; an enemy's colour is its row in the enemy table.
const MarkerColourRow MarkerColours[] = {
    // kind     type       colour (r, g, b, alpha)
    {Scenery, Any,       {0.0f,  0.0f,  1.0f,  0.5f}},
    {Shot,    BaseShot,  {1.0f,  1.0f,  0.5f,  0.5f}},
    {Shot,    PowerShot, {0.25f, 0.5f,  1.0f,  0.5f}},
    {Shot,    GhostEcho, {0.25f, 0.25f, 0.8f,  0.2f}},
    {Shot,    WeakShot,  {0.55f, 0.4f,  0.65f, 0.5f}},
    {Debris,  Glint,     {1.0f,  1.0f,  0.5f,  0.5f}},
    {Debris,  Bomb,      {0.4f,  1.0f,  0.3f,  0.5f}},
    {Debris,  Blast,     {1.0f,  0.2f,  0.2f,  0.5f}},
    {Debris,  Spark,     {0.8f,  0.2f,  0.4f,  0.5f}},
    {Debris,  Fragment,  {0.5f,  0.5f,  0.5f,  0.5f}},
};
const Rgba UnknownMarker = {1.0f, 1.0f, 1.0f, 0.5f};

// The face normals as written, one per triangle of each pyramid; scaled to unit length on first use.
const float RawMarkerNormals[2][5][3] = {
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},        // upper, apex +r
    {{1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},    // lower, apex -r
};

// The base square's corners in the entity's own axes, closing back on the first.
const float PyramidCorners[5][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};

MarkerNormalSets normalisedMarkerNormals() {
    MarkerNormalSets sets{};
    float(*out[2])[3] = {sets.upper, sets.lower};
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 5; ++i) {
            const float* n = RawMarkerNormals[set][i];
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int c = 0; c < 3; ++c) out[set][i][c] = n[c] / length;
        }
    return sets;
}

void setOverlayProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, width, 0.0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The Earth at its place in the current overlay projection, tinted grey. The picture is opaque
// and the first thing drawn: blending it over the cleared screen would only cost the reading of
// every pixel behind it, so blending is off.
void drawEarthPicture(const World& w, float grey) {
    glColor3f(grey, grey, grey);
    glBindTexture(GL_TEXTURE_2D, w.earthTexture);
    drawGlyphQuad(0.0f, 1.0f, 1.0f, 0.0f, EarthX, EarthY, EarthWidth, EarthHeight);
}

void clearColour() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Whether the window holds the Earth's rows, so that they are made in it and copied; else they are
// drawn into the copy's texture itself.
bool earthRowsFitWindow(int width, int height) { return width >= EarthPictureWidth && height >= EarthRowsShown; }

// Everything the Earth's rows depend on besides the program and the driver: the picture, the tint
// and whether they were drawn into the window or into the texture itself.
std::string earthShownKey(float grey, bool intoWindow) {
    const std::string start = keptPictureKey(EarthPicture);
    if (start.empty()) return start;
    char drawing[128];
    std::snprintf(drawing, sizeof drawing, "earth grey %a, %d rows of %d, drawn into the %s\n",
                  static_cast<double>(grey), EarthRowsShown, EarthPictureWidth, intoWindow ? "window" : "texture");
    return start + drawing;
}

// The window's byte order, which the copy's texture keeps (see makeEarthShown).
std::vector<uint8_t> earthShownPixels(const World& w) {
    std::vector<uint8_t> pixels(size_t(EarthPictureWidth) * size_t(EarthRowsShown) * 4);
    glBindTexture(GL_TEXTURE_2D, w.earthShownTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void keepEarthShown(World& w) {
    w.earthShownUnkept = false;
    keepPicture(w.keptPicturesDir, earthShownKey(w.earthShownGrey, w.earthShownIntoWindow), EarthPictureWidth,
                EarthRowsShown, earthShownPixels(w));
}

// The rows as an earlier run drew them, put into the copy's texture; false when none were kept.
bool showKeptEarth(const World& w, float grey, bool intoWindow) {
    if (w.keptPicturesDir.empty()) return false;
    std::vector<uint8_t> pixels;
    if (!readKeptPicture(w.keptPicturesDir, earthShownKey(grey, intoWindow), EarthPictureWidth, EarthRowsShown,
                         pixels))
        return false;
    glBindTexture(GL_TEXTURE_2D, w.earthShownTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, EarthPictureWidth, EarthRowsShown, GL_BGRA, GL_UNSIGNED_BYTE,
                    pixels.data());
    return true;
}

bool makeEarthShownTexture(World& w) {
    if (!framebufferObjectsAvailable()) return false;
    const uint32_t texture = makeWindowLikeTexture(EarthPictureWidth, EarthRowsShown, nullptr);
    const uint32_t framebuffer = makeFramebufferAround(texture);
    if (framebuffer == 0) {
        glDeleteTextures(1, &texture);
        return false;
    }
    w.earthShownTexture = texture;
    w.earthShownFramebuffer = framebuffer;
    return true;
}

// How the frame that made the Earth's copy stands.
enum class EarthShown {
    DrawnIntoFrame,  // the frame's background is drawn: cleared, with the picture at its place
    Kept,            // the copy holds rows kept by an earlier run; the frame is not yet touched
    Ready,           // the copy is made (or cannot be); the frame is not yet touched
};

// Makes the Earth's rows on screen into a texture of their own, exactly as they are drawn into the
// window, to be copied into every frame after. A software renderer shades each of those 300,000
// pixels anew every frame; a copy is a plain copy of memory, as long as it turns nothing upside
// down. The window's rows run from the top in memory and a texture's from the bottom, so the rows
// go into the texture upside down and the copy turns them back. Where framebuffers are missing or
// refuse, nothing is made and the Earth is drawn each frame as before.
// The frame that makes the copy (the first, and the first of each tint) is cleared whole and has
// the picture drawn into it at its place, and the rows are copied from there; that frame then
// needs neither the copy back nor the clear around it, which the renderer draws as a quad (a
// clear of part of the frame) and first compiles its shading for: 5 to 7 ms less on the way to
// the first frame. Rows an earlier run kept are taken instead of drawn.
EarthShown makeEarthShown(World& w, float grey, int width, int height) {
    w.earthShownFrom = w.earthTexture;
    w.earthShownGrey = grey;
    if (w.earthShownFramebuffer == 0 && !makeEarthShownTexture(w)) return EarthShown::Ready;
    const bool intoWindow = earthRowsFitWindow(width, height);
    w.earthShownIntoWindow = intoWindow;
    if (showKeptEarth(w, grey, intoWindow)) return EarthShown::Kept;
    if (w.earthTexture == 0 && loadEarthPictureLeftForLater(w)) w.earthShownFrom = w.earthTexture;
    if (w.earthTexture == 0) {  // no picture after all
        clearColour();
        return EarthShown::DrawnIntoFrame;
    }
    w.earthShownUnkept = !w.keptPicturesDir.empty();
    if (intoWindow) {
        clearColour();
        drawEarthPicture(w, grey);  // in the overlay projection, at its place in the window
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, w.earthShownFramebuffer);
        glBlitFramebuffer(0, 0, EarthPictureWidth, EarthRowsShown, 0, EarthRowsShown, EarthPictureWidth, 0,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (w.keepPicturesAsDrawn && w.earthShownUnkept) keepEarthShown(w);
        return EarthShown::DrawnIntoFrame;
    }
    // A window too small to hold the rows: drawn into the texture itself.
    glBindFramebuffer(GL_FRAMEBUFFER, w.earthShownFramebuffer);
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, EarthPictureWidth, EarthRowsShown);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, EarthPictureWidth, EarthRowsShown, 0.0, -1.0, 1.0);  // upside down
    glMatrixMode(GL_MODELVIEW);
    drawEarthPicture(w, grey);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    setOverlayProjection(width, height);
    if (w.keepPicturesAsDrawn && w.earthShownUnkept) keepEarthShown(w);
    return EarthShown::Ready;
}

// Clears what the Earth's copy leaves: the rows above it, and beside it in a window wider than the
// picture. The copy goes first, into a frame the renderer has finished with, and the clear goes
// around it: cleared first, the copy would have the renderer finish the clear, and all that was
// handed over before it, while the drawing thread waited.
void clearAroundEarth(int width, int height) {
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (height > EarthRowsShown) {
        glScissor(0, EarthRowsShown, width, height - EarthRowsShown);
        clearColour();
    }
    if (width > EarthPictureWidth) {
        glScissor(EarthPictureWidth, 0, width - EarthPictureWidth, std::min(height, EarthRowsShown));
        clearColour();
    }
    glPopAttrib();
}

// Clears the frame's colour and lays the Earth at the bottom.
void drawBackground(World& w, int width, int height) {
    setOverlayProjection(width, height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);  // left on by the last frame's overlay
    glColor3f(1.0f, 1.0f, 1.0f);
    if (w.earthTexture == 0 && !w.earthPictureLater) {
        clearColour();
        return;
    }
    const float grey = earthGrey(w);
    EarthShown made = EarthShown::Ready;
    if (w.earthShownFrom != w.earthTexture || w.earthShownGrey != grey) made = makeEarthShown(w, grey, width, height);
    if (made == EarthShown::DrawnIntoFrame) return;
    if (w.earthShownFramebuffer == 0) {
        clearColour();
        drawEarthPicture(w, grey);
        return;
    }
    // Kept rows come with a whole clear before the copy, as the frame that draws them has, so that
    // the first frame needs no clear of part of it either.
    if (made == EarthShown::Kept) clearColour();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, w.earthShownFramebuffer);
    glBlitFramebuffer(0, EarthRowsShown, EarthPictureWidth, 0, 0, 0, EarthPictureWidth, EarthRowsShown,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (made != EarthShown::Kept) clearAroundEarth(width, height);
    glColor3f(grey, grey, grey);  // as drawing it leaves the colour
}

void setCamera(const World& w) {
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FieldOfView, Aspect, NearPlane, FarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Behind and above the middle of the near end, looking along the lanes and 25 degrees down.
    const float fieldWidth = static_cast<float>(w.laneCount) * w.laneWidth + 0.75f;
    glRotatef(CameraTilt, 1.0f, 0.0f, 0.0f);
    glTranslatef(-fieldWidth / 2.0f, CameraBack, CameraDown);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
}

void setFogLightAndMaterial() {
    glEnable(GL_CULL_FACE);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, FogDensity);
    glFogfv(GL_FOG_COLOR, FogColour);
    glEnable(GL_FOG);
    glLightfv(GL_LIGHT0, GL_POSITION, LightDirection);  // under the camera: fixed in the world
    glLightfv(GL_LIGHT0, GL_DIFFUSE, LightDiffuse);
    glEnable(GL_LIGHT0);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, Shininess);
}

// The overlay's projection and state: flat, no depth, blended.
void setOverlayState(int width, int height) {
    setOverlayProjection(width, height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // stays on into the next frame
}

void drawOverlay(World& w) {
    int width = 0, height = 0;
    readWindowSize(width, height);
    setOverlayState(width, height);

    drawHud(w);  // the status lines and, in play, the population
    if (w.inMenu)
        drawMenu(w, width, height);
    else
        drawTutorial(w, w.songTime, width, height);
    drawBanners(w);
    if (w.paused) drawPaused(w, width, height);
}

// The drawing state of the entity pass where it differs from its resting state (blending off,
// depth test and writes on, lighting and texturing off, smooth shading). A marker's state, and a
// model's (texturing and lighting on), is left in place for the next entity and only undone before
// an entity of the other sort or at the end of the pass: entities come in runs of markers and of
// models, and every switch of state costs the software renderer more than a small entity. The
// state at each draw is the same as when every entity sets and undoes its own.
//
// Markers in a row that share their lighting are also one batch of triangles, placed in the
// world here rather than each under a matrix of its own: every change of the matrix made the
// renderer hand over one small draw, which cost the drawing thread more than the marker's pixels.
struct EntityPass {
    bool markerState = false;  // texturing off, blending on, depth test and writes off, flat shading
    bool lighting = false;     // lighting on
    bool emission = true;      // an emission other than none may be set
    bool batchOpen = false;    // inside glBegin(GL_TRIANGLES) with the markers so far
    bool modelState = false;   // texturing and lighting on
};

void leaveModelState(EntityPass& pass) {
    if (!pass.modelState) return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    pass.modelState = false;
}

void closeMarkerBatch(EntityPass& pass) {
    if (!pass.batchOpen) return;
    glEnd();
    pass.batchOpen = false;
}

void leaveMarkerState(EntityPass& pass) {
    closeMarkerBatch(pass);
    if (!pass.markerState) return;
    if (pass.lighting) glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    pass.markerState = pass.lighting = false;
}

void drawModelled(World& w, const Entity& e, EntityPass& pass) {
    leaveMarkerState(pass);
    const bool isGhost = &e == w.ghost.get();
    if (!pass.modelState) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        pass.modelState = true;
    }
    if (isGhost) {
        // Drawn over everything and added to itself: a translucent, brighter echo of the cannon.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    if (e.kind == Enemy && e.type == Capsule) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, CapsuleEmission);
        pass.emission = true;
        const Rgba c = capsuleColour(e);
        glColor3f(c.r, c.g, c.b);
    }
    drawModelParts(*e.model);
    if (isGhost) drawModelParts(*e.model);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Where a marker's own axes lie in the world: turned by its rotation, then moved to its place,
// as its matrix would have them.
struct Placement {
    float rotation[3][3];
    Vec3 at;
};

void placePoint(const Placement& p, float x, float y, float z) {
    glVertex3f(p.rotation[0][0] * x + p.rotation[0][1] * y + p.rotation[0][2] * z + p.at.x,
               p.rotation[1][0] * x + p.rotation[1][1] * y + p.rotation[1][2] * z + p.at.y,
               p.rotation[2][0] * x + p.rotation[2][1] * y + p.rotation[2][2] * z + p.at.z);
}

void placeNormal(const Placement& p, const float n[3]) {
    glNormal3f(p.rotation[0][0] * n[0] + p.rotation[0][1] * n[1] + p.rotation[0][2] * n[2],
               p.rotation[1][0] * n[0] + p.rotation[1][1] * n[1] + p.rotation[1][2] * n[2],
               p.rotation[2][0] * n[0] + p.rotation[2][1] * n[1] + p.rotation[2][2] * n[2]);
}

// One square pyramid of the octahedron marker, apex at height apexHeight (up for a positive one)
// and base corners at distance radius, as four triangles of the open batch. Under flat shading a
// triangle takes its colour from its last corner, so that corner carries the face's normal; the
// others need none.
void placePyramid(const Placement& p, float radius, float apexHeight, const float normals[5][3]) {
    for (int step = 0; step < 4; ++step) {
        const int from = apexHeight > 0.0f ? step : 4 - step;
        const int to = apexHeight > 0.0f ? step + 1 : 3 - step;
        placePoint(p, 0.0f, 0.0f, apexHeight);
        placePoint(p, PyramidCorners[from][0] * radius, PyramidCorners[from][1] * radius, 0.0f);
        placeNormal(p, normals[to]);
        placePoint(p, PyramidCorners[to][0] * radius, PyramidCorners[to][1] * radius, 0.0f);
    }
}

void drawMarker(const Entity& e, const Placement& placement, EntityPass& pass) {
    if (!pass.markerState) {
        leaveModelState(pass);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glShadeModel(GL_FLAT);
        pass.markerState = true;
    }
    const bool lit = e.kind != Debris;  // debris glows in its flat table colour
    if (lit != pass.lighting) {
        closeMarkerBatch(pass);
        if (lit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        pass.lighting = lit;
    }
    if (!pass.batchOpen) {
        glBegin(GL_TRIANGLES);
        pass.batchOpen = true;
    }
    const Rgba c = markerColour(e);
    glColor4f(c.r, c.g, c.b, c.a);
    const float r = entityRadius(e);
    const MarkerNormalSets& normals = markerNormals();
    placePyramid(placement, r, r, normals.upper);
    placePyramid(placement, r, -r, normals.lower);
}

void drawEntityInPass(World& w, const Entity& e, EntityPass& pass) {
    const Vec3 p = entityDrawPosition(w, e);
    const bool ghost = e.kind == Scenery && &e == w.ghost.get();
    const GhostLook look = ghost ? ghostLook(w) : GhostLook{};
    if (ghost && !look.visible) return;
    if (pass.emission) {  // lit markers are lit with the material's emission too
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, NoEmission);
        pass.emission = false;
    }
    if (!e.model) {
        Placement placement;
        orientationMatrix(e, placement.rotation);
        placement.at = p;
        drawMarker(e, placement, pass);
        return;
    }
    leaveMarkerState(pass);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (ghost) glColor4f(look.grey, look.grey, look.grey, look.alpha);

    PartTransform placement{};
    orientationMatrix(e, placement.rotation.m);
    placement.translation[0] = p.x;
    placement.translation[1] = p.y;
    placement.translation[2] = p.z;
    const GlMatrix matrix = toGlMatrix(placement);
    glPushMatrix();
    glMultMatrixf(matrix.m);
    drawModelled(w, e, pass);
    glPopMatrix();
}

}  // namespace

// ---- what is drawn where ----

const MarkerNormalSets& markerNormals() {
    static const MarkerNormalSets sets = normalisedMarkerNormals();
    return sets;
}

Rgba markerColour(const Entity& e) {
    if (e.kind == Enemy) {
        const float* c = enemyInfo(e.type).marker;
        return {c[0], c[1], c[2], c[3]};
    }
    for (const MarkerColourRow& row : MarkerColours) {
        if (row.kind == e.kind && (row.type == Any || row.type == e.type)) return row.colour;
    }
    return UnknownMarker;
}

Rgba capsuleColour(const Entity& capsule) {
    if (capsule.powerup == SoulHarvester) return {0.75f, 0.25f, 0.75f, 1.0f};
    return {0.25f, 0.25f, 0.5f, 1.0f};
}

Vec3 entityDrawPosition(const World& w, const Entity& e) {
    Vec3 p{(e.position.x + 0.5f) * w.laneWidth + 0.375f, e.position.y, e.position.z};
    if (e.position.z == 0.0f) p.z = rippleHeight(w, p.x, p.y);  // lying on the lanes
    if (e.kind == Scenery) {
        const float t = static_cast<float>(w.songTime);
        p.x += 0.2f * std::cos(3.0f * t);
        p.z += 0.1f * std::sin(6.0f * t);
    }
    return p;
}

GhostLook ghostLook(const World& w) {
    const float timer = w.powerupTimer[SoulHarvester];
    const float age = w.powerupAge[SoulHarvester];
    GhostLook look;
    if (timer < -1.0f) return look;
    const float c = (std::cos(4.0f * static_cast<float>(w.songTime)) + 1.0f) / 2.0f;
    look.visible = true;
    look.alpha = 0.1f + 0.2f * c;
    look.grey = 0.3f + 0.7f * c;
    if (timer < 0.0f) {  // the second after the powerup ends
        look.alpha *= timer + 1.0f;
        look.grey *= timer + 1.0f;
    }
    if (age * 2.0f < 1.0f) {  // the first half second after it is granted
        look.alpha *= 2.0f * age;
        look.grey *= 2.0f * age;
    }
    return look;
}

float earthGrey(const World& w) { return w.inMenu ? 0.6f : 0.3f; }

// ---- drawing ----

void loadEarthPicture(World& w) {
    w.earthTexture = loadUnscaledTexture(EarthPicture, EarthPictureWidth, EarthPictureHeight);
}

void loadMenuEarth(World& w) {
    int width = 0, height = 0;
    readWindowSize(width, height);
    w.earthPictureLater =
        w.inMenu && !w.keptPicturesDir.empty() && framebufferObjectsAvailable() &&
        keptPictureThere(w.keptPicturesDir, earthShownKey(earthGrey(w), earthRowsFitWindow(width, height)),
                         EarthPictureWidth, EarthRowsShown);
    if (!w.earthPictureLater) loadEarthPicture(w);
}

bool loadEarthPictureLeftForLater(World& w) {
    if (!w.earthPictureLater) return false;
    w.earthPictureLater = false;
    loadEarthPicture(w);
    // Rows already shown were kept from this very picture file (their key names it): they are
    // this picture's, and need not be made again.
    if (w.earthShownFrom == 0 && w.earthShownGrey >= 0.0f) w.earthShownFrom = w.earthTexture;
    return true;
}

void drawEntity(World& w, const Entity& e) {
    EntityPass pass;
    drawEntityInPass(w, e, pass);
    leaveMarkerState(pass);
    leaveModelState(pass);
}

void drawEntities(World& w) {
    EntityPass pass;
    for (size_t i = 0; i < w.entities.size(); ++i) drawEntityInPass(w, *w.entities[i], pass);
    leaveMarkerState(pass);
    leaveModelState(pass);
}

namespace {

// One of every kind of thing a game draws, each through the drawing of the frame it appears in,
// as the entity pass and the overlay draw it.
void drawOneOfEverything(World& w, int width, int height) {
    setCamera(w);
    setFogLightAndMaterial();
    drawLaneField(w);

    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    EntityPass pass;
    Entity sample;
    sample.kind = Enemy;
    sample.position = {0.0f, w.fieldLength / 2.0f, 1.0f};
    for (const RegisteredModel& registered : w.models) {
        sample.model = &registered.model;
        sample.type = Spinner;
        drawEntityInPass(w, sample, pass);
        sample.type = Capsule;  // lit with an emission of its own
        drawEntityInPass(w, sample, pass);
    }
    if (w.ghost && w.ghost->model) {  // drawn over everything, added to itself
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        drawModelled(w, *w.ghost, pass);
    }
    sample.model = nullptr;
    sample.type = 0;
    for (const int32_t kind : {Shot, Debris}) {  // lit and unlit markers
        sample.kind = kind;
        drawEntityInPass(w, sample, pass);
    }
    leaveMarkerState(pass);
    leaveModelState(pass);

    setOverlayState(width, height);
    drawText(w, 1.0f, 0.0f, 32.0f, "0");
    // A moving glow, as the tutorial's captions and the powerup banners are drawn: its letters'
    // coverage is drawn whole, into the coverage picture under a scissor of its own, and only the
    // glow shown from it falls into the window.
    drawGlowText(w, 2.5f, 0.0f, 100.0f, "0", 0.75f);
}

}  // namespace

bool warmUpPlayDrawing(World& w) {
    if (w.models.empty()) return false;  // play's assets are not loaded yet
    int width = 0, height = 0;
    readWindowSize(width, height);
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    drawOneOfEverything(w, width, height);
    glPopAttrib();
    return true;
}

namespace {

// The overlay's moving glows (the tutorial's captions, the powerup banners) as drawOverlay will
// ask for them, named before anything else is drawn (see prepareGlowTexts).
void prepareOverlayGlows(World& w, int width, int height) {
    std::vector<GlowText> texts;
    TextPlacement lines[MaxCaptionLines];
    const int count = w.inMenu ? 0 : tutorialCaptionLines(w, w.songTime, width, height, lines);
    for (int i = 0; i < count; ++i) texts.push_back({lines[i].text, lines[i].scale, lines[i].x, lines[i].y, lines[i].alpha});
    const std::vector<HudText> banners = powerupBanners(w);
    for (const HudText& b : banners) texts.push_back({b.text.c_str(), b.scale, b.x, b.y, b.alpha});
    setOverlayProjection(width, height);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    prepareGlowTexts(w, texts.data(), static_cast<int>(texts.size()));
}

}  // namespace

void keepNewPictures(World& w) {
    w.keepPicturesAsDrawn = true;
    keepFirstFrame(w);
    const bool earthDrawn = w.earthShownUnkept;
    if (earthDrawn) keepEarthShown(w);
    if (keepGlowPictures(w) == 0 && !earthDrawn) return;
    // Pictures drawn at start-up mean, most likely, another build or driver than the last run's:
    // the pictures kept for that one are not wanted again.
    std::vector<std::string> keys = glowPictureKeys(w);
    if (w.earthShownTexture) keys.push_back(earthShownKey(w.earthShownGrey, w.earthShownIntoWindow));
    forgetOtherKeptPictures(w.keptPicturesDir, keys);
}

void renderFrame(World& w) {
    int width = 0, height = 0;
    readWindowSize(width, height);
    prepareOverlayGlows(w, width, height);
    drawBackground(w, width, height);  // clears the colour
    // The menu draws nothing that tests depth; clearing it there would cost a pass over 3 MiB for
    // nothing.
    if (!w.inMenu) glClear(GL_DEPTH_BUFFER_BIT);

    setCamera(w);
    setFogLightAndMaterial();  // lighting itself stays off; entities turn it on where needed
    if (!w.inMenu) {
        drawLaneField(w);
        // Thousands of thin triangles: handed to the renderer's threads now, they are rasterized
        // while this thread goes on with the entities and the overlay, instead of after them. On
        // two processors that left about a tenth of the tutorial's frames too late for the
        // refresh instead of a quarter. A flush after the entities as well gained nothing.
        glFlush();
    }

    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // for the ghost and the markers
    glDisable(GL_BLEND);
    if (!w.inMenu) drawEntities(w);

    drawOverlay(w);
}
