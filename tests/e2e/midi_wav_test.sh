#!/usr/bin/env bash
# BEATLANES_AUDIO_DRIVER=file: the real binary writes its sound to the WAV named by
# BEATLANES_AUDIO_FILE, at 44100 Hz, in step with the wall clock, complete once Escape ends it,
# and the notes of play (power shots while the left button is held) are in it.
source "$(dirname "$0")/lib.sh"
start_xvfb

wav="$E2E_DIR/sound.wav"
started=$(date +%s%N)
BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$wav" start_game -windowed
wait_for_window >/dev/null
sleep 0.5
xdotool mousemove_relative -- 0 107 click 1  # "Play", just below "Tutorial" where the menu opens
sleep 0.3
xdotool mousedown 1
sleep 1.5
xdotool mouseup 1
xdotool key Escape
wait_game_exit 5
ended=$(date +%s%N)
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
[ ! -s "$E2E_DIR/game.out" ] || fail "a failure was reported with the file driver"
[ -s "$wav" ] || fail "no WAV file was written"

field() { od -An -t"$2" -j"$1" -N"$3" "$wav" | tr -d ' '; }
[ "$(head -c4 "$wav")" = RIFF ] && [ "$(dd if="$wav" bs=1 skip=8 count=4 2>/dev/null)" = WAVE ] ||
  fail "not a WAV file"
[ "$(field 24 u4 4)" = 44100 ] || fail "sample rate $(field 24 u4 4), not 44100"
channels=$(field 22 u2 2) bits=$(field 34 u2 2)
bytes_per_second=$((44100 * channels * bits / 8))
[ "$(dd if="$wav" bs=1 skip=36 count=4 2>/dev/null)" = data ] || fail "no data chunk where expected"
data=$(field 40 u4 4)
[ "$data" -gt 0 ] || fail "the data length was never written: the file was not completed"
[ "$data" -le $(( $(stat -c %s "$wav") - 44 )) ] || fail "data length $data runs past the file"
# The driver keeps pace with real time: the sound is about as long as the game ran, not longer.
sound_ms=$(( data * 1000 / bytes_per_second ))
run_ms=$(( (ended - started) / 1000000 ))
[ "$sound_ms" -ge 1500 ] || fail "only $sound_ms ms of sound in a run of $run_ms ms"
[ "$sound_ms" -le $(( run_ms + 200 )) ] || fail "$sound_ms ms of sound in a run of only $run_ms ms"
# Silence on the menu; the power shots well above it (16-bit samples; 1000 is -30 dBFS).
loudest=$(od -An -v -td2 -w2 -j44 "$wav" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
[ "$loudest" -gt 1000 ] || fail "the WAV is silent or nearly so (loudest sample $loudest)"
echo "MIDI WAV test passed ($sound_ms ms of sound in $run_ms ms, loudest sample $loudest)"
