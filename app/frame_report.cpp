// The frame report: one fixed-width line rewritten after every frame shown, so that a reader
// never sees a shorter line with the end of an older one behind it. A read can still meet the
// write halfway and see the start of one line with the end of the other (the write is one call,
// but reads of a file do not wait for it); the frame's number at both ends of the line lets the
// reader tell.
#include "app/frame_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/midi_out.h"

namespace {

int reportFile = -1;

}  // namespace

void startFrameReport() {
    const char* path = std::getenv("BEATLANES_FRAME_FILE");
    if (!path || !*path) return;
    reportFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (reportFile < 0)
        std::fprintf(stderr, "beatlanes: cannot write the frame report to %s: %s\n", path, std::strerror(errno));
}

void reportShownFrame(const World& w, long frame) {
    if (reportFile < 0) return;
    char line[128];
    // The frame's moment on the clock of the song recording (ms since it began), so that a reader
    // can place the recording's notes against the song time they were played for.
    const double clock = w.midiStartTime >= 0.0 ? 1000.0 * (w.lastFrameTime - w.midiStartTime) : 0.0;
    const int length = std::snprintf(line, sizeof line,
                                     "frame %10ld song %14.6f beat %9d menu %d lead %5.1f clock %12.3f end %10ld\n",
                                     frame, w.songTime, w.beatIndex, w.inMenu ? 1 : 0, 1000.0 * audioLead(w), clock,
                                     frame);
    if (length <= 0 || length >= static_cast<int>(sizeof line)) return;
    // One write of the whole line at the start of the file.
    if (pwrite(reportFile, line, static_cast<size_t>(length), 0) != length) {
        close(reportFile);
        reportFile = -1;
    }
}
