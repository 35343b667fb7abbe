#!/usr/bin/env bash
# /s shows the pictures full screen: the screen changes from one picture to
# the next, and once a transition has ended it shows the picture exactly as
# the headless port prepares it. A left click closes the saver, which ends
# with exit code 0.
. "$(dirname "$0")/saver-common.sh"

make_pictures
{
  cat <<'INI'
[Set]
RandomImage=0
ImageInterval=4
EffectSpeed2=1
BackgroundColor=32768
MouseMove=0
MousePress=1
PlayMusic=0
[Pictures]
harbour.bmp=1
cliffs.jpg=1
INI
  only_style 1
} | write_settings

# The expected first picture, prepared by the headless port at the same screen size.
prepared_first "$TEST_TMP/expected.bmp"

# shown_as_prepared: the screen shows the first picture once its transition has ended.
shown_as_prepared() {
  shot "$TEST_TMP/first.png"
  off=$(differing "$TEST_TMP/first.png" "$TEST_TMP/expected.bmp")
  [ "$off" -lt 200 ]
}
# moved_on: the screen has changed to the next picture.
moved_on() {
  shot "$TEST_TMP/second.png"
  changed=$(differing "$TEST_TMP/first.png" "$TEST_TMP/second.png")
  [ "$changed" -gt 100000 ]
}

start_fullscreen /s
wait_until 20 shown_as_prepared
echo "pixels off the prepared picture: $off"
[ "$off" -lt 200 ] || { echo "the first picture is not shown as prepared"; exit 1; }
wait_until 30 moved_on
cp "$TEST_TMP/first.png" "$out_dir/fullscreen-first.png"
cp "$TEST_TMP/second.png" "$out_dir/fullscreen-second.png"
echo "pixels changed between the two moments: $changed"
[ "$changed" -gt 100000 ] || { echo "the screen did not move on to the next picture"; exit 1; }
# The picture is centred on the background colour (green 0,128,0).
[ "$(pixel "$TEST_TMP/first.png" 5 5)" = "0,128,0" ] || { echo "no background colour around the picture"; exit 1; }

running || { echo "the saver ended by itself"; exit 1; }
xdotool mousemove 500 400 click 1
wait_exit 10
echo "a left click closed the saver, exit code 0"
