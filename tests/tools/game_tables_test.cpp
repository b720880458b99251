// The test-only program that hands the game's captions, drum steps and tom fill to the scripts of
// the end-to-end tests: what it prints is the game's own tables, line for line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/beat_sequencer.h"
#include "music/note_scheduler.h"
#include "render/menu.h"

namespace {

struct Printed {
    int status = -1;
    std::vector<std::string> lines;
};

// The program as the end-to-end scripts find it (BEATLANES_TABLES), else beside this test binary,
// where the test build puts it.
std::string tablesProgram() {
    if (const char* path = std::getenv("BEATLANES_TABLES"); path && *path) return path;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "";
    std::string dir(self, static_cast<size_t>(length));
    return dir.substr(0, dir.rfind('/') + 1) + "beatlanes_game_tables";
}

Printed runTables(const std::string& table) {
    Printed run;
    const std::string program = tablesProgram();
    if (program.empty()) return run;
    const std::string command = "'" + program + "' " + table + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    std::string line;
    for (int c; (c = std::fgetc(out)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        run.lines.push_back(line);
        line.clear();
    }
    const int status = pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(GameTables, PrintsTheGamesOwnCaptionsDrumStepsAndTomFill) {
    std::vector<std::string> captions;
    for (const TutorialCaption& row : TutorialCaptions) {
        if (!row.firstLine) break;
        char start[32];
        std::snprintf(start, sizeof start, "%g\t", row.start);
        if (*row.firstLine) captions.push_back(start + std::string(row.firstLine));
        if (row.secondLine && *row.secondLine) captions.push_back(start + std::string(row.secondLine));
    }
    std::vector<std::string> drums;
    for (int step = 0; step < DrumStepCount; ++step) {
        const DrumStep& s = DrumSteps[step];
        drums.push_back(std::to_string(step) + "\t" + std::to_string(s.note) + "\t" + std::to_string(s.pulse) +
                        "\t" + std::to_string(s.phrase));
    }
    std::vector<std::string> toms;
    for (int32_t note : TomFill) toms.push_back(std::to_string(note));

    const struct {
        const char* table;
        const std::vector<std::string>& expected;
    } cases[] = {{"captions", captions}, {"drums", drums}, {"toms", toms}};
    for (const auto& c : cases) {
        const Printed run = runTables(c.table);
        EXPECT_EQ(run.status, 0) << c.table;
        EXPECT_EQ(run.lines, c.expected) << c.table;
    }
    // The ADB line keeps the trailing spaces that place it under the line it labels.
    const Printed run = runTables("captions");
    ASSERT_GT(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[1], "4\tADB             ");

    EXPECT_EQ(runTables("").status, 2);
    EXPECT_EQ(runTables("song").status, 2);
}

}  // namespace
