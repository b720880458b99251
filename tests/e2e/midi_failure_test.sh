#!/usr/bin/env bash
# A synthesizer that cannot start: the real binary prints the failure report in its fixed layout,
# does not wait for a key (standard input is not a terminal) and plays on silently until Escape.
# Without any override it only ever tries the sound server and the sound card.
source "$(dirname "$0")/lib.sh"
start_xvfb

# The report's lines: a blank line, the code, name and description, the failing call, the line
# number, then one more blank line at the very end.
check_report() {
  local out=$1 name=$2 call=$3
  [ "$(head -c1 "$out" | od -An -c | tr -d ' ')" = '\n' ] || fail "the report does not open with a newline"
  sed -n 2p "$out" | grep -Eq '^Error code: 0x[0-9a-f]{8} $' || fail "no error code line"
  sed -n 3p "$out" | grep -q "^$name: " || fail "no '$name: ' line"
  grep -Eq "^Member function: $call \$" "$out" || fail "no 'Member function: $call ' line"
  [ "$(tail -n 2 "$out" | head -n1 | grep -Ec '^Line: [0-9]+$')" = 1 ] || fail "no line number before the end"
  [ "$(tail -c2 "$out" | od -An -c | tr -d ' ')" = '\n\n' ] || fail "the report does not end with two newlines"
}

missing="$E2E_DIR/no-such-soundfont.sf2"
BEATLANES_SOUNDFONT="$missing" start_game -windowed
wait_for_window >/dev/null
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after the failed start-up"
check_report "$E2E_DIR/game.out" MIDI_E_NO_SOUNDFONT 'findSoundFont\(\)'
grep -qF "$missing" "$E2E_DIR/game.out" || fail "the report does not name the SoundFont it looked for"
grep -q BEATLANES_SOUNDFONT "$E2E_DIR/game.out" || fail "the report does not say which variable to change"
[ ! -s "$E2E_DIR/game.err" ] || fail "unexpected output on standard error"
xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"

# No override: a working sound output prints nothing; a machine without one (as in CI) gets the
# audio report naming the two drivers tried. A WAV file is never written unless asked for.
unset BEATLANES_SOUNDFONT BEATLANES_AUDIO_DRIVER BEATLANES_AUDIO_FILE
start_game -windowed
wait_for_window >/dev/null
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after start-up"
if [ -s "$E2E_DIR/game.out" ]; then
  check_report "$E2E_DIR/game.out" MIDI_E_NO_AUDIO_DRIVER 'new_fluid_audio_driver\(\)'
  grep -q '^  pulseaudio: ' "$E2E_DIR/game.out" || fail "pulseaudio was not tried first"
  grep -q '^  alsa: ' "$E2E_DIR/game.out" || fail "alsa was not tried"
  grep -Eq '^  (file|jack): ' "$E2E_DIR/game.out" && fail "a driver nobody asked for was tried"
fi
xdotool key Escape
wait_game_exit 5
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
[ -z "$(ls "$E2E_DIR"/*.wav 2>/dev/null)" ] || fail "a WAV file was written without being asked for"
echo "MIDI failure tests passed"
