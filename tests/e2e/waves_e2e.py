#!/usr/bin/env python3
"""Plays the real game under Xvfb as a player would and checks what it shows and sounds.

The game runs with S held, so that time crawls (1 ms a frame) and screenshots catch a still
frame; bursts of F race it on (0.125 s a frame). After every burst the HUD is read back from a
screenshot: each HUD character is one cell of the font strip, scaled and drawn at a fixed pen
position, so every cell of the screenshot is matched against the strip's cells shrunk to that size.
The song recording (BEATLANES_RECORD_MIDI) is a Standard MIDI File, complete after every message.

    waves_e2e.py tutorial   the tutorial to 120 s of song with the cannon in blue lane 5
    waves_e2e.py play       two minutes of a normal game, sweeping the lanes with both buttons held

Environment: DISPLAY, E2E_DIR (scratch), BEATLANES_DATA (the font), BUILD_DIR (artifacts go to
$BUILD_DIR/artifacts/waves_<mode>/), and the recording's path in BEATLANES_RECORD_MIDI.
"""
import math
import os
import re
import subprocess
import sys
import time

GLYPHS = " 0123456789.ABCDEFGHI=KLMNOP:RSTUVW-Y,abcdefghijklmnopqrstuvwxyz"
WIDTH, HEIGHT = 1024, 768
BEAT = 0.2
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


# ---- pictures ------------------------------------------------------------------------------

class Picture:
    """A grey picture (PGM) or a colour one (PPM), top row first."""

    def __init__(self, data):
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
        self.channels = {b"P5": 1, b"P6": 3}[fields[0]]
        assert fields[3] == b"255", "8-bit pictures expected"
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:pos + 1 + self.width * self.height * self.channels]
        if self.channels == 3:
            p = self.pixels
            self.grey = bytes((p[i] + p[i + 1] + p[i + 2]) // 3 for i in range(0, len(p), 3))
        else:
            self.grey = self.pixels

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]


def convert_to(path, fmt, *options):
    return Picture(subprocess.run(["convert", path, *options, "-depth", "8", fmt + ":-"], check=True,
                                  stdout=subprocess.PIPE).stdout)


def screenshot(save_as=None):
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
    if save_as:
        subprocess.run(["convert", "ppm:-", save_as], input=data, check=True)
    return Picture(data)


def shrink(width, grey, x0, y0, x1, y1, cells_w, cells_h):
    """Box-averages [x0, x1) x [y0, y1) of a grey picture down to cells_w x cells_h values."""
    out = []
    for cy in range(cells_h):
        ya, yb = y0 + (y1 - y0) * cy / cells_h, y0 + (y1 - y0) * (cy + 1) / cells_h
        for cx in range(cells_w):
            xa, xb = x0 + (x1 - x0) * cx / cells_w, x0 + (x1 - x0) * (cx + 1) / cells_w
            total = count = 0
            for y in range(int(ya), max(int(ya) + 1, int(yb))):
                row = y * width
                for x in range(int(xa), max(int(xa) + 1, int(xb))):
                    total += grey[row + x]
                    count += 1
            out.append(total / count)
    return out


def centred(values):
    mean = sum(values) / len(values)
    c = [v - mean for v in values]
    return c, math.sqrt(sum(v * v for v in c))


class HudReader:
    def __init__(self, font):
        self.font = font
        self.cache = {}

    def templates(self, w, h, rows):
        key = (w, h, rows)
        if key not in self.cache:
            cell = self.font.width / 64.0
            found = {}
            for i, ch in enumerate(GLYPHS):
                values = shrink(self.font.width, self.font.grey, int(i * cell + cell / 32), 0,
                                int((i + 1) * cell - cell / 32), self.font.height, w, h)
                found[ch] = centred(values[rows[0] * w:rows[1] * w])
            self.cache[key] = found
        return self.cache[key]

    def read(self, screen, x, top, count, w, h, rows, allowed=None):
        """count characters of w x h pixel cells from (x, top), top-left origin; only the given
        rows of each cell are compared (the others may overlap neighbouring text)."""
        templates = self.templates(w, h, rows)
        text = ""
        for i in range(count):
            values = shrink(screen.width, screen.grey, x + i * w, top, x + (i + 1) * w, top + h, w, h)
            part = values[rows[0] * w:rows[1] * w]
            if max(part) - min(part) < 40:
                text += " "
                continue
            c, norm = centred(part)
            best, best_score = " ", -2.0
            for ch, (tc, tn) in templates.items():
                if ch == " " or tn < 1e-6 or (allowed and ch not in allowed):
                    continue
                score = sum(a * b for a, b in zip(c, tc)) / (norm * tn)
                if score > best_score:
                    best, best_score = ch, score
            text += best
        return text

    def hud(self, screen):
        """(measure, time, population text) of a screenshot, or None where unreadable."""
        # The song line's lowest rows overlap the frame-time line below it, and the count's top
        # rows the title above it: only the rows holding the glyphs' bodies are compared.
        song = self.read(screen, 10, screen.height - 30, 30, 8, 16, (2, 13))
        population = self.read(screen, 252, 40, 20, 32, 64, (12, 56), "0123456789,-").strip()
        # " Measure: %d  Time: %6.0lf": the time is the six columns after "Time: "; whatever
        # the field shows right of it is not the HUD's.
        m = re.match(r" Measure: (\d+)  Time: (.{6})", song)
        if not m or not m.group(2).strip().isdigit():
            return None, None, population, song
        return int(m.group(1)), int(m.group(2)), population, song


