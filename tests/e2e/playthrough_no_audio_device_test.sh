#!/usr/bin/env bash
# The tutorial's play-through with no audio device: ALSA alone is asked for, and there is no card
# for it to open. The failure report is printed with what ALSA answered, the game plays on
# silently for the two minutes of song (the recording shows the song on its beat grid) and ends
# with status 0 after Escape.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playthrough_lib.sh"
start_xvfb
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"

export BEATLANES_AUDIO_DRIVER=alsa
unset BEATLANES_AUDIO_FILE
# On a machine with a sound card, ALSA gets an empty configuration, in which no device exists.
if [ -e /proc/asound/cards ] && grep -q '^ *[0-9]' /proc/asound/cards; then
  : >"$E2E_DIR/no-devices.conf"
  export ALSA_CONFIG_PATH="$E2E_DIR/no-devices.conf"
fi
pt_steer_loosely
pt_start no_audio_device
pt_choose Tutorial
pt_follow_captions ""
pt_check_report MIDI_E_NO_AUDIO_DRIVER
grep -q '^  alsa: ' "$E2E_DIR/game.out" || fail "the report does not say what ALSA answered"
[ -z "$(ls "$E2E_DIR"/*.wav 2>/dev/null)" ] || fail "a WAV was written"
problems=$(pt_grid_problems)
[ -z "$problems" ] || fail "drum steps: $problems"
echo "play-through without an audio device passed"
