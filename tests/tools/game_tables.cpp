// Prints the game's own tables that the end-to-end scripts look for in what the real game shows
// and plays, so that they take them from here instead of keeping copies:
//
//   beatlanes_game_tables captions   one line per caption line, in reading order: start s, tab, text
//   beatlanes_game_tables drums      one line per drum step: step, note, pulse, phrase (tabs;
//                                    note 0 is a step without a drum)
//   beatlanes_game_tables toms       the tom fill that kills walk through, one note a line
//
// Caption texts are printed as they stand, trailing spaces included. Built by the test build only.
#include <cstdio>
#include <cstring>

#include "music/beat_sequencer.h"
#include "music/note_scheduler.h"
#include "render/menu.h"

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

}  // namespace

int main(int argc, char** argv) {
    const char* table = argc == 2 ? argv[1] : "";
    if (std::strcmp(table, "captions") == 0)
        printCaptions();
    else if (std::strcmp(table, "drums") == 0)
        printDrums();
    else if (std::strcmp(table, "toms") == 0)
        printToms();
    else {
        std::fprintf(stderr, "usage: %s captions|drums|toms\n", argv[0]);
        return 2;
    }
    return 0;
}
