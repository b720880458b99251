#!/usr/bin/env python3
"""The real game's sound: FluidSynth's WAV output, the song recording, a synthesizer that cannot
start, and the default sound path through a PulseAudio server that goes away and comes back."""
import glob
import os
import re
import shutil
import struct
import subprocess
import time

from game_driver import LEAD_ENV, Failure, check, main, now_ms, read_recording


def check_report(output, name, call):
    """The failure report's layout: a blank line, the code, name and description, the failing
    call, the line number, then one more blank line at the very end."""
    lines = output.split("\n")
    check(output.startswith("\n"), "the report does not open with a newline: %r" % output[:80])
    check(re.fullmatch(r"Error code: 0x[0-9a-f]{8} ", lines[1]), "no error code line: %r" % lines[1])
    check(lines[2].startswith(name + ": "), "no '%s: ' line" % name)
    check("Member function: %s \n" % call in output, "no 'Member function: %s ' line" % call)
    check(re.fullmatch(r"Line: [0-9]+", lines[-3]), "no line number before the end")
    check(output.endswith("\n\n"), "the report does not end with two newlines")


def scenario_failure_report(run):
    """A synthesizer that cannot start: the game prints the failure report in its fixed layout,
    does not wait for a key (standard input is not a terminal) and plays on silently until
    Escape. Without any override it only ever tries the sound server and the sound card, and it
    writes no WAV unless asked to."""
    run.start_display()
    missing = run.path("no-such-soundfont.sf2")
    game = run.start_game("-windowed", name="missing", BEATLANES_SOUNDFONT=missing)
    game.wait_for_menu()
    time.sleep(0.5)
    check(game.alive(), "the game ended after the failed start-up")
    out = game.output()
    check_report(out, "MIDI_E_NO_SOUNDFONT", "findSoundFont()")
    check(missing in out, "the report does not name the SoundFont it looked for")
    check("BEATLANES_SOUNDFONT" in out, "the report does not say which variable to change")
    check(not game.errors(), "unexpected output on standard error: %s" % game.errors())
    game.escape(5)

    # No override: a working sound output prints nothing; a machine without one (as in CI) gets
    # the audio report naming the two drivers tried.
    game = run.start_game("-windowed", name="plain", BEATLANES_SOUNDFONT=None, BEATLANES_AUDIO_DRIVER=None,
                          BEATLANES_AUDIO_FILE=None)
    game.wait_for_menu()
    time.sleep(0.5)
    check(game.alive(), "the game ended after start-up")
    out = game.output()
    if out:
        check_report(out, "MIDI_E_NO_AUDIO_DRIVER", "new_fluid_audio_driver()")
        check(re.search(r"^  pulseaudio: ", out, re.M), "pulseaudio was not tried first")
        check(re.search(r"^  alsa: ", out, re.M), "alsa was not tried")
        check(not re.search(r"^  (file|jack): ", out, re.M), "a driver nobody asked for was tried")
    game.escape(5)
    check(not glob.glob(run.path("*.wav")), "a WAV file was written without being asked for")


def check_song_file(song, why):
    """Format 0, one track at 500 ticks a quarter and 500000 us a quarter (a tick a millisecond),
    the seven program changes in order before anything else, and the end of the track."""
    check("0, 0, Header, 0, 1, 500" in song.lines, "not format 0 with one track at 500 ticks a quarter (%s)" % why)
    check("1, 0, Tempo, 500000" in song.lines, "no tempo of 500000 us a quarter (%s)" % why)
    check(song.lines[-2].endswith(", End_track"), "the track does not end (%s)" % why)
    programs = " ".join("%d:%d" % (ch, p) for _, ch, p in song.programs)
    check(programs == "1:0 2:1 3:2 4:2 5:3 10:4 11:5", "program changes '%s' (%s)" % (programs, why))
    first = next(r[2] for r in song.rows if r[0] == "1" and r[2] not in ("Start_track", "Tempo"))
    check(first == "Program_c", "something was sent before the program changes (%s)" % why)


