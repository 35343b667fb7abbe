#!/usr/bin/env bash
# Escape ends the saver at once while the next picture, an 81-megapixel
# one that takes a second or more to decode, is being decoded ahead: the
# process is gone within 400 ms of the key, without waiting for the decode.
. "$(dirname "$0")/x11-common.sh"
. "$(dirname "$0")/../slow-picture.sh"

start_xvfb 1024x768
convert -size 640x480 plasma:fractal -seed 3 -quality 90 "$saver_dir/first.jpg"
slow_png "$saver_dir/huge.png"
printf '[Set]\r\nRandomImage=0\r\nImageInterval=60\r\nEffectSpeed2=1\r\nPlayMusic=0\r\nKeyboardPress=1\r\n[Pictures]\r\nfirst.jpg=1\r\nhuge.png=1\r\n' \
  >"$settings"

start_saver "$settings"
wait_window "Screen Show"
wait_until 60 decoding "$saver_pid" || { echo "FAIL: the saver never got busy preparing the next picture"; exit 1; }

now() { date +%s%N; }
t0=$(now)
xdotool key Escape
ended=""
for _ in $(seq 2000); do
  if ! running; then ended=$(now); break; fi
  sleep 0.005
done
[ -n "$ended" ] || { echo "FAIL: the saver still runs long after Escape"; exit 1; }
elapsed=$(( (ended - t0) / 1000000 ))
echo "measured: Escape during a decode ended the saver after $elapsed ms"
wait_exit 5
[ "$elapsed" -le 400 ] || { echo "FAIL: Escape took longer than 400 ms"; exit 1; }
