#!/usr/bin/env bash
# An AVIF (made by avifenc) and a JPEG XL picture (made by cjxl), each a
# photo saved in ProPhoto RGB with its profile embedded: the real saver shows
# both, in the colours of the sRGB original they were made from.
. "$(dirname "$0")/saver-common.sh"

icc=/usr/share/color/icc/colord
[ -f "$icc/ProPhotoRGB.icc" ] || { echo "Debian's colour profiles (colord-data) are missing"; exit 1; }
command -v avifenc >/dev/null || { echo "avifenc (libavif-bin) is missing"; exit 1; }
command -v cjxl >/dev/null || { echo "cjxl (libjxl-tools) is missing"; exit 1; }
# The sRGB original: orange on the left, teal on the right. The AVIF is
# 640x480 and the JPEG XL 800x600, so that the screen tells which one it
# shows (the smaller leaves x = 150 black).
convert -size 400x600 xc:'rgb(200,70,40)' -size 400x600 xc:'rgb(40,160,170)' +append "$TEST_TMP/original.png"
convert "$TEST_TMP/original.png" -profile "$icc/sRGB.icc" -profile "$icc/ProPhotoRGB.icc" "$TEST_TMP/wide.png"
convert "$TEST_TMP/wide.png" -resize 640x480 "$TEST_TMP/wide-small.png"
avifenc -s 8 -y 444 --min 0 --max 4 "$TEST_TMP/wide-small.png" "$saver_dir/photo.avif" >/dev/null
cjxl -d 0 "$TEST_TMP/wide.png" "$saver_dir/photo.jxl" >/dev/null 2>&1
[ -s "$saver_dir/photo.avif" ] && [ -s "$saver_dir/photo.jxl" ] || { echo "the encoders wrote nothing"; exit 1; }
# Both files carry the profile: without it the stored colours are far from
# the original's.
avifdec --info "$saver_dir/photo.avif" | grep -q 'ICC Profile *: Present' || { echo "the AVIF holds no profile"; exit 1; }
jxlinfo "$saver_dir/photo.jxl" | grep -q 'ICC profile' || { echo "the JPEG XL picture holds no profile"; exit 1; }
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
photo.avif=1
photo.jxl=1
INI
  # Every style off but the cut: each picture appears at once.
  only_style 0
} | write_settings

# As stored, the wide-gamut colours are far from the original's.
stored=$(pixel "$TEST_TMP/wide.png" 200 300)
echo "stored in ProPhoto RGB: $stored"
[ "$(apart "$stored" 200,70,40)" -gt 30 ] || { echo "the pictures are not wide-gamut"; exit 1; }

start_fullscreen /s
avif="" jxl=""
for i in $(seq 240); do
  shot "$TEST_TMP/now.png"
  edge=$(pixel "$TEST_TMP/now.png" 150 384)
  left=$(pixel "$TEST_TMP/now.png" 300 384)
  right=$(pixel "$TEST_TMP/now.png" 700 384)
  if [ "$(apart "$left" 0,0,0)" -gt 30 ] && [ "$(apart "$right" 0,0,0)" -gt 30 ]; then
    if [ -z "$avif" ] && [ "$(apart "$edge" 0,0,0)" -le 8 ]; then
      avif="$left $right"; cp "$TEST_TMP/now.png" "$out_dir/avif-jxl-avif.png"; echo "AVIF shown: $left, $right"
    fi
    if [ -z "$jxl" ] && [ "$(apart "$edge" "$left")" -le 8 ]; then
      jxl="$left $right"; cp "$TEST_TMP/now.png" "$out_dir/avif-jxl-jxl.png"; echo "JPEG XL shown: $left, $right"
    fi
  fi
  [ -n "$avif" ] && [ -n "$jxl" ] && break
  running || { echo "the saver ended by itself"; exit 1; }
  sleep 0.5
done
[ -n "$avif" ] || { echo "the AVIF never showed"; exit 1; }
[ -n "$jxl" ] || { echo "the JPEG XL picture never showed"; exit 1; }
for shown in "$avif" "$jxl"; do
  read -r l r <<<"$shown"
  [ "$(apart "$l" 200,70,40)" -le 8 ] || { echo "left half $l is not the original's 200,70,40"; exit 1; }
  [ "$(apart "$r" 40,160,170)" -le 8 ] || { echo "right half $r is not the original's 40,160,170"; exit 1; }
done

xdotool mousemove 500 400 click 1
wait_exit 20
echo "the AVIF and the JPEG XL picture showed, in the colours of their sRGB original"
