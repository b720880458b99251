#!/usr/bin/env bash
# The real binary's own figures, side by side with two others, all in one private Xvfb with Mesa's
# software renderer and all in a 1024x768 window:
#   - floor: bench's bare_window, the game's window with the same hints, cleared and swapped; and
#            once more without the X input method's compose table, which the game does not load
#            (it reads no text), so that the game can be held against the floor on either footing;
#   - game:  beatlanes -windowed, the synthesizer rendering into a WAV (FluidSynth's file
#            driver, as a machine with a sound card would run it), and once more without any
#            sound output;
#   - peer:  Chromium B.S.U. (Debian's chromium-bsu), another small OpenGL arcade shooter,
#            installed for this benchmark only; like the game once with its sound written to a WAV
#            (OpenAL Soft's wave writer) and once without sound (it finds no sound card here and
#            goes on silent).
# Figures, each the median of several starts or windows:
#   - time from start (exec) to the first frame on screen, and peak resident memory a second and
#     a half after it (all programs, started in turn so that load falls on each alike, after one
#     start of each that is not counted, so that none is timed with its files still on disk);
#   - CPU use in % of one core, all threads counted, and frames a second: idling on the menu (game
#     and peer), moving the pointer about the menu, and playing a game and the tutorial (game);
#   - the frame interval's median, 99th percentile and longest while playing each, and again over
#     only the windows in which the host took under 1 % of the processors' time (below); in a game,
#     more windows are taken while too few of them were such;
#   - with each CPU window, the share of the processors' time that the host of a virtual machine
#     took for itself (steal), which alone makes frames late on a busy host, and the frames late.
# The ratios say how the game stands against the peer and the floor: with sound against the peer
# with sound, without against without.
#
#   bench/startup_bench.sh [BINARY [DATA_DIR [BARE_WINDOW]]]
#       (defaults: build-bench/beatlanes, its data/, build-bench/bench/bare_window)
#   BEATLANES_BENCH_STARTS (5), BEATLANES_BENCH_WINDOWS (5): starts, and CPU windows of 2 s;
#   BEATLANES_BENCH_MOST_WINDOWS (three times as many): in a game, the most windows taken while
#   fewer than BEATLANES_BENCH_WINDOWS of them had under 1 % stolen;
#   BEATLANES_BENCH_CPU=0: start-up and memory only;
#   BEATLANES_BENCH_LATER (45): seconds into each game of the second set of CPU windows, 0 for none.
#   BEATLANES_BENCH_BEFORE=BINARY: a second build of the game (say, before a change), started in
#   the same rotation with sound and without, so that the two are measured under the same load;
#   with the data/ beside it where there is one.
#
# The first frame and the frame times are seen by a small probe preloaded into each program
# (bench/first_frame_probe.cpp) that watches its buffer swaps.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-$here/../build-bench/beatlanes}")
data=$(realpath "${2:-$(dirname "$bin")/data}")
bare=$(realpath "${3:-$(dirname "$bin")/bench/bare_window}")
peer=${BEATLANES_BENCH_PEER:-/usr/games/chromium-bsu}
before=${BEATLANES_BENCH_BEFORE:+$(realpath "$BEATLANES_BENCH_BEFORE")}
starts=${BEATLANES_BENCH_STARTS:-5}
windows=${BEATLANES_BENCH_WINDOWS:-5}       # CPU windows of 2 s each
most_windows=${BEATLANES_BENCH_MOST_WINDOWS:-$((3 * windows))}   # in a game, while too few are quiet
[ -x "$bin" ] || { echo "no game binary at $bin (build it first: scripts/bench.sh)" >&2; exit 1; }
[ -x "$bare" ] || { echo "no bare-window program at $bare (build it first: scripts/bench.sh)" >&2; exit 1; }
if [ ! -x "$peer" ]; then
  echo "installing chromium-bsu, the peer game, for this benchmark only"
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends chromium-bsu >/dev/null
fi

work=$(mktemp -d)
pid="" xvfb_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

c++ -O2 -shared -fPIC -o "$work/first_frame_probe.so" "$here/first_frame_probe.cpp" -ldl
ln -s "$data" "$work/data"
# The build before runs beside its own data (its pictures may be stored in another form), where it
# has any, from a directory of its own: the game looks for data/ in the working directory first.
mkdir -p "$work/before"
if [ -n "$before" ] && [ -d "$(dirname "$before")/data" ]; then
  ln -s "$(realpath "$(dirname "$before")/data")" "$work/before/data"
else
  ln -s "$data" "$work/before/data"
