#!/usr/bin/env bash
# On a display of two monitors side by side (two screens joined by
# Xinerama, started here: Xephyr lays them out next to each other, where an
# Xvfb of two screens puts both at the same place; without RandR, which
# Xephyr reports as one output, so that Wine takes the monitors from
# Xinerama), the running saver covers both: the slideshow runs on the
# primary monitor and the other stays black, so nothing of the desktop
# shows anywhere; with AllMonitors on, each runs a slideshow of its own.
. "$(dirname "$0")/saver-common.sh"

display=$(( (RANDOM % 300) + 600 ))
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
outer=$((display + 1))
while [ -e "/tmp/.X${outer}-lock" ] || [ -e "/tmp/.X11-unix/X${outer}" ]; do outer=$((outer + 1)); done
Xvfb ":$outer" -screen 0 1700x700x24 -nolisten tcp >"$TEST_TMP/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${outer}" ] && break; sleep 0.1; done
DISPLAY=":$outer" Xephyr ":$display" +xinerama -extension RANDR -screen 800x600 -screen 800x600 -nolisten tcp >"$TEST_TMP/xephyr.log" 2>&1 &
xephyr=$!
finish() {
  stop_saver
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w 2>/dev/null || true
  kill "$xephyr" "$xvfb" 2>/dev/null || true
}
trap finish EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done
# The Wine server of this prefix must talk to this display from the start.
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w 2>/dev/null || true
export DISPLAY=":$display"
xdpyinfo -ext XINERAMA | grep -E 'dimensions|head #' || true

# The desktop: magenta on both monitors (drawn once on the root window).
convert -size 1600x600 xc:'#ff00ff' "$TEST_TMP/desktop.png"
# It sets the root window background and answers 1 all the same.
display -window root "$TEST_TMP/desktop.png" || true
# magenta IMAGE [GEOMETRY]: pixels of the desktop's colour in a part of the screen.
magenta() {
  convert "$1" ${2:+-crop "$2" +repage} -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
shot "$TEST_TMP/before.png"
[ "$(magenta "$TEST_TMP/before.png")" -ge 950000 ] || { echo "the desktop colour is not on screen"; exit 1; }

make_pictures
printf '[Set]\nRandomImage=0\nImageInterval=30\nEffectSpeed2=1\nPlayMusic=0\n[Pictures]\ncliffs.jpg=1\n' | write_settings
start_fullscreen /s
# The first picture is on the primary monitor once the screen there has many colours.
picture_up() {
  shot "$TEST_TMP/running.png"
  convert "$TEST_TMP/running.png" -crop 800x600+0+0 +repage "$TEST_TMP/primary.png"
  [ "$(colours "$TEST_TMP/primary.png")" -gt 1000 ]
}
wait_until 20 picture_up || true
cp "$TEST_TMP/running.png" "$out_dir/two-monitors.png"
left=$(magenta "$TEST_TMP/running.png" 800x600+0+0)
right=$(magenta "$TEST_TMP/running.png" 800x600+800+0)
echo "desktop pixels showing: primary $left, second $right"
[ "$left" -eq 0 ] && [ "$right" -eq 0 ] || { echo "the desktop shows while the saver runs"; exit 1; }
convert "$TEST_TMP/running.png" -crop 800x600+800+0 +repage "$TEST_TMP/second.png"
[ "$(colours "$TEST_TMP/second.png")" -eq 1 ] && [ "$(pixel "$TEST_TMP/second.png" 400 300)" = "0,0,0" ] ||
  { echo "the second monitor is not black"; exit 1; }
[ "$(colours "$TEST_TMP/primary.png")" -gt 1000 ] || { echo "no slideshow on the primary monitor"; exit 1; }

# Xephyr passes on test key presses, but Wine sees no test clicks there.
xdotool key a
wait_exit 10
[ "$(xdotool search --onlyvisible --name '^Screen Show$' 2>/dev/null | wc -l)" -eq 0 ] ||
  { echo "the saver's window is still on screen"; exit 1; }
echo "both monitors were covered while the saver ran"

# With AllMonitors on, each monitor runs a show of its own: in list order
# the second starts half-way down the list, so the two show different pictures.
printf '[Set]\nRandomImage=0\nImageInterval=30\nEffectSpeed2=1\nPlayMusic=0\nAllMonitors=1\n[Pictures]\nharbour.bmp=1\ncliffs.jpg=1\n' |
  write_settings
start_fullscreen /s
both_up() {
  shot "$TEST_TMP/all.png"
  convert "$TEST_TMP/all.png" -crop 800x600+0+0 +repage "$TEST_TMP/all-primary.png"
  convert "$TEST_TMP/all.png" -crop 800x600+800+0 +repage "$TEST_TMP/all-second.png"
  [ "$(colours "$TEST_TMP/all-primary.png")" -gt 100 ] && [ "$(colours "$TEST_TMP/all-second.png")" -gt 100 ] &&
    [ "$(magenta "$TEST_TMP/all.png")" -eq 0 ] && [ "$(pixel "$TEST_TMP/all-primary.png" 200 175)" = "255,255,255" ]
}
wait_until 30 both_up || true
cp "$TEST_TMP/all.png" "$out_dir/all-monitors.png"
echo "colours: primary $(colours "$TEST_TMP/all-primary.png"), second $(colours "$TEST_TMP/all-second.png")"
[ "$(colours "$TEST_TMP/all-primary.png")" -gt 100 ] || { echo "no show on the primary monitor"; exit 1; }
[ "$(colours "$TEST_TMP/all-second.png")" -gt 100 ] || { echo "no show on the second monitor"; exit 1; }
[ "$(magenta "$TEST_TMP/all.png")" -eq 0 ] || { echo "the desktop shows while the saver runs"; exit 1; }
# The harbour picture (white square on a red-to-blue gradient) is on the
# primary monitor, the cliffs on the second.
[ "$(pixel "$TEST_TMP/all-primary.png" 200 175)" = "255,255,255" ] || { echo "the primary monitor does not start the list"; exit 1; }
[ "$(pixel "$TEST_TMP/all-second.png" 200 175)" != "255,255,255" ] || { echo "both monitors show the same picture"; exit 1; }
xdotool key a
wait_exit 10
echo "each monitor ran a show of its own"