def population_value(text):
    if re.fullmatch(r"-?\d+", text):
        return int(text)
    if re.fullmatch(r"\d{1,3}(,\d{3})*", text):
        return int(text.replace(",", ""))
    return None


def caption_pixels(screen):
    """White-grey pixels where the tutorial's captions glow (lanes are blue, green or yellow)."""
    count = 0
    for y in range(140, 400, 2):
        for x in range(0, WIDTH, 2):
            r, g, b = screen.rgb(x, y)
            if min(r, g, b) > 150 and max(r, g, b) - min(r, g, b) < 40:
                count += 1
    return count


# ---- the song recording ----------------------------------------------------------------------

def read_midi(path):
    """Channel messages of a format-0 file as (tick, status, data1, data2)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"MThd" and data[14:18] == b"MTrk", "not a MIDI file"
    pos, end = 22, 22 + int.from_bytes(data[18:22], "big")
    tick, events, status = 0, [], 0
    while pos < end:
        delta = 0
        while True:
            byte = data[pos]
            pos += 1
            delta = (delta << 7) | (byte & 0x7f)
            if byte < 0x80:
                break
        tick += delta
        if data[pos] == 0xff:  # meta event
            length = data[pos + 2]
            pos += 3 + length
            continue
        if data[pos] >= 0x80:
            status = data[pos]
            pos += 1
        kind = status & 0xf0
        if kind in (0xc0, 0xd0):
            events.append((tick, status, data[pos], 0))
            pos += 1
        else:
            events.append((tick, status, data[pos], data[pos + 1]))
            pos += 2
    return events


def notes_on(events, channel, keys=None, velocity=None):
    return [e for e in events if e[1] == 0x90 | channel and e[3] > 0
            and (keys is None or e[2] in keys) and (velocity is None or e[3] == velocity)]


# The drum steps: (key, opening phrase) by step; a step sounds once its invader, launched 16
# beats before, has landed, and invaders are launched once the step's phrase has opened.
DRUM_STEPS = {0: 0, 2: 1, 3: 4, 4: 3, 6: 1, 7: 4, 9: 1, 10: 3, 11: 4, 12: 0, 14: 2, 15: 4}


def drum_hits_by_beat(last_beat):
    return sum(1 for b in range(16, last_beat + 1)
               if b % 16 in DRUM_STEPS and b >= 16 * (DRUM_STEPS[b % 16] + 1))


# ---- driving the game ------------------------------------------------------------------------

def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


class Session:
    def __init__(self, mode):
        self.mode = mode
        self.reader = HudReader(convert_to(os.path.join(os.environ["BEATLANES_DATA"], "font1.png"), "pgm",
                                           "-alpha", "extract"))
        self.artifacts = os.path.join(os.environ.get("BUILD_DIR", os.environ["E2E_DIR"]), "artifacts",
                                      "waves_" + mode)
        os.makedirs(self.artifacts, exist_ok=True)
        self.readings = []  # (time, measure, population, caption pixels)
        self.unreadable = 0

    def choose_menu_item(self, spread_y):
        xdo("mousemove_relative", "--", 0, -3000)  # the menu holds the pointer at its top
        time.sleep(0.3)
        xdo("mousemove_relative", "--", 0, spread_y)
        time.sleep(0.3)
        screenshot(os.path.join(self.artifacts, "menu.png"))
        xdo("mousedown", 1)
        time.sleep(0.2)
        xdo("mouseup", 1)
        time.sleep(0.3)

    def pointer_to(self, x):
        xdo("mousemove_relative", "--", -3000, 0)  # play holds the pointer at x = 10
        time.sleep(0.2)
        xdo("mousemove_relative", "--", x - 10, 0)
        time.sleep(0.2)

    def look(self, index):
        keep = index % 8 == 0
        shot = screenshot(os.path.join(self.artifacts, "frame_%03d.png" % index) if keep else None)
        measure, seconds, population, song = self.reader.hud(shot)
        if seconds is not None and not measure_matches(measure, seconds):
            seconds = None  # a spark over a digit read as another digit: the two fields disagree
        if seconds is None:
            # A spark or a falling enemy drawn over the line can spoil one reading; many cannot.
            print("unreadable song line: %r" % song)
            self.unreadable += 1
            if self.unreadable > max(3, len(self.readings) // 10):
                fail("the song line did not read back: %r" % song)
            return -1
        self.readings.append((seconds, measure, population_value(population), caption_pixels(shot)))
        return seconds

    def race_to(self, until, between=None, per_burst=1.5):
        """F bursts until the HUD shows `until` seconds of song, each aiming at per_burst seconds."""
        burst, last, index = 0.1, 0, 0
        deadline = time.time() + 200
        while time.time() < deadline:
            if between:
                between(index)
            xdo("keydown", "f")
            time.sleep(burst)
            xdo("keyup", "f")
            time.sleep(0.05)
            seconds = self.look(index)
            index += 1
            if failures:
                return
            if seconds < 0:
                continue
            if seconds >= until:
                return
            advance = max(seconds - last, 0.3)
            burst = min(0.5, max(0.03, burst * per_burst / advance))
            last = seconds
        fail("the song did not reach %d s within the time allowed" % until)


# ---- checks -------------------------------------------------------------------------------

def measure_matches(measure, seconds):
    """Time is rounded to whole seconds, the measure counts whole 1.6 s measures."""
    return math.floor((seconds - 0.5) / 1.6) <= measure <= math.floor((seconds + 0.5) / 1.6)


def check_hud_readings(readings):
    if len(readings) < 15:
        fail("only %d HUD readings" % len(readings))
    times = [r[0] for r in readings]
    if times != sorted(times):
        fail("the HUD's song time went backwards: %s" % times)
    for seconds, measure, population, _ in readings:
        if not measure_matches(measure, seconds):
            fail("measure %d does not match song time %d" % (measure, seconds))
    unread = [r[0] for r in readings if r[2] is None]
    if len(unread) > max(3, len(readings) // 10):
        fail("the population did not read back at song times %s" % unread)
    pops = [r[2] for r in readings if r[2] is not None]
    if any(b > a for a, b in zip(pops, pops[1:])):
        fail("the population rose: %s" % pops)


def check_drums_follow_the_hud(events, readings):
    """The drums of the recording keep time with the HUD's clock."""
    hits = len([e for e in notes_on(events, 10, {36, 38, 42}, 90)])
    last_time = readings[-1][0]
    beats = [b for b in range(0, 2000) if drum_hits_by_beat(b) <= hits]
    heard_beat = beats[-1] if beats else 0
    if abs(heard_beat * BEAT - last_time) > 3.0:
        fail("%d drum hits (up to beat %d, %.1f s) but the HUD shows %d s" %
             (hits, heard_beat, heard_beat * BEAT, last_time))


