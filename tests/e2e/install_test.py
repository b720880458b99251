#!/usr/bin/env python3
"""The game as it is installed: cmake --install, the Debian package, and what desktops and
package tools read besides the game."""
import fcntl
import glob
import gzip
import os
import re
import shutil
import subprocess
import time

from game_driver import Skip, check, keep, main
from picture_test import menu_problems

ICON_SIZES = (16, 32, 48, 64, 128, 256)


def version():
    with open(os.path.join(os.environ["SOURCE_DIR"], "CMakeLists.txt")) as f:
        return re.search(r"^project\(beatlanes VERSION ([0-9.]*)", f.read(), re.M).group(1)


def sh(*args, **kw):
    """Runs a command; its standard output and error together in .stdout."""
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def said(*args):
    """What a command prints on standard output alone."""
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.strip()


def show_menu(run, binary, name, cwd=None):
    """Starts the installed game from a directory that has nothing of the game's; the menu must
    show its items over the Earth (so the pictures and the font were found); Escape."""
    if not run.display:
        run.start_display()
    game = run.start_game(name=name, binary=binary, cwd=cwd, BEATLANES_DATA=None, BEATLANES_AUDIO_DRIVER="file",
                          BEATLANES_AUDIO_FILE=run.path(name + ".wav"))
    game.wait_for_menu()
    time.sleep(1)
    menu = run.grab(name)
    keep(menu, name)
    problems = menu_problems(menu)
    check(not problems, "%s: %s (the pictures or the font were not found?)" % (name, "; ".join(problems)))
    game.escape(10)
    return game


def scenario_prefix(run):
    """cmake --install puts the game, its pictures and SoundFont, a desktop entry, the icon at
    each size, the AppStream component and the manual page under the chosen prefix, and the
    installed game finds its pictures from any working directory."""
    prefix = run.path("prefix")
    done = sh("cmake", "--install", os.environ["BUILD_DIR"], "--prefix", prefix)
    check(done.returncode == 0, "install failed: " + done.stdout[-2000:])
    wanted = ["bin/beatlanes", "share/applications/beatlanes.desktop", "share/man/man6/beatlanes.6.gz",
              "share/beatlanes/data/font1.png", "share/beatlanes/data/earth2.jpg", "share/beatlanes/data/crate.png"]
    wanted += ["share/icons/hicolor/%dx%d/apps/beatlanes.png" % (s, s) for s in ICON_SIZES]
    # The SoundFont cut from the installed one at build time, when there was one to cut.
    if os.path.isfile(os.path.join(os.environ["BEATLANES_DATA"], "sounds.sf2")):
        wanted.append("share/beatlanes/data/sounds.sf2")
    for f in wanted:
        check(os.path.isfile(os.path.join(prefix, f)), "missing " + f)
    check(glob.glob(os.path.join(prefix, "share/metainfo/*.metainfo.xml")), "no AppStream component")
    for size in (16, 256):
        icon = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/beatlanes.png" % (size, size))
        shown = said("identify", "-format", "%wx%h", icon)
        check(shown == "%dx%d" % (size, size), "the %dx%d icon is %s" % (size, size, shown))
    check(not os.path.exists(os.path.join(prefix, "share/beatlanes/data/.art-stamp")), "build bookkeeping installed")
    check(not glob.glob(os.path.join(prefix, "share/beatlanes/data/beatlanes*")), "icons installed among the pictures")
    desktop = os.path.join(prefix, "share/applications/beatlanes.desktop")
    with open(desktop) as f:
        check(re.search(r"^Exec=beatlanes$", f.read(), re.M), "desktop entry has no Exec")
    if shutil.which("desktop-file-validate"):
        done = sh("desktop-file-validate", desktop)
        check(done.returncode == 0, "desktop entry invalid: " + done.stdout)
    os.mkdir(run.path("elsewhere"))
    show_menu(run, os.path.join(prefix, "bin/beatlanes"), "installed", cwd=run.path("elsewhere"))


