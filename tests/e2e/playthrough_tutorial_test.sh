#!/usr/bin/env bash
# A newcomer's first session with the real binary under Xvfb: started with no option (full
# screen), "Tutorial" chosen, every caption read and followed for two minutes of song (sweeping
# across the lanes, power shots, weak shots, each button held, then both), Escape. The song goes
# to a WAV through FluidSynth's file driver and into a recording. Afterwards: every caption was on
# screen in its turn, where and as wide as it is drawn; the WAV is silent until the first drum
# step and every drum step is heard; the drum steps keep to the beat grid; the game ended with
# status 0 and printed nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playthrough_lib.sh"
start_xvfb
ln -s "$BEATLANES_DATA" "$E2E_DIR/data"

export BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$E2E_DIR/tutorial.wav"
pt_start tutorial
pt_choose Tutorial
pt_follow_captions grab
[ ! -s "$E2E_DIR/game.out" ] || fail "the game printed: $(cat "$E2E_DIR/game.out")"

problems=$(pt_caption_problems)
pt_keep caption_0 playthrough_tutorial_first_caption
pt_keep caption_16 playthrough_tutorial_late_caption
[ -z "$problems" ] || fail "Tutorial captions: $problems"
problems=$(pt_grid_problems)
[ -z "$problems" ] || fail "Tutorial drum steps: $problems"
problems=$(pt_wav_problems "$BEATLANES_AUDIO_FILE")
[ -z "$problems" ] || fail "Tutorial sound: $problems"
echo "tutorial play-through passed"
