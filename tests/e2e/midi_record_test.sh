#!/usr/bin/env bash
# BEATLANES_RECORD_MIDI: the real binary records the song it plays to a MIDI file that midicsv
# reads: the seven program changes in order from start-up on, then what play sends, with one
# tick a millisecond. Also when the synthesizer could not start, and also when the game is
# killed instead of ending normally.
source "$(dirname "$0")/lib.sh"
start_xvfb

song="$E2E_DIR/song.mid"
csv="$E2E_DIR/song.csv"

read_song() {
  midicsv "$song" >"$csv" 2>"$E2E_DIR/midicsv.err" || { cat "$E2E_DIR/midicsv.err"; fail "midicsv cannot read the recording ($1)"; }
  grep -q '^0, 0, Header, 0, 1, 500$' "$csv" || fail "not format 0 with one track at 500 ticks a quarter ($1)"
  grep -q '^1, 0, Tempo, 500000$' "$csv" || fail "no tempo of 500000 us a quarter ($1)"
  tail -n2 "$csv" | head -n1 | grep -q ', End_track$' || fail "the track does not end ($1)"
  local programs
  programs=$(awk -F', ' '$3 == "Program_c" {printf "%s:%s ", $4, $5}' "$csv")
  [ "$programs" = "1:0 2:1 3:2 4:2 5:3 10:4 11:5 " ] || fail "program changes '$programs' ($1)"
  # They are the first messages of the song.
  [ "$(awk -F', ' '$1 == 1 && $3 != "Start_track" && $3 != "Tempo" {print $3; exit}' "$csv")" = Program_c ] ||
    fail "something was sent before the program changes ($1)"
}

# A normal run with a working synthesizer: start Play (just below "Tutorial", where the menu
# opens), hold the left button for power shots, then Escape.
BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$E2E_DIR/sound.wav" BEATLANES_RECORD_MIDI="$song" \
  start_game -windowed
wait_for_window >/dev/null
sleep 1
xdotool mousemove_relative -- 0 107 click 1
sleep 1
xdotool mousedown 1
sleep 2.5
xdotool mouseup 1
sleep 0.5
xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
read_song "file driver"
# Power shots: note 54 + the lane's scale step on channel 3 at velocity 70, ended two beats
# (0.4 s of play, here 400 ticks) later.
shots=$(awk -F', ' '$3 == "Note_on_c" && $4 == 3 && $6 == 70' "$csv" | wc -l)
[ "$shots" -ge 2 ] || fail "only $shots power-shot notes in 2.5 s of holding the button"
awk -F', ' '
  $3 == "Note_on_c"  && $4 == 3 { on[$5] = $2 }
  $3 == "Note_off_c" && $4 == 3 && ($5 in on) {
    held = $2 - on[$5]; delete on[$5]
    if (held < 300 || held > 500) { print "a power shot held for " held " ticks"; bad = 1 }
    checked++
  }
  END { exit bad || checked < 2 }' "$csv" || fail "power shots do not last about 400 ticks"

# The synthesizer cannot start: the same program changes are recorded.
BEATLANES_SOUNDFONT="$E2E_DIR/missing.sf2" BEATLANES_RECORD_MIDI="$song" start_game -windowed
wait_for_window >/dev/null
sleep 1
xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape without a synthesizer"
grep -q '^MIDI_E_NO_SOUNDFONT: ' "$E2E_DIR/game.out" || fail "no failure report"
read_song "no synthesizer"

# Killed outright, with no chance to finish: the file on disk is still whole.
BEATLANES_SOUNDFONT="$E2E_DIR/missing.sf2" BEATLANES_RECORD_MIDI="$song" start_game -windowed
wait_for_window >/dev/null
sleep 1
kill -KILL "$GAME_PID"
wait_game_exit 5
read_song "killed"

# A recording that cannot be written: one line on standard error, and the game goes on.
BEATLANES_SOUNDFONT="$E2E_DIR/missing.sf2" BEATLANES_RECORD_MIDI="$E2E_DIR/no/such/dir/song.mid" \
  start_game -windowed
wait_for_window >/dev/null
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended when its recording could not be written"
xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS with an unwritable recording"
[ "$(wc -l <"$E2E_DIR/game.err")" = 1 ] || fail "expected one line on standard error"
grep -q "cannot record the song to $E2E_DIR/no/such/dir/song.mid" "$E2E_DIR/game.err" || fail "unclear message"
echo "MIDI recording tests passed"
