#!/usr/bin/env bash
# A photo saved in ProPhoto RGB with its profile embedded shows on screen as
# the sRGB photo it was made from: the real saver converts its colours to
# the display's (sRGB here) before it shows it.
. "$(dirname "$0")/saver-common.sh"

icc=/usr/share/color/icc/colord
[ -f "$icc/ProPhotoRGB.icc" ] || { echo "Debian's colour profiles (colord-data) are missing"; exit 1; }
# The sRGB original, 800x600: orange on the left, teal on the right. The
# wide-gamut copy is smaller, so that the screen tells which one it shows.
convert -size 400x600 xc:'rgb(200,70,40)' -size 400x600 xc:'rgb(40,160,170)' +append -quality 95 \
  "$saver_dir/original.jpg"
convert "$saver_dir/original.jpg" -resize 640x480 -profile "$icc/sRGB.icc" -profile "$icc/ProPhotoRGB.icc" \
  -quality 95 "$saver_dir/wide.jpg"
{
  cat <<'INI'
[Set]
RandomImage=0
ImageInterval=2
EffectSpeed2=1
BackgroundColor=0
MouseMove=0
MousePress=1
PlayMusic=0
[Pictures]
original.jpg=1
wide.jpg=1
INI
  # Every style off but the cut: each picture appears at once.
  only_style 0
} | write_settings

# As stored, the copy's colours are far from the original's.
stored_left=$(pixel "$saver_dir/wide.jpg" 160 240)
stored_right=$(pixel "$saver_dir/wide.jpg" 480 240)
echo "stored in ProPhoto RGB: $stored_left and $stored_right"
[ "$(apart "$stored_left" 200,70,40)" -gt 30 ] || { echo "the copy is not wide-gamut"; exit 1; }

start_fullscreen /s
original="" wide=""
for i in $(seq 120); do
  shot "$TEST_TMP/now.png"
  edge=$(pixel "$TEST_TMP/now.png" 150 384)
  left=$(pixel "$TEST_TMP/now.png" 300 384)
  right=$(pixel "$TEST_TMP/now.png" 700 384)
  # The original reaches x = 150, the smaller copy leaves it black.
  if [ -z "$original" ] && [ "$(apart "$edge" "$left")" -le 8 ] && [ "$(apart "$left" 0,0,0)" -gt 30 ]; then
    original="$left $right"; cp "$TEST_TMP/now.png" "$out_dir/colour-original.png"
  fi
  if [ -n "$original" ] && [ -z "$wide" ] && [ "$(apart "$edge" 0,0,0)" -le 8 ] && [ "$(apart "$left" 0,0,0)" -gt 30 ]; then
    wide="$left $right"; cp "$TEST_TMP/now.png" "$out_dir/colour-wide.png"
    break
  fi
  running || { echo "the saver ended by itself"; exit 1; }
  sleep 0.5
done
[ -n "$original" ] || { echo "the original never showed"; exit 1; }
[ -n "$wide" ] || { echo "the wide-gamut copy never showed"; exit 1; }
read -r ol or <<<"$original"
read -r wl wr <<<"$wide"
echo "original shown as $ol and $or, the ProPhoto RGB copy as $wl and $wr"
[ "$(apart "$ol" "$wl")" -le 6 ] || { echo "the left halves differ"; exit 1; }
[ "$(apart "$or" "$wr")" -le 6 ] || { echo "the right halves differ"; exit 1; }

xdotool mousemove 500 400 click 1
wait_exit 20
echo "the wide-gamut photo showed in the colours of its sRGB original"
