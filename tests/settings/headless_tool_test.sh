#!/usr/bin/env bash
# imagesaver-headless --dump-settings on the real file system: paths, a
# picture folder sorted, a moved picture found in the builder's samples, the
# options and the styles; --save keeps the media section's bytes.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/saver" "$dir/builder/sample" "$dir/pics"
: > "$dir/pics/b.JPG"; : > "$dir/pics/a.jpg"; : > "$dir/pics/c.gif"; : > "$dir/builder/sample/sun.jpg"
media=$(printf '[Pictures]\r\n%s/pics/=1\r\n/gone/sun.jpg=1\r\n' "$dir")
printf '; kept\r\n[Set]\r\nImageInterval=0x0A\r\nBack_Image_Filename=back.jpg\r\n[Transitions]\r\n30=0\r\n%s\r\n' "$media" > "$dir/saver/Sea Views.002"
out=$("$tool" --program "$dir/saver/Sea Views.scr" --builder-dir "$dir/builder" --dump-settings)
expect() { grep -qxF -- "$1" <<<"$out" || { echo "missing: $1"; echo "$out" | head -30; exit 1; }; }
expect "ProgramDirectory=$dir/saver/"
expect "BaseName=Sea Views"
expect "SettingsFileName=$dir/saver/Sea Views.002"
expect "BuilderDirectory=$dir/builder/"
expect "ScratchPictureFile=$dir/saver/tempimagefile"
expect "PictureList[0]=$dir/pics/a.jpg"
expect "PictureList[1]=$dir/pics/b.JPG"
expect "PictureList[2]=$dir/pics/c.gif"
expect "PictureList[3]=$dir/builder/sample/sun.jpg"
expect "PictureList.Count=4"
expect "ImageInterval=10"
expect "RandomImage=1"
expect "FontColor=16777215"
expect "Back_Image_Filename=$dir/builder/back.jpg"
# The keys beyond the builder's, at their defaults.
expect "ShuffleDeck=0"
expect "AllMonitors=0"
expect "BlurFill=0"
expect "ColourManage=1"
expect "CaptionFormat="
expect "AllowedStyles=$( (seq 1 9; seq 11 118; seq 123 127) | paste -sd,)"
[ "$(grep -c '=' <<<"$out")" -ge 96 ]
# Fields in declaration order: the first and last few.
[ "$(sed -n '6p' <<<"$out")" = "PictureList[0]=$dir/pics/a.jpg" ]
[ "$(tail -n 1 <<<"$out")" = "SplashImage=" ]
"$tool" --program "$dir/saver/Sea Views.scr" --builder-dir "$dir/builder" --save >/dev/null
grep -qF "$media" "$dir/saver/Sea Views.002"
grep -q $'^; kept\r$' "$dir/saver/Sea Views.002"
grep -q $'^SplashImage=\r$' "$dir/saver/Sea Views.002"
# Unknown options are refused.
if "$tool" --bogus 2>/dev/null; then exit 1; fi
echo ok
