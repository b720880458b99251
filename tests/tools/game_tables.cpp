// Prints the game's own tables that the end-to-end scripts look for in what the real game shows
// and plays, so that they take them from here instead of keeping copies:
//
//   beatlanes_game_tables captions   one line per caption line, in reading order: start s, tab, text
//   beatlanes_game_tables drums      one line per drum step: step, note, pulse, phrase (tabs;
//                                    note 0 is a step without a drum)
//   beatlanes_game_tables toms       the tom fill that kills walk through, one note a line
//   beatlanes_game_tables glyphs     the characters of the font strip's cells, in order, on one line
//   beatlanes_game_tables lane-notes the power shot's note in each lane from the first blue one
//   beatlanes_game_tables caption-lines T [WIDTH HEIGHT]
//                                    the caption lines the tutorial shows at song time T (s) on
//                                    a WIDTH x HEIGHT screen (1024 x 768): scale, left x and top y
//                                    in screen pixels (y down), alpha, tab, text
//
// Caption texts are printed as they stand, trailing spaces included. Built by the test build only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "music/beat_sequencer.h"
#include "music/note_scheduler.h"
#include "music/song_tables.h"
#include "render/menu.h"
#include "render/text.h"

namespace {

void printCaptions() {
    for (const TutorialCaption& row : TutorialCaptions) {
        if (!row.firstLine) break;  // the row that only marks the end
        for (const char* line : {row.firstLine, row.secondLine})
            if (line && *line) std::printf("%g\t%s\n", row.start, line);
    }
}

void printDrums() {
    for (int step = 0; step < DrumStepCount; ++step) {
        const DrumStep& s = DrumSteps[step];
        std::printf("%d\t%d\t%d\t%d\n", step, s.note, s.pulse, s.phrase);
    }
}

void printToms() {
    for (int32_t note : TomFill) std::printf("%d\n", note);
}

// Where the tutorial draws its caption lines at song time t, as on the screen: the overlay's y
// runs up from the bottom and text hangs down from it, the screenshot's rows run down from the top.
void printCaptionLines(double t, int width, int height) {
    auto w = std::make_unique<World>();
    w->tutorialMode = true;
    w->songTime = t;
    TextPlacement lines[MaxCaptionLines];
    const int count = tutorialCaptionLines(*w, t, width, height, lines);
    for (int i = 0; i < count; ++i)
        std::printf("%.4f %.2f %.2f %.4f\t%s\n", lines[i].scale, lines[i].x,
                    static_cast<float>(height) - lines[i].y, lines[i].alpha, lines[i].text);
}

}  // namespace

int main(int argc, char** argv) {
    const char* table = argc == 2 ? argv[1] : "";
    if (std::strcmp(table, "captions") == 0)
        printCaptions();
    else if (std::strcmp(table, "drums") == 0)
        printDrums();
    else if (std::strcmp(table, "toms") == 0)
        printToms();
    else if (std::strcmp(table, "glyphs") == 0)
        std::printf("%s\n", GlyphOrder);
    else if (std::strcmp(table, "lane-notes") == 0)
        for (int32_t step : BaseScale) std::printf("%d\n", ScaleRootNote + step);
    else if (argc >= 3 && std::strcmp(argv[1], "caption-lines") == 0 && (argc == 3 || argc == 5))
        printCaptionLines(std::atof(argv[2]), argc == 5 ? std::atoi(argv[3]) : 1024,
                          argc == 5 ? std::atoi(argv[4]) : 768);
    else {
        std::fprintf(stderr, "usage: %s captions|drums|toms|glyphs|lane-notes|caption-lines T [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    return 0;
}
