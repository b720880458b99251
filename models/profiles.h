// Lathe profiles: the outlines of every turned model, drawn as ASCII art, and their parser.
//
// In a profile the lowercase letters a to z mark the points of an outline in alphabetical order;
// every other character is filler. Row 0 is the axis of revolution and the row number is the
// distance from it. The lathe (models/lathe.h) revolves the parsed outline into a mesh.
#pragma once

#include <cstdint>

struct Profile {
    const char* const* rows;  // top row first; row 0 lies on the axis
    int32_t rowCount;
};

// One outline point: x along the axis, y the distance from it, t its share of the outline.
struct ProfilePoint {
    float x;  // (column - centre) * 0.75, centre = half the length of row 0, rounded down
    float y;  // row number
    float t;  // 0 at "a", 1 at the last letter present; skipped letters widen the step
};

constexpr int MaxProfilePoints = 26;

extern const Profile ArrowProfile;
extern const Profile BoxProfile;
extern const Profile TubeProfile;
extern const Profile CannonProfile;
extern const Profile Cannon2Profile;
extern const Profile BaseProfile;
extern const Profile HemiProfile;
extern const Profile ConcaveProfile;
extern const Profile GhostProfile;

// Fills points in alphabetical order of their letters and returns how many there are (0 to 26).
// A letter is taken from the first row holding it, at its leftmost place in that row.
int parseProfile(const Profile& profile, ProfilePoint points[MaxProfilePoints]);
