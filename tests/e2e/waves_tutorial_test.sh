#!/usr/bin/env bash
# The tutorial played at high speed: the scripted opening wave comes (spinners and their bombs,
# hemis, the slow-time capsule caught in blue lane 5 with its cue note, the pairs), the captions
# glow in their order, the population falls as enemies get through, and the HUD keeps time.
source "$(dirname "$0")/lib.sh"
start_xvfb
export E2E_DIR
export BEATLANES_RECORD_MIDI="$E2E_DIR/song.mid"
start_game
wait_for_window >/dev/null
sleep 0.5
python3 "$(dirname "$0")/waves_e2e.py" tutorial || fail "the tutorial did not play as it should"
xdotool key Escape
wait_game_exit 10
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "tutorial play test passed"
