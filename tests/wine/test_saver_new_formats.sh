#!/usr/bin/env bash
# A PNG with a transparent half, a WebP and a HEIC listed one by one: the
# real saver shows each of them, the PNG's transparent half in the
# background colour.
. "$(dirname "$0")/saver-common.sh"

convert -size 800x600 xc:'#e02020' -alpha set -region 400x600+0+0 -alpha transparent \
  "PNG32:$saver_dir/screenshot.png"
convert -size 800x600 xc:'#20c020' -quality 90 "$saver_dir/download.webp"
convert -size 800x600 xc:'#2020e0' -quality 90 "$saver_dir/phone.heic"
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
screenshot.png=1
download.webp=1
phone.heic=1
INI
  # Every style off but the cut: each picture appears at once.
  only_style 0
} | write_settings

# near R G B "r,g,b": the colour is within 40 of R G B in every channel.
near() {
  local r g b
  IFS=, read -r r g b <<<"$4"
  [ $(( (r - $1) * (r - $1) < 1600 && (g - $2) * (g - $2) < 1600 && (b - $3) * (b - $3) < 1600 )) -eq 1 ]
}

start_fullscreen /s
seen_png=0 seen_webp=0 seen_heic=0
for i in $(seq 90); do
  shot "$TEST_TMP/now.png"
  right=$(pixel "$TEST_TMP/now.png" 700 384)
  left=$(pixel "$TEST_TMP/now.png" 300 384)
  if [ $seen_png = 0 ] && near 224 32 32 "$right" && near 0 0 0 "$left"; then
    seen_png=1; cp "$TEST_TMP/now.png" "$out_dir/new-formats-png.png"; echo "PNG shown: $right, transparent half $left"
  fi
  if [ $seen_webp = 0 ] && near 32 192 32 "$right" && near 32 192 32 "$left"; then
    seen_webp=1; cp "$TEST_TMP/now.png" "$out_dir/new-formats-webp.png"; echo "WebP shown: $right"
  fi
  if [ $seen_heic = 0 ] && near 32 32 224 "$right" && near 32 32 224 "$left"; then
    seen_heic=1; cp "$TEST_TMP/now.png" "$out_dir/new-formats-heic.png"; echo "HEIC shown: $right"
  fi
  [ $((seen_png + seen_webp + seen_heic)) = 3 ] && break
  running || { echo "the saver ended by itself"; exit 1; }
  sleep 0.5
done
[ $seen_png = 1 ] || { echo "the PNG never showed"; exit 1; }
[ $seen_webp = 1 ] || { echo "the WebP never showed"; exit 1; }
[ $seen_heic = 1 ] || { echo "the HEIC never showed"; exit 1; }

xdotool mousemove 500 400 click 1
wait_exit 20
echo "all three formats showed; a click closed the saver"
