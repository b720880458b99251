#!/usr/bin/env bash
# The game's sound level: two minutes of busy play (power shots held, weak shots, kills, slow
# time) rendered by the game's own synthesizer settings, measured as EBU R 128 integrated loudness
# and true peak with ffmpeg. The target: -20 +-2 LUFS, true peak at most -1 dBTP.
#
#   bench/sound_level.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: bench/sound_level.sh BUILD_DIR [SECONDS]}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/sound_level" "$dir/busy.wav" "${2:-120}"
ffmpeg -hide_banner -nostats -i "$dir/busy.wav" -af ebur128=peak=true -f null - 2>"$dir/ebur128.log"
integrated=$(awk '/Integrated loudness:/ {f = 1} f && /I:/ {print $2; exit}' "$dir/ebur128.log")
peak=$(awk '/True peak:/ {f = 1} f && /Peak:/ {print $2; exit}' "$dir/ebur128.log")
echo "integrated loudness $integrated LUFS, true peak $peak dBTP (target -20 +-2 LUFS, at most -1 dBTP)"
awk -v i="$integrated" -v p="$peak" 'BEGIN { exit !(i >= -22 && i <= -18 && p <= -1) }' ||
  { echo "sound level outside the target"; exit 1; }
