#!/usr/bin/env python3
"""Two minutes of song in the real game, raced through, and what it shows and sounds.

The game runs with S held, so that time crawls (1 ms a frame) and screenshots catch a still
frame; bursts of F race it on (0.125 s a frame). After every burst the HUD is read back from a
screenshot: each HUD character is one cell of the font strip, scaled and drawn at a fixed pen
position, so every cell of the screenshot is matched against the strip's cells shrunk to that
size. Screenshots go to $BUILD_DIR/artifacts/waves_<scenario>/.
"""
import math
import os
import re
import time

from game_driver import (BEAT_MS, Picture, artifacts_dir, caption_lines_at, check, drum_keys, drum_step_beats,
                         fail, glyph_order, keep, main, read_recording, tom_fill)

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
            cell = self.font.width / len(glyph_order())
            found = {}
            for i, ch in enumerate(glyph_order()):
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


def caption_columns(screen):
    """Width, in columns of two pixels, of the widest caption line glowing in either line's rows
    (white crates and the hemis' white tips pass through these rows too, but are not drawn in
    the captions' light blue)."""
    return max(screen.caption_ink(top, 100)[3] for top in (140, 290))


def drum_steps_by_beat(last_beat):
    return sum(1 for b in drum_step_beats() if b <= last_beat)


