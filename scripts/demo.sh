#!/usr/bin/env bash
# Runs the sample saver in samples/ ("Sea Views": a dozen pictures with
# captions, a splash picture and music) full screen under Wine. On the
# current display when there is one: it runs until you move the mouse,
# click or press a key. Without a display it starts a virtual one, lets the
# show run for a while and writes screenshots to out/demo/.
# Set-up and builds included.
#   scripts/demo.sh [SECONDS]   (how long a run without a display lasts; default 40)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-40}

# The product is the 32-bit program. Where the kernel starts no 32-bit
# program, scripts/wine32.sh runs the rest of this script under the emulator.
demo=$root/out/demo
export WINEPREFIX=${WINEPREFIX:-$demo/prefix}
export IMAGESAVER_DEMO_START=${IMAGESAVER_DEMO_START:-$(date +%s)}
if [ -z "${IMAGESAVER_WINE32:-}" ]; then
  bash scripts/setup.sh --demo
  # The Wine prefix is made while the saver builds.
  prefix_job=""
  if [ ! -d "$WINEPREFIX" ]; then
    mkdir -p "$demo"
    scripts/wine32.sh run bash scripts/wine-prefix.sh 64 "$WINEPREFIX" >"$demo/prefix.log" 2>&1 &
    prefix_job=$!
  fi
  cmake --preset win32 >/dev/null
  cmake --build build/win32 -j "$(nproc)" --target ImageSaver mpegdll >/dev/null
  if [ -n "$prefix_job" ] && ! wait "$prefix_job"; then cat "$demo/prefix.log"; exit 1; fi
  exec scripts/wine32.sh run bash "$0" "$@"
fi
build=build/win32
export WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver64

saver=$demo/saver
rm -rf "$saver"
mkdir -p "$saver"
cp "$build/ImageSaver.scr" "$saver/Sea Views.scr"
cp "$build/mpegdll.dll" "$saver/"
cp "samples/Sea Views.002" samples/pictures/* "$saver/"
cp samples/music/*.mp3 "$saver/" 2>/dev/null || true

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || bash scripts/wine-prefix.sh 64 "$WINEPREFIX"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Running the sample saver on $DISPLAY: move the mouse, click or press a key to end it."
  cd "$saver"
  "$WINE" "Sea Views.scr" /s
  exit 0
fi

display=$(( (RANDOM % 400) + 100 ))
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done
export DISPLAY=":$display"
"$WINESERVER" -k >/dev/null 2>&1 || true

rm -f "$demo"/shot-*.png
(cd "$saver" && exec "$WINE" "Sea Views.scr" /s) &
pid=$!
for _ in $(seq 150); do
  xdotool search --onlyvisible --name '^Screen Show$' >/dev/null 2>&1 && break
  sleep 0.2
done
for _ in $(seq 100); do
  import -window root "$demo/first.png"
  if [ "$(convert "$demo/first.png" -format '%k' info:)" -gt 100 ]; then
    echo "The first picture is on screen, $(( $(date +%s) - IMAGESAVER_DEMO_START )) s after the demo began."
    break
  fi
  sleep 0.2
done
echo "The sample saver runs on a virtual display for $seconds seconds; a screenshot every 2 seconds..."
for i in $(seq -w 1 $((seconds / 2))); do
  sleep 2
  import -window root "$demo/shot-$i.png"
done
xdotool key Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill "$pid" 2>/dev/null || true
echo "Screenshots of the show are in $demo/ (shot-*.png)."
