#!/usr/bin/env bash
# The command line of the real binary, without any display: --help and -h print the usage (the
# options, the controls and every environment variable the game reads) on standard output and end
# with 0, --version prints the project's version, an unknown option is named on standard error
# with a hint and ends with 2, and help that cannot be written is a failure.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY
run() {  # run <args...>: leaves STATUS, and the output in $E2E_DIR/out and $E2E_DIR/err
  STATUS=0
  "$BEATLANES_BIN" "$@" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err" || STATUS=$?
}

for option in --help -h; do
  run "$option"
  [ "$STATUS" = 0 ] || fail "$option: status $STATUS"
  [ ! -s "$E2E_DIR/err" ] || fail "$option wrote to standard error: $(cat "$E2E_DIR/err")"
  grep -q '^Usage: beatlanes \[-windowed | -fullscreen\]' "$E2E_DIR/out" || fail "$option: no usage line"
  for word in -windowed -fullscreen --version Escape; do
    grep -q -- "$word" "$E2E_DIR/out" || fail "$option does not mention $word"
  done
done
# Every variable the game's code reads is in the help and in the manual page.
read_by_game=$(grep -rhoE '"BEATLANES_[A-Z_]+"' "$SOURCE_DIR"/{app,music,game,models,render} | tr -d '"' | sort -u)
[ -n "$read_by_game" ] || fail "found no environment variable in the source"
for variable in $read_by_game; do
  grep -qw "$variable" "$E2E_DIR/out" || fail "--help does not mention $variable"
  grep -qw "$variable" "$SOURCE_DIR/docs/beatlanes.6" || fail "the manual page does not mention $variable"
done
[ "$(wc -l <"$E2E_DIR/out")" -le 40 ] || fail "--help is longer than a screen"

version=$(sed -n 's/^project(beatlanes VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
run --version
[ "$STATUS" = 0 ] || fail "--version: status $STATUS"
[ "$(cat "$E2E_DIR/out")" = "beatlanes $version" ] || fail "--version says '$(cat "$E2E_DIR/out")', not beatlanes $version"

# Unknown options, whole words only, wherever they stand; nothing on standard output.
for args in "-Windowed" "--windowed" "-windowed -bogus" "--help extra"; do
  read -ra argv <<<"$args"
  run "${argv[@]}"
  unknown=${argv[${#argv[@]}-1]}
  [ "$STATUS" = 2 ] || fail "'$args': status $STATUS, not 2"
  [ ! -s "$E2E_DIR/out" ] || fail "'$args' wrote to standard output"
  [ "$(sed -n 1p "$E2E_DIR/err")" = "beatlanes: unknown option '$unknown'" ] || fail "'$args': $(cat "$E2E_DIR/err")"
  [ "$(sed -n 2p "$E2E_DIR/err")" = "Try 'beatlanes --help' for more information." ] || fail "'$args': no hint"
  [ "$(wc -l <"$E2E_DIR/err")" = 2 ] || fail "'$args': more than the two lines"
done

STATUS=0
"$BEATLANES_BIN" --help >/dev/full 2>/dev/null || STATUS=$?
[ "$STATUS" = 1 ] || fail "help written to a full disk: status $STATUS, not 1"
echo "options test passed"
