#!/usr/bin/env bash
# /p with the handle of a host window (a small program of ours, as the
# system's display settings would make) makes the preview a visible child of
# that window whose client area covers the host's whole client area, and
# ends it when the host destroys that window, although the host's process is
# still there. /p with a handle that is not a number, or 0, runs the preview
# in a window of its own, centred on the screen and without a taskbar
# button, where the slideshow is seen drawn.
#
# Wine 8 gives a child window of another process no surface of its own on
# the X display, so what the preview draws inside a foreign host is not on
# screen there: the drawing itself is checked in the window of its own.
. "$(dirname "$0")/saver-common.sh"

make_pictures
printf '[Set]\nRandomImage=0\nImageInterval=2\nEffectSpeed2=1\nPlayMusic=0\nPosition=1\nBackgroundColor=255\n[Pictures]\nharbour.bmp=1\ncliffs.jpg=1\n[captions]\nharbour.bmp=Never in the preview\n' |
  write_settings

# ---- inside a host
"$WINE" "$IMAGESAVER_WIN/tests/preview_host.exe" "Z:$TEST_TMP/handle.txt" 12 &
host_pid=$!
for _ in $(seq 100); do [ -s "$TEST_TMP/handle.txt" ] && break; sleep 0.2; done
handle=$(tr -d '\r\n' <"$TEST_TMP/handle.txt")
echo "host window $handle"
start_saver /p "$handle"
# The host lists its children 6 s after it started.
for _ in $(seq 60); do [ -s "$TEST_TMP/handle.txt.children" ] && break; sleep 0.2; done
sleep 0.5
children=$(tr -d '\r' <"$TEST_TMP/handle.txt.children")
echo "children of the host: $children"
[ "$(echo "$children" | grep -c '|PreviewForm|')" -eq 1 ] || { echo "the preview is not a child of the host"; exit 1; }
IFS=, read -r left top right bottom < <(echo "$children" | grep '|PreviewForm|' | cut -d'|' -f3)
visible=$(echo "$children" | grep '|PreviewForm|' | cut -d'|' -f4)
[ "$visible" = 1 ] || { echo "the preview window is not visible"; exit 1; }
[ "$left" -le 0 ] && [ "$top" -le 0 ] && [ "$right" -ge 200 ] && [ "$bottom" -ge 150 ] ||
  { echo "the preview's client area ($left,$top)-($right,$bottom) does not cover the host's 200 x 150"; exit 1; }
running || { echo "the preview ended early"; exit 1; }

# The host destroys its window 12 s after it started and lives 3 s longer.
wait_exit 14
kill -0 "$host_pid" 2>/dev/null || { echo "the preview ended only with the host's process"; exit 1; }
echo "the preview covered its host and ended with the host window"
wait "$host_pid" || true

# ---- without a host
# hostless_checks: the window of its own is not put in the screen's corner
# but centred on the screen (1024 x 768, no taskbar), and it has no taskbar
# button (Wine tells the X desktop so with _NET_WM_STATE_SKIP_TASKBAR).
hostless_checks() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "preview window of its own: client ${WIDTH}x${HEIGHT} at $X,$Y"
  local centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
  [ "$X" -ge 16 ] && [ "$Y" -ge 16 ] || { echo "the window is in the screen's corner"; return 1; }
  [ $((centre_x - 512)) -le 8 ] && [ $((512 - centre_x)) -le 8 ] && [ $((centre_y - 384)) -le 16 ] &&
    [ $((384 - centre_y)) -le 16 ] || { echo "the window is not centred on the screen"; return 1; }
  local state
  state=$(xprop -id "$window" _NET_WM_STATE)
  echo "$state"
  case $state in *_NET_WM_STATE_SKIP_TASKBAR*) ;; *) echo "the window has a taskbar button"; return 1 ;; esac
}

start_saver /p abc
wait_window PreviewForm
hostless_checks
# The picture fitted into the window, centred on the background colour
# (red), no caption: many colours, red at the edges.
picture_up() {
  shot "$TEST_TMP/own.png"
  convert "$TEST_TMP/own.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$TEST_TMP/own-client.png"
  n=$(colours "$TEST_TMP/own-client.png")
  [ "$n" -gt 1000 ]
}
wait_until 20 picture_up || true
cp "$TEST_TMP/own.png" "$out_dir/preview-own-window.png"
echo "colours in the preview: $n"
[ "$n" -gt 1000 ] || { echo "the preview shows no picture"; exit 1; }
xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || xdotool key alt+F4
wait_exit 10
echo "the preview ran in a window of its own and closed"

# The handle 0 is no host either.
start_saver /p 0
wait_window PreviewForm
hostless_checks
xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || xdotool key alt+F4
wait_exit 10
echo "with the handle 0 as well"