def scenario_recording(run):
    """BEATLANES_RECORD_MIDI: the game records the song it plays to a MIDI file midicsv reads.
    A player starts Play, holds the left button, then presses Escape: the power shots are there,
    each ended two beats later. The same start-up is recorded when the synthesizer cannot start
    and when the game is killed outright; a recording that cannot be written costs one line on
    standard error and nothing else."""
    run.start_display()
    song_path = run.path("song.mid")
    # The lead fixed at its longest: the first frames of play stall the renderer once, and a busy
    # machine could make one longer than a lead that follows the frames, which would end a shot
    # late (once 539 ticks after it began, on two busy cores).
    game = run.start_game("-windowed", name="played", BEATLANES_AUDIO_DRIVER="file",
                          BEATLANES_AUDIO_FILE=run.path("sound.wav"), BEATLANES_RECORD_MIDI=song_path, **LEAD_ENV)
    game.wait_for_menu()
    game.choose("Play")
    time.sleep(0.7)
    game.press(1)
    time.sleep(2.5)
    game.release(1)
    time.sleep(0.5)
    game.escape(5)
    song = read_recording(song_path)
    check_song_file(song, "file driver")
    # Power shots: note 54 + the lane's scale step on channel 3 at velocity 70, ended two beats
    # (0.4 s of play, here 400 ticks) later.
    shots = song.on(3, velocity=70)
    check(len(shots) >= 2, "only %d power-shot notes in 2.5 s of holding the button" % len(shots))
    on, held = {}, []
    for r in song.rows:
        if len(r) > 4 and r[3] == "3" and r[2] in ("Note_on_c", "Note_off_c"):
            if r[2] == "Note_on_c" and int(r[5]) > 0:
                on[r[4]] = int(r[1])
            elif r[4] in on:
                held.append(int(r[1]) - on.pop(r[4]))
    check(len(held) >= 2 and all(300 <= h <= 500 for h in held), "power shots held for %s ticks, not about 400" % held)

    game = run.start_game("-windowed", name="silent", BEATLANES_SOUNDFONT=run.path("missing.sf2"),
                          BEATLANES_RECORD_MIDI=song_path)
    game.wait_for_menu()
    game.escape(5)
    check(re.search(r"^MIDI_E_NO_SOUNDFONT: ", game.output(), re.M), "no failure report")
    check_song_file(read_recording(song_path), "no synthesizer")

    # Killed with no chance to finish: the file on disk is still whole.
    game = run.start_game("-windowed", name="killed", BEATLANES_SOUNDFONT=run.path("missing.sf2"),
                          BEATLANES_RECORD_MIDI=song_path)
    game.wait_for_menu()
    game.process.kill()
    game.wait_exit(5)
    check_song_file(read_recording(song_path), "killed")

    unwritable = run.path("no/such/dir/song.mid")
    game = run.start_game("-windowed", name="unwritable", BEATLANES_SOUNDFONT=run.path("missing.sf2"),
                          BEATLANES_RECORD_MIDI=unwritable)
    game.wait_for_menu()
    time.sleep(0.5)
    check(game.alive(), "the game ended when its recording could not be written")
    game.escape(5)
    err = game.errors().splitlines()
    check(len(err) == 1, "expected one line on standard error: %s" % err)
    check("cannot record the song to " + unwritable in err[0], "unclear message: %s" % err)


