// The song recording. Each message is written to disk as it is sent, followed by the end of the
// track, and the track length is brought up to date; the next message overwrites that end. A
// message stamped before the last one goes into its place among the recent events, and the track
// is written again from there. The
// file on disk is therefore a complete MIDI file after every message, however the game ends:
// stopMidi, an exit handler, or a crash. Finishing only moves the end of the track to the time of
// the end of the game.
#include "music/midi_recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>

// One event of the recent past, kept so that a message stamped earlier can go in before it.
struct RecentEvent {
    uint32_t tick = 0;
    uint8_t bytes[3] = {};    // status and data
    int count = 0;
    uint32_t trackOffset = 0;  // where its delta begins in the track data
};

struct MidiRecording {
    std::string path;
    int fd = -1;                            // -1 once finished or failed
    std::chrono::steady_clock::time_point origin;
    uint32_t lastTick = 0;
    uint32_t trackBytes = 0;                // track data written so far, before its end
    std::deque<RecentEvent> recent;         // the latest events, in tick order
    uint32_t forgottenTick = 0;             // tick of the last event no longer kept
};

namespace {

constexpr uint16_t TicksPerQuarter = 500;
constexpr uint32_t MicrosecondsPerQuarter = 500000;
constexpr off_t TrackLengthOffset = 18;     // after the 14-byte header and "MTrk"
constexpr off_t TrackDataOffset = 22;
constexpr uint32_t LongestDelta = 0x0fffffff;  // four bytes of variable-length quantity
constexpr uint32_t RecentSpan = 5000;       // ticks of events kept for late arrivals
constexpr size_t RecentMost = 4096;
const uint8_t EndOfTrack[] = {0xff, 0x2f, 0x00};

MidiRecording* latestRecording = nullptr;   // finished by the exit handler
bool exitHandlerInstalled = false;

void finishLatestRecording() {
    if (latestRecording) finishMidiRecording(*latestRecording);
}

// The one line a failing recording ever prints.
void complain(const std::string& path, int error) {
    std::fprintf(stderr, "beatlanes: cannot record the song to %s: %s\n", path.c_str(),
                 std::strerror(error));
}

void stop(MidiRecording& r) {
    close(r.fd);
    r.fd = -1;
}

// A few bytes of one event, built without allocating.
struct Bytes {
    uint8_t data[32];  // the longest use is the 18-byte file header
    int count = 0;
    void add(uint8_t byte) { data[count++] = byte; }
    void addBigEndian(uint32_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) add((value >> shift) & 0xff);
    }
    void addDelta(uint32_t delta) {
        if (delta > LongestDelta) delta = LongestDelta;
        uint8_t groups[4];
        int n = 0;
        do {
            groups[n++] = delta & 0x7f;
            delta >>= 7;
        } while (delta);
        while (n > 1) add(groups[--n] | 0x80);
        add(groups[0]);
    }
};

bool writeAt(MidiRecording& r, const uint8_t* data, int count, off_t offset) {
    while (count > 0) {
        const ssize_t done = pwrite(r.fd, data, static_cast<size_t>(count), offset);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            complain(r.path, done < 0 ? errno : EIO);
            stop(r);
            return false;
        }
        data += done;
        count -= static_cast<int>(done);
        offset += done;
    }
    return true;
}

// Appends an event (or nothing) to the track, then its end and the track length.
bool appendToTrack(MidiRecording& r, const Bytes& event, uint32_t endDelta) {
    Bytes tail = event;
    tail.addDelta(endDelta);
    for (uint8_t byte : EndOfTrack) tail.add(byte);
    if (!writeAt(r, tail.data, tail.count, TrackDataOffset + r.trackBytes)) return false;
    r.trackBytes += static_cast<uint32_t>(event.count);
    Bytes length;
    length.addBigEndian(r.trackBytes + static_cast<uint32_t>(tail.count - event.count), 4);
    return writeAt(r, length.data, length.count, TrackLengthOffset);
}

// Delta from the previous event; the tick becomes the last one (it never goes back).
uint32_t advanceTo(MidiRecording& r, uint32_t tick) {
    if (tick < r.lastTick) tick = r.lastTick;
    const uint32_t delta = tick - r.lastTick;
    r.lastTick = tick;
    return delta;
}

