"""Plays the real game for the end-to-end tests, as a player would, and reads what it leaves.

A scenario file defines functions named scenario_<name>(run); `python3 <file> <name>` runs one
(tests/CMakeLists.txt registers each as the ctest test e2e_<file>_<name>). The Run it is handed
has a scratch directory, starts a private X server and the game on it, and ends every process it
started whatever way the scenario ends. The game is played with xdotool (the pointer is captured,
so only relative motion reaches it), the screen is grabbed with xwd, and the song recording
(BEATLANES_RECORD_MIDI) is read with midicsv.

Every game runs with BEATLANES_FRAME_FILE, read back by a thread as often as the machine lets it
(Frames): what a screenshot shows is known from the game's own state, and the recording's notes
are placed on the song time they were played for (Timeline), however slow or uneven the frames.

The game's own tables (captions, drum steps, tom fill, where a caption line is drawn) come from
the test-only program named by BEATLANES_TABLES, never from a copy kept here.

Environment (set by tests/CMakeLists.txt): BEATLANES_BIN, BEATLANES_DATA, BEATLANES_TABLES,
BUILD_DIR (screenshots worth a look go to $BUILD_DIR/artifacts), SOURCE_DIR. E2E_KEEP=1 keeps
the scratch directory.
"""
import bisect
import collections
import ctypes
import functools
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

BEAT_MS = 200
# Every message plays its musical time plus the lead L. Scenarios that check the beat grid fix L at
# its longest (LEAD_ENV), so that the recording keeps the grid to the millisecond on a busy machine,
# where frames are slow and L would follow them. A note played at once (a kill early in a beat, a
# shot the moment a button goes down) plays at its frame's time: up to a slow frame after the
# moment it stands for.
LEAD_MS = 250
LEAD_ENV = {"BEATLANES_AUDIO_AHEAD_MS": LEAD_MS}
GRID_SLACK_MS = 2
FRAME_SLACK_MS = 34
SCREEN = (1024, 768)


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def check(condition, message):
    if not condition:
        raise Failure(message)


def now_ms():
    """Wall-clock milliseconds, the clock the recording's file times are on."""
    return time.time_ns() // 1_000_000


def fold(d, period=BEAT_MS):
    """d brought into -period/2 .. period/2: how far a time lies off the nearest beat."""
    d %= period
    return d - period if d > period / 2 else d


# ---- the game's own tables --------------------------------------------------------------------

def _tables(*args):
    return subprocess.run([os.environ["BEATLANES_TABLES"], *map(str, args)], check=True,
                          stdout=subprocess.PIPE, text=True).stdout.splitlines()


@functools.lru_cache(None)
def caption_rows():
    """The tutorial's captions as [(start s, [line, ...])], in order of their start."""
    rows = []
    for line in _tables("captions"):
        start, text = line.split("\t", 1)
        if rows and rows[-1][0] == float(start):
            rows[-1][1].append(text)
        else:
            rows.append((float(start), [text]))
    return rows


def caption_lines_at(t, width=SCREEN[0], height=SCREEN[1]):
    """The caption lines the tutorial draws at song time t (s): [(text, scale, x, top, alpha)],
    screen pixels from the top-left corner; text hangs down from its top."""
    lines = []
    for row in _tables("caption-lines", "%.4f" % t, width, height):
        place, text = row.split("\t", 1)
        scale, x, top, alpha = map(float, place.split())
        lines.append((text, scale, x, top, alpha))
    return lines


@functools.lru_cache(None)
def drum_steps():
    """The drum pattern as [(note, phrase)] by step; note 0 is a step without a drum."""
    steps = []
    for line in _tables("drums"):
        _, note, _, phrase = map(int, line.split("\t"))
        steps.append((note, phrase))
    return steps


def drum_keys():
    return {note for note, _ in drum_steps() if note}


@functools.lru_cache(None)
def drum_step_beats(count=4000):
    """Beat of each drum step the song plays, in order. A drum invader is launched on every step
    of the pattern that has a drum once the song has reached that step's phrase (a phrase is a
    pattern long), and its drum sounds when it lands a pattern's length later."""
    steps = drum_steps()
    beats, launch = [], 0
    while len(beats) < count:
        note, phrase = steps[launch % len(steps)]
        if note and launch // len(steps) >= phrase:
            beats.append(launch + len(steps))
        launch += 1
    return beats