def scenario_wav(run):
    """BEATLANES_AUDIO_DRIVER=file: a player starts Play and holds the left button for a second
    and a half, then presses Escape. The WAV named by BEATLANES_AUDIO_FILE is at 44100 Hz, as
    long as the game ran and no longer, complete once Escape ends it, and the power shots sound
    well above the menu's silence."""
    run.start_display()
    wav = run.path("sound.wav")
    started = now_ms()
    game = run.start_game("-windowed", BEATLANES_AUDIO_DRIVER="file", BEATLANES_AUDIO_FILE=wav)
    game.wait_for_menu()
    game.choose("Play")
    time.sleep(0.3)
    game.press(1)
    time.sleep(1.5)
    game.release(1)
    game.escape(5)
    run_ms = now_ms() - started
    check(not game.output(), "a failure was reported with the file driver: %s" % game.output())
    check(os.path.exists(wav) and os.path.getsize(wav), "no WAV file was written")
    with open(wav, "rb") as f:
        data = f.read()
    check(data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file")
    channels, rate = struct.unpack_from("<HI", data, 22)
    bits, = struct.unpack_from("<H", data, 34)
    check(rate == 44100, "sample rate %d, not 44100" % rate)
    check(data[36:40] == b"data", "no data chunk where expected")
    length, = struct.unpack_from("<I", data, 40)
    check(length > 0, "the data length was never written: the file was not completed")
    check(length <= len(data) - 44, "data length %d runs past the file" % length)
    # The driver keeps pace with real time: the sound is about as long as the game ran.
    sound_ms = length * 1000 // (rate * channels * bits // 8)
    check(sound_ms >= 1500, "only %d ms of sound in a run of %d ms" % (sound_ms, run_ms))
    check(sound_ms <= run_ms + 200, "%d ms of sound in a run of only %d ms" % (sound_ms, run_ms))
    # Silence on the menu; the power shots well above it (16-bit samples; 1000 is -30 dBFS).
    samples = memoryview(data)[44:44 + (len(data) - 44) // 2 * 2].cast("h")
    loudest = max(max(samples), -min(samples))
    check(loudest > 1000, "the WAV is silent or nearly so (loudest sample %d)" % loudest)
    return "%d ms of sound in %d ms, loudest sample %d" % (sound_ms, run_ms, loudest)


PULSE_RATE = 44100   # of the sink's capture: 16-bit mono


def start_sound_server(run, number):
    """A PulseAudio server of the test's own with one null sink, and the sink's monitor recorded
    into capture_<number>.raw with a small buffer, so the file keeps up with what the sink plays.
    Returns the server's process."""
    shutil.rmtree(os.path.join(run.env["XDG_RUNTIME_DIR"], "pulse"), ignore_errors=True)
    env = {k: v for k, v in run.env.items() if k != "DISPLAY"}
    with open(run.path("pulse_%d.log" % number), "wb") as log:
        server = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                   "--use-pid-file=no", "--load=module-native-protocol-unix",
                                   "--load=module-null-sink sink_name=game", "--log-target=stderr"],
                                  env=env, stdout=log, stderr=log)
    run.processes.append(server)
    deadline = time.monotonic() + 10
    while subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL).returncode:
        check(time.monotonic() < deadline and server.poll() is None, "the PulseAudio server did not start")
        time.sleep(0.05)
    with open(run.path("capture_%d.raw" % number), "wb") as out:
        run.processes.append(subprocess.Popen(
            ["parec", "--latency-msec=10", "-d", "game.monitor", "--raw", "--format=s16le",
             "--rate=%d" % PULSE_RATE, "--channels=1"], env=env, stdout=out))
    return server


def capture_ms(run, number):
    return os.path.getsize(run.path("capture_%d.raw" % number)) * 1000 // (PULSE_RATE * 2)


def capture_ms_at(run, number, size_ms, when):
    """Where the sink stood, in ms of capture <number>, at the monotonic time <when>, when the
    capture's file held <size_ms>. On a busy machine the recorder can fall behind the sink, and
    the file then holds less than the sink has played; but the sink plays on in real time, so the
    file's size now, less the time since, is also a bound from below. Neither bound is past where
    the sink stood, so the later of them is the nearer, and a sound late against it is as late
    against the sink."""
    return max(size_ms, capture_ms(run, number) - int((time.monotonic() - when) * 1000))


def wait_for_capture_to_keep_up(run, number):
    """Waits, up to 10 s, until capture <number> grows as fast as the sink plays: a recorder that
    fell behind first catches up faster than that, and one held up does not grow at all. Until
    then the file lacks the sound the sink played last."""
    deadline = time.monotonic() + 10
    size, clock = capture_ms(run, number), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        grown, now = capture_ms(run, number), time.monotonic()
        elapsed = (now - clock) * 1000
        if 0.5 * elapsed <= grown - size <= 1.5 * elapsed:
            return
        size, clock = grown, now


