#!/usr/bin/env python3
"""The real game played without a mouse, paused by the focus going elsewhere, and stopped by
signals. The song recording's clock starts with the game and ends as it ends: times taken here
are placed on it from its end."""
import os
import signal
import subprocess
import time

from game_driver import (BEAT_MS, FRAME_SLACK_MS, GRID_SLACK_MS, LEAD_ENV, LEAD_MS, check, drum_keys, keep, lane_notes, main,
                         now_ms, read_recording, timeline_of)


def start(run, name, **env):
    if not run.display:
        run.start_display()
        os.symlink(os.environ["BEATLANES_DATA"], run.path("data"))
    game = run.start_game(name=name, BEATLANES_RECORD_MIDI=run.path(name + ".mid"), BEATLANES_AUDIO_DRIVER="file",
                          BEATLANES_AUDIO_FILE=run.path(name + ".wav"), **env)
    game.wait_for_menu()
    return game


def keys(game, *names, pause=0.15):
    """Taps each key, held down until a frame has seen it and let go as long: the game reads the
    keys once a frame, and a tap shorter than a frame on a busy machine would be lost."""
    for name in names:
        game.keydown(name)
        game.wait_frames()
        game.keyup(name)
        game.wait_frames()
        time.sleep(pause)


def scenario_keyboard(run):
    """A player uses the keyboard alone: Down and Enter choose Play (the menu opens on
    Tutorial), the arrows step the cannon against blue lane 4 and then two lanes on, Space held
    fires power shots of that lane's note on even beats, X held weak-shot chords over it."""
    game = start(run, "keyboard", **LEAD_ENV)
    keys(game, "Down", "Return")
    keys(game, *["Left"] * 8)          # against the first blue lane, lane 4
    keys(game, "Right", "Right")       # the third, lane 6
    # Each wait in song time: on a busy machine the song runs slower than the clock (every
    # frame's step is capped), and holds of the clock's length then held too few beats.
    game.wait_for_song(3500)           # past the 16 beats before the first drum lands
    space_from = now_ms()
    game.keydown("space")
    game.wait_for_song(game.shown().song + 4000)
    game.keyup("space")
    space_to = now_ms()
    time.sleep(0.3)
    x_from = now_ms()
    game.keydown("x")
    game.wait_for_song(game.shown().song + 2000)
    game.keyup("x")
    x_to = now_ms()
    time.sleep(0.3)
    escaped = now_ms()
    game.escape(10)
    song = read_recording(run.path("keyboard.mid"))
    check(song.end is not None, "the recording has no end")
    shift = song.end - escaped
    # A shot leaves at once when its key goes down and plays then; the later ones are sent on
    # their beats and play the lead after. The game sees a key in the frame after it went down
    # or up, and Escape too.
    frame = FRAME_SLACK_MS + 2 * game.longest_frame()
    held = lambda t, start, end: start + shift - frame <= t <= end + shift + LEAD_MS + frame
    steps = song.drum_steps()
    check(steps, "no drum step: the song did not start")
    lane_note = lane_notes()[6 - 4]
    timeline = timeline_of(game, song)
    power, weak = song.on(3), song.on(5)
    problems = []
    for tick, _, key, _ in power:
        if not held(tick, space_from, space_to):
            problems.append("power shot at %d ms, outside the Space hold" % tick)
        if key != lane_note:
            problems.append("power shot %d at %d ms, not lane 6's %d" % (key, tick, lane_note))
    # The first shot may leave at once, early in a beat; the rest on even beats, 0.4 s apart.
    off, placed, _ = timeline.grid_problems([(t, None) for t, *_ in power[1:]], "power shot")
    problems += off
    for a, b in zip(power[1:], power[2:]):
        apart = [timeline.beats(t) for t in (a[0], b[0])]
        if None not in apart and abs(apart[1] - apart[0] - 2) * BEAT_MS > 2 * GRID_SLACK_MS:
            problems.append("power shots at %d and %d ms are %.2f beats apart, not two" % (a[0], b[0],
                                                                                        apart[1] - apart[0]))
    if placed < len(power) - 3:
        problems.append("only %d of %d power shots placed on the song's time" % (placed, len(power) - 1))
    if len(power) < 8:
        problems.append("%d power shots in four seconds of Space" % len(power))
    chords = list(zip(weak[::2], weak[1::2]))
    for a, b in chords:
        if b[0] - a[0] > 2 or b[2] != lane_note:
            problems.append("weak-shot notes %s and %s are not a chord over %d" % (a, b, lane_note))
        if not held(a[0], x_from, x_to):
            problems.append("weak shot at %d ms, outside the X hold" % a[0])
    if len(chords) < 7:
        problems.append("%d weak shots in two seconds of X" % len(chords))
    check(not problems, "; ".join(problems))
    return "%d power shots on note %d, %d weak-shot chords" % (len(power), lane_note, len(chords))


