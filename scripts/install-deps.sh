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
  # the offline renderer the sound benchmark compares the game's sound with
  fluidsynth
  # a sound server of the tests' own for the default sound path, and its recorder (parec, pactl)
  pulseaudio pulseaudio-utils
  # the Debian package (make package) and its checks: CPack's DEB generator needs dpkg-shlibdeps
  # and file; the tests validate the desktop entry, the AppStream component and the manual page
  dpkg-dev file lintian desktop-file-utils appstream groff-base mandoc man-db
  # the sound level (EBU R 128 loudness and true peak) and reading back the WAVs the game writes
  ffmpeg sox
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

# Another apt or dpkg (a desktop's updater, unattended-upgrades) may hold the package locks. Rather
# than fail at once, wait for it as apt itself can (DPkg::Lock::Timeout), and say what we wait for.
lock_wait=120
lock_holder() {  # the process holding this fcntl lock file, as apt and dpkg lock theirs, if any
  local dev inode id
  dev=$(stat -c %d "$1" 2>/dev/null) && inode=$(stat -c %i "$1") || return 0
  id=$(printf '%02x:%02x:%s' $(( (dev >> 8) & 0xfff )) $(( (dev & 0xff) | ((dev >> 12) & 0xfff00) )) "$inode")
  awk -v id="$id" '$6 == id && $5 > 0 { print $5; exit }' /proc/locks 2>/dev/null || true
}
wait_for_package_locks() {
  local waited=0 lock holder
  for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock; do
    while holder=$(lock_holder "$lock"); [ -n "$holder" ] && [ "$waited" -lt "$lock_wait" ]; do
      [ "$waited" -gt 0 ] || echo "beatlanes: waiting up to $lock_wait s for another package manager" \
        "($(ps -o comm= -p "$holder" 2>/dev/null || echo process) $holder holds $lock)"
      sleep 1
      waited=$((waited + 1))
    done
  done
}
apt=(apt-get -o DPkg::Lock::Timeout="$lock_wait")

echo "beatlanes: installing missing packages: ${missing[*]}"
wait_for_package_locks
"${sudo[@]}" "${apt[@]}" update -qq
wait_for_package_locks
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
