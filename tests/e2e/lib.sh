# Shared steps for end-to-end tests of the real game binary under a private Xvfb.
# Source it, then: start_xvfb; start_game [options]; wait_for_window; ...; wait_game_exit.
set -euo pipefail

E2E_DIR=$(mktemp -d)
GAME_PID=""
XVFB_PID=""

e2e_cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $E2E_DIR"; else rm -rf "$E2E_DIR"; fi
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; for f in "$E2E_DIR"/game.out "$E2E_DIR"/game.err; do [ -s "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }; done; exit 1; }

# A private X server whose screen is exactly 1024x768 unless XVFB_SCREEN says otherwise.
start_xvfb() {
  exec 9>"$E2E_DIR/display"
  Xvfb -displayfd 9 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset >"$E2E_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$E2E_DIR/display" ] && break; sleep 0.05; done
  [ -s "$E2E_DIR/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$E2E_DIR/display")"
}

# Starts the game in the background from a scratch directory; standard input is not a terminal.
start_game() {
  (cd "$E2E_DIR" && exec "$BEATLANES_BIN" "$@" </dev/null >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err") &
  GAME_PID=$!
}

# Prints the id of the game's visible window once it is mapped.
wait_for_window() {
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name '^beatlanes$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.05
  done
  fail "no game window within 10 s"
}

# Waits up to $1 seconds for the game to end and leaves its exit status in GAME_STATUS. Call it
# from the test's own shell, not in $(...): only the parent can reap the game.
wait_game_exit() {
  local limit=$(( ${1:-5} * 20 ))
  for _ in $(seq "$limit"); do
    if [ "$(ps -o stat= -p "$GAME_PID" 2>/dev/null | cut -c1)" = Z ] || ! kill -0 "$GAME_PID" 2>/dev/null; then
      GAME_STATUS=0
      wait "$GAME_PID" || GAME_STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.05
  done
  fail "the game did not end within ${1:-5} s"
}

window_geometry() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
window_is_override_redirect() { xwininfo -id "$1" | grep -q 'Override Redirect State: yes'; }