# Tutorial captions: (start, seconds at full strength) of every row; a row with a second line
# holds 3.5 s, one without 2 s, and each fades out over one more second.
CAPTIONS = [(0, 2), (4, 3.5), (5.5, 2), (9, 2), (11, 3.5), (16, 2), (20, 2), (24, 2), (30, 3.5),
            (38, 3.5), (43, 3.5), (48, 3.5), (53, 3.5), (58, 3.5), (66, 3.5), (79, 3.5), (83, 3.5),
            (92, 3.5), (99, 3.5), (112, 2)]


def caption_expected(t):
    """True when a caption shows at full strength all through [t - 0.5, t + 0.5] (the HUD rounds
    the time), False when none shows at all in it, None otherwise."""
    if any(s <= t - 0.5 and t + 0.5 <= s + hold for s, hold in CAPTIONS):
        return True
    if not any(t + 0.5 >= s and t - 0.5 <= s + hold + 1 for s, hold in CAPTIONS):
        return False
    return None


def check_captions(readings):
    shown = [(r[0], r[3]) for r in readings]
    seen_on = seen_off = 0
    for t, pixels in shown:
        expected = caption_expected(t)
        if expected is True:
            seen_on += 1
            if pixels < 150:
                fail("no caption glows at song time %d (%d white pixels)" % (t, pixels))
        elif expected is False:
            seen_off += 1
            if pixels > 60:
                fail("a caption glows at song time %d where none is due (%d white pixels)" % (t, pixels))
    print("captions: %d frames due with, %d without; white pixels %s" %
          (seen_on, seen_off, [(t, p, caption_expected(t)) for t, p in shown]))
    if seen_on < 8 or seen_off < 3:
        fail("too few frames to follow the captions (%d with, %d without)" % (seen_on, seen_off))


