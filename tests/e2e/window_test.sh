#!/usr/bin/env bash
# The real binary opens its window full screen or windowed as asked, and Escape ends it cleanly.
source "$(dirname "$0")/lib.sh"
start_xvfb

check_run() {
  local expect_fullscreen=$1; shift
  start_game "$@"
  local id; id=$(wait_for_window)
  sleep 0.5
  [ "$(window_geometry "$id")" = "1024x768" ] || fail "window is $(window_geometry "$id") with '$*'"
  local root_size; root_size=$(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  if [ "$expect_fullscreen" = yes ]; then
    # Without a window manager GLFW's full-screen window bypasses the manager and covers the screen.
    window_is_override_redirect "$id" || fail "expected a full-screen window with '$*'"
  else
    window_is_override_redirect "$id" && fail "expected a normal window with '$*'"
  fi
  [ "$root_size" = "1024x768" ] || fail "screen is $root_size"
  xdotool key Escape
  wait_game_exit 5
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape with '$*'"
}

check_run yes
check_run no -windowed
check_run yes -windowed -fullscreen
check_run no -fullscreen -windowed
echo "window tests passed"
