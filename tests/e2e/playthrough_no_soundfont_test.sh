#!/usr/bin/env bash
# The tutorial's play-through with a SoundFont that does not exist: the failure report is
# printed, the game plays on silently for the two minutes of song (the recording shows the song
# on its beat grid) and ends with status 0 after Escape. The synthesizer never starts, so the WAV
# asked for is not written.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playthrough_lib.sh"
start_xvfb
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"

export BEATLANES_SOUNDFONT="$E2E_DIR/no-such-soundfont.sf2"
export BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$E2E_DIR/no_soundfont.wav"
pt_steer_loosely
pt_start no_soundfont
pt_choose Tutorial
pt_follow_captions ""
pt_check_report MIDI_E_NO_SOUNDFONT
[ ! -e "$BEATLANES_AUDIO_FILE" ] || fail "a WAV was written without a synthesizer"
problems=$(pt_grid_problems)
[ -z "$problems" ] || fail "drum steps: $problems"
echo "play-through without a SoundFont passed"
