#!/usr/bin/env bash
# The real binary's own figures, under a private Xvfb with Mesa's software renderer, started as a
# player starts it (no option: full screen at 1024x768):
#   - time from start (exec) to the first menu frame on screen, over several starts;
#   - peak and current resident memory after idling on the menu;
#   - CPU use while idling on the menu, in % of one core (all threads: the game's, the software
#     renderer's and the synthesizer's), and the frame rate it keeps there; then the same while
#     the pointer moves about the menu.
# Each is measured with sound rendered by the synthesizer (FluidSynth's file driver writing a
# WAV, as a machine with a sound card would run it) and without any sound output.
#
#   bench/startup_bench.sh [BINARY [DATA_DIR]]     (defaults: build-bench/beatlanes, its data/)
#
# Prints one line per figure. The first frame and the frame rate are seen by a small probe
# preloaded into the game (bench/first_frame_probe.cpp) that watches its buffer swaps.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-$here/../build-bench/beatlanes}")
data=$(realpath "${2:-$(dirname "$bin")/data}")
starts=${BEATLANES_BENCH_STARTS:-5}
idle_seconds=${BEATLANES_BENCH_IDLE_SECONDS:-10}
[ -x "$bin" ] || { echo "no game binary at $bin (build it first: scripts/bench.sh)" >&2; exit 1; }

work=$(mktemp -d)
game_pid="" xvfb_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

c++ -O2 -shared -fPIC -o "$work/first_frame_probe.so" "$here/first_frame_probe.cpp" -ldl
ln -s "$data" "$work/data"

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# start_game SOUND: starts the game from the scratch directory with the probe; SOUND is "wav"
# (the synthesizer renders into a WAV) or "none" (no audio output can be opened).
start_game() {
  rm -f "$work/first_frame" "$work/frame_count"
  local sound=(BEATLANES_AUDIO_DRIVER=file BEATLANES_AUDIO_FILE="$work/sound.wav")
  [ "$1" = none ] && sound=(BEATLANES_AUDIO_DRIVER=none-such)
  started_ns=$(date +%s%N)
  (cd "$work" && exec env "${sound[@]}" BEATLANES_FIRST_FRAME_FILE="$work/first_frame" BEATLANES_FRAME_COUNT_FILE="$work/frame_count" \
    LD_PRELOAD="$work/first_frame_probe.so" "$bin" </dev/null >"$work/game.out" 2>&1) &
  game_pid=$!
}

end_game() {
  xdotool key Escape
  for _ in $(seq 200); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}

# Milliseconds from start to the first frame on screen, once the game has shown it.
first_frame_ms() {
  for _ in $(seq 400); do
    [ -s "$work/first_frame" ] && { echo $(( ($(cat "$work/first_frame") - started_ns) / 1000000 )); return 0; }
    sleep 0.025
  done
  echo "the game showed no frame within 10 s" >&2; return 1
}

status_kb() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$game_pid/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }   # user + system, whole process

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for sound in wav none; do
  times=()
  for _ in $(seq "$starts"); do
    start_game "$sound"
    times+=("$(first_frame_ms)")
    sleep 0.5
    end_game
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
  echo "first menu frame, sound $sound: median $(printf '%s\n' "${times[@]}" | median) ms after start (all: ${sorted% })"

  start_game "$sound"
  first_frame_ms >/dev/null
  sleep 2   # past start-up
  ticks_before=$(cpu_ticks); wall_before=$(date +%s%N); read -r frames_before at_before <"$work/frame_count"
  sleep "$idle_seconds"
  ticks_after=$(cpu_ticks); wall_after=$(date +%s%N); read -r frames_after at_after <"$work/frame_count"
  hz=$(getconf CLK_TCK)
  cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v ns=$((wall_after - wall_before)) 'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }')
  fps=$(awk -v f=$((frames_after - frames_before)) -v ns=$((at_after - at_before)) 'BEGIN { printf "%.0f", f / (ns / 1e9) }')
  echo "idling on the menu, sound $sound: $cpu % of one core over ${idle_seconds} s, at $fps frames a second ($(nproc) processors)"
  # The same while the player moves the pointer about the menu without choosing.
  ( for _ in $(seq 1000); do xdotool mousemove_relative -- 0 7; sleep 0.01; xdotool mousemove_relative -- 0 -7; sleep 0.01; done ) &
  mover=$!
  sleep 1
  ticks_before=$(cpu_ticks); wall_before=$(date +%s%N); read -r frames_before at_before <"$work/frame_count"
  sleep 5
  ticks_after=$(cpu_ticks); wall_after=$(date +%s%N); read -r frames_after at_after <"$work/frame_count"
  kill "$mover" 2>/dev/null || true; wait "$mover" 2>/dev/null || true
  cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v ns=$((wall_after - wall_before)) 'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }')
  fps=$(awk -v f=$((frames_after - frames_before)) -v ns=$((at_after - at_before)) 'BEGIN { printf "%.0f", f / (ns / 1e9) }')
  echo "moving the pointer on the menu, sound $sound: $cpu % of one core over 5 s, at $fps frames a second"
  echo "resident memory, sound $sound: peak $(( $(status_kb VmHWM) / 1024 )) MiB, now $(( $(status_kb VmRSS) / 1024 )) MiB"
  end_game
done