def glow_pixels(picture, x0, y0, x1, y1):
    """Pixels of the menu's glowing letters (white-blue outline, blue body) in a region."""
    return sum(1 for _, _, r, g, b in picture.region(x0, y0, x1 - x0, y1 - y0, 2)
               if b > 200 and r < 0.6 * b and g < 0.6 * b)


def scenario_focus(run):
    """In play, with Space held, another window takes the focus: "Paused" shows with its line
    under it, and nothing sounds until the focus is back and a click goes on; then the song and
    the shots go on."""
    game = start(run, "focus")
    keys(game, "Down", "Return")
    game.wait_for_song(3500)  # in song time, as the keyboard's holds (see scenario_keyboard)
    game.keydown("space")   # power shots, and the song's drums, all along
    game.wait_for_song(5000)
    other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "somewhere else"], env=run.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run.processes.append(other)
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^xmessage$"], check=True,
                           stdout=subprocess.PIPE, text=True).stdout.split()
    paused_from = now_ms()
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], check=True)
    time.sleep(1.5)
    away = run.grab("paused")
    keep(away, "controls_focus_paused")
    game.keyup("space")      # goes to the other window; changes nothing
    subprocess.run(["xdotool", "windowfocus", "--sync", game.window], check=True)
    time.sleep(1.0)          # focus back: still paused until a click
    paused_to = now_ms()
    game.click(1)
    other.terminate()
    other.wait()
    time.sleep(0.3)
    game.keydown("space")
    # The groove is still sparse here: five drum steps take 2.6 s of song. Four seconds of the
    # clock once held fewer on a busy machine.
    game.wait_for_song(game.shown().song + 4000)
    game.keyup("space")
    escaped = now_ms()
    game.escape(10)

    # "Paused" in the middle of the screen, in the menu's glowing letters, with the line under it.
    title, hint = glow_pixels(away, 300, 280, 724, 400), glow_pixels(away, 200, 400, 824, 460)
    check(title >= 300 and hint >= 60, "no \"Paused\" caption while paused (%d and %d glowing pixels)" % (title, hint))
    song = read_recording(run.path("focus.mid"))
    shift = song.end - escaped
    notes = song.notes
    # Notes play a lead after the game sends them (at most a quarter of a second): the pause is
    # heard that much after it began.
    during = [n for n in notes if paused_from + shift + 500 < n[0] < paused_to + shift]
    check(not during, "%d notes while paused, the first %s" % (len(during), during[:1]))
    before = [n for n in notes if n[0] <= paused_from + shift]
    after = [n for n in notes if n[0] >= paused_to + shift]
    check([n for n in before if n[1] == 3] and [n for n in before if n[1] == 10], "no shots or drums before the pause")
    check(len([n for n in after if n[1] == 3]) >= 5, "the power shots did not go on after the pause")
    check(len([n for n in after if n[1] == 10 and n[2] in drum_keys()]) >= 5, "the drums did not go on after the pause")
    return "%d notes before the pause, none in its %.1f s, %d after; caption %d + %d pixels" % (
        len(before), (paused_to - paused_from) / 1000, len(after), title, hint)


def scenario_signals(run):
    """SIGTERM, SIGINT and SIGHUP in play end the game as Escape does: exit status 0, the song
    recording ends with its end of track, and the WAV is complete and as long as the game ran."""
    said = []
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        name = signal.Signals(number).name
        started = now_ms()
        game = start(run, name.lower())
        keys(game, "Down", "Return")
        game.keydown("space")
        time.sleep(2)
        ran = (now_ms() - started) / 1000
        game.process.send_signal(number)
        status = game.wait_exit(10)
        game.keyup("space")
        check(status == 0, "%s: exit status %s" % (name, status))
        song = read_recording(run.path(name.lower() + ".mid"))
        check(song.lines[-2].endswith("End_track"), "%s: the recording does not end with its end of track" % name)
        wav = run.path(name.lower() + ".wav")
        done = subprocess.run(["soxi", "-D", wav], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        check(done.returncode == 0, "%s: sox cannot read the WAV: %s" % (name, done.stderr))
        seconds = float(done.stdout)
        # The WAV starts with the synthesizer, a little after the program, and runs to its end.
        check(ran - 1.5 <= seconds <= ran + 1.0, "%s: %.2f s of sound in a run of %.2f s" % (name, seconds, ran))
        check(os.path.getsize(wav) == 44 + int(round(seconds * 44100)) * 4, "%s: the WAV's sizes do not match its "
              "length" % name)
        said.append("%s %.2f s of sound in %.2f s" % (name, seconds, ran))
    return "; ".join(said)


if __name__ == "__main__":
    main(globals())
