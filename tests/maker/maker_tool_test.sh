#!/usr/bin/env bash
# imagesaver-make on the real file system. A saver made from photos of every
# format and a song, moved to another folder, still finds every picture and
# song with the options given (as imagesaver-headless --dump-settings shows
# what the saver reads); encrypted pictures are stored complemented; a text
# file named .jpg is refused by name and leaves nothing behind; an unknown
# key is refused with the nearest ones; a long list of single files never
# loses entries: it is refused, and the same pictures as a folder are all shown.
#   maker_tool_test.sh IMAGESAVER-MAKE IMAGESAVER-HEADLESS MAKER-TEST-PHOTOS
set -euo pipefail
maker=$1
headless=$2
photos=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# A stand-in for the 32-bit saver and its MPEG library: the kit copies them
# and looks only at the program's header.
mkdir -p "$dir/product"
{ printf 'MZ'; head -c 58 /dev/zero; printf '\x40\x00\x00\x00'; printf 'PE\x00\x00\x4c\x01'; head -c 200 /dev/zero; } \
  >"$dir/product/ImageSaver.scr"
printf 'library' >"$dir/product/mpegdll.dll"
make_saver() { "$maker" --scr "$dir/product/ImageSaver.scr" "$@"; }

"$photos" "$dir/in/Seaside"
mv "$dir/in/Seaside/harbour.jpg" "$dir/in/harbour.jpg"
cp "$dir/in/Seaside/dunes.png" "$dir/in/splash.png"
cp "$dir/in/Seaside/boats.bmp" "$dir/in/tiles.bmp"
sox -n -r 22050 -c 1 "$dir/tone.wav" synth 0.3 sine 440
lame --quiet "$dir/tone.wav" "$dir/in/tone.mp3"
printf 'note' >"$dir/in/Seaside/readme.txt"

make_saver --name "Sea Views" --out "$dir/made" --music "$dir/in/tone.mp3" --splash "$dir/in/splash.png" \
  --background "$dir/in/tiles.bmp" --caption harbour.jpg="Evening in the harbour" --author "Harbour Photos" \
  --website example.com --set ImageInterval=7 --set Caption.Position=1 --set RandomImage=0 \
  "$dir/in/harbour.jpg" "$dir/in/Seaside" >"$dir/made.log"
grep -q 'readme.txt' "$dir/made.log" || fail "the file that is no picture was not mentioned"
mkdir "$dir/elsewhere"
mv "$dir/made" "$dir/elsewhere/Sea Views"
rm -rf "$dir/in"
moved="$dir/elsewhere/Sea Views"
out=$(cd / && "$headless" --program "$moved/Sea Views.scr" --dump-settings)
expect() { grep -qxF -- "$1" <<<"$out" || { echo "$out" | grep -E 'List|Splash|Back_Image_Filename'; fail "missing: $1"; }; }
expect "PictureList[0]=$moved/harbour.jpg"
for name in cliffs.jpg gulls.gif boats.bmp dunes.png waves.webp; do
  grep -qE "^PictureList\[[0-9]+\]=$moved/Seaside\\\\$name\$" <<<"$out" || fail "the saver does not find Seaside\\$name"
done
heic=0
[ -f "$moved/Seaside/lighthouse.heic" ] && { expect "PictureList[6]=$moved/Seaside\\lighthouse.heic"; heic=1; }
expect "PictureList.Count=$((6 + heic))"
expect "MusicList[0]=$moved/tone.mp3"
expect "MusicList.Count=1"
expect "ImageInterval=7"
expect "RandomImage=0"
expect "Position=1"
expect "ScrName=Sea Views"
expect "Author=Harbour Photos"
expect "Website=http://example.com"
expect "ShowSplash=1"
expect "SplashImage=splash.png"
expect "Back_Mode_UseColor=0"
expect "Back_Image_Filename=$moved/tiles.bmp"
grep -q $'^harbour.jpg=Evening in the harbour\r$' "$moved/Sea Views.002" || fail "no caption"
[ ! -e "$moved/Seaside/readme.txt" ] || fail "a file that is no picture was copied"

