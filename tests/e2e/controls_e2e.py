#!/usr/bin/env python3
"""The real game under Xvfb, played without a mouse, paused, and stopped by signals.

    controls_e2e.py keyboard   choose "Play" with Down and Enter, step to a lane with the arrows,
                               hold Space, then X: power shots of that lane on even beats, then
                               weak-shot chords

Environment: DISPLAY (a private Xvfb), E2E_DIR (scratch), BEATLANES_BIN, BUILD_DIR (screenshots
go to $BUILD_DIR/artifacts/controls_<scenario>/). The song recording is read with midicsv.
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from waves_e2e import screenshot, xdo  # noqa: E402

BEAT_MS = 200
GRID_SLACK_MS = 34   # a note leaves on the first frame after its beat, even at 30 frames a second
BASE_SCALE = [0, 2, 3, 5, 7, 9, 10, 12]  # the blue lanes' steps above note 54
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


class Game:
    """The game binary started from the scratch directory, recording its song."""

    def __init__(self, name, *options, env=None):
        self.dir = os.environ["E2E_DIR"]
        self.song = os.path.join(self.dir, name + ".mid")
        self.wav = os.path.join(self.dir, name + ".wav")
        self.artifacts = os.path.join(os.environ.get("BUILD_DIR", self.dir), "artifacts", "controls_" + name)
        os.makedirs(self.artifacts, exist_ok=True)
        environment = dict(os.environ, BEATLANES_RECORD_MIDI=self.song, BEATLANES_AUDIO_DRIVER="file",
                           BEATLANES_AUDIO_FILE=self.wav, **(env or {}))
        self.err = open(os.path.join(self.dir, name + ".err"), "w")
        self.process = subprocess.Popen([os.environ["BEATLANES_BIN"], *options], cwd=self.dir, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=self.err, stderr=self.err)
        self.started = time.monotonic()
        self.window = self.wait_for_window()

    def wait_for_window(self):
        for _ in range(200):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^beatlanes$"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
            if found:
                time.sleep(1.0)  # the first frames
                return found[0]
            if self.process.poll() is not None:
                raise SystemExit("FAIL: the game ended before its window appeared")
            time.sleep(0.05)
        raise SystemExit("FAIL: no game window within 10 s")

    def ms(self):
        """Wall-clock milliseconds since the game started, to set against the recording's ticks."""
        return (time.monotonic() - self.started) * 1000.0

    def key(self, *keys, pause=0.15):
        for k in keys:
            xdo("key", k)
            time.sleep(pause)

    def end(self, how="Escape", within=10):
        if how == "Escape":
            xdo("key", "Escape")
        else:
            self.process.send_signal(how)
        try:
            status = self.process.wait(within)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise SystemExit("FAIL: the game did not end within %d s" % within)
        self.err.close()
        return status

    def notes(self):
        """Note ons of the recording as (tick, channel, key, velocity), and its End_track tick."""
        csv = subprocess.run(["midicsv", self.song], check=True, stdout=subprocess.PIPE, text=True).stdout
        notes, end = [], None
        for line in csv.splitlines():
            f = [x.strip() for x in line.split(",")]
            if f[2] == "Note_on_c" and int(f[5]) > 0:
                notes.append((int(f[1]), int(f[3]), int(f[4]), int(f[5])))
            elif f[2] == "End_track":
                end = int(f[1])
        return notes, end


def beat_grid(notes):
    """Tick of the first drum step: every beat of the song falls a whole number of beats from it."""
    drums = [n[0] for n in notes if n[1] == 10 and n[2] in (36, 38, 42)]
    return drums[0] if drums else None


def off_grid(tick, grid):
    d = (tick - grid) % BEAT_MS
    return min(d, BEAT_MS - d) > GRID_SLACK_MS


def keyboard():
    game = Game("keyboard")
    game.key("Down", "Return")                 # "Play" from "Tutorial", where the pointer starts
    game.key("Left", "Left", "Left", "Left", "Left", "Left", "Left", "Left")  # against blue lane 4
    game.key("Right", "Right")                 # the third blue lane, lane 6
    time.sleep(3.5)                            # past the 16 beats before the first drum lands
    space_from = game.ms()
    xdo("keydown", "space")
    time.sleep(4)
    xdo("keyup", "space")
    space_to = game.ms()
    time.sleep(0.3)
    x_from = game.ms()
    xdo("keydown", "x")
    time.sleep(2)
    xdo("keyup", "x")
    x_to = game.ms()
    time.sleep(0.3)
    escape = game.ms()
    status = game.end()
    if status != 0:
        fail("exit status %d after Escape" % status)
    notes, end = game.notes()
    if end is None:
        return fail("the recording has no end")
    # The recording's clock starts with the game, its end is Escape: place the key times on it.
    shift = end - escape
    grid = beat_grid(notes)
    if grid is None:
        return fail("no drum step: the song did not start")
    lane_note = 54 + BASE_SCALE[6 - 4]
    power = [n for n in notes if n[1] == 3]
    weak = [n for n in notes if n[1] == 5]
    for tick, _, key, _ in power:
        if not space_from + shift - GRID_SLACK_MS <= tick <= space_to + shift + GRID_SLACK_MS:
            fail("power shot at %d ms, outside the Space hold" % tick)
        if key != lane_note:
            fail("power shot %d at %d ms, not lane 6's %d" % (key, tick, lane_note))
    # The first shot may leave at once, early in a beat; the rest on even beats, 0.4 s apart.
    for a, b in zip(power[1:], power[2:]):
        if abs(b[0] - a[0] - 2 * BEAT_MS) > 2 * GRID_SLACK_MS or off_grid(b[0], grid):
            fail("power shots at %d and %d ms are not two beats apart on the grid" % (a[0], b[0]))
    if len(power) < 8:
        fail("%d power shots in four seconds of Space" % len(power))
    chords = [(a, b) for a, b in zip(weak[::2], weak[1::2])]
    for a, b in chords:
        if b[0] - a[0] > 2 or b[2] != lane_note:
            fail("weak-shot notes %s and %s are not a chord over %d" % (a, b, lane_note))
        if not x_from + shift - GRID_SLACK_MS <= a[0] <= x_to + shift + GRID_SLACK_MS:
            fail("weak shot at %d ms, outside the X hold" % a[0])
    if len(chords) < 7:
        fail("%d weak shots in two seconds of X" % len(chords))
    print("keyboard: %d power shots on note %d, %d weak-shot chords" % (len(power), lane_note, len(chords)))


if __name__ == "__main__":
    {"keyboard": keyboard}[sys.argv[1]]()
    sys.exit(1 if failures else 0)
