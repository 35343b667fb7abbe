#!/usr/bin/env bash
# PanZoom=1: a picture that stands (shown at once, no transition, a long
# interval) keeps changing on screen as it drifts and zooms; the saver
# still ends on a click with exit code 0.
. "$(dirname "$0")/saver-common.sh"

make_pictures
{
  cat <<INI
[Set]
RandomImage=0
ImageInterval=120
EffectSpeed2=1
MousePress=1
PlayMusic=0
PanZoom=1
PanZoomAmount=30
[Pictures]
cliffs.jpg=1
INI
  only_style 0
} | write_settings

# The picture is up once the middle of the screen is no longer black.
shown() {
  shot "$TEST_TMP/first.png"
  [ "$(pixel "$TEST_TMP/first.png" 512 384)" != "0,0,0" ]
}
moved() {
  shot "$TEST_TMP/later.png"
  off=$(differing "$TEST_TMP/first.png" "$TEST_TMP/later.png")
  [ "$off" -gt 5000 ]
}
start_fullscreen /s
if ! wait_until 60 shown; then
  cp "$TEST_TMP/first.png" "$out_dir/pan-zoom-missing.png"
  running && echo "the saver runs" || echo "the saver has ended"
  echo "the picture never came"
  exit 1
fi
off=0
wait_until 60 moved || true
cp "$TEST_TMP/later.png" "$out_dir/pan-zoom.png"
echo "pixels changed while the picture stood: $off"
[ "$off" -gt 5000 ] || { echo "the standing picture did not move"; exit 1; }
running || { echo "the saver ended by itself"; exit 1; }
xdotool mousemove 500 400 click 1
wait_exit 20
echo "a standing picture pans and zooms in the real saver"
