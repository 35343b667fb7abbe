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
  sleep 0.5
  for i in "${inputs[@]}"; do
    # shellcheck disable=SC2086
    xdotool $i
    sleep 0.05
  done
  if [ "$expected" = ends ]; then
    wait_exit 5 || { echo "FAIL: [$set] ${inputs[*]} did not end the saver"; exit 1; }
  else
    sleep 1
    running || { echo "FAIL: [$set] ${inputs[*]} ended the saver"; exit 1; }
    kill "$saver_pid"; wait "$saver_pid" 2>/dev/null || true; saver_pid=""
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
sleep 2
xdotool mousemove 100 100 click 1 key a key Escape
sleep 1
running || { echo "FAIL: input ended the saver on the root window"; exit 1; }
n=$(shot "$TEST_TMP/root.png"; colours "$TEST_TMP/root.png")
[ "$n" -gt 1000 ] || { echo "FAIL: nothing drawn on the root window"; exit 1; }
kill "$saver_pid"; wait "$saver_pid" 2>/dev/null || true; saver_pid=""
echo "ok: input on the root window leaves the saver running"
