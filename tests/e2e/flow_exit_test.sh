#!/usr/bin/env bash
# Choosing "Exit" on the menu of the real binary ends it at once with status 0, and the song
# recording is complete: the program changes of start-up, no note, and the end of the track.
source "$(dirname "$0")/lib.sh"
start_xvfb
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"

EXIT_Y=133  # middle of "Exit" in the full-screen menu's pointer range 0..153

BEATLANES_RECORD_MIDI="$E2E_DIR/song.mid" BEATLANES_AUDIO_DRIVER=file \
  BEATLANES_AUDIO_FILE="$E2E_DIR/song.wav" start_game
wait_for_window >/dev/null
sleep 1
# Only relative motion reaches the captured pointer: to the top of the range, then down.
xdotool mousemove_relative -- 0 -1000
sleep 0.3
xdotool mousemove_relative -- 0 "$EXIT_Y"
sleep 0.3
xdotool click 1
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after \"Exit\""

midicsv "$E2E_DIR/song.mid" >"$E2E_DIR/song.csv" || fail "midicsv cannot read the recording"
[ "$(grep -c ', Program_c,' "$E2E_DIR/song.csv")" = 7 ] || fail "expected the seven program changes"
grep -q ', Note_on_c,' "$E2E_DIR/song.csv" && fail "a note was played on the menu"
grep -q ', End_track' "$E2E_DIR/song.csv" || fail "the recording has no end of track"
echo "flow exit test passed"
