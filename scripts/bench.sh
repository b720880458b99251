#!/usr/bin/env bash
# The performance suite, in one command:
#   1. a release build in build-bench/ (the game and the Google Benchmark binary);
#   2. the benchmarks (frame updates at typical and heavy scenes, the entity walk, drawing,
#      the synthesizer and the note path), under a private Xvfb since drawing needs a display;
#   3. the real binary's own figures under Xvfb with Mesa's software renderer: time from start to
#      the first menu frame, resident memory, and CPU use and frame rate idling on the menu;
#   4. the sound level of two minutes of busy play (EBU R 128 loudness and true peak).
#
#   scripts/bench.sh [Google Benchmark options...]    e.g. --benchmark_filter=Frame
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBEATLANES_TESTS=OFF >/dev/null
cmake --build build-bench -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
echo "== benchmarks"
tests/with_xvfb.sh build-bench/bench/beatlanes_bench "$@"
echo "== the real binary under Xvfb"
bench/startup_bench.sh build-bench/beatlanes build-bench/data build-bench/bench/bare_window
echo "== the beat in the recording and in the sound"
bench/audio_timing_bench.sh build-bench/beatlanes build-bench/data build-bench/bench/sound_timing
echo "== the sound level of busy play"
bench/sound_level.sh build-bench
