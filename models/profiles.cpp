// Lathe profiles: the nine outlines as ASCII art, and the parser that reads their points.
//
// Each profile is drawn as its rows are stored, with a column ruler above it and the axis centre
// marked "v". Only the length of row 0 matters (it fixes the centre column); the other rows may be
// shorter or longer. Blank rows carry no point but keep the rows below them at their distance.
#include "models/profiles.h"

#include <cstring>
#include <cstddef>

namespace {

// arrow: 8 rows, turned into the lathe mesh arrow. Row 0 is 29 wide: centre column 14.
//                          v
//                      1         2
//            01234567890123456789012345678
const char* const ArrowRows[] = {
    /*  0 */ "  a                 r        ",
    /*  1 */ "   b                         ",
    /*  2 */ "      d             p        ",
    /*  3 */ "                  o          ",
    /*  4 */ "           h  m              ",
    /*  5 */ "                             ",
    /*  6 */ "       j                     ",
    /*  7 */ "                             ",
};

// box: 4 rows, turned into the lathe meshes box, box2 and box3. Row 0 is 19 wide: centre column 9.
//                     v
//                      1
//            0123456789012345678
const char* const BoxRows[] = {
    /*  0 */ "a                 z",
    /*  1 */ "b                 y",
    /*  2 */ "                   ",
    /*  3 */ "e                 w",
};

// tube: 6 rows, turned into the lathe mesh tube. Row 0 is 33 wide: centre column 16.
//                            v
//                      1         2         3
//            012345678901234567890123456789012
const char* const TubeRows[] = {
    /*  0 */ "a                               z",
    /*  1 */ "b  d                         w  y",
    /*  2 */ " c    fj                 qu    x ",
    /*  3 */ "                                 ",
    /*  4 */ "        i               r        ",
    /*  5 */ "      g h               s t      ",
};

// cannon: 8 rows, turned into the lathe meshes cannon and cannon3. Row 0 is 35 wide: centre column 17.
//                             v
//                      1         2         3
//            01234567890123456789012345678901234
const char* const CannonRows[] = {
    /*  0 */ "a                                 z",
    /*  1 */ "                                   ",
    /*  2 */ "                                   ",
    /*  3 */ "                                   ",
    /*  4 */ "                                   ",
    /*  5 */ "                                   ",
    /*  6 */ "                                   ",
    /*  7 */ "b                                 v",
};

// cannon2: 8 rows, turned into the lathe mesh cannon2. Row 0 is 35 wide: centre column 17.
//                             v
//                      1         2         3
//            012345678901234567890123456789012345
const char* const Cannon2Rows[] = {
    /*  0 */ "a                                 z",
    /*  1 */ "                                   ",
    /*  2 */ "                                   ",
    /*  3 */ "                                 y ",
    /*  4 */ "b                       s           ",
    /*  5 */ "                          t     x  ",
    /*  6 */ "                                   ",
    /*  7 */ "                            u w    ",
};

// base: 11 rows, turned into the lathe mesh base. Row 0 is 39 wide: centre column 19.
//                               v
//                      1         2         3
//            012345678901234567890123456789012345678
const char* const BaseRows[] = {
    /*  0 */ "a                                     n",
    /*  1 */ "    b                            m  ",
    /*  2 */ "       c                      l     ",
    /*  3 */ "                                    ",
    /*  4 */ "          d                k        ",
    /*  5 */ "                                    ",
    /*  6 */ "            e            j          ",
    /*  7 */ "                                    ",
    /*  8 */ "               f      i             ",
    /*  9 */ "                 g  h               ",
    /* 10 */ "                                    ",
};

// hemi: 8 rows, turned into the lathe mesh hemi. Row 0 is 19 wide: centre column 9.
//                     v
//                      1
//            0123456789012345678
const char* const HemiRows[] = {
    /*  0 */ "a         j        ",
    /*  1 */ "b                  ",
    /*  2 */ "                   ",
    /*  3 */ " d                 ",
    /*  4 */ "                   ",
    /*  5 */ "    f              ",
    /*  6 */ "        h i        ",
    /*  7 */ "                   ",
};

// concave: 10 rows, turned into the lathe mesh concave. Row 0 is 26 wide: centre column 13.
//                         v
//                      1         2
//            01234567890123456789012345
const char* const ConcaveRows[] = {
    /*  0 */ "a                        s",
    /*  1 */ "                         r",
    /*  2 */ "                     q    ",
    /*  3 */ "                          ",
    /*  4 */ "        i    k     p      ",
    /*  5 */ "    g            m        ",
    /*  6 */ "                  n       ",
    /*  7 */ " e                        ",
    /*  8 */ "                          ",
    /*  9 */ "c                         ",
};

// ghost: 13 rows, turned into the lathe mesh ghost. Row 0 is 36 wide: centre column 18.
//                              v
//                      1         2         3
//            012345678901234567890123456789012345
const char* const GhostRows[] = {
    /*  0 */ "         a                   x      ",
    /*  1 */ "                                    ",
    /*  2 */ "                                    ",
    /*  3 */ "                                    ",
    /*  4 */ "       d                       u    ",
    /*  5 */ "                                    ",
    /*  6 */ "   gf                             sr",
    /*  7 */ "                                    ",
    /*  8 */ "     h                           q  ",
    /*  9 */ "                                    ",
    /* 10 */ "          j                 o       ",
    /* 11 */ "                 l   m              ",
    /* 12 */ "                                    ",
};
}  // namespace

template <std::size_t RowCount>
constexpr Profile profileOf(const char* const (&rows)[RowCount]) {
    return {rows, static_cast<int32_t>(RowCount)};
}

const Profile ArrowProfile   = profileOf(ArrowRows);
const Profile BoxProfile     = profileOf(BoxRows);
const Profile TubeProfile    = profileOf(TubeRows);
const Profile CannonProfile  = profileOf(CannonRows);
const Profile Cannon2Profile = profileOf(Cannon2Rows);
const Profile BaseProfile    = profileOf(BaseRows);
const Profile HemiProfile    = profileOf(HemiRows);
const Profile ConcaveProfile = profileOf(ConcaveRows);
const Profile GhostProfile   = profileOf(GhostRows);

int parseProfile(const Profile& profile, ProfilePoint points[MaxProfilePoints]) {
    if (profile.rowCount <= 0) return 0;
    const unsigned centre = static_cast<unsigned>(std::strlen(profile.rows[0])) / 2;
    int count = 0;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        for (int row = 0; row < profile.rowCount; ++row) {
            const char* found = std::strchr(profile.rows[row], letter);
            if (found == nullptr) continue;
            const int column = static_cast<int>(found - profile.rows[row]);
            points[count++] = {static_cast<float>(column - static_cast<int>(centre)) * 0.75f,
                               static_cast<float>(row), static_cast<float>(letter - 'a')};
            break;
        }
    }
    // t becomes a fraction of the last letter's place. A lone "a" would divide 0 by 0; it keeps
    // t = 0 instead (the lathe refuses such a profile anyway).
    const float last = count > 0 ? points[count - 1].t : 0.0f;
    if (last > 0.0f) {
        for (int i = 0; i < count; ++i) points[i].t /= last;
    }
    return count;
}
