#!/usr/bin/env python3
"""The song as the real game plays it, read from its recording: how it begins and how combat
plays on it."""
import os
import time

from game_driver import (BEAT_MS, FRAME_SLACK_MS, GRID_SLACK_MS, LEAD_ENV, LEAD_MS, Picture, check, drum_keys,
                         fail, keep, main, now_ms, read_recording, timeline_of, tom_fill)


def start_recorded(run, name):
    game = run.start_game(name=name, BEATLANES_RECORD_MIDI=run.path(name + ".mid"), BEATLANES_AUDIO_DRIVER="file",
                          BEATLANES_AUDIO_FILE=run.path(name + ".wav"), **LEAD_ENV)
    game.wait_for_menu()
    return game


def opening_problems(song, timeline):
    """What is wrong with the song's opening: the seven program changes, silence for the 16 beats
    the first drum invader needs to land, then the kick with the first bass note on both bass
    channels, and every drum step and bass note on the beat grid from then on."""
    problems = []
    notes = song.notes
    kinds = [r[2] if r[2] != "Note_on_c" or int(r[5]) > 0 else "" for r in song.rows if len(r) > 2]
    if "Note_on_c" in kinds and "Program_c" in kinds[kinds.index("Note_on_c"):]:
        problems.append("a program change after the first note")
    channels = " ".join(str(ch) for _, ch, _ in song.programs)
    if channels != "1 2 3 4 5 10 11":
        problems.append("program changes on channels " + channels)
    if len(notes) < 3:
        return problems + ["only %d notes" % len(notes)]
    first = notes[0][0]
    opening = " ".join("%d/%d" % (ch, key) for _, ch, key, _ in notes[:3])
    if opening != "10/36 2/30 1/30":
        problems.append("the song opens with " + opening)
    if notes[2][0] - first > 2:
        problems.append("the first kick and bass notes are %d ms apart" % (notes[2][0] - first))
    # Play starts after start-up, and nothing sounds for 16 beats.
    if first - song.programs[-1][0] < 16 * BEAT_MS:
        problems.append("first note %d ms after start-up" % (first - song.programs[-1][0]))
    at = timeline.song_at(first)
    if not at or abs(at[0] - 16 * BEAT_MS) > GRID_SLACK_MS:
        problems.append("first note at %s ms of song, not %d" % (at and round(at[0]), 16 * BEAT_MS))
    steps = drum_keys()
    drums = len(song.drum_steps())
    grid = [(t, None) for t, ch, key, _ in notes if (ch == 10 and key in steps) or ch in (1, 2)]
    off, _, _ = timeline.grid_problems(grid, "drum step or bass note")
    problems += off
    # Kill and fall sounds wait for the beat unless they come in its first quarter.
    for t, ch, key, _ in notes:
        if ch == 10 and key not in steps:
            at = timeline.off_beat(t)
            if at and not -GRID_SLACK_MS - at[1] <= at[0] <= 50 + GRID_SLACK_MS + at[1]:
                problems.append("quantized drum note %d at %d ms is %+.0f ms from a beat" % (key, t, at[0]))
    if drums < 3:
        problems.append("only %d drum steps heard" % drums)
    return problems


def play_opening(run, item):
    """Chooses item on the full-screen menu, lets the game run for about six seconds with a
    screenshot one second in, presses Escape; returns the recording's problems and the shot."""
    name = item.lower()
    game = start_recorded(run, name)
    game.choose(item)
    game.wait_for_song(1000)
    shot, _, _ = game.grab(name)
    game.wait_for_song(6500)
    game.escape(10)
    song = read_recording(run.path(name + ".mid"))
    return opening_problems(song, timeline_of(game, song)), shot


def caption_band_brightness(path):
    """Fraction of bright pixels in the band where the tutorial's first caption is drawn."""
    picture = Picture(path)
    bright = picture.count(140, 205, 740, 70, lambda r, g, b: 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.3 * 255)
    return bright / (740 * 70)


