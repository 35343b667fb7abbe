#!/usr/bin/env bash
# Makes the demo saver's pictures with ImageMagick: a dozen made-up views in
# JPEG, GIF and BMP (8-bit, run-length coded), of different sizes and
# shapes, and the splash picture. Run it again to remake them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/pictures"
mkdir -p "$out"

# scene W H SKY1 SKY2 SEA1 SEA2 SUN_X SUN_Y SUN_R SUN_COLOUR FILE [OPTIONS...]
# A sky over a sea with a sun and a few waves.
scene() {
  local w=$1 h=$2 sky1=$3 sky2=$4 sea1=$5 sea2=$6 sx=$7 sy=$8 sr=$9 sun=${10} file=${11}
  shift 11
  local horizon=$((h * 11 / 20))
  local waves=()
  for i in 1 2 3 4 5 6; do
    local y=$((horizon + (h - horizon) * i / 7))
    waves+=(-draw "line $((w * i / 13)),$y $((w * i / 13 + w / 5)),$y")
  done
  convert -size "${w}x${horizon}" gradient:"$sky1-$sky2" \
    \( -size "${w}x$((h - horizon))" gradient:"$sea1-$sea2" \) -append \
    -fill "$sun" -draw "circle $sx,$sy $((sx + sr)),$sy" \
    -stroke 'rgba(255,255,255,0.6)' -strokewidth $((h / 160 + 1)) "${waves[@]}" \
    "$@" "$file"
}

scene 1280 960 '#0b1d4a' '#f59b42' '#f2a65a' '#0a2340' 900 480 70 '#ffd27a' "$out/harbour-dawn.jpg" -quality 82
scene 1024 768 '#79b7ff' '#d9ecff' '#2f7fbf' '#0b3357' 200 150 50 '#fff6c9' "$out/open-sea.jpg" -quality 82
scene 1600 900 '#27154a' '#c2457a' '#8f3a6a' '#120a26' 800 470 90 '#ff9a5a' "$out/wide-sunset.jpg" -quality 80
scene 600 900 '#4a90d9' '#bfe0ff' '#1f5f99' '#062a4a' 420 180 40 '#fffbe0' "$out/lighthouse-tall.jpg" -quality 85
scene 640 480 '#ffcc66' '#ff6633' '#cc4422' '#331100' 320 250 60 '#fff3b0' "$out/red-evening.gif" -colors 64
scene 480 480 '#9ad0ec' '#e8f6ff' '#3a9ad9' '#0d3b66' 120 100 35 '#ffffff' "$out/square-bay.gif" -colors 48
scene 320 240 '#1b2838' '#50657a' '#35495e' '#0d1620' 250 60 12 '#e0e6ff' "$out/night-small.gif" -colors 32
scene 800 600 '#a1c4fd' '#c2e9fb' '#4facfe' '#00518f' 600 120 45 '#fffde8' "$out/calm-water.bmp" +dither -colors 64 -type Palette -compress RLE
scene 512 384 '#ff9966' '#ffd6a5' '#e07a5f' '#3d1c12' 256 200 50 '#fff0c0' "$out/warm-coast.bmp" +dither -colors 48 -type Palette -compress RLE
scene 1200 400 '#0f2027' '#2c5364' '#203a43' '#0b1418' 1000 200 30 '#f0f8ff' "$out/panorama-dusk.bmp" +dither -colors 64 -type Palette -compress RLE
scene 300 450 '#c9d6ff' '#e2e2e2' '#7f9cc9' '#2b3a55' 150 120 25 '#ffffff' "$out/pier-narrow.jpg" -quality 85
scene 2048 1536 '#87ceeb' '#f0f8ff' '#1e90ff' '#00304d' 1500 300 120 '#fff8dc' "$out/high-noon-large.jpg" -quality 70
# The splash picture that opens the show.
convert -size 800x450 gradient:'#0b3357-#2f7fbf' -fill white -stroke none \
  -draw "roundrectangle 120,150 680,300 30,30" -fill '#0b3357' \
  -draw "circle 250,225 290,225" -draw "circle 400,225 440,225" -draw "circle 550,225 590,225" \
  +dither -colors 32 -type Palette -compress RLE "BMP3:$out/splash.bmp"
# The BMP writer picks the format from the name; keep the 8-bit run-length form.
for f in calm-water warm-coast panorama-dusk; do
  convert "$out/$f.bmp" +dither -colors 64 -type Palette -compress RLE "BMP3:$out/$f.bmp"
done
ls -l "$out"
