#!/usr/bin/env bash
# The tutorial's first caption as a player sees it, from screenshots of the real game: "Move mouse
# sideways" glows over the field in the first two seconds and has faded out by the fourth.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/picture_lib.sh"
start_xvfb
start_game
wait_for_window >/dev/null
sleep 1

point_at_menu_item Tutorial
click
started=$(date +%s%N)

# The caption's letters: blue glyphs inside a white glow, at most three quarters opaque over the
# dark sky. The band is its left part, "Move mo", clear of the lanes' far end.
caption_pixels() { count_where "$1" 130 205 220 70 'b > 0.25 && b > r + 0.1'; }
milliseconds_since_start() { echo $(( ($(date +%s%N) - started) / 1000000 )); }

sleep 0.8
early=$(grab caption)
early_at=$(milliseconds_since_start)
sleep 3.2
late=$(grab caption_gone)
late_at=$(milliseconds_since_start)
keep "$early" picture_tutorial_caption >/dev/null
keep "$late" picture_tutorial_caption_gone >/dev/null

[ "$early_at" -lt 2000 ] || fail "first screenshot came late, at $early_at ms"
[ "$late_at" -gt 3600 ] || fail "second screenshot came early, at $late_at ms"
shown=$(caption_pixels "$early")
gone=$(caption_pixels "$late")
[ "$shown" -gt 1500 ] || fail "\"Move mouse sideways\" not on screen at $early_at ms ($shown caption pixels)"
[ "$gone" -lt $((shown / 10)) ] || fail "caption still on screen at $late_at ms ($gone against $shown pixels)"

xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "tutorial caption passed; screenshots in $ARTIFACTS"
