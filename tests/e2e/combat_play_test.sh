#!/usr/bin/env bash
# A player starts "Play" in the real binary under Xvfb, moves the cannon to the third blue lane,
# holds the left button for ten seconds, then the right button for five, and presses Escape. The
# song recording must show:
# - a power shot on channel 3 on every even beat while the left button is held, 0.4 s apart, all
#   at note 57 (54 plus the lane's scale step, 3);
# - a weak shot on every beat while the right button is held: the chord 61 over 57 on channel 5
#   (the opening's harmony over the lane's own note), and no power shot any more;
# - every kill answered on channel 10 by the next note of the tom fill (a drum invader's kill by
#   the soft 54, which moves the fill on as well), through the beat quantizer;
# - the drums and the bass going on all the while, all of it on the 0.2 s beat grid.
source "$(dirname "$0")/lib.sh"
start_xvfb
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"

PLAY_Y=80           # full screen: the middle of "Play" in the menu's pointer range
LANE_X=330          # full screen: pointer x of lane 6, the third blue lane (256..383)
# Every message plays its musical time plus the lead L: fixed here at the longest lead, so that the
# recording keeps the grid to the millisecond on a busy machine, where frames are slow and L would
# follow them. A note played at once (a kill early in a beat) plays at its frame's time: up to a
# slow frame after the moment it stands for.
LEAD_MS=250
GRID_SLACK_MS=2
FRAME_SLACK_MS=34
export BEATLANES_AUDIO_AHEAD_MS=$LEAD_MS

now_ms() { date +%s%3N; }

song="$E2E_DIR/song.mid"
BEATLANES_RECORD_MIDI="$song" BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$E2E_DIR/sound.wav" start_game
wait_for_window >/dev/null
sleep 1
# The pointer is captured: only relative motion reaches the game.
xdotool mousemove_relative -- 0 -1000
sleep 0.3
xdotool mousemove_relative -- 0 "$PLAY_Y"
sleep 0.3
xdotool click 1
sleep 0.5
xdotool mousemove_relative -- -2000 0   # against the left edge: the first blue lane
sleep 0.3
xdotool mousemove_relative -- "$LANE_X" 0
sleep 0.3
left_down=$(now_ms)
xdotool mousedown 1
sleep 10
left_up=$(now_ms)
xdotool mouseup 1
xdotool mousedown 3
right_down=$(now_ms)
sleep 5
right_up=$(now_ms)
xdotool mouseup 3
sleep 0.5
escape=$(now_ms)
xdotool key Escape
wait_game_exit 10
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
midicsv "$song" >"$E2E_DIR/song.csv" || fail "midicsv cannot read the recording"

