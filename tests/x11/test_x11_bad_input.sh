#!/usr/bin/env bash
# Bad input: a window id that names no window, or a window that goes away
# while the saver draws in it, ends the saver at once with exit code 0; a
# display that cannot be opened ends it with a message and a non-zero
# code; a settings file that is missing or a folder runs the defaults.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 640x480
sample_saver 's/^PlayMusic=1/PlayMusic=0/'

start_saver --window-id 0x7ffffff0 "$settings"
wait_exit 20 || { echo "FAIL: a window that does not exist"; exit 1; }
echo "ok: no such window: exit 0"

# A plain window of another program (xmessage's would hide our drawing
# under its own child windows).
convert -size 400x300 xc:gray "$TEST_TMP/host.png"
display -geometry +0+0 -title host "$TEST_TMP/host.png" &
host=$!
wait_until 20 window_shown host || exit 1
id=$(xdotool search --onlyvisible --name '^host$' | head -n 1)
start_saver --window-id "$id" "$settings"
# The first picture after the splash: far more colours than the splash or
# the host's own grey.
picture_in_host() { shot "$1"; [ "$(colours_in "$1" 400x300+0+0)" -gt 200 ]; }
wait_until 60 picture_in_host "$TEST_TMP/in-host.png" || { echo "FAIL: the saver did not draw in the given window"; exit 1; }
kill "$host"; wait "$host" 2>/dev/null || true
wait_exit 20 || { echo "FAIL: the window went away"; exit 1; }
echo "ok: the window went away: exit 0"

code=0
"$imagesaver" --display :9999 "$settings" 2>"$TEST_TMP/err" || code=$?
cat "$TEST_TMP/err"
[ "$code" -ne 0 ] && grep -q "cannot open the X display" "$TEST_TMP/err" || { echo "FAIL: no display"; exit 1; }
echo "ok: no display: code $code"

for bad in "$TEST_TMP/missing.002" "$TEST_TMP/folder.002"; do
  mkdir -p "$TEST_TMP/folder.002"
  out=$("$imagesaver" --dump-settings "$bad")
  grep -qx 'ImageInterval=3' <<<"$out" && grep -qx 'PictureList.Count=0' <<<"$out" ||
    { echo "FAIL: $bad does not give the defaults"; exit 1; }
  start_saver "$bad"
  wait_window "Screen Show"
  wait_until 20 has_input || { echo "FAIL: $bad: the saver did not take the keyboard"; exit 1; }
  xdotool key a
  wait_exit 20 || { echo "FAIL: $bad"; exit 1; }
done
echo "ok: a missing settings file or a folder runs the defaults"

# Windows paths: a drive letter mapped to a folder.
mkdir -p "$TEST_TMP/drive/Pics"
cp "$IMAGESAVER_SRC/samples/pictures/open-sea.jpg" "$TEST_TMP/drive/Pics/"
printf '[Pictures]\nC:\\Pics\\open-sea.jpg=1\nC:\\Pics\\=1\n' >"$TEST_TMP/w.002"
out=$("$imagesaver" --drive "C:=$TEST_TMP/drive" --dump-settings "$TEST_TMP/w.002")
grep -qx 'PictureList\[0\]=C:\\Pics\\open-sea.jpg' <<<"$out" && grep -qx 'PictureList.Count=1' <<<"$out" ||
  { echo "FAIL: drive mapping"; echo "$out" | grep Picture; exit 1; }
echo "ok: drive letters map to folders"
