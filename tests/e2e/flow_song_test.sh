#!/usr/bin/env bash
# A player starts a game from the menu of the real binary under Xvfb, and the song recording shows
# the song beginning as it should: the seven program changes, silence for the 16 beats the first
# drum invader needs to land, then the kick with the first bass note on both bass channels, and
# from then on every drum step and bass note on the 0.2 s beat grid. The same through "Tutorial"
# starts the tutorial, whose first caption is on screen a second in.
source "$(dirname "$0")/lib.sh"
start_xvfb
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"

# Full screen, the menu holds the pointer's height to 0..153 pixels and spreads that over the
# three items; these heights are the middles of "Tutorial" and "Play".
TUTORIAL_Y=26
PLAY_Y=80
# Every message plays its musical time plus the lead L, fixed here at the longest lead so that the
# recording keeps the grid to the millisecond on a busy machine too. A note played at once (a kill
# early in a beat) plays at its frame's time, up to a slow frame after the moment it stands for.
LEAD_MS=250
GRID_SLACK_MS=2
FRAME_SLACK_MS=34

now_ms() { date +%s%3N; }

# play_through NAME POINTER_Y: chooses the menu item at that pointer height, lets the game run for
# about six seconds with a screenshot one second in, presses Escape. Leaves NAME.csv (the
# recording), NAME.png and NAME.times (click and Escape, wall-clock milliseconds).
play_through() {
  local name=$1 y=$2
  BEATLANES_AUDIO_AHEAD_MS=$LEAD_MS BEATLANES_RECORD_MIDI="$E2E_DIR/$name.mid" BEATLANES_AUDIO_DRIVER=file \
    BEATLANES_AUDIO_FILE="$E2E_DIR/$name.wav" start_game
  wait_for_window >/dev/null
  sleep 1
  # The pointer is captured, so only relative motion reaches the game: up against the top of
  # the menu's range first, then down onto the item.
  xdotool mousemove_relative -- 0 -1000
  sleep 0.3
  xdotool mousemove_relative -- 0 "$y"
  sleep 0.3
  local click; click=$(now_ms)
  xdotool click 1
  sleep 1
  import -window root "$E2E_DIR/$name.png"
  sleep 5.5
  local escape; escape=$(now_ms)
  xdotool key Escape
  wait_game_exit 10
  [ "$GAME_STATUS" = 0 ] || fail "$name: exit status $GAME_STATUS after Escape"
  midicsv "$E2E_DIR/$name.mid" >"$E2E_DIR/$name.csv" || fail "$name: midicsv cannot read the recording"
  echo "$click $escape" >"$E2E_DIR/$name.times"
}

# check_song NAME: the recording against the song's opening; prints what is wrong, if anything.
check_song() {
  local name=$1 click escape
  read -r click escape <"$E2E_DIR/$name.times"
  awk -F', *' -v since_click=$((escape - click)) -v slack="$GRID_SLACK_MS" -v lead="$LEAD_MS" \
    -v frame_slack="$FRAME_SLACK_MS" '
    function fold(d) { d = d % 200; if (d > 100) d -= 200; if (d < -100) d += 200; return d }
    function bad(what) { print what; failed = 1 }
    BEGIN { notes = 0; failed = 0 }
    $3 == "Program_c" {
      if (notes) bad("program change at " $2 " ms after the first note")
      programs = programs " " $4; last_program = $2
    }
    $3 == "Note_on_c" && $6 > 0 { on_t[notes] = $2; on_ch[notes] = $4; on_key[notes] = $5; notes++ }
    $3 == "End_track" { end_t = $2 }
    END {
      if (programs != " 1 2 3 4 5 10 11") bad("program changes on channels" programs)
      if (notes < 3) { bad("only " notes " notes"); exit 1 }
      first = on_t[0]
      opening = on_ch[0] "/" on_key[0] " " on_ch[1] "/" on_key[1] " " on_ch[2] "/" on_key[2]
      if (opening != "10/36 2/30 1/30") bad("the song opens with " opening)
      if (on_t[2] - first > 2) bad("the first kick and bass notes are " on_t[2] - first " ms apart")
      # Play starts after start-up, and nothing sounds for 16 beats of 0.2 s.
      if (first - last_program < 3200) bad("first note " first - last_program " ms after start-up")
      # Where the click lies on the recording clock: the recording ends as Escape is seen.
      after_click = first - lead - (end_t - since_click)
      if (after_click < 2900 || after_click > 3600) bad("first note about " after_click " ms after the click, not 3200")
      drums = 0
      for (i = 0; i < notes; i++) {
        d = fold(on_t[i] - first)
        step = on_ch[i] == 10 && (on_key[i] == 36 || on_key[i] == 38 || on_key[i] == 42)
        if (step) drums++
        if ((step || on_ch[i] == 1 || on_ch[i] == 2) && (d < -slack || d > slack))
          bad("channel " on_ch[i] " key " on_key[i] " at " on_t[i] " ms is " d " ms off the beat grid")
        # Kill and fall sounds wait for the beat unless they come in its first quarter.
        if (on_ch[i] == 10 && !step && (d < -slack || d > 50 + frame_slack))
          bad("quantized drum note " on_key[i] " at " on_t[i] " ms is " d " ms after a beat")
      }
      if (drums < 3) bad("only " drums " drum steps heard")
      exit failed
    }' "$E2E_DIR/$name.csv"
}

# Fraction of bright pixels in the band where the tutorial's first caption is drawn.
caption_band_brightness() {
  convert "$E2E_DIR/$1.png" -crop 740x70+140+205 +repage -colorspace Gray -threshold 30% -format '%[fx:mean]' info:
}

play_through play "$PLAY_Y"
problems=$(check_song play) || fail "Play: $problems"

play_through tutorial "$TUTORIAL_Y"
problems=$(check_song tutorial) || fail "Tutorial: $problems"

play_band=$(caption_band_brightness play)
tutorial_band=$(caption_band_brightness tutorial)
awk -v p="$play_band" -v t="$tutorial_band" 'BEGIN { exit !(t > 0.08 && p < 0.03) }' ||
  fail "caption band: $tutorial_band bright in the tutorial, $play_band in play (\"Move mouse sideways\" expected only in the tutorial)"
echo "flow song tests passed"
