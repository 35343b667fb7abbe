#!/usr/bin/env bash
# On two monitors side by side (Xephyr with two screens joined by Xinerama,
# inside Xvfb), the standalone saver covers both: the slideshow on the
# first (here its splash picture), the second black; a key ends it. With
# AllMonitors on, each monitor runs a show of its own. Two monitors that
# show the same pixels (a mirror: RandR monitors of the same bounds) run
# one show between them.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 1700x700
outer=$DISPLAY
d=$(free_display)
Xephyr ":$d" +xinerama -screen 800x600 -screen 800x600 -nolisten tcp -noreset >"$TEST_TMP/xephyr.log" 2>&1 &
xephyr=$!
trap 'kill $xephyr 2>/dev/null || true; stop_all' EXIT
wait_server ":$d" || exit 1
export DISPLAY=":$d"
convert -size 1600x600 xc:'#ff00ff' "$TEST_TMP/desktop.png"
display -window root "$TEST_TMP/desktop.png" || true
sample_saver 's/^PlayMusic=1/PlayMusic=0/'
start_saver "$settings"
wait_window "Screen Show"
# covered IMAGE: no desktop pixel shows, the second monitor is black and the
# first shows the slideshow (the splash has a few dozen colours).
covered() {
  shot "$1"
  convert "$1" -crop 800x600+0+0 +repage "$TEST_TMP/first.png"
  convert "$1" -crop 800x600+800+0 +repage "$TEST_TMP/second.png"
  magenta=$(convert "$1" -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$magenta" -eq 0 ] && [ "$(colours "$TEST_TMP/second.png")" -eq 1 ] && [ "$(colours "$TEST_TMP/first.png")" -gt 10 ]
}
if ! wait_until 60 covered "$TEST_TMP/running.png"; then
  echo "desktop pixels showing: $magenta; colours: first $(colours "$TEST_TMP/first.png"), second $(colours "$TEST_TMP/second.png")"
  echo "FAIL: not both monitors covered with the slideshow on the first"
  exit 1
fi
cp "$TEST_TMP/running.png" "$out_dir/two-monitors.png"
wait_until 20 has_input || exit 1
xdotool key a
wait_exit 20 || exit 1
echo "both monitors covered, the slideshow on the first"

# With AllMonitors on, each monitor runs a show of its own, from its own
# place in the list.
sample_saver 's/^PlayMusic=1/PlayMusic=0/; s/^ShowSplash=1/ShowSplash=0/; s/^\[Set\]/[Set]\nAllMonitors=1/'
start_saver "$settings"
wait_window "Screen Show"
both_up() {
  shot "$1"
  convert "$1" -crop 800x600+0+0 +repage "$TEST_TMP/all-first.png"
  convert "$1" -crop 800x600+800+0 +repage "$TEST_TMP/all-second.png"
  [ "$(colours "$TEST_TMP/all-first.png")" -gt 10 ] && [ "$(colours "$TEST_TMP/all-second.png")" -gt 10 ]
}
up=0
wait_until 60 both_up "$TEST_TMP/all.png" && up=1
cp "$TEST_TMP/all.png" "$out_dir/all-monitors.png"
echo "colours: first $(colours "$TEST_TMP/all-first.png"), second $(colours "$TEST_TMP/all-second.png")"
[ "$up" = 1 ] || { echo "FAIL: not every monitor runs a show"; exit 1; }
differ=$(compare -metric AE "$TEST_TMP/all-first.png" "$TEST_TMP/all-second.png" null: 2>&1 || true)
[ "${differ%% *}" != 0 ] || { echo "FAIL: both monitors show the same"; exit 1; }
wait_until 20 has_input || exit 1
xdotool key a
wait_exit 20 || exit 1
echo "each monitor ran a show of its own"

# A mirror: the outer display's one output as a RandR monitor, and a second
# monitor of the same bounds beside it. With AllMonitors on, one show runs
# there, and the screen comes to show what the headless runner's one show
# of the same saver with the same seed shows.
kill "$xephyr"; wait "$xephyr" 2>/dev/null || true
export DISPLAY=$outer
output=$(xrandr | awk '/ connected/ { print $1; exit }')
xrandr --setmonitor mirror-a 1700/450x700/185+0+0 "$output"
xrandr --setmonitor mirror-b 1700/450x700/185+0+0 none
xrandr --listmonitors
[ "$(xrandr --listmonitors | grep -c '1700/450x700/185+0+0')" -eq 2 ] || { echo "FAIL: no mirrored monitors"; exit 1; }
sample_saver 's/^PlayMusic=1/PlayMusic=0/; s/^\[Set\]/[Set]\nAllMonitors=1/'
at=6500
"$headless" --program "$settings" /s --screen 1700x700 --seed 7 --run-ms $((at + 100)) \
  --snapshot "$at:$TEST_TMP/one-show.bmp" >/dev/null
convert "$TEST_TMP/one-show.bmp" "$TEST_TMP/one-show.png"
start_saver --seed 7 --frame-stats "$settings"
wait_window "Screen Show"
if ! wait_until 40 shows_snapshot "$TEST_TMP/mirrored.png" "$TEST_TMP/one-show.png"; then
  echo "pixels differing from one show: $(differing "$TEST_TMP/mirrored.png" "$TEST_TMP/one-show.png")"
  cp "$TEST_TMP/mirrored.png" "$out_dir/mirrored-monitors.png"
  exit 1
fi
cp "$TEST_TMP/mirrored.png" "$out_dir/mirrored-monitors.png"
wait_until 20 has_input || exit 1
xdotool key a
wait_exit 20 || exit 1
cat "$TEST_TMP/saver.out"
grep -q ' monitors=1$' "$TEST_TMP/saver.out" || { echo "FAIL: the mirrored monitors ran more than one show"; exit 1; }
echo "mirrored monitors ran one show"
