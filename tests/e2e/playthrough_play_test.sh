#!/usr/bin/env bash
# The same session as the tutorial's play-through, through "Play" in a window ("-windowed"): two
# minutes of song with the pointer sweeping the lanes and the buttons tapped and held at the
# moments the tutorial would say so, screenshots at those moments, Escape. A normal game shows no
# captions; the WAV is silent until the first drum step and every drum step is heard; the drum
# steps keep to the beat grid; the game ended with status 0 and printed nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playthrough_lib.sh"
start_xvfb
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"

export BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$E2E_DIR/play.wav"
PT_WINDOWED=1
pt_steer_loosely   # the captions are looked for only to find none: no need to catch each one
pt_start play -windowed
pt_choose Play
pt_follow_captions grab
[ ! -s "$E2E_DIR/game.out" ] || fail "the game printed: $(cat "$E2E_DIR/game.out")"

seen=$(pt_captions_seen)
pt_keep caption_16 playthrough_play_both_buttons
[ -z "$seen" ] || fail "Play showed tutorial captions: $seen"
problems=$(pt_grid_problems)
[ -z "$problems" ] || fail "Play drum steps: $problems"
problems=$(pt_wav_problems "$BEATLANES_AUDIO_FILE")
[ -z "$problems" ] || fail "Play sound: $problems"
echo "play play-through passed"