fi
# Each build keeps its pictures between starts in a cache of its own: a start that finds another
# build's pictures draws its own and removes those, so in one shared cache every start of either
# would draw them. The uncounted first start of each fills it.
# The renderer's compiled shaders stay where they usually are (the cache directory moved for the
# pictures would also move them, and every game in this run would compile its shaders anew).
mkdir -p "$work/cache/game" "$work/cache/before"
shaders="MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}"
game_caches=("$shaders" "XDG_CACHE_HOME=$work/cache/game")
before_caches=("$shaders" "XDG_CACHE_HOME=$work/cache/before")
mkdir -p "$work/home"   # the peer writes its settings and scores here, not in the user's home
# OpenAL Soft, the peer's sound library, told to write its output to a WAV as the game's file
# driver does.
printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/peer.wav" >"$work/openal.conf"

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# While a program starts or is measured, this script starts no process of its own: it waits by
# reading, with a timeout, from a FIFO that nobody writes, and reads the clock and /proc with the
# shell's built-ins. On two cores the few processes it used to start in every window (`sleep`,
# `date`, `awk`) made one of the game's frames late in about half the windows, within 20 ms of
# their start, and polling for the first frame started a `sleep` every 25 ms while the programs
# started.
mkfifo "$work/still"
exec {still}<>"$work/still"
pause() { read -r -t "$1" -u "$still" || true; }
now_ns() { printf -v "$1" '%s000' "${EPOCHREALTIME/[.,]/}"; }                 # now_ns VARIABLE
cpu_ticks() {                      # cpu_ticks VARIABLE: user + system of $pid, all threads, in ticks
  local line fields
  read -r line <"/proc/$pid/stat"
  read -r -a fields <<<"${line##*) }"  # from the state on: the name may hold spaces
  printf -v "$1" '%d' $((fields[11] + fields[12]))
}

# start WHAT: floor, floor-no-compose, game, game-silent, peer or peer-silent, from the scratch
# directory, with the probe.
start() {
  rm -f "$work/first_frame" "$work/frame_count" "$work/frame_times"
  local command dir="$work"
  case "$1" in
    floor) command=("$bare" -windowed) ;;
    floor-no-compose) command=(env XCOMPOSEFILE=/dev/null "$bare" -windowed) ;;
    game) command=(env "${game_caches[@]}" BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/sound.wav"
      "$bin" -windowed) ;;
    game-silent) command=(env "${game_caches[@]}" BEATLANES_AUDIO_DRIVER=none-such "$bin" -windowed) ;;
    before) command=(env "${before_caches[@]}" BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/sound.wav"
      "$before" -windowed); dir="$work/before" ;;
    before-silent) command=(env "${before_caches[@]}" BEATLANES_AUDIO_DRIVER=none-such "$before" -windowed)
      dir="$work/before" ;;
    peer) command=(env HOME="$work/home" ALSOFT_CONF="$work/openal.conf" "$peer" -w -v 3) ;;
    peer-silent) command=(env HOME="$work/home" "$peer" -w -v 3) ;;
  esac
  now_ns started_ns
  # In a session of its own, so that nothing a program does to its process group reaches this script.
  (cd "$dir" && exec setsid env BEATLANES_FIRST_FRAME_FILE="$work/first_frame" BEATLANES_FRAME_COUNT_FILE="$work/frame_count" \
    BEATLANES_FRAME_TIMES_FILE="$work/frame_times" LD_PRELOAD="$work/first_frame_probe.so" "${command[@]}" \
    </dev/null >"$work/out" 2>&1) &
  pid=$!
}