def scenario_opening(run):
    """A player starts Play from the menu: the recording shows the song beginning as it should
    (silence for 16 beats, then the kick with the first bass note on both bass channels, all on
    the 0.2 s beat grid). The same through Tutorial, whose first caption is on screen a second
    in, where Play shows none."""
    run.start_display()
    os.symlink(os.environ["BEATLANES_DATA"], run.path("data"))
    problems, play_shot = play_opening(run, "Play")
    check(not problems, "Play: " + "; ".join(problems))
    problems, tutorial_shot = play_opening(run, "Tutorial")
    check(not problems, "Tutorial: " + "; ".join(problems))
    play_band, tutorial_band = caption_band_brightness(play_shot), caption_band_brightness(tutorial_shot)
    if not (tutorial_band > 0.08 and play_band < 0.03):
        keep(tutorial_shot, "song_opening_tutorial")
        fail("caption band: %.3f bright in the tutorial, %.3f in play (the first caption expected only in the "
             "tutorial)" % (tutorial_band, play_band))


def scenario_combat(run):
    """A player starts Play, moves the cannon to the third blue lane, holds the left button for
    ten seconds, then the right one for five, and presses Escape. The recording shows a power
    shot (note 57: 54 plus the lane's scale step) on every even beat while the left button is
    held; the weak-shot chord 61 over 57 on every beat while the right one is; every kill
    answered by the next note of the tom fill (a drum invader's by the soft 54, which moves the
    fill on too) through the beat quantizer; the drums and the bass going on all the while, all
    of it on the beat grid."""
    run.start_display()
    os.symlink(os.environ["BEATLANES_DATA"], run.path("data"))
    game = start_recorded(run, "song")
    game.choose("Play")
    time.sleep(0.5)
    game.move(-2000, 0)   # against the left edge: the first blue lane
    time.sleep(0.3)
    game.move(330, 0)     # lane 6, the third blue lane (x 256..383)
    time.sleep(0.3)
    left_down = now_ms()
    game.press(1)
    time.sleep(10)
    left_up = now_ms()
    game.release(1)
    time.sleep(0.1)       # a hand going from one button to the other
    game.press(3)
    right_down = now_ms()
    time.sleep(5)
    right_up = now_ms()
    game.release(3)
    time.sleep(0.5)
    escaped = now_ms()
    game.escape(10)
    song = read_recording(run.path("song.mid"))
    problems, summary = combat_problems(song, [song.end - (escaped - t) for t in (left_down, left_up, right_down,
                                                                                   right_up)],
                                        timeline_of(game, song), FRAME_SLACK_MS + 2 * game.longest_frame(),
                                        game.frames.in_play()[-1].song)
    check(not problems, "; ".join(problems[:12]) + " (%s)" % summary)
    return summary


