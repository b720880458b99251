#!/usr/bin/env bash
# How well the real binary keeps the beat: it plays half a minute of the song under Xvfb with
# Mesa's software renderer, quiet and with every core kept busy, writing its song recording and
# its sound (the file driver's WAV). For each run:
#   - the recording: how far the drum and bass notes lie from the 0.2 s grid, fitted once on the
#     first kick, and how the lead L settled (read from the frame report once a second);
#   - the sound: where each drum and bass note starts in the WAV against an offline rendering of
#     the same recording with every note snapped to the grid (fluidsynth -F, same SoundFont, so
#     that each note's waveform matches and only its place differs), by bench/sound_timing.
#
#   bench/audio_timing_bench.sh BIN DATA SOUND_TIMING [SECONDS]
set -euo pipefail
BIN=$1 DATA=$2 SOUND_TIMING=$3 SECONDS_OF_PLAY=${4:-30}
SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
hogs=()
stop_all() {
  for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
ln -s "$(cd "$DATA" && pwd)" "$work/data"
soundfont=$(ls "$DATA"/*.sf2 2>/dev/null | head -n1 || true)
[ -n "$soundfont" ] || soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2

# play NAME: half a minute of "Play" in a window, nothing pressed but the menu item.
play() {
  local name=$1
  (cd "$work" && BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/$name.wav" \
     BEATLANES_RECORD_MIDI="$work/$name.mid" BEATLANES_FRAME_FILE="$work/$name.frame" \
     exec "$BIN" -windowed </dev/null >/dev/null 2>&1) &
  local game=$!
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name '^beatlanes$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  sleep 1
  xdotool mousemove --window "$id" 512 350 click 1
  : >"$work/$name.leads"
  for _ in $(seq "$SECONDS_OF_PLAY"); do
    sleep 1
    awk '{ print $4, $10 }' "$work/$name.frame" >>"$work/$name.leads"   # song time, lead
  done
  xdotool key Escape
  wait "$game" || true
  midicsv "$work/$name.mid" >"$work/$name.csv"
}

# The recording's drum steps and bass notes: their spread about the grid fitted on the first.
grid_figures() {
  awk -F', *' '
    function fold(d) { d = d % 200; if (d > 100) d -= 200; if (d < -100) d += 200; return d }
    $3 == "Note_on_c" && $6 > 0 && (($4 == 10 && ($5 == 36 || $5 == 38 || $5 == 42)) || $4 == 1 || $4 == 2) {
      if (first == "") first = $2
      d = fold($2 - first); n++; if (d < lo) lo = d; if (d > hi) hi = d
      if (d > 1 || d < -1) off++
    }
    END { printf "recording: %d drum and bass notes, %d more than 1 ms off the grid, from %d to %+d ms\n", n, off, lo, hi }' "$1"
}

lead_figures() {
  awk '{ lead[NR] = $2 } END {
    printf "lead L, once a second from the click:"
    for (i = 1; i <= NR; i++) printf " %g", lead[i]
    print " ms" }' "$1"
}

# The recording made General MIDI (as the README shows), with every drum and bass note snapped to
# the grid of the first kick; its onsets (ms) go to ONSETS.
snapped_reference() {
  local name=$1
  awk -F', ' -v OFS=', ' -v onsets="$work/$name.onsets" '
    BEGIN { split("38 33 80 13 0 14", gm, " ") }
    function song(ch, key) { return (ch == 10 && (key == 36 || key == 38 || key == 42)) || ch == 1 || ch == 2 }
    function snap(t) { return first + 200 * int((t - first) / 200 + (t >= first ? 0.5 : -0.5)) }
    $3 == "Note_on_c" && $6 > 0 && song($4, $5) { if (first == "") first = $2; t = snap($2); start[$4 OFS $5] = t; $2 = t; print t >> onsets }
    $3 == "Note_off_c" && song($4, $5) && (($4 OFS $5) in start) { if ($2 < start[$4 OFS $5]) $2 = start[$4 OFS $5] }
    $3 == "Program_c" { $5 = gm[$5 + 1] }
    $3 ~ /^(Note_on_c|Note_off_c|Program_c)$/ && $4 == 10 { $4 = 9 }
    $3 == "Note_on_c" { on[$4 OFS $5] = $6 > 0 }
    $3 == "Note_off_c" { on[$4 OFS $5] = 0 }
    $3 == "End_track" { for (n in on) if (on[n]) print $1, $2, "Note_off_c", n, 0 }
    { print }' "$work/$name.csv" |
    sort -t, -k1,1n -k2,2n -s | awk -F', ' '$3 == "End_track" { end = $0; next } { print } END { print end }' |
    awk -F', ' '$3 == "End_of_file" { eof = $0; next } { print } END { print eof }' >"$work/$name.snapped.csv"
  csvmidi "$work/$name.snapped.csv" >"$work/$name.snapped.mid"
  # A note still sounding at the end would keep the renderer going for ever: bounded.
  (ulimit -f 2000000; timeout 120 fluidsynth -ni -q -r 44100 -F "$work/$name.reference.wav" "$soundfont" \
     "$work/$name.snapped.mid" >/dev/null 2>&1) || true
}

run() {
  local name=$1
  play "$name"
  echo "== $name"
  grid_figures "$work/$name.csv"
  lead_figures "$work/$name.leads"
  snapped_reference "$name"
  "$SOUND_TIMING" "$work/$name.wav" "$work/$name.reference.wav" "$work/$name.onsets" >"$work/$name.timing"
  grep '^#' "$work/$name.timing" | sed 's/^# /WAV: /'
  [ -z "${KEEP_DIR:-}" ] || cp "$work/$name".* "$KEEP_DIR"/
}

run quiet
[ -n "${QUIET_ONLY:-}" ] && exit 0  # the quiet run alone
for _ in $(seq "$(nproc)"); do (exec sh -c 'while :; do :; done') & hogs+=($!); done
run loaded
