#!/usr/bin/env bash
# Input ends the saver at once, however far its frames fall behind: Escape,
# and then a click, each pressed in the middle of a running transition of
# large pictures at the slowest speed, take the full-screen window off the
# screen within a second. Under emulation, or on a weak machine at a large
# screen, a frame takes longer than its delay, so frames queue up; input
# must not queue behind them.
. "$(dirname "$0")/saver-common.sh"

convert -size 1024x768 plasma:fractal -seed 3 -blur 0x2 -quality 92 "$saver_dir/plasma.jpg"
convert -size 1024x768 gradient:'#e0c020'-'#102080' -swirl 200 -quality 92 "$saver_dir/swirl.jpg"
# The cross-fade touches every pixel of every frame, a hundred frames long.
{
  printf '[Set]\nRandomImage=0\nImageInterval=1\nEffectSpeed2=5\nPlayMusic=0\nMouseMove=0\nMousePress=1\nKeyboardPress=1\n'
  printf '[Pictures]\nplasma.jpg=1\nswirl.jpg=1\n'
  only_style 118
} | write_settings

now() { date +%s%N; }
# exit_after ACTION...: starts the saver, waits for a transition to run,
# does ACTION; elapsed is then the milliseconds until the window left the screen.
exit_after() {
  start_fullscreen /s
  # The first transition fades in from black; it runs while the screen
  # changes between two looks.
  local a="$TEST_TMP/a.png" b="$TEST_TMP/b.png" moving=no
  for _ in $(seq 60); do
    shot "$a"; sleep 0.2; shot "$b"
    if [ "$(colours "$b")" -gt 1000 ] && [ "$(differing "$a" "$b" 1%)" -gt 10000 ]; then moving=yes; break; fi
  done
  [ "$moving" = yes ] || { echo "no transition was seen running"; return 1; }
  local t0 gone=""
  t0=$(now)
  "$@"
  for _ in $(seq 400); do
    if [ -z "$(xdotool search --onlyvisible --name '^Screen Show$' 2>/dev/null)" ]; then gone=$(now); break; fi
    sleep 0.02
  done
  [ -n "$gone" ] || { echo "the window is still on screen after 8 s"; return 1; }
  elapsed=$(( (gone - t0) / 1000000 ))
  wait_exit 20
}

exit_after xdotool key Escape
echo "measured: Escape took the window off the screen after $elapsed ms"
[ "$elapsed" -le 1000 ] || { echo "Escape took longer than a second"; exit 1; }

exit_after xdotool mousemove 512 384 click 1
echo "measured: a click took the window off the screen after $elapsed ms"
[ "$elapsed" -le 1000 ] || { echo "a click took longer than a second"; exit 1; }