def scenario_metadata(run):
    """The desktop entry, the AppStream component and the manual page, as the build makes them,
    pass their own validators without a complaint."""
    source, build = os.environ["SOURCE_DIR"], os.environ["BUILD_DIR"]
    complaints = sh("desktop-file-validate", os.path.join(source, "app/desktop/beatlanes.desktop")).stdout
    check(not complaints, "the desktop entry does not validate: " + complaints)

    components = glob.glob(os.path.join(build, "*.metainfo.xml"))
    check(len(components) == 1, "expected one AppStream component in %s: %s" % (build, components))
    done = sh("appstreamcli", "validate", "--no-net", components[0])
    check(done.returncode == 0, "the AppStream component does not validate: " + done.stdout)
    with open(components[0]) as f:
        component = f.read()
    check('<launchable type="desktop-id">beatlanes.desktop</launchable>' in component,
          "the component does not name the desktop entry")
    check('<release version="%s"' % version() in component, "the component has no release %s" % version())
    check(component.count("<caption>") == 2, "the component should show the two screenshots with captions")

    # The manual page: groff's every warning, mandoc's lint, and man itself as lintian runs it.
    page = os.path.join(source, "docs/beatlanes.6")
    complaints = sh("groff", "-ww", "-man", "-z", page).stdout
    check(not complaints, "groff warns about the manual page: " + complaints)
    done = sh("mandoc", "-T", "lint", "-W", "warning", page)
    check(done.returncode == 0, "mandoc finds faults in the manual page: " + done.stdout)
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    complaints = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    check(not complaints, "man warns about the manual page: " + complaints)
    with open(page, "rb") as f, gzip.open(os.path.join(build, "beatlanes.6.gz")) as g:
        check(f.read() == g.read(), "the installed manual page is not docs/beatlanes.6")
    with open(page) as f:
        sections = set(re.findall(r'^\.SH "?([^"\n]*)"?$', f.read(), re.M))
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONTROLS", "ENVIRONMENT", "FILES",
                    "EXIT STATUS", "DIAGNOSTICS"):
        check(section in sections, "the manual page has no %s section" % section)


