#!/usr/bin/env bash
# cmake --install puts the game, its pictures and SoundFont, a desktop entry, the icon at each size, the AppStream
# component and the manual page under the chosen prefix, and the installed game finds its pictures
# from any working directory.
source "$(dirname "$0")/lib.sh"
prefix="$E2E_DIR/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 || { cat "$E2E_DIR/install.log"; fail "install failed"; }

for f in bin/beatlanes share/applications/beatlanes.desktop share/man/man6/beatlanes.6.gz \
         share/beatlanes/data/font1.png share/beatlanes/data/earth2.jpg share/beatlanes/data/crate.png \
         share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/beatlanes.png; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
# The SoundFont cut from the installed one at build time, when there was one to cut.
if [ -f "$BEATLANES_DATA/sounds.sf2" ]; then
  [ -f "$prefix/share/beatlanes/data/sounds.sf2" ] || fail "missing share/beatlanes/data/sounds.sf2"
fi
ls "$prefix"/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "no AppStream component"
for size in 16 256; do
  [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/beatlanes.png")" = "${size}x$size" ] ||
    fail "the ${size}x$size icon is not that size"
done
[ -e "$prefix/share/beatlanes/data/.art-stamp" ] && fail "build bookkeeping installed"
ls "$prefix"/share/beatlanes/data/beatlanes* >/dev/null 2>&1 && fail "icons installed among the pictures"
grep -q '^Exec=beatlanes$' "$prefix/share/applications/beatlanes.desktop" || fail "desktop entry has no Exec"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/beatlanes.desktop" || fail "desktop entry invalid"
fi

# The installed game, started from an empty directory, draws the Earth and the menu text: the screen
# is far from black.
start_xvfb
BEATLANES_BIN="$prefix/bin/beatlanes"
export BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$E2E_DIR/out.wav"
start_game -windowed
wait_for_window >/dev/null
sleep 2
import -window root "$E2E_DIR/installed.png"
mean=$(convert "$E2E_DIR/installed.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN{exit !(m > 0.03)}' || fail "installed game shows an almost black screen (mean $mean)"
xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "install test passed"
