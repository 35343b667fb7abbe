#!/usr/bin/env bash
# The input rules with real input: with MouseMove on, a burst of six mouse
# moves is tolerated and a seventh ends the saver; with OnlyEscKeyExit, other
# keys and clicks do nothing and Escape ends it. The moves come while no
# transition runs: the system merges mouse moves that wait in the queue, so
# only moves that each reach the saver as a message of their own can be
# counted.
. "$(dirname "$0")/saver-common.sh"

make_pictures
settings_with() {
  {
    echo "[Set]"
    printf '%s\n' "$@"
    echo "RandomImage=0"
    echo "ImageInterval=30"
    echo "EffectSpeed2=1"
    echo "PlayMusic=0"
    echo "[Pictures]"
    echo "harbour.bmp=1"
    echo "cliffs.jpg=1"
  } | write_settings
}

# moves N: N real mouse moves 0.1 s apart (one xdotool, so the gaps hold),
# each a message of its own.
moves() {
  local args=() x=200
  for _ in $(seq "$1"); do
    x=$((x + 37))
    args+=(mousemove "$x" 300 sleep 0.1)
  done
  xdotool "${args[@]}"
}

# ---- mouse moves
settings_with MouseMove=1 MousePress=0
xdotool mousemove 100 100
start_fullscreen /s
# Stray moves of the window's appearance are long forgotten after a tick.
sleep 3
for burst in 1 2 3; do
  moves 6
  sleep 0.5
  running || { echo "six moves (burst $burst) ended the saver"; exit 1; }
  sleep 2
done
echo "three bursts of six moves were tolerated"
# A tick of the two-second timer inside a burst restarts the count; a burst
# lasts 0.7 s, so nearly always one of five tries sees no tick.
closed=no
for attempt in 1 2 3 4 5; do
  moves 7
  sleep 0.5
  if ! running; then closed=yes; break; fi
  echo "a tick came inside burst $attempt"
  sleep 2.3
done
[ "$closed" = yes ] || { echo "seven moves did not end the saver"; exit 1; }
wait_exit 10
echo "the seventh move ended the saver"

# ---- only Escape
settings_with OnlyEscKeyExit=1 MouseMove=1 MousePress=1 KeyboardPress=1
start_fullscreen /s
sleep 1.5
xdotool key a; sleep 0.3
xdotool key Return; sleep 0.3
xdotool key space; sleep 0.3
xdotool mousemove 300 300 click 1; sleep 0.3
xdotool click 3; sleep 0.3
moves 20
sleep 1
running || { echo "a key other than Escape, a click or a move ended the saver"; exit 1; }
xdotool key Escape
wait_exit 10
echo "only Escape ended the saver"
