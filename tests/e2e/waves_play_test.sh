#!/usr/bin/env bash
# Two minutes of a normal game with the pointer sweeping the lanes, the left button held and the
# right one clicked: waves come and are shot down to the tom fill, both kinds of shot sound, the
# population pays for the power shots, and the HUD's measure count keeps time with the song.
source "$(dirname "$0")/lib.sh"
start_xvfb
export E2E_DIR
export BEATLANES_RECORD_MIDI="$E2E_DIR/song.mid"
start_game
wait_for_window >/dev/null
sleep 0.5
python3 "$(dirname "$0")/waves_e2e.py" play || fail "the game did not play as it should"
xdotool key Escape
wait_game_exit 10
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "play test passed"
