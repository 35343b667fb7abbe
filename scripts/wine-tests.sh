#!/usr/bin/env bash
# Runs every tests/wine/test_*.sh against a Windows build, under Wine on a
# private Xvfb display that this script starts and stops. The tests of one run
# share one Wine prefix. Prints "N passed, N failed" and fails if any failed.
#   scripts/wine-tests.sh [PATTERN]
# The 32-bit build runs under 32-bit Wine where the kernel can start 32-bit
# programs; elsewhere the 64-bit build of the same sources runs under 64-bit
# Wine (IMAGESAVER_WINE_BITS=32 or 64 forces a choice; IMAGESAVER_WIN_BUILD
# names another build folder of that kind).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pattern=${1:-test_*.sh}
bits=${IMAGESAVER_WINE_BITS:-$("$root/scripts/wine-bits.sh")}
if [ "$bits" = 32 ]; then
  build=${IMAGESAVER_WIN_BUILD:-$root/build/win32}; export WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver32
else
  build=${IMAGESAVER_WIN_BUILD:-$root/build/win64}; export WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
fi
echo "wine: ${bits}-bit Wine, build $build"

work=$(mktemp -d /tmp/imagesaver-wine.XXXXXX)
# A display number nobody else uses.
display=$(( (RANDOM % 400) + 100 ))
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  WINEPREFIX="$work/prefix" "$WINESERVER" -k >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done

export DISPLAY=":$display" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export IMAGESAVER_SRC="$root" IMAGESAVER_WIN="$build" IMAGESAVER_WINE_BITS="$bits"
export IMAGESAVER_NATIVE="${IMAGESAVER_NATIVE:-$root/build/native}"
# A fresh prefix takes a minute or two to make; a pristine copy is kept
# outside the work tree and copied for each run.
template=${IMAGESAVER_CACHE:-$HOME/.cache/imagesaver}/wineprefix-$bits-$(dpkg-query -W -f='${Version}' wine 2>/dev/null)
if [ -f "$template/.complete" ]; then
  cp -a "$template/prefix" "$WINEPREFIX"
else
  "$WINE" wineboot -i >"$work/wineboot.log" 2>&1
  "$WINESERVER" -w
  rm -rf "$template" && mkdir -p "$template" && cp -a "$WINEPREFIX" "$template/prefix" && touch "$template/.complete"
fi

passed=0; failed=0; failures=()
for t in "$root"/tests/wine/$pattern; do
  [ -e "$t" ] || continue
  name=$(basename "$t" .sh)
  export TEST_TMP="$work/$name"
  mkdir -p "$TEST_TMP"
  echo "=== $name"
  if timeout 600 bash "$t" >"$work/$name.log" 2>&1; then
    passed=$((passed + 1)); echo "--- passed: $name"
  else
    failed=$((failed + 1)); failures+=("$name"); echo "--- FAILED: $name"; sed 's/^/    /' "$work/$name.log" | tail -n 40
  fi
  "$WINESERVER" -k >/dev/null 2>&1; "$WINESERVER" -w 2>/dev/null
done
echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
