#!/usr/bin/env bash
# Runs tests/wine/test_*.sh against a Windows build, under Wine on a private
# Xvfb display that this script starts and stops. The tests of one run share
# one Wine prefix. Prints "N passed, N failed" and fails if any failed.
#   scripts/wine-tests.sh [--build DIR] [--prefix 64|32] [PATTERN...]
# The build is build/win32, the product, unless --build names another; a
# 32-bit build runs under 32-bit Wine, natively or through the emulator as
# scripts/wine32.sh decides. The prefix is a 64-bit Windows (a 32-bit saver
# on 64-bit Windows, the common case) unless --prefix 32 asks for a 32-bit one.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/win32
prefix_bits=64
patterns=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --prefix) prefix_bits=$2; shift 2 ;;
    *) patterns+=("$1"); shift ;;
  esac
done
[ ${#patterns[@]} -gt 0 ] || patterns=("test_*.sh")

case $(file -b "$build/ImageSaver.scr") in
  PE32+*) program_bits=64 ;;
  PE32*) program_bits=32 ;;
  *) echo "wine: no Windows build in $build" >&2; exit 2 ;;
esac
if [ "$program_bits" = 64 ] && [ "$prefix_bits" = 32 ]; then
  echo "wine: a 64-bit program needs a 64-bit prefix" >&2
  exit 2
fi

# 32-bit programs: the whole run goes where 32-bit programs start.
if [ "$program_bits" = 32 ] && [ -z "${IMAGESAVER_WINE32:-}" ]; then
  exec "$root/scripts/wine32.sh" run bash "$0" --build "$build" --prefix "$prefix_bits" "${patterns[@]}"
fi

# The 64-bit server serves 32-bit programs too and runs natively.
export WINESERVER=/usr/lib/wine/wineserver64
if [ "$program_bits" = 32 ]; then export WINE=/usr/lib/wine/wine; else export WINE=/usr/lib/wine/wine64; fi
system_dir=system32
[ "$program_bits" = 32 ] && [ "$prefix_bits" = 64 ] && system_dir=syswow64
echo "wine: ${program_bits}-bit build $build in a ${prefix_bits}-bit prefix (${IMAGESAVER_WINE32:-native} 32-bit Wine)"

work=$(mktemp -d /tmp/imagesaver-wine.XXXXXX)
# A display number nobody else uses.
display=$(( (RANDOM % 400) + 100 ))
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  WINEPREFIX="$work/prefix" "$WINESERVER" -k >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done

export DISPLAY=":$display" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export IMAGESAVER_SRC="$root" IMAGESAVER_WIN="$build" IMAGESAVER_WINE_SYSTEM="$work/prefix/drive_c/windows/$system_dir"
export IMAGESAVER_NATIVE="${IMAGESAVER_NATIVE:-$root/build/native}"
"$root/scripts/wine-prefix.sh" "$prefix_bits" "$WINEPREFIX" || exit 1

passed=0; failed=0; failures=()
for pattern in "${patterns[@]}"; do
  for t in "$root"/tests/wine/$pattern; do
    [ -e "$t" ] || continue
    name=$(basename "$t" .sh)
    export TEST_TMP="$work/$name"
    mkdir -p "$TEST_TMP"
    echo "=== $name"
    start=$SECONDS
    if timeout 600 bash "$t" >"$work/$name.log" 2>&1; then
      passed=$((passed + 1)); echo "--- passed: $name ($((SECONDS - start)) s)"
      grep '^measured: ' "$work/$name.log" | sed 's/^/    /' 
    else
      failed=$((failed + 1)); failures+=("$name"); echo "--- FAILED: $name ($((SECONDS - start)) s)"; sed 's/^/    /' "$work/$name.log" | tail -n 40
    fi
    "$WINESERVER" -k >/dev/null 2>&1; "$WINESERVER" -w 2>/dev/null
  done
done
echo "wine: $passed passed, $failed failed${failures[*]:+ (${failures[*]})}"
[ "$failed" -eq 0 ]
