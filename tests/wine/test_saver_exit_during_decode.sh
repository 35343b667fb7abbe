#!/usr/bin/env bash
# Escape ends the saver at once while the next picture, a very large one
# that takes a second or more to decode, is being decoded ahead: the process
# is gone within 400 ms of the key, without waiting for the decode (the
# full-screen window does not freeze meanwhile either).
. "$(dirname "$0")/saver-common.sh"
. "$(dirname "$0")/../slow-picture.sh"

convert -size 640x480 gradient:'#d03030'-'#3030d0' -quality 90 "$saver_dir/first.jpg"
slow_png "$saver_dir/huge.png"
{
  printf '[Set]\nRandomImage=0\nImageInterval=60\nEffectSpeed2=1\nPlayMusic=0\nKeyboardPress=1\n'
  printf '[Pictures]\nfirst.jpg=1\nhuge.png=1\n'
} | write_settings

# The saver's processes, however Wine starts them.
saver_decoding() { decoding $(pgrep -f 'Sea Views.scr'); }
start_fullscreen /s
wait_until 120 saver_decoding || { echo "the saver never got busy preparing the next picture"; exit 1; }

now() { date +%s%N; }
t0=$(now)
xdotool key Escape
gone="" ended=""
for _ in $(seq 2000); do
  if [ -z "$gone" ] && [ -z "$(xdotool search --onlyvisible --name '^Screen Show$' 2>/dev/null)" ]; then gone=$(now); fi
  if ! running; then ended=$(now); [ -n "$gone" ] || gone=$ended; break; fi
  sleep 0.005
done
[ -n "$ended" ] || { echo "the saver still runs long after Escape"; exit 1; }
window_ms=$(( (gone - t0) / 1000000 )) process_ms=$(( (ended - t0) / 1000000 ))
echo "measured: Escape during a decode took the window off the screen after $window_ms ms, ended the process after $process_ms ms"
wait_exit 5
[ "$window_ms" -le 400 ] || { echo "the window stayed longer than 400 ms"; exit 1; }
[ "$process_ms" -le 400 ] || { echo "the process ran on longer than 400 ms"; exit 1; }
