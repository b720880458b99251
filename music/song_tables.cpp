// Song tables: the bass notes, the lane scales and the arrangement that says, for every beat,
// which bass index and which harmony index the song plays. The arrangement is a list of
// sections, each reading one bass pattern and one harmony pattern; after its opening the song
// settles into a 384-beat cycle that repeats for ever.
#include "music/song_tables.h"

//                                          rest  E1  F#1  A1  B1
const int32_t BassNotes[BassNoteCount] = {    0,  28,  30, 33, 35 };

//                                     lane  0  1  2  3  4  5   6   7   8   9  10  11  12
const int32_t BaseScale[ScaleLength] = {     0, 2, 3, 5, 7, 9, 10, 12, 14, 15, 17, 19, 21 };

const int32_t HarmonyScales[HarmonyCount][ScaleLength] = {
    // lane 0  1  2   3   4   5   6   7   8   9  10  11  12
    {      3,  5, 7,  9, 11, 12, 14, 15, 17, 19, 21, 22, 24 },  // 0: never chosen
    {      5,  5, 7, 10, 10, 14, 14, 17, 17, 19, 22, 22, 26 },  // 1: B C# E G#
    {      3,  7, 7,  9, 10, 12, 15, 15, 19, 19, 21, 22, 24 },  // 2: A C# D# E F#
    {      3,  7, 7, 10, 10, 12, 15, 15, 19, 19, 22, 22, 24 },  // 3: A C# E F#
    {      5,  5, 7,  9, 12, 12, 14, 17, 17, 19, 21, 24, 24 },  // 4: B C# D# F# G#
};

namespace {

// Bass patterns: one bass index per beat.
const int32_t A[8]  = { 2, 2, 0, 2, 2, 2, 0, 2 };
const int32_t B[8]  = { 2, 1, 0, 2, 2, 2, 0, 2 };
const int32_t C[32] = { 1, 2, 0, 2, 3, 2, 0, 2,  1, 2, 0, 2, 3, 2, 0, 2,
                        1, 2, 0, 2, 3, 2, 0, 2,  4, 0, 4, 0, 3, 4, 1, 2 };
const int32_t D[16] = { 1, 1, 0, 1, 1, 1, 0, 2,  2, 2, 0, 2, 2, 2, 0, 3 };
const int32_t E[32] = { 1, 1, 0, 1, 1, 1, 0, 2,  2, 2, 0, 2, 2, 2, 0, 1,
                        2, 0, 3, 2, 3, 4, 1, 0,  0, 1, 4, 3, 2, 1, 2, 0 };
const int32_t F[16] = { 2, 2, 2, 0, 1, 1, 1, 0,  3, 3, 3, 0, 4, 4, 4, 0 };
const int32_t G[16] = { 4, 4, 4, 0, 3, 4, 4, 0,  3, 4, 4, 0, 0, 4, 3, 2 };

// Harmony patterns: one harmony index per beat or per four beats, as the section reads them.
const int32_t CH[8]  = { 2, 2, 2, 2, 2, 2, 4, 4 };
const int32_t DH[4]  = { 1, 1, 2, 2 };
const int32_t EH[32] = { 1, 1, 1, 1, 1, 1, 1, 1,  2, 2, 2, 2, 2, 2, 2, 2,
                         2, 2, 3, 3, 3, 3, 1, 1,  1, 1, 4, 4, 4, 4, 2, 2 };
const int32_t FH[4]  = { 2, 1, 3, 4 };
const int32_t GH[4]  = { 4, 4, 4, 4 };
const int32_t OpeningH[1] = { 2 };  // the opening stays on harmony 2

// A stretch of the song. With r = b mod period (never negative), the bass index is bass[r] and
// the harmony index is harmony[r / beatsPerHarmony].
struct Section {
    int32_t end;              // first position past the section
    const int32_t* bass;
    int32_t period;           // beats before the bass pattern repeats
    const int32_t* harmony;
    int32_t beatsPerHarmony;
};

// Positions are beat numbers b.
const Section Opening[] = {
    //  end   bass  period  harmony   beats/harmony
    {    32,  A,     8,     OpeningH,  8 },
    {    96,  B,     8,     OpeningH,  8 },
    {   128,  C,     8,     OpeningH,  8 },  // the first eight entries of C
};

// Positions are s = b - 128 in play, b - 384 in the tutorial (negative s belongs to the first C).
const Section Main[] = {
    //  end   bass  period  harmony   beats/harmony
    {   128,  C,    32,     CH,        4 },
    {   160,  D,    16,     DH,        4 },
    {   192,  E,    32,     EH,        1 },  // the first E reads EH once per beat
    {   256,  C,    32,     CH,        4 },
    {   304,  F,    16,     FH,        4 },
    {   320,  G,    16,     GH,        4 },
    {   448,  C,    32,     CH,        4 },
};
constexpr int32_t CycleStart = 448;

// Positions are c = (s - 448) mod 384.
const Section Cycle[] = {
    //  end   bass  period  harmony   beats/harmony
    {    32,  E,    16,     EH,        4 },  // first half of E, harmony stays 1
    {    64,  E,    32,     EH,        4 },
    {   192,  C,    32,     CH,        4 },
    {   240,  F,    16,     FH,        4 },
    {   256,  G,    16,     GH,        4 },
    {   384,  C,    32,     CH,        4 },
};
constexpr int32_t CycleLength = 384;

constexpr int32_t OpeningEnd = 128;
constexpr int32_t PlayMainStart = 128;
constexpr int32_t TutorialMainStart = 384;

int32_t positiveRemainder(int32_t b, int32_t n) {
    const int32_t r = b % n;
    return r < 0 ? r + n : r;
}

template <int N>
const Section& sectionAt(const Section (&sections)[N], int32_t position) {
    for (const Section& section : sections)
        if (position < section.end) return section;
    return sections[N - 1];
}

}  // namespace

void lookupArrangement(const World& w, int32_t b, int32_t& bass, int32_t& harmony) {
    const Section* section = nullptr;
    if (b < OpeningEnd) {
        section = &sectionAt(Opening, b);
    } else {
        const int32_t s = b - (w.tutorialMode ? TutorialMainStart : PlayMainStart);
        if (s < CycleStart)
            section = &sectionAt(Main, s);
        else
            section = &sectionAt(Cycle, (s - CycleStart) % CycleLength);
    }
    const int32_t r = positiveRemainder(b, section->period);
    bass = section->bass[r];
    harmony = section->harmony[r / section->beatsPerHarmony];
}
