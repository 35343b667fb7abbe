#!/usr/bin/env bash
# imagesaver-make.exe, the 32-bit kit shipped beside the saver, run under
# Wine on the same photos, music and options as the native program, makes
# the same saver: the same settings file byte for byte, and the same files
# under the same names (the saver program its own neighbour).
set -euo pipefail

native="$IMAGESAVER_NATIVE/imagesaver-make"
photos="$IMAGESAVER_NATIVE/tests/maker/maker-test-photos"
[ -x "$native" ] && [ -x "$photos" ] || { echo "no native imagesaver-make or maker-test-photos in $IMAGESAVER_NATIVE"; exit 1; }
[ -f "$IMAGESAVER_WIN/imagesaver-make.exe" ] || { echo "no imagesaver-make.exe in $IMAGESAVER_WIN"; exit 1; }

in="$TEST_TMP/in"
"$photos" "$in/Seaside"
mv "$in/Seaside/harbour.jpg" "$in/harbour.jpg"
cp "$in/Seaside/dunes.png" "$in/opening.png"
cp "$in/Seaside/boats.bmp" "$in/tiles.bmp"
mkdir -p "$in/Seaside/Evening" "$in/Music"
cp "$in/Seaside/gulls.gif" "$in/Seaside/Evening/gulls.gif"
sox -n -r 22050 -c 1 "$TEST_TMP/tone.wav" synth 0.3 sine 440
lame --quiet "$TEST_TMP/tone.wav" "$in/Music/tone.mp3"
cp "$TEST_TMP/tone.wav" "$in/Music/bell.wav"
printf 'harbour.jpg=Evening in the harbour\r\ncliffs.jpeg=Cliffs\r\n' >"$in/captions.txt"

options=(--name "Sea Views" --author "Harbour Photos" --website example.com --email me@example.com
  --music Music --splash opening.png --background tiles.bmp --captions captions.txt --caption "gulls.gif=Gulls"
  --set ImageInterval=7 --set Caption.Position=1 --set BackgroundColor=#203040 --encrypt harbour.jpg Seaside)
(cd "$in" && "$native" --scr "$IMAGESAVER_WIN/ImageSaver.scr" --out "$TEST_TMP/native" "${options[@]}")
start=$SECONDS
(cd "$in" && timeout 300 "$WINE" "$IMAGESAVER_WIN/imagesaver-make.exe" --out '..\windows' "${options[@]}") |
  tr -d '\r' | tee "$TEST_TMP/windows.log"
echo "measured: imagesaver-make.exe under Wine $((SECONDS - start)) s"
grep -q '^Made the screen saver "Sea Views"' "$TEST_TMP/windows.log" || { echo "imagesaver-make.exe made nothing"; exit 1; }

cmp "$TEST_TMP/native/Sea Views.002" "$TEST_TMP/windows/Sea Views.002" ||
  { diff <(tr -d '\r' <"$TEST_TMP/native/Sea Views.002") <(tr -d '\r' <"$TEST_TMP/windows/Sea Views.002") | head; exit 1; }
(cd "$TEST_TMP/native" && find . | sort) >"$TEST_TMP/native.files"
(cd "$TEST_TMP/windows" && find . | sort) >"$TEST_TMP/windows.files"
diff "$TEST_TMP/native.files" "$TEST_TMP/windows.files" || { echo "the two savers hold different files"; exit 1; }
diff -r "$TEST_TMP/native" "$TEST_TMP/windows" || { echo "the two savers' files differ"; exit 1; }
echo "the same settings file and files, $(wc -l <"$TEST_TMP/native.files") entries"
