#!/usr/bin/env bash
# The Debian package as a player meets it: built as `make package` builds it, clean for lintian,
# installed with apt, started from PATH in a directory that has nothing of the game's, showing the
# menu over the Earth and ending with Escape, then purged without leaving a file behind.
# It installs into the system, so it runs only as root (as CI does), one at a time per machine.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/picture_lib.sh"
skip() { echo "SKIPPED: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "the package test installs into the system; run it as root (as CI does)"
command -v apt-get >/dev/null && command -v dpkg >/dev/null || skip "not a Debian system"

# Two checkouts tested on one machine would install and purge the same package under each other.
exec 8>/var/lock/beatlanes-package-test.lock
flock -w 600 8 || fail "another package test held the machine for 10 minutes"
if dpkg-query -W -f='${Status}' beatlanes 2>/dev/null | grep -q 'installed'; then
  skip "beatlanes is already installed here; this test would replace and purge it, so it leaves it alone"
fi

version=$(sed -n 's/^project(beatlanes VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# ---- build, as make package does, into a tree of its own kept between runs ----
JOBS=2 "$SOURCE_DIR/scripts/package.sh" "$BUILD_DIR/package-test" "$E2E_DIR" >"$E2E_DIR/package.log" 2>&1 ||
  { tail -n 40 "$E2E_DIR/package.log"; fail "building the package failed"; }
deb="$E2E_DIR/beatlanes_${version}_$(dpkg --print-architecture).deb"
[ "$(tail -n1 "$E2E_DIR/package.log")" = "$deb" ] || fail "expected $deb, the build said: $(tail -n1 "$E2E_DIR/package.log")"

# ---- what the package says of itself ----
[ "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" = "beatlanes $version" ] || fail "wrong name or version"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fluid-soundfont-gm libfluidsynth3 libglfw3 libc6; do
  grep -qw "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
changelog_version=$(dpkg-parsechangelog -l "$SOURCE_DIR/packaging/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's last entry is $changelog_version, the game is $version"
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||' | grep . >"$E2E_DIR/contents"
for f in /usr/games/beatlanes /usr/share/games/beatlanes/font1.png /usr/share/games/beatlanes/earth2.jpg \
         /usr/share/applications/beatlanes.desktop /usr/share/man/man6/beatlanes.6.gz \
         /usr/share/doc/beatlanes/copyright /usr/share/doc/beatlanes/changelog.gz \
         /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/beatlanes.png; do
  grep -qx "$f" "$E2E_DIR/contents" || fail "the package lacks $f"
done
grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' "$E2E_DIR/contents" || fail "the package has no AppStream component"
if grep -E '^/usr/(bin|share/beatlanes)(/|$)' "$E2E_DIR/contents"; then fail "files outside the games layout"; fi

# Errors fail the test; warnings and notes are shown (the README lists those left and why).
lintian_status=0
lintian --fail-on error --display-info "$deb" >"$E2E_DIR/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$E2E_DIR/lintian.log" || true
[ "$lintian_status" = 0 ] || fail "lintian reports errors"

# ---- install, remembering which of the package's paths were there before ----
while read -r path; do if [ -e "$path" ]; then echo "$path"; fi; done <"$E2E_DIR/contents" >"$E2E_DIR/before"
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y "$@" >>"$E2E_DIR/apt.log" 2>&1; }
purge_on_exit() { dpkg-query -W beatlanes >/dev/null 2>&1 && apt purge beatlanes; e2e_cleanup; }
trap purge_on_exit EXIT
(cd "$E2E_DIR" && apt install "./$(basename "$deb")") || { tail -n 30 "$E2E_DIR/apt.log"; fail "apt-get install failed"; }
dpkg -L beatlanes | grep -vx '/\.' >"$E2E_DIR/listed"

# ---- play it from PATH, in a directory that has nothing of the game's ----
# Root's PATH on Debian lacks /usr/games, which every player's login has.
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
BEATLANES_BIN=$(command -v beatlanes) || fail "beatlanes is not on PATH"
[ "$BEATLANES_BIN" = /usr/games/beatlanes ] || fail "PATH finds $BEATLANES_BIN"
said=$("$BEATLANES_BIN" --version) || fail "--version failed"
[ "$said" = "beatlanes $version" ] || fail "--version says: $said"
mkdir "$E2E_DIR/elsewhere"
E2E_DIR_GAME="$E2E_DIR/elsewhere"
start_xvfb
(cd "$E2E_DIR_GAME" && BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$E2E_DIR/out.wav" \
  exec beatlanes </dev/null >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err") &
GAME_PID=$!
wait_for_window >/dev/null
sleep 2
menu=$(shoot package_menu)
for band in "215 50" "345 46" "472 46"; do  # "Tutorial", "Play", "Exit"
  read -r top height <<<"$band"
  width=$(extent_where "$menu" 0 "$top" 1024 "$height" 'b > 0.75 && r < 0.6 && g < 0.6')
  [ "$width" -gt 150 ] || fail "the installed game's menu lacks an item near row $top (the font was not found?)"
done
read -r r g b <<<"$(region_mean "$menu" 0 0 1024 768)"
[ $((r + g + b)) -gt 20 ] || fail "the installed game shows no Earth behind the menu"
xdotool key Escape
wait_game_exit 10
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
if grep -q 'MIDI_E_' "$E2E_DIR/game.out"; then fail "the installed game found no sound: $(cat "$E2E_DIR/game.out")"; fi
[ "$(ls "$E2E_DIR_GAME")" = "" ] || fail "the game left files in its working directory: $(ls "$E2E_DIR_GAME")"

# ---- purge: nothing the package listed may remain, but what was there before ----
apt purge beatlanes || { tail -n 30 "$E2E_DIR/apt.log"; fail "apt-get purge failed"; }
status=$(dpkg-query -W -f='${db:Status-Status}' beatlanes 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after the purge dpkg still has beatlanes $status"
left=$(while read -r path; do
  if [ -e "$path" ] && ! grep -qxF "$path" "$E2E_DIR/before"; then echo "$path"; fi
done <"$E2E_DIR/listed")
[ -z "$left" ] || fail "purging left behind: $left"
echo "package test passed ($(basename "$deb"))"
