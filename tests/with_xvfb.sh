#!/usr/bin/env bash
# Runs a command under a private Xvfb whose one screen is exactly 1024x768, so that the game's
# full-screen video mode is listed. The display number is chosen by Xvfb itself. Servers started
# at the same moment by other runs on the machine can take the number one is about to lock, and
# it then stops ("Server is already active"): such a start is tried again, up to three times.
set -euo pipefail
dir=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; wait "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$dir"' EXIT
for attempt in 1 2 3; do
  : >"$dir/display"
  exec 3>"$dir/display"
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 200); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$dir/display" ] && break
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  echo "Xvfb did not start (attempt $attempt):"; cat "$dir/xvfb.log"
done
[ -s "$dir/display" ] || exit 1
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