# Encrypted: every listed picture stored with each byte complemented, the
# splash picture as it is (the saver loads it without restoring it).
"$photos" "$dir/in/Seaside"
cp "$dir/in/Seaside/dunes.png" "$dir/in/opening.png"
make_saver --name Secret --out "$dir/secret" --encrypt --splash "$dir/in/opening.png" "$dir/in/Seaside" >/dev/null
grep -q $'^ImageEncrypt=1\r$' "$dir/secret/Secret.002" || fail "ImageEncrypt is not on"
perl -0777 -pe '$_ = ~$_' "$dir/secret/Seaside/gulls.gif" | cmp -s - "$dir/in/Seaside/gulls.gif" ||
  fail "an encrypted picture is not stored complemented"
cmp -s "$dir/secret/opening.png" "$dir/in/opening.png" || fail "the splash picture was not stored as it is"

# refused MESSAGE ARGS...: the kit refuses, says MESSAGE, and leaves nothing.
refused() {
  local message=$1
  shift
  if make_saver --name Refused --out "$dir/refused" "$@" >"$dir/refused.log" 2>&1; then fail "made: $*"; fi
  grep -qF -- "$message" "$dir/refused.log" || { cat "$dir/refused.log"; fail "no \"$message\""; }
  [ ! -e "$dir/refused" ] || fail "a refused saver left its folder"
  if ls "$dir" | grep -q '\.making'; then fail "a refused saver left its work"; fi
}
printf 'Dear diary,\n' >"$dir/in/notes.jpg"
refused "notes.jpg: not a JPEG picture" "$dir/in/Seaside" "$dir/in/notes.jpg"
refused 'unknown settings key "ImageIntervall"; the nearest are ImageInterval' --set ImageIntervall=5 "$dir/in/Seaside"
refused "RandomImage is a switch" --set RandomImage=2 "$dir/in/Seaside"
refused "EffectSpeed2 takes a number from 1 to 5" --set EffectSpeed2=9 "$dir/in/Seaside"

# A long list of single files: 1200 pictures with long names pass the bytes
# the saver reads of a section's keys.
mkdir -p "$dir/many"
for i in $(seq -w 1 1200); do cp "$dir/in/Seaside/gulls.gif" "$dir/many/summer-holiday-at-the-seaside-picture-$i.gif"; done
refused "the saver reads 16383 bytes of a section's names" "$dir"/many/*.gif
# The same pictures as a folder: one entry, every picture found.
make_saver --name Many --out "$dir/many-saver" "$dir/many" >/dev/null
count=$("$headless" --program "$dir/many-saver/Many.scr" --dump-settings | sed -n 's/^PictureList.Count=//p')
[ "$count" = 1200 ] || fail "the folder gave $count pictures"
# As many single files as fit are all listed.
make_saver --name Some --out "$dir/some-saver" "$dir"/many/*-0[0-2]*.gif >/dev/null
count=$("$headless" --program "$dir/some-saver/Some.scr" --dump-settings | sed -n 's/^PictureList.Count=//p')
[ "$count" = 299 ] || fail "299 single files gave $count pictures"

# Replacing a saver takes --force; a folder that holds no saver is never replaced.
if make_saver --name Some --out "$dir/some-saver" "$dir/in/Seaside" >/dev/null 2>&1; then fail "replaced without --force"; fi
make_saver --name Some --out "$dir/some-saver" --force "$dir/in/Seaside" >/dev/null
[ ! -e "$dir/some-saver/summer-holiday-at-the-seaside-picture-0001.gif" ] || fail "--force kept the old saver's pictures"
[ -f "$dir/some-saver/Seaside/gulls.gif" ] || fail "--force did not make the new saver"
if make_saver --name Home --out "$dir/in" --force "$dir/in/Seaside" >/dev/null 2>&1; then fail "--force replaced a folder that holds no saver"; fi
[ -f "$dir/in/notes.jpg" ] || fail "a folder that holds no saver was touched"
echo ok
