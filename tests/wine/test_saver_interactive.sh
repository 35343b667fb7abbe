#!/usr/bin/env bash
# Interactive=1 with OnlyEscKeyExit=1: Right brings the next picture within
# two seconds, Space holds a picture past its interval (and Space again lets
# the show go on), and E ends the saver and starts Explorer on the picture.
. "$(dirname "$0")/saver-common.sh"

for c in red:'#e02020' blue:'#2040e0' green:'#20c040'; do
  convert -size 640x480 "xc:${c#*:}" -type TrueColor "BMP3:$saver_dir/${c%%:*}.bmp"
done
{
  cat <<INI
[Set]
RandomImage=0
ImageInterval=4
EffectSpeed2=1
OnlyEscKeyExit=1
Interactive=1
PlayMusic=0
[Pictures]
red.bmp=1
blue.bmp=1
green.bmp=1
INI
  only_style 0
} | write_settings

# middle_is R,G,B: the middle of the screen shows that colour (within a few steps).
middle_is() {
  shot "$TEST_TMP/now.png"
  local got
  got=$(pixel "$TEST_TMP/now.png" 512 384)
  IFS=, read -r r g b <<<"$got"
  IFS=, read -r er eg eb <<<"$1"
  [ $(( (r - er) * (r - er) + (g - eg) * (g - eg) + (b - eb) * (b - eb) )) -lt 300 ]
}
red=224,32,32 blue=32,64,224 green=32,192,64

start_fullscreen /s
wait_until 60 middle_is "$red" || { echo "the first picture never came"; exit 1; }
xdotool key Right
wait_until 2 middle_is "$blue" || { echo "Right did not bring the next picture within 2 s"; exit 1; }
echo "Right brought the next picture"

xdotool key space
# Held past its interval: twice the interval, and the show's own slowness.
if wait_until 10 middle_is "$green"; then echo "the paused show went on"; exit 1; fi
middle_is "$blue" || { echo "the paused picture is gone"; exit 1; }
echo "Space held the picture past its interval"
xdotool key space
wait_until 30 middle_is "$green" || { echo "Space again did not let the show go on"; exit 1; }

# E: the saver ends, and Explorer opens the folder with the picture selected.
xdotool key e
wait_exit 20
explorer_on_picture() { ps -eo args | grep -i 'explorer.exe' | grep -qi '/select,.*green\.bmp'; }
wait_until 30 explorer_on_picture || { echo "no Explorer on the picture"; ps -eo args | grep -i explorer; exit 1; }
echo "E ended the saver and started Explorer on the picture"
