#!/usr/bin/env bash
# Standing alone, the native saver ends on the input its settings name, by
# the same rules as the Windows saver; drawing into a given window or the
# root (as inside xscreensaver), no input ends it.
. "$(dirname "$0")/x11-common.sh"

start_xvfb 800x600
cp "$IMAGESAVER_SRC"/samples/pictures/harbour-dawn.jpg "$saver_dir/"
# case SET INPUT... EXPECTED: one run with those settings; the inputs are
# xdotool commands; EXPECTED is "ends" or "runs".
case_() {
  local set=$1 expected=${*: -1}
  local inputs=("${@:2:$#-2}")
  printf '[Set]\nRandomImage=0\nPlayMusic=0\nImageInterval=30\n%b\n[Pictures]\nharbour-dawn.jpg=1\n' "$set" >"$settings"
  start_saver "$settings"
  wait_window "Screen Show"
  wait_until 20 has_input || { echo "FAIL: the saver did not take the keyboard"; exit 1; }
  for i in "${inputs[@]}"; do
    # shellcheck disable=SC2086
    xdotool $i
  done
  if [ "$expected" = ends ]; then
    wait_exit 20 || { echo "FAIL: [$set] ${inputs[*]} did not end the saver"; exit 1; }
  else
    handled_all_input "$TEST_TMP/after-input.png" || { echo "FAIL: [$set] ${inputs[*]} ended the saver"; exit 1; }
    kill "$saver_pid"; wait_exit 20 || exit 1
  fi
  echo "ok: [${set//\\n/ }] ${inputs[*]} -> $expected"
}
case_ "" "click 1" ends
case_ "" "click 3" ends
case_ "" "click 2" runs
case_ "" "key a" ends
case_ "MousePress=0" "click 1" runs
case_ "KeyboardPress=0" "key a" runs
case_ "OnlyEscKeyExit=1" "key a" "click 1" runs
case_ "OnlyEscKeyExit=1" "key Escape" ends
case_ "OnlyEscKeyExit=1\nKeyboardPress=0" "key alt+Escape" ends
case_ "MouseMove=1" "mousemove 10 10" "mousemove 20 20" "mousemove 30 30" runs
case_ "MouseMove=1" "mousemove 10 10" "mousemove 20 20" "mousemove 30 30" "mousemove 40 40" "mousemove 50 50" "mousemove 60 60" "mousemove 70 70" "mousemove 80 80" "mousemove 90 90" ends
case_ "ShowCursor=1\nKeyboardPress=0" "key a" ends
case_ "ShowCursor=1" "click 1" runs

# Drawing on the root window, as inside xscreensaver: input is not ours.
printf '[Set]\nRandomImage=0\nPlayMusic=0\n[Pictures]\nharbour-dawn.jpg=1\n' >"$settings"
start_saver --root "$settings"
wait_until 60 shows_picture "$TEST_TMP/root.png" || { echo "FAIL: nothing drawn on the root window"; exit 1; }
xdotool mousemove 100 100 click 1 key a key Escape
# A window over the root, gone again: the server paints the root's
# two-coloured background there, and the saver paints its picture anew once
# it has handled everything that came before that expose, the input included.
xmessage -geometry 300x200+50+50 -name cover cover &
cover=$!
wait_until 20 window_shown cover || exit 1
kill "$cover"; wait "$cover" 2>/dev/null || true
wait_until 20 window_gone cover || exit 1
repainted_there() { shot "$1"; [ "$(colours_in "$1" 300x200+50+50)" -gt 10 ]; }
wait_until 60 repainted_there "$TEST_TMP/root-again.png" || { echo "FAIL: input ended the saver on the root window"; exit 1; }
kill "$saver_pid"; wait_exit 20 || exit 1
echo "ok: input on the root window leaves the saver running"