// Writes a kept event at the end of the track, its delta counted from the tick before it.
bool writeEvent(MidiRecording& r, RecentEvent& e, uint32_t previousTick) {
    e.trackOffset = r.trackBytes;
    Bytes event;
    event.addDelta(e.tick - previousTick);
    for (int i = 0; i < e.count; ++i) event.add(e.bytes[i]);
    return appendToTrack(r, event, 0);
}

// Program and channel-pressure messages carry one data byte; the other channel messages two.
int dataBytes(uint8_t status) {
    const uint8_t kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

void releaseRecording(MidiRecording* r) {
    finishMidiRecording(*r);
    if (latestRecording == r) latestRecording = nullptr;
    delete r;
}

}  // namespace

std::shared_ptr<MidiRecording> startMidiRecording(const std::string& path) {
    std::shared_ptr<MidiRecording> r(new MidiRecording, releaseRecording);
    r->path = path;
    r->origin = std::chrono::steady_clock::now();
    r->fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (r->fd < 0) {
        complain(path, errno);
        return nullptr;
    }
    Bytes head;
    for (char c : {'M', 'T', 'h', 'd'}) head.add(c);
    head.addBigEndian(6, 4);
    head.addBigEndian(0, 2);  // format 0
    head.addBigEndian(1, 2);  // one track
    head.addBigEndian(TicksPerQuarter, 2);
    for (char c : {'M', 'T', 'r', 'k'}) head.add(c);
    if (!writeAt(*r, head.data, head.count, 0)) return nullptr;
    Bytes tempo;
    tempo.addDelta(0);
    for (uint8_t byte : {0xff, 0x51, 0x03}) tempo.add(byte);
    tempo.addBigEndian(MicrosecondsPerQuarter, 3);
    if (!appendToTrack(*r, tempo, 0)) return nullptr;

    latestRecording = r.get();
    if (!exitHandlerInstalled) exitHandlerInstalled = std::atexit(finishLatestRecording) == 0;
    return r;
}

uint32_t midiRecordingTick(const MidiRecording& r) {
    const auto elapsed = std::chrono::steady_clock::now() - r.origin;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return ms < 0 ? 0 : ms > LongestDelta ? LongestDelta : static_cast<uint32_t>(ms);
}

void recordMidiMessage(MidiRecording& r, uint32_t message, uint32_t tick) {
    if (r.fd < 0) return;
    const uint8_t status = message & 0xff;
    if (status < 0x80 || status >= 0xf0) return;  // not a channel message: nothing the game sends
    RecentEvent added;
    added.bytes[added.count++] = status;
    for (int i = 1; i <= dataBytes(status); ++i) added.bytes[added.count++] = (message >> (8 * i)) & 0xff;
    added.tick = std::max(tick, r.forgottenTick);

    // Its place: after every kept event at or before its tick.
    size_t place = r.recent.size();
    while (place > 0 && r.recent[place - 1].tick > added.tick) --place;
    if (place == r.recent.size()) {
        const uint32_t previous = r.lastTick;
        advanceTo(r, added.tick);
        if (!writeEvent(r, added, previous)) return;
        r.recent.push_back(added);
    } else {
        // The track is written again from the event it goes before.
        r.trackBytes = r.recent[place].trackOffset;
        r.recent.insert(r.recent.begin() + static_cast<long>(place), added);
        uint32_t previous = place > 0 ? r.recent[place - 1].tick : r.forgottenTick;
        for (size_t k = place; k < r.recent.size(); ++k) {
            if (!writeEvent(r, r.recent[k], previous)) return;
            previous = r.recent[k].tick;
        }
    }
    while (r.recent.size() > RecentMost ||
           (r.recent.size() > 1 && r.recent.front().tick + RecentSpan < r.lastTick)) {
        r.forgottenTick = r.recent.front().tick;
        r.recent.pop_front();
    }
}

void finishMidiRecording(MidiRecording& r) {
    if (r.fd < 0) return;
    if (!appendToTrack(r, Bytes{}, advanceTo(r, midiRecordingTick(r)))) return;
    if (close(r.fd) != 0) complain(r.path, errno);
    r.fd = -1;
}
