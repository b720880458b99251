#!/usr/bin/env bash
# How well the real binary keeps the beat: it plays half a minute of the song under Xvfb with
# Mesa's software renderer, writing its song recording, in these cases:
#   quiet         the file driver's WAV, nothing else running
#   slow          the same with llvmpipe drawing on one thread, so that frames come far slower
#   twenty        the file driver with the game held to 45 % of one processor in 10 ms slices (a
#                 CPU control group of the bench's own; needs root), about 20 frames a second
#   loaded        the file driver with a busy loop on every core the bench may use
#   pulse         through a PulseAudio server of the bench's own (user mode, a private runtime
#                 directory, a null sink), no audio driver asked for; the sink's monitor recorded
#                 with parec
#   pulse-loaded  the same with a busy loop on every core
# For each run:
#   - the recording: how far the drum and bass notes lie from the 0.2 s grid, its phase fitted
#     once (the median of all), and how the lead L settled (read from the frame report once a
#     second, with the frames shown in that second);
#   - the sound: where each note starts in the WAV or the capture against an offline rendering of
#     the same recording with its notes snapped to the grid (fluidsynth -F, same SoundFont, so
#     that each note's attack matches and only its place differs), by bench/sound_timing.
# Run it under taskset to keep it to some cores: the busy loops then load those cores only.
#
#   bench/audio_timing_bench.sh BIN DATA SOUND_TIMING [SECONDS [CASE...]]
set -euo pipefail
BIN=$(realpath "$1") DATA=$(realpath "$2") SOUND_TIMING=$(realpath "$3") SECONDS_OF_PLAY=${4:-30}
shift $(($# < 4 ? $# : 4))
CASES=${*:-quiet slow twenty loaded pulse pulse-loaded}
work=$(mktemp -d)
hogs=()
helpers=()
stop_hogs() {
  for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done
  hogs=()
}
stop_helpers() {
  for p in "${helpers[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${helpers[@]}"; do wait "$p" 2>/dev/null || true; done
  helpers=()
}
stop_all() {
  stop_hogs
  stop_helpers
  [ -n "${slow_group:-}" ] && rmdir "$slow_group" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
ln -s "$DATA" "$work/data"
soundfont=$(ls "$DATA"/*.sf2 2>/dev/null | head -n1 || true)
[ -n "$soundfont" ] || soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2

# A CPU control group that gives its processes 4.5 ms of one processor in every 10 ms, in
# slow_group; cgroup v2 or v1's cpu controller. Fails where the bench may not make one.
slow_group=""
make_slow_group() {
  local g
  if [ -e /sys/fs/cgroup/cgroup.controllers ]; then
    g=/sys/fs/cgroup/beatlanes-bench-$$
    mkdir "$g" 2>/dev/null && echo "4500 10000" >"$g/cpu.max" 2>/dev/null || { rmdir "$g" 2>/dev/null; return 1; }
  else
    g=/sys/fs/cgroup/cpu/beatlanes-bench-$$
    mkdir "$g" 2>/dev/null && echo 10000 >"$g/cpu.cfs_period_us" && echo 4500 >"$g/cpu.cfs_quota_us" ||
      { rmdir "$g" 2>/dev/null; return 1; }
  fi
  slow_group=$g
}

load_cores() {
  for _ in $(seq "$(nproc)"); do (exec sh -c 'while :; do :; done') & hogs+=($!); done
}

# A PulseAudio server with one null sink, in a runtime directory of the bench's own, and its
# monitor recorded into NAME.raw (16-bit mono, 44 100 Hz); the recorder gets a large buffer, so
# that it never loses sound when it is not scheduled in time.
start_pulse() {
  local name=$1
  mkdir -p "$work/runtime" "$work/home"
  chmod 700 "$work/runtime"
  rm -rf "$work/runtime/pulse"
  echo "autospawn = no" >"$work/client.conf"
  export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" PULSE_CLIENTCONFIG="$work/client.conf"
  unset PULSE_SERVER
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=game" \
    --log-target=stderr >"$work/$name.pulse.log" 2>&1 &
  helpers+=($!)
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  parec --latency-msec=200 -d game.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/$name.raw" &
  helpers+=($!)
}

# play NAME [VARIABLE=VALUE...]: half a minute of "Play" in a window, nothing pressed but the menu
# item.
play() {
  local name=$1
  shift
  local join=()   # into the slow group, for the case that asks for it
  [ -z "${IN_GROUP:-}" ] || join=(sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$IN_GROUP")
  (cd "$work" && BEATLANES_RECORD_MIDI="$work/$name.mid" BEATLANES_FRAME_FILE="$work/$name.frame" \
     exec "${join[@]}" env "$@" "$BIN" -windowed </dev/null >"$work/$name.out" 2>&1) &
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
    awk '{ print $2, $4, $10 }' "$work/$name.frame" >>"$work/$name.leads"   # frame, song time, lead
  done
  xdotool key Escape
  wait "$game" || true
  midicsv "$work/$name.mid" >"$work/$name.csv"
}

# The recording's drum steps and bass notes against the grid, its phase fitted once: the place,
# folded onto one beat, that the most of them lie within 1 ms of. Then each note against the one
# before it: how far their distance is from a whole number of beats (what is heard beat to beat,
# where a change of L counts once, not for every note after it).
grid_figures() {
  awk -F', *' '
    function fold(d) { d = d % 200; if (d >= 100) d -= 200; if (d < -100) d += 200; return d }
    function abs(x) { return x < 0 ? -x : x }
    $3 == "Note_on_c" && $6 > 0 && (($4 == 10 && ($5 == 36 || $5 == 38 || $5 == 42)) || $4 == 1 || $4 == 2) {
      if (n && $2 != t[n]) { if (abs(fold($2 - t[n])) <= 1) steady++; steps++ }
      t[++n] = $2
    }
    END {
      for (i = 1; i <= n; i++) { c = 0; for (j = 1; j <= n; j++) if (abs(fold(t[j] - t[i])) <= 1) c++; if (c > most) { most = c; phase = t[i] } }
      lo = 1000; hi = -1000
      for (i = 1; i <= n; i++) { e = fold(t[i] - phase); if (e < lo) lo = e; if (e > hi) hi = e }
      printf "recording: %d drum and bass notes, %d within 1 ms of the grid (from %+d to %+d ms); beat to beat, %d of %d within 1 ms\n", n, most, lo, hi, steady, steps }' "$1"
}

# L once a second from the click, and the frames shown in each of those seconds.
lead_figures() {
  awk '{ lead[NR] = $3; frames[NR] = $1 - (NR > 1 ? last : $1); last = $1 }
    END {
      printf "lead L, once a second from the click:"
      for (i = 1; i <= NR; i++) printf " %g", lead[i]
      printf " ms\nframes a second:"
      for (i = 2; i <= NR; i++) printf " %d", frames[i]
      print "" }' "$1"
}

# The recording made General MIDI (as the README shows), with every drum and bass note snapped to
# the grid fitted on the first kick, and every other note that the same beat played (sent with it,
# so stamped with the same millisecond) moved with it, each note off as far as its note on (the
# track's end after the last of them, which may have moved past it); the
# drum and bass notes' places (ms) go to NAME.OUT.onsets.
# With SNAP=0 nothing is moved: the rendering of the recording as it is, which tells the sound
# path's own error apart from the recording's. The rendering goes to NAME.OUT.wav.
snapped_reference() {
  local name=$1 out=${2:-reference}
  rm -f "$work/$name.$out.onsets"
  awk -F', ' -v OFS=', ' -v onsets="$work/$name.$out.onsets" -v snapping="${SNAP:-1}" '
    BEGIN { split("38 33 80 13 0 14", gm, " ") }
    function song(ch, key) { return (ch == 10 && (key == 36 || key == 38 || key == 42)) || ch == 1 || ch == 2 }
    function snap(t) { return snapping ? first + 200 * int((t - first) / 200 + (t >= first ? 0.5 : -0.5)) : t }
    NR == FNR { if ($3 == "Note_on_c" && $6 > 0 && song($4, $5)) { if (first == "") first = $2; moved[$2] = snap($2) - $2 }; next }
    $3 == "Note_on_c" && $6 > 0 && ($2 in moved) { by[$4 OFS $5] = moved[$2]; if (song($4, $5)) print $2 + moved[$2] >> onsets; $2 += moved[$2]; print; next }
    $3 == "Note_on_c" && $6 > 0 { delete by[$4 OFS $5] }
    ($3 == "Note_off_c" || $3 == "Note_on_c") && (($4 OFS $5) in by) { $2 += by[$4 OFS $5]; delete by[$4 OFS $5] }
    { print }' "$work/$name.csv" "$work/$name.csv" |
    awk -F', ' -v OFS=', ' '
    BEGIN { split("38 33 80 13 0 14", gm, " ") }
    $3 == "Program_c" { $5 = gm[$5 + 1] }
    $3 ~ /^(Note_on_c|Note_off_c|Program_c)$/ && $4 == 10 { $4 = 9 }
    $3 == "Note_on_c" { on[$4 OFS $5] = $6 > 0 }
    $3 == "Note_off_c" { on[$4 OFS $5] = 0 }
    $3 == "End_track" { for (n in on) if (on[n]) print $1, $2, "Note_off_c", n, 0 }
    { if ($2 < 0) $2 = 0; print }' |
    sort -t, -k1,1n -k2,2n -s |
    awk -F', ' -v OFS=', ' '$2 + 0 > last { last = $2 + 0 } $3 == "End_track" { track = $1; next } { print } END { print track, last, "End_track" }' |
    awk -F', ' '$3 == "End_of_file" { eof = $0; next } { print } END { print eof }' >"$work/$name.$out.csv"
  csvmidi "$work/$name.$out.csv" >"$work/$name.$out.mid"
  # A note still sounding at the end would keep the renderer going for ever: bounded.
  (ulimit -f 2000000; timeout 120 fluidsynth -ni -q -r 44100 -F "$work/$name.$out.wav" "$soundfont" \
     "$work/$name.$out.mid" >/dev/null 2>&1) || true
}

run() {
  local name=$1 sound
  case $name in
    quiet) play "$name" BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/$name.wav" ;;
    slow) play "$name" BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/$name.wav" LP_NUM_THREADS=1 ;;
    twenty)
      if [ -z "$slow_group" ] && ! make_slow_group; then
        echo "== $name: skipped, no CPU control group could be made (run the bench as root)"
        return 0
      fi
      IN_GROUP=$slow_group play "$name" BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/$name.wav" ;;
    loaded) load_cores; play "$name" BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/$name.wav" ;;
    pulse) start_pulse "$name"; play "$name" BEATLANES_AUDIO_DRIVER= ;;
    pulse-loaded) start_pulse "$name"; load_cores; play "$name" BEATLANES_AUDIO_DRIVER= ;;
    *) echo "no case $name" >&2; return 1 ;;
  esac
  stop_hogs
  stop_helpers
  sound="$work/$name.wav"
  [ -e "$sound" ] || sound="$work/$name.raw"
  echo "== $name"
  grid_figures "$work/$name.csv"
  lead_figures "$work/$name.leads"
  snapped_reference "$name"
  "$SOUND_TIMING" "$sound" "$work/$name.reference.wav" "$work/$name.reference.onsets" >"$work/$name.timing"
  grep '^#' "$work/$name.timing" | sed 's/^# /sound against the snapped rendering: /'
  SNAP=0 snapped_reference "$name" as-recorded
  "$SOUND_TIMING" "$sound" "$work/$name.as-recorded.wav" "$work/$name.as-recorded.onsets" >"$work/$name.as-recorded.timing"
  grep '^#' "$work/$name.as-recorded.timing" | sed 's/^# /sound against the recording as it is: /'
  [ -z "${KEEP_DIR:-}" ] || cp "$work/$name".* "$KEEP_DIR"/
}

for name in $CASES; do run "$name"; done
