#!/usr/bin/env bash
# Installs the Debian packages beatlanes needs to build, play and test, and only those missing.
# The one list of the project's dependencies; `make play`, `make build` and `make test` call it.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  # window, OpenGL and images
  libglfw3-dev libgl-dev libglu1-mesa-dev libstb-dev
  # sound: the embedded synthesizer and its General MIDI SoundFont
  libfluidsynth-dev fluid-soundfont-gm
  # the font our art generator draws the game's lettering from
  fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps midicsv imagemagick python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "beatlanes: please install these Debian/Ubuntu packages: ${missing[*]}" >&2
  exit 1
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "beatlanes: installing missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
