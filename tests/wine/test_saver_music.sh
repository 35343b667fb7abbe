#!/usr/bin/env bash
# The music is wired to the full-screen window: with PlayMusic on and an MP3
# in the list, showing the window starts the playlist, which loads the MPEG
# library beside the program; with PlayMusic off it is never loaded. Either
# way a click ends the saver with exit code 0.
. "$(dirname "$0")/saver-common.sh"

[ -f "$saver_dir/mpegdll.dll" ] || { echo "no mpegdll.dll in $IMAGESAVER_WIN"; exit 1; }
make_pictures
cp "$IMAGESAVER_SRC/samples/music/slow-pictures.mp3" "$saver_dir/"
music_settings() {
  printf '[Set]\nRandomImage=0\nImageInterval=30\nEffectSpeed2=1\nPlayMusic=%s\n[Pictures]\nharbour.bmp=1\n[Music]\nC:\\Elsewhere\\slow-pictures.mp3=1\n' "$1" |
    write_settings
}

# run_with_loads LOG: a full-screen run with the loader's messages in LOG.
run_with_loads() {
  (cd "$saver_dir" && WINEDEBUG=+loaddll exec "$WINE" "Sea Views.scr" /s 2>"$1") &
  saver_pid=$!
  wait_window "Screen Show"
  sleep 3
  running || { echo "the saver ended by itself"; return 1; }
  xdotool mousemove 300 300 click 1
  wait_exit 10
}

music_settings 1
run_with_loads "$TEST_TMP/on.log"
grep -i 'mpegdll' "$TEST_TMP/on.log" | head -3
grep -qi 'Loaded.*sea views.*mpegdll\.dll\|Loaded.*\\mpegdll\.dll' "$TEST_TMP/on.log" ||
  { echo "showing the window did not start the MPEG player"; exit 1; }

music_settings 0
run_with_loads "$TEST_TMP/off.log"
if grep -qi 'mpegdll\.dll' "$TEST_TMP/off.log"; then echo "the MPEG library was loaded with PlayMusic off"; exit 1; fi
echo "music starts with the window only when PlayMusic is on"
