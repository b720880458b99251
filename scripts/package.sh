#!/usr/bin/env bash
# Builds the Debian package: a release build laid out as Debian's games are (/usr/games/beatlanes,
# /usr/share/games/beatlanes/), compiled with Debian's hardening flags, packaged by CPack.
#
#   scripts/package.sh [build-dir [output-dir]]    defaults: build/deb and build
#
# Prints the path of the .deb it wrote as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/deb}
out=${2:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# The compiler and linker flags Debian builds its own packages with (dpkg-buildflags), with every
# hardening feature on; CMake reads neither CPPFLAGS nor the environment after the first configure,
# so they are handed over explicitly.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBEATLANES_TESTS=OFF -DBEATLANES_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DBEATLANES_INSTALL_BINDIR=games \
  -DBEATLANES_INSTALL_DATADIR=share/games/beatlanes \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$jobs"
rm -f "$build"/beatlanes_*.deb
(cd "$build" && cpack -G DEB)
mkdir -p "$out"
deb=$(cd "$build" && ls beatlanes_*.deb)
mv "$build/$deb" "$out/$deb"
echo "$out/$deb"
