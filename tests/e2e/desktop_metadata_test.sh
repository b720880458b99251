#!/usr/bin/env bash
# What desktops and package tools read besides the game, as the build makes it: the desktop entry,
# the AppStream component and the manual page pass their own validators without a complaint.
source "$(dirname "$0")/lib.sh"

desktop-file-validate "$SOURCE_DIR/app/desktop/beatlanes.desktop" >"$E2E_DIR/desktop.log" 2>&1 || true
[ ! -s "$E2E_DIR/desktop.log" ] || { cat "$E2E_DIR/desktop.log"; fail "the desktop entry does not validate"; }

metainfo=$(ls "$BUILD_DIR"/*.metainfo.xml)
[ "$(wc -l <<<"$metainfo")" = 1 ] || fail "expected one AppStream component in $BUILD_DIR: $metainfo"
appstreamcli validate --no-net "$metainfo" >"$E2E_DIR/appstream.log" 2>&1 ||
  { cat "$E2E_DIR/appstream.log"; fail "the AppStream component does not validate"; }
grep -q '<launchable type="desktop-id">beatlanes.desktop</launchable>' "$metainfo" || fail "the component does not name the desktop entry"
version=$(sed -n 's/^project(beatlanes VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
grep -q "<release version=\"$version\"" "$metainfo" || fail "the component has no release $version"
[ "$(grep -c '<caption>' "$metainfo")" = 2 ] || fail "the component should show the two screenshots with captions"

# The manual page: groff's every warning, mandoc's lint, and man itself as lintian runs it.
man_page="$SOURCE_DIR/docs/beatlanes.6"
groff -ww -man -z "$man_page" >"$E2E_DIR/groff.log" 2>&1 || true
[ ! -s "$E2E_DIR/groff.log" ] || { cat "$E2E_DIR/groff.log"; fail "groff warns about the manual page"; }
mandoc -T lint -W warning "$man_page" >"$E2E_DIR/mandoc.log" 2>&1 || { cat "$E2E_DIR/mandoc.log"; fail "mandoc finds faults in the manual page"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_page" 2>"$E2E_DIR/man.log" >/dev/null || true
[ ! -s "$E2E_DIR/man.log" ] || { cat "$E2E_DIR/man.log"; fail "man warns about the manual page"; }
zcat "$BUILD_DIR/beatlanes.6.gz" | cmp -s - "$man_page" || fail "the installed manual page is not docs/beatlanes.6"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS CONTROLS ENVIRONMENT FILES "EXIT STATUS" DIAGNOSTICS; do
  grep -qx "\.SH \"\?$section\"\?" "$man_page" || fail "the manual page has no $section section"
done
echo "desktop metadata test passed"