def scenario_package(run):
    """The Debian package as a player meets it: built as `make package` builds it, clean for
    lintian, installed with apt, started from PATH in a directory that has nothing of the game's,
    showing the menu over the Earth and ending with Escape, then purged without leaving a file
    behind. It installs into the system, so it runs only as root (as CI does)."""
    if os.getuid() != 0:
        raise Skip("the package test installs into the system; run it as root (as CI does)")
    if not (shutil.which("apt-get") and shutil.which("dpkg")):
        raise Skip("not a Debian system")
    # Two checkouts tested on one machine would install and purge the same package under each other.
    lock = open("/var/lock/beatlanes-package-test.lock", "w")
    deadline = time.monotonic() + 600
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            break
        except BlockingIOError:
            check(time.monotonic() < deadline, "another package test held the machine for 10 minutes")
            time.sleep(1)
    if "installed" in said("dpkg-query", "-W", "-f=${Status}", "beatlanes"):
        raise Skip("beatlanes is already installed here; this test would replace and purge it, so it leaves it alone")
    source, build = os.environ["SOURCE_DIR"], os.environ["BUILD_DIR"]

    # ---- build, as make package does, into a tree of its own kept between runs ----
    done = sh(os.path.join(source, "scripts/package.sh"), os.path.join(build, "package-test"), run.dir,
              env=dict(os.environ, JOBS="2"))
    check(done.returncode == 0, "building the package failed: " + done.stdout[-3000:])
    arch = said("dpkg", "--print-architecture")
    deb = run.path("beatlanes_%s_%s.deb" % (version(), arch))
    check(done.stdout.splitlines()[-1] == deb, "expected %s, the build said: %s" % (deb, done.stdout.splitlines()[-1]))

    # ---- what the package says of itself ----
    field = lambda name: said("dpkg-deb", "-f", deb, name)
    check("%s %s" % (field("Package"), field("Version")) == "beatlanes " + version(), "wrong name or version")
    check(field("Section") == "games", "section is not games")
    depends = field("Depends")
    for needed in ("fluid-soundfont-gm", "libfluidsynth3", "libglfw3", "libc6"):
        check(re.search(r"\b%s\b" % re.escape(needed), depends), "Depends lacks %s: %s" % (needed, depends))
    logged = said("dpkg-parsechangelog", "-l", os.path.join(source, "packaging/changelog"), "-S", "Version")
    check(logged == version(), "the changelog's last entry is %s, the game is %s" % (logged, version()))
    contents = [l.split()[5][1:].rstrip("/") for l in said("dpkg-deb", "-c", deb).splitlines()]
    contents = [c for c in contents if c]
    wanted = ["/usr/games/beatlanes", "/usr/share/games/beatlanes/font1.png", "/usr/share/games/beatlanes/earth2.jpg",
              "/usr/share/applications/beatlanes.desktop", "/usr/share/man/man6/beatlanes.6.gz",
              "/usr/share/doc/beatlanes/copyright", "/usr/share/doc/beatlanes/changelog.gz"]
    wanted += ["/usr/share/icons/hicolor/%dx%d/apps/beatlanes.png" % (s, s) for s in ICON_SIZES]
    for f in wanted:
        check(f in contents, "the package lacks " + f)
    check(any(re.fullmatch(r"/usr/share/metainfo/.*\.metainfo\.xml", c) for c in contents),
          "the package has no AppStream component")
    outside = [c for c in contents if re.match(r"/usr/(bin|share/beatlanes)(/|$)", c)]
    check(not outside, "files outside the games layout: %s" % outside)

    # Errors fail the test; warnings and notes are shown (the README lists those left and why).
    done = sh("lintian", "--fail-on", "error", "--display-info", deb)
    print("\n".join(l for l in done.stdout.splitlines() if "running with root privileges" not in l))
    check(done.returncode == 0, "lintian reports errors")

    # ---- install, remembering which of the package's paths were there before ----
    before = {c for c in contents if os.path.lexists(c)}
    apt_log = run.path("apt.log")

    def apt(*args):
        with open(apt_log, "a") as log:
            return subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=300", "-y", *args], cwd=run.dir, stdout=log,
                                  stderr=subprocess.STDOUT, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))

    def apt_tail():
        with open(apt_log) as f:
            return "".join(f.readlines()[-30:])

    try:
        check(apt("install", "./" + os.path.basename(deb)).returncode == 0, "apt-get install failed: " + apt_tail())
        listed = [l for l in said("dpkg", "-L", "beatlanes").splitlines() if l != "/."]

        # ---- play it from PATH, in a directory that has nothing of the game's ----
        # Root's PATH on Debian lacks /usr/games, which every player's login has.
        path = os.environ.get("PATH", "")
        if "/usr/games" not in path.split(":"):
            path += ":/usr/games"
        found = shutil.which("beatlanes", path=path)
        check(found == "/usr/games/beatlanes", "PATH finds %s" % found)
        answer = said(found, "--version")
        check(answer == "beatlanes " + version(), "--version says: " + answer)
        elsewhere = run.path("elsewhere")
        os.mkdir(elsewhere)
        game = show_menu(run, found, "package_menu", cwd=elsewhere)
        check("MIDI_E_" not in game.output(), "the installed game found no sound: " + game.output())
        check(not os.listdir(elsewhere), "the game left files in its working directory: %s" % os.listdir(elsewhere))

        # ---- purge: nothing the package listed may remain, but what was there before ----
        check(apt("purge", "beatlanes").returncode == 0, "apt-get purge failed: " + apt_tail())
    finally:
        if sh("dpkg-query", "-W", "beatlanes").returncode == 0:
            apt("purge", "beatlanes")
    status = said("dpkg-query", "-W", "-f=${db:Status-Status}", "beatlanes")
    check(status in ("", "not-installed"), "after the purge dpkg still has beatlanes " + status)
    left = [p for p in listed if os.path.lexists(p) and p not in before]
    check(not left, "purging left behind: %s" % left)
    return os.path.basename(deb)


if __name__ == "__main__":
    main(globals())