def tutorial():
    s = Session("tutorial")
    xdo("keydown", "s")
    s.choose_menu_item(25)  # "Tutorial"
    s.pointer_to(704)       # the middle of blue lane 5, where the slow-time capsule comes down
    s.race_to(121)
    xdo("keyup", "s")
    events = read_midi(os.environ["BEATLANES_RECORD_MIDI"])
    check_hud_readings(s.readings)
    check_drums_follow_the_hud(events, s.readings)
    check_captions(s.readings)

    pops = [r[2] for r in s.readings if r[2] is not None]
    if not pops or pops[-1] >= 10 ** 10 - 40 * 20000000:
        fail("the population hardly fell as the opening wave got through: %s" % pops[-1:])
    bombs = notes_on(events, 10, {56})
    falls = notes_on(events, 10, {58}, 80)
    collected = notes_on(events, 10, {49}, 90)
    cues = notes_on(events, 11, {64}, 127)
    print("tutorial: %d readings, population %s, %d bombs, %d falls, %d collected, %d cues" %
          (len(s.readings), pops[-1:], len(bombs), len(falls), len(collected), len(cues)))
    if len(bombs) < 5:
        fail("the scripted spinners dropped %d bombs" % len(bombs))
    if len(collected) != 1:
        fail("%d capsules collected in blue lane 5 (the scripted slow-time capsule)" % len(collected))
    else:
        after = [e for e in falls if e[0] > collected[0][0]]
        if len(after) < 3:
            fail("only %d enemies got through after the capsule: the pairs did not come" % len(after))
        if len(cues) != 1 or cues[0][0] < collected[0][0]:
            fail("%d slow-time cue notes after collecting the capsule" % len(cues))
    if len(falls) < 40:
        fail("only %d enemies of the opening wave got through" % len(falls))


def play():
    s = Session("play")
    xdo("keydown", "s")
    s.choose_menu_item(80)  # "Play"
    s.pointer_to(64)
    xdo("mousedown", 1)     # held: a power shot every even beat

    def sweep_and_click(index):
        # One lane a burst, back and forth, and a right click each time: with the left button
        # held a weak shot leaves only for a latched right press.
        xdo("mouseup", 3)
        xdo("mousemove_relative", "--", 128 if (index // 7) % 2 == 0 else -128, 0)
        time.sleep(0.05)
        xdo("mousedown", 3)

    s.race_to(120, sweep_and_click, per_burst=3.0)
    xdo("mouseup", 1)
    xdo("mouseup", 3)
    xdo("keyup", "s")
    events = read_midi(os.environ["BEATLANES_RECORD_MIDI"])
    check_hud_readings(s.readings)
    check_drums_follow_the_hud(events, s.readings)
    kills = notes_on(events, 10, {41, 45, 47, 48, 50}, 90)
    power = notes_on(events, 3)
    weak = notes_on(events, 5)
    print("play: %d readings, last %s, %d kills, %d power shots, %d weak shot notes" %
          (len(s.readings), s.readings[-1:], len(kills), len(power), len(weak)))
    if len(kills) < 30:
        fail("only %d wave enemies shot down in two minutes" % len(kills))
    if len(power) < 100:
        fail("%d power shots in two minutes with the left button held" % len(power))
    if len(weak) < 2 * 15:  # two notes a weak shot
        fail("%d weak-shot notes for the right clicks" % len(weak))
    if not notes_on(events, 10, {56}):
        fail("no spinner dropped a bomb: no formation came")
    pops = [r[2] for r in s.readings if r[2] is not None]
    if not pops or pops[-1] >= 10 ** 10 - 100 * 500000:
        fail("the power shots cost no population")


if __name__ == "__main__":
    {"tutorial": tutorial, "play": play}[sys.argv[1]]()
    sys.exit(1 if failures else 0)
