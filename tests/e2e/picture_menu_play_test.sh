#!/usr/bin/env bash
# The start menu and the first seconds of play as a player sees them, from screenshots of the real
# game: the three items over the Earth with the one under the pointer larger, then the lane field
# with four green lanes and eight blue ones, glowing lines, the cannon and its aiming tube at the
# near end, and the first drum invaders swinging in over the far end.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/picture_lib.sh"
start_xvfb
start_game
wait_for_window >/dev/null
sleep 1

# ---- menu ----
blue_text='b > 0.75 && r < 0.6 && g < 0.6'   # the items' blue letters
# Band through the middle of each item, tall enough for either size: "Tutorial", "Play", "Exit".
item_band() { case "$1" in Tutorial) echo "0 215 1024 50" ;; Play) echo "0 345 1024 46" ;; Exit) echo "0 472 1024 46" ;; esac; }
item_width() { extent_where "$1" $(item_band "$2") "$blue_text"; }

point_at_menu_item Tutorial
menu_tutorial=$(shoot picture_menu_tutorial)
point_at_menu_item Play
menu_play=$(shoot picture_menu_play)

for item in Tutorial Play Exit; do
  width=$(item_width "$menu_play" "$item")
  [ "$width" -gt 150 ] || fail "menu item $item is missing (its letters span $width pixels)"
done
play_small=$(item_width "$menu_tutorial" Play)
play_large=$(item_width "$menu_play" Play)
tutorial_large=$(item_width "$menu_tutorial" Tutorial)
tutorial_small=$(item_width "$menu_play" Tutorial)
# Scales 4.5 against 3.8: the item under the pointer is about 18 % wider.
[ $((play_large * 100)) -gt $((play_small * 110)) ] || fail "Play under the pointer is not larger ($play_large vs $play_small)"
[ $((tutorial_large * 100)) -gt $((tutorial_small * 110)) ] || fail "Tutorial under the pointer is not larger ($tutorial_large vs $tutorial_small)"

# The Earth fills the bottom of the screen behind the menu: blue, and brightly lit.
read -r er eg eb <<<"$(region_mean "$menu_play" 150 660 720 90)"
[ "$eb" -gt "$er" ] && [ "$eb" -gt 50 ] || fail "no Earth behind the menu (mean $er $eg $eb)"

# ---- play ----
click
started=$(date +%s%N)
milliseconds_since_start() { echo $(( ($(date +%s%N) - started) / 1000000 )); }
sleep 0.3
move_pointer -3000 0   # the cannon to the leftmost blue lane, lane 4
sleep 0.7
play_start=$(grab play_start)
# Drum invaders swing in over the far end within the first four seconds: the sky above it, below
# the population count, shows them. Screens are grabbed quickly and looked at afterwards.
grabs=()
while [ "$(milliseconds_since_start)" -lt 3900 ]; do
  grabs+=("$(grab "incoming_${#grabs[@]}")")
  sleep 0.15
done
keep "$play_start" picture_play_start >/dev/null

# Lanes 0 to 3 are the base's, lit green at their near end; the rest the player's, blue.
read -r gr gg gb <<<"$(region_mean "$play_start" 130 505 200 25)"
[ "$gg" -gt "$gb" ] && [ "$gg" -gt "$gr" ] && [ "$gg" -gt 25 ] || fail "green lanes not lit (mean $gr $gg $gb)"
read -r br bg bb <<<"$(region_mean "$play_start" 530 505 360 25)"
[ "$bb" -gt $((bg + 25)) ] && [ "$bb" -gt $((br + 25)) ] || fail "blue lanes not lit (mean $br $bg $bb)"
# Thirteen glowing lines run up the field: count them across it.
for row in 330 450; do
  runs=$(bright_runs "$play_start" "$row")
  [ "$runs" -ge 12 ] && [ "$runs" -le 15 ] || fail "$runs lines cross row $row, expected 13"
done
# The Earth behind play is dimmer than behind the menu.
read -r pr pg pb <<<"$(region_mean "$play_start" 150 690 720 60)"
read -r mr mg mb <<<"$(region_mean "$menu_play" 150 690 720 60)"
[ $((pb * 10)) -lt $((mb * 7)) ] || fail "Earth not dimmed in play ($pb against $mb on the menu)"

# The cannon and its tube stand at the near end of lane 4, and nothing like them at lane 10.
cannon_pixels=$(count_where "$play_start" 330 480 150 140 '(r + g + b) > 1.2')
empty_pixels=$(count_where "$play_start" 800 560 120 60 '(r + g + b) > 1.2')
[ "$cannon_pixels" -gt 400 ] || fail "no cannon at the near end ($cannon_pixels bright pixels)"
[ "$cannon_pixels" -gt $((empty_pixels * 4)) ] || fail "cannon region not brighter than an empty lane end"
# Nothing has reached the sky over the far end yet.
[ "$(count_where "$play_start" 150 105 724 110 '(r + g + b) > 0.6')" -lt 30 ] || fail "sky over the far end not empty at the start"

invaders=0
for screen in "${grabs[@]}"; do
  found=$(count_where "$screen" 150 105 724 110 '(r + g + b) > 0.6')
  if [ "$found" -gt "$invaders" ]; then invaders=$found; best=$screen; fi
  [ "$invaders" -gt 60 ] && break
done
[ "$invaders" -gt 60 ] || fail "no invaders over the far end within four seconds ($invaders pixels)"
keep "$best" picture_play_incoming >/dev/null

# A few seconds of firing from the middle of the blue lanes, kept for people to look at.
move_pointer 600 0
xdotool mousedown 1
sleep 4
shoot picture_play_firing >/dev/null
xdotool mouseup 1

xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "menu and play pictures passed; screenshots in $ARTIFACTS"
