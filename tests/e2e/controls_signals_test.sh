#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end a game as Escape does: exit status 0, the song recording ends
# with its end of track, and the WAV is complete.
source "$(dirname "$0")/lib.sh"
start_xvfb
export E2E_DIR
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"
python3 "$(dirname "$0")/controls_e2e.py" signals || fail "see above"
echo "signals test passed"
