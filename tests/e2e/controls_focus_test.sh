#!/usr/bin/env bash
# In play another window takes the focus: the game pauses with "Paused" on screen and sounds
# nothing until the focus is back and a click goes on; then the song and the shots go on.
source "$(dirname "$0")/lib.sh"
start_xvfb
export E2E_DIR
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"
python3 "$(dirname "$0")/controls_e2e.py" focus || fail "see above"
echo "focus test passed"