def combat_problems(song, holds, timeline, frame, end_song):
    """The recording of combat against the button holds, placed on its clock; timeline places its
    notes on the song's time, frame is how late (ms) the game may see a button, end_song the song
    time of the last frame of play seen."""
    left_from, left_to, right_from, right_to = holds
    # A shot leaves at once when its button goes down and plays then; the later ones are sent on
    # their beats and play the lead after.
    held = lambda t, start, end: start - frame <= t <= end + LEAD_MS + frame
    slack, notes = GRID_SLACK_MS, song.notes
    bad = []
    check(notes, "no notes recorded")
    steps = drum_keys()
    grid = next((t for t, ch, key, _ in notes if ch == 10 and key in steps), None)
    check(grid is not None, "no drum step at all")

    def off_grid(t):
        """How far off the beat grid (ms of song), 0 where the frames seen do not tell."""
        at = timeline.off_beat(t)
        return 0 if not at or abs(at[0]) <= slack + at[1] else at[0]

    def on_grid(t):
        return not off_grid(t)

    def song_ms(t):
        at = timeline.song_at(t)
        return at[0] if at else t - grid + timeline.phase

    def gap(a, b):
        """Song time (ms) between two notes."""
        return song_ms(b) - song_ms(a)

    # The groove builds up: in its first 18 beats only two drum steps have invaders landing. From
    # then on no more than four beats pass without a drum, and no measure without a bass note (a
    # bass note sounds only once an invader carrying it has landed).
    built = grid + 18 * BEAT_MS
    last_drum, last_bass, drums, basses = grid, None, 0, 0
    for i, (t, ch, key, _) in enumerate(notes):
        if ch == 10 and key in steps:
            drums += 1
            if not on_grid(t):
                bad.append("drum %d at %d ms is %+.0f ms off the beat grid" % (key, t, off_grid(t)))
            if gap(last_drum, t) > (800 if t > built else 2400) + slack:
                bad.append("no drum between %d and %d ms" % (last_drum, t))
            last_drum = t
        if ch == 2:
            basses += 1
            if not on_grid(t):
                bad.append("bass %d at %d ms is %+.0f ms off the beat grid" % (key, t, off_grid(t)))
            if last_bass is not None and gap(last_bass, t) > (1600 if t > built else 2400) + slack:
                bad.append("no bass between %d and %d ms" % (last_bass, t))
            last_bass = t
            if not (i + 1 < len(notes) and notes[i + 1][1] == 1 and notes[i + 1][2] == key and notes[i + 1][0] - t <= 2):
                bad.append("bass %d at %d ms not doubled on channel 1" % (key, t))
    if end_song - song_ms(last_drum) > 800 + slack:
        bad.append("the drums stop %.0f ms of song before the end" % (end_song - song_ms(last_drum)))
    if last_bass is None or end_song - song_ms(last_bass) > 1600 + slack:
        bad.append("the bass stops before the end")

    # Power shots: every even beat while the left button is held, and only then.
    powers, prev = 0, None
    for t, ch, key, vel in notes:
        if ch != 3:
            continue
        if not held(t, left_from, left_to):
            bad.append("power shot at %d ms, outside the left button hold" % t)
            continue
        if (key, vel) != (57, 70):
            bad.append("power shot %d/%d at %d ms, not 57/70" % (key, vel, t))
        if prev is not None:
            apart = gap(prev, t)
            # The first may leave at once, early in a beat; every later one leaves on an even beat.
            if not 400 - 2 * slack <= apart <= 400 + 2 * slack and \
                    not (powers == 1 and 200 - 2 * slack <= apart <= 400 + 2 * slack):
                bad.append("power shots %.0f ms of song apart at %d ms" % (apart, t))
        if powers > 0 and not on_grid(t):
            bad.append("power shot at %d ms is %+.0f ms off the beat grid" % (t, off_grid(t)))
        prev, powers = t, powers + 1
    if powers < 22:
        bad.append("only %d power shots in ten seconds of holding the left button" % powers)

    # Weak shots: the chord 61 over 57 on every beat while the right button is held.
    chords, prev, i = 0, None, 0
    while i < len(notes):
        t, ch, key, vel = notes[i]
        i += 1
        if ch != 5:
            continue
        if not (i < len(notes) and notes[i][1] == 5 and notes[i][0] - t <= 2):
            bad.append("weak-shot note %d at %d ms without its pair" % (key, t))
            continue
        t, _, second, vel = notes[i]
        i += 1
        if not held(t, right_from, right_to):
            bad.append("weak shot at %d ms, outside the right button hold" % t)
            continue
        if (key, second, vel) != (61, 57, 60):
            bad.append("weak-shot chord %d+%d at %d ms, not 61+57" % (key, second, t))
        if prev is not None:
            apart = gap(prev, t)
            # The first may leave at once, in the first half of a beat; every later one on a beat.
            if not 200 - 2 * slack <= apart <= 200 + 2 * slack and \
                    not (chords == 1 and 100 - 2 * slack <= apart <= 200 + 2 * slack):
                bad.append("weak shots %.0f ms of song apart at %d ms" % (apart, t))
            if not on_grid(t):
                bad.append("weak shot at %d ms is %+.0f ms off the beat grid" % (t, off_grid(t)))
        prev, chords = t, chords + 1
    if chords < 20:
        bad.append("only %d weak shots in five seconds of holding the right button" % chords)

    # Kills: the tom fill in order; a drum invader's kill plays the soft 54 and moves the fill on.
    fill = tom_fill()
    k = kills = toms = 0
    for t, ch, key, vel in notes:
        if ch != 10:
            continue
        tom = vel == 90 and key in fill
        soft = key == 54 and vel == 40
        if not tom and not soft:
            continue
        if tom and key != fill[k]:
            bad.append("kill %d played %d, the fill is at %d" % (kills + 1, key, fill[k]))
        at = timeline.off_beat(t)
        if at and not -slack - at[1] <= at[0] <= 50 + slack + at[1]:
            bad.append("kill sound at %d ms is %+.0f ms from a beat" % (t, at[0]))
        k, kills, toms = (k + 1) % len(fill), kills + 1, toms + tom
    if kills < 3:
        bad.append("only %d kills heard" % kills)
    summary = "%d drum steps, %d bass notes, %d power shots, %d weak shots, %d kills (%d by the player%s)" % (
        drums, basses, powers, chords, kills, toms, "" if toms else " or none")
    return bad, summary


if __name__ == "__main__":
    main(globals())
