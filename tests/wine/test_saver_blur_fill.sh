#!/usr/bin/env bash
# BlurFill=1: a portrait picture fitted to the screen stands between bars
# that show a blurred, darkened cover of it instead of the background
# colour, exactly as the headless port prepares it. A caption template far
# longer than any caption, with the date of the file, does not disturb the
# show, and a left click still ends it with exit code 0.
. "$(dirname "$0")/saver-common.sh"

convert -size 300x600 gradient:'#e03030'-'#3050e0' -fill '#f0f0f0' -draw 'rectangle 40,40 260,120' \
  -type TrueColor "BMP3:$saver_dir/tower.bmp"
template=$(printf '{name} {date} %.0s' $(seq 400))
{
  cat <<INI
[Set]
RandomImage=0
StetchImage=1
ImageInterval=30
EffectSpeed2=1
BackgroundColor=32768
BlurFill=1
MousePress=1
PlayMusic=0
[Pictures]
tower.bmp=1
INI
  only_style 1
} | write_settings

prepared_first "$TEST_TMP/expected.bmp"

shown_as_prepared() {
  shot "$TEST_TMP/shown.png"
  off=$(differing "$TEST_TMP/shown.png" "$TEST_TMP/expected.bmp")
  [ "$off" -lt 200 ]
}
start_fullscreen /s
wait_until 30 shown_as_prepared || true
cp "$TEST_TMP/shown.png" "$out_dir/blur-fill.png"
echo "pixels off the prepared picture: $off"
[ "$off" -lt 200 ] || { echo "the portrait is not shown on its blurred cover as prepared"; exit 1; }
# The bars are neither the background colour (0,128,0) nor one flat colour.
[ "$(pixel "$TEST_TMP/shown.png" 20 20)" != "0,128,0" ] || { echo "the bar shows the background colour"; exit 1; }
convert "$TEST_TMP/shown.png" -crop 300x768+0+0 +repage "$TEST_TMP/bar.png"
[ "$(colours "$TEST_TMP/bar.png")" -gt 20 ] || { echo "the bar is flat"; exit 1; }
xdotool mousemove 500 400 click 1
wait_exit 10

# The same show with a caption template of thousands of characters.
sed -i "s/^BlurFill=1\r\$/BlurFill=1\r\nCaptionFormat=$template\r\n[Caption]\r\nPosition=3\r/" "$settings"
grep -q '^CaptionFormat={name} {date}' "$settings" || { echo "the template was not written"; exit 1; }
# The picture as before above the caption, and text at the bottom.
convert "$TEST_TMP/expected.bmp" -crop 1024x640+0+0 +repage "$TEST_TMP/expected-top.png"
captioned() {
  shot "$TEST_TMP/captioned.png"
  convert "$TEST_TMP/captioned.png" -crop 1024x640+0+0 +repage "$TEST_TMP/captioned-top.png"
  top=$(differing "$TEST_TMP/captioned-top.png" "$TEST_TMP/expected-top.png")
  all=$(differing "$TEST_TMP/captioned.png" "$TEST_TMP/expected.bmp")
  [ "$top" -lt 200 ] && [ "$all" -gt 300 ]
}
start_fullscreen /s
wait_until 30 captioned || true
cp "$TEST_TMP/captioned.png" "$out_dir/blur-fill-caption.png"
echo "pixels off above the caption: $top; in all: $all"
[ "$top" -lt 200 ] && [ "$all" -gt 300 ] || { echo "no caption drawn below the picture"; exit 1; }
running || { echo "the saver ended by itself"; exit 1; }
xdotool mousemove 500 400 click 1
wait_exit 10
echo "the blurred cover and a long caption template work in the real saver"
