#!/usr/bin/env bash
# The real game played from the keyboard alone: Down and Enter choose "Play", the arrows step the
# cannon to a lane, Space holds power shots of that lane's note on even beats, X weak-shot chords.
source "$(dirname "$0")/lib.sh"
start_xvfb
export E2E_DIR
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"
python3 "$(dirname "$0")/controls_e2e.py" keyboard || fail "the keyboard did not play the game"
echo "keyboard test passed"