@functools.lru_cache(None)
def glyph_order():
    """The characters of the font strip's cells, in order."""
    return subprocess.run([os.environ["BEATLANES_TABLES"], "glyphs"], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.rstrip("\n")


@functools.lru_cache(None)
def lane_notes():
    """The power shot's note in each lane, from the first blue lane (lane 4) on."""
    return [int(n) for n in _tables("lane-notes")]


@functools.lru_cache(None)
def tom_fill():
    return [int(n) for n in _tables("toms")]


# ---- the song recording ----------------------------------------------------------------------

class Recording:
    """A song recording as midicsv reads it. Channels are midicsv's (0 to 15)."""

    def __init__(self, path):
        done = subprocess.run(["midicsv", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode:
            raise Failure("midicsv cannot read %s: %s" % (path, done.stderr.strip()))
        self.lines = done.stdout.splitlines()
        self.rows = [[f.strip() for f in line.split(",")] for line in self.lines]
        self.notes = []      # (tick, channel, key, velocity) of every note that sounds
        self.programs = []   # (tick, channel, program)
        self.end = None
        for r in self.rows:
            if len(r) < 3:
                continue
            if r[2] == "Note_on_c" and int(r[5]) > 0:
                self.notes.append((int(r[1]), int(r[3]), int(r[4]), int(r[5])))
            elif r[2] == "Program_c":
                self.programs.append((int(r[1]), int(r[3]), int(r[4])))
            elif r[2] == "End_track":
                self.end = int(r[1])

    def kinds(self, kind):
        return [r for r in self.rows if len(r) > 2 and r[2] == kind]

    def on(self, channel, keys=None, velocity=None):
        return [n for n in self.notes if n[1] == channel and (keys is None or n[2] in keys)
                and (velocity is None or n[3] == velocity)]

    def drum_steps(self):
        return self.on(10, drum_keys())


def read_recording(path):
    return Recording(path)


# ---- the frame report -------------------------------------------------------------------------

# One line of BEATLANES_FRAME_FILE: the frame's number, its song time (ms), beat, whether the menu
# showed, the lead L (ms) and the moment its step ended on the recording's clock (ms).
Frame = collections.namedtuple("Frame", "number song beat menu lead clock")


def parse_frame(line):
    """The frame of one line, or None for a line read while the game was rewriting it: its start
    and its end then come from two frames, and its two frame numbers differ. (Reads of a file do
    not wait for a write to it: here, a program reading such a line while another rewrote it
    without pause got 237 torn lines in two million reads. Taken as one frame, a torn line puts a
    frame's clock a frame early, and the notes of the next step off their beat.)"""
    f = line.split()
    if len(f) != 14 or f[0] != "frame" or f[10] != "clock" or f[12] != "end" or f[13] != f[1] \
            or not line.endswith("\n"):
        return None
    return Frame(int(f[1]), 1000 * float(f[3]), int(f[5]), f[7] == "1", float(f[9]), float(f[11]))


class Frames:
    """The frame report of one game, followed by a thread of its own: every frame seen, in order.
    On a loaded machine some frames go unseen; each one seen is exact."""

    def __init__(self, path):
        self.path = path
        self.seen = []
        self.lock = threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self._follow, daemon=True)
        self.thread.start()

    def read(self):
        try:
            with open(self.path) as f:
                return parse_frame(f.read())
        except OSError:
            return None

    def _follow(self):
        while self.running:
            frame = self.read()
            if frame and (not self.seen or frame.number > self.seen[-1].number):
                with self.lock:
                    self.seen.append(frame)
            time.sleep(0.003)

    def latest(self):
        frame = self.read()
        with self.lock:
            if self.seen and (not frame or self.seen[-1].number > frame.number):
                frame = self.seen[-1]
        return frame

    def before(self, frame):
        """The frame shown just before this one, or None when it went unseen."""
        with self.lock:
            for f in reversed(self.seen):
                if f.number == frame.number - 1:
                    return f
                if f.number < frame.number - 1:
                    return None
        return None

    def in_play(self):
        with self.lock:
            return [f for f in self.seen if not f.menu]

    def stop(self):
        """Stops following; the frames seen are kept beside the report, one a line, for a look."""
        if not self.running:
            return
        self.running = False
        self.thread.join(2)
        with open(self.path + ".seen", "w") as f:
            f.writelines(" ".join(map(str, frame)) + "\n" for frame in self.seen)


class Timeline:
    """Song time against the recording's clock, from the frames of play seen. A frame's step ends
    at its clock and song time, and the game spreads each step evenly over the real time since the
    frame before: a note due at song time s is played at the moment the song reached s, plus the
    lead. Between two frames seen one after the other that mapping is exact, whatever the frames'
    lengths, the step limit, slow time or the time keys did. Between two frames seen further
    apart, at normal speed, the song ran at most as fast as the clock: it lost as much time as the
    two frames show (frames beyond the step limit, slow time), and a note's song time is known to
    within that."""

    def __init__(self, frames, skip=()):
        """frames: Frames.in_play(); skip: (from, to) ranges of the recording's clock (ms) in
        which the song may have run faster than the clock (F held): a note whose frames were not
        both seen is not placed there."""
        self.frames = frames
        self.clocks = [f.clock for f in frames]
        self.skip = list(skip)
        self.slips = 0   # notes played late by a frame longer than the lead

    def _bracket(self, m):
        hi = bisect.bisect_left(self.clocks, m)
        if hi == 0 or hi == len(self.frames):
            return None
        return self.frames[hi - 1], self.frames[hi]

    def song_at(self, tick):
        """(song ms, uncertainty ms of song, ms of song a ms of the clock there) that a message
        played at this tick of the recording was sent for, or None where the frames seen do not
        tell."""
        near = self.frames[min(bisect.bisect_left(self.clocks, tick), len(self.frames) - 1)] if self.frames else None
        if not near:
            return None
        pair = self._bracket(tick - near.lead)
        if pair:   # the lead of the frame that sent it, which may differ a little from its guess
            pair = self._bracket(tick - pair[1].lead) or pair
        if not pair:
            return None
        a, b = pair
        if b.clock <= a.clock:
            return None
        m = min(max(tick - b.lead, a.clock), b.clock)
        # Frames unseen in between may have had a lead between the two seen.
        spread = abs(b.lead - a.lead)
        if b.number == a.number + 1:
            rate = (b.song - a.song) / (b.clock - a.clock)
            return (a.song + (m - a.clock) * rate, spread * rate, rate) if rate > 0 else None
        if any(lo <= b.clock and a.clock <= to for lo, to in self.skip):
            return None
        if (b.clock - a.clock) - (b.song - a.song) < -1.0:
            return None   # the song ran faster than the clock
        earliest, latest = b.song - (b.clock - m), a.song + (m - a.clock)
        return (earliest + latest) / 2, abs(latest - earliest) / 2 + spread, 1.0

    def fit(self, drums):
        """Fits the beat grid's phase once, on the drum steps [(tick, beat)] placed most exactly;
        returns the number placed."""
        placed = [(beat, at) for tick, beat in drums for at in [self.song_at(tick)] if at]
        check(placed, "no drum step could be placed on the song's time")
        # At normal speed, where a millisecond of the recording's rounding is one of song.
        exact = [(beat, s) for beat, (s, doubt, rate) in placed if doubt <= 1.0 and rate <= 1.01] or \
            [(b, s) for b, (s, _, _) in placed]
        offsets = sorted(s - BEAT_MS * beat for beat, s in exact)
        self.phase = offsets[len(offsets) // 2]
        return len(placed)

    def off_beat(self, tick, beat=None):
        """(ms off its beat, or off the nearest beat when none is given; how exactly that is
        known) for a message played at this tick, or None where the frames do not tell. Both are
        in milliseconds of the recording's clock: where the song ran faster (F held) or slower
        than the clock, its song time is scaled back."""
        at = self.song_at(tick)
        if not at:
            return None
        s, doubt, rate = at
        off = s - self.phase - BEAT_MS * beat if beat is not None else fold(s - self.phase)
        off, doubt = off / rate, doubt / rate
        if abs(off) > GRID_SLACK_MS + doubt:
            slipped = self._slipped(tick, beat)
            if slipped is not None:
                return 0.0, slipped
        return off, doubt

    def _slipped(self, tick, beat):
        """A stall longer than the lead cannot be hidden: what was due in it plays as soon as the
        frame sends it, at the moment it is sent. The frame reads its clock first and sends its
        notes after, and on a busy machine its thread may lose the processor in between, so that
        moment lies anywhere from the frame's clock to the next frame's. If this tick lies in such
        a frame, more than the lead after the frame before it, and the beat fell in the frame's
        step, returns how much of the song the step held (ms).

        The recording rounds to the nearest millisecond: a note sent a few microseconds after its
        frame read the clock can be stamped up to half a millisecond before that clock, so both
        frames whose time the tick may stand for are asked."""
        for i in sorted({bisect.bisect_right(self.clocks, tick + edge) - 1 for edge in (-0.5, 0.5)}):
            held = self._slipped_in(i, tick, beat)
            if held is not None:
                self.slips += 1
                return held
        return None

    def _slipped_in(self, i, tick, beat):
        """How much of the song frame i's step held, if the note at tick was sent late in it."""
        if i < 1 or i + 1 >= len(self.frames):
            return None
        a, b, c = self.frames[i - 1], self.frames[i], self.frames[i + 1]   # b.clock <= sent < c.clock
        # Every frame seen around it, and more than the lead since the frame before (the
        # recording counts whole milliseconds).
        if b.number != a.number + 1 or c.number != b.number + 1 or tick + 1 - a.clock <= b.lead:
            return None
        first = math.ceil((a.song - self.phase - GRID_SLACK_MS) / BEAT_MS)
        beats = range(first, math.floor((b.song - self.phase + GRID_SLACK_MS) / BEAT_MS) + 1)
        if beat is not None and beat not in beats or not beats:
            return None
        return b.song - a.song

    def beats(self, tick):
        """The song's time at this tick in beats of the fitted grid (a float), or None."""
        at = self.song_at(tick)
        return None if not at else (at[0] - self.phase) / BEAT_MS

    def grid_problems(self, notes, what, slack=GRID_SLACK_MS):
        """notes: (tick, beat or None) of messages that belong on the beat grid. Returns the
        problems, how many could be placed and the widest miss beyond what the frames leave open."""
        problems, placed, widest = [], 0, 0.0
        for tick, beat in notes:
            at = self.off_beat(tick, beat)
            if not at:
                continue
            off, doubt = at
            placed += 1
            widest = max(widest, abs(off) - doubt)
            if abs(off) > slack + doubt:
                problems.append("%s at %d ms is %+.0f ms off %s%s" % (what, tick, off, "its beat" if beat is not None
                                else "the beat grid", " (known to %.0f ms)" % doubt if doubt >= 0.5 else ""))
        return problems, placed, widest


def timeline_of(game, recording, skip=()):
    """The game's Timeline with the grid fitted on the recording's drum steps, each on the beat the
    song plays it."""
    timeline = Timeline(game.frames.in_play(), skip)
    timeline.fit(list(zip([t for t, *_ in recording.drum_steps()], drum_step_beats())))
    return timeline


# ---- screenshots ------------------------------------------------------------------------------

def artifacts_dir():
    path = os.path.join(os.environ.get("BUILD_DIR") or tempfile.gettempdir(), "artifacts")
    os.makedirs(path, exist_ok=True)
    return path


class Picture:
    """A screenshot's pixels, top row first, colour values 0 to 255."""

    def __init__(self, path, *options):
        """options: ImageMagick's, applied on reading (e.g. "-alpha", "extract")."""
        self.path, self.options = path, options
        data = subprocess.run(["convert", path, *options, "-depth", "8", "ppm:-"], check=True,
                              stdout=subprocess.PIPE).stdout
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:pos + 1 + 3 * self.width * self.height]

    @functools.cached_property
    def grey(self):
        """(r + g + b) // 3 of every pixel, from ImageMagick: the same in a fraction of the time."""
        return subprocess.run(["convert", self.path, *self.options, "-grayscale", "Average", "-depth", "8", "gray:-"],
                              check=True, stdout=subprocess.PIPE).stdout

    def rgb(self, x, y):
        i = 3 * (y * self.width + x)
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def region(self, x, y, w, h, step=1):
        for row in range(y, y + h, step):
            base = 3 * row * self.width
            for col in range(x, x + w, step):
                i = base + 3 * col
                yield col, row, self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def mean(self, x, y, w, h):
        """Mean colour (r, g, b) of the rectangle w x h at (x, y)."""
        sums, n = [0, 0, 0], 0
        for _, _, r, g, b in self.region(x, y, w, h):
            sums[0] += r
            sums[1] += g
            sums[2] += b
            n += 1
        return tuple(round(s / n) for s in sums)

    def count(self, x, y, w, h, where):
        """Pixels of the rectangle for which where(r, g, b) holds."""
        return sum(1 for _, _, r, g, b in self.region(x, y, w, h) if where(r, g, b))

    def extent(self, x, y, w, h, where):
        """Width of the smallest box holding every pixel of the rectangle where `where` holds."""
        cols = [c for c, _, r, g, b in self.region(x, y, w, h) if where(r, g, b)]
        return max(cols) - min(cols) + 1 if cols else 0

    def bright_runs(self, row):
        """Separate bright stretches along a screen row: the lines crossing it."""
        runs, was = 0, False
        for _, _, r, g, b in self.region(0, row, self.width, 1):
            bright = (r + g + b) / 3 > 90
            runs += bright and not was
            was = bright
        return runs

    def caption_ink(self, top, height, gap=64):
        """(count, x0, x1, columns) of the widest run of caption-coloured pixels in the screen
        rows top .. top + height: the glowing letters are light blue, with equal red and green
        well below the blue. A run is made of columns holding a few such pixels (a stroke, not a
        stray pixel) with no blank wider than gap pixels (a space between words); it stands for
        one line of text, while a blue ball or capsule elsewhere in the rows makes a run of its
        own. Every other pixel of every other row is looked at: the strokes are thicker than that."""
        column = [0] * (self.width // 2)
        for x, _, r, g, b in self.region(0, max(0, top), self.width, min(height, self.height - top), 2):
            if b > 204 and b - r > 38 and r > 77 and abs(r - g) < 13:
                column[x // 2] += 1
        best, run, last = (0, -1, -1, 0), None, -100
        for x, n in enumerate(column + [0] * 40):
            if n >= 2:
                if 2 * (x - last) > gap:
                    run = [x, x, 0, 0]
                run[1], run[2], run[3] = x, run[2] + n, run[3] + 1
                last = x
                if run[3] > best[3]:
                    best = (4 * run[2], 2 * run[0], 2 * run[1] + 1, run[3])
        return best

    def lit(self):
        """Mean brightness, 0 to 1000, of every 8th pixel."""
        total = sum(r + g + b for _, _, r, g, b in self.region(0, 0, self.width, self.height, 8))
        n = len(range(0, self.width, 8)) * len(range(0, self.height, 8))
        return total * 1000 // (3 * 255 * n)


def keep(picture_or_path, name):
    """Keeps a screenshot as the artifact <name>.png for people to look at; returns its path."""
    source = picture_or_path.path if isinstance(picture_or_path, Picture) else picture_or_path
    path = os.path.join(artifacts_dir(), name + ".png")
    subprocess.run(["convert", source, path], check=True)
    return path


# ---- input -----------------------------------------------------------------------------------

class Input:
    """Keys, buttons and pointer motion sent to the X server through its XTest extension, on a
    connection of its own: each event has reached the server when a call returns, with no process
    to start on a loaded machine (a key held for 0.4 s is held for 0.4 s). Motion is relative, as
    the captured pointer only sees that. One Input serves one thread."""

    _x11 = _xtst = None

    def __init__(self, display):
        if not Input._x11:
            x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
            x11.XInitThreads()
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XStringToKeysym.restype = ctypes.c_ulong
            x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
            x11.XKeysymToKeycode.restype = ctypes.c_ubyte
            x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
            xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
            xtst.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                          ctypes.c_ulong]
            Input._x11, Input._xtst = x11, xtst
        self.display = Input._x11.XOpenDisplay(display.encode())
        check(self.display, "cannot open display %s for input" % display)

    def _sent(self):
        Input._x11.XSync(self.display, 0)

    def key(self, name, down):
        code = Input._x11.XKeysymToKeycode(self.display, Input._x11.XStringToKeysym(name.encode()))
        check(code, "no key %s" % name)
        Input._xtst.XTestFakeKeyEvent(self.display, code, int(down), 0)
        self._sent()

    def button(self, number, down):
        Input._xtst.XTestFakeButtonEvent(self.display, number, int(down), 0)
        self._sent()

    def move(self, dx, dy):
        Input._xtst.XTestFakeRelativeMotionEvent(self.display, int(dx), int(dy), 0)
        self._sent()

    def close(self):
        if self.display:
            Input._x11.XCloseDisplay(self.display)
            self.display = None


# ---- processes -------------------------------------------------------------------------------

def xdo(*args, check=True):
    return subprocess.run(["xdotool", *map(str, args)], check=check, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout


class Game:
    """One run of the real binary, started from the scratch directory with standard input not a
    terminal; its standard output and error go to <name>.out and <name>.err there."""

    def __init__(self, run, name, args, env, binary, cwd):
        self.run, self.name, self.args = run, name, list(args)
        modes = [a for a in args if a in ("-windowed", "-fullscreen")]   # the last one counts
        self.fullscreen = not modes or modes[-1] == "-fullscreen"
        self.out = os.path.join(run.dir, name + ".out")
        self.err = os.path.join(run.dir, name + ".err")
        with open(self.out, "wb") as out, open(self.err, "wb") as err:
            self.process = subprocess.Popen([binary or os.environ["BEATLANES_BIN"], *args], cwd=cwd or run.dir,
                                            env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        run.processes.append(self.process)
        self.window = None
        self.frames = Frames(env["BEATLANES_FRAME_FILE"])

    def output(self):
        with open(self.out, errors="replace") as f:
            return f.read()

    def errors(self):
        with open(self.err, errors="replace") as f:
            return f.read()

    def alive(self):
        return self.process.poll() is None

    def shown(self):
        """The frame last put on screen (a Frame), or None before the first."""
        return self.frames.latest()

    def wait_for_song(self, ms, timeout=60):
        """Waits until a frame of play at or past this song time (ms) is on screen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            frame = self.shown()
            if frame and not frame.menu and frame.song >= ms:
                return frame
            check(self.alive(), "%s: the game ended before %d ms of song" % (self.name, ms))
            time.sleep(0.005)
        fail("%s: the song did not reach %d ms within %d s" % (self.name, ms, timeout))

    def wait_frames(self, count=2, timeout=30, since=None):
        """Waits until count more frames than the one shown now (or since) have been shown: a frame
        has read the input sent before then. A frame is reported before it reads input, so the
        first that may have missed it is the next, and the one after has it."""
        first = since if since is not None else self.shown()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            frame = self.shown()
            if frame and (not first or frame.number >= first.number + count):
                return frame
            check(self.alive(), "%s: the game ended" % self.name)
            time.sleep(0.005)
        fail("%s: no new frame within %d s" % (self.name, timeout))

    def longest_frame(self):
        """The longest step (ms) between two frames of play seen one after the other: how late the
        game may see input, and how far apart two frames' notes may be."""
        frames = self.frames.in_play()
        return max([b.clock - a.clock for a, b in zip(frames, frames[1:]) if b.number == a.number + 1] or [0])

    def grab(self, name):
        """A screenshot and the song times (ms) it may show: (path, earliest, latest). The frame
        reported last may still be on its way to the screen, so the one before it counts too."""
        first = self.frames.latest()
        path = self.run.grab_raw(name)
        last = self.frames.latest()
        check(first and last, "%s: no frame reported before the screenshot %s" % (self.name, name))
        before = self.frames.before(first)
        earliest = before.song if before else first.song - 125
        return path, earliest, last.song

    def wait_for_window(self, timeout=30):
        """The id of the game's visible window once it is mapped."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = xdo("search", "--onlyvisible", "--name", "^beatlanes$", check=False).split()
            if found:
                self.window = found[0]
                return self.window
            check(self.alive(), "%s: the game ended (status %s) before its window appeared"
                  % (self.name, self.process.returncode))
            time.sleep(0.05)
        fail("%s: no game window within %d s" % (self.name, timeout))

    def wait_for_menu(self, timeout=30):
        """Waits until the menu is drawn. Only then does the frame loop run, whose first events
        capture the pointer: motion before that is lost."""
        self.wait_for_window(timeout)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(self.alive(), "%s: the game ended before its menu came up" % self.name)
            if self.run.grab("%s_menu_up" % self.name).lit() > 20:
                self.wait_frames(3)
                return
            time.sleep(0.1)
        fail("%s: the menu did not come up within %d s" % (self.name, timeout))

    def wait_exit(self, timeout=10):
        try:
            status = self.process.wait(timeout)
            self.frames.stop()
            return status
        except subprocess.TimeoutExpired:
            fail("%s: the game did not end within %d s" % (self.name, timeout))

    def escape(self, timeout=15):
        """Escape; the game must end with status 0."""
        self.key("Escape")
        status = self.wait_exit(timeout)
        check(status == 0, "%s: exit status %s after Escape" % (self.name, status))

    # ---- input (the game's window holds the focus: it is the only one) ----
    def key(self, name):
        self.keydown(name)
        self.keyup(name)

    def keydown(self, name):
        self.run.input.key(name, True)

    def keyup(self, name):
        self.run.input.key(name, False)

    def move(self, dx, dy):
        self.run.input.move(dx, dy)

    def click(self, button=1):
        """A click as a hand makes it: the button held for a tenth of a second and until a frame
        has seen it down, so that the game sees it down in one frame and up in a later one however
        long a frame takes on a busy machine."""
        self.press(button)
        self.hold()
        self.release(button)

    def hold(self):
        """Waits while a button or key just pressed stays down: a tenth of a second, and until a
        frame has read it."""
        pressed = self.shown()
        time.sleep(0.1)
        self.wait_frames(since=pressed)

    def press(self, button=1):
        self.run.input.button(button, True)

    def release(self, button=1):
        self.run.input.button(button, False)

    def point_at_item(self, item):
        """Puts the pointer in the middle of a menu item's band. The three items share five
        twelfths of the height from a quarter down. Full screen the menu holds the pointer's
        height to the top fifth of the screen and spreads it twice over: up against the top, then
        down. In a window the pointer is not held; the menu opens with it in the middle of
        "Tutorial"."""
        index = ("Tutorial", "Play", "Exit").index(item)
        height = SCREEN[1]
        band = height * 5 / 12 / 3
        # The game holds the pointer once a frame, so each move waits until a frame has read it and
        # one more has drawn what it did (a frame is drawn before it is reported).
        if self.fullscreen:
            self.move(0, -2 * height)
            self.wait_frames(3)
            self.move(0, round((index + 0.5) * band / 2))
        elif index:
            self.move(0, round(index * band))
        self.wait_frames(3)

    def choose(self, item):
        """Chooses "Tutorial", "Play" or "Exit" on the menu; returns the wall time (now_ms) of the
        click's release, on which the menu acts."""
        self.point_at_item(item)
        self.press(1)
        self.hold()
        clicked = now_ms()
        self.release(1)
        return clicked

    def geometry(self):
        info = subprocess.run(["xwininfo", "-id", self.window], check=True, stdout=subprocess.PIPE,
                              text=True).stdout
        size = {k: v for k, v in (l.strip().split(":", 1) for l in info.splitlines() if ":" in l)}
        return "%sx%s" % (size["Width"].strip(), size["Height"].strip()), \
            size.get("Override Redirect State", "").strip() == "yes"


class Run:
    """What one scenario uses: a scratch directory, a private display and the games it starts."""

    def __init__(self, name):
        self.name = name
        self.dir = tempfile.mkdtemp(prefix="beatlanes-e2e-")
        self.processes = []
        self.display = None
        self.input = None
        self.games = []
        self.env = dict(os.environ)

    def start_display(self, screen="1024x768x24"):
        """A private X server whose one screen is exactly this size; Xvfb picks its number. A
        server started at the same moment by another run can take the number this one is about
        to lock, and this one then stops ("Server is already active"): that start is tried
        again, up to three times."""
        for attempt in range(3):
            number = self._start_xvfb(screen, attempt)
            if number:
                break
        check(number, "Xvfb did not start: see %s" % os.path.join(self.dir, "xvfb.log"))
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        os.environ["DISPLAY"] = self.display   # for xdotool, xwd and xwininfo
        self.input = Input(self.display)
        return self.display

    def _start_xvfb(self, screen, attempt):
        """The display number the server names, or None if it stopped (or stayed silent) first."""
        read, write = os.pipe()
        log = open(os.path.join(self.dir, "xvfb.log"), "ab")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp",
                                 "-noreset"], pass_fds=(write,), stdout=log, stderr=log)
        self.processes.append(xvfb)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if number.strip().isdigit():
            return number.decode().strip()
        xvfb.kill()
        xvfb.wait()
        print("Xvfb did not start (attempt %d), see xvfb.log" % (attempt + 1))
        return None

    def path(self, name):
        return os.path.join(self.dir, name)

    def start_game(self, *args, name="game", binary=None, cwd=None, **env):
        """Starts the game with the scenario's environment plus env (a value of None unsets)."""
        environment = dict(self.env)
        environment["BEATLANES_FRAME_FILE"] = self.path(name + ".frames")
        for key, value in env.items():
            if value is None:
                environment.pop(key, None)
            else:
                environment[key] = str(value)
        game = Game(self, name, args, environment, binary, cwd)
        self.games.append(game)
        return game

    def grab(self, name):
        """The whole screen at once, as a raw dump (quick, so the moment is the one asked for)."""
        path = self.path(name + ".xwd")
        with open(path, "wb") as out:
            subprocess.run(["xwd", "-root", "-silent"], check=True, stdout=out)
        return Picture(path)

    def grab_raw(self, name):
        """Like grab, but the pixels are read only when asked for (Picture(path) later)."""
        path = self.path(name + ".xwd")
        with open(path, "wb") as out:
            subprocess.run(["xwd", "-root", "-silent"], check=True, stdout=out)
        return path

    def cleanup(self, failed=False):
        if self.input:
            self.input.close()
        for game in self.games:
            game.frames.stop()
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if failed:
            self.keep_evidence()
        if os.environ.get("E2E_KEEP"):
            print("kept " + self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    # What a failed run leaves that tells what happened, small enough to keep from every run: the
    # frames seen, the song recordings, the games' output. Not the screenshots or the WAVs.
    EVIDENCE = (".seen", ".frames", ".mid", ".out", ".err", ".log")

    def keep_evidence(self):
        """Copies the failed run's evidence to $BUILD_DIR/artifacts/failed_<scenario>."""
        kept = os.path.join(artifacts_dir(), "failed_" + self.name)
        shutil.rmtree(kept, ignore_errors=True)
        os.makedirs(kept)
        for name in os.listdir(self.dir):
            path = os.path.join(self.dir, name)
            if name.endswith(self.EVIDENCE) and os.path.isfile(path):
                shutil.copy(path, kept)
        print("the run's frames, recordings and output are kept in " + kept, file=sys.stderr)

    def report(self):
        for game in self.games:
            for path in (game.out, game.err):
                if os.path.exists(path) and os.path.getsize(path):
                    with open(path, errors="replace") as f:
                        tail = f.read().splitlines()[-40:]
                    print("--- %s\n%s" % (os.path.basename(path), "\n".join(tail)), file=sys.stderr)


def main(scenarios):
    """Runs the scenario named on the command line from a scenario file's globals()."""
    if len(sys.argv) != 2 or "scenario_" + sys.argv[1] not in scenarios:
        names = sorted(n[len("scenario_"):] for n in scenarios if n.startswith("scenario_"))
        print("usage: %s %s" % (sys.argv[0], "|".join(names)), file=sys.stderr)
        sys.exit(2)
    run = Run(sys.argv[1])
    # ctest's timeout ends a test with SIGTERM: the games and the display go with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    status = 0
    failed = True
    try:
        result = scenarios["scenario_" + sys.argv[1]](run)
        print("%s passed%s" % (sys.argv[1], ": " + result if isinstance(result, str) else ""))
        failed = False
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        run.report()
        status = 1
    except Skip as skip:
        print("SKIPPED: %s" % skip)
        status = 77
        failed = False
    except BaseException:
        run.report()
        raise
    finally:
        run.cleanup(failed)
    sys.exit(status)


class Skip(Exception):
    pass