finish() {
  xdotool key Escape 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# Milliseconds from start to the first frame on screen, once it has been shown.
first_frame_ms() {
  for _ in $(seq 400); do
    [ -s "$work/first_frame" ] && { echo $(( ($(<"$work/first_frame") - started_ns) / 1000000 )); return 0; }
    pause 0.025
  done
  echo "no frame within 10 s" >&2; return 1
}

# The process tree's peak resident memory in MiB (the game's env wrapper has exec'd by now).
peak_mib() { awk '$1 == "VmHWM:" { printf "%.0f", $2 / 1024 }' "/proc/$pid/status"; }
hz=$(getconf CLK_TCK)

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Frames a second from the probe's swap times between $1 and $2 (ns): swaps after the first of
# them over the time from the first to the last.
swap_rate() {
  awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to { if (!first) first = $1; last = $1; n++ }
    END { printf "%.1f", (n > 1 ? (n - 1) / ((last - first) / 1e9) : 0) }' "$work/frame_times"
}

# The processors this run may use, and the time the machine's host took from them (steal): in a
# virtual machine whose host is busy, a game on two processors loses frames to that alone, so each
# window says how much there was.
processors=()
while IFS=- read -r low high; do
  for ((c = low; c <= ${high:-$low}; c++)); do processors+=("$c"); done
done < <(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status | tr ',' '\n')
declare -A counted=()
for c in "${processors[@]}"; do counted["cpu$c"]=1; done
steal_ticks() {                    # steal_ticks VARIABLE: stolen ticks of those processors so far
  local name user nice system idle iowait irq softirq steal rest sum=0
  while read -r name user nice system idle iowait irq softirq steal rest; do
    [ -n "${counted[$name]:-}" ] && sum=$((sum + steal))
  done </proc/stat
  printf -v "$1" '%d' "$sum"
}

# The intervals (ms) between the probe's swaps that both fall between $1 and $2 (ns; no $2, no end).
intervals_within() {
  awk -v from="$1" -v to="${2:-}" '$1 >= from && (to == "" || $1 <= to) { if (last) print ($1 - last) / 1e6; last = $1 }' \
    "$work/frame_times"
}

# Frames between $1 and $2 (ns) that came more than 2 ms after their interval's median.
late_frames() {
  intervals_within "$1" "$2" | sort -n |
    awk '{ v[NR] = $1 } END { m = v[int((NR + 1) / 2)]; n = 0; for (i = 1; i <= NR; i++) if (v[i] > m + 2) n++; print n + 0 }'
}

# share TICKS NANOSECONDS [PROCESSORS]: clock ticks in that time, in % of one processor's time (or
# of so many processors').
share() { awk -v t="$1" -v hz="$hz" -v ns="$2" -v n="${3:-1}" 'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) / n }'; }

# Whether the host took under 1 % of the processors' time: STOLEN_TICKS over NANOSECONDS. Shell
# arithmetic only, as it is asked between windows.
quiet_window() { (($1 * 100 * 1000000000 < hz * $2 * ${#processors[@]})); }

# cpu_windows LABEL [MOST]: the median over $windows windows of 2 s of CPU use and frame rate; and
# for each window the share of the processors' time their host took meanwhile, and the frames
# late. Given MOST, it goes on taking windows while fewer than $windows of them were quiet (see
# quiet_window), up to MOST in all, so that the pacing of a quiet machine is read over as many
# windows as the rest where the host allows it.
cpu_windows() {
  local most=${2:-$windows} quiet_count=0
  local t0=() t1=() w0=() w1=() s0=() s1=() cpus=() fpss=() steals=() lates=() i a b c d e f
  quiet=()
  for ((i = 0; i < windows || (quiet_count < windows && i < most); i++)); do
    cpu_ticks a; steal_ticks e; now_ns b
    pause 2
    cpu_ticks c; steal_ticks f; now_ns d
    t0+=("$a") w0+=("$b") t1+=("$c") w1+=("$d") s0+=("$e") s1+=("$f")
    if quiet_window $((f - e)) $((d - b)); then quiet+=("$b:$d"); quiet_count=$((quiet_count + 1)); fi
  done
  pause 0.3   # the probe writes the swap times out four times a second
  for ((i = 0; i < ${#w0[@]}; i++)); do
    cpus+=("$(share $((t1[i] - t0[i])) $((w1[i] - w0[i])))")
    steals+=("$(share $((s1[i] - s0[i])) $((w1[i] - w0[i])) "${#processors[@]}")")
    fpss+=("$(swap_rate "${w0[i]}" "${w1[i]}")")
    lates+=("$(late_frames "${w0[i]}" "${w1[i]}")")
  done
  cpu=$(printf '%s\n' "${cpus[@]}" | median)
  fps=$(printf '%s\n' "${fpss[@]}" | median)
  printf '%-44s %6s %% of one core at %5s frames a second (CPU per frame %s ms; windows: %s; host steal %s%%; frames late %s)\n' \
    "$1" "$cpu" "$fps" "$(awk -v c="$cpu" -v f="$fps" 'BEGIN { printf "%.1f", (f > 0 ? 10 * c / f : 0) }')" \
    "$(printf '%s ' "${cpus[@]}")" "$(printf '%s ' "${steals[@]}")" "$(printf '%s ' "${lates[@]}")"
}

# Median, 99th percentile, longest and shortest of the intervals (ms) on standard input.
interval_summary() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "no frames"; exit }
      p99 = v[int(0.99 * NR + 0.5) > 0 ? int(0.99 * NR + 0.5) : 1]
      printf "median %.2f ms, 99th percentile %.2f ms, longest %.2f ms over %d intervals; shortest %.2f ms\n", v[int((NR + 1) / 2)], p99, v[NR], NR, v[1] }'
}

# Frame intervals from the probe's swap times since $1 (ns).
frame_intervals() { intervals_within "$1" | interval_summary; }

# Frame intervals within the windows of the last cpu_windows whose processors lost under 1 % of
# their time to the host: the pacing as a quiet machine gives it.
quiet_frame_intervals() {
  [ "${#quiet[@]}" -gt 0 ] || { echo "no window had under 1 % stolen"; return; }
  local span
  for span in "${quiet[@]}"; do intervals_within "${span%:*}" "${span#*:}"; done | interval_summary
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors)"

# ---- start-up and memory, the programs started in turn ----
declare -A first peak
programs=(floor floor-no-compose game game-silent peer peer-silent)
[ -n "$before" ] && programs+=(before before-silent)
for p in "${programs[@]}"; do   # the round not counted
  start "$p"
  first_frame_ms >/dev/null
  finish
done
for _ in $(seq "$starts"); do
  for p in "${programs[@]}"; do
    start "$p"
    first[$p]+="$(first_frame_ms) "
    pause 1.5
    peak[$p]+="$(peak_mib) "
    finish
  done
done
declare -A first_median peak_median
for p in "${programs[@]}"; do
  first_median[$p]=$(tr ' ' '\n' <<<"${first[$p]}" | grep . | median)
  peak_median[$p]=$(tr ' ' '\n' <<<"${peak[$p]}" | grep . | median)
  printf '%-17s first frame %5s ms (all: %s)  peak resident %4s MiB (all: %s)\n' "$p" "${first_median[$p]}" \
    "${first[$p]% }" "${peak_median[$p]}" "${peak[$p]% }"
done
# compare GAME PEER: the ratios of one pair, against both floors.
compare() {
  local g=${first_median[$1]} pf=${first_median[$2]} fl=${first_median[floor]} fn=${first_median[floor-no-compose]}
  echo "first frame, $1 against $2: $g ms against $pf ms: $(ratio "$pf" "$g") times as soon (target 1.5);" \
    "$((g - fl)) ms after the floor's $fl ms, $((g - fn)) ms after the floor without the compose table's $fn ms (target at most 60)"
  g=${peak_median[$1]} pf=${peak_median[$2]} fl=${peak_median[floor]}
  echo "peak resident, $1 against $2: $g MiB against $pf MiB: $(ratio "$g" "$pf") of it (target below 1);" \
    "$((g - fl)) MiB above the floor's $fl MiB (target at most 45)"
}
compare game peer
compare game-silent peer-silent
if [ -n "$before" ]; then
  compare before peer
  compare before-silent peer-silent
fi

# ---- CPU and frame rate ----
[ "${BEATLANES_BENCH_CPU:-1}" = 0 ] && exit 0
start peer
first_frame_ms >/dev/null
pause 2
cpu_windows "peer, on its menu"
finish

start game
first_frame_ms >/dev/null
pause 2   # past start-up and into the idle menu's slow redraw
cpu_windows "game, idling on the menu"
( for _ in $(seq 3000); do xdotool mousemove_relative -- 0 7; sleep 0.01; xdotool mousemove_relative -- 0 -7; sleep 0.01; done ) &
mover=$!
pause 1
cpu_windows "game, pointer moving on the menu"
kill "$mover" 2>/dev/null || true; wait "$mover" 2>/dev/null || true
finish
# Once it has the focus the game puts the pointer on its first item, "Tutorial"; "Play" lies 60
# pointer units below it. A game of each, from a fresh start, measured from 3 s in and again from
# $later s in, where more is on screen at once (the waves are random, so these vary more).
later=${BEATLANES_BENCH_LATER:-45}
for what in play tutorial; do
  start game
  first_frame_ms >/dev/null
  pause 1
  [ "$what" = play ] && xdotool mousemove_relative -- 0 60
  pause 0.3; xdotool click 1
  now_ns clicked
  pause 3
  now_ns from
  cpu_windows "game, $what" "$most_windows"
  echo "frame intervals, $what: $(frame_intervals "$from")"
  echo "  in the ${#quiet[@]} windows with under 1 % stolen: $(quiet_frame_intervals)"
  if [ "$later" -gt 0 ]; then
    now_ns now
    rest_ms=$((later * 1000 - (now - clicked) / 1000000))
    [ "$rest_ms" -gt 0 ] && pause "$((rest_ms / 1000)).$(printf '%03d' $((rest_ms % 1000)))"
    now_ns from
    cpu_windows "game, $what, from ${later} s in" "$most_windows"
    echo "frame intervals, $what from ${later} s in: $(frame_intervals "$from")"
    echo "  in the ${#quiet[@]} windows with under 1 % stolen: $(quiet_frame_intervals)"
  fi
  finish
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