class Session:
    def __init__(self, run, name):
        self.run, self.name = run, name
        run.start_display()
        self.record = run.path("song.mid")
        self.game = run.start_game(BEATLANES_RECORD_MIDI=self.record)
        self.game.wait_for_menu()
        self.reader = HudReader(Picture(os.path.join(os.environ["BEATLANES_DATA"], "font1.png"), "-alpha", "extract"))
        self.artifacts = os.path.join(artifacts_dir(), "waves_" + name)
        os.makedirs(self.artifacts, exist_ok=True)
        self.readings = []  # (time, measure, population, caption columns, screenshot)
        self.unreadable = 0
        self.shots = 0

    def choose(self, item):
        self.game.point_at_item(item)
        keep(self.run.grab_raw("menu"), os.path.join("waves_" + self.name, "menu"))
        self.game.choose(item)
        self.game.wait_for_song(0)   # play shows, with the pointer captured
        self.game.wait_frames()

    def pointer_to(self, x):
        # Each move seen in a frame of its own, however slowly the frames come.
        self.game.move(-3000, 0)  # play holds the pointer at x = 10
        self.game.wait_frames()
        self.game.move(x - 10, 0)
        self.game.wait_frames()

    def look(self, index):
        path = self.run.grab_raw("frame_%03d" % index)
        if index % 8 == 0:
            keep(path, os.path.join("waves_" + self.name, "frame_%03d" % index))
        shot = Picture(path)
        measure, seconds, population, song = self.reader.hud(shot)
        if seconds is not None and not measure_matches(measure, seconds):
            seconds = None  # a spark over a digit read as another digit: the two fields disagree
        if seconds is None:
            # A spark or a falling enemy drawn over the line can spoil one reading; many cannot.
            print("unreadable song line: %r" % song)
            self.unreadable += 1
            check(self.unreadable <= max(3, len(self.readings) // 10), "the song line did not read back: %r" % song)
            return -1
        self.readings.append((seconds, measure, population_value(population), caption_columns(shot), path))
        return seconds

    def race_to(self, until, between=None, per_burst=1.5):
        """F bursts until the HUD shows `until` seconds of song, each aiming at per_burst seconds."""
        burst, last, index = 0.1, 0, 0
        deadline = time.monotonic() + 400   # 120 s of song took 175 s on two busy cores
        while time.monotonic() < deadline:
            if between:
                between(index)
            self.game.keydown("f")
            time.sleep(burst)
            self.game.keyup("f")
            time.sleep(0.05)
            seconds = self.look(index)
            index += 1
            if seconds < 0:
                continue
            if seconds >= until:
                return
            # Bursts long enough for the song they aim at however slow the frames come (F gives a
            # frame's worth of song, at most 0.125 s, whatever the frame's length).
            advance = max(seconds - last, 0.3)
            burst = min(1.5, max(0.03, burst * per_burst / advance))
            last = seconds
        fail("the song did not reach %d s within the time allowed" % until)

    def finish(self):
        self.game.keyup("s")
        self.game.escape(10)
        return read_recording(self.record)


# ---- checks -------------------------------------------------------------------------------

def measure_matches(measure, seconds):
    """Time is rounded to whole seconds, the measure counts whole 1.6 s measures."""
    return math.floor((seconds - 0.5) / 1.6) <= measure <= math.floor((seconds + 0.5) / 1.6)


def check_hud_readings(readings):
    check(len(readings) >= 15, "only %d HUD readings" % len(readings))
    times = [r[0] for r in readings]
    check(times == sorted(times), "the HUD's song time went backwards: %s" % times)
    for seconds, measure, *_ in readings:
        check(measure_matches(measure, seconds), "measure %d does not match song time %d" % (measure, seconds))
    unread = [r[0] for r in readings if r[2] is None]
    check(len(unread) <= max(3, len(readings) // 10), "the population did not read back at song times %s" % unread)
    pops = [r[2] for r in readings if r[2] is not None]
    check(not any(b > a for a, b in zip(pops, pops[1:])), "the population rose: %s" % pops)


def check_drums_follow_the_hud(song, readings):
    """The drums of the recording keep time with the HUD's clock."""
    hits = len(song.on(10, drum_keys(), 90))
    last_time = readings[-1][0]
    beats = [b for b in range(0, 2000) if drum_steps_by_beat(b) <= hits]
    heard_beat = beats[-1] if beats else 0
    check(abs(heard_beat * BEAT_MS / 1000 - last_time) <= 3.0, "%d drum hits (up to beat %d, %.1f s) but the HUD "
          "shows %d s" % (hits, heard_beat, heard_beat * BEAT_MS / 1000, last_time))


def caption_expected(t):
    """True when a caption shows at full strength all through [t - 0.5, t + 0.5] (the HUD rounds
    the time), False when none shows at all in it, None otherwise. A row is at full strength
    while it will still show a second later (its fade-out), and every row shows for longer
    than a second."""
    texts = lambda at: {line[0] for line in caption_lines_at(at) if line[0]}
    if texts(t - 0.5) & texts(t + 1.5):
        return True
    if not caption_lines_at(t - 0.5) and not caption_lines_at(t + 0.5):
        return False
    return None


def check_captions(readings):
    """A caption line glows in every reading where one is due at full strength (even "ADB" alone
    spans more than 40 columns), and nothing like one where none is due."""
    problems, seen_on, seen_off = [], 0, 0
    for t, _, _, columns, path in readings:
        expected = caption_expected(t)
        if expected is True:
            seen_on += 1
            if columns < 40:
                problems.append("no caption glows at song time %d (%d columns)" % (t, columns))
        elif expected is False:
            seen_off += 1
            if columns >= 20:
                problems.append("a caption glows at song time %d where none is due (%d columns)" % (t, columns))
        if (expected is True and columns < 40) or (expected is False and columns >= 20):
            keep(path, os.path.join("waves_tutorial", "caption_at_%d" % t))
    print("captions: %d frames due with, %d without; (song time, caption columns, due) %s" %
          (seen_on, seen_off, [(r[0], r[3], caption_expected(r[0])) for r in readings]))
    check(not problems, "; ".join(problems))
    check(seen_on >= 8 and seen_off >= 3, "too few frames to follow the captions (%d with, %d without)"
          % (seen_on, seen_off))


def scenario_tutorial(run):
    """The tutorial raced through with the cannon in blue lane 5: the scripted opening wave comes
    (spinners and their bombs, hemis, the slow-time capsule caught in lane 5 with its cue note,
    the pairs), the captions glow when they are due and not otherwise, the population falls as
    enemies get through, and the HUD keeps time with the song."""
    s = Session(run, "tutorial")
    s.game.keydown("s")
    s.choose("Tutorial")
    s.pointer_to(704)       # the middle of blue lane 5, where the slow-time capsule comes down
    s.race_to(121)
    song = s.finish()
    check_hud_readings(s.readings)
    check_drums_follow_the_hud(song, s.readings)
    check_captions(s.readings)

    pops = [r[2] for r in s.readings if r[2] is not None]
    check(pops and pops[-1] < 10 ** 10 - 40 * 20000000,
          "the population hardly fell as the opening wave got through: %s" % pops[-1:])
    bombs = song.on(10, {56})
    falls = song.on(10, {58}, 80)
    collected = song.on(10, {49}, 90)
    cues = song.on(11, {64}, 127)
    summary = "%d readings, population %s, %d bombs, %d falls, %d collected, %d cues" % (
        len(s.readings), pops[-1:], len(bombs), len(falls), len(collected), len(cues))
    check(len(bombs) >= 5, "the scripted spinners dropped %d bombs" % len(bombs))
    check(len(collected) == 1, "%d capsules collected in blue lane 5 (the scripted slow-time capsule)" % len(collected))
    after = [e for e in falls if e[0] > collected[0][0]]
    check(len(after) >= 3, "only %d enemies got through after the capsule: the pairs did not come" % len(after))
    check(len(cues) == 1 and cues[0][0] >= collected[0][0], "%d slow-time cue notes after collecting the capsule"
          % len(cues))
    check(len(falls) >= 40, "only %d enemies of the opening wave got through" % len(falls))
    return summary


def press_near_odd_beat(game, timeout=30):
    """A right press with the left button held is a weak shot only when a frame reads it in the
    second half of an even beat (it leaves on the odd beat) or the first half of an odd one (it
    leaves at once); elsewhere the even beat's power shot takes its place. The press is read a
    frame or two after the one on screen, so it goes in while the screen shows the first 80 ms
    of an even beat's second half: read up to 120 ms later, it still sounds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        frame = game.shown()
        if frame and not frame.menu and 100 <= frame.song % (2 * BEAT_MS) < 180:
            game.press(3)
            return
        time.sleep(0.002)
    fail("%s: no frame shown in the half beat before an odd beat within %d s" % (game.name, timeout))


def scenario_play(run):
    """Two minutes of a normal game with the pointer sweeping the lanes, the left button held and
    the right one clicked: waves come and are shot down to the tom fill, both kinds of shot
    sound, the population pays for the power shots, and the HUD's measure count keeps time with
    the song."""
    s = Session(run, "play")
    s.game.keydown("s")
    s.choose("Play")
    s.pointer_to(64)
    s.game.press(1)     # held: a power shot every even beat

    def sweep_and_click(index):
        # One lane a burst, back and forth, and a right click each time: with the left button
        # held a weak shot leaves only for a latched right press. It is pressed where it must
        # sound (see press_near_odd_beat), so that every click counts.
        s.game.release(3)
        s.game.move(128 if (index // 7) % 2 == 0 else -128, 0)
        s.game.wait_frames()   # the release seen before the next press
        press_near_odd_beat(s.game)
        s.game.wait_frames()

    s.race_to(120, sweep_and_click, per_burst=3.0)
    s.game.release(1)
    s.game.release(3)
    song = s.finish()
    check_hud_readings(s.readings)
    check_drums_follow_the_hud(song, s.readings)
    kills = song.on(10, set(tom_fill()), 90)
    power, weak = song.on(3), song.on(5)
    summary = "%d readings, last %s, %d kills, %d power shots, %d weak shot notes" % (
        len(s.readings), s.readings[-1:], len(kills), len(power), len(weak))
    # The waves are random (the game seeds itself from the clock), and so is how many of them
    # cross the swept lanes under fire: eight runs shot down 26 to 58. Fewer than a dozen would
    # mean the shots or the waves have stopped working, not an unlucky song.
    check(len(kills) >= 12, "only %d wave enemies shot down in two minutes" % len(kills))
    check(len(power) >= 100, "%d power shots in two minutes with the left button held" % len(power))
    check(len(weak) >= 2 * 15, "%d weak-shot notes for the right clicks" % len(weak))   # two notes a weak shot
    check(song.on(10, {56}), "no spinner dropped a bomb: no formation came")
    pops = [r[2] for r in s.readings if r[2] is not None]
    check(pops and pops[-1] < 10 ** 10 - 100 * 500000, "the power shots cost no population")
    return summary


if __name__ == "__main__":
    main(globals())