# The recording's clock counts milliseconds and ends as Escape is seen; the button times are
# placed on it from there.
problems=$(awk -F', *' -v before_escape_left_down=$((escape - left_down)) \
    -v before_escape_left_up=$((escape - left_up)) -v before_escape_right_down=$((escape - right_down)) \
    -v before_escape_right_up=$((escape - right_up)) -v slack="$GRID_SLACK_MS" \
    -v lead="$LEAD_MS" -v frame_slack="$FRAME_SLACK_MS" '
  function fold(d) { d = d % 200; if (d > 100) d -= 200; if (d < -100) d += 200; return d }
  function bad(what) { if (reported++ < 12) print what; failed = 1 }
  $3 == "Note_on_c" && $6 > 0 { t[n] = $2; ch[n] = $4; key[n] = $5; vel[n] = $6; n++ }
  # The button times are wall-clock moments; a note sent then plays L later.
  $3 == "End_track" { end_t = $2 }
  END {
    if (n == 0) { print "no notes recorded"; exit 1 }
    left_from = end_t - before_escape_left_down + lead; left_to = end_t - before_escape_left_up + lead
    right_from = end_t - before_escape_right_down + lead; right_to = end_t - before_escape_right_up + lead

    # The beat grid, from the first drum step.
    grid = -1
    for (i = 0; i < n; i++)
      if (ch[i] == 10 && (key[i] == 36 || key[i] == 38 || key[i] == 42)) { grid = t[i]; break }
    if (grid < 0) { print "no drum step at all"; exit 1 }
    # The groove builds up: in its first 18 beats only two drum steps have invaders landing. From
    # then on no more than four beats pass without a drum, and no measure without a bass note
    # (a bass note sounds only once an invader carrying it has landed).
    built = grid + 3600
    last_drum = grid; last_bass = -1; drums = 0; basses = 0
    for (i = 0; i < n; i++) {
      d = fold(t[i] - grid)
      on_grid = d >= -slack && d <= slack
      longest = (t[i] > built ? 800 : 2400) + slack
      longest_bass = (t[i] > built ? 1600 : 2400) + slack
      if (ch[i] == 10 && (key[i] == 36 || key[i] == 38 || key[i] == 42)) {
        drums++
        if (!on_grid) bad("drum " key[i] " at " t[i] " ms is " d " ms off the beat grid")
        if (t[i] - last_drum > longest) bad("no drum between " last_drum " and " t[i] " ms")
        last_drum = t[i]
      }
      if (ch[i] == 2) {
        basses++
        if (!on_grid) bad("bass " key[i] " at " t[i] " ms is " d " ms off the beat grid")
        if (last_bass >= 0 && t[i] - last_bass > longest_bass) bad("no bass between " last_bass " and " t[i] " ms")
        last_bass = t[i]
        if (!(i + 1 < n && ch[i + 1] == 1 && key[i + 1] == key[i] && t[i + 1] - t[i] <= 2))
          bad("bass " key[i] " at " t[i] " ms not doubled on channel 1")
      }
    }
    if (end_t + lead - last_drum > 800 + frame_slack) bad("the drums stop " end_t - last_drum " ms before the end")
    if (last_bass < 0 || end_t + lead - last_bass > 1600 + frame_slack) bad("the bass stops before the end")

    # Power shots: every even beat while the left button is held, and only then.
    powers = 0; prev = -1
    for (i = 0; i < n; i++) {
      if (ch[i] != 3) continue
      if (t[i] < left_from - frame_slack || t[i] > left_to + frame_slack) { bad("power shot at " t[i] " ms, outside the left button hold"); continue }
      if (key[i] != 57 || vel[i] != 70) bad("power shot " key[i] "/" vel[i] " at " t[i] " ms, not 57/70")
      gap = prev < 0 ? 400 : t[i] - prev
      # The first may leave at once, early in a beat; every later one leaves on an even beat.
      if (prev >= 0 && (gap < 400 - 2 * slack || gap > 400 + 2 * slack) && !(powers == 1 && gap >= 200 - 2 * slack && gap <= 400 + 2 * slack))
        bad("power shots " gap " ms apart at " t[i] " ms")
      d = fold(t[i] - grid)
      if (powers > 0 && (d < -slack || d > slack)) bad("power shot at " t[i] " ms is " d " ms off the beat grid")
      prev = t[i]; powers++
    }
    if (powers < 22) bad("only " powers " power shots in ten seconds of holding the left button")

    # Weak shots: the chord 61 over 57 on every beat while the right button is held.
    chords = 0; prev = -1
    for (i = 0; i < n; i++) {
      if (ch[i] != 5) continue
      if (!(i + 1 < n && ch[i + 1] == 5 && t[i + 1] - t[i] <= 2)) { bad("weak-shot note " key[i] " at " t[i] " ms without its pair"); continue }
      first = key[i]; second = key[i + 1]; i++
      if (t[i] < right_from - frame_slack || t[i] > right_to + frame_slack) { bad("weak shot at " t[i] " ms, outside the right button hold"); continue }
      if (first != 61 || second != 57 || vel[i] != 60) bad("weak-shot chord " first "+" second " at " t[i] " ms, not 61+57")
      if (prev >= 0 && (t[i] - prev < 200 - 2 * slack || t[i] - prev > 200 + 2 * slack)) bad("weak shots " t[i] - prev " ms apart at " t[i] " ms")
      d = fold(t[i] - grid)
      if (prev >= 0 && (d < -slack || d > slack)) bad("weak shot at " t[i] " ms is " d " ms off the beat grid")
      prev = t[i]; chords++
    }
    if (chords < 20) bad("only " chords " weak shots in five seconds of holding the right button")

    # Kills: the tom fill in order; a drum invader kill plays 54 and moves the fill on too.
    split("50 50 48 48 48 47 47 45 45 41", fill, " ")
    k = 0; kills = 0; toms = 0
    for (i = 0; i < n; i++) {
      if (ch[i] != 10) continue
      tom = vel[i] == 90 && (key[i] == 50 || key[i] == 48 || key[i] == 47 || key[i] == 45 || key[i] == 41)
      soft = key[i] == 54 && vel[i] == 40
      if (!tom && !soft) continue
      if (tom && key[i] != fill[k + 1]) bad("kill " kills + 1 " played " key[i] ", the fill is at " fill[k + 1])
      d = fold(t[i] - grid)
      if (d < -slack || d > 50 + frame_slack) bad("kill sound at " t[i] " ms is " d " ms after a beat")
      k = (k + 1) % 10; kills++; toms += tom
    }
    if (kills < 3) bad("only " kills " kills heard")
    printf "%d drum steps, %d bass notes, %d power shots, %d weak shots, %d kills (%d by the player%s)\n", drums, basses, powers, chords, kills, toms, toms ? "" : " or none"
    exit failed
  }' "$E2E_DIR/song.csv") || fail "$problems"
echo "combat play test passed: $problems"
