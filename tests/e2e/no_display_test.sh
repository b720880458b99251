#!/usr/bin/env bash
# Without any display the game says why on standard error and exits with status 1.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY
status=0
"$BEATLANES_BIN" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err" || status=$?
[ "$status" = 1 ] || fail "exit status $status without a display"
grep -q '^beatlanes: cannot start the window system: ' "$E2E_DIR/err" || { cat "$E2E_DIR/err"; fail "no clear message"; }
[ "$(wc -l <"$E2E_DIR/err")" -ge 1 ] || fail "empty error output"
echo "no-display test passed"
