#!/usr/bin/env python3
"""Starting and leaving the real game: the command line, the window, no display, the menu's Exit."""
import os
import re
import subprocess

from game_driver import check, main, read_recording


def run_plain(*args, stdout=None):
    """The binary without a display: (status, standard output, standard error)."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    done = subprocess.run([os.environ["BEATLANES_BIN"], *args], env=env, stdin=subprocess.DEVNULL,
                          stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return done.returncode, done.stdout or "", done.stderr


def scenario_window_modes(run):
    """A player starts the game with no option, -windowed, or both options in either order: the
    last one counts. Full screen the window covers the 1024x768 screen and bypasses the (absent)
    window manager; windowed it is a normal 1024x768 window; the screen keeps its mode. Escape
    ends it with status 0."""
    run.start_display()
    for args, fullscreen in [((), True), (("-windowed",), False), (("-windowed", "-fullscreen"), True),
                             (("-fullscreen", "-windowed"), False)]:
        game = run.start_game(*args, name="game_" + "".join(args).replace("-", "_"))
        game.wait_for_menu()
        size, override = game.geometry()
        check(size == "1024x768", "window is %s with %s" % (size, args))
        check(override == fullscreen, "expected a %s window with %s"
              % ("full-screen" if fullscreen else "normal", args))
        root = subprocess.run(["xwininfo", "-root"], check=True, stdout=subprocess.PIPE, text=True).stdout
        screen = "x".join(re.search(r"%s: *(\d+)" % k, root).group(1) for k in ("Width", "Height"))
        check(screen == "1024x768", "the screen is %s with %s: its mode was changed" % (screen, args))
        game.escape(5)


def scenario_no_display(run):
    """Started where there is no display at all, the game says why on standard error in one
    clear line and ends with status 1."""
    status, _, err = run_plain()
    check(status == 1, "exit status %s without a display" % status)
    check(re.search(r"^beatlanes: cannot start the window system: ", err, re.M), "no clear message: %r" % err)


def scenario_options(run):
    """The command line without a display: --help and -h print the usage (the options, the
    controls and every environment variable the game reads) and end with 0, --version prints the
    project's version, an unknown option is named on standard error with a hint and ends with 2,
    and help that cannot be written is a failure."""
    source = os.environ["SOURCE_DIR"]
    read_by_game = set()
    for part in ("app", "music", "game", "models", "render"):
        for root, _, files in os.walk(os.path.join(source, part)):
            for name in files:
                with open(os.path.join(root, name), errors="replace") as f:
                    read_by_game.update(re.findall(r'"(BEATLANES_[A-Z_]+)"', f.read()))
    check(read_by_game, "found no environment variable in the source")
    with open(os.path.join(source, "docs", "beatlanes.6")) as f:
        manual = f.read()
    for option in ("--help", "-h"):
        status, out, err = run_plain(option)
        check(status == 0, "%s: status %s" % (option, status))
        check(not err, "%s wrote to standard error: %s" % (option, err))
        check(re.search(r"^Usage: beatlanes \[-windowed \| -fullscreen\]", out, re.M), "%s: no usage line" % option)
        for word in ("-windowed", "-fullscreen", "--version", "Escape"):
            check(word in out, "%s does not mention %s" % (option, word))
        for variable in sorted(read_by_game):
            check(re.search(r"\b%s\b" % variable, out), "%s does not mention %s" % (option, variable))
            check(re.search(r"\b%s\b" % variable, manual), "the manual page does not mention %s" % variable)
        check(len(out.splitlines()) <= 40, "%s is longer than a screen" % option)

    with open(os.path.join(source, "CMakeLists.txt")) as f:
        version = re.search(r"^project\(beatlanes VERSION ([0-9.]*)", f.read(), re.M).group(1)
    status, out, _ = run_plain("--version")
    check(status == 0, "--version: status %s" % status)
    check(out == "beatlanes %s\n" % version, "--version says %r, not beatlanes %s" % (out, version))

    # Unknown options, whole words only, wherever they stand; nothing on standard output.
    for args in (["-Windowed"], ["--windowed"], ["-windowed", "-bogus"], ["--help", "extra"]):
        status, out, err = run_plain(*args)
        check(status == 2, "%s: status %s, not 2" % (args, status))
        check(not out, "%s wrote to standard output" % args)
        check(err.splitlines() == ["beatlanes: unknown option '%s'" % args[-1],
                                   "Try 'beatlanes --help' for more information."], "%s: %r" % (args, err))

    with open("/dev/full", "w") as full:
        status, _, _ = run_plain("--help", stdout=full)
    check(status == 1, "help written to a full disk: status %s, not 1" % status)


def scenario_menu_exit(run):
    """A player chooses "Exit" on the menu: the game ends at once with status 0, and the song
    recording is complete: the seven program changes of start-up, no note, the end of the track."""
    run.start_display()
    os.symlink(os.environ["BEATLANES_DATA"], run.path("data"))
    game = run.start_game(BEATLANES_RECORD_MIDI=run.path("song.mid"), BEATLANES_AUDIO_DRIVER="file",
                          BEATLANES_AUDIO_FILE=run.path("song.wav"))
    game.wait_for_menu()
    game.choose("Exit")
    status = game.wait_exit(5)
    check(status == 0, "exit status %s after \"Exit\"" % status)
    song = read_recording(run.path("song.mid"))
    check(len(song.programs) == 7, "expected the seven program changes, got %d" % len(song.programs))
    check(not song.kinds("Note_on_c"), "a note was played on the menu")
    check(song.end is not None, "the recording has no end of track")


if __name__ == "__main__":
    main(globals())