def first_loud_ms(run, number):
    """Milliseconds into capture <number> of the first 10 ms block whose peak is above -40 dBFS,
    or -1."""
    with open(run.path("capture_%d.raw" % number), "rb") as f:
        data = f.read()
    block = PULSE_RATE // 100 * 2
    for start in range(0, len(data) - block + 1, block):
        samples = memoryview(data[start:start + block]).cast("h")
        if max(max(samples), -min(samples)) > 328:
            return start // block * 10
    return -1


def recorded_notes(path):
    """The notes recorded so far; none while the file is still being started."""
    try:
        return read_recording(path).notes
    except Failure:
        return []


def scenario_server(run):
    """The default sound path: a player starts Play with no BEATLANES_AUDIO_DRIVER set, through a
    PulseAudio server of the test's own. Its sink hears silence until the first kick and sound
    from it on. The server is killed mid-game: the game plays on and says once that the sound was
    lost. A new server starts: within 2 s the sound is back without restarting the game, said
    once. Escape ends it with status 0."""
    run.start_display()
    runtime, home = run.path("runtime"), run.path("home")
    os.mkdir(runtime, 0o700)
    os.mkdir(home)
    with open(run.path("client.conf"), "w") as f:
        f.write("autospawn = no\n")   # the game must find the server the test starts again
    run.env.update(XDG_RUNTIME_DIR=runtime, HOME=home, PULSE_CLIENTCONFIG=run.path("client.conf"))
    for name in ("PULSE_SERVER", "BEATLANES_AUDIO_DRIVER"):
        run.env.pop(name, None)
    server = start_sound_server(run, 1)
    song = run.path("song.mid")
    game = run.start_game("-windowed", BEATLANES_RECORD_MIDI=song)
    game.wait_for_menu()
    game.choose("Play")
    # The sink's clock is its own: where the capture stands when the game sends its first note
    # (the first kick, 16 beats into play) is found by watching the recording.
    file_at_send, sent_clock = -1, 0.0
    deadline = time.monotonic() + 10
    while file_at_send < 0 and time.monotonic() < deadline:
        if os.path.exists(song) and recorded_notes(song):
            file_at_send, sent_clock = capture_ms(run, 1), time.monotonic()
        time.sleep(0.05)
    check(file_at_send >= 0, "no note sent in ten seconds of play")
    time.sleep(2)
    check(not game.output(), "the game reported a failure with a sound server running: %s" % game.output())
    wait_for_capture_to_keep_up(run, 1)
    heard = first_loud_ms(run, 1)
    check(heard >= 0, "the sink heard nothing in two seconds after the first kick")
    sent_at = capture_ms_at(run, 1, file_at_send, sent_clock)
    offset = heard - sent_at
    check(-150 <= offset <= 1000, "the first sound is %d ms from the first kick (sent at %d ms of the "
          "capture, whose file then held %d; heard at %d)" % (offset, sent_at, file_at_send, heard))

    server.kill()
    server.wait()
    time.sleep(3)
    check(game.alive(), "the game ended when its sound server went away")
    check(game.errors().count("sound output (pulseaudio) was lost") == 1,
          "the loss of the sound is not said exactly once: %s" % game.errors())

    start_sound_server(run, 2)
    time.sleep(3)
    wait_for_capture_to_keep_up(run, 2)
    back = first_loud_ms(run, 2)
    check(0 <= back <= 2000, "no sound within 2 s of the new server (first at %d ms)" % back)
    check(game.errors().count("sound output (pulseaudio) is back") == 1,
          "the return of the sound is not said exactly once: %s" % game.errors())
    game.escape()
    return "first sound %d ms after the first kick was sent; back %d ms after a new server" % (offset, back)


if __name__ == "__main__":
    main(globals())
