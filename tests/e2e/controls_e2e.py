#!/usr/bin/env python3
"""The real game under Xvfb, played without a mouse, paused, and stopped by signals.

    controls_e2e.py keyboard   choose "Play" with Down and Enter, step to a lane with the arrows,
                               hold Space, then X: power shots of that lane on even beats, then
                               weak-shot chords
    controls_e2e.py focus      another window takes the focus in play: "Paused" shows, no note
                               sounds until the focus is back and a click goes on, then the song
                               and the shots go on
    controls_e2e.py signals    SIGTERM, SIGINT and SIGHUP in play: exit status 0, the recording
                               ends with its end of track, the WAV is complete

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


def glow_pixels(picture, x0, y0, x1, y1):
    """Pixels of the menu's glowing letters (white-blue outline, blue body) in a region."""
    count = 0
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            r, g, b = picture.rgb(x, y)
            if b > 200 and r < 0.6 * b and g < 0.6 * b:
                count += 1
    return count


def focus():
    game = Game("focus")
    game.key("Down", "Return")
    time.sleep(3.5)
    xdo("keydown", "space")  # power shots, and the song's drums, all along
    time.sleep(1.5)
    other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "somewhere else"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^xmessage$"],
                               check=True, stdout=subprocess.PIPE, text=True).stdout.split()
        paused_from = game.ms()
        xdo("windowfocus", "--sync", found[0])
        time.sleep(1.5)
        away = screenshot(os.path.join(game.artifacts, "paused.png"))
        xdo("keyup", "space")                   # goes to the other window; changes nothing
        xdo("windowfocus", "--sync", game.window)
        time.sleep(1.0)                          # focus back: still paused until a click
        paused_to = game.ms()
        xdo("click", "1")
    finally:
        other.terminate()
        other.wait()
    time.sleep(0.3)
    xdo("keydown", "space")
    time.sleep(3)
    xdo("keyup", "space")
    escape = game.ms()
    status = game.end()
    if status != 0:
        fail("exit status %d after Escape" % status)

    # "Paused" in the middle of the screen, in the menu's glowing letters, with the line under it.
    title, hint = glow_pixels(away, 300, 280, 724, 400), glow_pixels(away, 200, 400, 824, 460)
    if title < 300 or hint < 60:
        fail("no \"Paused\" caption while paused (%d and %d glowing pixels)" % (title, hint))

    notes, end = game.notes()
    shift = end - escape
    # Notes play a lead after the game sends them (at most a quarter of a second): the pause is
    # heard that much after it began.
    during = [n for n in notes if paused_from + shift + 500 < n[0] < paused_to + shift]
    if during:
        fail("%d notes while paused, the first %s" % (len(during), during[0]))
    before = [n for n in notes if n[0] <= paused_from + shift]
    after = [n for n in notes if n[0] >= paused_to + shift]
    if not [n for n in before if n[1] == 3] or not [n for n in before if n[1] == 10]:
        fail("no shots or drums before the pause")
    if len([n for n in after if n[1] == 3]) < 5:
        fail("the power shots did not go on after the pause")
    if len([n for n in after if n[1] == 10 and n[2] in (36, 38, 42)]) < 5:
        fail("the drums did not go on after the pause")
    print("focus: %d notes before the pause, none in its %.1f s, %d after; caption %d + %d pixels" %
          (len(before), (paused_to - paused_from) / 1000.0, len(after), title, hint))


def wav_seconds(path):
    return float(subprocess.run(["soxi", "-D", path], check=True, stdout=subprocess.PIPE, text=True).stdout)


def signals():
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        name = signal.Signals(number).name
        game = Game(name.lower())
        game.key("Down", "Return")
        xdo("keydown", "space")
        time.sleep(2)
        ran = game.ms() / 1000.0
        status = game.end(number)
        xdo("keyup", "space")
        if status != 0:
            fail("%s: exit status %d" % (name, status))
        csv = subprocess.run(["midicsv", game.song], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if csv.returncode != 0 or "End_track" not in csv.stdout.splitlines()[-2]:
            fail("%s: the recording does not end with its end of track" % name)
        try:
            seconds = wav_seconds(game.wav)
            # The WAV starts with the synthesizer, a little after the program, and runs to its end.
            if not ran - 1.5 <= seconds <= ran + 1.0:
                fail("%s: %.2f s of sound in a run of %.2f s" % (name, seconds, ran))
            if os.path.getsize(game.wav) != 44 + int(round(seconds * 44100)) * 4:
                fail("%s: the WAV's sizes do not match its length" % name)
            print("%s: exit 0, recording complete, %.2f s of sound in %.2f s" % (name, seconds, ran))
        except subprocess.CalledProcessError:
            fail("%s: sox cannot read the WAV" % name)


if __name__ == "__main__":
    {"keyboard": keyboard, "focus": focus, "signals": signals}[sys.argv[1]]()
    sys.exit(1 if failures else 0)
