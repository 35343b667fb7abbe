#!/usr/bin/env bash
# The Windows build's own code draws exactly what the tested native code
# draws: the render tool of the Windows build, run under Wine, and the
# native one compose every style at progress 1, 25, 50, 75 and 99 on two
# frame sizes (one of them odd) and prepare a JPEG, a GIF, a run-length BMP
# and an EXIF-rotated JPEG, and draw views of a photo as pan-and-zoom does
# through every path of the view sampler, and every BMP they write is the
# same, byte for byte. The random styles draw with the same seed.
set -euo pipefail
tool="$IMAGESAVER_WIN/tools/imagesaver-render.exe"
native="$IMAGESAVER_NATIVE/tools/imagesaver-render"
[ -f "$tool" ] || { echo "no $tool"; exit 1; }
[ -x "$native" ] || { echo "no $native"; exit 1; }
work="$TEST_TMP/render"
mkdir -p "$work/in" "$work/native" "$work/windows"
cd "$work/in"

for size in 160x120 97x61; do
  convert -size "$size" plasma:fractal -seed 11 -type TrueColor "BMP3:old-$size.bmp"
  convert -size "$size" gradient:'#20c040'-'#c02080' -swirl 120 -type TrueColor "BMP3:new-$size.bmp"
done
convert -size 320x200 plasma:fractal -seed 5 -quality 88 photo.jpg
convert -size 150x110 plasma:fractal -seed 6 -colors 64 picture.gif
convert -size 333x250 plasma:fractal -seed 7 -type palette -compress RLE BMP3:runs.bmp
# A JPEG whose EXIF data says it is turned a quarter to the right.
convert -size 180x90 gradient:'#ffd020'-'#2020a0' -fill white -draw 'rectangle 10,10 60,40' -quality 90 plain.jpg
python3 - plain.jpg rotated.jpg <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
tiff = b'II*\x00' + struct.pack('<I', 8) + struct.pack('<H', 1) + struct.pack('<HHII', 0x0112, 3, 1, 6) + struct.pack('<I', 0)
app1 = b'\xff\xe1' + struct.pack('>H', 2 + 6 + len(tiff)) + b'Exif\x00\x00' + tiff
open(sys.argv[2], 'wb').write(data[:2] + app1 + data[2:])
PY

jobs() {  # OUTDIR: the job list, files named relative to the input folder
  for size in 160x120 97x61; do
    for style in $(seq 0 127); do
      for p in 1 25 50 75 99; do
        echo "--old old-$size.bmp --new new-$size.bmp --style $style --progress $p --seed 7 --out $1/s$style-p$p-$size.bmp"
      done
    done
  done
  for picture in photo.jpg picture.gif runs.bmp rotated.jpg; do
    echo "--new $picture --prepare 200x150 --seed 7 --out $1/prepared-${picture%.*}.bmp"
  done
  # Zoomed in off centre, the whole photo a little smaller, and reaching past
  # the edges, through each path; then the whole photo shrunk about threefold.
  for view in 10.3,7.7,290.5,181.2 0,0,320,200 -6.5,-4.25,333,210; do
    for path in reference sse2 ssse3 avx2 best; do
      echo "--new photo.jpg --view $view --size 257x161 --path $path --out $1/view-$view-$path.bmp"
    done
  done
  echo "--new photo.jpg --view 0,0,320,200 --size 103x64 --path best --out $1/view-shrunk-threefold.bmp"
}
jobs ../native >"$work/native.jobs"
jobs ../windows >"$work/windows.jobs"

"$native" --jobs "$work/native.jobs"
start=$SECONDS
"$WINE" "$tool" --jobs "$work/windows.jobs" | tr -d '\r'
echo "measured: the Windows build rendered $(wc -l <"$work/windows.jobs") jobs in $((SECONDS - start)) s"

count=$(ls "$work/native" | wc -l)
[ "$count" -eq 1300 ] || { echo "the native tool wrote $count files, not 1300"; exit 1; }
differ=$(diff -rq "$work/native" "$work/windows" | tee "$work/differ.txt" | wc -l) || true
head -n 10 "$work/differ.txt"
echo "$differ of $count files differ"
[ "$differ" -eq 0 ]
