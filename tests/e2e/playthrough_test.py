#!/usr/bin/env python3
"""A newcomer's two-minute session with the real game, steered by song time, and the checks made
afterwards on what it left behind: the song recording, the WAV, the screenshots.

The song time is read from the game's frame report, which says what each frame on screen shows.
To cover two minutes of song in a short test, F is held for bursts while nothing needs watching;
each frame then advances the song by the longest step. Screenshots are judged by the song times
of the frames that may be on screen while they are taken, and the recording's notes by the song
times they were played for (the driver's Timeline), so a slow or stalled frame misleads neither.
"""
import glob
import os
import re
import struct
import threading
import time

from game_driver import (BEAT_MS, GRID_SLACK_MS, Failure, Input, Picture, Timeline, caption_lines_at, caption_rows,
                         check, drum_step_beats, keep, main, read_recording)

FIRST_DRUM_MS = 16 * BEAT_MS   # of song: the first drum invader lands 16 beats into play
LOOK_AFTER_MS = 900     # each caption is looked at this long after it comes up


def wall_ns():
    return time.time_ns()   # the clock the recording's file times are on


class Session:
    def __init__(self, run, name, loosely=False, windowed=False, **env):
        self.run, self.name = run, name
        self.record = run.path(name + ".mid")
        self.events = []                  # (what, wall ns, name) in order
        self.shots = []                   # (name, earliest, latest song ms it may show)
        # Tenths of a song ms a wall ms with F held, at the fastest the game could go: F gives
        # 0.125 s of song a frame, and this allows for 120 frames a second. Bursts are planned on
        # it alone, never on the rate a burst was seen to give: on a busy machine the first
        # seconds of play ran at a third of the frame rate that followed, and a burst planned on
        # them ran on far past the caption it was meant to stop before.
        self.rate10 = 150
        # When no caption needs to be caught on screen, the session stops only where the player
        # acts, and holds F further and closer to each stop.
        self.loosely = loosely
        self.f_gap_ms, self.f_land_ms = (1000, 500) if loosely else (2000, 1000)
        self.sweeping = False
        args = ("-windowed",) if windowed else ()
        self.game = run.start_game(*args, name=name, BEATLANES_RECORD_MIDI=self.record, **env)
        self.game.wait_for_window()
        # The seven program changes of start-up on disk: their write time fixes the recording's
        # clock against the wall clock.
        programs, last = 0, 0
        deadline = time.monotonic() + 30
        while programs < 7 and time.monotonic() < deadline:
            try:
                song = read_recording(self.record)
                programs, last = len(song.programs), song.programs[-1][0] if song.programs else 0
            except Failure:
                pass   # not there yet, or caught in the middle of a write
            time.sleep(0.05)
        check(programs == 7, "%s: %d program changes recorded at start-up, expected 7" % (name, programs))
        self.origin_ns = os.stat(self.record).st_mtime_ns - last * 1_000_000
        self.last_program_tick = last
        self.game.wait_for_menu()

    def log(self, what, ns=None, name=""):
        self.events.append((what, ns if ns is not None else wall_ns(), name))

    def tick_of(self, ns):
        return (ns - self.origin_ns) // 1_000_000

    def read(self):
        """The recording so far; a file caught in the middle of a write is read again."""
        for attempt in range(5):
            try:
                return read_recording(self.record)
            except Failure:
                if attempt == 4:
                    raise
                time.sleep(0.02)

    def choose(self, item):
        self.click_ns = self.game.choose(item) * 1_000_000
        self.log("CLICK", self.click_ns)

    def sweep_lanes(self):
        """Moves the pointer back and forth across the lanes until the game ends."""
        def sweep():
            hand = Input(self.run.display)
            try:
                while self.sweeping and self.game.alive():
                    for step in (40, -40):
                        for _ in range(26):
                            if not self.sweeping:
                                return
                            hand.move(step, 0)
                            time.sleep(0.03)
            finally:
                hand.close()
        self.sweeping = True
        self.sweeper = threading.Thread(target=sweep, daemon=True)
        self.sweeper.start()

    # ---- song time ----
    def song_ms(self):
        """The song time of the frame on screen; 0 until play shows."""
        frame = self.game.shown()
        return frame.song if frame and not frame.menu else 0

    def hold_f(self, ms):
        """Holds F for ms; each burst, as asked for and as held, goes to <name>.bursts for a look
        when the song ran further than planned."""
        song = self.song_ms()
        self.log("F_DOWN")
        self.game.keydown("f")
        time.sleep(ms / 1000)
        self.game.keyup("f")
        self.log("F_UP")
        held = (self.events[-1][1] - self.events[-2][1]) / 1e6
        with open(self.run.path(self.name + ".bursts"), "a") as f:
            f.write("from %.0f ms of song: F for %d ms asked, %.1f held\n" % (song, ms, held))

    def advance_to(self, target):
        """Lets the song run to that song time, in bursts of F while it is far off."""
        while True:
            now = self.song_ms()
            gap = target - now
            if gap <= 20:
                return
            if gap <= self.f_gap_ms:
                self.game.wait_for_song(target)
                return
            # F only once the first drum step has been heard.
            if now < 3400:
                time.sleep((3400 - now) / 1000)
                continue
            self.hold_f(max(40, (gap - self.f_land_ms) * 10 // self.rate10))

    def grab(self, name):
        _, earliest, latest = self.game.grab(name)
        self.shots.append((name, earliest, latest))

    def escape(self):
        self.log("ESCAPE")
        self.sweeping = False
        self.game.escape(15)
        if getattr(self, "sweeper", None):
            self.sweeper.join(5)
        self.song = read_recording(self.record)

    # ---- following the tutorial ----
    ACTS = {
        5: lambda g: (g.click(1), time.sleep(0.2), g.click(3)),     # mouse buttons fire
        6: lambda g: (g.click(1), time.sleep(0.3), g.click(1)),     # left = power shot
        7: lambda g: g.click(1),
        8: lambda g: g.press(1),                                    # hold down for auto-repeat
        9: lambda g: g.release(1),
        10: lambda g: (g.click(3), time.sleep(0.3), g.click(3)),    # right fires the weak shot
        11: lambda g: g.click(3), 12: lambda g: g.click(3), 13: lambda g: g.click(3),
        14: lambda g: g.press(3),                                   # hold down right
        15: lambda g: g.release(3),
        16: lambda g: (g.press(1), g.press(3)),                     # both buttons from here on
        19: lambda g: (g.release(1), g.release(3)),
    }

    def follow_captions(self, grab):
        """Two minutes of song, reading every caption as it comes up (and, when grab is set,
        taking a screenshot of it) and doing as it says, then Escape at 120 s."""
        self.sweep_lanes()
        try:
            for i, (start, _) in enumerate(caption_rows()):
                if self.loosely and i not in self.ACTS:
                    continue
                self.advance_to(int(start * 1000) + LOOK_AFTER_MS)
                if grab:
                    self.grab("caption_%d" % i)
                if i in self.ACTS:
                    self.ACTS[i](self.game)
            self.advance_to(120500)
        finally:
            self.sweeping = False
            if getattr(self, "sweeper", None):
                self.sweeper.join(5)
            for button in (1, 3):
                self.game.release(button)
        self.escape()

    # ---- checks afterwards ----
    def drum_ticks(self):
        """(tick, beat) of every drum step recorded."""
        return list(zip([t for t, *_ in self.song.drum_steps()], drum_step_beats()))

    def fast_stretches(self):
        """Stretches of the run with F held, as (from, to) recording ticks, to a little after F
        was let go (the game sees it a frame later)."""
        stretches, start = [], None
        for what, ns, _ in self.events:
            if what == "F_DOWN":
                start = self.tick_of(ns)
            elif what == "F_UP":
                stretches.append((start, self.tick_of(ns) + 300))
        return stretches

    def grid_problems(self):
        """The first drum step 16 beats into play, and every drum step on its beat of the
        0.2 s grid, at normal speed, in slow time and with F held alike: each is placed on the song
        time it was played for by the frames seen around it, which also tell the lead it was
        played with."""
        problems = []
        drums = self.drum_ticks()
        check(drums, "%s: no drum step recorded" % self.name)
        timeline = Timeline(self.game.frames.in_play(), self.fast_stretches())
        timeline.fit(drums)
        # The grid starts with play, and the first drum step is on its beat 16. The grid check
        # below holds that step to its beat as every other (a stall longer than the lead just
        # before it, on a busy machine the first invader's landing, sends it late, where the
        # frames show the stall); here it must also have been placed at all.
        if abs(timeline.phase) > GRID_SLACK_MS:
            problems.append("the drum steps' grid is %+.1f ms off the song's beats" % timeline.phase)
        first_tick, first_beat = drums[0]
        if first_beat * BEAT_MS != FIRST_DRUM_MS:
            problems.append("the song's first drum step is on beat %d, not %d" % (first_beat, FIRST_DRUM_MS // BEAT_MS))
        if not timeline.song_at(first_tick):
            problems.append("the first drum step, %d ms into the song, cannot be placed on the song's time" % FIRST_DRUM_MS)
        off, placed, widest = timeline.grid_problems(drums, "drum step")
        problems += off[:10]
        print("%s: %d drum steps, %d of them placed on the song's time, at most %.1f ms off their beats, %d late "
              "after a stall longer than the lead" % (self.name, len(drums), placed, widest, timeline.slips))
        if len(drums) < 100:
            problems.append("only %d drum steps recorded" % len(drums))
        if placed < 30:
            problems.append("only %d drum steps placed on the song's time" % placed)
        return problems

    def wav_problems(self, wav):
        """Sound must begin with the first drum step (silence before it, from the start of the
        sound output on), and every drum step after it must be heard."""
        if not (os.path.exists(wav) and os.path.getsize(wav)):
            return ["no WAV was written"]
        with open(wav, "rb") as f:
            data = f.read()
        check(data[:4] == b"RIFF", "%s: the WAV is not a RIFF file" % self.name)
        channels, rate = struct.unpack_from("<HI", data, 22)
        bits, = struct.unpack_from("<H", data, 34)
        check(rate == 44100 and bits == 16, "%s: WAV at %d Hz, %d bits" % (self.name, rate, bits))
        samples = memoryview(data)[44:44 + (len(data) - 44) // 2 * 2].cast("h")
        block = 441 * channels   # 10 ms
        peaks = []
        for i in range(0, len(samples) - block + 1, block):
            part = samples[i:i + block]
            peaks.append(max(max(part), -min(part)))
        first = next((i for i, p in enumerate(peaks) if p > 64), None)
        if first is None:
            return ["the WAV is silent throughout"]
        quiet = max(peaks[:first], default=0)
        problems, heard, silent, lag = [], 0, 0, None
        for tick, _ in self.drum_ticks():
            if lag is None:
                # The sound output starts during start-up, before the program changes: the first
                # sound in the WAV is the first drum step if the two clocks are this far apart.
                # first * 10 is the start of the 10 ms block the sound begins in, so the lag reads
                # up to a block more than it is (seen: 170 ms against 139 + 30 on a busy machine).
                lag = tick - first * 10
                if not -20 <= lag <= self.last_program_tick + 30 + 10:
                    problems.append("sound starts %d ms into the WAV, the first drum step at %d ms of the recording "
                                    "(start-up took %d ms)" % (first * 10, tick, self.last_program_tick))
            b = (tick - lag) // 10
            if b + 6 >= len(peaks):
                continue
            loud = max(peaks[max(0, b - 1):b + 7])
            if loud < 300:
                silent += 1
                if silent <= 3:
                    problems.append("the drum step at %d ms is not heard (peak %d)" % (tick, loud))
            heard += 1
        if heard < 100:
            problems.append("only %d drum steps in the WAV" % heard)
        print("%s: %d drum steps heard, before the first one the loudest sample was %d" % (self.name, heard, quiet))
        return problems

    def caption_problems(self):
        """Both lines of each caption must glow in its screenshot where the game draws them at
        that moment, as wide as their text."""
        problems = []
        rows = caption_rows()
        for name, earliest, latest in self.shots:
            i = int(name.split("_")[1])
            start, texts = rows[i]
            age = earliest - start * 1000
            # Shown fully: up for a moment, and still up a second (the fade) after the next tenth.
            later = {line[0] for line in caption_lines_at(latest / 1000 + 1.1)}
            if age < 200 or not set(texts) <= later:
                problems.append("caption %d (%s) was looked at %.0f to %.0f ms after it came up, not while it shows "
                                "fully" % (i, " / ".join(texts), age, latest - start * 1000))
                continue
            t = (earliest + latest) / 2
            picture = Picture(self.run.path(name + ".xwd"))
            # The caption wobbles: where a line is drawn, from the first frame that may be on the
            # screenshot to the last.
            spans = {}
            for moment in (earliest, latest):
                for text, scale, x, _, _ in caption_lines_at(moment / 1000):
                    glyph = 16 * scale   # a character cell is 16 x 32 at scale 1
                    spans.setdefault(text, []).append((x + (len(text) - len(text.lstrip())) * glyph,
                                                       x + len(text.rstrip()) * glyph))
            for text, scale, x, top, _ in caption_lines_at(t / 1000):
                if text not in texts or not text.strip():
                    continue
                glyph = 16 * scale
                lefts, rights = [l for l, _ in spans[text]], [r for _, r in spans[text]]
                # A space is one cell, and the letters either side may stand well inside their own
                # cells: the "g i" of "shooting in" leaves 1.6 cells blank. A word missing leaves
                # three or more.
                count, x0, x1, _ = picture.caption_ink(int(top) - 3, int(2 * glyph) + 6, gap=2 * glyph)
                letters = len(text.replace(" ", ""))
                if count < (letters - 1) * 250:
                    problems.append("caption %d: \"%s\" not on screen at %d ms of song (%d caption pixels)"
                                    % (i, text, t, count))
                elif not (min(lefts) - 20 <= x0 <= max(lefts) + 20 and min(rights) - 24 <= x1 <= max(rights) + 20):
                    problems.append("caption %d: \"%s\" glows from x %d to %d at %.0f to %.0f ms of song, where it is "
                                    "drawn from %d to %d" % (i, text, x0, x1, earliest, latest, min(lefts), max(rights)))
        return problems

    def captions_seen(self):
        """The screenshots in which a caption line glows: a run of caption-coloured columns in
        either line's rows wider than a short word (the shortest line is nine characters)."""
        seen = []
        for name, earliest, _ in self.shots:
            t = earliest
            picture = Picture(self.run.path(name + ".xwd"))
            for top in (140, 290):
                _, x0, x1, columns = picture.caption_ink(top, 100)
                if columns >= 60:
                    seen.append("%s at %d ms of song: caption-coloured from x %d to %d" % (name, t, x0, x1))
        return seen

    def check_report(self, code_name):
        """The failure report was printed (its exact layout is checked by the sound scenarios)
        and says that the game plays on."""
        out = self.game.output()
        check(re.search(r"^Error code: 0x[0-9a-f]{8} $", out, re.M), "%s: no failure report printed" % self.name)
        check(re.search(r"^%s: " % code_name, out, re.M), "%s: the report does not name %s" % (self.name, code_name))
        check("The game plays on without sound" in out, "%s: the report does not say that play goes on" % self.name)


def start(run):
    run.start_display()
    os.symlink(os.environ["BEATLANES_DATA"], run.path("data"))


def scenario_tutorial(run):
    """A newcomer starts the game with no option (full screen), chooses Tutorial, and reads and
    follows every caption for two minutes of song (sweeping across the lanes, power shots, weak
    shots, each button held, then both), then presses Escape. The song goes to a WAV through
    FluidSynth's file driver and into a recording. Every caption was on screen in its turn, where
    and as wide as the game draws it; the WAV is silent until the first drum step and every drum
    step is heard; the drum steps keep to the beat grid; the game ended with status 0 and printed
    nothing."""
    start(run)
    wav = run.path("tutorial.wav")
    s = Session(run, "tutorial", BEATLANES_AUDIO_DRIVER="file", BEATLANES_AUDIO_FILE=wav)
    s.choose("Tutorial")
    s.follow_captions(grab=True)
    check(not s.game.output(), "the game printed: " + s.game.output())
    problems = s.caption_problems()
    keep(run.path("caption_0.xwd"), "playthrough_tutorial_first_caption")
    keep(run.path("caption_16.xwd"), "playthrough_tutorial_late_caption")
    check(not problems, "Tutorial captions: " + "; ".join(problems))
    problems = s.grid_problems()
    check(not problems, "Tutorial drum steps: " + "; ".join(problems))
    problems = s.wav_problems(wav)
    check(not problems, "Tutorial sound: " + "; ".join(problems))


def scenario_play(run):
    """The same session through Play in a window: the pointer sweeping the lanes and the buttons
    tapped and held when the tutorial would say so, screenshots at those moments, Escape. A
    normal game shows no captions; the WAV is silent until the first drum step and every drum
    step is heard; the drum steps keep to the beat grid; the game ended with status 0 and printed
    nothing."""
    start(run)
    wav = run.path("play.wav")
    # The captions are looked for only to find none: no need to catch each one.
    s = Session(run, "play", loosely=True, windowed=True, BEATLANES_AUDIO_DRIVER="file", BEATLANES_AUDIO_FILE=wav)
    s.choose("Play")
    s.follow_captions(grab=True)
    check(not s.game.output(), "the game printed: " + s.game.output())
    seen = s.captions_seen()
    keep(run.path("caption_16.xwd"), "playthrough_play_both_buttons")
    check(not seen, "Play showed tutorial captions: " + "; ".join(seen))
    problems = s.grid_problems()
    check(not problems, "Play drum steps: " + "; ".join(problems))
    problems = s.wav_problems(wav)
    check(not problems, "Play sound: " + "; ".join(problems))


def scenario_no_soundfont(run):
    """The tutorial's session with a SoundFont that does not exist: the failure report is
    printed, the game plays on silently for the two minutes of song (the recording shows the song
    on its beat grid) and ends with status 0 after Escape. The synthesizer never starts, so the
    WAV asked for is not written."""
    start(run)
    wav = run.path("no_soundfont.wav")
    s = Session(run, "no_soundfont", loosely=True, BEATLANES_SOUNDFONT=run.path("no-such-soundfont.sf2"),
                BEATLANES_AUDIO_DRIVER="file", BEATLANES_AUDIO_FILE=wav)
    s.choose("Tutorial")
    s.follow_captions(grab=False)
    s.check_report("MIDI_E_NO_SOUNDFONT")
    check(not os.path.exists(wav), "a WAV was written without a synthesizer")
    problems = s.grid_problems()
    check(not problems, "drum steps: " + "; ".join(problems))


def scenario_no_audio_device(run):
    """The tutorial's session with no audio device: ALSA alone is asked for, and there is no card
    for it to open. The failure report is printed with what ALSA answered, the game plays on
    silently for the two minutes of song (the recording shows the song on its beat grid) and
    ends with status 0 after Escape."""
    start(run)
    env = {"BEATLANES_AUDIO_DRIVER": "alsa", "BEATLANES_AUDIO_FILE": None}
    # On a machine with a sound card, ALSA gets an empty configuration, in which no device exists.
    if os.path.exists("/proc/asound/cards"):
        with open("/proc/asound/cards") as f:
            if re.search(r"^ *[0-9]", f.read(), re.M):
                open(run.path("no-devices.conf"), "w").close()
                env["ALSA_CONFIG_PATH"] = run.path("no-devices.conf")
    s = Session(run, "no_audio_device", loosely=True, **env)
    s.choose("Tutorial")
    s.follow_captions(grab=False)
    s.check_report("MIDI_E_NO_AUDIO_DRIVER")
    check(re.search(r"^  alsa: ", s.game.output(), re.M), "the report does not say what ALSA answered")
    check(not glob.glob(run.path("*.wav")), "a WAV was written")
    problems = s.grid_problems()
    check(not problems, "drum steps: " + "; ".join(problems))


if __name__ == "__main__":
    main(globals())
